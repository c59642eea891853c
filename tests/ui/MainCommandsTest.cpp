/*
 * Drives the main window through its commands and checks what the user would see: going into the
 * tray and back, stay-on-top, exporting a shell script, saving a file list, opening folders and
 * web links, folding the settings column, the keys of the secondary windows, and stopping tools.
 * Every test builds a TFormMain on the fixture's temporary directory, most of them through
 * newForm, which attaches a TFakeTrayIcon and collects warnings. The fixture installs a
 * CommandsOpener, so desktop requests are only recorded. It also puts back the global AppParams,
 * batch flags and StayOnTop after each test, because the tests change them directly. Tests whose
 * names end in RealTool run external media tools or a shell.
 */
#include "ui/MainCommands.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/tools/ConRun.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "platform/Shell.h"
#include "tests/support/Media.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/Progress.h"
#include "ui/SettingsColumn.h"
#include "ui/TagLibraryPicture.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// What the desktop was asked to open or show.
struct TOpened {
    // Urls gets each address passed to OpenUrl and Items each file passed to ShowItem, in call
    // order. Tests reset the whole struct with opened = {} between cases.
    QStringList Urls, Items;
    bool Fail = false; // as where no browser can be started
};
// Records desktop requests in a TOpened owned by the fixture and does nothing else with them.
// OpenUrl reports failure while Fail is set, and ShowItem reports success every time.
class CommandsOpener : public platform::Opener
{
  public:
    // Only a reference is held, so the TOpened must outlive this opener. TearDown puts the
    // previous opener back, which ends that use of the fixture's member.
    explicit CommandsOpener(TOpened &opened) : FOpened(opened) {}
    bool OpenUrl(const QUrl &url) override
    {
        FOpened.Urls << url.toString();
        return !FOpened.Fail;
    }
    bool ShowItem(const QString &fileName) override
    {
        FOpened.Items << fileName;
        return true;
    }

  private:
    TOpened &FOpened;
};

// Builds a grid row from a path without touching the disk. FileName and Directory come from
// QFileInfo's splitting of the string, so "/m/a.webm" gives "a.webm" and "/m". Such rows are
// appended straight to the model, bypassing the file adder.
TFileRow commandsRow(const QString &file)
{
    TFileRow r;
    r.FullFileName = file;
    r.FileName = QFileInfo(file).fileName();
    r.Directory = QFileInfo(file).path();
    return r;
}

class MainCommands : public ::testing::Test
{
  protected:
    // If the temporary directory could not be made, the fatal assertion ends SetUp and gtest skips
    // the test body. Otherwise AppParams is copied before any test changes it, and the recording
    // opener is installed, keeping the one it replaces.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = AppParams;
        previousOpener = platform::SetOpener(std::make_unique<CommandsOpener>(opened));
    }
    // Undoes the global state these tests change: the opener first, then the batch flags and
    // StayOnTop that some tests leave set, then AppParams. ToolSettings, ConsoleLineHandler and
    // AppStrings are not touched here, so the tests that change them put them back themselves.
    void TearDown() override
    {
        platform::SetOpener(std::move(previousOpener));
        Batch.ConversionRunning = false;
        Batch.AbortRequested = false;
        StayOnTop = false;
        AppParams = saved;
    }
    // A window with a fake tray, shown and active, its warnings collected.
    std::unique_ptr<TFormMain> newForm(bool trayAvailable = true)
    {
        // The window is rooted at the temporary directory, so the Kelvara.ini the tests write
        // there is what it starts from, and what it saves on exit lands there too.
        auto form = std::make_unique<TFormMain>(dir.path());
        auto tray = std::make_unique<TFakeTrayIcon>(trayAvailable);
        // Only a raw pointer is kept while the form takes ownership of the tray. fakeTray is
        // therefore valid only while the returned form lives, and each call replaces it.
        fakeTray = tray.get();
        form->SetTrayIcon(std::move(tray));
        // Warnings are stored as caption, a bar, then text. This is the form the expected lists
        // compare against, for example a caption of Warning before the directory message.
        form->Commands().Warn = [this](const QString &text, const QString &caption) {
            warnings << caption + u'|' + text;
        };
        form->show();
        form->activateWindow();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that
        // returns a value. A window that never becomes active is reported, but the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    QTemporaryDir dir;
    // Copy of AppParams taken in SetUp and written back in TearDown.
    TAppParams saved;
    TOpened opened;
    std::unique_ptr<platform::Opener> previousOpener;
    // Points into the form most recently made by newForm, and is null until the first call.
    TFakeTrayIcon *fakeTray = nullptr;
    QStringList warnings;
};

// --- Tray --------------------------------------------------------------------------------

