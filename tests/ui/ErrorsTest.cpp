/*
 * Tests the errors window, TFormErrors, which registers itself as the view of the engine's error
 * log while it exists: AddErrorLogEntry then writes into its memo instead of the built-in list,
 * and ClearErrorLog empties it. The tests cover the captions, scrolling when shown, saving as
 * UTF-8 with a mark and CRLF endings through a replaceable file-name prompt, a clear button that
 * keeps the engine's count, and closing by button, Esc or a modal run.
 */
#include <gtest/gtest.h>

#include "engine/AppStrings.h"
#include "engine/PROCS.h"
#include "ui/Errors.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelvara;

namespace
{

// Gives an empty array when the file cannot be opened, so a missing file never equals the expected
// bytes.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mark every saved log must begin with, compared as raw bytes.
const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

TEST(ErrorWindow, CreatedWithTheStringTableAndAsTheLogsView)
{
    TFormErrors w;
    EXPECT_EQ(w.windowTitle(), "Errors");
    EXPECT_EQ(w.btnClearLog->text(), "Clear log");
    EXPECT_EQ(w.btnSaveLog->text(), "Save log...");
    EXPECT_EQ(w.btnClose->text(), "Close");
    EXPECT_EQ(w.actSaveLog->toolTip(), "Save log...");
    EXPECT_EQ(w.SaveDialogFileName, "Kelvara_Errors.log");
    EXPECT_TRUE(w.SaveDialogFilter.startsWith("Log file"));
    EXPECT_GE(w.minimumWidth(), 400);
    EXPECT_GE(w.minimumHeight(), 200);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.LogLines().isEmpty());

    // The engine's log goes into the memo while the window lives.
    Batch.ErrorCount = 1;
    AddErrorLogEntry("ExitCode: 1\r\nbad", "/in/a.webm", "/out/a.mp3", "-y", 1);
    const QStringList lines = w.LogLines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[2], "Error # 1");
    EXPECT_EQ(lines.last(), "bad");
    // While the window is registered the built-in list receives nothing.
    EXPECT_TRUE(ErrorLogLines().isEmpty());

    ClearErrorLog();
    EXPECT_TRUE(w.LogLines().isEmpty());
    // ClearErrorLog, unlike the window's clear button, also resets the engine's count.
    EXPECT_EQ(Batch.ErrorCount, 0);
}

// A log whose last line is long opens at the starts of its lines, its last line in sight.
TEST(ErrorWindow, OpensAtTheStartOfItsLines)
{
    TFormErrors w;
    for (int i = 0; i < 60; ++i)
        w.AppendLines({QStringLiteral("line %1 ").arg(i) + QString(i == 59 ? 600 : 20, u'x')});
    w.ShowErrors();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    EXPECT_GT(w.me->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.me->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(w.me->verticalScrollBar()->value(), w.me->verticalScrollBar()->maximum());
    // An even longer line appended later must not scroll the view sideways either.
    w.AppendLines({QString(800, u'y')});
    QApplication::processEvents();
    EXPECT_EQ(w.me->horizontalScrollBar()->value(), 0);
}

TEST(ErrorWindow, UnregistersAsTheLogsViewWhenDestroyed)
{
    {
        TFormErrors w;
    }
    ClearErrorLog();
    AddErrorLogEntry("x", "a", "b", "", 0);
    EXPECT_FALSE(ErrorLogLines().isEmpty()); // the built-in list again
    ClearErrorLog();
}

TEST(ErrorWindow, SaveWritesUtf8WithMarkAndCrLfAfterEveryLine)
{
    QTemporaryDir dir;
    TFormErrors w;
    const QString file = dir.filePath("Kelvara_Errors.log");
    // Replaces the save dialog so trigger writes to a known path without user input.
    w.AskSaveFileName = [&](TFormErrors *) { return file; };

    // An empty log holds only the mark.
    w.actSaveLog->trigger();
    EXPECT_EQ(ReadAll(file), Bom);

    w.AppendLines({"first", "", "Ünïcode ✓", "last"});
    w.actSaveLog->trigger();
    EXPECT_EQ(ReadAll(file), Bom + QByteArray("first\r\n\r\n") + QString("Ünïcode ✓").toUtf8() +
                                 QByteArray("\r\nlast\r\n"));

    // The memo is editable: what the user typed is saved, a final line break adds no line.
    w.me->setPlainText("edited\n");
    // SaveLogTo ends each line with CRLF; the memo's single LF gives one line, not an extra empty
    // one.
    EXPECT_TRUE(w.SaveLogTo(file));
    EXPECT_EQ(ReadAll(file), Bom + QByteArray("edited\r\n"));

    // Cancelling the dialog writes nothing.
    QFile::remove(file);
    w.AskSaveFileName = [](TFormErrors *) { return QString(); };
    w.actSaveLog->trigger();
    EXPECT_FALSE(QFile::exists(file));
    // A folder that does not exist makes the save fail with false.
    EXPECT_FALSE(w.SaveLogTo(dir.filePath("no/such/folder/x.log")));
}

TEST(ErrorWindow, ClearKeepsTheEngineCountAndTheNumbering)
{
    TFormErrors w;
    ClearErrorLog();
    Batch.ErrorCount = 1;
    AddErrorLogEntry("one", "a", "b", "", Batch.ErrorCount);
    // The clear button empties only the memo, so the next entry is still numbered from the
    // engine's count, here 2.
    w.btnClearLog->click();
    EXPECT_TRUE(w.LogLines().isEmpty());
    EXPECT_EQ(Batch.ErrorCount, 1);
    ++Batch.ErrorCount;
    AddErrorLogEntry("two", "a", "b", "", Batch.ErrorCount);
    EXPECT_EQ(w.LogLines().value(2), "Error # 2");
    ClearErrorLog();
}

TEST(ErrorWindow, CloseAndEscHideTheWindowAndEndItsModalRun)
{
    TFormErrors w;
    w.ShowErrors();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w) || w.isVisible());
    w.btnClose->click();
    EXPECT_FALSE(w.isVisible());

    w.ShowErrors();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // A modal showing (after an automatic run) ends with Esc too.
    QTimer::singleShot(50, &w, [&] { w.actEsc->trigger(); });
    w.ShowErrorsModal();
    EXPECT_FALSE(w.isVisible());

    w.SetErrorCaption("Errors (3)");
    EXPECT_EQ(w.windowTitle(), "Errors (3)");
}
