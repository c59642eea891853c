#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kelvara
{

namespace
{

// Keeps our pipe ends off 0, 1 and 2 (when the program was started with a standard handle
// closed), so the child's dup2 steps cannot overwrite one another.
int moveAboveStdio(int fd)
{
    if (fd > 2)
        return fd;
    int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return high;
}

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Both pipe ends close-on-exec: a tool started later (a nested run) must not inherit them,
// or this tool would never see the end of its input.
bool makePipe(int fds[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    fds[0] = moveAboveStdio(fds[0]);
    fds[1] = moveAboveStdio(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        int saved = errno;
        closeFd(fds[0]);
        closeFd(fds[1]);
        errno = saved;
        return false;
    }
    return true;
}

std::uint32_t exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return std::uint32_t(WEXITSTATUS(status));
    return ExitCodeSignaled;
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

} // namespace

void InitProcessSignals()
{
    struct sigaction sa {
    };
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGPIPE, &sa, nullptr);
}

QStringList SplitCommandLine(const QString &text)
{
    QStringList args;
    QString current;
    bool inArgument = false; // a quote alone starts an (empty) argument
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArgument) {
                args << current;
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        args << current;
    return args;
}

EOSError::EOSError(int errorCode)
    : std::runtime_error(std::generic_category().message(errorCode)), FErrorCode(errorCode)
{
}

bool WritePipe(int fd, const char *data, qsizetype size)
{
    if (fd < 0 || size < 0)
        return false;
    qsizetype done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        done += n;
    }
    return true;
}

ChildProcess::~ChildProcess()
{
    closeAll();
    if (Running()) {
        ::kill(-FPid, SIGKILL);
        ::kill(FPid, SIGKILL);
        tryReap(true);
    }
    closeFd(FPidFd);
}

void ChildProcess::closeAll()
{
    closeFd(FOutRead);
    closeFd(FStdInWrite);
}

void ChildProcess::Start(const QString &program, const QStringList &args, const QString &workDir)
{
    int out[2] = {-1, -1};
    if (!makePipe(out))
        throw EOSError(errno);
    int in[2] = {-1, -1};
    const bool haveInput = makePipe(in);
    if (haveInput)
        ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK); // a quit key never hangs us

    // A relative path means the caller's folder, not the tool's working folder (the child
    // changes folder before it looks for the program).
    const bool relativePath = program.contains(u'/') && !program.startsWith(u'/');
    const QByteArray programBytes =
        QFile::encodeName(relativePath ? QFileInfo(program).absoluteFilePath() : program);
    const QByteArray dirBytes = QFile::encodeName(workDir);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(size_t(args.size()));
    for (const QString &a : args)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(programBytes.constData()));
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (haveInput)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (!dirBytes.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dirBytes.constData());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE); // ignored here, but the tool expects the default
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc =
        ::posix_spawnp(&pid, programBytes.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // Our copies of the child's ends go, so the end of output is seen when the tool closes it.
    closeFd(out[1]);
    closeFd(in[0]);
    if (rc != 0) {
        closeFd(out[0]);
        closeFd(in[1]);
        throw EOSError(rc);
    }
    FPid = pid;
    FReaped = false;
    FTerminated = false;
    FExitCode = 0;
    FOutRead = out[0];
    FStdInWrite = in[1];
    FPidFd = openPidFd(pid);
}

qsizetype ChildProcess::ReadOutput(char *buffer, qsizetype size)
{
    if (FOutRead < 0 || size <= 0)
        return 0;
    for (;;) {
        pollfd p{FOutRead, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        ssize_t n = ::read(FOutRead, buffer, size_t(size));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return 0;
        }
        return n;
    }
}

bool ChildProcess::WriteInput(const char *data, qsizetype size)
{
    return WritePipe(FStdInWrite, data, size);
}

bool ChildProcess::Terminate(std::uint32_t exitCode)
{
    if (!Running() || tryReap(false))
        return false;
    FTerminated = true;
    FTerminateCode = exitCode;
    ::kill(-FPid, SIGKILL);
    ::kill(FPid, SIGKILL);
    return true;
}

bool ChildProcess::tryReap(bool block)
{
    if (FReaped)
        return true;
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(FPid, &status, block ? 0 : WNOHANG);
        if (r == FPid) {
            FExitCode = exitCodeOf(status);
            break;
        }
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        // Reaped behind our back (e.g. SIGCHLD set to SIG_IGN): nothing left to wait for, and
        // nothing says it succeeded.
        FExitCode = ExitCodeSignaled;
        break;
    }
    FReaped = true;
    closeFd(FPidFd);
    return true;
}

std::uint32_t ChildProcess::Finish(int timeoutMs)
{
    if (FPid <= 0)
        return FExitCode;
    if (!tryReap(false)) {
        using Clock = std::chrono::steady_clock;
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        while (!tryReap(false)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                break;
            if (FPidFd >= 0) {
                pollfd p{FPidFd, POLLIN, 0};
                ::poll(&p, 1, int(left)); // EINTR: simply checked again
            } else {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::min<long long>(left, 5)));
            }
        }
        if (!FReaped) {
            ::kill(-FPid, SIGKILL);
            ::kill(FPid, SIGKILL);
            tryReap(true);
            if (!FTerminated)
                FExitCode = ExitCodeStillActive;
        }
    }
    return FTerminated ? FTerminateCode : FExitCode;
}

} // namespace kelvara
