#include "ui/Progress.h"

#include "engine/ConRun.h"
#include "foundation/Colors.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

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
    static void reset()
    {
        Batch = TBatchState();
        ToolOutput.clear();
        AppParams.IniName.clear();
        AppStrings.SetEN();
    }
};

} // namespace

TEST_F(FormProgress, IsCreatedIdleWithItsTextsAndParts)
{
    TFormProgress form;
    EXPECT_EQ(form.windowTitle(), "Conversion");
    EXPECT_EQ(form.actAbort->text(), "Close");
    EXPECT_EQ(form.btnAbort->text(), "Close");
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
    EXPECT_EQ(form.minimumHeight(), form.maximumHeight());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    for (const char *name :
         {"pnMain", "lblStatus", "lblInputFile", "lblOutputFile", "lblTime", "lblSize",
          "lblBitrate", "lblSpeed", "pbFile", "chCloseAfterConversion", "btnAbort"})
        EXPECT_NE(form.findChild<QWidget *>(name), nullptr) << name;
}

TEST_F(FormProgress, LoadSettingsReadsWidthAndCloseBoxWhenTheIniExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppParams.IniName = dir.filePath("Kelvara.ini");
    {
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
    Batch.ConversionRunning = true;
    Batch.ConvertFileNo = 3;
    Batch.ConvertFileCount = 10;
    Batch.CurrentDurationSec = 120;
    ToolOutput = {"Input #0",
                  "size=    1024kB time=00:00:30.00 bitrate= 279.6kbits/s speed=12.3x    ",
                  "[mp3 @ 0x1] a warning"};
    form.conev(0, ToolOutput.last());
    EXPECT_EQ(pump.calls, 1);
    EXPECT_EQ(form.pbFile->Position(), 25);
    EXPECT_EQ(form.lblStatus->text(), "Converting file: 3 / 10  ::::  Complete: 25 %");
    EXPECT_EQ(form.windowTitle(), "Progress: 25% (3 / 10)");
    EXPECT_EQ(form.lblTime->text(), "00:00:30.00 / 00:02:00");
    EXPECT_EQ(form.lblSize->text(), "1.00 MB");
    EXPECT_EQ(form.lblBitrate->text(), "279.6 kbits/s");
    EXPECT_EQ(form.lblSpeed->text(), "12.3x");
    ASSERT_EQ(title.count(), 1);
    EXPECT_EQ(title.at(0).at(0).toString(), "(3/10) 25 % - Kelvara");
    EXPECT_EQ(form.AppTitle(), "(3/10) 25 % - Kelvara");
    ASSERT_EQ(mainCaption.count(), 1);
    EXPECT_EQ(mainCaption.at(0).at(0).toString(), "(3/10) 25 % - Kelvara");

    form.ClearStats();
    EXPECT_TRUE(form.lblTime->text().isEmpty() && form.lblSize->text().isEmpty() &&
                form.lblBitrate->text().isEmpty() && form.lblSpeed->text().isEmpty());
}

// What the value labels and the bar showed when they were last painted: a label's text, or
// "(cut)" where it was painted narrower than its text; the bar's position.
class PaintedValues : public QObject
{
  public:
    QHash<QObject *, QString> painted;
    void Watch(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            w->installEventFilter(this);
    }

  protected:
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
    CountingPump pump;
    TFormProgress form(nullptr, &pump);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    PaintedValues seen;
    seen.Watch(
        {form.lblStatus, form.lblTime, form.lblSize, form.lblBitrate, form.lblSpeed, form.pbFile});
    Batch.ConversionRunning = true;
    Batch.ConvertFileNo = 2;
    Batch.ConvertFileCount = 3;
    Batch.CurrentDurationSec = 90;
    form.SetStatus("Please wait...");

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
        for (QLabel *label :
             {form.lblStatus, form.lblTime, form.lblSize, form.lblBitrate, form.lblSpeed})
            EXPECT_EQ(seen.painted.value(label).toStdString(), label->text().toStdString())
                << label->objectName().toStdString();
        EXPECT_EQ(seen.painted.value(form.pbFile).toStdString(), std::to_string(l.Bar));
    }
    EXPECT_EQ(pump.calls, 4);
}

TEST_F(FormProgress, AbortButtonHidesTheWindowWhenNoBatchRuns)
{
    TFormProgress form;
    form.ShowView();
    ASSERT_TRUE(form.ViewVisible());
    QTest::mouseClick(form.btnAbort, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(Batch.AbortRequested);
}

// The button's text follows the language and the state: Close while idle, Abort in a batch.
TEST_F(FormProgress, ALanguageStepKeepsTheIdleButtonClose)
{
    TFormProgress form;
    ASSERT_TRUE(AppStrings.LoadFromFile(KELVARA_SOURCE_DIR "/app/lang/German.ini"));
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(form.windowTitle(), AppStrings.Progress.Caption);
    Batch.ConversionRunning = true;
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), "Abbrechen");
    Batch.ConversionRunning = false;
    AppStrings.SetEN();
    form.SetLang();
    EXPECT_EQ(form.btnAbort->text(), "Close");
}

TEST_F(FormProgress, ClosingDuringABatchAbortsAndHides)
{
    TFormProgress form;
    form.ShowView();
    Batch.ConversionRunning = true;
    form.SetAbortText("Abort");
    EXPECT_EQ(form.btnAbort->text(), "Abort");

    QTest::keyClick(&form, Qt::Key_Escape); // Esc neither closes nor aborts a batch
    EXPECT_TRUE(form.isVisible());
    form.actF8->trigger(); // F8 closes only outside a batch
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(Batch.AbortRequested);

    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Batch.AbortRequested);
    EXPECT_TRUE(form.tmAbort->isActive());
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

TEST_F(FormProgress, LongFileNamesKeepTheirWholeText)
{
    TFormProgress form;
    const QString name = "/media/" + QString(500, u'x') + ".webm";
    form.SetInputFile(name);
    form.SetOutputFile(name);
    form.ShowView();
    EXPECT_EQ(form.lblInputFile->text(), name);
    EXPECT_LE(form.width(), 1000); // a long name does not widen the window
    form.SetStatusColor(0x000000FF);
    EXPECT_EQ(form.lblStatus->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    form.SetStatusColor(clBtnFace); // a system colour is resolved, not read as dark red
    EXPECT_EQ(form.lblStatus->palette().color(QPalette::WindowText), QColor(0xF0, 0xF0, 0xF0));
}
