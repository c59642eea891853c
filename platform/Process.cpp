#include "platform/Process.h"

#include "platform/StopSignals.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

} // namespace

QString SignalName(int signo)
{
    if (const char *abbrev = ::sigabbrev_np(signo))
        return QStringLiteral("SIG") + QLatin1String(abbrev);
    return QStringLiteral("signal ") + QString::number(signo);
}

namespace
{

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

// Looks a program name up in PATH as the shell does (an empty entry is the current folder).
QByteArray searchPath(const QByteArray &name)
{
    QByteArray path = qgetenv("PATH");
    if (path.isNull())
        path = "/usr/local/bin:/usr/bin:/bin";
    for (const QByteArray &dir : path.split(':')) {
        const QByteArray candidate = (dir.isEmpty() ? QByteArray(".") : dir) + '/' + name;
        struct stat st {
        };
        if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

[[noreturn]] void failChild(int reportFd, int error)
{
    [[maybe_unused]] const ssize_t n = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// The child up to exec: it shares our memory (vfork), so only async-signal-safe calls, no
// allocation, and it never returns.
[[noreturn]] void execChild(pid_t parent, int stdinFd, int outFd, int reportFd, const char *dir,
                            const char *path, char *const argv[])
{
    auto fail = [reportFd](int error) { failChild(reportFd, error); };
    ::setpgid(0, 0);
    // The tool dies with the program, even when the program is killed outright. A parent
    // that has already gone would never send the signal: then the tool does not start.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        fail(ESRCH);
    struct sigaction dfl {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (const int signo : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) // ignored or caught here
        ::sigaction(signo, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (stdinFd >= 0) {
        if (::dup2(stdinFd, 0) < 0)
            fail(errno);
    } else {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || (null != 0 && ::dup2(null, 0) < 0))
            fail(errno);
    }
    if (::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0)
        fail(errno);
    if (dir && ::chdir(dir) != 0)
        fail(errno);
    ::execve(path, argv, environ);
    failChild(reportFd, errno);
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

    // Found before the fork: the child may only make async-signal-safe calls.
    QByteArray execPath = programBytes;
    if (!programBytes.contains('/')) {
        execPath = searchPath(programBytes);
        if (execPath.isEmpty()) {
            closeFd(out[0]);
            closeFd(out[1]);
            closeFd(in[0]);
            closeFd(in[1]);
            throw EOSError(ENOENT);
        }
    }
    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2] = {-1, -1};
    if (!makePipe(report)) {
        const int saved = errno;
        closeFd(out[0]);
        closeFd(out[1]);
        closeFd(in[0]);
        closeFd(in[1]);
        throw EOSError(saved);
    }

    const pid_t parent = ::getpid();
    // vfork, as posix_spawn does: copying the page tables of a big process (or one under a
    // sanitizer) for a fork would make every tool start slow. The child only runs execChild.
    const pid_t pid = ::vfork();
    if (pid == 0)
        execChild(parent, haveInput ? in[0] : -1, out[1], report[1],
                  dirBytes.isEmpty() ? nullptr : dirBytes.constData(), execPath.constData(),
                  argv.data());
    const int forkError = pid < 0 ? errno : 0;

    // Our copies of the child's ends go, so the end of output is seen when the tool closes it.
    closeFd(out[1]);
    closeFd(in[0]);
    closeFd(report[1]);
    int rc = forkError;
    if (pid > 0) {
        int childError = 0;
        ssize_t n;
        do
            n = ::read(report[0], &childError, sizeof childError);
        while (n < 0 && errno == EINTR);
        if (n == ssize_t(sizeof childError)) {
            rc = childError;
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    closeFd(report[0]);
    if (rc != 0) {
        closeFd(out[0]);
        closeFd(in[1]);
        throw EOSError(rc);
    }
    FPid = pid;
    FReaped = false;
    FTerminated = false;
    FStopSeen = false;
    FHasDeadline = false;
    FTimedOut = false;
    FExitCode = 0;
    FEndSignal = 0;
    FOutRead = out[0];
    FStdInWrite = in[1];
    FPidFd = openPidFd(pid);
}

void ChildProcess::SetTimeLimit(int timeLimitMs)
{
    FHasDeadline = timeLimitMs > 0;
    if (FHasDeadline)
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
}

int ChildProcess::TimeLeftMs() const
{
    if (!FHasDeadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                          FDeadline - std::chrono::steady_clock::now())
                          .count();
    return int(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

bool ChildProcess::OverTime()
{
    if (FTimedOut)
        return true;
    if (!FHasDeadline || TimeLeftMs() > 0)
        return false;
    // A tool that ended on its own just now keeps its own exit code.
    FTimedOut = Terminate(ExitCodeTimedOut);
    return true;
}

qsizetype ChildProcess::ReadOutput(char *buffer, qsizetype size)
{
    if (FOutRead < 0 || size <= 0)
        return 0;
    for (;;) {
        if (OverTime())
            return 0;
        const int waitMs = TimeLeftMs();
        // A stopping signal ends the tool at once; its output then closes.
        const int stopFd = FStopSeen ? -1 : platform::StopSignalFd();
        pollfd p[2] = {{FOutRead, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(p, stopFd >= 0 ? 2 : 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        if (ready == 0)
            continue; // the time limit is checked above
        if (stopFd >= 0 && (p[1].revents & POLLIN)) {
            FStopSeen = true;
            Terminate(ExitCodeSignaled);
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        ssize_t n = ::read(FOutRead, buffer, size_t(size));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return 0;
        }
        return n;
    }
}

qsizetype ChildProcess::ReadReady(char *buffer, qsizetype size)
{
    if (FOutRead < 0 || size <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(FOutRead, buffer, size_t(size));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0;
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
            FEndSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
            FEndSignal = 0; // the kill was this program's
            if (!FTerminated)
                FExitCode = ExitCodeStillActive;
        }
    }
    return FTerminated ? FTerminateCode : FExitCode;
}

} // namespace kelvara
