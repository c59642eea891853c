// What a batch leaves behind when it ends: the progress window idle (its caption, and "Close" on
// its button) however the batch ended, and no memory of the tools that hung in it, so the next
// Convert asks them again.
#include "tests/engine/BatchFixture.h"

#include "engine/ConsoleReport.h"
#include "engine/tools/HungTools.h"

#include <QFileInfo>
#include <stdexcept>

using namespace kelvara;
using namespace kelvara::test;

TEST_F(BatchTest, EveryEndOfABatchLeavesTheProgressWindowIdle)
{
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(WriteBytes(blocker.fileName(), "x"));
    const QString badDir = dir.filePath("file/sub"); // below a file: cannot be made
    const QString input = Media("a.wav");
    const TBatchEnv plain = env;
    const struct {
        const char *what;
        TBatchEnd end;
        std::function<void()> arrange;
    } cases[] = {
        {"the encoder is missing", TBatchEnd::Stopped,
         [&] { env.FFmpegExe = [] { return QString(); }; }},
        {"no row is checked", TBatchEnd::NoRows, [&] { rows.rows[0].Active = false; }},
        {"the command line's folder cannot be made", TBatchEnd::Stopped,
         [&] {
             AppParams.RunParams.bAutoConvert = true;
             AppParams.RunParams.OutDir = badDir;
         }},
        {"the output folder cannot be made", TBatchEnd::Stopped, [&] { settings.OutDir = badDir; }},
        {"the bit rate is rejected", TBatchEnd::Stopped, [&] { settings.AudioBitrate = "12x"; }},
        {"the encoder cannot start", TBatchEnd::Failed,
         [&] {
             env.Run = [](const QString &, const QStringList &, QStringList *) -> std::uint32_t {
                 throw EOSError(ENOENT);
             };
         }},
        {"the walk raises", TBatchEnd::Failed,
         [&] {
             env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {
                 throw std::runtime_error("no memory");
             };
         }},
        {"an abort", TBatchEnd::Aborted,
         [&] {
             env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {
                 Batch.AbortRequested = true;
             };
         }},
        {"every row converted", TBatchEnd::Completed, [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rows = TListRows();
        rows.Add(input);
        env = plain;
        settings.OutDir = dir.filePath("out");
        settings.AudioBitrate = "64";
        AppParams.RunParams = TRunParams();
        c.arrange();
        // What the window showed while a batch ran.
        progress.abortText = "Abort";
        progress.caption = "Progress 50% (1/2)";
        EXPECT_EQ(Run(), c.end);
        EXPECT_EQ(progress.abortText, "Close");
        EXPECT_EQ(progress.caption, "Conversion");
        EXPECT_FALSE(Batch.ConversionRunning);
    }
}

// A batch that gave its encoder up (a share that had stalled every call) is not remembered by
// the next Convert: once the tool answers again, the same files are asked and converted.
TEST_F(BatchTest, RealTool_ASecondConvertAsksAHungToolAgain)
{
    const QString tool = dir.filePath("stalling ffmpeg");
    ASSERT_TRUE(writeScript(tool, "#!/bin/sh\n[ -e \"$0.stall\" ] && exec sleep 1000\nexec '" +
                                      QFile::encodeName(test::ffmpegPath()) + "' \"$@\"\n"));
    writeFile(tool + ".stall", "");
    AppParams.ffmpeg = tool;
    const int savedLimit = std::exchange(ShortRunLimitMs, 1000);
    ForgetHungTools();
    QStringList said;
    const TReportSink previous = SetReportSink([&](const QString &line) { said << line; });
    for (const char *name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        rows.Add(Media(name));

    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(Batch.ErrorCount, 4);
    EXPECT_EQ(said.filter("taken as hanging for the rest of this batch").size(), 1)
        << said.join('\n').toStdString();

    // The second batch runs the real tool under the normal limit: a loaded machine may take more
    // than a second for a report, and the point is only that the tool is asked again.
    QFile::remove(tool + ".stall");
    ShortRunLimitMs = savedLimit;
    said.clear();
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(Batch.ErrorCount, 0) << ErrorLogLines().join('\n').toStdString();
    for (const char *name : {"a", "b", "c", "d"}) {
        EXPECT_GT(QFileInfo(Out(QString(name) + ".mp3")).size(), 0) << name;
    }
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();

    SetReportSink(previous);
    ShortRunLimitMs = savedLimit;
    ForgetHungTools();
}
