/*
 * Checks how the encoder's console output becomes progress on the window. ParseProgressOutput
 * finds the newest progress line among the captured lines, and ApplyProgress writes its figures
 * through an IProgressView, which RecordingView records. TProgressHandler::conev runs once per
 * console line and lets events run through IEventPump. Once Batch.ForceAbort is set, conev also
 * calls its Terminate hook. actAbortExecute and tmAbortTimer form a two-step abort: the first
 * press requests the stop, and the force follows after the timer's interval. Batch, ToolOutput and
 * ConsoleLineHandler are shared globals, so the fixture resets them around every test. The last
 * tests run the real encoder through RunCaptured.
 */
#include "engine/tools/Progress.h"

#include "engine/tools/ConRun.h"
#include "engine/tools/ToolPaths.h"
#include "tests/support/Media.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Records what the handler puts on the window.
class RecordingView : public IProgressView
{
  public:
    // Keyed by setter name. A key that is absent means that setter was never called, which lets
    // the parse table tell an untouched field from one set to an empty text.
    QMap<QString, QString> set; // last value per setter
    // Stays -1 while SetPosition has not been called. The tests expect no call when the percentage
    // is 0.
    int position = -1;
    // Counts HideView calls. An abort outside a batch must hide the window exactly once.
    int hides = 0;

    void SetInputFile(const QString &t) override { set["input"] = t; }
    void SetOutputFile(const QString &t) override { set["output"] = t; }
    void SetStatus(const QString &t) override { set["status"] = t; }
    void SetStatusColor(TColor) override {}
    void SetPosition(int p) override { position = p; }
    void SetTime(const QString &t) override { set["time"] = t; }
    void SetSize(const QString &t) override { set["size"] = t; }
    void SetBitrate(const QString &t) override { set["bitrate"] = t; }
    void SetSpeed(const QString &t) override { set["speed"] = t; }
    void ClearStats() override {}
    void SetCaption(const QString &t) override { set["caption"] = t; }
    void SetAppTitle(const QString &t) override { set["title"] = t; }
    void SetMainCaption(const QString &t) override { set["main"] = t; }
    void ShowView() override {}
    void HideView() override { ++hides; }
    bool ViewVisible() const override { return true; }
    void SetAbortText(const QString &) override {}
    bool CloseAfterConversion() const override { return true; }
};

class CountingPump : public IEventPump
{
  public:
    // Counts how often conev lets events run. One call per console line is expected.
    int calls = 0;
    void ProcessEvents() override
    {
        ++calls;
        // Really processes queued events, so the handler's abort timer can fire while a real
        // encode runs.
        QCoreApplication::processEvents();
    }
};

// Every test starts and ends with an idle batch, no handler and an empty ToolOutput.
class Progress : public ::testing::Test
{
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Static so that SetUp and TearDown share it. A ConsoleLineHandler left over from one test
    // would otherwise still capture locals of a test that has finished.
    static void reset()
    {
        Batch = TBatchState();
        ToolOutput.clear();
        ConsoleLineHandler = nullptr;
    }
};

// A typical progress line. At 30 s of a 120 s file it gives 30 / 120 = 25 %, and 1024 kB shows as
// 1.00 MB.
const QString kLine1024 =
    QStringLiteral("size=    1024kB time=00:00:30.00 bitrate= 279.6kbits/s speed=12.3x    ");

// One row of the table: the captured lines, the file length in seconds, whether a progress line
// must be found, the expected percentage, and the labels ApplyProgress should set.
struct ParseCase {
    const char *name;
    QStringList lines;
    std::int64_t duration;
    bool parsed;
    int percent;
    const char *time; // the time label, nullptr: not set
    const char *size;
    const char *bitrate;
    const char *speed;
};

} // namespace

