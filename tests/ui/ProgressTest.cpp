/*
 * Checks TFormProgress, the conversion window: its first texts and parts, its width and close-box
 * settings from the INI, how conev turns encoder progress lines into labels, bar, caption and
 * signals, its Close/Abort button and keys, and how TBatch drives it through several files. The
 * fixture resets the global Batch, ToolOutput, IniName and English strings before and after each
 * test, because the form reads these globals. CountingPump counts the form's event pumping without
 * running any events. PaintedValues records what each watched widget held at its last paint, so a
 * test can tell what was set from what actually reached the screen.
 */
#include "ui/Progress.h"

#include "engine/tools/ConRun.h"
#include "engine/PROCS.h"
#include "foundation/Colors.h"
#include "tests/engine/BatchFixture.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Counts ProcessEvents calls and runs nothing, so no queued paint gets through the form's own
// pumping.
class CountingPump : public IEventPump
{
  public:
    int calls = 0;
    void ProcessEvents() override { ++calls; }
};

class FormProgress : public ::testing::Test
{
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // One static routine serves both SetUp and TearDown, so each test starts and ends with the
    // same globals.
    static void reset()
    {
        Batch = TBatchState();
        ToolOutput.clear();
        AppParams.IniName.clear();
        AppStrings.SetEN();
    }
};

} // namespace

