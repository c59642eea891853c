#include "engine/EarlyEnd.h"

#include "engine/AppStrings.h"
#include "engine/PROCS.h"
#include "engine/Progress.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace kelvara
{

namespace
{

// What the demuxers say when the data stops before the length their header gives.
const QLatin1String EndMarks[] = {QLatin1String("File ended prematurely"),
                                  QLatin1String(": partial file")};

const QLatin1String EstimateMark("Estimating duration from bitrate");
// A WAV written to a pipe holds the largest size there is in place of its own.
const QLatin1String NoSizeMark("Ignoring maximum wav data size");

// Formats whose "Duration:" the encoder measures itself, from the first timestamp to the
// last: the start is already left out.
const QLatin1String FromFirstTimestamp[] = {QLatin1String("mpegts"), QLatin1String("mpeg"),
                                            QLatin1String("ogg")};

// The media library's containers whose cuts it reports (their header gives their size): there,
// a file it does not call cut is whole whatever its length field says.
const QLatin1String CutsSeen[] = {QLatin1String("Matroska"), QLatin1String("WebM"),
                                  QLatin1String("MPEG-4"), QLatin1String("Wave"),
                                  QLatin1String("AVI")};

template <std::size_t N> bool oneOf(const QLatin1String (&list)[N], const QString &text)
{
    return std::any_of(std::begin(list), std::end(list),
                       [&text](QLatin1String item) { return text == item; });
}

// A line the encoder's libraries print in their own name ("[matroska,webm @ 0x55d0c0] ...")
// or one of its own error lines; the input's report (its name, tags, chapters) is neither.
bool EncoderSays(const QString &line)
{
    static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]+ @ 0x[0-9A-Fa-f]+\\] "));
    return line.startsWith(QLatin1String("Error ")) || prefix.match(line).hasMatch();
}

// "  Duration: 00:00:10.00, start: 2.976009, bitrate: 50 kb/s"
void readDurationLine(const QString &line, TInputReport &r)
{
    const QStringList parts = line.mid(line.indexOf(u':') + 1).split(u',');
    const QString length = parts.value(0).trimmed();
    if (length.contains(u':'))
        r.DurationSeconds = std::max(TimeStrToSeconds(length), 0.0);
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("start:"))) {
            bool ok = false;
            const double start = p.mid(6).trimmed().toDouble(&ok);
            // A start below 0 (WebM's -0.007) adds to nothing.
            r.StartSeconds = ok && start > 0 ? start : 0;
        }
    }
}

// The time of a progress line ("... time=00:00:05.02 bitrate=..."); a time below 0 (the first
// lines of some inputs) or not known yet is none.
double progressSeconds(const QString &line)
{
    const QLatin1String key("time=");
    const qsizetype from = line.indexOf(key) + key.size();
    qsizetype end = line.indexOf(u' ', from);
    if (end < 0)
        end = line.size();
    const QString time = line.mid(from, end - from);
    return time.startsWith(u'-') ? 0 : TimeStrToSeconds(time);
}

std::int32_t longestStreamMs(const TVideoFileInfo &info)
{
    std::int32_t ms = 0;
    for (int i = 0; i < std::min<int>(info.NumberOfAudioStreams, MaxAudioStreams); ++i)
        ms = std::max(ms, info.AudioStreams[i].DurationMs);
    for (int i = 0; i < std::min<int>(info.NumberOfVideoStreams, MaxVideoStreams); ++i)
        ms = std::max(ms, info.VideoStreams[i].DurationMs);
    return ms;
}

// The library's record of the track being converted; the longest audio track's when the
// output names no input stream. Null when the library has no audio track.
const TAudioStreamInfo *convertedTrack(const TInputReport &r, const TVideoFileInfo &info)
{
    const int count = std::min<int>(info.NumberOfAudioStreams, MaxAudioStreams);
    const TAudioStreamInfo *longest = nullptr;
    for (int i = 0; i < count; ++i) {
        const TAudioStreamInfo &a = info.AudioStreams[i];
        if (r.MappedStream >= 0 && a.StreamIndex == r.MappedStream)
            return &a;
        if (!longest || a.DurationMs > longest->DurationMs)
            longest = &a;
    }
    return longest;
}

// The library's length of the track being converted; 0 when unknown.
std::int32_t trackMs(const TInputReport &r, const TVideoFileInfo &info)
{
    const TAudioStreamInfo *a = convertedTrack(r, info);
    return a ? a->DurationMs : 0;
}

// The length of the converted track that the library measured in the file: an AVI's header
// counts the empty chunks a writer puts where the audio has not begun yet, and the encoder
// skips them, so there what the track's bytes last counts where it is less.
double measuredTrackSeconds(const TInputReport &r, const TVideoFileInfo &info)
{
    const TAudioStreamInfo *a = convertedTrack(r, info);
    if (!a)
        return 0;
    std::int32_t ms = a->DurationMs;
    if (info.Format == QLatin1String("AVI") && a->DataDurationMs > 0)
        ms = std::min(ms, a->DataDurationMs);
    return ms / 1000.0;
}