TEST_F(MainCommands, MinimizeToTrayHidesOnlyTheMainWindowOnceTheIconShows)
{
    auto form = newForm();
    // Creates the Errors, Progress and Options windows, which must exist before FormErrors() is
    // shown.
    form->CreateSecondaryForms();
    form->FormErrors()->show();
    EXPECT_EQ(fakeTray->ToolTip, "Kelvara");
    EXPECT_EQ(fakeTray->Menu, form->popTi);
    // Shift+Ctrl+M minimises to the tray. With a tray available, the main window is hidden rather
    // than minimised, while other windows keep their state.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(fakeTray->Visible());
    EXPECT_TRUE(form->FormErrors()->isVisible()); // the other windows stay as they are
    // The show/hide action's caption changes to name what it would do next.
    EXPECT_EQ(form->actShowHideMainWindow->text(), AppStrings.Main.actShowMainWindow);

    // Clicking the icon shows the window at once, but the icon is expected to go only after the
    // window is actually on screen, hence the wait.
    fakeTray->Click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fakeTray->Visible(); })); // once the window is seen
    EXPECT_EQ(form->actShowHideMainWindow->text(), AppStrings.Main.actMinimizeToTray);
}

// The program is never left without a window on the screen or an icon in the tray: with no
// tray the window is only minimised; restored from outside, a tray started, hidden into it;
// the icon's click brings it back, and the icon goes only once the window is seen, even when
// the window manager keeps it minimised at first.
TEST_F(MainCommands, TheWindowOrTheIconIsAlwaysThere)
{
    auto form = newForm(false);
    // The rule checked at each step: the main window is on screen, or the tray icon is visible.
    const auto reachable = [&] { return form->MainOnScreen() || fakeTray->Visible(); };
    // With no tray the same key only minimises, so the window stays reachable from the task bar.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(form->isMinimized());
    EXPECT_FALSE(fakeTray->Visible());
    form->setWindowState(Qt::WindowNoState); // the window manager's task bar restores it
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    fakeTray->SetAvailable(true); // a tray starts

    // In the first pass the window comes back normally. In the second, the window manager maps it
    // minimised after the click anyway, so the icon must stay and a second click must bring the
    // window up.
    for (const bool keptMinimised : {false, true}) {
        form->actMinimizeToTray->trigger();
        EXPECT_FALSE(form->isVisible()) << keptMinimised;
        EXPECT_TRUE(fakeTray->Visible()) << keptMinimised;
        QCoreApplication::processEvents(); // a while in the tray
        fakeTray->Click();
        EXPECT_TRUE(form->isVisible()) << keptMinimised;
        EXPECT_FALSE(form->isMinimized()) << keptMinimised;
        if (keptMinimised) {
            form->setWindowState(Qt::WindowMinimized); // mapped as an icon after all
            QCoreApplication::processEvents();
            EXPECT_TRUE(fakeTray->Visible());
            EXPECT_TRUE(reachable());
            fakeTray->Click(); // shown, but not seen: brought up
            EXPECT_FALSE(form->isMinimized());
        }
        // In both passes the icon goes only once the window is really on screen, and the action's
        // caption returns to the minimise text.
        EXPECT_TRUE(reachable()) << keptMinimised;
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->MainOnScreen(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fakeTray->Visible(); }));
        EXPECT_EQ(form->actShowHideMainWindow->text(), AppStrings.Main.actMinimizeToTray);
    }
}

// A tray host that goes away (a panel that exits or restarts) while the window is in the tray
// takes the icon with it: the window comes back, a batch's progress window with it; the
// Options window goes into the tray with the main one.
TEST_F(MainCommands, TheWindowComesBackWhenTheTrayHostGoes)
{
    // Runs once without and once with a batch, with a fresh form each pass so nothing from the
    // first pass carries over.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch);
        auto form = newForm();
        form->CreateSecondaryForms();
        form->FormOptions()->show();
        Batch.ConversionRunning = batch;
        if (batch) {
            // Puts the window in the batch state: flag set, controls disabled, progress window
            // shown.
            form->DisableAll();
            form->FormProgress()->show();
        }
        form->actMinimizeToTray->trigger();
        ASSERT_FALSE(form->isVisible());
        // Options and Progress go into the tray together with the main window.
        EXPECT_FALSE(form->FormOptions()->isVisible());
        EXPECT_FALSE(form->FormProgress()->isVisible());
        // The window still being hidden after 1.2 s shows that the icon is not dropped on its own
        // while the host remains.
        QTest::qWait(1200); // a while in the tray, the host there: the icon stays
        EXPECT_FALSE(form->isVisible());
        // The tray host disappears. qWaitFor allows up to 10 s for the main window to reappear.
        fakeTray->SetAvailable(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 10000));
        // The progress window returns only in the batch pass, and losing the tray never requests
        // an abort.
        EXPECT_EQ(form->FormProgress()->isVisible(), batch);
        EXPECT_FALSE(Batch.AbortRequested);
        Batch.ConversionRunning = false;
    }
}

