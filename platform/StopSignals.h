#pragma once
// Stopping signals: SIGINT (Ctrl-C), SIGTERM and SIGHUP (the session's end) become the
// program's hard abort instead of ending it with its tools still running. The handler only
// records the signal and writes one byte to a self-pipe; the event loop and the tool runner
// watch the pipe's read end. The pipe is never drained: once a stop was asked for, every
// watcher sees it, and the program ends.
namespace kelvara::platform
{

// Installs the handlers for SIGINT, SIGTERM and SIGHUP and makes the pipe. Idempotent; false
// when the pipe cannot be made (the signals then keep their default effect).
bool InstallStopSignals();
// The pipe's read end, readable once a stopping signal arrived; -1 before InstallStopSignals.
int StopSignalFd();
// The first stopping signal received, 0 when none.
int StopSignalNumber();
// "SIGINT", "SIGTERM" or "SIGHUP" for those signals; "signal" for any other.
const char *StopSignalName(int signo);

} // namespace kelvara::platform
