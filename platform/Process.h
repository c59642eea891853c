#pragma once
// Running one console tool as a child process: the Linux layer under the console runner.
// No shell is ever involved: a tool gets its program path and an argument list.
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <sys/types.h>

namespace kelvara
{

// Call once at the start of the program (and of every test program): ignores SIGPIPE, so
// writing to a tool that has gone away fails with EPIPE instead of ending the program.
// Started tools get the default SIGPIPE back.
void InitProcessSignals();

// Splits a command-line text into arguments: blanks and tabs outside double quotes separate
// arguments, a double quote toggles quoting and is dropped, backslashes are literal and `""`
// is an empty argument. For callers that only have the text form of a command.
QStringList SplitCommandLine(const QString &text);

// A failure of the operating system (pipe, process creation). The message is the system's
// text for the error number (strerror), e.g. "No such file or directory".
class EOSError : public std::runtime_error
{
  public:
    explicit EOSError(int errorCode);
    int ErrorCode() const { return FErrorCode; }
    QString Message() const { return QString::fromUtf8(what()); }

  private:
    int FErrorCode;
};

// The exit code reported for a tool that was still running when it was no longer waited for
// (the value Windows reports for a running process): it is killed, reaped, and never 0.
constexpr std::uint32_t ExitCodeStillActive = 259;
// The exit code reported for a tool ended by a signal.
constexpr std::uint32_t ExitCodeSignaled = 1;
// The exit code reported for a tool that was ended when its time limit had passed (the value
// Windows reports for a wait that timed out; no Linux tool can exit with it).
constexpr std::uint32_t ExitCodeTimedOut = 258;

// "SIGKILL" for SIGKILL and so on; "signal 64" for a number without a name.
QString SignalName(int signo);

// Writes bytes to a pipe without blocking, retrying on EINTR. False when the descriptor is
// negative, the reader has gone (EPIPE), the pipe is full, or not every byte was written.
bool WritePipe(int fd, const char *data, qsizetype size);

// One started tool: standard output and standard error share one pipe, standard input is a
// second pipe whose write end stays with us. The tool runs in its own process group and is
// killed by the system when this program ends, however it ends (PR_SET_PDEATHSIG). It is
// always reaped: by Finish, or by the destructor (which kills it first when it still runs).
class ChildProcess
{
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts program with args (argv[1..]) in workDir (empty: the current folder). A program
    // without "/" is looked up in PATH. Throws EOSError when the output pipe or the process
    // cannot be made (a missing program or working folder among them); nothing stays open
    // then. When only the input pipe fails, the tool reads /dev/null and WriteInput fails.
    void Start(const QString &program, const QStringList &args, const QString &workDir);

    // Blocks (poll + read, retried on EINTR) until output arrives. Returns the number of bytes
    // read, or 0 once every writer has closed the pipe (or on a read error). A stopping signal
    // (platform/StopSignals.h) kills the tool while it waits, reported as ExitCodeSignaled.
    qsizetype ReadOutput(char *buffer, qsizetype size);

    // From now on the tool has timeLimitMs in all (0 or less: no limit). Once it has passed,
    // ReadOutput kills the tool's process group and returns 0 at once (a descendant that left
    // the group may still hold the pipe), TimedOut() is true and Finish reports
    // ExitCodeTimedOut.
    void SetTimeLimit(int timeLimitMs);
    bool TimedOut() const { return FTimedOut; }
    // The time left before the limit, for a poll: -1 without a limit, 0 once it has passed.
    int TimeLeftMs() const;
    // Whether the limit has passed; the first call after it kills a tool still running (then
    // TimedOut()). A caller that polls itself stops reading the tool then.
    bool OverTime();
    // The read end of the output pipe, for a caller that polls several tools at once; -1 when
    // there is none.
    int OutputFd() const { return FOutRead; }
    // One read of the output after poll found it ready: the number of bytes read, or 0 at the
    // end of the output (or on a read error). Retried on EINTR.
    qsizetype ReadReady(char *buffer, qsizetype size);

    // Writes bytes to the tool's standard input without blocking; see WritePipe.
    bool WriteInput(const char *data, qsizetype size);

    // Kills the tool's process group at once; Finish then reports exitCode. False when the
    // tool is not running (never started or already reaped).
    bool Terminate(std::uint32_t exitCode);

    // Waits at most timeoutMs for the tool to end, then kills its process group and reaps it.
    // Returns its exit code: the tool's own, ExitCodeSignaled after a signal,
    // ExitCodeStillActive after the timeout, or the code given to Terminate. Closes nothing:
    // the pipes stay open until the destructor. Calling it again returns the same code.
    std::uint32_t Finish(int timeoutMs);

    // The signal that ended the tool when it was neither this program's kill (Terminate, the
    // time limit, the wait after its output closed) nor an exit: 0 for those. The out-of-memory
    // killer's SIGKILL, or a user's, is told so.
    int EndSignal() const { return FTerminated ? 0 : FEndSignal; }

    pid_t Pid() const { return FPid; }
    int StdInWrite() const { return FStdInWrite; }
    // Started and not yet reaped.
    bool Running() const { return FPid > 0 && !FReaped; }

  private:
    void closeAll();
    bool tryReap(bool block);

    pid_t FPid = 0;
    bool FReaped = false;
    int FOutRead = -1;
    int FStdInWrite = -1;
    int FPidFd = -1;
    bool FTerminated = false;
    std::uint32_t FTerminateCode = 0;
    std::uint32_t FExitCode = 0;
    int FEndSignal = 0;
    bool FStopSeen = false;
    bool FHasDeadline = false;
    bool FTimedOut = false;
    std::chrono::steady_clock::time_point FDeadline;
};

} // namespace kelvara
