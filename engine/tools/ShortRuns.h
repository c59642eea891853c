#pragma once
// A short run of a tool (a version query, the encoder's report, the prober): its output as one
// record, the runner that gives it, and the words for a run that did not answer in time. The
// analysis parses what these runs print; the hang memory (HungTools.h) and the side-by-side
// runs (ToolRuns.h) give the same record.
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvara
{

// --- Running a tool -----------------------------------------------------------------------

// What a tool printed (standard output and error together, one entry per line, no line ends)
// and its exit code.
struct TToolOutput {
    QStringList Lines;
    int ExitCode = -1;
    // The run took longer than its limit (ShortRunLimitMs) and the tool was ended: the lines
    // are what it printed until then and ExitCode is -1 (ToolTimedOutText says so).
    bool TimedOut = false;
    // TimedOut without a run: the tool hung on every call of this kind before (HungTools.h).
    bool TakenAsHanging = false;
};

// Runs exe with an argument list (never through a shell) and collects its output.
using TToolRunner = std::function<TToolOutput(const QString &exe, const QStringList &args)>;

// The runner used when a caller passes none: the console runner (RunCaptured), hidden, with
// no line handler and the short-run limit (ShortRunLimitMs); a tool that cannot be started
// gives no lines and the exit code -1, one that did not answer in time is TimedOut.
TToolOutput RunToolDefault(const QString &exe, const QStringList &args);

// The message for a tool that was ended after limitMs without an answer.
QString ToolTimedOutText(const QString &exe, int limitMs);
// The message for a run of exe that did not answer: ended by the short-run limit, or not
// started since the tool is taken as hanging.
QString ToolTimedOutText(const QString &exe, const TToolOutput &out);

} // namespace kelvara
