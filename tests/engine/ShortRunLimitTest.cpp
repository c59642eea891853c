// A tool that never answers cannot hang the program: the short runs (a version query, the
// encoder's report, the prober) end it with its whole process group once their limit has
// passed, and say which tool and how long.
#include "engine/analysis/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/tools/HungTools.h"
#include "engine/tools/ToolRuns.h"
#include "tests/support/Files.h"
#include "tests/support/Pids.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

using namespace kelvara;
using kelvara::test::notedPids;
using kelvara::test::stillRunning;

namespace
{

// A shell script that prints a line, starts a child and waits for ever; it notes its own
// process id and its child's in <script>.pids.
QString makeHangingTool(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("hanging tool");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n"
            "echo $$ > \"$0.pids\"\n"
            "sleep 1000 &\n"
            "echo $! >> \"$0.pids\"\n"
            "echo 'ffmpeg version N-1'\n"
            "wait\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class ShortRunLimit : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppStrings.SetEN();
        tool = makeHangingTool(dir);
        ASSERT_FALSE(tool.isEmpty());
        media = dir.filePath("clip.webm");
        QFile f(media);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not looked at by a tool that never answers");
        savedLimit = std::exchange(ShortRunLimitMs, 1000);
        ForgetHungTools();
    }
    void TearDown() override
    {
        ShortRunLimitMs = savedLimit;
        ForgetHungTools();
    }

    // Every process the tool started has gone (its adopter may take a moment to reap it).
    void expectNothingLeft()
    {
        const QList<qint64> pids = notedPids(tool + ".pids");
        ASSERT_EQ(pids.size(), 2);
        for (const qint64 pid : pids) {
            QElapsedTimer t;
            t.start();
            while (stillRunning(pid) && t.elapsed() < 5000)
                QThread::msleep(20);
            EXPECT_FALSE(stillRunning(pid)) << pid;
        }
        QFile::remove(tool + ".pids");
    }

    QTemporaryDir dir;
    QString tool, media;
    int savedLimit = 0;
};

} // namespace

TEST_F(ShortRunLimit, EachShortRunEndsTheToolAndNamesItAndTheWait)
{
    const QString message = "\"" + tool + "\" did not answer within 1 s and was ended";
    QElapsedTimer t;

    t.start();
    const TToolOutput version = RunToolDefault(tool, {"-version"});
    EXPECT_LT(t.elapsed(), 20000) << "the version query was not ended";
    EXPECT_TRUE(version.TimedOut);
    EXPECT_EQ(version.ExitCode, -1);
    EXPECT_EQ(ToolTimedOutText(tool, ShortRunLimitMs), message);
    EXPECT_TRUE(version.Lines.contains("ffmpeg version N-1")); // what it said is kept
    expectNothingLeft();

    TVideoFileInfo info;
    t.start();
    AnalyzeWithFFmpeg(media, tool, info);
    EXPECT_LT(t.elapsed(), 20000) << "the encoder's report was not ended";
    EXPECT_EQ(info.ToolTimedOut, message);
    expectNothingLeft();

    ClearVideoFileInfo(info);
    t.start();
    ReadChaptersFFprobe(media, tool, info);
    EXPECT_LT(t.elapsed(), 20000) << "the prober was not ended";
    EXPECT_EQ(info.ToolTimedOut, message);
    expectNothingLeft();
}

// The reports an adding loop runs side by side have the same limit, each from its own start.
TEST_F(ShortRunLimit, SideBySideReportsAreEndedToo)
{
    TToolRuns runs(1); // the second starts only when the first has been ended
    const int first = runs.Queue(tool, {"-i", media});
    const int second = runs.Queue("/bin/sh", {"-c", "echo done"});
    const TToolOutput a = runs.Wait(first);
    EXPECT_TRUE(a.TimedOut);
    EXPECT_EQ(a.ExitCode, -1);
    const TToolOutput b = runs.Wait(second);
    EXPECT_FALSE(b.TimedOut);
    EXPECT_EQ(b.ExitCode, 0);
    EXPECT_TRUE(b.Lines.contains("done"));
    expectNothingLeft();
}

// The conversion has no limit: a run without one outlasts the short-run limit.
TEST_F(ShortRunLimit, ARunWithoutALimitIsNotEnded)
{
    const std::uint32_t code = RunCaptured("/bin/sh", {"-c", "sleep 1.5; exit 3"}, nullptr);
    EXPECT_EQ(code, 3u);
}