// A new form is idle: the button says Close, value labels are empty, output file and speed are
// bold, the bar is at 0 and auto-close is checked. Also checks F8, the 1-second abort timer
// (stopped), a minimum width of 600, a fixed height, stay-on-top, and that each named child can be
// found.
TEST_F(FormProgress, IsCreatedIdleWithItsTextsAndParts)
{
    TFormProgress form;
    EXPECT_EQ(form.windowTitle(), "Conversion");
    EXPECT_EQ(form.actAbort->text(), "&Close");
    EXPECT_EQ(form.btnAbort->text(), "&Close");
    EXPECT_EQ(form.lblStatusDesc->text(), "Status:");
    EXPECT_EQ(form.lblInputFileDesc->text(), "Input file:");
    EXPECT_EQ(form.lblOutputFileDesc->text(), "Output file:");
    EXPECT_EQ(form.lblProgress->text(), "Progress:");
    EXPECT_EQ(form.lblTimeDesc->text(), "Time:");
    EXPECT_EQ(form.lblSizeDesc->text(), "Size:");
    EXPECT_EQ(form.lblBitrateDesc->text(), "Bitrate:");
    EXPECT_EQ(form.lblSpeedDesc->text(), "Speed:");
    for (TQzpLabel *value : {form.lblStatus, form.lblInputFile, form.lblOutputFile, form.lblTime,
                             form.lblSize, form.lblBitrate, form.lblSpeed})
        EXPECT_TRUE(value->text().isEmpty()) << value->objectName().toStdString();
    EXPECT_TRUE(form.lblOutputFile->font().bold());
    EXPECT_TRUE(form.lblSpeed->font().bold());
    EXPECT_EQ(form.pbFile->Position(), 0);
    EXPECT_TRUE(form.chCloseAfterConversion->isChecked());
    EXPECT_TRUE(form.CloseAfterConversion());
    EXPECT_EQ(form.actF8->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_FALSE(form.tmAbort->isActive());
    EXPECT_EQ(form.tmAbort->interval(), 1000);
    EXPECT_EQ(form.minimumWidth(), 600);
    // Equal minimum and maximum heights mean only the width can change.
    EXPECT_EQ(form.minimumHeight(), form.maximumHeight());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    for (const char *name :
         {"pnMain", "lblStatus", "lblInputFile", "lblOutputFile", "lblTime", "lblSize",
          "lblBitrate", "lblSpeed", "pbFile", "chCloseAfterConversion", "btnAbort"})
        EXPECT_NE(form.findChild<QWidget *>(name), nullptr) << name;
}

// Only [PROGRESS] is read; Width=1 under [MAIN] must not touch the window.
TEST_F(FormProgress, LoadSettingsReadsWidthAndCloseBoxWhenTheIniExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppParams.IniName = dir.filePath("Kelvara.ini");
    {
        // Scoped so this form is gone before the INI is written; 640 is the designed width.
        TFormProgress form; // no INI yet: the designed values stay
        EXPECT_EQ(form.width(), 640);
        EXPECT_TRUE(form.chCloseAfterConversion->isChecked());
    }
    QFile ini(AppParams.IniName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "\xEF\xBB\xBF[MAIN]\r\nWidth=1\r\n[PROGRESS]\r\nWidth=777\r\nCloseAfterConversion=0\r\n");
    ini.close();
    TFormProgress form;
    EXPECT_EQ(form.width(), 777);
    EXPECT_FALSE(form.chCloseAfterConversion->isChecked());

    // Keys it lacks keep the current state.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[PROGRESS]\r\nWidth=abc\r\n");
    ini.close();
    form.resize(700, form.height());
    form.LoadSettings();
    EXPECT_EQ(form.width(), 700);
    EXPECT_FALSE(form.chCloseAfterConversion->isChecked());
}

TEST_F(FormProgress, ConevShowsTheNewestProgressLine)
{
    CountingPump pump;
    TFormProgress form(nullptr, &pump);
    QSignalSpy title(&form, &TFormProgress::AppTitleChanged);
    QSignalSpy mainCaption(&form, &TFormProgress::MainCaptionChanged);
    // File 3 of 10, with the file lasting 120 seconds; time and percentage are measured against
    // this.
    Batch.ConversionRunning = true;
    Batch.ConvertFileNo = 3;
    Batch.ConvertFileCount = 10;
    Batch.CurrentDurationSec = 120;
    ToolOutput = {"Input #0",
                  "size=    1024kB time=00:00:30.00 bitrate= 279.6kbits/s speed=12.3x    ",
                  "[mp3 @ 0x1] a warning"};
    // The line passed is the warning, yet the figures come from the size= line before it, so conev
    // looks back through ToolOutput for the newest progress line. 30 s of 120 s gives 25 %, and
    // 1024 kB shows as "1.00 MB".
    form.conev(0, ToolOutput.last());
    // Each conev pumps events once through the injected pump.
    EXPECT_EQ(pump.calls, 1);
    EXPECT_EQ(form.pbFile->Position(), 25);
    EXPECT_EQ(form.lblStatus->text(), "Converting file: 3 / 10  ::::  Complete: 25 %");
    EXPECT_EQ(form.windowTitle(), "Progress: 25% (3 / 10)");
    EXPECT_EQ(form.lblTime->text(), "00:00:30.00 / 00:02:00");
    EXPECT_EQ(form.lblSize->text(), "1.00 MB");
    EXPECT_EQ(form.lblBitrate->text(), "279.6 kbits/s");
    EXPECT_EQ(form.lblSpeed->text(), "12.3x");
    // Each of the two caption signals fires once per progress line, with the same "(file/count)
    // percent - app" text.
    ASSERT_EQ(title.count(), 1);
    EXPECT_EQ(title.at(0).at(0).toString(), "(3/10) 25 % - Kelvara");
    EXPECT_EQ(form.AppTitle(), "(3/10) 25 % - Kelvara");
    ASSERT_EQ(mainCaption.count(), 1);
    EXPECT_EQ(mainCaption.at(0).at(0).toString(), "(3/10) 25 % - Kelvara");

    // ClearStats empties only the four figures; status and bar are not checked here.
    form.ClearStats();
    EXPECT_TRUE(form.lblTime->text().isEmpty() && form.lblSize->text().isEmpty() &&
                form.lblBitrate->text().isEmpty() && form.lblSpeed->text().isEmpty());
}

// What the value labels and the bar showed when they were last painted: a label's text, or
// "(cut)" where it was painted narrower than its text; the bar's position.
class PaintedValues : public QObject
{
  public:
    // Keyed by the watched widget; each Paint event overwrites the entry.
    QHash<QObject *, QString> painted;
    void Watch(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            w->installEventFilter(this);
    }

  protected:
    // Records the value before the widget paints and always returns false, so the paint still
    // happens. A label narrower than its size hint is recorded as "(cut)".
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (auto *label = qobject_cast<QLabel *>(watched))
            painted[watched] = label->width() < label->sizeHint().width() ? QStringLiteral("(cut)")
                                                                          : label->text();
        else if (auto *bar = qobject_cast<TProgressLevelBar *>(watched))
            painted[watched] = QString::number(bar->Position());
        return false;
    }
};