// A progress window minimised during a batch comes back with the main window, which the batch
// keeps disabled; the next batch never starts it minimised.
TEST_F(MainCommands, AMinimisedProgressWindowComesBackWithTheMainWindow)
{
    auto form = newForm();
    form->CreateSecondaryForms();
    TFormProgress &progress = *form->FormProgress();
    Batch.ConversionRunning = true;
    form->DisableAll();
    // ShowView brings the progress window up for the batch.
    progress.ShowView();
    // Restored, or shown again from the tray, where it was while the progress window went
    // down alone.
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored);
        // Hidden pass: the main window is in the tray when the progress window is minimised alone.
        if (!restored)
            form->hide();
        progress.showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(progress.isMinimized());
        if (restored) {
            // Restored pass: the main window is minimised and then restored, as a task bar would
            // do.
            form->showMinimized();
            QApplication::processEvents();
            form->showNormal();
        } else {
            // Clearing and then setting the active window makes the return from the tray an
            // activation the windows can observe.
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
            form->show();
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
        }
        // Either way the progress window must come out of its minimised state and be visible.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !progress.isMinimized(); }));
        EXPECT_TRUE(progress.isVisible());
    }
    // A progress window left minimised is shown normal again by the next HideView and ShowView, so
    // a later batch does not start with it minimised.
    progress.showMinimized();
    progress.HideView();
    progress.ShowView();
    EXPECT_FALSE(progress.isMinimized());
    Batch.ConversionRunning = false;
}

TEST_F(MainCommands, AProgressWindowMinimisedWhileTheMainWindowIsActiveTakesItDownToo)
{
    // Restoring an already active window changes nothing a window could hear: the pair goes
    // down as one, and the main window's restore brings both back.
    auto form = newForm();
    // Same batch state as the test above, but with the main window active when the progress window
    // is minimised.
    form->CreateSecondaryForms();
    TFormProgress &progress = *form->FormProgress();
    Batch.ConversionRunning = true;
    form->DisableAll();
    form->show();
    QApplication::setActiveWindow(form.get());
    progress.ShowView();
    // During a batch, minimising the progress window while the main window is active is expected
    // to take the main window down as well.
    progress.showMinimized();
    // The window manager hands the focus on to the main window as the progress window goes:
    // that activation finds both going down and brings neither back.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    // The short wait lets queued window-state changes run before the states are checked.
    QTest::qWait(50);
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(progress.isMinimized());
    // Restoring the main window alone must also bring the progress window back.
    form->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress.isMinimized(); }));
    EXPECT_TRUE(progress.isVisible());
    // After the batch, a minimised progress window is the user's own choice.
    Batch.ConversionRunning = false;
    // With no batch running, the same minimise leaves the main window as it was.
    progress.showMinimized();
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(MainCommands, WithoutATrayTheWindowIsMinimisedNeverHidden)
{
    auto form = newForm(false);
    // No tray, so the key leaves the window visible, only minimised, and no icon appears.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(fakeTray->Visible());
    // Show/hide on that minimised window, still with no tray, does not hide it either.
    form->actShowHideMainWindow->trigger();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainCommands, ShowHideDuringABatchBringsBackTheProgressWindowWithoutAborting)
{
    auto form = newForm();
    form->CreateSecondaryForms();
    Batch.ConversionRunning = true;
    form->DisableAll();
    form->FormProgress()->show();
    // During a batch, show/hide hides both windows and puts up the icon.
    form->actShowHideMainWindow->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->FormProgress()->isVisible());
    EXPECT_FALSE(Batch.AbortRequested); // hidden, not closed
    EXPECT_TRUE(fakeTray->Visible());

    fakeTray->Click(); // still on during the batch
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->FormProgress()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fakeTray->Visible(); }));
    // The exit action stays disabled after the return from the tray, since the batch still holds
    // its lock.
    EXPECT_FALSE(form->actExit->isEnabled()); // the lock of the batch holds
}

TEST_F(MainCommands, TheTraysExitSavesAndCloses)
{
    auto form = newForm();
    form->actMinimizeToTray->trigger();
    ASSERT_TRUE(fakeTray->Visible());
    // The last item of the tray menu popTi is expected to be the same action as the window's Exit.
    QAction *exit = form->popTi->actions().last();
    ASSERT_EQ(exit, form->actExit);
    exit->trigger();
    // Exiting from the tray closes the form, removes the icon and writes the settings file into
    // the form's directory.
    EXPECT_TRUE(form->IsClosed());
    EXPECT_FALSE(fakeTray->Visible());
    EXPECT_TRUE(QFile::exists(dir.filePath("Kelvara.ini")));
}

// --- Stay on top -------------------------------------------------------------------------

