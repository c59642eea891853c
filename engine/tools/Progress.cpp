/*
 * Turns the encoder's output lines into progress shown on an IProgressView, filters noise out of
 * its log, and handles aborting a conversion. TProgressHandler::conev serves as the console line
 * handler: it pumps events, then escalates a forced abort, then searches ToolOutput backwards for
 * the newest progress line. That line is parsed by ParseProgressLine and shown through
 * ApplyProgress. Aborting takes two steps: actAbortExecute writes "q" and starts tmAbort. If the
 * timer fires while the same conversion still runs, ForceAbort makes the next handled line write
 * "q" again, wait, and kill child processes running the encoder's executable.
 */
#include "engine/tools/Progress.h"

#include "engine/tools/ConRun.h"
#include "engine/PROCS.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Conversion.h"
#include "foundation/Math.h"
#include "foundation/Strings.h"
#include "platform/Processes.h"
#include "platform/Sleep.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvara
{

void TQtEventPump::ProcessEvents()
{
    QCoreApplication::processEvents();
}

namespace
{

// A line starting with this text ends the backwards search without a result.
const QString kMultipleFrames = QStringLiteral("Multiple frames in a packet from stream");

// The text after key up to the next key of the line ("speed=", "elapsed=" and the like),
// trimmed; nullopt when the key is absent or the encoder has no value for it yet ("N/A", or
// nothing), so that a field never shows the rest of the line.
std::optional<QString> ValueAfter(const QString &line, const QString &key)
{
    // Example: in "size=  16kB time=00:00:01.00" the key "size=" yields "16kB", because the
    // nextKey match at " time=" cuts the rest.
    const qsizetype pos = line.indexOf(key);
    if (pos < 0)
        return std::nullopt;
    static const QRegularExpression nextKey(QStringLiteral("\\s[A-Za-z_]+="));
    QString value = line.mid(pos + key.size()).trimmed();
    const qsizetype end = value.indexOf(nextKey);
    if (end >= 0)
        value.truncate(end);
    value = value.trimmed();
    if (value.isEmpty() || value == QLatin1String("N/A"))
        return std::nullopt;
    return value;
}

// "16kB" as bytes in FileSizeToStr's form; other units (KiB, N/A) stay as printed.
QString ProgressSizeText(const QString &size)
{
    // "16kB" becomes 16 and is shown as 16384 bytes; "16KiB" still holds no "kB", fails to parse
    // and is returned unchanged.
    QString digits = size;
    digits.remove(QStringLiteral("kB"));
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // Limits n so that n * 1024 cannot overflow qint64.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024;
    if (!ok || n > limit || n < -limit)
        return size;
    return FileSizeToStr(n * 1024, QStringLiteral(" bytes"));
}

// "2.81e+03x" (the encoder's short form of a fast copy) as "2810x"; any other text as printed.
QString ProgressSpeedText(const QString &speed)
{
    // Example: "2.81e+03x" parses to 2810, which is at least 1000, so it gets no decimals:
    // "2810x". "1.5e+00x" would give "1.500x".
    if (!speed.endsWith(u'x') || !speed.contains(u'e', Qt::CaseInsensitive))
        return speed;
    bool ok = false;
    const double v = QStringView(speed).chopped(1).toDouble(&ok);
    // NaN, infinities, negative values and values of 1e15 or more keep the printed text.
    if (!ok || !std::isfinite(v) || v < 0 || v >= 1e15)
        return speed;
    return QString::number(v, 'f', v < 10 ? 3 : (v < 100 ? 2 : (v < 1000 ? 1 : 0))) + u'x';
}

bool IsKey(QStringView text)
{
    // True only for a non-empty run of ASCII letters and underscores.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    });
}

} // namespace

void ShowProgressIdle(IProgressView &view)
{
    view.SetCaption(AppStrings.Progress.Caption);
    view.SetAbortText(AppStrings.Main.Close);
}

bool IsProgressLine(const QString &line)
{
    // The line must start with a letter and hold both "time=" and "size="; every blank-separated
    // token is then checked.
    if (line.isEmpty() || !line.at(0).isLetter() || !line.contains(QStringLiteral("time=")) ||
        !line.contains(QStringLiteral("size=")))
        return false;
    // "frame=   50 fps=0.0 q=2.0 Lsize=  23kB time=00:00:01.98 bitrate=  95.9kbits/s": a key
    // may stand apart from its value.
    bool valueDue = false;
    for (const QStringView item : QStringView(line).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && IsKey(item.left(eq))) {
            // A token like "frame=" with nothing after '=' makes the next token its value; "50" is
            // then accepted and clears the flag.
            valueDue = eq == item.size() - 1;
        } else if (valueDue && eq < 0) {
            valueDue = false;
        } else {
            // Rejects a token with '=' behind a non-key, or a bare word when no value is due.
            return false;
        }
    }
    return true;
}