// The bar, "Complete: n %" and the time, size, bit-rate and speed figures are painted from
// the same line, within the handling of that line: a pump that lets no event through shows
// only what the window painted itself.
TEST_F(FormProgress, TheFiguresAndTheBarArePaintedFromOneLine)
{
    // The pump runs nothing, so anything recorded as painted was painted while conev handled the
    // line.
    CountingPump pump;
    TFormProgress form(nullptr, &pump);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Flushes the paints caused by showing before watching starts, so later records come only from
    // conev.
    QApplication::processEvents();
    PaintedValues seen;
    seen.Watch(
        {form.lblStatus, form.lblTime, form.lblSize, form.lblBitrate, form.lblSpeed, form.pbFile});
    Batch.ConversionRunning = true;
    Batch.ConvertFileNo = 2;
    Batch.ConvertFileCount = 3;
    Batch.CurrentDurationSec = 90;
    // The status before any percentage; the first line, at time 0, must leave it as it is.
    form.SetStatus("Please wait...");

    // Worked cases against 90 s: 28 s gives 31 %, and one hour is capped at 100 %. 512 kB shows as
    // "512.00 KB", 12288 kB as "12.00 MB", and 0 kB as " 0 bytes" with a leading space. The
    // warning line repeats the figures before it.
    const struct {
        const char *Line, *Status, *Time, *Size, *Speed;
        int Bar;
    } lines[] = {
        // The file's first line: no percentage yet, the status stays.
        {"size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x", "Please wait...",
         "00:00:00.00 / 00:01:30", " 0 bytes", "0x", 0},
        {"size=     512kB time=00:00:28.00 bitrate= 149.8kbits/s speed=  56x",
         "Converting file: 2 / 3  ::::  Complete: 31 %", "00:00:28.00 / 00:01:30", "512.00 KB",
         "56x", 31},
        {"[mp3 @ 0x55d0] a warning after the line", // the same line stays shown
         "Converting file: 2 / 3  ::::  Complete: 31 %", "00:00:28.00 / 00:01:30", "512.00 KB",
         "56x", 31},
        {"size=   12288kB time=01:00:00.00 bitrate=1000.0kbits/s speed=123.4x",
         "Converting file: 2 / 3  ::::  Complete: 100 %", "01:00:00.00 / 00:01:30", "12.00 MB",
         "123.4x", 100},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.Line);
        ToolOutput << l.Line;
        form.conev(0, ToolOutput.last());
        EXPECT_EQ(form.lblStatus->text(), l.Status);
        EXPECT_EQ(form.lblTime->text(), l.Time);
        EXPECT_EQ(form.lblSize->text(), l.Size);
        EXPECT_EQ(form.lblSpeed->text(), l.Speed);
        EXPECT_EQ(form.pbFile->Position(), l.Bar);
        // The caption says the same percentage as the bar, not the line before's.
        if (l.Bar > 0) {
            EXPECT_TRUE(form.windowTitle().startsWith(QString("Progress: %1% ").arg(l.Bar)))
                << form.windowTitle().toStdString();
        }
        // Each label's painted text must equal its current text and must not be cut, showing the
        // new value reached the screen within conev.
        for (QLabel *label :
             {form.lblStatus, form.lblTime, form.lblSize, form.lblBitrate, form.lblSpeed})
            EXPECT_EQ(seen.painted.value(label).toStdString(), label->text().toStdString())
                << label->objectName().toStdString();
        EXPECT_EQ(seen.painted.value(form.pbFile).toStdString(), std::to_string(l.Bar));
    }
    // Four lines, four pumps: one per conev call.
    EXPECT_EQ(pump.calls, 4);
}