TEST_F(MainCommands, StayOnTopTwiceLeavesTheMainWindowNormalAndTheOthersOnTop)
{
    auto form = newForm();
    form->CreateSecondaryForms();
    form->FormErrors()->show();
    // A known geometry, so the test can check that toggling the flags leaves position and size
    // alone. In Qt, changing window flags hides the widget, which is why visibility is checked as
    // well.
    form->setGeometry(40, 50, 900, 600);
    QCoreApplication::processEvents();
    const QRect before = form->geometry();

    // The action, the global StayOnTop, the window hint and the toolbar button all follow one
    // another.
    form->actStayOnTop->trigger();
    EXPECT_TRUE(StayOnTop);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form->actStayOnTop->isChecked());
    EXPECT_TRUE(form->btnStayOnTop->isChecked());
    form->actStayOnTop->trigger();
    EXPECT_FALSE(StayOnTop);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form->btnStayOnTop->isChecked());
    // The secondary windows keep the stay-on-top hint whatever the main window's setting.
    for (QWidget *w :
         {static_cast<QWidget *>(form->FormErrors()), static_cast<QWidget *>(form->FormProgress()),
          static_cast<QWidget *>(form->FormOptions())})
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            << w->objectName().toStdString();
    EXPECT_TRUE(form->FormErrors()->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), before);

    // The same round trip from a maximised window must leave it maximised.
    form->showMaximized();
    QCoreApplication::processEvents();
    form->actStayOnTop->trigger();
    form->actStayOnTop->trigger();
    EXPECT_TRUE(form->isMaximized());
}

// --- Save BAT ----------------------------------------------------------------------------

TEST_F(MainCommands, TheExportedScriptConvertsANastyNameAndRunsNothingElseRealTool)
{
    const QString media = dir.filePath("media");
    QDir().mkpath(media);
    // The input name holds a quote, command substitutions, backticks and a semicolon. If the
    // script did not quote the name correctly, running it would create files named P1 or P2.
    const QString in = media + QStringLiteral("/it's $(touch P1) `touch P2`; x.webm");
    // The clip is written as Opus. The duration check below expects the result to be longer than
    // half a second.
    ASSERT_TRUE(kelvara::test::makeMedia(in, 1, {"-c:a", "libopus"}));
    auto form = newForm();
    form->Grid()->Adder().AddFiles({in});
    ASSERT_EQ(form->Rows()->RowCount(), 1);
    // Index 4 of the output-folder mode, together with the folder typed into cbOutDir, is what
    // puts the mp3 into out in this test.
    form->cbOutDirMode->setCurrentIndex(4);
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    form->cbOutDir->setEditText(out);

    const QString script = dir.filePath("run.sh");
    TSaveAsk asked;
    // Replaces the save dialog: it records what was asked and answers with the script path.
    form->Commands().AskSaveName = [&](const TSaveAsk &ask) {
        asked = ask;
        return script;
    };
    form->actSaveBAT->trigger();
    // The export asks for a .sh name in the last used folder, with a shell-script filter.
    EXPECT_EQ(asked.Suffix, "sh");
    EXPECT_EQ(asked.StartDir, AppParams.LastDir);
    EXPECT_TRUE(asked.Filter.startsWith("Shell scripts")) << asked.Filter.toStdString();
    // The export runs in SaveBatMode and must leave that mode off afterwards.
    EXPECT_FALSE(Batch.SaveBatMode);
    ASSERT_TRUE(QFile::exists(script));
    // Exporting only writes the script; nothing has been converted yet.
    EXPECT_FALSE(QFile::exists(out + "/it's $(touch P1) `touch P2`; x.mp3")); // only written

    const QString work = dir.filePath("work");
    QDir().mkpath(work);
    // The script runs from an unrelated working directory with no standard input, so it cannot
    // depend on the current folder or wait for input.
    QProcess sh;
    sh.setWorkingDirectory(work);
    sh.setStandardInputFile(QProcess::nullDevice());
    sh.start("sh", {script});
    // Allows up to a minute for the conversion to finish.
    ASSERT_TRUE(sh.waitForFinished(60000));
    const QString mp3 = out + "/it's $(touch P1) `touch P2`; x.mp3";
    ASSERT_TRUE(QFile::exists(mp3)) << sh.readAllStandardError().toStdString();
    EXPECT_GT(kelvara::test::probeDuration(mp3), 0.5);
    // Neither injected command may have run in the working, media or temporary folder.
    for (const QString &d : {work, media, dir.path()})
        for (const char *p : {"P1", "P2"})
            EXPECT_FALSE(QFile::exists(d + u'/' + QLatin1String(p))) << p;
}