TEST_F(Progress, ParsesTheNewestProgressLineOfTheCapturedOutput)
{
    const QString p10 = "size=     100kB time=00:00:10.00 bitrate=  81.9kbits/s speed=10x    ";
    const QString warning = "[mp3 @ 0x55d0c0] Queue input is backward in time";
    const QString multi = "Multiple frames in a packet from stream 0";
    // The rows trace the rounding. 1 s of 8 s is 12.5 %, which becomes 12. A time of 2.50 s
    // becomes 2 s, so 2 / 4 = 50 %. A time of 1.98 s becomes 2 s, which is 100 % of 2 s. 180 s of
    // 120 s is capped at 100. 560 s of 600 s is 93.3, shown as 93. Sizes divide by 1024, so 9216
    // kB shows as 9.00 MB, while a KiB size stays as printed. A newest "Multiple frames" line, in
    // any case, means no parse at all; ordinary warnings around the progress line do not.
    const QList<ParseCase> cases = {
        {"1024kB at 30 s of 120 s",
         {kLine1024},
         120,
         true,
         25,
         "00:00:30.00 / 00:02:00",
         "1.00 MB",
         "279.6 kbits/s",
         "12.3x"},
        {"warning between two progress lines",
         {p10, warning, kLine1024},
         120,
         true,
         25,
         "00:00:30.00 / 00:02:00",
         "1.00 MB",
         "279.6 kbits/s",
         "12.3x"},
        {"warning after the newest progress line",
         {kLine1024, warning},
         120,
         true,
         25,
         "00:00:30.00 / 00:02:00",
         "1.00 MB",
         "279.6 kbits/s",
         "12.3x"},
        {"multiple frames newest",
         {kLine1024, multi},
         120,
         false,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"multiple frames in any case",
         {kLine1024, multi.toUpper()},
         120,
         false,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"multiple frames before the progress line",
         {multi, kLine1024},
         120,
         true,
         25,
         "00:00:30.00 / 00:02:00",
         "1.00 MB",
         "279.6 kbits/s",
         "12.3x"},
        {"no length: no percentage, labels set",
         {kLine1024},
         0,
         true,
         0,
         "00:00:30.00 / 00:00:00",
         "1.00 MB",
         "279.6 kbits/s",
         "12.3x"},
        {"time beyond the length",
         {"size=  9kB time=00:03:00.00 bitrate=N/A speed=2x"},
         120,
         true,
         100,
         "00:03:00.00 / 00:02:00",
         "9.00 KB",
         nullptr, // no value yet: the field stays as it is
         "2x"},
        {"percent halves to even: 12.5 -> 12",
         {"size=0kB time=00:00:01.00 bitrate=x speed=1x"},
         8,
         true,
         12,
         "00:00:01.00 / 00:00:08",
         " 0 bytes",
         "x",
         "1x"},
        {"time halves to even: 2.5 s -> 2 s",
         {"size=0kB time=00:00:02.50 bitrate=x speed=1x"},
         4,
         true,
         50,
         "00:00:02.50 / 00:00:04",
         " 0 bytes",
         "x",
         "1x"},
        {"final Lsize line with frames",
         {"frame=   50 fps=0.0 q=2.0 Lsize=      23kB time=00:00:01.98 bitrate=  95.9kbits/s "
          "speed=5.45x    "},
         2,
         true,
         100,
         "00:00:01.98 / 00:00:02",
         "23.00 KB",
         "95.9 kbits/s",
         "5.45x"},
        {"size in KiB stays as printed",
         {"size=  16KiB time=00:00:01.00 bitrate=1kbits/s"},
         0,
         true,
         0,
         "00:00:01.00 / 00:00:00",
         "16KiB",
         "1 kbits/s",
         nullptr},
        {"no blank after the time",
         {"size=  16kB time=00:00:01.00"},
         10,
         true,
         0,
         nullptr,
         "16.00 KB",
         nullptr,
         nullptr},
        {"nothing known yet: every field stays as it is",
         {"size=N/A time=N/A bitrate=N/A speed=N/A"},
         10,
         true,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"a file's first line: the bit rate not known, the speed 0",
         {"size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    "},
         10,
         true,
         0,
         "00:00:00.00 / 00:00:10",
         " 0 bytes",
         nullptr,
         "0x"},
        {"a fast copy's speed in the encoder's short form, written out",
         {"size=    9216kB time=00:09:20.00 bitrate= 134.8kbits/s speed=2.81e+03x    "},
         600,
         true,
         93,
         "00:09:20.00 / 00:10:00",
         "9.00 MB",
         "134.8 kbits/s",
         "2810x"},
        {"a key after the speed ends it",
         {"size=     256KiB time=00:00:15.00 bitrate= 139.8kbits/s speed=29.9x elapsed=0:00:00.50"},
         60,
         true,
         25,
         "00:00:15.00 / 00:01:00",
         "256KiB",
         "139.8 kbits/s",
         "29.9x"},
        {"no progress line",
         {"Input #0, lavfi, from 'sine':", warning},
         10,
         false,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {"empty output", {}, 10, false, 0, nullptr, nullptr, nullptr, nullptr},
        {"keys are case-sensitive",
         {"SIZE=  1kB TIME=00:00:01.00 x"},
         10,
         false,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Parses first. A row that expects no progress line still checks the view below, which
        // must then stay untouched.
        const auto info = ParseProgressOutput(c.lines, c.duration);
        ASSERT_EQ(info.has_value(), c.parsed);

        // The same through the window's side, as conev puts it there.
        RecordingView view;
        // A local state, not the shared Batch, gives ApplyProgress the file length for this row.
        TBatchState batch;
        batch.CurrentDurationSec = c.duration;
        if (info)
            ApplyProgress(view, *info, batch, AppStrings.Progress);
        // Position and status are set only when the percentage is above 0. Rows at 0 % therefore
        // expect the initial -1 and no status.
        EXPECT_EQ(view.position, c.percent > 0 ? c.percent : -1);
        EXPECT_EQ(view.set.contains("status"), c.percent > 0);
        // A null expectation requires the key to be absent, which separates "left as it was" from
        // "set to an empty text".
        auto expectLabel = [&](const char *key, const char *expected) {
            if (expected)
                EXPECT_EQ(view.set.value(key), QString::fromUtf8(expected)) << key;
            else
                EXPECT_FALSE(view.set.contains(key)) << key;
        };
        expectLabel("time", c.time);
        expectLabel("size", c.size);
        expectLabel("bitrate", c.bitrate);
        expectLabel("speed", c.speed);
    }
}

TEST_F(Progress, OnlyTheEncodersOwnReportIsAProgressLine)
{
    // The rows that must be rejected carry the same keys, but inside a metadata value, a file
    // name, a bracketed log prefix, a frame= line using size= rather than Lsize=, or in upper
    // case. An empty line is rejected too.
    const struct {
        const char *line;
        bool progress;
    } cases[] = {
        {"size=      79kB time=00:00:05.02 bitrate= 129.2kbits/s speed=28.9x    ", true},
        {"frame=   50 fps=0.0 q=2.0 Lsize=      23kB time=00:00:01.98 bitrate=  95.9kbits/s "
         "dup=0 drop=3 speed=5.45x",
         true},
        {"size=     256KiB time=00:00:15.00 bitrate= 139.8kbits/s speed=29.9x elapsed=0:00:00.50",
         true},
        {"size=N/A time=N/A bitrate=N/A speed=N/A", true},
        {"size=  16kB time=00:00:01.00", true},
        // What the input's and the output's reports print of a title, a comment or a name.
        {"    title           : size=1kB time=01:00:00.00 bitrate=1k", false},
        {"                      : size=1kB time=01:00:00.00 bitrate=1k", false},
        {"    size=1kB time=01:00:00.00: ", false},
        {"Input #0, flv, from 'standup size=1 time=09:30.flv':", false},
        {"Output #0, mp3, to 'size=1kB time=01:00:00.00.mp3':", false},
        {"[mp3 @ 0x1] size=1kB time=01:00:00.00", false},
        {"frame=1 fps=0 size=1kB time=00:00:00.00 x", false},
        {"SIZE=  1kB TIME=00:00:01.00", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsProgressLine(QString::fromUtf8(c.line)), c.progress) << c.line;
}

TEST_F(Progress, TextsOfTheWindowTitleAndCaption)
{
    // The title ends in the pointer width in bits, sizeof(void *) * 8, for example 64 on a 64-bit
    // build.
    EXPECT_EQ(AppTitleText(), QStringLiteral("Kelvara 1.5  [%1-bit]").arg(sizeof(void *) * 8));

    // The arguments, as the expected texts show, are 45 percent, file 3 of 10, and whether a
    // conversion runs. Only a running batch gets the short title and a main caption.
    const TProgressTexts idle = ProgressTexts(45, 3, 10, false, AppStrings.Progress);
    EXPECT_EQ(idle.Status, "Converting file: 3 / 10  ::::  Complete: 45 %");
    EXPECT_EQ(idle.Caption, "Progress: 45% (3 / 10)");
    EXPECT_EQ(idle.AppTitle, "3 / 10  ::::  45% " + AppTitleText());
    EXPECT_FALSE(idle.MainCaption.has_value());

    const TProgressTexts running = ProgressTexts(45, 3, 10, true, AppStrings.Progress);
    EXPECT_EQ(running.Status, idle.Status);
    EXPECT_EQ(running.Caption, idle.Caption);
    EXPECT_EQ(running.AppTitle, "(3/10) 45 % - Kelvara");
    EXPECT_EQ(running.MainCaption.value_or(QString()), "(3/10) 45 % - Kelvara");
}

TEST_F(Progress, ConevPumpsEventsAndShowsTheBatchFigures)
{
    RecordingView view;
    CountingPump pump;
    TProgressHandler handler(&view, &pump);
    Batch.ConversionRunning = true;
    Batch.ConvertFileNo = 3;
    Batch.ConvertFileCount = 10;
    Batch.CurrentDurationSec = 120;
    // The shared captured output holds what RunCaptured would have collected, ending in the same
    // progress line that is passed to conev.
    ToolOutput = QStringList{"Input #0", kLine1024};

    // File 3 of 10 at 25 % yields the status, the caption and both titles below, matching what
    // ProgressTexts builds for a running batch.
    handler.conev(0, kLine1024);
    EXPECT_EQ(pump.calls, 1);
    EXPECT_EQ(view.position, 25);
    EXPECT_EQ(view.set["status"], "Converting file: 3 / 10  ::::  Complete: 25 %");
    EXPECT_EQ(view.set["caption"], "Progress: 25% (3 / 10)");
    EXPECT_EQ(view.set["title"], "(3/10) 25 % - Kelvara");
    EXPECT_EQ(view.set["main"], "(3/10) 25 % - Kelvara");

    // A line that is not progress changes nothing, but still lets events run.
    ToolOutput.append("Multiple frames in a packet from stream 1");
    // Cleared so that any setter call made for the next line would show up.
    view.set.clear();
    handler.conev(0, ToolOutput.last());
    EXPECT_EQ(pump.calls, 2);
    EXPECT_TRUE(view.set.isEmpty());
}

TEST_F(Progress, ConevInAHardAbortEndsTheEncoderOnEveryLine)
{
    CountingPump pump;
    // No view is given here. conev must still run a forced abort without one.
    TProgressHandler handler(nullptr, &pump);
    QStringList terminated;
    int waits = 0;
    // Replaces the real wait. The handler is expected to ask for 500 ms, and only after it has
    // managed to send the quit key.
    handler.Wait = [&](int ms) {
        EXPECT_EQ(ms, 500);
        ++waits;
    };
    // Reports each kill as failed, so ForceAbort stays set and every later line tries again. That
    // gives one call per line.
    handler.Terminate = [&](const QString &path) {
        terminated << path;
        return false;
    };
    AppParams.ffmpeg = test::ffmpegPath();
    handler.conev(0, "x");
    EXPECT_TRUE(terminated.isEmpty()); // no hard abort yet

    // Set directly, skipping the one-second escalation, so only conev's behaviour under the force
    // is tested.
    Batch.ForceAbort = true;
    handler.conev(0, "x");
    handler.conev(0, "y");
    // No tool runs, so the quit key cannot be written and there is no wait; the force stays.
    EXPECT_EQ(waits, 0);
    ASSERT_EQ(terminated.size(), 2);
    // Compared canonically, since the handler may name the encoder by a different but equal path.
    EXPECT_EQ(QFileInfo(terminated[0]).canonicalFilePath(),
              QFileInfo(test::ffmpegPath()).canonicalFilePath());
}

TEST_F(Progress, AbortOutsideABatchHidesTheWindow)
{
    RecordingView view;
    TProgressHandler handler(&view);
    // With no conversion running, the abort only hides the window.
    handler.actAbortExecute();
    EXPECT_EQ(view.hides, 1);
    EXPECT_FALSE(Batch.AbortRequested);
    EXPECT_FALSE(handler.tmAbort.isActive());
}

TEST_F(Progress, AbortPressedTwiceArmsTheTimerOnceThenForces)
{
    RecordingView view;
    TProgressHandler handler(&view);
    Batch.ConversionRunning = true;
    handler.actAbortExecute(); // no tool runs: the failed write is ignored
    EXPECT_TRUE(Batch.AbortRequested);
    ASSERT_TRUE(handler.tmAbort.isActive());
    // The escalation comes 1000 ms after the first press.
    EXPECT_EQ(handler.tmAbort.interval(), 1000);
    // A short sleep, so a restarted timer would show more time remaining than was left before the
    // second press.
    QThread::msleep(50);
    const int left = handler.tmAbort.remainingTime();
    handler.actAbortExecute(); // pending: nothing changes, the timer is not restarted
    EXPECT_LE(handler.tmAbort.remainingTime(), left);
    EXPECT_EQ(view.hides, 0);
    EXPECT_FALSE(Batch.ForceAbort);

    // Called directly instead of waiting the second out. It must set the force and stop the timer.
    handler.tmAbortTimer();
    EXPECT_TRUE(Batch.ForceAbort);
    EXPECT_FALSE(handler.tmAbort.isActive());
}

TEST_F(Progress, AnEscalationDueAfterItsBatchEndedLeavesTheNextBatchAlone)
{
    TProgressHandler handler(nullptr);
    Batch.ConversionRunning = true;
    handler.actAbortExecute();
    ASSERT_TRUE(handler.tmAbort.isActive());
    // The aborted batch ended on the key alone; the next one starts before the second is up.
    Batch = TBatchState();
    Batch.ConversionRunning = true;
    handler.tmAbortTimer();
    EXPECT_FALSE(Batch.ForceAbort);
    EXPECT_FALSE(handler.tmAbort.isActive());
}

TEST_F(Progress, FilterFFmpegLogRemovesBlankLinesAndNoise)
{
    struct Case {
        const char *line;
        bool kept;
    };
    // Blank and whitespace-only lines go. Banner lines match at their start after the indent, in
    // any case. Noise texts inside a line match case-sensitively. Some noise needs two texts
    // together, so a concealing line without the rest stays.
    const Case cases[] = {
        {"Input #0, lavfi, from 'sine=d=1':", true},
        {"  configuration: --prefix=/usr --enable-gpl", false},
        {"  libavutil      57. 28.100 / 57. 28.100", false},
        {"  LIBAVCODEC     59. 37.100 / 59. 37.100", false}, // beginnings ignore case
        {"x  libavcodec 59", true},                          // ...but must begin the line
        {"  built on gcc 12", false},
        {"Press [q] to stop, [?] for help", false},
        {"", false},
        {"  \t ", false},
        {"[mp3float @ 0x1] Header missing", false},
        {"[mp3float @ 0x1] Header Missing", true}, // containment is case-sensitive
        {"Last message repeated 3 times", false},
        {"[mpeg4 @ 0x5] concealing 10 DC, 10 AC, 10 MV errors", false},
        {"[h264 @ 0x5] concealing 10 DC", true}, // a pair needs both texts
        {"[h263 @ 0x2] warning, clipping 1 dct coefficients to -127..127", false},
        {"[vcd @ 0x1] buffer underflow st=0", false},
        {"[overread @ 1] enddists: 3", false},
        {"[mp3 @ 0x1] pts has no value", false},
        {"Output #0, mp3, to 'out.mp3':", true},
        {"size=      16kB time=00:00:02.01 bitrate=  65.7kbits/s speed=24.7x", true},
    };
    // Builds the input and the expected survivors in the same order, so the filter must also keep
    // the order.
    QStringList lines, kept;
    for (const Case &c : cases) {
        lines << QString::fromUtf8(c.line);
        if (c.kept)
            kept << QString::fromUtf8(c.line);
    }
    ToolOutput = lines;
    FilterFFmpegLog();
    EXPECT_EQ(ToolOutput, kept);
}

// --- Against the real encoder -----------------------------------------------------------------

TEST_F(Progress, RealFfmpegProgressLinesParseAndItsLogFilters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("tone.mp3");
    // Encodes a 2 s lavfi tone to MP3. RunCaptured fills the shared ToolOutput and returns the
    // encoder's exit code.
    const std::uint32_t code =
        RunCaptured(test::ffmpegPath(),
                    {"-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a",
                     "libmp3lame", "-b:a", "128k", out},
                    &ToolOutput);
    ASSERT_EQ(code, 0u);

    const auto info = ParseProgressOutput(ToolOutput, 2);
    ASSERT_TRUE(info.has_value());
    // With a length of 2 s and a final report at about 2 s, the percentage is 100.
    EXPECT_EQ(info->Percent, 100);
    EXPECT_EQ(info->TimeSec, 2);
    EXPECT_TRUE(info->TimeText.value_or("").startsWith("00:00:0")) << info->TimeText->toStdString();
    EXPECT_TRUE(
        QRegularExpression("^\\d+\\.\\d\\d KB$").match(info->SizeText.value_or("")).hasMatch())
        << info->SizeText.value_or("").toStdString();
    EXPECT_TRUE(info->BitrateText.value_or("").endsWith(" kbits/s"));
    EXPECT_TRUE(info->SpeedText.value_or("").endsWith("x"));

    // The banner goes, the report and the progress stay.
    const QString banner = "  libavutil ";
    // The banner must be present before filtering, or the checks after filtering would prove
    // nothing.
    EXPECT_TRUE(std::any_of(ToolOutput.begin(), ToolOutput.end(),
                            [&](const QString &l) { return l.startsWith(banner); }));
    FilterFFmpegLog();
    for (const QString &line : ToolOutput) {
        EXPECT_FALSE(line.trimmed().isEmpty());
        EXPECT_FALSE(line.startsWith(banner)) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Press [q] to stop")) << line.toStdString();
    }
    EXPECT_TRUE(ToolOutput.contains("Input #0, lavfi, from 'sine=frequency=440:duration=2':"));
    // Filtering must keep the progress lines the parser needs.
    EXPECT_TRUE(ParseProgressOutput(ToolOutput, 2).has_value());
}

namespace
{

// A long, paced encode of a lavfi tone into out; extra arguments go before the input.
QStringList paced(const QString &out, const QStringList &extra = {})
{
    // The extra arguments come before every encoder option and before the input. -re paces the
    // input at its own rate, so the 30 s tone takes about 30 s, long enough to abort midway.
    return extra + QStringList{"-hide_banner",
                               "-y",
                               "-re",
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=440:duration=30",
                               "-c:a",
                               "pcm_s16le",
                               out};
}

bool processGone(pid_t pid)
{
    // kill with signal 0 sends nothing and only checks whether the process exists; ESRCH means
    // there is no such process. The pid > 0 test matters because 0 or a negative pid names a
    // process group.
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

TEST_F(Progress, RealFfmpegSoftAbortStopsWithExitCodeZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("soft.wav");
    RecordingView view;
    TProgressHandler handler(&view);
    // The key is under test here, not the escalation (the next test): on a loaded machine the
    // encoder may need more than the second to wind down, and the force would then kill it.
    handler.tmAbort.setInterval(60000);
    Batch.ConversionRunning = true;
    Batch.CurrentDurationSec = 30;
    AppParams.ffmpeg = test::ffmpegPath();
    int progressLines = 0;
    // Installed as the shared line callback for RunCaptured, so conev runs on each encoder line as
    // it would in a batch.
    ConsoleLineHandler = [&](std::uint32_t pID, const QString &line) {
        handler.conev(pID, line);
        // The user clicks Abort twice once the encoder has shown its progress.
        if (view.set.contains("time") && ++progressLines == 2) {
            handler.actAbortExecute();
            handler.actAbortExecute();
        }
    };
    QElapsedTimer clock;
    clock.start();
    const std::uint32_t code = RunCaptured(test::ffmpegPath(), paced(out), &ToolOutput);
    // Exit code 0 means the encoder stopped on the quit key and closed its output.
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Batch.AbortRequested);
    EXPECT_FALSE(Batch.ForceAbort); // the encoder stopped on the key alone
    EXPECT_LT(clock.elapsed(), 20000); // not at the end of its 30 s
    const double seconds = test::probeDuration(out);
    EXPECT_GT(seconds, 0.0);
    // The output holds only what was encoded before the key, well under the 30 s input.
    EXPECT_LT(seconds, 10.0);
    // The length in the time label comes from CurrentDurationSec.
    EXPECT_TRUE(view.set.value("time").endsWith(" / 00:00:30"));
}

TEST_F(Progress, RealFfmpegIgnoringTheKeyIsKilledOneSecondAfterAbort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingView view;
    TProgressHandler handler(&view);
    Batch.ConversionRunning = true;
    Batch.CurrentDurationSec = 30;
    AppParams.ffmpeg = test::ffmpegPath();
    // Every kill attempt, in order: the one made on the line that raised the force must be
    // the one that ends the encoder.
    QList<bool> kills;
    // Wraps the real TerminateApp and records each attempt and its result, in order.
    handler.Terminate = [&](const QString &appPath) {
        const bool killed = TerminateApp(appPath);
        kills << killed;
        return killed;
    };
    pid_t pid = 0;
    QElapsedTimer sinceAbort;
    qint64 abortToForceMs = -1;
    qsizetype killsBeforeForce = -1, killsOnForceLine = -1;
    ConsoleLineHandler = [&](std::uint32_t pID, const QString &line) {
        pid = static_cast<pid_t>(pID);
        // Notes the force before this line's events run, so the line that raised the force can be
        // identified.
        const bool forcedBefore = Batch.ForceAbort;
        const qsizetype killsBefore = kills.size();
        handler.conev(pID, line);
        if (!forcedBefore && Batch.ForceAbort) { // the escalation fired in this line's events
            abortToForceMs = sinceAbort.elapsed();
            killsBeforeForce = killsBefore;
            killsOnForceLine = kills.size() - killsBefore;
        }
        // Aborts once, on the first line after a time label has appeared.
        if (!Batch.AbortRequested && view.set.contains("time")) {
            sinceAbort.start(); // before the timer starts: the span below is never too long
            handler.actAbortExecute();
        }
    };
    // -nostdin: this encoder never reads the quit key, so only the force can stop it.
    const std::uint32_t code =
        RunCaptured(test::ffmpegPath(), paced(dir.filePath("hard.wav"), {"-nostdin"}), &ToolOutput);
    EXPECT_EQ(code, 1u); // killed: the paced tone would have ended with 0 after 30 s
    EXPECT_TRUE(Batch.ForceAbort);
    ASSERT_GE(abortToForceMs, 0);
    // The escalation waits for its second (a coarse timer may come up to 5 % early); how late
    // it comes depends only on the load, so there is no upper bound.
    EXPECT_GE(abortToForceMs, 900);
    // Nothing was killed before the force, and the force's own line killed the encoder at once.
    EXPECT_EQ(killsBeforeForce, 0);
    // Exactly one kill on the force's own line, and it succeeded, so the very first kill attempt
    // ended the encoder.
    ASSERT_EQ(killsOnForceLine, 1);
    EXPECT_TRUE(kills.first());
    // The pid was recorded from the callback. A null signal after the run confirms the process no
    // longer exists.
    EXPECT_TRUE(processGone(pid));
}

TEST_F(Progress, RealFfmpegTerminateAppFindsTheChildByNameInTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ffmpeg = QFileInfo(test::ffmpegPath()).canonicalFilePath();
    const QString oldDir = QDir::currentPath();
    // In the encoder's own folder, the bare file name used below resolves to the running tool.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(ffmpeg).path()));
    bool killed = false, tried = false;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        // Acts once, on the first progress line, when the encoder is surely running.
        if (!tried && line.contains("time=")) {
            tried = true;
            // A path in the same folder that names no program must find nothing to kill.
            EXPECT_FALSE(TerminateApp(QFileInfo(ffmpeg).path() + "/no-such-tool"));
            // Given only the bare file name, TerminateApp must find the running child and kill it.
            killed = TerminateApp(QFileInfo(ffmpeg).fileName());
        }
    };
    const std::uint32_t code =
        RunCaptured(ffmpeg, paced(dir.filePath("killed.wav"), {"-nostdin"}), nullptr);
    // Restored at once, since the current folder is process-wide and later tests depend on it.
    QDir::setCurrent(oldDir);
    EXPECT_TRUE(killed);
    // The kill gives exit code 1, not the 0 a finished tone would give.
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(TerminateApp(QString()));
    EXPECT_FALSE(TerminateApp(ffmpeg)); // nothing of ours runs any more
}
