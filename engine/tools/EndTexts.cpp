/*
 * Builds the report texts that end runs: the sentence for a batch stopped by a signal, and the
 * reason an encoder run failed. EncoderEndText reads LastRunEndSignal, which the console runner
 * sets on every run, so it must be called before another run starts. When no signal applies, it
 * scans the encoder's output with ReportShowsNoAudioStream before falling back to the exit code.
 */
#include "engine/tools/EndTexts.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "platform/StopSignals.h"

#include <QRegularExpression>

namespace kelvara
{

QString StoppedBySignalText(int signo, int converted, int files, bool restLeft)
{
    return ConsoleText(restLeft ? AppStrings.Console.StoppedBySignal
                                : AppStrings.Console.StoppedBySignalAllStarted,
                       {QLatin1String(platform::StopSignalName(signo)), QString::number(converted),
                        QString::number(files)});
}

bool ReportShowsNoAudioStream(const QStringList &output)
{
    // Captures the stream's type word; for example, "  Stream #0:1(eng): Audio: aac" yields
    // "Audio".
    static const QRegularExpression stream(QStringLiteral("^\\s+Stream #0:\\d+\\S*: (\\w+):"));
    // The report is the "Input #0, ... from 'name':" line (a name may hold line feeds) and the
    // indented lines after it.
    enum class TPart { Before, Name, Report } part = TPart::Before;
    // A Before, Name, Report walk. The name part lasts until a line ending in "':", and the first
    // report line that is not indented ends the scan.
    int streams = 0, audio = 0;
    for (const QString &line : output) {
        if (part == TPart::Before) {
            if (line.startsWith(QLatin1String("Input #0")))
                part = line.endsWith(QLatin1String("':")) ? TPart::Report : TPart::Name;
        } else if (part == TPart::Name) {
            if (line.endsWith(QLatin1String("':")))
                part = TPart::Report;
        } else if (!line.startsWith(u' ')) {
            break;
        } else if (const QRegularExpressionMatch m = stream.match(line); m.hasMatch()) {
            ++streams;
            // The comparison adds 1 for each audio stream and 0 otherwise.
            audio += m.captured(1) == QLatin1String("Audio");
        }
    }
    // An output with no recognised stream at all gives false, not "no audio".
    return streams > 0 && audio == 0;
}

QString EncoderEndText(std::uint32_t exitCode, const QStringList &output)
{
    // A nonzero signal is needed as well, so a tool that itself exited with code 1 is reported by
    // its exit code.
    if (exitCode == ExitCodeSignaled && LastRunEndSignal != 0)
        return ConsoleText(AppStrings.Console.EndedBySignal,
                           {SignalName(LastRunEndSignal), QString::number(LastRunEndSignal)});
    if (ReportShowsNoAudioStream(output))
        return AppStrings.Console.NoAudioStream;
    return ConsoleText(AppStrings.Console.ExitCode, {QString::number(exitCode)});
}

} // namespace kelvara