TProgressInfo ParseProgressLine(const QString &line, std::int64_t durationSec)
{
    TProgressInfo info;
    info.SpeedText = ValueAfter(line, QStringLiteral("speed="));
    if (info.SpeedText)
        info.SpeedText = ProgressSpeedText(*info.SpeedText);

    if (auto bitrate = ValueAfter(line, QStringLiteral("bitrate="))) {
        // "95.9kbits/s" becomes "95.9 kbits/s"; a rate without "kbits/s" is kept as printed.
        const qsizetype kbits = bitrate->indexOf(QStringLiteral("kbits/s"));
        if (kbits >= 0)
            *bitrate = bitrate->left(kbits) + QStringLiteral(" kbits/s");
        info.BitrateText = *bitrate;
    }

    // Only the text before "time=" is searched for "size=", so a "size=" later in the line is not
    // taken.
    const QString beforeTime = line.left(line.indexOf(QStringLiteral("time=")));
    if (auto size = ValueAfter(beforeTime, QStringLiteral("size="))) {
        info.SizeText = ProgressSizeText(*size);
        // SizeKiB takes the digits of "23kB" or "23KiB", giving 23; a negative or unparsable size
        // leaves it unset.
        QString digits = *size;
        if (digits.endsWith(QLatin1String("KiB")))
            digits.chop(3);
        else if (digits.endsWith(QLatin1String("kB")))
            digits.chop(2);
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        if (ok && n >= 0)
            info.SizeKiB = n;
    }

    // The time counts only where a blank ends it, as in every line the encoder prints.
    const qsizetype timePos = line.indexOf(QStringLiteral("time="));
    if (timePos >= 0) {
        const QString rest = line.mid(timePos + 5).trimmed();
        const qsizetype blank = rest.indexOf(u' ');
        // "time=00:00:01.98 bitrate=" yields "00:00:01.98"; a time with no blank after it, or
        // "N/A", leaves every time field unset.
        if (blank >= 0 && rest.left(blank) != QLatin1String("N/A")) {
            info.TimeText = rest.left(blank);
            const double seconds = TimeStrToSeconds(*info.TimeText);
            info.TimeSec = RoundHalfEven(seconds);
            // The first lines of some inputs stand before 0.
            info.Seconds = info.TimeText->startsWith(u'-') ? 0 : std::max(seconds, 0.0);
        }
    }

    // A percent is set only when both values are positive. A time of 30 s in 120 s gives 25, and a
    // time past the duration is clamped to 100.
    if (info.TimeSec > 0 && durationSec > 0) {
        const qint64 p = RoundHalfEven(static_cast<double>(info.TimeSec) * 100.0 /
                                       static_cast<double>(durationSec));
        info.Percent = static_cast<int>(ClampInt64(p, 0, 100));
    }
    return info;
}

std::optional<TProgressInfo> ParseProgressOutput(const QStringList &lines, std::int64_t durationSec)
{
    // Walks from the newest line, so the latest progress line wins.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (line.startsWith(kMultipleFrames, Qt::CaseInsensitive))
            return std::nullopt;
        if (IsProgressLine(line))
            return ParseProgressLine(line, durationSec);
        // The encoder reports progress only after the output's header: what comes before is
        // the input's report, whose name may hold anything, line breaks too.
        if (line.startsWith(QStringLiteral("Output #")))
            return std::nullopt;
    }
    return std::nullopt;
}

