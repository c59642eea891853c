/*
 * Runs external tools, reads their combined output in blocks and splits it into lines, and keeps
 * globals that describe the innermost run so other code can write to that tool or kill it.
 * RunCaptured first saves the outer run's globals in a RunStateGuard. It starts the tool through
 * StartTool, which tells the start observer, and only then publishes the tool in the globals. Each
 * block read is fed to a per-run TLineSplitter, whose sink stores the line and calls
 * ConsoleLineHandler. The handler may pump events and start a nested run, so the globals are
 * restored on every exit, exceptions included.
 */
#include "engine/tools/ConRun.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>
#include <vector>

namespace kelvara
{

// Points at the ChildProcess local to the active RunCaptured call, so it is valid only while that
// call runs.
ChildProcess *ToolProcessHandle = nullptr;
std::uint32_t ToolProcessId = 0;
int ToolStdInWrite = -1;
bool ToolIsPlayer = false;
int LastRunEndSignal = 0;
TConsoleLineHandler ConsoleLineHandler;
int ShortRunLimitMs = DefaultShortRunLimitMs;

namespace
{

// Keeps the globals of the run that was in progress when this one started (none, or the
// outer run of a nested one) and puts them back when this run ends, however it ends.
class RunStateGuard
{
  public:
    RunStateGuard()
        : FHandle(ToolProcessHandle), FId(ToolProcessId), FStdIn(ToolStdInWrite),
          FPlayer(ToolIsPlayer)
    {
    }
    // Runs on normal return and during exception unwinding; because locals die in reverse order,
    // it runs after RunCaptured's tool is destroyed.
    ~RunStateGuard()
    {
        ToolProcessHandle = FHandle;
        ToolProcessId = FId;
        ToolStdInWrite = FStdIn;
        ToolIsPlayer = FPlayer;
    }
    // Copying is deleted so each snapshot is restored exactly once.
    RunStateGuard(const RunStateGuard &) = delete;
    RunStateGuard &operator=(const RunStateGuard &) = delete;

  private:
    ChildProcess *FHandle;
    std::uint32_t FId;
    int FStdIn;
    bool FPlayer;
};

// A function-local static is built on first use, independent of the order in which other files'
// statics are initialized.
TToolStartObserver &StartObserver()
{
    static TToolStartObserver observer;
    return observer;
}

QString defaultWorkDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    // Falls back to "/" when there is no QCoreApplication or its directory comes back empty.
    return dir.isEmpty() ? QStringLiteral("/") : dir;
}

} // namespace

// Examples: " 250 " parses to 250 and is raised to 1000; "45000" stays 45000; "", "abc", "0" and
// "-5" all give the 30000 default.
int ShortRunLimitFromSetting(const QString &value)
{
    bool ok = false;
    const int ms = value.trimmed().toInt(&ok);
    if (!ok || ms <= 0)
        return DefaultShortRunLimitMs;
    return std::max(ms, MinShortRunLimitMs);
}

// --- TLineSplitter ------------------------------------------------------------------------

void TLineSplitter::Store(QStringList &lines, const QString &line, bool append)
{
    // Appending when the list is empty lets a first line marked "replace" still land somewhere.
    if (append || lines.isEmpty())
        lines.append(line);
    else
        lines.last() = line;
}

void TLineSplitter::flush(const Sink &sink)
{
    const QString line = QString::fromUtf8(FLine);
    // The flag is read before it is reset, so this line goes out with the flag that the previous
    // line end set.
    const bool append = FNewLine;
    // The state is final before the sink runs: it may process events and start other runs.
    FNewLine = false;
    FLine.clear();
    sink(line, append);
}

// Trace of "a\rb\r\n" on a fresh splitter: CR flushes "a" with append, then CR flushes "b"
// replacing it, and the LF after CR only sets the flag. Finish then appends an empty line.
void TLineSplitter::Feed(const char *data, qsizetype size, const Sink &sink)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!FAfterCR)
                flush(sink); // a bare LF counts as CR LF
            FNewLine = true;
            FAfterCR = false;
        } else if (c == '\r') {
            flush(sink);
            FAfterCR = true;
        } else {
            FAfterCR = false;
            FLine.append(c);
            // The forced flush sets the flag first, so the full chunk is appended and the
            // following bytes start a new line.
            if (FLine.size() >= ToolMaxLineBytes) {
                FNewLine = true;
                flush(sink);
            }
        }
    }
}

