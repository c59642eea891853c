/*
 * Drives ChildProcess and SplitCommandLine, mostly through a helper tool whose arguments script
 * its output, exit code, signals, sleeps and reads of standard input. A typical test starts the
 * tool, drains its output with readAll until ReadOutput returns zero or less, then calls Finish
 * with a timeout. It checks the exit code, that the child no longer runs, and through isReaped
 * that no zombie is left. The tests that look at SIGPIPE or at writes to a finished tool call
 * InitProcessSignals first.
 */
#include "platform/Process.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvara;

namespace
{

// The helper tool's path is fixed at build time by the KELVARA_BYTETOOL define.
const QString byteTool = QStringLiteral(KELVARA_BYTETOOL);

QByteArray readAll(ChildProcess &p)
{
    QByteArray all;
    char buf[4096];
    qsizetype n;
    // The loop stops at end of output or on an error, both of which return zero or less.
    while ((n = p.ReadOutput(buf, sizeof buf)) > 0)
        all.append(buf, n);
    return all;
}

int openFdCount()
{
    // Counts the descriptors this process has open, so a failed Start can be checked for leaks.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

bool isReaped(pid_t pid)
{
    // waitpid fails with ECHILD only when no child with that pid is left to wait for; a running
    // child or an unreaped zombie gives 0 or its pid instead.
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace

TEST(SplitCommandLine, QuotingRules)
{
    struct Case {
        const char *text;
        QStringList args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"-i a.webm -vn", {"-i", "a.webm", "-vn"}},
        {"  -y\t\t-i  x  ", {"-y", "-i", "x"}},
        {"-i \"/media/a b.webm\" out", {"-i", "/media/a b.webm", "out"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"C:\\dir\\ \"q\\\"", {"C:\\dir\\", "q\\"}},
        {"\"unclosed  quote", {"unclosed  quote"}},
        {"-metadata \"title=It's\"", {"-metadata", "title=It's"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.text)), c.args) << c.text;
}

TEST(ChildProcess, ExitCodesOfTheToolAndOfSignals)
{
    struct Case {
        QStringList args;
        // A tool ended by a signal reports ExitCodeSignaled whatever the signal; a normal exit
        // reports its own code, up to 255.
        std::uint32_t code;
    } cases[] = {
        {{"exit:0"}, 0},
        {{"out:x", "exit:3"}, 3},
        {{"exit:255"}, 255},
        {{"signal:9"}, ExitCodeSignaled},
        {{"signal:15"}, ExitCodeSignaled},
        {{"signal:6"}, ExitCodeSignaled},
    };
    for (const Case &c : cases) {
        ChildProcess p;
        p.Start(byteTool, c.args, QString());
        readAll(p);
        EXPECT_EQ(p.Finish(5000), c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(p.Running());
        EXPECT_TRUE(isReaped(p.Pid()));
    }
}

TEST(ChildProcess, ToolGetsItsOwnGroupDefaultSigpipeAndTheWorkingFolder)
{
    // Even after InitProcessSignals, the tool must still see SIGPIPE at its default action.
    InitProcessSignals();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChildProcess p;
    // With "args", every remaining argument is echoed in brackets, showing that blanks, empty
    // strings, quotes and shell characters reach the tool unchanged.
    p.Start(byteTool, {"pwd", "pgroup", "sigpipe", "args", "a b", "", "\"q\"", "$HOME;*"},
            dir.path());
    const QByteArray out = readAll(p);
    EXPECT_EQ(p.Finish(5000), 0u);
    // The canonical path is expected because getcwd in the tool reports the folder with its links
    // resolved.
    const QByteArray expected =
        QDir(dir.path()).canonicalPath().toUtf8() +
        "\r\nown group\r\nSIGPIPE default\r\n[a b]\r\n[]\r\n[\"q\"]\r\n[$HOME;*]\r\n";
    EXPECT_EQ(out, expected);
}

TEST(ChildProcess, RelativeProgramPathMeansTheCallersFolderNotTheToolsOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A bare name would be searched for in PATH, so "./" keeps it a path relative to the caller's
    // current folder.
    QString relative = QDir::current().relativeFilePath(byteTool);
    if (!relative.contains(u'/'))
        relative = "./" + relative;
    ChildProcess p;
    p.Start(relative, {"out:ran"}, dir.path());
    EXPECT_EQ(readAll(p), QByteArray("ran"));
    EXPECT_EQ(p.Finish(5000), 0u);
}

TEST(ChildProcess, StandardErrorSharesTheOutputPipe)
{
    // sh only as the tool under test: it writes to both streams in a known order.
    ChildProcess p;
    p.Start(QStringLiteral("/bin/sh"), {"-c", "printf a; printf b >&2; printf c"}, QString());
    EXPECT_EQ(readAll(p), QByteArray("abc"));
    EXPECT_EQ(p.Finish(5000), 0u);
}

TEST(ChildProcess, ToolStillRunningAfterItsOutputClosedIsKilledAndReaped)
{
    ChildProcess p;
    p.Start(byteTool, {"out:bye", "closeout", "sleep:30000"}, QString());
    EXPECT_EQ(readAll(p), QByteArray("bye"));
    // The tool closed its output but keeps sleeping; a 200 ms Finish reports ExitCodeStillActive
    // and still kills and reaps it.
    EXPECT_EQ(p.Finish(200), ExitCodeStillActive);
    EXPECT_FALSE(p.Running());
    EXPECT_TRUE(isReaped(p.Pid()));
    EXPECT_EQ(p.Finish(200), ExitCodeStillActive); // asking again changes nothing
}

TEST(ChildProcess, TerminateReportsTheGivenExitCode)
{
    ChildProcess p;
    p.Start(byteTool, {"out:started", "sleep:30000"}, QString());
    char buf[16];
    ASSERT_GT(p.ReadOutput(buf, sizeof buf), 0);
    // The code given to Terminate is the one Finish reports.
    EXPECT_TRUE(p.Terminate(0));
    readAll(p);
    EXPECT_EQ(p.Finish(5000), 0u);
    EXPECT_TRUE(isReaped(p.Pid()));
    EXPECT_FALSE(p.Terminate(0)); // nothing left to stop
}

TEST(ChildProcess, DestructorKillsAndReapsARunningTool)
{
    pid_t pid = 0;
    {
        ChildProcess p;
        p.Start(byteTool, {"sleep:30000"}, QString());
        // Leaving the scope while the tool sleeps must kill and reap it in the destructor.
        pid = p.Pid();
    }
    EXPECT_TRUE(isReaped(pid));
}

TEST(ChildProcess, StdinReachesTheToolAndWritingToAGoneToolFails)
{
    InitProcessSignals();
    ChildProcess p;
    p.Start(byteTool, {"out:ready\r\n", "waitq"}, QString());
    char buf[16];
    ASSERT_GT(p.ReadOutput(buf, sizeof buf), 0);
    // The byte the tool waits for on standard input.
    EXPECT_TRUE(p.WriteInput("q", 1));
    EXPECT_EQ(readAll(p), QByteArray("got q\r\n"));
    EXPECT_EQ(p.Finish(5000), 0u);
    // The reader is gone: EPIPE, not the end of this program.
    EXPECT_FALSE(p.WriteInput("q", 1));
}

TEST(ChildProcess, MissingProgramOrFolderRaisesTheSystemsMessageAndLeavesNothingOpen)
{
    const int fdsBefore = openFdCount();
    // A missing program, a name found nowhere in PATH, an empty program and a missing working
    // folder each raise ENOENT; a folder given as the program raises EACCES.
    struct Case {
        QString program;
        QString dir;
        int error;
    } cases[] = {
        {QStringLiteral("/nonexistent/kelvara-no-tool"), QString(), ENOENT},
        {QStringLiteral("kelvara-no-such-tool-in-path"), QString(), ENOENT},
        {QString(), QString(), ENOENT},
        {byteTool, QStringLiteral("/nonexistent/kelvara-no-folder"), ENOENT},
        {QStringLiteral("/tmp"), QString(), EACCES},
    };
    for (const Case &c : cases) {
        ChildProcess p;
        try {
            p.Start(c.program, {}, c.dir);
            ADD_FAILURE() << "started " << c.program.toStdString();
        } catch (const EOSError &e) {
            EXPECT_EQ(e.ErrorCode(), c.error) << c.program.toStdString();
            // The message must be the system's own text for the error code.
            EXPECT_EQ(e.Message().toStdString(), std::generic_category().message(c.error));
        }
        EXPECT_FALSE(p.Running());
        // After a failed Start no pipe for standard input is kept, so its descriptor is -1.
        EXPECT_EQ(p.StdInWrite(), -1);
    }
    EXPECT_EQ(openFdCount(), fdsBefore);
    EXPECT_EQ(std::string(EOSError(ENOENT).what()), "No such file or directory");
}