// When idle, the button acts as Close: it hides the window and requests no abort.
TEST_F(FormProgress, AbortButtonHidesTheWindowWhenNoBatchRuns)
{
    TFormProgress form;
    form.ShowView();
    ASSERT_TRUE(form.ViewVisible());
    QTest::mouseClick(form.btnAbort, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(Batch.AbortRequested);
}

// Each batch opens the window where the last one left it, moved there or where it first
// opened, by whichever way it was hidden.
TEST_F(FormProgress, EachBatchOpensItWhereTheLastLeftIt)
{
    TFormProgress form;
    form.ShowView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint first = form.geometry().topLeft();
    form.HideView();
    form.ShowView();
    EXPECT_EQ(form.geometry().topLeft(), first);
    form.move(150, 300);
    // Lets the move take effect, so geometry reports the new place before the window is hidden.
    QApplication::processEvents();
    const QPoint moved = form.geometry().topLeft();
    // Hiding through the button must keep the moved position as well as HideView does.
    QTest::mouseClick(form.btnAbort, Qt::LeftButton); // idle: Close
    ASSERT_FALSE(form.isVisible());
    form.ShowView();
    EXPECT_EQ(form.geometry().topLeft(), moved);
}

// The button's text follows the language and the state: Close while idle, Abort in a batch.
TEST_F(FormProgress, ALanguageStepKeepsTheIdleButtonClose)
{
    // In German, SetLang gives the idle button the language's Close text. With ConversionRunning
    // set, it gives the Abort text instead; after switching back to English while idle, it shows
    // "&Close" again.
    TFormProgress form;
    ASSERT_TRUE(AppStrings.LoadFromFile(KELVARA_SOURCE_DIR "/app/lang/German.ini"));
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), QString::fromUtf8("&Schließen"));
    EXPECT_EQ(form.windowTitle(), AppStrings.Progress.Caption);
    Batch.ConversionRunning = true;
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), "&Abbrechen");
    Batch.ConversionRunning = false;
    AppStrings.SetEN();
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), "&Close");
}

// While a batch runs, Esc and F8 do nothing. Closing hides the window, sets AbortRequested and
// starts tmAbort. After Batch is reset, F8 and Esc both hide the idle window without an abort.
TEST_F(FormProgress, ClosingDuringABatchAbortsAndHides)
{
    TFormProgress form;
    form.ShowView();
    Batch.ConversionRunning = true;
    // SetAbortText adds the accelerator ampersand: "Abort" becomes "&Abort".
    form.SetAbortText("Abort");
    EXPECT_EQ(form.btnAbort->text(), "&Abort");

    QTest::keyClick(&form, Qt::Key_Escape); // Esc neither closes nor aborts a batch
    EXPECT_TRUE(form.isVisible());
    form.actF8->trigger(); // F8 closes only outside a batch
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(Batch.AbortRequested);

    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Batch.AbortRequested);
    EXPECT_TRUE(form.tmAbort->isActive());
    // Called directly, as a timeout would call it: it escalates to ForceAbort and stops the timer.
    form.tmAbortTimer();
    EXPECT_TRUE(Batch.ForceAbort);
    EXPECT_FALSE(form.tmAbort->isActive());

    Batch = TBatchState();
    form.ShowView();
    form.actF8->trigger();
    EXPECT_FALSE(form.isVisible());
    form.ShowView();
    QTest::keyClick(&form, Qt::Key_Escape); // idle, Esc closes it like the other windows
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(Batch.AbortRequested);
}