TEST_F(MainCommands, SaveBatModeEndsWithAnExportThatStopsAndACancelChangesNothing)
{
    const QString in = dir.filePath("a.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(in, 1, {"-c:a", "libopus"}));
    auto form = newForm();
    form->Grid()->Adder().AddFiles({in});
    // An empty name means the dialog was cancelled, so nothing may change, not even
    // Batch.BatFileName.
    form->Commands().AskSaveName = [](const TSaveAsk &) { return QString(); };
    Batch.BatFileName = "kept";
    form->actSaveBAT->trigger();
    EXPECT_EQ(Batch.BatFileName, "kept");

    form->Commands().AskSaveName = [&](const TSaveAsk &) { return dir.filePath("x.sh"); };
    // ToolSettings is global and TearDown does not restore it, so it is copied here and put back
    // after the trigger.
    const TToolSettings tools = ToolSettings;
    // Points the export at a missing encoder so its batch fails.
    ToolSettings.ffmpeg = dir.filePath("no-such-ffmpeg");
    ToolSettings.UseSystemTools = false;
    AppParams.ffmpeg = ToolSettings.ffmpeg;
    // The batch tells that the encoder is missing in a message box: answer it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(50);
    form->actSaveBAT->trigger();
    ToolSettings = tools;
    EXPECT_FALSE(Batch.SaveBatMode);
    // A failed export leaves no script behind and still ends SaveBatMode.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.sh")));
}

// --- Save file list ----------------------------------------------------------------------

TEST_F(MainCommands, TheSavedListHoldsEveryRowAndLoadsBackRealTool)
{
    const QString mkv = kelvara::test::sampleMedia(kelvara::test::Sample::MkvChapters);
    ASSERT_FALSE(mkv.isEmpty());
    const QString other = dir.filePath("b.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(other, 1, {"-c:a", "libopus"}));
    auto form = newForm();
    AppParams.SplitChapters = true;
    AppParams.FileAnalysis = faFull;
    // With chapter splitting and full analysis on, the chapter sample is listed as four rows and
    // the webm as one, five in all, as the file contents below confirm.
    AppParams.AcceptAllMediaFiles = true; // ".mkv" is not among the default inputs
    form->Grid()->Adder().AddFiles({mkv, other});
    ASSERT_EQ(form->Rows()->RowCount(), 5);

    const QString list = dir.filePath("files.lst");
    form->Commands().AskSaveName = [&](const TSaveAsk &ask) {
        EXPECT_EQ(ask.Suffix, "lst");
        return list;
    };
    // Called directly so its bool result can be checked.
    EXPECT_TRUE(form->Commands().actSaveFileListExecute());
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray m = mkv.toUtf8() + "\r\n";
    // The list holds each row's full file name, repeated for each chapter row, in UTF-8 with no
    // byte-order mark and CR LF after every line including the last.
    EXPECT_EQ(bytes, m + m + m + m + other.toUtf8() + "\r\n"); // no mark, CR LF after each
    EXPECT_TRUE(warnings.isEmpty());

    // A second form on the same directory loads the list back. Chapter splitting is off for it, so
    // each file need only be found on the list.
    TFormMain next(dir.path());
    AppParams.SplitChapters = false;
    AppParams.AcceptAllMediaFiles = true;
    next.LoadFileList(list);
    EXPECT_TRUE(next.Grid()->IsFileOnList(mkv));
    EXPECT_TRUE(next.Grid()->IsFileOnList(other));
}

TEST_F(MainCommands, AFailedSaveWarnsAndLeavesTheOldListWhole)
{
    auto form = newForm();
    // The second name holds a line break, which the save must not write.
    form->Grid()->Model().AppendRows({commandsRow("/m/a.webm"), commandsRow("/m/two\nlines.webm")});

    const QString ro = dir.filePath("ro");
    QDir().mkpath(ro);
    const QString list = ro + "/files.lst";
    {
        QFile old(list);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    // The folder is made read-only so that writing the list fails.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permissions do not stop root, so the failing half is checked only when the folder really is
    // not writable.
    const bool root = QFileInfo(ro).isWritable();
    if (!root) {
        // The failed save warns exactly once, naming the path, and the old file keeps its content
        // byte for byte.
        EXPECT_FALSE(form->Commands().SaveFileList(list));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(list));
        QFile old(list);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old\r\n");
    }
    // Write permission is restored so the second save can succeed.
    QFile::setPermissions(ro,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A name with a line break would come back as two wrong names: left out and reported.
    warnings.clear();
    EXPECT_TRUE(form->Commands().SaveFileList(list));
    QFile saved(list);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Only the first row is written. The second is left out and named in exactly one warning.
    EXPECT_EQ(saved.readAll(), "/m/a.webm\r\n");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("two\nlines")) << warnings[0].toStdString();
}

// --- Explore -----------------------------------------------------------------------------

TEST_F(MainCommands, ExploreShowsTheFileOpensItsFolderOrWarns)
{
    auto form = newForm();
    const QString there = dir.filePath("there");
    QDir().mkpath(there);
    // Creates an empty a.webm so that row 0 names a file that exists.
    QFile(there + "/a.webm").open(QIODevice::WriteOnly);
    const QString gone = dir.filePath("gone");
    form->Grid()->Model().AppendRows({commandsRow(there + "/a.webm"),
                                      commandsRow(there + "/deleted.webm"),
                                      commandsRow(gone + "/b.webm")});

    // Expected results for each chosen row. An existing file is shown in its folder. A missing
    // file in an existing folder opens that folder as a file URL. A missing folder gives one
    // warning, and no current row does nothing.
    struct TCase {
        int row;
        QStringList items, urls, warnings;
    } cases[] = {
        {0, {there + "/a.webm"}, {}, {}},
        {1, {}, {QUrl::fromLocalFile(there).toString()}, {}},
        {2, {}, {}, {"Warning|Directory \"" + gone + "\" does not exists!"}},
        {-1, {}, {}, {}},
    };
    for (const TCase &c : cases) {
        // Recorded requests and warnings are cleared so that each case sees only its own.
        opened = {};
        warnings.clear();
        form->ng->setCurrentIndex(c.row < 0 ? QModelIndex()
                                            : form->Grid()->Model().index(c.row, colFileName));
        form->Commands().actExploreDirectoryExecute();
        EXPECT_EQ(opened.Items, c.items) << c.row;
        EXPECT_EQ(opened.Urls, c.urls) << c.row;
        EXPECT_EQ(warnings, c.warnings) << c.row;
    }
}

// The grid menu's "Open directory" names the chosen row's folder, and with no row it is off and
// plain; the caption keeps naming the chosen file after Options (or any refresh) ran.
TEST_F(MainCommands, TheExploreItemAndTheCaptionFollowTheChosenRow)
{
    for (const bool german : {false, true}) {
        if (german) {
            // The second pass runs with the German strings, to check that captions come from the
            // loaded language.
            ASSERT_TRUE(AppStrings.LoadFromFile(KELVARA_SOURCE_DIR "/app/lang/German.ini"));
        }
        auto form = newForm();
        form->InitControls();
        EXPECT_FALSE(form->actExploreDirectory->isEnabled());
        // With no row chosen, the action is disabled and uses the plain caption, with no quotes,
        // and the title is the bare application title.
        EXPECT_EQ(form->actExploreDirectory->text(), AppStrings.Main.actExploreDirectoryNone);
        EXPECT_FALSE(form->actExploreDirectory->text().contains(u'"'));
        EXPECT_EQ(form->windowTitle(), AppTitleText());

        form->Grid()->Model().AppendRows({commandsRow("/m/a.webm")});
        form->ng->setCurrentIndex(form->Grid()->Model().index(0, colFileName));
        // Refreshes row 0's file info and the controls so that the action and the title pick up
        // the chosen row.
        form->ngUpdateRowFileInfo(0);
        form->InitControls();
        EXPECT_EQ(form->actExploreDirectory->text(),
                  FormatLangStr(AppStrings.Main.actExploreDirectory, "/m"));
        EXPECT_EQ(form->windowTitle(), AppTitleText() + " - /m/a.webm");
        form->CreateSecondaryForms();
        // Opening and closing Options runs a refresh, after which the title must still name the
        // chosen file.
        form->actShowOptions->trigger();
        form->FormOptions()->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), AppTitleText() + " - /m/a.webm") << german;
        // Switches back to English so the next pass and later tests start from the built-in
        // strings.
        AppStrings.SetEN();
    }
}

