/*
 * Tests the console runner: TLineSplitter turns a tool's byte output into lines, and RunCaptured
 * starts a tool, passes each line to ConsoleLineHandler, and stores it in an optional list. The
 * current run lives in ToolProcessHandle, ToolProcessId and ToolStdInWrite, which
 * WriteToChildStdin and TerminateTool use. A nested run must restore them, and a failed or aborted
 * run must clear them. Most tests drive a helper tool whose arguments script its output, exit
 * code, working folder or waiting, and two run a real ffmpeg. The fixture clears the handler
 * around each test and checks that no run state remains.
 */
#include "engine/tools/ConRun.h"
#include "tests/support/Media.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace kelvara;

namespace
{

// Path of the helper tool, given to the build as a macro.
const QString byteTool = QStringLiteral(KELVARA_BYTETOOL);

// Bytes as a ByteTool "out:" argument: letters and digits as they are, the rest as \xHH.
QString outArg(const QByteArray &bytes)
{
    QString arg = QStringLiteral("out:");
    // Letters and digits go as they are and every other byte as \xHH, so CR, LF, blanks and
    // multibyte text reach the tool exactly; "a\r\n" becomes "out:a\x0d\x0a".
    for (char c : bytes) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            arg += QLatin1Char(c);
        else
            arg +=
                QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return arg;
}

int openFdCount()
{
    // Counts this process's open descriptors, a Linux-only view, counted the same way before and
    // after a run so only the difference matters.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

bool isReaped(pid_t pid)
{
    // Returns true only when the pid can no longer be waited for, that is, the runner has already
    // collected it.
    return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

bool noRunInProgress()
{
    // True when no tool handle, process id or stdin pipe is left from a run.
    return !ToolProcessHandle && ToolProcessId == 0 && ToolStdInWrite == -1;
}

// Every test starts and ends without a line handler.
class ConRun : public ::testing::Test
{
  protected:
    void SetUp() override { ConsoleLineHandler = nullptr; }
    void TearDown() override
    {
        ConsoleLineHandler = nullptr;
        EXPECT_TRUE(noRunInProgress());
    }
};

struct LineCase {
    const char *name;
    QByteArray output;
    // The list is passed in unchanged, so replacement and appending are seen against earlier
    // content.
    QStringList before; // the list's lines before the run (it is not cleared)
    QStringList after;
    // How many times the sink or handler is called, which shows replacements that leave no trace
    // in the list.
    int handlerCalls;
};

QList<LineCase> lineCases()
{
    const QByteArray long30000 = QByteArray(30000, 'x');
    // A CR makes the next line replace the last one and an LF adds a new line; the end of the
    // output always yields one more, possibly empty, line. A line over the cap is cut, and for
    // 30000 bytes only the last 30000 minus 20480, 9520, bytes stay. An LF followed by CR gives
    // the same list as CR LF but one extra handler call.
    return {
        {"two CR LF lines", "a\r\nb\r\n", {}, {"a", "b", ""}, 3},
        {"progress lines replace each other", "p1\rp2\rp3\r\n", {"old"}, {"old", "p3", ""}, 4},
        {"a LF b CR LF", "a\nb\r\n", {}, {"a", "b", ""}, 3},
        {"bare LF lines of a Linux tool", "l1\nl2\n", {}, {"l1", "l2", ""}, 3},
        {"ends in a bare CR", "a\r\nb\r", {}, {"a", ""}, 3},
        {"ends without a line end", "a\r\ntail", {}, {"a", "tail"}, 2},
        {"no output at all", "", {"kept"}, {"kept", ""}, 1},
        {"no output into an empty list", "", {}, {""}, 1},
        {"30000-byte line keeps its last 9520 bytes",
         long30000 + "\r\n",
         {},
         {QString(9520, u'x'), ""},
         3},
        {"CR LF split as LF CR", "a\n\rb\r\n", {}, {"a", "b", ""}, 4},
        {"UTF-8",
         "\xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n",
         {},
         {QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"), ""},
         2},
    };
}

QStringList splitAll(const QByteArray &bytes, QStringList lines, int *calls, qsizetype block)
{
    TLineSplitter s;
    // Store applies the append-or-replace flag to the list, as the runner does for real output.
    const TLineSplitter::Sink sink = [&](const QString &line, bool append) {
        ++*calls;
        TLineSplitter::Store(lines, line, append);
    };
    // Cuts the output into blocks of the given size, the last one shorter, so a line end can fall
    // between two Feed calls.
    for (qsizetype i = 0; i < bytes.size(); i += block)
        s.Feed(bytes.constData() + i, std::min(block, bytes.size() - i), sink);
    // Finish emits whatever is still pending, which is where the final empty line comes from.
    s.Finish(sink);
    return lines;
}

} // namespace

TEST(LineSplitter, EdgeTableIsTheSameForAnyBlockBoundaries)
{
    for (const LineCase &c : lineCases()) {
        // Block size 1 splits every CR LF pair, and 20481 is one more than the line cap.
        for (qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(20481)}) {
            int calls = 0;
            EXPECT_EQ(splitAll(c.output, c.before, &calls, block), c.after)
                << c.name << " block " << block;
            EXPECT_EQ(calls, c.handlerCalls) << c.name << " block " << block;
        }
    }
}

TEST(LineSplitter, LineCapFinishesLinesAtExactly20480Bytes)
{
    // Two full-length lines back to back: each is appended the moment it reaches the cap.
    int calls = 0;
    const QStringList lines = splitAll(QByteArray(2 * 20480 + 3, 'y'), {}, &calls, 20481);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 20480);
    EXPECT_EQ(lines[1], "yyy"); // the 3 bytes left replace the second line
    EXPECT_EQ(calls, 3);
}

TEST_F(ConRun, EdgeTableThroughARealProcess)
{
    // The same table must hold when the bytes come from a real child through a pipe.
    for (const LineCase &c : lineCases()) {
        QStringList lines = c.before;
        int calls = 0;
        QString lastSeen;
        ConsoleLineHandler = [&](std::uint32_t pid, const QString &line) {
            // During the run ToolProcessId names the running child, which the handler receives as
            // its first argument.
            EXPECT_EQ(pid, ToolProcessId);
            ++calls;
            lastSeen = line;
        };
        EXPECT_EQ(RunCaptured(byteTool, QStringList{outArg(c.output)}, &lines), 0u) << c.name;
        EXPECT_EQ(lines, c.after) << c.name;
        EXPECT_EQ(calls, c.handlerCalls) << c.name;
        EXPECT_EQ(lastSeen, c.after.last()) << c.name;
    }
}

TEST_F(ConRun, WithoutAListTheHandlerStillGetsEveryLine)
{
    QStringList seen;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) { seen << line; };
    // The tool's exit code 4 is what RunCaptured returns, and the handler sees the lines even with
    // no list.
    EXPECT_EQ(RunCaptured(byteTool, QStringList{"out:a\\r\\nb\\n", "exit:4"}, nullptr), 4u);
    EXPECT_EQ(seen, QStringList({"a", "b", ""}));
}

