/*
 * Turns SIGINT, SIGTERM and SIGHUP into a recorded signal number plus one byte on a non-blocking
 * self-pipe, so code polling the read end learns that a stop was asked for. Setup runs once; the
 * getters only read the shared state.
 */
#include "platform/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace kelvara::platform
{

namespace
{

volatile std::sig_atomic_t ReceivedSignal = 0;
int PipeRead = -1;
int PipeWrite = -1;

void onStopSignal(int signo)
{
    // Async-signal-safe only: a flag and one byte (a full pipe already says it all).
    const int saved = errno;
    // Only the first signal is kept; later ones do not overwrite it.
    if (ReceivedSignal == 0)
        ReceivedSignal = signo;
    if (PipeWrite >= 0) {
        const char byte = 's';
        // The pipe is non-blocking, so when it is full the write fails instead of blocking the
        // handler.
        [[maybe_unused]] const ssize_t n = ::write(PipeWrite, &byte, 1);
    }
    // Restored so the interrupted code does not see errno changed.
    errno = saved;
}

} // namespace

bool InstallStopSignals()
{
    if (PipeRead >= 0)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Stored before the handlers are installed, so a handler already finds PipeWrite.
    PipeRead = fds[0];
    PipeWrite = fds[1];
    struct sigaction sa {
    };
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // Slow system calls interrupted by these signals are restarted rather than failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int signo : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signo, &sa, nullptr);
    return true;
}

int StopSignalFd()
{
    return PipeRead;
}

int StopSignalNumber()
{
    return int(ReceivedSignal);
}

const char *StopSignalName(int signo)
{
    switch (signo) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal";
    }
}

} // namespace kelvara::platform