// --- Web links ---------------------------------------------------------------------------

TEST_F(MainCommands, WebLinksOpenTheirAddressesAndAnEmptyOneIsHidden)
{
    auto form = newForm();
    const TWebAddresses &w = WebAddresses();
    // The home page is an https address on the product's host.
    EXPECT_TRUE(w.HomePage.startsWith("https://" + AppStrings.ProductHost));
    // Help picks its guide from LanguageIni. German.ini gives the default guide, while polish.ini
    // and POLISH_2.ini, which differ in case and suffix, both give the Polish one.
    struct TCase {
        QAction *action;
        QString languageIni, address;
    } cases[] = {
        {form->actGoToHomePage, "", w.HomePage},
        {form->actGoToDonation, "", w.Donation},
        {form->actHelp, "German.ini", w.Guide},
        {form->actHelp, "polish.ini", w.GuidePolish},
        {form->actHelp, "POLISH_2.ini", w.GuidePolish},
    };
    for (const TCase &c : cases) {
        opened = {};
        AppParams.LanguageIni = c.languageIni;
        c.action->trigger();
        EXPECT_EQ(opened.Urls, QStringList{c.address}) << c.languageIni.toStdString();
    }
    // The service pages have no address by default: their actions and button are hidden.
    EXPECT_FALSE(form->actGoToFacebook->isVisible());
    EXPECT_FALSE(form->actGoToTwitter->isVisible());
    EXPECT_FALSE(form->btnFacebook->isVisible());
    EXPECT_TRUE(form->btnHomePage->isVisible());
    // OpenWebLink refuses addresses that are not web links, here the file and javascript schemes.
    EXPECT_FALSE(OpenWebLink("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebLink("javascript:alert(1)"));
}

// Where no program can open an address, a box over the window says so and holds the address,
// selectable, to be copied by hand.
TEST_F(MainCommands, ALinkNoProgramOpensShowsItsAddressToCopy)
{
    auto form = newForm();
    // Every open request now fails, as when no browser can be started.
    opened.Fail = true;
    AppParams.LanguageIni.clear();
    const TWebAddresses &w = WebAddresses();
    // Each case reaches a link a different way: a key, a button, a menu item and the tag library
    // picture.
    const struct {
        const char *How;
        std::function<void()> Click;
        QString Address;
    } cases[] = {
        {"F1", [&] { QTest::keyClick(form.get(), Qt::Key_F1); }, w.Guide},
        {"home page button", [&] { QTest::mouseClick(form->btnHomePage, Qt::LeftButton); },
         w.HomePage},
        {"donation item", [&] { form->actGoToDonation->trigger(); }, w.Donation},
        {"tag library picture", [&] { form->imgTagLibrary->OnClick(); }, w.TagLibrary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.How);
        // Each case starts from an active main window, because the previous case's box took the
        // focus.
        form->activateWindow(); // back from the last box
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QApplication::clipboard()->clear();
        QString text, copied;
        QWidget *owner = nullptr;
        Qt::TextInteractionFlags flags;
        // The box is modal, so c.Click() returns only after the box closes. A 10 ms timer runs
        // inside the box's event loop, inspects the box, copies the address from its label and
        // accepts it.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            owner = box->parentWidget();
            if (auto *label = box->findChild<QLabel *>("qt_msgbox_label")) {
                flags = label->textInteractionFlags();
                // The label holds a line break where the text has CR LF.
                const QString shown = QString(text).replace("\r\n", "\n");
                // Selects exactly the address within the shown text and copies it with Ctrl+C, as
                // a user would.
                label->setSelection(int(shown.indexOf(c.Address)), int(c.Address.size()));
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                copied = QApplication::clipboard()->text();
            }
            box->accept();
        });
        poll.start();
        c.Click();
        poll.stop();
        // QStringList::value returns an empty string for index -1, so if no URL was requested the
        // check fails instead of crashing.
        EXPECT_EQ(opened.Urls.value(opened.Urls.size() - 1), c.Address);
        // The box text is the fixed message, two CR LFs, then the address.
        EXPECT_EQ(text, "No program could open this address:\r\n\r\n" + c.Address);
        EXPECT_EQ(owner, form.get());
        EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
        EXPECT_EQ(copied, c.Address);
    }
}