TEST_F(ConRun, TextFormSplitsParametersAndEmptyOrBlankParametersGiveNoArguments)
{
    struct Case {
        QString exe;
        QString params;
        QStringList lines;
    } cases[] = {
        {byteTool, QString(), {"no arguments", ""}},
        {byteTool, QStringLiteral("   "), {"no arguments", ""}},
        {byteTool, QStringLiteral(" \t "), {"no arguments", ""}},
        {byteTool,
         QStringLiteral("args \"a b\" c\\d \"\" x"),
         {"[a b]", "[c\\d]", "[]", "[x]", ""}},
        {u'"' + byteTool + u'"', QStringLiteral("args q"), {"[q]", ""}},
    };
    for (const Case &c : cases) {
        QStringList lines;
        EXPECT_EQ(RunCaptured(c.exe, c.params, &lines), 0u) << c.params.toStdString();
        EXPECT_EQ(lines, c.lines) << c.params.toStdString();
    }
    // Blank parameters give the program alone; otherwise the program, one blank and the parameters
    // as given.
    EXPECT_EQ(CommandLineText("ffmpeg", ""), "ffmpeg");
    EXPECT_EQ(CommandLineText("ffmpeg", "  "), "ffmpeg");
    EXPECT_EQ(CommandLineText("ffmpeg", " -i \"a b\" "), "ffmpeg  -i \"a b\" ");
}

