/*
 * Drives the main window's help windows through their actions and checks what they show. The first
 * test makes two short media files in a temporary folder and opens the main window on them. It
 * checks that the F2 action toggles a window holding a four-line command line for the selected
 * grid row, that the text follows a change of selection, and that it is not rebuilt while a batch
 * runs. The second test checks the About and update-check windows: their shortcuts, their
 * stay-on-top flag, and that CloseAllSecondaryForms hides them. The third compares each secondary
 * window's icon with the main window's icon; each test calls CreateSecondaryForms before looking
 * up these windows.
 */
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "tests/support/Media.h"
#include "ui/About.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

QString memoLine(const TFormMain &Form, int Line)
{
    return Form.FormCmdLine()->me->document()->findBlockByNumber(Line).text();
}

} // namespace

TEST(MainHelpWindows, F2ShowsTheSelectedRowsCommandLineRealTool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("first song.webm");
    const QString b = dir.filePath("second.webm");
    // The first name contains a space, so the input line has to carry the path in quotes for the
    // check below to match.
    ASSERT_TRUE(kelvara::test::makeMedia(a, 1, {"-c:a", "libopus"}));
    ASSERT_TRUE(kelvara::test::makeMedia(b, 1, {"-c:a", "libopus"}));
    TFormMain form(dir.path(), {a, b});
    form.CreateSecondaryForms();
    form.show();
    form.ng->setCurrentIndex(form.ng->model()->index(0, 0));
    EXPECT_EQ(form.actShowCmdLine->shortcut(), QKeySequence(Qt::Key_F2));

    form.actShowCmdLine->trigger();
    TFormCmdLine *window = form.FormCmdLine();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "FFmpeg command-line parameters");
    EXPECT_EQ(window->me->document()->blockCount(), 4);
    // The expected four lines are the quoted tool path, then the input with the quoted source
    // path, then options starting with -vn, then the quoted output name.
    EXPECT_EQ(memoLine(form, 0), u'"' + GetFFmpegExe(AppParams) + u'"');
    EXPECT_TRUE(memoLine(form, 1).contains(u'"' + a + u'"')) << memoLine(form, 1).toStdString();
    EXPECT_TRUE(memoLine(form, 2).startsWith("-vn")) << memoLine(form, 2).toStdString();
    EXPECT_EQ(memoLine(form, 3), "\"output_file.mp3\"");

    // A screenshot is saved only when KELVARA_SHOT_DIR is set; otherwise nothing is written.
    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty())
        window->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/cmdline.png"));

    // Another selection refreshes the memo once the grid's timer has run.
    form.ng->setCurrentIndex(form.ng->model()->index(1, 0));
    // The test polls for up to 5000 ms because the memo changes only after the grid's timer fires,
    // not inside setCurrentIndex.
    EXPECT_TRUE(QTest::qWaitFor([&] { return memoLine(form, 1).contains(b); }, 5000));

    // While a batch runs, the text is not built: the batch reads the same records.
    Batch.ConversionRunning = true;
    form.ng->setCurrentIndex(form.ng->model()->index(0, 0));
    // Waiting 700 ms lets the grid's timer fire while the flag is still set, so the later check
    // can show that the memo still holds row 1's path.
    QTest::qWait(700);
    form.actShowCmdLine->trigger();
    // Batch is a global, so the flag is cleared here and the checks and tests that follow do not
    // see a running batch.
    Batch.ConversionRunning = false;
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(memoLine(form, 1).contains(b));

    form.actShowCmdLine->trigger(); // F2 again hides it
    EXPECT_FALSE(window->isVisible());
}

TEST(MainHelpWindows, AboutAndUpdateCheckOpenOverTheMainWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    form.show();
    EXPECT_EQ(form.actAbout->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1));
    EXPECT_EQ(form.actCheckUpdate->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U));
    form.actAbout->trigger();
    ASSERT_TRUE(form.FormAbout());
    EXPECT_TRUE(form.FormAbout()->isVisible());
    EXPECT_EQ(form.FormAbout()->actClose->shortcut(), form.actAbout->shortcut());
    EXPECT_TRUE(form.FormAbout()->windowFlags() & Qt::WindowStaysOnTopHint);

    TFormCheckUpdate *update = form.FormCheckUpdate();
    ASSERT_TRUE(update);
    // The URL is set before the action is triggered, so the check that the timer starts only goes
    // to the loopback address.
    update->VersionFileUrl = QUrl("http://127.0.0.1:1/version.ini"); // never the real site
    // The memo gets some text first, so the check below can show that triggering the action clears
    // the earlier result.
    update->me->setPlainText("old");
    form.actCheckUpdate->trigger();
    EXPECT_TRUE(update->isVisible());
    EXPECT_TRUE(update->tmCheckUpdate->isActive());
    EXPECT_TRUE(update->me->toPlainText().isEmpty());
    // The timer is stopped so the pending check does not fire during the rest of the test.
    update->tmCheckUpdate->stop();
    EXPECT_TRUE(update->windowFlags() & Qt::WindowStaysOnTopHint);

    form.CloseAllSecondaryForms();
    EXPECT_FALSE(form.FormAbout()->isVisible());
    EXPECT_FALSE(update->isVisible());
}

// Each secondary window shows the program's icon in its title bar and the task bar, those
// that no window owns as well as those the main window does.
TEST(MainHelpWindows, EverySecondaryWindowHasTheProgramsIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    // The icons are compared as 32-pixel images because QIcon itself has no value equality.
    const QImage program = form.windowIcon().pixmap(32).toImage();
    ASSERT_FALSE(program.isNull());
    ASSERT_TRUE(QApplication::windowIcon().isNull()); // no icon to fall back on
    const QList<QWidget *> windows = form.SecondaryForms();
    // Eight is the number of windows SecondaryForms returns after CreateSecondaryForms, so adding
    // a secondary window changes this count.
    ASSERT_EQ(windows.size(), 8);
    for (QWidget *w : windows)
        EXPECT_EQ(w->windowIcon().pixmap(32).toImage(), program) << w->objectName().toStdString();
}