// --- Settings column ---------------------------------------------------------------------

TEST_F(MainCommands, TheSettingsColumnCollapsesToItsStripAndComesBack)
{
    auto form = newForm();
    TSettingsColumn *column = form->SettingsColumn();
    // Activating the central layout applies pending geometry so widths can be read at once.
    const auto settle = [&] { form->centralWidget()->layout()->activate(); };
    // The Metadata panel is opened first; it lies outside the column, as the collapse-all check
    // shows.
    form->fpTag->SetExpanded(true);

    form->actShowHideSettingsPanel->trigger();
    settle();
    EXPECT_TRUE(SettingsPanelCollapsed);
    // Collapsed, the column narrows to a 26-pixel strip that shows only its button, whose tooltip
    // names the show action.
    EXPECT_EQ(form->pnNav->width(), 26);
    EXPECT_TRUE(form->spMain->isHidden());
    EXPECT_TRUE(column->btnShowSettingsPanel->isVisible());
    EXPECT_FALSE(column->tbNav->isVisible());
    EXPECT_FALSE(column->spbtnExpander->isVisible());
    EXPECT_FALSE(form->fpAudio->isVisible());
    EXPECT_EQ(column->btnShowSettingsPanel->toolTip(), AppStrings.Main.actShowSettingsPanel);

    // Shift+Ctrl+3: the column comes back with only Audio open. (The offscreen platform has no
    // keyboard layout to turn Shift+3 back into 3, so the action is triggered.)
    EXPECT_EQ(form->actPanels_ShowAudio->shortcut(), QKeySequence("Shift+Ctrl+3"));
    form->actPanels_ShowAudio->trigger();
    settle();
    EXPECT_FALSE(SettingsPanelCollapsed);
    EXPECT_EQ(form->pnNav->width(), column->ExpandedWidth());
    // When expanded, the column is at least 382 pixels wide.
    EXPECT_GE(form->pnNav->width(), 382);
    EXPECT_TRUE(form->fpAudio->isVisible());
    EXPECT_TRUE(form->fpAudio->Expanded());
    for (TQZNxFlipPanel *p : {form->fpOutput, form->fpProfile, form->fpAdditional})
        EXPECT_FALSE(p->Expanded());
    EXPECT_FALSE(column->btnShowSettingsPanel->isVisible());
    EXPECT_TRUE(column->spbtnExpander->isVisible());

    // Expand all and collapse all act only on the column's panels, leaving fpTag as it was.
    form->actPanelsExpand->trigger();
    EXPECT_TRUE(form->fpOutput->Expanded() && form->fpAdditional->Expanded());
    form->actPanelsCollapse->trigger();
    EXPECT_FALSE(form->fpOutput->Expanded() || form->fpAudio->Expanded());
    EXPECT_TRUE(form->fpTag->Expanded()); // the Metadata panel is not the column's

    // When KELVARA_SHOT_DIR is set, screenshots of the expanded and collapsed column are saved
    // there.
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty()) {
        form->actPanelsExpand->trigger();
        QCoreApplication::processEvents();
        form->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("column-expanded.png"));
        form->actShowHideSettingsPanel->trigger();
        QCoreApplication::processEvents();
        form->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("column-collapsed.png"));
    }
}