TEST_F(ConRun, WorkingFolderDefaultsToTheProgramsFolder)
{
    QStringList lines;
    RunCaptured(byteTool, QStringList{"pwd"}, &lines);
    // Canonical paths make the comparison hold where the application folder is reached through a
    // symlink.
    EXPECT_EQ(lines.value(0),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    lines.clear();
    // The fifth argument sets the tool's working folder.
    RunCaptured(byteTool, QStringList{"pwd"}, &lines, 0, dir.path());
    EXPECT_EQ(lines.value(0), QFileInfo(dir.path()).canonicalFilePath());
}

TEST_F(ConRun, QuitKeyReachesTheToolAndNothingIsWrittenWithoutOne)
{
    // With no run in progress there is no pipe or process, so both return false.
    EXPECT_FALSE(WriteToChildStdin("q"));
    EXPECT_FALSE(TerminateTool(0));

    QStringList lines;
    bool written = false;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        if (line == "ready") {
            // An empty text sends nothing and reports false even while a run is open.
            EXPECT_FALSE(WriteToChildStdin(QString())); // nothing to send
            written = WriteToChildStdin("q");
        }
    };
    // The tool waits for "q" on its input and reports "got q" once it arrives.
    EXPECT_EQ(RunCaptured(byteTool, QStringList{"out:ready\\r\\n", "waitq"}, &lines), 0u);
    EXPECT_TRUE(written);
    EXPECT_EQ(lines, QStringList({"ready", "got q", ""}));
}

TEST_F(ConRun, WritingToAToolThatHasGoneAwayReturnsFalse)
{
    // The final flush runs after the tool has ended: its input pipe has no reader any more.
    InitProcessSignals();
    int writes = 0, failed = 0;
    ConsoleLineHandler = [&](std::uint32_t, const QString &) {
        ++writes;
        failed += !WriteToChildStdin("q");
    };
    RunCaptured(byteTool, QStringList{"out:bye\\r\\n"}, nullptr);
    // Two calls: "bye" and the closing empty line, the second arriving after the tool has ended.
    EXPECT_EQ(writes, 2);
    EXPECT_GE(failed, 1);
}

TEST_F(ConRun, MissingExecutableRaisesTheSystemsMessageAndLeavesNoState)
{
    const int fdsBefore = openFdCount();
    QStringList lines{"kept"};
    try {
        // The start fails before any output, so the list keeps its content.
        RunCaptured(QStringLiteral("/nonexistent/ffmpeg"), QStringLiteral("-i x"), &lines);
        ADD_FAILURE() << "no exception";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_EQ(e.Message(), "No such file or directory");
    }
    EXPECT_TRUE(noRunInProgress());
    EXPECT_EQ(lines, QStringList{"kept"});
    // An equal descriptor count shows the pipes made for the failed start were closed.
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST_F(ConRun, AHandlerThatRaisesEndsTheRunAndReapsTheTool)
{
    pid_t pid = 0;
    ConsoleLineHandler = [&](std::uint32_t id, const QString &) {
        pid = pid_t(id);
        // The exception leaves RunCaptured while the tool would still sleep for 30 s; the checks
        // below show it was stopped and collected.
        throw std::runtime_error("stop");
    };
    EXPECT_THROW(RunCaptured(byteTool, QStringList{"out:x\\r\\n", "sleep:30000"}, nullptr),
                 std::runtime_error);
    EXPECT_TRUE(noRunInProgress());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isReaped(pid));
}

