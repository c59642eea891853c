// A file on a share that stops answering the program's own reads (a preloaded shim stands in;
// the tools still read it): the run gives that file up after the short-call limit and converts
// the others, and a stopping signal ends it at once, whatever the program was reading.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

QProcessEnvironment stalling(const QString &name)
{
    QProcessEnvironment env;
    env.insert("LD_PRELOAD", QStringLiteral(KELVARA_SLOWIOSHIM));
    env.insert("KELVARA_TEST_STALL_NAME", name);
    // A preloaded library comes before the sanitizers' runtime in a test build.
    env.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    return env;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Every read of the stalled file is given up after the limit, at adding and in the batch: the
// files before and after it are converted, and the run ends by itself naming the file.
TEST(StalledShareRealTool, TheStalledFileFailsAloneAndTheOthersAreConverted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList names{"first.mp4", "stalled.mp4", "last.mp4"};
    QStringList inputs;
    for (const QString &name : names) {
        inputs << dir.filePath(name);
        ASSERT_TRUE(makeMedia(inputs.last(), 1.0, {"-c:a", "aac"}));
    }
    const QString out = dir.filePath("out");
    QProcessEnvironment env = stalling("stalled.mp4");
    env.insert("KELVARA_SHORT_RUN_LIMIT_MS", "3000");
    const TRunResult r = runKelvara(
        QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out} + inputs, 180000,
        env);
    ASSERT_TRUE(r.Finished) << "the run waited for the stalled file\n" << r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(filesIn(out), QStringList({"first.mp3", "last.mp3"})) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("\"" + inputs[1] +
                                  "\": the media library did not read the file "
                                  "within 3 s; it is added by what the encoder "
                                  "reports"))
        << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("\"" + inputs[1] +
                                  "\" could not be read within 3 s: the folder \"" + dir.path() +
                                  "\" did not answer"))
        << r.StdErr.toStdString();
}

// A share that stalls only once the encoder has written: the input's tags for its output are
// given up after the limit, and the output is published without them, saying so.
TEST(StalledShareRealTool, TheTagsOfAStalledFileAreLeftOutOfItsOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("stalled.mp4");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "aac", "-metadata", "title=Copied"}));
    const QString out = dir.filePath("out");
    QProcessEnvironment env = stalling("stalled.mp4");
    env.insert("KELVARA_SHORT_RUN_LIMIT_MS", "3000");
    env.insert("KELVARA_TEST_STALL_WHEN_WRITTEN", out);
    const TRunResult r =
        runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input},
                   180000, env);
    ASSERT_TRUE(r.Finished) << "the run waited for the stalled tags\n" << r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(out), QStringList({"stalled.mp3"})) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("\"" + input +
                                  "\": its tags were not read within 3 s; its "
                                  "output is written without them"))
        << r.StdErr.toStdString();
}

// A stop while the program's own read of a file hangs, once while the file is added, once
// in the batch (the share stalls once the output has begun) and once while its tags are read
// for the output: the run ends at once with status
// 1, leaving no output and no temporary file, and says it was stopped.
TEST(StalledShareRealTool, AStopEndsARunHeldByAStalledFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("stalled.mp4");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "aac"}));
    const struct {
        const char *name;
        const char *stallWhen; // the folder's stage the stall waits for, none: at once
    } cases[] = {{"while adding", nullptr},
                 {"in the batch", "KELVARA_TEST_STALL_WHEN_FILLED"},
                 {"while the tags are copied", "KELVARA_TEST_STALL_WHEN_WRITTEN"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(n));
        const QString mark = dir.filePath(QStringLiteral("stalled-%1").arg(n));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert(stalling("stalled.mp4"));
        env.insert("KELVARA_TEST_STALL_MARK", mark);
        if (c.stallWhen)
            env.insert(c.stallWhen, out);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELVARA_BINARY),
                {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input});
        ASSERT_TRUE(p.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(mark) && p.state() == QProcess::Running &&
               waited.elapsed() < 120000)
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(mark)) << p.readAllStandardError().toStdString();
        QThread::msleep(200);
        QElapsedTimer stop;
        stop.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        const bool ended = p.waitForFinished(60000);
        if (!ended)
            p.kill();
        ASSERT_TRUE(ended) << "the stop was not honoured";
        // The short-call limit (30 s) would have ended the wait too: far from it.
        EXPECT_LT(stop.elapsed(), 10000) << "the stop waited for the read";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(stdErr.contains("stopped by SIGTERM: 0 of 1 files converted"))
            << stdErr.toStdString();
    }
}

} // namespace
