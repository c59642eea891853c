/*
 * Checks the tools information window. It checks the designed size, texts, flags and memo
 * settings, and that ShowReport shows the window, turns CRLF line ends into LF and replaces any
 * earlier text. It checks that Ctrl+A selects the memo's text while the Close button has the
 * focus, and that Escape hides the window. A second test checks that the window's style follows
 * AppParams.StyleName, not the argument to SetStyleColors. A third checks that the main window's
 * action fills the window with a report from the real tools.
 */
#include <gtest/gtest.h>

#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "ui/Main.h"
#include "ui/ToolsInfo.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvara;

TEST(ToolsInfoWindow, DesignedLayoutTextsAndKeys)
{
    TFormToolsInfo w;
    EXPECT_EQ(w.windowTitle(), "Tools info");
    EXPECT_EQ(w.btnClose->text(), "Close");
    EXPECT_EQ(w.actClose->toolTip(), "Close");
    EXPECT_EQ(w.size(), QSize(798, 579));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.isModal());
    EXPECT_TRUE(w.me->isReadOnly());
    EXPECT_EQ(w.me->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(w.me->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(w.pnBottom->height(), 41);
    EXPECT_EQ(w.btnClose->size(), QSize(120, 27));
    // The selection looks the same while the memo has no focus.
    const QPalette p = w.me->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
              p.color(QPalette::Active, QPalette::Highlight));

    w.ShowReport("FFmpeg\r\n        File name: /usr/bin/ffmpeg\r\n");
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.me->toPlainText(), "FFmpeg\n        File name: /usr/bin/ffmpeg\n");
    w.ShowReport("second");
    EXPECT_EQ(w.me->toPlainText(), "second"); // replaced, not appended

    // Ctrl+A works with the focus on the button, the button's geometry right-aligned.
    w.activateWindow();
    // Key clicks reach the window's shortcuts only once it is the active window, so the test waits
    // for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.btnClose->setFocus();
    QTest::keyClick(w.btnClose, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.me->textCursor().selectedText(), "second");
    // The button sits 10 pixels in from the bottom panel's right edge, whatever the panel's width.
    EXPECT_EQ(w.btnClose->geometry().right(), w.pnBottom->width() - 10);

    QTest::keyClick(w.btnClose, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST(ToolsInfoWindow, StyleFollowsTheSettingsNotTheArgument)
{
    // AppParams is shared by every test, so the style name is saved here and put back at the end.
    const QString previous = AppParams.StyleName;
    AppParams.StyleName = "Windows";
    TFormToolsInfo w;
    EXPECT_TRUE(w.pnBottom->Appearance().DrawBorder());
    AppParams.StyleName = "Luna Mod";
    // The argument names Windows, but the settings say Luna Mod, and the Luna colour map is what
    // the button gets.
    w.SetStyleColors("Windows");
    EXPECT_EQ(w.btnClose->ColorMapType(), cmtVclLuna);
    EXPECT_FALSE(w.btnClose->Appearance().DefaultDrawing());
    EXPECT_FALSE(w.pnBottom->Appearance().DrawBorder());

    // Back under Windows the button copies the main window's template button.
    TQzpPngButton templateButton;
    templateButton.Appearance().Normal().SetColor(0x00123456);
    // The template is only used under the Windows style, so the Luna look stays until the settings
    // switch back.
    w.SetTemplateButton(&templateButton);
    AppParams.StyleName = "Windows";
    w.SetStyleColors("Carbon");
    EXPECT_EQ(w.btnClose->Appearance().Normal().Color(), TColor(0x00123456));
    EXPECT_TRUE(w.pnBottom->Appearance().DrawBorder());
    AppParams.StyleName = previous;
}

TEST(ToolsInfoWindow, MainWindowActionShowsTheReportRealTool)
{
    QTemporaryDir dir;
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    ASSERT_TRUE(form.actToolsInfo);
    EXPECT_EQ(form.actToolsInfo->objectName(), "actToolsInfo");
    EXPECT_EQ(form.actToolsInfo->text(), "Tools info...");
    EXPECT_EQ(form.actToolsInfo->shortcut(), QKeySequence("Shift+Ctrl+I"));
    TFormToolsInfo *w = form.FormToolsInfo();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isVisible());
    // The stale text shows that triggering the action replaces the memo's contents instead of
    // keeping them.
    w->me->setPlainText("stale");

    form.actToolsInfo->trigger();
    EXPECT_TRUE(w->isVisible());
    const QString text = w->me->toPlainText();
    EXPECT_TRUE(text.startsWith("FFmpeg\n        File name: ")) << text.left(80).toStdString();
    EXPECT_FALSE(text.contains("stale"));
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_TRUE(text.endsWith("FFMPEG LIBRARIES\n")) << text.right(40).toStdString();
    // The report holds four tool entries, each with its own file name line, and it ends with the
    // library section heading.
    EXPECT_EQ(text.count(QStringLiteral("File name: ")), 4);
}
