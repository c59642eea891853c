/*
 * Turns the text output of two console tools into a TVideoFileInfo record. ParseFFmpegReport scans
 * the encoder's "-i" report and reads the duration line. It stores the stream lines, then hands
 * each stored line to parseVideoLine or parseAudioLine by its "Video:" or "Audio:" marker, filling
 * the stream slots in the order the lines appeared. AnalyzeWithFFmpegUsing starts from a record
 * holding only the file's name and size, runs the encoder, and parses its report. Unless the run
 * timed out, it lets the library step add its data, then derives the video stream's size and the
 * audio bit rate. Chapters come from the prober's INI output through TProbeIni, which splits lines
 * into sections and pairs before UnescapeFFprobeText unescapes each key and value.
 */
#include "engine/analysis/Analysis.h"

#include "engine/PROCS.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/tools/HungTools.h"
#include "engine/analysis/MediaInfoAhead.h"
#include "engine/analysis/MediaInfoLib.h"
#include "foundation/Conversion.h"
#include "foundation/Strings.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvara
{

using namespace analysis_detail;

// --- Reading the tools' numbers -------------------------------------------------------------

namespace analysis_detail
{

bool toInt32(const QString &s, std::int32_t &out)
{
    // Blanks around the number are removed first, so " 42 " reads as 42; everything else is left
    // to TryStrToInt.
    return TryStrToInt(s.trimmed(), out);
}

bool toInt64(const QString &s, std::int64_t &out)
{
    // out is written only on success, so a caller's preset value survives an unreadable text.
    qint64 v = 0;
    if (!TryStrToInt64(s.trimmed(), v))
        return false;
    out = v;
    return true;
}

bool toNumber(const QString &s, double &out)
{
    // NaN is passed as the default so that a text that cannot be read comes back as NaN, which is
    // reported as false with out left untouched.
    const double v = StrToFloatDefAnySep(s.trimmed(), std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v))
        return false;
    out = v;
    return true;
}

} // namespace analysis_detail

namespace
{

// 0 for a missing file, -1 when its size cannot be read.
std::int64_t fileSize64(const QString &fileName)
{
    const QFileInfo fi(fileName);
    // A missing file gives 0, while something that exists but is not a regular file, such as a
    // directory, gives -1.
    if (!fi.exists())
        return 0;
    return fi.isFile() ? fi.size() : -1;
}

// A prober time in seconds ("10.500000", "10,5") as rounded milliseconds, -1 when unreadable.
std::int32_t secondsToMs(const QString &s)
{
    double v = 0;
    if (!toNumber(s, v))
        return -1;
    // Rounding is half to even: "10.5" gives 10500, and "0.0005" gives 0.5, which rounds to 0.
    return roundTo<std::int32_t>(v * 1000);
}

} // namespace

// --- The prober's INI output ----------------------------------------------------------------

