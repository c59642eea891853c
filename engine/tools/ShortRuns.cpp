#include "engine/tools/ShortRuns.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/tools/HungTools.h"

#include <utility>

namespace kelvara
{

TToolOutput RunToolDefault(const QString &exe, const QStringList &args)
{
    // The analysis runs take no line handler: their lines are no progress lines.
    struct HandlerOff {
        TConsoleLineHandler saved = std::exchange(ConsoleLineHandler, TConsoleLineHandler());
        ~HandlerOff() { ConsoleLineHandler = std::move(saved); }
    } off;
    return RunRemembered(exe, args, [](const QString &tool, const QStringList &toolArgs) {
        TToolOutput out;
        try {
            const std::uint32_t code =
                RunCaptured(tool, toolArgs, &out.Lines, 0, QString(), ShortRunLimitMs);
            out.ExitCode = int(code);
            if (code == ExitCodeTimedOut) {
                out.ExitCode = -1;
                out.TimedOut = true;
            }
        } catch (const EOSError &) {
            // A tool that cannot be started yields nothing to analyse, as one that prints
            // nothing.
            out.Lines.clear();
            out.ExitCode = -1;
        }
        return out;
    });
}

QString ToolTimedOutText(const QString &exe, int limitMs)
{
    return FormatLangStr(AppStrings.Main.ToolTimedOut, exe, QString::number(limitMs / 1000.0));
}

QString ToolTimedOutText(const QString &exe, const TToolOutput &out)
{
    return out.TakenAsHanging ? FormatLangStr(AppStrings.Main.ToolTakenAsHanging, exe)
                              : ToolTimedOutText(exe, ShortRunLimitMs);
}

} // namespace kelvara