TEST_F(MainCommands, AStartWithTheColumnCollapsedCanExpandIt)
{
    QFile ini(dir.filePath("Kelvara.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // An ini that starts the column collapsed, with the window's geometry given as well.
    ini.write("[MAIN]\nLeft=10\nTop=20\nWidth=900\nHeight=600\nRightPanelCollapsed=1\n");
    ini.close();
    auto form = newForm();
    EXPECT_TRUE(SettingsPanelCollapsed);
    EXPECT_TRUE(form->SettingsColumn()->btnShowSettingsPanel->isVisible());
    // Clicking the strip's button opens the column again and its panels show.
    QTest::mouseClick(form->SettingsColumn()->btnShowSettingsPanel, Qt::LeftButton);
    EXPECT_FALSE(SettingsPanelCollapsed);
    EXPECT_TRUE(form->fpOutput->isVisible());
}

// --- Keys of the secondary windows -----------------------------------------------------

TEST_F(MainCommands, F8ShowsTheProgressWindowAndF11TogglesTheErrorLog)
{
    auto form = newForm();
    form->CreateSecondaryForms();
    // F8 shows the progress window, and F11 shows and then hides the error log. The main window is
    // made active before each key so the key reaches it.
    QTest::keyClick(form.get(), Qt::Key_F8);
    EXPECT_TRUE(form->FormProgress()->isVisible());
    form->FormProgress()->hide();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F11);
    EXPECT_TRUE(form->FormErrors()->isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F11);
    EXPECT_FALSE(form->FormErrors()->isVisible());
}

TEST_F(MainCommands, EscDuringARealBatchLeavesTheWindowOpenRealTool)
{
    const QString in = dir.filePath("song.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(in, 1, {"-c:a", "libopus"}));
    QFile ini(dir.filePath("Kelvara.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // EscExit=1 turns on Esc as an exit key. The test checks that pressing it mid-batch leaves the
    // window open.
    ini.write("[MAIN]\nLeft=10\nTop=20\nWidth=900\nHeight=600\nEscExit=1\n");
    ini.close();
    // The input file is passed to the constructor, so it is on the list when the batch starts.
    TFormMain form(dir.path(), {in});
    form.CreateSecondaryForms();
    form.cbOutDirMode->setCurrentIndex(4);
    form.cbOutDir->setEditText(dir.filePath("out"));
    bool duringBatch = false;
    // Reached through the events the batch lets run, as a key would be.
    QTimer::singleShot(0, &form, [&] {
        duringBatch = Batch.ConversionRunning;
        form.actEscExecute();
    });
    form.actConvertExecute();
    EXPECT_TRUE(duringBatch);
    EXPECT_FALSE(form.IsClosed());
    // The conversion still completes, and afterwards Esc is enabled again.
    EXPECT_TRUE(QFile::exists(dir.filePath("out/song.mp3")));
    EXPECT_TRUE(form.actEsc->isEnabled()); // EnableAll follows EscExit
}

// --- Stopping a tool ---------------------------------------------------------------------

TEST_F(MainCommands, ABatchStartStopsOnlyThePlayerNotAnAnalysisRealTool)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    QStringList lines;
    bool started = false;
    // ConsoleLineHandler is called for each output line of a captured run. On the first "a", a
    // batch with no rows is started.
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        if (line == "a" && !started) {
            started = true;
            form.actConvertExecute(); // no rows: only its start and clean-up run
        }
    };
    // A run in the default mode keeps going through the batch start, so it prints "b" and exits
    // with 0.
    EXPECT_EQ(RunCaptured("/bin/sh", QStringList{"-c", "echo a; sleep 1; echo b"}, &lines), 0u);
    EXPECT_TRUE(started);
    EXPECT_TRUE(lines.contains("b"));

    // The player's run is stopped at once.
    lines.clear();
    started = false;
    ConsoleLineHandler = [&](std::uint32_t, const QString &line) {
        if (line == "a" && !started) {
            started = true;
            form.ClosePreview();
        }
    };
    // With ToolShowNormal, as the player runs, ClosePreview stops the run at once, so "b" is never
    // printed within the five-second sleep.
    EXPECT_EQ(RunCaptured("/bin/sh", QStringList{"-c", "echo a; sleep 5; echo b"}, &lines,
                          ToolShowNormal),
              0u);
    EXPECT_TRUE(started);
    EXPECT_FALSE(lines.contains("b"));
    // The handler is global and captures locals by reference, so it is cleared before they go out
    // of scope.
    ConsoleLineHandler = nullptr;
}

} // namespace