// A 500-character name stays whole in the label, and the window stays at most 1000 pixels wide.
// SetStatusColor with 0x00000090 gives red 0x90, so the lowest byte is red.
TEST_F(FormProgress, LongFileNamesKeepTheirWholeText)
{
    TFormProgress form;
    const QString name = "/media/" + QString(500, u'x') + ".webm";
    form.SetInputFile(name);
    form.SetOutputFile(name);
    form.ShowView();
    EXPECT_EQ(form.lblInputFile->text(), name);
    EXPECT_LE(form.width(), 1000); // a long name does not widen the window
    form.SetStatusColor(0x00000090);
    EXPECT_EQ(form.lblStatus->palette().color(QPalette::WindowText), QColor(0x90, 0, 0));
    form.SetStatusColor(clWindowText); // a system colour is resolved, not read as dark red
    EXPECT_EQ(form.lblStatus->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// --- A batch's files one after the other -----------------------------------------------------

// Between two files the window, its title and the main caption speak of the next file only:
// its names, 0 %, no figures of the file before, "(2 / 3)".
TEST_F(FormProgress, ANewFileShowsOnlyItselfUntilItsFirstLine)
{
    // TBatch converts three files while this form is its progress window; the host, error and
    // message windows and the pump are the test's own. At each file's analysis step, the test
    // records what the labels hold and what was last painted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitAppParams(AppParams);
    TFormProgress form;
    QString mainCaption;
    QObject::connect(&form, &TFormProgress::MainCaptionChanged,
                     [&](const QString &t) { mainCaption = t; });
    test::TFakeHost host;
    test::TFakeErrors errors;
    test::TFakeMessages messages;
    test::TNoPump pump;
    // The form is passed as the batch's progress window; the pump keeps the batch's event
    // processing from painting anything.
    TBatchWindows windows{host, form, errors, messages, &pump};
    test::TListRows rows;
    for (const char *name : {"a.wav", "b.wav", "c.wav"})
        rows.Add(dir.filePath(name));
    TMainSettings settings;
    settings.OutDirMode = 4;
    settings.OutDir = dir.filePath("out");
    settings.OutputFormat = ofMP3;
    settings.AudioBitrate = "64";
    settings.TagSettings = 2;
    AppParams.ffmpeg = test::ffmpegPath();
    AppParams.MediaInfoDll.clear();

    // The analysis blocks the event loop: the screen shows only what the window painted.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    PaintedValues painted;
    painted.Watch({form.lblInputFile, form.lblOutputFile, form.lblStatus, form.lblTime,
                   form.lblSize, form.lblBitrate, form.lblSpeed, form.pbFile});

    struct Seen {
        QString input, output, status, time, size, bitrate, speed, title, appTitle, mainCaption;
        int position;
    };
    std::vector<Seen> atStart, paintedAtStart; // what each file's analysis saw, and the screen
    TBatchEnv env;
    // Waiting does nothing, so the batch runs straight through.
    env.Wait = [](int) {};
    env.Analyze = [&](const QString &, const QString &, TVideoFileInfo &info) {
        info.Seconds = 1;
        atStart.push_back({form.lblInputFile->text(), form.lblOutputFile->text(),
                           form.lblStatus->text(), form.lblTime->text(), form.lblSize->text(),
                           form.lblBitrate->text(), form.lblSpeed->text(), form.windowTitle(),
                           form.AppTitle(), mainCaption, form.pbFile->Position()});
        // An emptied figure has no room left: the panel painted over its place.
        const auto p = [&](QWidget *w) {
            return w->width() > 0 ? painted.painted.value(w) : QString();
        };
        paintedAtStart.push_back({p(form.lblInputFile), p(form.lblOutputFile), p(form.lblStatus),
                                  p(form.lblTime), p(form.lblSize), p(form.lblBitrate),
                                  p(form.lblSpeed), form.windowTitle(), form.AppTitle(),
                                  mainCaption, p(form.pbFile).toInt()});
    };
    // Writes encoded audio to the output path (the last argument), then reports one line at 1 s of
    // a 1 s file, so conev reaches 100 % before the next file starts. Exit code 0.
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        test::WriteBytes(args.last(), test::encodedMedia("mp3"));
        lines->append("size=      10kB time=00:00:01.00 bitrate=  64.0kbits/s speed=50x");
        Batch.CurrentDurationSec = 1;
        form.conev(0, lines->last());
        return 0u;
    };
    ToolOutput.clear();
    // Cleared so only the explicit conev call inside Run handles the line.
    ConsoleLineHandler = nullptr;
    EXPECT_EQ(TBatch(rows, settings, windows, env).actConvertExecute(), TBatchEnd::Completed);
    ASSERT_EQ(atStart.size(), 3u);
    ASSERT_EQ(paintedAtStart.size(), 3u);
    // n runs from 2 to 5, so i = n / 2 covers the second and third files, the ones that follow
    // another file. Even n checks the values set, odd n the values painted; e.g. n 3 reads
    // paintedAtStart[1] with k "2".
    for (std::size_t n = 2; n < 2 * atStart.size(); ++n) {
        const std::size_t i = n / 2;
        const Seen &s = n % 2 ? paintedAtStart[i] : atStart[i];
        SCOPED_TRACE(n % 2 ? "painted" : "set");
        const QString k = QString::number(i + 1);
        EXPECT_EQ(s.input, rows.rows[i].FullFileName) << i;
        EXPECT_TRUE(s.output.isEmpty()) << s.output.toStdString();
        EXPECT_EQ(s.status, AppStrings.Main.PleaseWait);
        for (const QString &figure : {s.time, s.size, s.bitrate, s.speed})
            EXPECT_TRUE(figure.isEmpty()) << i << " " << figure.toStdString();
        EXPECT_EQ(s.position, 0);
        EXPECT_EQ(s.title, "Progress: 0% (" + k + " / 3)");
        EXPECT_EQ(s.appTitle, "(" + k + "/3) 0 % - Kelvara");
        EXPECT_EQ(s.mainCaption, s.appTitle);
    }
    // Puts the form back to idle and resets AppParams, undoing what the batch changed.
    ShowProgressIdle(form);
    InitAppParams(AppParams);
}

// A file ends with its bar where the encoder left it: full when converted, where it stopped when
// the encoder failed, empty when it wrote nothing.
TEST_F(FormProgress, AFailedFileKeepsItsBarWhereItEnded)
{
    // Every file lasts 8 s. whole.wav ends at 8 s with exit 0, giving an empty status and a full
    // bar. stopped.wav stops at 1.90 s with exit 1, giving "Error (1)" and 25. nothing.wav writes
    // an empty file and no line, giving "Error" and 0.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitAppParams(AppParams);
    TFormProgress form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    PaintedValues painted;
    painted.Watch({form.pbFile});

    const struct {
        const char *Name, *Line; // the encoder's last line, if any
        unsigned Exit;
        const char *Status;
        int Bar;
    } files[] = {
        {"whole.wav", "size=       0kB time=00:00:08.00 bitrate=  64.0kbits/s speed=50x", 0, "",
         100},
        {"stopped.wav", "size=       0kB time=00:00:01.90 bitrate=  64.0kbits/s speed=50x", 1,
         "Error (1)", 25},
        {"nothing.wav", nullptr, 0, "Error", 0},
    };
    // The row's status is the last thing of a file; the bar as painted then.
    struct Rows : test::TListRows {
        std::function<void(const QString &)> Seen;
        // Calls the base first, then records the status together with the bar's last painted
        // position at that moment.
        void SetStatus(int i, const QString &t) override
        {
            TListRows::SetStatus(i, t);
            Seen(t);
        }
    } rows;
    QStringList statuses;
    std::vector<int> bars;
    rows.Seen = [&](const QString &t) {
        statuses << t;
        bars.push_back(painted.painted.value(form.pbFile).toInt());
    };
    for (const auto &f : files)
        rows.Add(dir.filePath(f.Name));
    TMainSettings settings;
    settings.OutDirMode = 4;
    settings.OutDir = dir.filePath("out");
    settings.OutputFormat = ofMP3;
    settings.AudioBitrate = "64";
    settings.TagSettings = 2;
    AppParams.ffmpeg = test::ffmpegPath();
    AppParams.MediaInfoDll.clear();
    test::TFakeHost host;
    test::TFakeErrors errors;
    test::TFakeMessages messages;
    test::TNoPump pump;
    TBatchWindows windows{host, form, errors, messages, &pump};
    TBatchEnv env;
    env.Wait = [](int) {};
    // Every file is reported as 8 seconds long.
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &info) { info.Seconds = 8; };
    int run = 0;
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        // Run is called once per file in list order, so the counter picks that file's case.
        const auto &f = files[run++];
        // A converted file is real audio: only what reads back whole is published.
        if (f.Line)
            test::WriteEncoded(args.last());
        else
            test::WriteBytes(args.last(), "");
        Batch.CurrentDurationSec = 8;
        if (f.Line) {
            lines->append(f.Line);
            form.conev(0, lines->last());
        }
        // This exit code, together with what was written, decides the file's status.
        return f.Exit;
    };
    ToolOutput.clear();
    ConsoleLineHandler = nullptr;
    TBatch(rows, settings, windows, env).actConvertExecute();
    // Exactly one status must arrive per file.
    ASSERT_EQ(statuses.size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        EXPECT_EQ(statuses[i], files[i].Status) << files[i].Name;
        EXPECT_EQ(bars[i], files[i].Bar) << files[i].Name;
    }
    ClearErrorLog();
    ShowProgressIdle(form);
    InitAppParams(AppParams);
}