// Example with fileNo 2, fileCount 5 and percent 40: Caption is lblProgress followed by " 40% (2 /
// 5)". While a conversion runs, AppTitle becomes "(2/5) 40 % - " plus the name and is copied to
// MainCaption.
TProgressTexts ProgressTexts(int percent, std::int32_t fileNo, std::int32_t fileCount,
                             bool conversionRunning, const TProgressModuleStrings &strings)
{
    const QString k = QString::number(fileNo);
    const QString n = QString::number(fileCount);
    const QString p = QString::number(percent);
    TProgressTexts texts;
    texts.Status = strings.ConvertingFile + u' ' + k + QStringLiteral(" / ") + n +
                   QStringLiteral("  ::::  ") + strings.Conversion_Complete + u' ' + p +
                   QStringLiteral(" %");
    texts.AppTitle = k + QStringLiteral(" / ") + n + QStringLiteral("  ::::  ") + p +
                     QStringLiteral("% ") + AppTitleText();
    texts.Caption = strings.lblProgress + u' ' + p + QStringLiteral("% (") + k +
                    QStringLiteral(" / ") + n + u')';
    if (conversionRunning) {
        texts.AppTitle = u'(' + k + u'/' + n + QStringLiteral(") ") + p + QStringLiteral(" %") +
                         QStringLiteral(" - ") + QStringLiteral("Kelvara");
        texts.MainCaption = texts.AppTitle;
    }
    return texts;
}

