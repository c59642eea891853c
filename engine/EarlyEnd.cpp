#include "engine/EarlyEnd.h"

#include "engine/AppStrings.h"
#include "engine/Batch.h"
#include "engine/PROCS.h"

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

// "Duration: 00:00:10.00, start: 2.976009, bitrate: 50 kb/s"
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

std::int32_t longestStreamMs(const TVideoFileInfo &info)
{
    std::int32_t ms = 0;
    for (int i = 0; i < std::min<int>(info.NumberOfAudioStreams, MaxAudioStreams); ++i)
        ms = std::max(ms, info.AudioStreams[i].DurationMs);
    for (int i = 0; i < std::min<int>(info.NumberOfVideoStreams, MaxVideoStreams); ++i)
        ms = std::max(ms, info.VideoStreams[i].DurationMs);
    return ms;
}

// The library's length of the track being converted; the longest audio track's when the
// output names no input stream. 0 when unknown.
std::int32_t trackMs(const TInputReport &r, const TVideoFileInfo &info)
{
    const int count = std::min<int>(info.NumberOfAudioStreams, MaxAudioStreams);
    std::int32_t longest = 0;
    for (int i = 0; i < count; ++i) {
        const TAudioStreamInfo &a = info.AudioStreams[i];
        if (r.MappedStream >= 0 && a.StreamIndex == r.MappedStream)
            return a.DurationMs;
        longest = std::max(longest, a.DurationMs);
    }
    return longest;
}

} // namespace

TInputReport ReadInputReport(const QStringList &output)
{
    static const QRegularExpression mapping(QStringLiteral("^Stream #0:(\\d+)\\S* -> #"));
    TInputReport r;
    bool durationSeen = false, inMapping = false;
    for (const QString &raw : output) {
        const QString line = raw.trimmed();
        if (!durationSeen && line.startsWith(QLatin1String("Duration:"))) {
            durationSeen = true; // the first input's; an output has no such line
            readDurationLine(line, r);
        }
        if (line.contains(EstimateMark))
            r.DurationEstimated = true;
        if (std::any_of(std::begin(EndMarks), std::end(EndMarks),
                        [&line](QLatin1String m) { return line.contains(m); }))
            r.EndedPrematurely = true;
        if (line == QLatin1String("Stream mapping:")) {
            inMapping = true;
        } else if (inMapping) {
            const QRegularExpressionMatch m = mapping.match(line);
            if (m.hasMatch() && r.MappedStream < 0)
                r.MappedStream = m.captured(1).toInt();
            inMapping = m.hasMatch();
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
    // The encoder counts from the first stream's start; some containers count that delay in.
    double length = report.DurationSeconds - report.StartSeconds;
    // A track that ends before the file's longest stream (a shorter second language, audio
    // shorter than the picture) is whole at its own end; the library sees both ends in the
    // same file, so a cut takes them both.
    if (track > 0)
        length -= std::max(longestStreamMs(info) / 1000.0 - track, 0.0);
    return std::max(length, 0.0);
}

QString InputEndedEarlyText(const QStringList &output, const TVideoFileInfo &info)
{
    const TInputReport report = ReadInputReport(output);
    const double length = LengthToReach(report, info);
    const double converted = EncoderProgressSeconds(output);
    const double missing = length - converted;
    const bool short_ = length > 0 && missing > 1.0 && missing > 0.02 * length;
    if (!report.EndedPrematurely && !short_)
        return {};
    const QString done = QString::number(converted, 'f', 2);
    if (length <= 0)
        return FormatLangStr(AppStrings.Main.InputEndedEarlyNoLength, done);
    return FormatLangStr(AppStrings.Main.InputEndedEarly, done, QString::number(length, 'f', 2));
}

} // namespace kelvara
