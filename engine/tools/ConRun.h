#pragma once
// The console runner: every tool run of the program (the conversion of a row, the player, the
// encoder's file report, the chapter reading, the prober) goes through RunCaptured. The tool's
// standard output and standard error are read together and split into lines while it runs;
// every finished line is stored in the caller's list and handed to the line handler, which
// lets pending events run (so a run may start inside another run, see below).
//
// Line rules, byte by byte (TLineSplitter):
//  - a LF that does not follow a CR is first turned into CR LF (Linux tools end lines with
//    a bare LF);
//  - CR finishes the pending line; LF sets the new-line flag and stores nothing;
//  - any other byte is appended; a line that reaches 20480 bytes is finished at that point
//    with the new-line flag set;
//  - a finished line is appended to the list when the new-line flag is set, else it replaces
//    the list's last line (appended when the list is empty); the flag is then cleared. It is
//    true at the start of a run, so progress lines ending in a bare CR replace each other;
//  - after the tool has closed its output one last line is always finished (the final
//    flush): an empty line is appended when the output ended with CR LF, otherwise the last
//    line is replaced with the pending text, which may be empty.
//  Lines are decoded as UTF-8.
#include "platform/Process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kelvara
{

// --- The run in progress ------------------------------------------------------------------
// One set of globals, describing the innermost run in progress. A run started from inside
// another run's line handler saves them and restores them when it ends (also when it raises),
// so the outer tool can still be written to and stopped afterwards. No run: all unset.

// The running tool; nullptr when no tool runs. It is the program's sign that a tool runs (the
// main window's close handler, ClosePreview, WriteToChildStdin). Not owned: RunCaptured owns
// it. Setting it to nullptr "forgets" the tool: WriteToChildStdin and TerminateTool then do
// nothing, and the run still ends normally when the tool's output closes.
extern ChildProcess *ToolProcessHandle;
// Process id of the running tool; 0 when none.
extern std::uint32_t ToolProcessId;
// Write end of the running tool's standard-input pipe; -1 when none (or when it could not be
// made: the tool then reads nothing and cannot be sent the quit key).
extern int ToolStdInWrite;
// The running tool is the player (a run shown normally, ToolShowNormal). A batch start and the
// next Play stop only the player, never an analysis that happens to pump events.
extern bool ToolIsPlayer;
inline constexpr std::uint16_t ToolShowNormal = 5;
// The signal that ended the tool of the last run of RunCaptured by itself (ChildProcess::
// EndSignal: not this program's kill), 0 when it exited or the run could not start. Its exit
// code is then ExitCodeSignaled; the batch names the signal instead.
extern int LastRunEndSignal;

// The line handler, called for every finished line of every run with the tool's process id
// and the line: the progress window's `conev`. May be empty (before the progress window
// exists, in tests): lines are then only stored. It may process events and so start another
// run (see above); it may raise, which ends the run (the tool is killed and reaped) and
// reaches RunCaptured's caller.
using TConsoleLineHandler = std::function<void(std::uint32_t pID, const QString &OutputLine)>;
extern TConsoleLineHandler ConsoleLineHandler;

// How long a tool may go on running after it has closed its output; then it is killed,
// reaped and its run reported with ExitCodeStillActive.
constexpr int ToolExitWaitMs = 5000;
// How long a short run (a version query, the encoder's report, the prober) may take in all
// before the tool is ended: 30 s. A variable, so tests can wait less. The conversion and the
// player have no limit.
inline constexpr int DefaultShortRunLimitMs = 30000;
extern int ShortRunLimitMs;
// The limit a test sets through the environment (KELVARA_SHORT_RUN_LIMIT_MS): the default when
// value is empty or no number above 0, and never under a second, so that a value left in a
// user's environment cannot fail the reports of real files.
inline constexpr int MinShortRunLimitMs = 1000;
int ShortRunLimitFromSetting(const QString &value);
// Bytes per read of the tool's output, and the longest line kept in one piece.
constexpr int ToolReadBlockSize = 20481;
constexpr int ToolMaxLineBytes = 20480;

// --- Running a tool --------------------------------------------------------------------------

// Runs exe with the argument list args (no shell: any character in an argument reaches the
// tool as it is), waits for it and returns its exit code: the tool's own (0 = success),
// ExitCodeSignaled (1) when a signal ended it, ExitCodeStillActive (259) when it was still
// running ToolExitWaitMs after closing its output, or the code given to TerminateTool.
//  - exe: the program's path, used unchanged (no quotes); a name without "/" is looked up
//    in PATH.
//  - lines: receives the lines by the rules above; nullptr: nothing is stored, the handler
//    is still called. It is not cleared first.
//  - showWindow: 0 = hidden (encoder, prober), 5 = shown (player). A Linux tool opens its own
//    window or none; 5 marks the run as the player's (ToolIsPlayer).
//  - workDir: the tool's current folder; empty: the program's folder, else "/".
//  - timeLimitMs: above 0, the tool is ended (its whole process group) once the run has
//    taken that long, and the run returns ExitCodeTimedOut.
// Throws EOSError with the system's message when the pipe or the process cannot be made (a
// missing executable or working folder among them); the pipes are closed and the globals
// restored first. Runs the line handler for every line.
std::uint32_t RunCaptured(const QString &exe, const QStringList &args, QStringList *lines,
                          std::uint16_t showWindow = 0, const QString &workDir = QString(),
                          int timeLimitMs = 0);

// Starts tool as every run of the program starts one: in workDir (empty: the program's folder,
// else "/"), after telling the start observer. Throws EOSError as ChildProcess::Start does.
// RunCaptured and the side-by-side runs (ToolRuns.h) start their tools through it.
void StartTool(ChildProcess &tool, const QString &exe, const QStringList &args,
               const QString &workDir = QString());

// Called before every tool start with the program and its arguments; tests count the starts
// through it. Returns the previous observer; an empty one observes nothing.
using TToolStartObserver = std::function<void(const QString &exe, const QStringList &args)>;
TToolStartObserver SetToolStartObserver(TToolStartObserver observer);

// The text form: the command is exe + " " + params, the form that is shown and logged.
// params is split by SplitCommandLine (blanks separate, double quotes group and are dropped,
// backslashes are literal); params that are empty or only blanks give no arguments. exe is
// used unchanged, except that one pair of enclosing double quotes is dropped. Prefer the
// argument-list form for file names, which may hold any character.
std::uint32_t RunCaptured(const QString &exe, const QString &params, QStringList *lines,
                          std::uint16_t showWindow = 0, const QString &workDir = QString());

// The command line of the text form as it is shown: exe, then one blank and params when
// params holds more than blanks (params untrimmed).
QString CommandLineText(const QString &exe, const QString &params);

// Writes the low byte of each character of text (the quit key "q" = 0x71; no line end) to
// the running tool's standard input. False, writing nothing, when no tool runs, it has no
// input pipe, text is empty, or the write fails (the tool has gone away or does not read);
// never blocks, never raises.
bool WriteToChildStdin(const QString &text);

// Kills the running tool (its whole process group) at once; its run then returns exitCode.
// False when no tool runs. For stopping the player (ClosePreview: exit code 0).
bool TerminateTool(std::uint32_t exitCode);

// --- The line rules, without a process --------------------------------------------------------

// Splits a tool's output bytes into finished lines by the rules above. Feed the bytes as
// they arrive (any block boundaries), then Finish once at the end of the output.
class TLineSplitter
{
  public:
    // Called for every finished line: append = the new-line flag (append, else replace the
    // last line).
    using Sink = std::function<void(const QString &line, bool append)>;

    void Feed(const char *data, qsizetype size, const Sink &sink);
    void Finish(const Sink &sink); // the final flush, also when nothing is pending

    // Stores a finished line into a list by the new-line flag.
    static void Store(QStringList &lines, const QString &line, bool append);

  private:
    void flush(const Sink &sink);

    QByteArray FLine;
    bool FNewLine = true;
    bool FAfterCR = false;
};

} // namespace kelvara