// The reports of an adding loop wait on the media library's workers too: a report ended by
// its limit while nothing else runs must not leave the loop waiting on the workers for ever.
// Each file has a run of its own; only the same call on the same file is not started again.
TEST_F(ShortRunLimit, AnEndedReportIsNotWaitedForAgainAndEachFileHasItsOwnRun)
{
    const int idle = ::eventfd(0, EFD_CLOEXEC); // workers with nothing to read
    ASSERT_GE(idle, 0);
    const QString other = dir.filePath("other.webm");
    ASSERT_TRUE(QFile::copy(media, other));
    int starts = 0;
    const TToolStartObserver saved =
        SetToolStartObserver([&](const QString &, const QStringList &) { ++starts; });
    {
        TToolRuns runs;
        runs.SetWake(idle, [] {});
        EXPECT_TRUE(runs.Wait(runs.Queue(tool, {"-i", media})).TimedOut);
        expectNothingLeft();
        EXPECT_TRUE(runs.Wait(runs.Queue(tool, {"-i", other})).TimedOut);
        expectNothingLeft();
    }
    EXPECT_EQ(starts, 2); // the other file was asked itself
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(other, tool, info); // the one-at-a-time report knows its hang
    EXPECT_EQ(info.ToolTimedOut, "\"" + tool + "\" did not answer within 1 s and was ended");
    EXPECT_EQ(starts, 2);
    // Another kind of call to the same tool is still made.
    EXPECT_TRUE(RunToolDefault(tool, {"-version"}).TimedOut);
    EXPECT_EQ(starts, 3);
    expectNothingLeft();
    SetToolStartObserver(saved);
    ::close(idle);
}

