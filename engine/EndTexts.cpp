/*
 * Builds the end-of-run report texts by filling the console string table's "%s" placeholders, for
 * a run stopped by a signal and for a failed encoder.
 */
#include "engine/EndTexts.h"

#include "engine/AppStrings.h"
#include "engine/ConRun.h"
#include "engine/ConsoleReport.h"
#include "platform/StopSignals.h"

namespace kelvara
{

QString StoppedBySignalText(int signo, int converted, int files, bool restLeft)
{
    // The arguments fill the "%s" in order: signal name, converted count, file count.
    return ConsoleText(restLeft ? AppStrings.Console.StoppedBySignal
                                : AppStrings.Console.StoppedBySignalAllStarted,
                       {QLatin1String(platform::StopSignalName(signo)), QString::number(converted),
                        QString::number(files)});
}

QString EncoderEndText(std::uint32_t exitCode)
{
    // A signaled exit code with no recorded signal (LastRunEndSignal 0) falls through and reports
    // the bare exit code.
    if (exitCode == ExitCodeSignaled && LastRunEndSignal != 0)
        return ConsoleText(AppStrings.Console.EndedBySignal,
                           {SignalName(LastRunEndSignal), QString::number(LastRunEndSignal)});
    return ConsoleText(AppStrings.Console.ExitCode, {QString::number(exitCode)});
}

} // namespace kelvara