QString TProbeIniSection::Value(const QString &key, const QString &def) const
{
    // A linear scan where the first match wins, so a key printed twice in one section yields its
    // first value.
    for (const auto &p : Pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return def;
}

namespace
{

int hexDigit(QChar c)
{
    // Only ASCII hex digits count; any other character gives -1.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The hex value of s[pos, pos+n), -1 when any of them is not a hex digit or s is too short.
int hexValue(const QString &s, qsizetype pos, int n)
{
    // The bounds check comes first so that s[pos + i] never reads past the end; a "\x4" at the end
    // of the text gives -1.
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = hexDigit(s[pos + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Position of the first "=" that is not escaped by a backslash, -1 when there is none.
qsizetype unescapedEquals(const QString &line)
{
    // A backslash skips the character after it: in "a\=b=c" the "=" at position 2 is escaped and
    // position 4 is returned.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\'))
            ++i;
        else if (line[i] == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

QString UnescapeFFprobeText(const QString &s)
{
    // Without a backslash there is nothing to undo, so the text is returned as it is.
    if (!s.contains(QLatin1Char('\\')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A backslash that is the last character has nothing to escape and is copied unchanged.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        // The ++i consumes the escape letter; the loop's own ++i then moves past it.
        const QChar e = s[++i];
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'x': {
            // The prober writes control characters as \x00 and two hex digits.
            int v = -1;
            int len = 0;
            // The four-digit form is tried first: "\x001f" gives 0x1f with len 4, and "\x41" gives
            // 65 with len 2. In "\x00zz" the first form fails, the second reads "00" as 0 with len
            // 2, and the NUL is dropped.
            if (s.mid(i + 1, 2) == QLatin1String("00") && (v = hexValue(s, i + 3, 2)) >= 0)
                len = 4;
            else if ((v = hexValue(s, i + 1, 2)) >= 0)
                len = 2;
            // Three outcomes are possible: a non-zero value becomes one character, a zero is
            // consumed without output, and no readable hex digits (as in "\xg") keeps the "x" as
            // text while the backslash is dropped.
            if (len > 0 && v > 0) {
                out += QChar(char16_t(v));
                i += len;
            } else if (len > 0) {
                i += len; // a NUL has no place in a text: dropped
            } else {
                out += e;
            }
            break;
        }
        default:
            out += e;
            break; // \\ \= \# \: \' \" \? and anything else: the character
        }
    }
    return out;
}

void TProbeIni::Parse(const QStringList &lines)
{
    // The sections are cleared so that the same object can parse a second output without mixing
    // the two.
    FSections.clear();
    TProbeIniSection *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue; // the prober escapes a "#" in keys, so these are its own comments
        // The "=" is located before the section test, so a bracketed line with an unescaped "=",
        // such as "[a=b]", is read as key "[a" with value "b]".
        const qsizetype eq = unescapedEquals(line);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && eq < 0) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            // A name seen before (letter case ignored) reopens its existing section, so its pairs
            // are appended there.
            for (auto &sec : FSections)
                if (sec.Name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &sec;
            if (!current) {
                FSections.append(TProbeIniSection{name, {}});
                // current is taken again after every append, because appending to FSections may
                // move its elements.
                current = &FSections.last();
            }
            continue;
        }
        // Pairs that come before the first section header, and lines without an unescaped "=", are
        // ignored.
        if (!current || eq < 0)
            continue;
        // The line is split on the raw text and only then unescaped, so an escaped "\=" in a key
        // stays inside the key.
        const QString key = UnescapeFFprobeText(line.left(eq).trimmed());
        // A line such as "=5" has no key and is skipped; an empty value is kept.
        if (key.trimmed().isEmpty())
            continue;
        current->Pairs.append({key, UnescapeFFprobeText(line.mid(eq + 1).trimmed())});
    }
}

const TProbeIniSection *TProbeIni::Section(const QString &name) const
{
    for (const auto &sec : FSections)
        if (sec.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &sec;
    return nullptr;
}

// --- The encoder's report -------------------------------------------------------------------

namespace
{

// Splits a stream line at the commas that stand outside parentheses and brackets, so
// "yuv420p(tv, bt709, progressive)" and "[SAR 1:1 DAR 4:3]" stay one piece each. Pieces are
// trimmed; an empty last piece is dropped.
QStringList splitStreamLine(const QString &line)
{
    // depth only falls while it is above zero, so a stray ")" cannot make it negative and stop all
    // splitting. Blank pieces between two commas are kept; only a blank last piece is dropped.
    QStringList pieces;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            pieces.append(line.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QString last = line.mid(start).trimmed();
    if (!last.isEmpty())
        pieces.append(last);
    return pieces;
}

// The stream number behind "#0:" of a stream line, -1 when there is none.
int streamIndex(QString afterHash)
{
    // Given "0:1(eng): Audio: ...", the text after the first colon starts with "1", which gives 1;
    // with no digits there, toInt fails and -1 is returned.
    const qsizetype colon = afterHash.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    afterHash = afterHash.mid(colon + 1);
    qsizetype n = 0;
    while (n < afterHash.size() && afterHash[n].isDigit() && afterHash[n].unicode() < 128)
        ++n;
    bool ok = false;
    const int v = afterHash.left(n).toInt(&ok);
    return ok ? v : -1;
}

// The codec text behind "Video:" or "Audio:" in the first piece.
QString codecText(const QString &piece, const QString &marker)
{
    // Called only where the piece contains marker; the + 1 skips the blank after it.
    return piece.mid(piece.indexOf(marker) + marker.size() + 1).trimmed();
}

// A frame rate piece such as "25 fps", "29.97 tbr" or "1k tbn".
bool rateValue(QString piece, double &out)
{
    // "25 fps" is cut to "25 " and "29.97 tbr" to "29.97 "; a "tbn" unit is not cut off and goes
    // to toNumber as it is.
    const qsizetype fps = piece.indexOf(QLatin1String("fps"));
    if (fps >= 0)
        piece.truncate(fps);
    const qsizetype tbr = piece.indexOf(QLatin1String("tbr"));
    if (tbr >= 0)
        piece.truncate(tbr);
    return toNumber(piece, out);
}

void parseDurationLine(const QString &line, TVideoFileInfo &info)
{
    // The + 9 skips "Duration:". Given "Duration: 00:01:30.50, start: 0.000000, bitrate: 1500
    // kb/s", DurationStr becomes "00:01:30.50".
    const QString text = line.mid(line.indexOf(QLatin1String("Duration:")) + 9);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // A line without a comma after the time sets nothing at all.
    if (comma < 0)
        return;
    info.DurationStr = text.left(comma).trimmed();
    const double d = TimeStrToSeconds(info.DurationStr);
    info.Duration = d * 1000;
    // The encoder's duration already leaves the start offset out: the length is this value.
    info.Seconds = roundTo<std::uint32_t>(d);
    const QString rest = text.mid(comma + 1);

    const qsizetype st = rest.indexOf(QLatin1String("start:"));
    if (st >= 0) {
        QString s = rest.mid(st + 6).trimmed();
        const qsizetype c = s.indexOf(QLatin1Char(','));
        if (c >= 0)
            s.truncate(c);
        double start = 0;
        if (toNumber(s, start))
            info.Start = roundTo<std::uint32_t>(std::max(start, 0.0)); // WebM/Opus: -0.007
    }

    const qsizetype br = rest.indexOf(QLatin1String("bitrate:"));
    if (br >= 0) {
        QString b = rest.mid(br + 8);
        const qsizetype kb = b.indexOf(QLatin1String("kb/s"));
        if (kb >= 0)
            b.truncate(kb);
        std::int32_t n = 0;
        // Example: "1500 kb/s" gives 1440 kbit/s, while 80 stays 80. parseVideoLine later replaces
        // the estimate with the stream's own positive rate.
        if (toInt32(b.trimmed(), n)) {
            // The overall rate less 60 kbit/s for the sound: the first video stream's estimate.
            std::int32_t v = n > 100 ? n - 60 : n;
            info.VideoStreams[0].Bitrate = std::max(v, 0);
        }
    }
}

void parseVideoLine(const QString &line, TVideoStreamInfo &v)
{
    // The lines start with "Stream #", so the text after "#" begins with the stream numbers, e.g.
    // "0:0[...]: Video:", which gives 0.
    const int idx = streamIndex(line.mid(line.indexOf(QLatin1Char('#')) + 1));
    if (idx >= 0)
        v.StreamIndex = clampTo<std::uint8_t>(idx);

    const QStringList p = splitStreamLine(line);
    // Exists is set only by the marker; the remaining fields are read by position whatever the
    // first piece holds.
    if (!p.isEmpty() && p[0].contains(QLatin1String("Video:"))) {
        v.Exists = true;
        v.Codec = codecText(p[0], QStringLiteral("Video:"));
    }
    if (p.size() > 1)
        v.PixelFormat = p[1];
    // Piece 2 holds the size: "1920x1080 [SAR 1:1 DAR 16:9]" gives 1920 and 1080 (the bracket is
    // cut off), and clampTo caps each side at 65535.
    if (p.size() > 2 && p[2].contains(QLatin1Char('x'))) {
        const qsizetype x = p[2].indexOf(QLatin1Char('x'));
        QString h = p[2].mid(x + 1);
        const qsizetype br = h.indexOf(QLatin1Char('['));
        if (br >= 0)
            h.truncate(br);
        std::int32_t n = 0;
        if (toInt32(p[2].left(x), n))
            v.Width = clampTo<std::uint16_t>(n);
        if (toInt32(h.trimmed(), n))
            v.Height = clampTo<std::uint16_t>(n);
    }
    if (p.size() > 3) {
        const QString &q = p[3];
        const qsizetype kb = q.indexOf(QLatin1String("kb/s"));
        if (kb >= 0) {
            const std::int32_t before = v.Bitrate;
            std::int32_t u = 0;
            // A zero rate keeps the duration-line estimate. An mpeg1video rate of 10000 kbit/s or
            // more also falls back to the value held before this piece.
            if (toInt32(q.left(kb).trimmed(), u)) {
                if (u > 0)
                    v.Bitrate = u;
                // MPEG-1 streams often carry the buffer's maximum here, not their rate.
                if (u >= 10000 && v.Codec == QLatin1String("mpeg1video"))
                    v.Bitrate = before;
            }
        }
        // A rate found in piece 3 is taken too; piece 4 overrides it, and piece 5 is used only
        // while FPS is still 0.
        double f = 0;
        if ((q.contains(QLatin1String("tbr")) || q.contains(QLatin1String("fps"))) &&
            rateValue(q, f))
            v.FPS = f;
    }
    double f = 0;
    if (p.size() > 4 && rateValue(p[4], f))
        v.FPS = f;
    if (p.size() > 5 && v.FPS == 0 && rateValue(p[5], f))
        v.FPS = f;
}

void parseAudioLine(const QString &line, TAudioStreamInfo &a)
{
    // Only the 20 characters after "#" are searched for the stream number.
    const int idx = streamIndex(line.mid(line.indexOf(QLatin1Char('#')) + 1, 20));
    if (idx >= 0)
        a.StreamIndex = clampTo<std::uint8_t>(idx);

    const QStringList p = splitStreamLine(line);
    if (!p.isEmpty() && p[0].contains(QLatin1String("Audio:"))) {
        a.Exists = true;
        a.Codec = codecText(p[0], QStringLiteral("Audio:"));
        // CodecFF is the first word of the codec text: "aac (LC)" gives "aac".
        a.CodecFF = a.Codec.section(QLatin1Char(' '), 0, 0).trimmed();
    }
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QString &q = p[i];
        const qsizetype kb = q.indexOf(QLatin1String("kb/s"));
        std::int32_t n = 0;
        // Every piece carrying "kb/s" is tried, so the last readable one wins.
        if (kb >= 0 && toInt32(q.left(kb).trimmed(), n))
            a.Bitrate = n;
        // Piece 3 is read as the sample format: "s16" gives 16 and "s24 (24 bit)" gives 24, while
        // "fltp" is not a whole number and leaves BitsPerSample unchanged.
        if (i == 3) {
            QString fmt = q;
            const qsizetype par = fmt.indexOf(QLatin1Char('('));
            if (par >= 0)
                fmt.truncate(par);
            fmt = fmt.trimmed();
            if (fmt.startsWith(QLatin1Char('s')))
                fmt.remove(0, 1);
            if (toInt32(fmt, n))
                a.BitsPerSample = clampTo<std::uint8_t>(n);
        }
        // Only "stereo" and "mono" set Channels, and only while it is still 0; any other layout
        // leaves it as it was.
        if (a.Channels == 0 && q == QLatin1String("stereo"))
            a.Channels = 2;
        else if (a.Channels == 0 && q == QLatin1String("mono"))
            a.Channels = 1;
    }
}

} // namespace

void ParseFFmpegReport(const QStringList &lines, TVideoFileInfo &info)
{
    int slot = 0;
    for (const QString &raw : lines) {
        // Only the report's own lines count: a tag's text (printed as "key : value") that
        // holds "Duration:" or "Stream #" must not add a length or a stream.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Duration:")))
            parseDurationLine(line, info);
        else if (line.startsWith(QLatin1String("Stream #")) &&
                 !raw.startsWith(QLatin1String("Guess")) && slot < MaxStreamLines - 1) {
            info.StreamsStr[slot].StreamExists = true;
            info.StreamsStr[slot].Str1 = line;
            ++slot;
        }
    }

    int videoCount = 0;
    int audioCount = 0;
    for (const auto &s : info.StreamsStr) {
        if (!s.StreamExists)
            continue;
        if (s.Str1.contains(QLatin1String("Video:"))) {
            ++videoCount;
            // Counting goes on past the slots, so NumberOfVideoStreams can exceed MaxVideoStreams;
            // readers must bound it, as the audio loop below does.
            if (videoCount > MaxVideoStreams)
                continue;
            TVideoStreamInfo &v = info.VideoStreams[videoCount - 1];
            parseVideoLine(s.Str1, v);
            // For 5000 kbit/s at 25 fps and 1920x1080: 5000000 / (25 * 2073600) gives about 0.0965
            // bits per pixel.
            if (v.Bitrate > 0 && v.Width != 0 && v.Height != 0 && v.FPS > 0)
                v.BitsPerPixel = v.Bitrate * 1000.0 / (v.FPS * v.Width * v.Height);
            // Whole seconds times the rate: 90 s at 25 fps gives 2250 frames; the fraction of a
            // second is lost.
            v.Frames = roundTo<std::uint32_t>(info.Seconds * v.FPS);
        }
        if (s.Str1.contains(QLatin1String("Audio:"))) {
            ++audioCount;
            if (audioCount <= MaxAudioStreams)
                parseAudioLine(s.Str1, info.AudioStreams[audioCount - 1]);
        }
    }
    // A count above 255 is held at 255 instead of wrapping.
    info.NumberOfVideoStreams = clampTo<std::uint8_t>(videoCount);
    info.NumberOfAudioStreams = clampTo<std::uint8_t>(audioCount);
}

void AnalyzeWithFFmpeg(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info,
                       const TToolRunner &run, const TMediaInfoAnswers *mediaInfo)
{
    AnalyzeWithFFmpegUsing(
        fileName, ffmpegExe, info, run, [mediaInfo](const QString &file, TVideoFileInfo &record) {
            // On a worker with the short-call limit: a stalled share must not hold the caller.
            if (!mediaInfo ||
                !FillFromMediaInfoAnswers(*mediaInfo, file, AppParams.MediaInfoDll, record))
                ReadMediaInfoAside(file, AppParams.MediaInfoDll, ShortRunLimitMs, record);
        });
}

void AnalyzeWithFFmpegUsing(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info,
                            const TToolRunner &run, const TMediaInfoStep &library)
{
    TVideoFileInfo local;
    local.FileName = fileName;
    local.FileSize = fileSize64(fileName);
    // info is reset before the checks below, so an early return leaves exactly the name and size
    // set.
    info = local;

    if (!QFileInfo(fileName).isFile() || !QFileInfo(ffmpegExe).isFile())
        return;

    // An empty runner falls back to RunToolDefault.
    const TToolOutput out = run ? run(ffmpegExe, {QStringLiteral("-i"), fileName})
                                : RunToolDefault(ffmpegExe, {QStringLiteral("-i"), fileName});
    // The report is parsed even after a timeout, so whatever lines arrived are still read.
    ParseFFmpegReport(out.Lines, local);
    // A file the encoder could not read in time (a stalled share) is not handed to the library
    // either: its reading would stall as well.
    if (out.TimedOut)
        local.ToolTimedOut = ToolTimedOutText(ffmpegExe, out);
    else if (library)
        library(fileName, local);

    // Runs only with one video stream and no size from the library. Example: a file of 100000000
    // bytes with 10000000 bytes of audio gives 90000000 bytes, which is 90%. A negative size is
    // clamped to 0%.
    if (local.NumberOfVideoStreams == 1 && local.VideoStreams[0].StreamSize <= 0) {
        std::int64_t sum = 0;
        for (int i = 0; i < std::min<int>(local.NumberOfAudioStreams, MaxAudioStreams); ++i)
            sum += local.AudioStreams[i].StreamSize;
        if (sum > 0) {
            TVideoStreamInfo &v = local.VideoStreams[0];
            v.StreamSize = local.FileSize - sum;
            v.StreamSizeStr = FileSizeToStr(v.StreamSize, QStringLiteral(" bytes"));
            v.StreamSizeInPercent =
                local.FileSize == 0
                    ? 0
                    : clampTo<std::uint8_t>(std::min(
                          100.0, std::nearbyint(double(v.StreamSize) * 100 / local.FileSize)));
        }
    }

    // Example: an overall 320 kbit/s replaces an audio rate of 256.
    if (local.NumberOfAudioStreams == 1 && local.NumberOfDataStreams == 1 &&
        local.OverallBitrate >= local.AudioStreams[0].Bitrate)
        local.AudioStreams[0].Bitrate = local.OverallBitrate;

    // info receives the finished record only here.
    info = std::move(local);
}

// --- Chapters through the prober -------------------------------------------------------------

void ParseFFprobeChapters(const QStringList &lines, TVideoFileInfo &info)
{
    TProbeIni ini;
    ini.Parse(lines);
    // Sections "chapters.chapter.0", ".1" and so on are read in order until the first missing
    // index or unreadable time. That slot is marked as not existing, and the slots after it are
    // left untouched.
    for (int i = 0; i < MaxChapters; ++i) {
        TMediaChapter &ch = info.Chapters[i];
        const QString name = QStringLiteral("chapters.chapter.") + QString::number(i);
        const TProbeIniSection *sec = ini.Section(name);
        if (!sec) {
            ch.Exists = false;
            return;
        }
        ch.IDStr = sec->Value(QStringLiteral("id"));
        ch.StartTimeStr = sec->Value(QStringLiteral("start_time"));
        ch.EndTimeStr = sec->Value(QStringLiteral("end_time"));
        ch.StartTimeMs = secondsToMs(ch.StartTimeStr);
        ch.EndTimeMs = secondsToMs(ch.EndTimeStr);
        if (ch.StartTimeMs < 0 || ch.EndTimeMs < 0) {
            ch.Exists = false;
            return;
        }
        // "0.000000" to "90.500000" gives 0, 90500 and DurationMs 90500.
        ch.DurationMs = ch.EndTimeMs - ch.StartTimeMs;
        ch.Exists = true;
        ++info.ChapterCount;
        // The title is set only when a tags section exists; an empty one becomes "Chapter N", with
        // N the running count.
        if (const TProbeIniSection *tags = ini.Section(name + QStringLiteral(".tags"))) {
            ch.Title = tags->Value(QStringLiteral("title"));
            if (ch.Title.isEmpty())
                ch.Title = QStringLiteral("Chapter ") + QString::number(info.ChapterCount);
        }
    }
}

void ReadChaptersFFprobe(const QString &fileName, const QString &ffprobeExe, TVideoFileInfo &info,
                         const TToolRunner &run)
{
    // If either file is missing, the tool is not run and info is left unchanged.
    if (!QFileInfo(fileName).isFile() || !QFileInfo(ffprobeExe).isFile())
        return;
    const QStringList args{QStringLiteral("-show_chapters"), QStringLiteral("-print_format"),
                           QStringLiteral("ini"), QStringLiteral("-i"), fileName};
    const TToolOutput out = run ? run(ffprobeExe, args) : RunToolDefault(ffprobeExe, args);
    ParseFFprobeChapters(out.Lines, info);
    // An earlier message, such as the encoder's, is kept; the prober's is written only when none
    // is set.
    if (out.TimedOut && info.ToolTimedOut.isEmpty())
        info.ToolTimedOut = ToolTimedOutText(ffprobeExe, out);
}

} // namespace kelvara
