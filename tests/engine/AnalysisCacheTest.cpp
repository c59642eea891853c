// The encoder's report of a file analysed when it was added is reused by the batch while the
// file is unchanged; the encoder starts are counted through the analysis runner.
#include "engine/analysis/AnalysisCache.h"
#include "engine/adding/AddFiles.h"
#include "engine/AppStrings.h"
#include "engine/batch/Batch.h"
#include "engine/PROCS.h"
#include "engine/tools/Progress.h"
#include "engine/tools/ToolPaths.h"
#include "tests/support/Media.h"
#include "tests/support/Rows.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// The grid: rows added by the adder, walked by the batch.
struct TGrid : test::TListRows, IFileRowTarget {
    int RowCount() const override { return test::TListRows::RowCount(); }
    // Exact string comparison against every row's FullFileName, so two spellings of one path count
    // as different files; with no rows the answer is false.
    bool IsFileOnList(const QString &f) const override
    {
        for (const TFileRow &r : rows)
            if (r.FullFileName == f)
                return true;
        return false;
    }
    // Rows are appended in the order given, with no check for names already on the list.
    void AppendRows(const QVector<TFileRow> &added) override
    {
        for (const TFileRow &r : added)
            rows.push_back(r);
    }
};

// Every window action does nothing and the main window never reports itself minimised, so the
// batch runs without any screen.
struct THost : IBatchHost {
    void DisableAll() override {}
    void EnableAll() override {}
    void ClosePreview() override {}
    void CloseMainWindow() override {}
    void HideMainWindow() override {}
    bool MainWindowMinimized() const override { return false; }
    void RestoreMainWindow() override {}
    void MinimizeMainWindow() override {}
};
// Every progress update is dropped; the view reports itself hidden and never asks to close after
// converting.
struct TView : IProgressView {
    void SetInputFile(const QString &) override {}
    void SetOutputFile(const QString &) override {}
    void SetStatus(const QString &) override {}
    void SetStatusColor(TColor) override {}
    void SetPosition(int) override {}
    void SetTime(const QString &) override {}
    void SetSize(const QString &) override {}
    void SetBitrate(const QString &) override {}
    void SetSpeed(const QString &) override {}
    void ClearStats() override {}
    void SetCaption(const QString &) override {}
    void SetAppTitle(const QString &) override {}
    void SetMainCaption(const QString &) override {}
    void ShowView() override {}
    void HideView() override {}
    bool ViewVisible() const override { return false; }
    void SetAbortText(const QString &) override {}
    bool CloseAfterConversion() const override { return false; }
};
struct TErrors : IBatchErrorWindow {
    void SetErrorCaption(const QString &) override {}
    void ShowErrors() override {}
    void ShowErrorsModal() override {}
};
struct TMessages : IBatchMessages {
    // Every prompt gets the same answer, 7, whatever its text or flags.
    int MessageBox(const QString &, const QString &, unsigned) override { return 7; }
};
struct TPump : IEventPump {
    void ProcessEvents() override {}
};

class AnalysisReuse : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // AppParams and the analysis runner are process-wide, so both are saved here and put back
        // in TearDown; InitAppParams then gives each test the same starting settings.
        saved = AppParams;
        InitAppParams(AppParams);
        AppParams.ffmpeg = test::ffmpegPath();
        AppParams.FileAnalysis = faFull;
        AppParams.AcceptAllMediaFiles = false;
        AppStrings.SetEN();
        // A fresh batch state and an empty store of kept reports keep one test's analyses from
        // being reused in the next.
        Batch = TBatchState();
        ClearAnalysisReuse();
        // Each analysis start is logged as args.value(1), which with the encoder's {"-i", file}
        // arguments is the analysed file, and then handed to the real tool; value(1) gives an
        // empty string rather than failing on a shorter list.
        previous = SetAnalysisRunner([this](const QString &exe, const QStringList &args) {
            starts << args.value(1);
            return RunToolDefault(exe, args);
        });
    }
    void TearDown() override
    {
        // The runner goes back first, so nothing run during the cleanup after it is logged into
        // this fixture's list.
        SetAnalysisRunner(previous);
        ClearAnalysisReuse();
        AppParams = saved;
    }

    // The batch over the grid; the encoder's conversion runs are recorded, not made.
    QList<QStringList> Convert()
    {
        QList<QStringList> commands;
        TMainSettings settings;
        settings.OutDirMode = 4;
        // Outputs go under the temporary directory, so nothing is written beside the samples and
        // everything is removed with dir.
        settings.OutDir = dir.filePath("out");
        settings.OutputFormat = ofMP3;
        settings.TagSettings = 2;
        TBatchEnv env;
        // Waiting is a no-op, so any pause the batch asks for costs no time.
        env.Wait = [](int) {};
        // Nothing is converted: the arguments are stored, one status line in the encoder's format
        // is handed back, and 0 is returned as the exit code.
        env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
            // The temporary output's name is new on every run; the rest must be the same.
            QStringList masked = args;
            // Only the characters after the dash, up to the next dot or slash, are replaced: a
            // random part "a1B2" before ".mp3" becomes "temp" before ".mp3", while the directories
            // and the extension stay as built.
            masked.replaceInStrings(QRegularExpression(QStringLiteral("/\\.kelvara-[^/.]+")),
                                    QStringLiteral("/.kelvara-temp"));
            commands << masked;
            lines->append("size=  9kB time=00:00:01.00 bitrate= 64.0kbits/s");
            return 0u;
        };
        THost host;
        TView view;
        TErrors errors;
        TMessages messages;
        TPump pump;
        // The batch is a temporary that lives only for this statement; actConvertExecute works
        // through the whole grid before it returns, so commands is complete when it is returned.
        TBatch(grid, settings, TBatchWindows{host, view, errors, messages, &pump}, env)
            .actConvertExecute();
        return commands;
    }

    QTemporaryDir dir;
    TAppParams saved;
    TToolRunner previous;
    // One entry per encoder analysis start, holding the analysed file's name, in start order.
    QStringList starts;
    // The rows stay in place across Convert calls within a test, so a second Convert walks the
    // same two rows.
    TGrid grid;
};

} // namespace