void TLineSplitter::Finish(const Sink &sink)
{
    // This flushes even when nothing is pending, so a run that ended in CR LF gets a trailing
    // empty line.
    flush(sink);
}

// --- Running ---------------------------------------------------------------------------------

void StartTool(ChildProcess &tool, const QString &exe, const QStringList &args,
               const QString &workDir)
{
    // The observer is copied out of the static before it is called, so it may install another
    // observer while it runs.
    if (const TToolStartObserver observer = StartObserver())
        observer(exe, args);
    tool.Start(exe, args, workDir.isEmpty() ? defaultWorkDir() : workDir);
}

TToolStartObserver SetToolStartObserver(TToolStartObserver observer)
{
    return std::exchange(StartObserver(), std::move(observer));
}

std::uint32_t RunCaptured(const QString &exe, const QStringList &args, QStringList *lines,
                          std::uint16_t showWindow, const QString &workDir, int timeLimitMs)
{
    // Declared first so that its destructor runs last, after everything else in this function.
    RunStateGuard restoreOuterRun;
    // Cleared before the start, so a start that throws leaves 0 behind.
    LastRunEndSignal = 0;
    ChildProcess tool; // destroyed before the guard restores the outer run's globals
    StartTool(tool, exe, args, workDir);
    tool.SetTimeLimit(timeLimitMs);

    // The globals are published only after StartTool succeeded; if it throws, the guard still puts
    // back the outer run's values.
    ToolProcessHandle = &tool;
    ToolProcessId = std::uint32_t(tool.Pid());
    ToolStdInWrite = tool.StdInWrite();
    ToolIsPlayer = showWindow == ToolShowNormal;

    // The id is captured by value, so the sink reports this run's id even while a nested run has
    // changed ToolProcessId.
    const std::uint32_t pid = ToolProcessId;
    const TLineSplitter::Sink sink = [lines, pid](const QString &line, bool append) {
        if (lines)
            TLineSplitter::Store(*lines, line, append);
        // A copy: the handler may replace the global handler while it runs.
        const TConsoleLineHandler handler = ConsoleLineHandler;
        if (handler)
            handler(pid, line);
    };

    // Each call has its own splitter and buffer, so a nested run started from the handler cannot
    // mix its bytes into this run's pending line.
    TLineSplitter splitter;
    std::vector<char> buffer(ToolReadBlockSize);
    for (;;) {
        const qsizetype n = tool.ReadOutput(buffer.data(), qsizetype(buffer.size()));
        // A read result of zero or less ends the loop.
        if (n <= 0)
            break;
        splitter.Feed(buffer.data(), n, sink);
    }
    // Waits up to ToolExitWaitMs for the tool to exit after its output has closed.
    const std::uint32_t exitCode = tool.Finish(ToolExitWaitMs);
    LastRunEndSignal = tool.EndSignal();
    // The final flush comes after the tool is reaped and LastRunEndSignal is set, so the handler
    // sees the run's end state on the last line.
    splitter.Finish(sink);
    return exitCode;
}

std::uint32_t RunCaptured(const QString &exe, const QString &params, QStringList *lines,
                          std::uint16_t showWindow, const QString &workDir)
{
    QString program = exe;
    // For example, "\"/opt/x\"" becomes "/opt/x", while a lone "\"" is left as it is because it is
    // shorter than two characters.
    if (program.size() >= 2 && program.startsWith(u'"') && program.endsWith(u'"'))
        program = program.mid(1, program.size() - 2);
    const QStringList args = params.trimmed().isEmpty() ? QStringList() : SplitCommandLine(params);
    return RunCaptured(program, args, lines, showWindow, workDir);
}

// For example, exe "ff" with params " -i a " gives "ff  -i a ", with params kept untrimmed.
QString CommandLineText(const QString &exe, const QString &params)
{
    if (params.trimmed().isEmpty())
        return exe;
    return exe + u' ' + params;
}

bool WriteToChildStdin(const QString &text)
{
    if (!ToolProcessHandle || ToolStdInWrite < 0 || text.isEmpty())
        return false;
    QByteArray bytes;
    bytes.reserve(text.size());
    // Only the low byte of each character is kept; for example, 'q' gives 0x71.
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return WritePipe(ToolStdInWrite, bytes.constData(), bytes.size());
}

bool TerminateTool(std::uint32_t exitCode)
{
    // Returns false without a call when no tool is published; otherwise it returns what Terminate
    // reports.
    return ToolProcessHandle && ToolProcessHandle->Terminate(exitCode);
}

} // namespace kelvara