TEST_F(ConRun, NestedRunRestoresTheOuterRunSoItCanStillBeWrittenTo)
{
    QStringList outer, inner;
    ChildProcess *outerHandle = nullptr;
    std::uint32_t outerId = 0, innerId = 0;
    int outerStdIn = -1;
    bool written = false;
    // Handler for both runs: the nested run's "inner" line arrives through it with the inner pid.
    ConsoleLineHandler = [&](std::uint32_t pid, const QString &line) {
        if (line == "inner")
            innerId = pid;
        if (line != "outer")
            return;
        // Saves the outer run's state to compare after the nested runs.
        outerHandle = ToolProcessHandle;
        outerId = ToolProcessId;
        outerStdIn = ToolStdInWrite;
        // Play while something plays: a second run inside the first one's line handler.
        EXPECT_EQ(RunCaptured(byteTool, QStringList{"out:inner\\r\\n"}, &inner), 0u);
        // A nested start that fails must restore the outer state too.
        EXPECT_THROW(RunCaptured(QStringLiteral("/nonexistent/tool"), QStringList(), &inner),
                     EOSError);
        EXPECT_EQ(ToolProcessHandle, outerHandle);
        EXPECT_EQ(ToolProcessId, outerId);
        EXPECT_EQ(ToolStdInWrite, outerStdIn);
        written = WriteToChildStdin("q");
        if (!written && outerHandle)
            outerHandle->Terminate(1); // fail fast instead of waiting for a "q" forever
    };
    EXPECT_EQ(RunCaptured(byteTool, QStringList{"out:outer\\r\\n", "waitq"}, &outer), 0u);
    EXPECT_TRUE(written);
    EXPECT_NE(innerId, 0u);
    EXPECT_NE(innerId, outerId);
    EXPECT_EQ(outer, QStringList({"outer", "got q", ""}));
    EXPECT_EQ(inner, QStringList({"inner", ""}));
}

TEST_F(ConRun, NestedRunRestoresTheOuterRunSoItCanStillBeStopped)
{
    QStringList outer;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        if (line != "outer")
            return;
        ChildProcess *outerHandle = ToolProcessHandle;
        RunCaptured(byteTool, QStringList{"out:inner\\r\\n"}, nullptr);
        // The exit code passed to TerminateTool becomes the outer run's result, 7.
        const bool stopped = TerminateTool(7);
        EXPECT_TRUE(stopped);
        if (!stopped && outerHandle)
            outerHandle->Terminate(1); // fail fast instead of sleeping on
    };
    EXPECT_EQ(RunCaptured(byteTool, QStringList{"out:outer\\r\\n", "sleep:30000"}, &outer), 7u);
    EXPECT_EQ(outer, QStringList({"outer", ""}));
}

TEST_F(ConRun, RealFfmpegConvertsAToneToWav)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank in the output name tests that list arguments reach ffmpeg whole.
    const QString out = dir.filePath("tone file.wav");
    QStringList lines;
    const std::uint32_t code =
        RunCaptured(test::ffmpegPath(),
                    {"-hide_banner", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                     "-c:a", "pcm_s16le", out},
                    &lines);
    EXPECT_EQ(code, 0u);
    ASSERT_GE(lines.size(), 3);
    // The report is split into lines; it ends with the last progress line, the summary and
    // the empty line of the final LF.
    EXPECT_TRUE(lines.contains("Input #0, lavfi, from 'sine=frequency=440:duration=2':"));
    EXPECT_EQ(lines.last(), "");
    EXPECT_TRUE(lines[lines.size() - 2].contains("muxing overhead"))
        << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines[lines.size() - 3].contains("size=") &&
                lines[lines.size() - 3].contains("time=00:00:02"))
        << lines[lines.size() - 3].toStdString();
    // A duration close to 2 s shows the whole tone was written.
    EXPECT_NEAR(test::probeDuration(out), 2.0, 0.05);
}

TEST_F(ConRun, RealFfmpegStopsOnTheQuitKeyAndLeavesAReadableOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("stopped.wav");
    bool sent = false;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        // Sends the quit key once, on the first progress line.
        if (!sent && line.contains("time=") && line.contains("size="))
            sent = WriteToChildStdin("q");
    };
    QStringList lines;
    const std::uint32_t code =
        RunCaptured(test::ffmpegPath(),
                    {"-hide_banner", "-y", "-re", "-f", "lavfi", "-i",
                     "sine=frequency=440:duration=30", "-c:a", "pcm_s16le", out},
                    &lines);
    EXPECT_TRUE(sent);
    EXPECT_EQ(code, 0u);
    const double seconds = test::probeDuration(out);
    EXPECT_GT(seconds, 0.0);
    // A duration above 0 and under 10 s shows ffmpeg stopped early yet left a file that can be
    // read.
    EXPECT_LT(seconds, 10.0);
}