// The window shows where the keyboard is, and Abort has its key in either language: the
// language file's own letter, else the first free one.
TEST_F(FormProgress, AbortByKeyAndTheFocusShown)
{
    // Runs in English, then in German. Each pass shows a new form during a batch and checks that
    // Abort has the focus, that its accelerator letter is A, that the checkbox uses another
    // letter, and that Alt+A requests an abort.
    for (const bool german : {false, true}) {
        if (german) {
            ASSERT_TRUE(AppStrings.LoadFromFile(KELVARA_SOURCE_DIR "/app/lang/German.ini"));
        }
        TFormProgress form;
        Batch = TBatchState();
        Batch.ConversionRunning = true;
        form.SetLang();
        form.ShowView();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_TRUE(form.btnAbort->hasFocus()) << german;
        const QString text = form.btnAbort->text();
        const qsizetype at = text.indexOf(u'&');
        ASSERT_GE(at, 0) << text.toStdString();
        EXPECT_EQ(text.at(at + 1), u'A') << text.toStdString();
        const QString box = form.chCloseAfterConversion->text();
        ASSERT_TRUE(box.contains(u'&')) << box.toStdString();
        // A shared key would make Alt+A ambiguous between the box and the button.
        EXPECT_NE(box.at(box.indexOf(u'&') + 1).toLower(), u'a'); // no key shared with Abort
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        // qWaitFor keeps processing events until AbortRequested turns true or its timeout ends.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return Batch.AbortRequested; })); // the button's click shows before it acts
        // Clears the batch and the strings for the next pass; SetLang runs while idle, before
        // English is restored.
        Batch = TBatchState();
        form.SetLang();
        AppStrings.SetEN();
    }
}