// More than a second and more than 2 % short of length.
bool fallsShort(double length, double converted)
{
    const double missing = length - converted;
    return missing > 1.0 && missing > 0.02 * length;
}

} // namespace

TInputReport ReadInputReport(const QStringList &output)
{
    static const QRegularExpression mapping(QStringLiteral("^  Stream #0:(\\d+)\\S* -> #"));
    // Where a line stands: the input's report is its header line ("Input #0, flv, from
    // 'name':", the name maybe over several lines) and the indented lines after it.
    enum class TPart { Log, InputName, Input, Mapping };
    TInputReport r;
    TPart part = TPart::Log;
    bool inputSeen = false, durationSeen = false;
    for (const QString &line : output) {
        if (part == TPart::InputName) {
            if (line.endsWith(QLatin1String("':")))
                part = TPart::Input;
            continue;
        }
        if (line.startsWith(u' ')) {
            if (part == TPart::Input && !durationSeen &&
                line.startsWith(QLatin1String("  Duration: "))) {
                durationSeen = true;
                readDurationLine(line, r);
            } else if (part == TPart::Input && line.startsWith(QLatin1String("  Stream #0:"))) {
                ++r.StreamCount;
            } else if (part == TPart::Mapping && r.MappedStream < 0) {
                const QRegularExpressionMatch m = mapping.match(line);
                if (m.hasMatch())
                    r.MappedStream = m.captured(1).toInt();
            }
            continue;
        }
        part = TPart::Log;
        if (!inputSeen && line.startsWith(QLatin1String("Input #0, "))) {
            inputSeen = true;
            const qsizetype from = line.indexOf(QLatin1String(", from '"));
            r.Format = line.mid(10, from < 0 ? 0 : from - 10);
            part = line.endsWith(QLatin1String("':")) ? TPart::Input : TPart::InputName;
        } else if (line == QLatin1String("Stream mapping:")) {
            part = TPart::Mapping;
        } else if (IsProgressLine(line)) {
            r.ConvertedSeconds = std::max(r.ConvertedSeconds, progressSeconds(line));
        } else if (EncoderSays(line)) {
            if (line.contains(EstimateMark))
                r.DurationEstimated = true;
            if (line.contains(NoSizeMark))
                r.SizeNotDeclared = true;
            if (std::any_of(std::begin(EndMarks), std::end(EndMarks),
                            [&line](QLatin1String m) { return line.contains(m); }))
                r.EndedPrematurely = true;
        }
    }
    return r;
}

double LengthToReach(const TInputReport &report, const TVideoFileInfo &info)
{
    const double track = trackMs(report, info) / 1000.0;
    // An estimate from the bit rate is no length the file declares.
    if (report.DurationEstimated || report.DurationSeconds <= 0)
        return track;
    // The container's length is the audio's only where the audio is all the file holds: video,
    // subtitles or another track may run longer.
    if (track <= 0 && report.StreamCount != 1)
        return 0;
    double length = report.DurationSeconds;
    // Most containers count the first stream's delay into their length.
    if (!oneOf(FromFirstTimestamp, report.Format))
        length -= report.StartSeconds;
    // A track that ends before the file's longest stream (a shorter second language, audio
    // shorter than the picture) is whole at its own end; the library sees both ends in the
    // same file, so a cut takes them both.
    if (track > 0)
        length -= std::max(longestStreamMs(info) / 1000.0 - track, 0.0);
    return std::max(length, 0.0);
}

bool LibraryShowsWhole(const TInputReport &report, const TVideoFileInfo &info)
{
    if (info.IsTruncated || !oneOf(CutsSeen, info.Format))
        return false;
    const double measured = measuredTrackSeconds(report, info);
    return measured > 0 && !fallsShort(measured, report.ConvertedSeconds);
}

QString InputEndedEarlyText(const QStringList &output, const TVideoFileInfo &info)
{
    return InputEndedEarlyText(ReadInputReport(output), info);
}

QString InputEndedEarlyText(const TInputReport &report, const TVideoFileInfo &info)
{
    const double converted = report.ConvertedSeconds;
    double length = LibraryShowsWhole(report, info) ? 0 : LengthToReach(report, info);
    bool short_ = length > 0 && fallsShort(length, converted);
    // The library's word that the file is cut counts where the encoder's length could not show
    // it: the encoder measured the length from the cut file itself (an AVI that lost its index)
    // or only guessed it (a WAV whose data runs past the file's end). A file with bytes after
    // its end is called cut too, and reaches the library's length.
    bool cut = false;
    if (!short_ && info.IsTruncated && !report.SizeNotDeclared) {
        const double track = trackMs(report, info) / 1000.0;
        if (track > 0 && fallsShort(track, converted)) {
            length = track;
            short_ = true;
        } else {
            cut = report.DurationEstimated;
        }
    }
    if (!report.EndedPrematurely && !short_ && !cut)
        return {};
    const QString done = QString::number(converted, 'f', 2);
    if (!short_)
        return FormatLangStr(AppStrings.Main.InputEndedEarlyNoLength, done);
    return FormatLangStr(AppStrings.Main.InputEndedEarly, done, QString::number(length, 'f', 2));
}

} // namespace kelvara