TEST_F(AnalysisReuse, RealTool_AnUnchangedFileIsAnalysedOnceAReplacedOneTwice)
{
    // same and replaced are both 1 s of VP8 with Opus; new.webm is 2 s with Vorbis, so it differs
    // in length and content.
    const QString same = dir.filePath("same.webm"), replaced = dir.filePath("replaced.webm");
    // VP8 and Opus: the media library gives no video bit rate, so adding runs the encoder.
    const QStringList vp8{"-c:v", "libvpx", "-c:a", "libopus"};
    ASSERT_TRUE(test::makeMedia(same, 1.0, vp8, true));
    ASSERT_TRUE(test::makeMedia(replaced, 1.0, vp8, true));
    ASSERT_TRUE(test::makeMedia(dir.filePath("new.webm"), 2.0,
                                {"-c:v", "libvpx", "-c:a", "libvorbis"}, true));

    TFileAdder adder(grid);
    ASSERT_TRUE(adder.AddToList(same));
    ASSERT_TRUE(adder.AddToList(replaced));
    // Adding analyses each file once, in the order the files were added.
    EXPECT_EQ(starts, QStringList({same, replaced}));

    // Replaced between adding and converting: a new file under the old name.
    ASSERT_TRUE(QFile::remove(replaced));
    // replaced now names the 2 s Vorbis file, so its contents no longer match what was analysed
    // when it was added.
    ASSERT_TRUE(QFile::rename(dir.filePath("new.webm"), replaced));
    const QList<QStringList> reused = Convert();
    // Only replaced is analysed again; same is answered from what was kept when it was added, so
    // the log grows from two entries to three.
    EXPECT_EQ(starts, QStringList({same, replaced, replaced}));
    // One conversion command per grid row.
    ASSERT_EQ(reused.size(), 2);
    EXPECT_TRUE(reused[1].contains("libmp3lame")); // Vorbis is no stream to copy either way

    // Without anything kept the batch builds the same command lines.
    ClearAnalysisReuse();
    // With nothing kept, both files are analysed afresh, and the commands must equal those built
    // from kept reports.
    EXPECT_EQ(Convert(), reused);
    // Three earlier starts plus two new ones make 5.
    EXPECT_EQ(starts.size(), 5);
}

TEST_F(AnalysisReuse, RealTool_TheReusedRecordIsTheFreshOne)
{
    const QString file = test::sampleMedia(test::Sample::Mp4H264Aac);
    ASSERT_FALSE(file.isEmpty());
    TVideoFileInfo fresh, first, again;
    AnalyzeWithFFmpeg(file, AppParams.ffmpeg, fresh);
    AnalyzeWithFFmpegReused(file, AppParams.ffmpeg, first);
    AnalyzeWithFFmpegReused(file, AppParams.ffmpeg, again);
    // Only one start is logged across the three calls, so at least the last call, again, is
    // answered from what was kept and not by a new encoder run.
    EXPECT_EQ(starts.size(), 1);
    // Both reused answers must match a plain analysis field by field, including the text of every
    // stream line.
    for (const TVideoFileInfo *info : {&first, &again}) {
        EXPECT_EQ(info->Duration, fresh.Duration);
        EXPECT_EQ(info->Start, fresh.Start);
        EXPECT_EQ(info->NumberOfAudioStreams, fresh.NumberOfAudioStreams);
        EXPECT_EQ(info->NumberOfVideoStreams, fresh.NumberOfVideoStreams);
        EXPECT_EQ(info->AudioStreams[0].CodecFF, fresh.AudioStreams[0].CodecFF);
        EXPECT_EQ(info->AudioStreams[0].StreamIndex, fresh.AudioStreams[0].StreamIndex);
        EXPECT_EQ(info->AudioStreams[0].Bitrate, fresh.AudioStreams[0].Bitrate);
        EXPECT_EQ(info->VideoStreams[0].FPS, fresh.VideoStreams[0].FPS);
        for (int i = 0; i < MaxStreamLines; ++i)
            EXPECT_EQ(info->StreamsStr[i].Str1, fresh.StreamsStr[i].Str1);
    }

    // Another encoder, or a file touched since, is asked again.
    AnalyzeWithFFmpegReused(file, QStringLiteral("/usr/bin/../bin/ffmpeg"), again);
    EXPECT_EQ(starts.size(), 2);
}