QString ProgressTimeText(const QString &timeText, std::int64_t durationSec)
{
    // The duration is clamped to the 32-bit range that SecToTimeStr takes.
    const auto seconds = static_cast<qint32>(ClampInt64(
        durationSec, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    return timeText + QStringLiteral(" / ") + SecToTimeStr(seconds);
}

void ShowFileStart(IProgressView &view, const TBatchState &batch,
                   const TProgressModuleStrings &strings)
{
    // Each new file starts at 0 with cleared stats and 0% texts for its number.
    view.SetPosition(0);
    view.ClearStats();
    const TProgressTexts texts = ProgressTexts(0, batch.ConvertFileNo, batch.ConvertFileCount,
                                               batch.ConversionRunning, strings);
    view.SetAppTitle(texts.AppTitle);
    view.SetCaption(texts.Caption);
    if (texts.MainCaption)
        view.SetMainCaption(*texts.MainCaption);
}

void ApplyProgress(IProgressView &view, const TProgressInfo &info, const TBatchState &batch,
                   const TProgressModuleStrings &strings)
{
    // A percent of 0 leaves the bar and the titles as they were; the other fields each update only
    // when that value was parsed.
    if (info.Percent > 0) {
        view.SetPosition(info.Percent);
        const TProgressTexts texts =
            ProgressTexts(info.Percent, batch.ConvertFileNo, batch.ConvertFileCount,
                          batch.ConversionRunning, strings);
        view.SetStatus(texts.Status);
        view.SetAppTitle(texts.AppTitle);
        view.SetCaption(texts.Caption);
        if (texts.MainCaption)
            view.SetMainCaption(*texts.MainCaption);
    }
    if (info.TimeText)
        view.SetTime(ProgressTimeText(*info.TimeText, batch.CurrentDurationSec));
    if (info.SizeText)
        view.SetSize(*info.SizeText);
    if (info.BitrateText)
        view.SetBitrate(*info.BitrateText);
    if (info.SpeedText)
        view.SetSpeed(*info.SpeedText);
}

// --- The encoder's log ----------------------------------------------------------------------

namespace
{

// Lines beginning with these (any case).
const char *const kNoiseStarts[] = {
    "  configuration:",
    "  libavutil ",
    "  libavcodec ",
    "  libavformat ",
    "  libavdevice ",
    "  libswscale",
    "  libpostproc",
    "  built on ",
    "  libavcore ",
    "  libavfilter ",
    "  libswresample ",
    "Unable to parse option value",
    "Multiple frames in a packet from stream",
    "[mpeg4 @ 01478BD0]",
    "-async is forwarded",
    "Press [q] to stop",
};

// Lines holding these (exact case).
const char *const kNoiseContains[] = {
    "Note: libopencore_amrnb supports dtx",
    "The requested thread algorithm is not supported with this thread library.",
    "Buffering several frames is not supported. Please consume all available",
    "Warning, extension is not",
    "ff asf skip",
    "ff asf bad header",
    "freeing incomplete packet size",
    "Last message repeated",
    "Invalid and inefficient vfw-avi packed B frames detected",
    "100 buffers queued in output stream",
    "Invalid data found when processing input",
    "Header missing",
    "start time is not set in estimate_timings_from_pts",
    "Consider increasing the value for the",
    "Application provided invalid, non monotonically increasing",
    "Non-monotonous DTS in output stream",
    "Queue input is backward in time",
    "Not yet implemented in FFmpeg, patches welcome",
    "Update your FFmpeg version to the newest one from Git",
    "Using AVStream.codec to pass codec parameters to muxers is deprecated",
    "video_delay is larger in decoder than demuxer 1 > 0.",
    "If you want to help, upload a sample",
    "pts has no value",
};

// Lines holding both texts (exact case).
const char *const kNoisePairs[][2] = {
    {"h263 @", "warning, clipping"},  {"vcd", "buffer underflow"},
    {"mpeg4", "Error at MB:"},        {"mpeg4", "concealing"},
    {"mpeg @", "Invalid timestamps"}, {"mpegts", "hdmv_pgs_subtitle"},
    {"amrnb", "Corrupt bitstream"},   {"warning", "dct coefficients to"},
    {"overread", "enddists:"},
};

bool IsNoise(const QString &line)
{
    // Empty and whitespace-only lines count as noise.
    if (line.trimmed().isEmpty())
        return true;
    for (const char *start : kNoiseStarts)
        if (line.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    for (const char *text : kNoiseContains)
        if (line.contains(QLatin1String(text)))
            return true;
    for (const auto &pair : kNoisePairs)
        if (line.contains(QLatin1String(pair[0])) && line.contains(QLatin1String(pair[1])))
            return true;
    return false;
}

} // namespace

void FilterFFmpegLog(QStringList &lines)
{
    // Walks backwards so that removeAt does not shift indices still to be visited.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (IsNoise(lines.at(i)))
            lines.removeAt(i);
}

void FilterFFmpegLog()
{
    // Filters the global ToolOutput in place.
    FilterFFmpegLog(ToolOutput);
}

bool TerminateApp(const QString &AppPath)
{
    if (AppPath.isEmpty())
        return false;
    // A name without '/' is resolved against the current directory before matching child
    // processes.
    const QString path =
        AppPath.contains(u'/') ? AppPath : QDir::current().absoluteFilePath(AppPath);
    bool killed = false;
    for (const pid_t pid : platform::FindChildProcessesByExe(path))
        killed = platform::KillProcess(pid) || killed;
    return killed;
}

// --- The line handler and the abort ---------------------------------------------------------

TProgressHandler::TProgressHandler(IProgressView *view, IEventPump *pump, QObject *parent)
    : QObject(parent), FView(view), FPump(pump ? pump : &FDefaultPump)
{
    // Wait and Terminate are function members; by default they sleep and call TerminateApp.
    Wait = [](int ms) { platform::SleepFor(ms); };
    Terminate = [](const QString &appPath) { return TerminateApp(appPath); };
    tmAbort.setInterval(AbortEscalationMs);
    connect(&tmAbort, &QTimer::timeout, this, &TProgressHandler::tmAbortTimer);
}

void TProgressHandler::conev(std::uint32_t pID, const QString &OutputLine)
{
    // The handler parses ToolOutput itself; the runner's arguments are not needed.
    Q_UNUSED(pID);
    Q_UNUSED(OutputLine);
    // Events are pumped first, so an abort click or the timer can set Batch flags that this same
    // call then acts on; it may also start nested runs.
    FPump->ProcessEvents();
    if (Batch.ForceAbort) {
        // Waits only if "q" was written; the kill follows either way.
        if (WriteToChildStdin(QStringLiteral("q")))
            Wait(ForceAbortWaitMs);
        Terminate(GetFFmpegExe(AppParams));
    }
    const std::optional<TProgressInfo> info =
        ParseProgressOutput(ToolOutput, Batch.CurrentDurationSec);
    if (info && FView)
        ApplyProgress(*FView, *info, Batch, AppStrings.Progress);
}

void TProgressHandler::actAbortExecute()
{
    // A second abort request while one is pending does nothing.
    if (Batch.AbortRequested)
        return;
    if (Batch.ConversionRunning) {
        // The encoder's own key for stopping; the batch ends after this row.
        WriteToChildStdin(QString::fromLatin1(StrToOem(QStringLiteral("q"))));
        // The timer gives the encoder AbortEscalationMs to quit on its own before ForceAbort is
        // set.
        tmAbort.start();
        Batch.AbortRequested = true;
    } else if (FView) {
        // With no conversion running, aborting just hides the view.
        FView->HideView();
    }
}

void TProgressHandler::tmAbortTimer()
{
    // Stopped at once, so the timer fires only once for each abort.
    tmAbort.stop();
    // Due after its batch ended, the escalation would stop the next batch, which was never
    // asked to abort.
    if (Batch.ConversionRunning && Batch.AbortRequested)
        Batch.ForceAbort = true;
}

} // namespace kelvara