// Hangs are counted by kind of call: after HangsInARow of them with no answer between, the tool
// is asked its version with the same limit. A tool that answers was held up by the files: every
// later file still gets its own run. One that does not is taken as hanging, said once: no call of
// that kind starts it, each is answered at once, until the next batch.
TEST_F(ShortRunLimit, AfterThreeHangsInARowTheToolIsAskedWhetherItAnswersAtAll)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    int starts = 0;
    const TToolStartObserver saved =
        SetToolStartObserver([&](const QString &, const QStringList &) { ++starts; });
    struct TStep {
        const char *file;
        int started; // tools started for it, the question included
        bool timedOut, takenAsHanging;
        int said; // times the giving up was said so far
    };
    const struct {
        const char *what;
        const char *hangsOn; // a shell pattern of the arguments
        std::vector<TStep> steps;
    } cases[] = {
        {"the files stall, the tool answers its version",
         "*slow*",
         {
             {"slow 1", 1, true, false, 0},
             {"quick 1", 1, false, false, 0}, // an answer: the count starts again
             {"slow 2", 1, true, false, 0},
             {"slow 3", 1, true, false, 0},
             {"slow 1", 0, true, false, 0}, // answered from its own hang, not counted again
             {"slow 4", 2, true, false, 0}, // the third in a row: the tool is asked, and answers
             {"quick 2", 1, false, false, 0},
             {"slow 5", 1, true, false, 0},
         }},
        {"the tool hangs on its version too",
         "*slow*|-version",
         {
             {"slow 1", 1, true, false, 0},
             {"quick 1", 1, false, false, 0},
             {"slow 2", 1, true, false, 0},
             {"slow 3", 1, true, false, 0},
             {"slow 1", 0, true, false, 0},
             {"slow 4", 2, true, false, 1}, // asked, no answer: given up
             {"quick 2", 0, true, true, 1},
             {"slow 1", 0, true, false, 1},
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ForgetHungTools();
        reported.clear();
        const QString tool = dir.filePath(c.what);
        ASSERT_TRUE(test::writeScript(tool, QByteArray("#!/bin/sh\ncase \"$*\" in ") + c.hangsOn +
                                                ") exec sleep 1000;; esac\necho answered\n"));
        for (const TStep &step : c.steps) {
            SCOPED_TRACE(step.file);
            const QString file = dir.filePath(step.file);
            QFile(file).open(QIODevice::WriteOnly | QIODevice::Append);
            const int before = starts;
            const TToolOutput out = RunToolDefault(tool, {"-i", file});
            EXPECT_EQ(starts - before, step.started);
            EXPECT_EQ(out.TimedOut, step.timedOut);
            EXPECT_EQ(out.TakenAsHanging, step.takenAsHanging);
            EXPECT_EQ(reported.size(), step.said) << reported.join('\n').toStdString();
        }
        if (reported.isEmpty())
            continue;
        EXPECT_EQ(reported.value(0), "Kelvara: \"" + tool +
                                         "\" did not answer 3 times in a row, nor when asked for "
                                         "its version: it is taken as hanging for the rest of "
                                         "this batch and not started again");
        TVideoFileInfo info;
        AnalyzeWithFFmpeg(dir.filePath("quick 1"), tool, info);
        EXPECT_EQ(info.ToolTimedOut, "\"" + tool + "\" is taken as hanging and was not started");
        // The same in the side-by-side runs; another kind of call still starts the tool.
        {
            TToolRuns runs;
            EXPECT_TRUE(
                runs.Wait(runs.Queue(tool, {"-i", dir.filePath("quick 3")})).TakenAsHanging);
        }
        int before = starts;
        EXPECT_FALSE(RunToolDefault(tool, {"-h"}).TimedOut);
        EXPECT_EQ(starts - before, 1);
        // The automatic run's batch goes on with what its adding learned; any other starts
        // afresh.
        KeepHangsForNextBatch();
        BeginBatchHangMemory();
        EXPECT_TRUE(RunToolDefault(tool, {"-i", dir.filePath("quick 1")}).TakenAsHanging);
        BeginBatchHangMemory();
        before = starts;
        EXPECT_FALSE(RunToolDefault(tool, {"-i", dir.filePath("quick 1")}).TimedOut);
        EXPECT_EQ(starts - before, 1);
        EXPECT_EQ(reported.size(), 1);
    }
    SetToolStartObserver(saved);
    SetReportSink(previous);
}

// The side-by-side runs ask the question beside the reports still running, and hold the calls
// of that kind queued behind it until the answer: started when the tool answers, answered at
// once when it does not.
TEST_F(ShortRunLimit, SideBySideRunsHoldTheirCallsWhileTheToolIsAsked)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    QStringList started;
    const TToolStartObserver saved = SetToolStartObserver(
        [&](const QString &, const QStringList &args) { started << args.join(' '); });
    const struct {
        const char *what;
        const char *hangsOn;
        bool givenUp;
    } cases[] = {{"stalling files", "*slow*", false}, {"a hanging tool", "*slow*|-version", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ForgetHungTools();
        reported.clear();
        started.clear();
        const QString tool = dir.filePath(c.what);
        ASSERT_TRUE(test::writeScript(tool, QByteArray("#!/bin/sh\ncase \"$*\" in ") + c.hangsOn +
                                                ") exec sleep 1000;; esac\necho answered\n"));
        TToolRuns runs(3);
        std::vector<int> slow, quick;
        for (const char *name : {"slow 1", "slow 2", "slow 3"})
            slow.push_back(runs.Queue(tool, {"-i", dir.filePath(name)}));
        for (const int ticket : slow)
            EXPECT_TRUE(runs.Wait(ticket).TimedOut);
        // The third hang has just started the question.
        for (const char *name : {"quick 1", "quick 2"})
            quick.push_back(runs.Queue(tool, {"-i", dir.filePath(name)}));
        for (const int ticket : quick) {
            const TToolOutput out = runs.Wait(ticket);
            EXPECT_EQ(out.TakenAsHanging, c.givenUp);
            EXPECT_EQ(out.Lines.contains("answered"), !c.givenUp);
        }
        // The three reports, the question after them, then the quick ones only if it answered.
        QStringList expected{"-i " + dir.filePath("slow 1"), "-i " + dir.filePath("slow 2"),
                             "-i " + dir.filePath("slow 3"), "-version"};
        if (!c.givenUp)
            expected << "-i " + dir.filePath("quick 1") << "-i " + dir.filePath("quick 2");
        EXPECT_EQ(started, expected);
        EXPECT_EQ(reported.size(), c.givenUp ? 1 : 0);
    }
    SetToolStartObserver(saved);
    SetReportSink(previous);
}

// A limit for tests left in a user's environment never makes the reports of real files fail.
TEST(ShortRunLimitSetting, IsNeverUnderASecond)
{
    const struct {
        const char *value;
        int ms;
    } cases[] = {{"", DefaultShortRunLimitMs},  {"5", 1000},   {"999", 1000},
                 {"1000", 1000},                {" 2500 ", 2500}, {"0", DefaultShortRunLimitMs},
                 {"-3", DefaultShortRunLimitMs}, {"soon", DefaultShortRunLimitMs}};
    for (const auto &c : cases)
        EXPECT_EQ(ShortRunLimitFromSetting(c.value), c.ms) << c.value;
}
