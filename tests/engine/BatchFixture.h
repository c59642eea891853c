#pragma once
// The batch suites' fixture: fresh globals, stand-ins for the windows, a fake power control.
#include <gtest/gtest.h>

#include "engine/AppStrings.h"
#include "engine/batch/Batch.h"
#include "engine/tools/CommandLines.h"
#include "engine/tools/ConRun.h"
#include "engine/PROCS.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Dialogs.h"
#include "platform/Power.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Rows.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace kelvara::test
{

// --- Stand-ins for the windows ---------------------------------------------------------------

struct TFakeHost : IBatchHost {
    // Each counter counts calls to one host action, so a test can check how often the batch
    // disabled, enabled or closed windows.
    int disabled = 0, enabled = 0, previewsClosed = 0, closed = 0, hidden = 0;
    void DisableAll() override { ++disabled; }
    void EnableAll() override { ++enabled; }
    void ClosePreview() override { ++previewsClosed; }
    void CloseMainWindow() override { ++closed; }
    void HideMainWindow() override { ++hidden; }
    bool MainWindowMinimized() const override { return false; }
    void RestoreMainWindow() override {}
    void MinimizeMainWindow() override {}
    // Tests set this false to make the batch believe its windows are not seen.
    bool seen = true;
    bool WindowsSeen() const override { return seen; }
};

struct TFakeProgress : IProgressView {
    QString input, output, status, caption, appTitle, abortText;
    // ShowView copies time into timeWhenShown, so a test can see whether a previous run's figure
    // was cleared before the window opened.
    QString time, timeWhenShown; // the time figure, and the one the window opened with
    // Keeps every status in order, while status holds only the last one.
    QStringList statuses;
    TColor statusColor = 0;
    // -1 means SetPosition was never called.
    int position = -1, shown = 0, hiddenCount = 0;
    bool visible = false, closeAfter = true;
    void SetInputFile(const QString &t) override { input = t; }
    void SetOutputFile(const QString &t) override { output = t; }
    void SetStatus(const QString &t) override
    {
        status = t;
        statuses << t;
    }
    void SetStatusColor(TColor c) override { statusColor = c; }
    void SetPosition(int p) override { position = p; }
    void SetTime(const QString &t) override { time = t; }
    void SetSize(const QString &) override {}
    void SetBitrate(const QString &) override {}
    void SetSpeed(const QString &) override {}
    // Only the time figure is kept by this fake, so clearing the stats clears only that.
    void ClearStats() override { time.clear(); }
    void SetCaption(const QString &t) override { caption = t; }
    void SetAppTitle(const QString &t) override { appTitle = t; }
    void SetMainCaption(const QString &) override {}
    void ShowView() override
    {
        ++shown;
        visible = true;
        timeWhenShown = time;
    }
    void HideView() override
    {
        ++hiddenCount;
        visible = false;
    }
    bool ViewVisible() const override { return visible; }
    void SetAbortText(const QString &t) override { abortText = t; }
    bool CloseAfterConversion() const override { return closeAfter; }
};

struct TFakeErrors : IBatchErrorWindow {
    QString caption;
    int shown = 0, shownModal = 0;
    void SetErrorCaption(const QString &c) override { caption = c; }
    void ShowErrors() override { ++shown; }
    void ShowErrorsModal() override { ++shownModal; }
};

struct TFakeMessages : IBatchMessages {
    QStringList texts;
    std::vector<unsigned> flags;
    // Returned for every box; tests set IDYES to say yes to a question.
    int answer = IDNO;
    int MessageBox(const QString &text, const QString &caption, unsigned f) override
    {
        // A box with another caption fails the test but still gets the answer.
        EXPECT_EQ(caption, "Kelvara");
        texts << text;
        flags.push_back(f);
        return answer;
    }
};

struct TFakePower : platform::PowerControl {
    // Points at the fixture's powerOffs, so the count stays readable after the platform takes
    // ownership of this object.
    int *calls;
    explicit TFakePower(int *c) : calls(c) {}
    bool PowerOff() override
    {
        ++*calls;
        // Reports success without doing anything.
        return true;
    }
};

struct TNoPump : IEventPump {
    int calls = 0;
    void ProcessEvents() override { ++calls; }
};

// What the encoder prints once it has converted a second.
const QString ProgressLine = "size=       0kB time=00:00:01.00 bitrate=  64.0kbits/s speed=50x";

// True when the whole of bytes went into path.
inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // False when the file cannot be opened or the write is short, for example 3 of 5 bytes.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A stand-in encoder's output: a second of tone in the format the output's extension names, as
// the real encoder writes it (the batch publishes only what reads back whole).
inline const QByteArray &Encoded(const QString &ext = QStringLiteral("mp3"))
{
    // Built on the first request for an extension, then reused by later tests in the same process.
    static QMap<QString, QByteArray> made;
    if (!made.contains(ext))
        made.insert(ext, test::encodedMedia(ext, 1.0));
    return *made.constFind(ext);
}

inline bool WriteEncoded(const QString &path)
{
    const QByteArray &bytes = Encoded(QFileInfo(path).suffix());
    return !bytes.isEmpty() && WriteBytes(path, bytes);
}

// Whether a published MP3 is the stand-in's: the tag writer rewrites its tags, not its audio.
inline bool HoldsEncoded(const QByteArray &published)
{
    const QByteArray &e = Encoded();
    return !e.isEmpty() && published.contains(e.right(2048));
}

// --- The fixture: fresh globals, fake windows, a fake power control ---------------------------

class BatchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitAppParams(AppParams);
        AppParams.ffmpeg = test::ffmpegPath();
        AppParams.MediaInfoDll.clear(); // the encoder's report is all the batch needs
        Batch = TBatchState();
        EncodingParams = TEncodingParams();
        ToolOutput.clear();
        AppStrings.SetEN();
        ClearErrorLog();
        // Keeps the previous control so TearDown can restore it; powerOffs counts PowerOff calls.
        previousPower = platform::SetPowerControl(std::make_unique<TFakePower>(&powerOffs));

        settings.OutDirMode = 4;
        settings.OutDir = dir.filePath("out");
        settings.OutputFormat = ofMP3;
        settings.AudioBitrate = "64";
        settings.TagSettings = 2;

        // Any wait the batch asks for must be 150 ms; waits counts them.
        env.Wait = [this](int ms) {
            EXPECT_EQ(ms, 150);
            ++waits;
        };
    }
    void TearDown() override
    {
        // AppParams is global, so run flags such as bAutoConvert would otherwise carry into the
        // next test.
        platform::SetPowerControl(std::move(previousPower));
        ConsoleLineHandler = nullptr;
        AppParams.RunParams = TRunParams();
    }

    // The window set refers to the fixture's fakes, so their counters add up across every Run in
    // one test.
    TBatchWindows Windows() { return TBatchWindows{host, progress, errors, messages, &pump}; }
    TBatchEnd Run() { return TBatch(rows, settings, Windows(), env).actConvertExecute(); }
    QString Out(const QString &name) const { return dir.filePath("out/" + name); }
    // Makes a PCM WAV of the given length. A failure is reported but not fatal, and the path is
    // returned anyway.
    QString Media(const QString &name, double seconds = 1.0)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::makeMedia(path, seconds, {"-c:a", "pcm_s16le"})) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
    TListRows rows;
    TMainSettings settings;
    TFakeHost host;
    TFakeProgress progress;
    TFakeErrors errors;
    TFakeMessages messages;
    TNoPump pump;
    TBatchEnv env;
    int waits = 0;
    int powerOffs = 0;
    std::unique_ptr<platform::PowerControl> previousPower;
};

} // namespace kelvara::test
