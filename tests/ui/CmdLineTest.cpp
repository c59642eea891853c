/*
 * Checks the command-line window: SetMemoText joins the program, the parameters and the output
 * file into one read-only memo on a fixed pale background, the parameters' CRLF splitting them
 * into two lines, so four blocks result; the window keeps a minimum size and takes its title from
 * SetLang.
 */
#include "ui/CmdLine.h"

#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "tests/support/Media.h"
#include "ui/FileGrid.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace kelvara;

TEST(CmdLineWindow, FourLinesInOneTextAndAMinimumSize)
{
    TFormCmdLine form;
    form.SetMemoText("\"/usr/bin/ffmpeg\"", "-y -i \"a b.webm\"\r\n-vn -c:a libmp3lame",
                     "\"output_file.mp3\"");
    EXPECT_EQ(form.me->document()->blockCount(), 4);
    // Block 0 is the program and block 3 the output file, so the second parameter line is block 2.
    EXPECT_EQ(form.me->document()->findBlockByNumber(2).text(), "-vn -c:a libmp3lame");
    EXPECT_TRUE(form.me->isReadOnly());
    EXPECT_EQ(form.me->palette().color(QPalette::Base), QColor(253, 250, 225));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(253, 250, 225));
    form.show();
    // Resizing to 100 by 50 must be held at the minimum size.
    form.resize(100, 50);
    EXPECT_GE(form.width(), 500);
    EXPECT_GE(form.height(), 150);
    form.SetLang();
    EXPECT_EQ(form.windowTitle(), AppStrings.Main.CommandLineInfo);
}
