// The windows' painted containers: the error window's button bar, the progress window's
// background and the main window's splitter, columns and audio boxes.
#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/Panel.h"
#include "components/SimplePanel.h"
#include "engine/tools/ConRun.h"
#include "tests/support/Pixels.h"
#include "ui/Errors.h"
#include "ui/Main.h"
#include "ui/SettingsColumn.h"
#include "ui/Progress.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

// Between the buttons, the default style draws a white top line and a 0xA0A0A0 bottom line. After
// the switch to "Carbon", those same two points must match a border-less TQzpPanel of the same
// size, so the lines give way to the style's own background.
TEST(WindowPanels, ErrorWindowsButtonBarDrawsItsLinesOnlyInTheWindowsStyle)
{
    TFormErrors w;
    w.resize(640, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QPushButton *b : {w.btnClearLog, w.btnSaveLog, w.btnClose})
        EXPECT_EQ(b->parentWidget(), w.pnBottom);
    // Between the buttons (the stretch) the panel shows.
    const int x = (w.btnSaveLog->geometry().right() + w.btnClose->x()) / 2;
    const int bottom = w.pnBottom->height() - 1;
    QImage img = RenderWidget(*w.pnBottom);
    EXPECT_EQ(PixelAt(img, x, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, x, bottom), 0xA0A0A0u);

    w.SetStyleColors("Carbon");
    img = RenderWidget(*w.pnBottom);
    // Reference panel: border off, the same size as pnBottom, rendered in the style that is now
    // active, so it shows the colours the styled bar must have at the same points.
    TQzpPanel plain;
    plain.Appearance().SetDrawBorder(false);
    plain.setFixedSize(w.pnBottom->size());
    const QImage expected = RenderWidget(plain);
    EXPECT_EQ(PixelAt(img, x, 0), PixelAt(expected, x, 0)); // the upper gradient's first band
    EXPECT_EQ(PixelAt(img, x, bottom), PixelAt(expected, x, bottom));
    // Proves the top line did not survive the style change.
    EXPECT_NE(PixelAt(img, x, 0), 0xFFFFFFu);
    img.save(QDir::temp().filePath("kelvara-errors-pnBottom.png"));
}

// With two long paths set, pnMain must cover the whole client rect, every child that is not a
// window must lie inside it, and the top pixel at mid-width must be white.
TEST(WindowPanels, ProgressWindowStandsOnAGradientPanel)
{
    TFormProgress form;
    form.SetInputFile("/media/music/a rather long folder name/with a long file name of a "
                      "concert recording, part 1 of 3.webm");
    form.SetOutputFile("/media/out/with a long file name of a concert recording, part 1.mp3");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.pnMain->geometry(), form.rect());
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Top-level children are skipped because a separate window can never be inside the panel.
        if (w != form.pnMain && !w->isWindow()) {
            EXPECT_TRUE(form.pnMain->isAncestorOf(w)) << w->objectName().toStdString();
        }
    }
    const QImage img = form.grab().toImage();
    img.save(QDir::temp().filePath("kelvara-progress.png"));
    EXPECT_EQ(PixelAt(img, form.width() / 2, 0), 0xFFFFFFu); // the panel's top line
}

// Gives each test a new temporary directory for TFormMain; SetUp fails the test if it cannot be
// made.
class MainWindowPanels : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(MainWindowPanels, SplitterColumnsAndAudioBoxes)
{
    TFormMain form(dir.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget *left = form.pnMain->parentWidget();
    ASSERT_EQ(left->parentWidget(), form.centralWidget());
    EXPECT_EQ(form.spMain->parentWidget(), form.centralWidget());
    // Adjacency checks: the splitter starts exactly where the left column ends, and pnNav starts
    // exactly where the splitter ends, with no gap on either side.
    EXPECT_EQ(form.spMain->x(), left->x() + left->width());
    EXPECT_EQ(form.pnNav->x(), form.spMain->x() + form.spMain->width());
    EXPECT_EQ(form.spMain->width(), 3);
    EXPECT_EQ(form.spMain->Align(), alRight);
    EXPECT_EQ(form.spMain->GripStyle(), sgFlatDots);
    EXPECT_FALSE(form.spMain->Persist.Enable);
    // The splitter's target is pnNav, so a drag resizes the settings column and not the left one.
    EXPECT_EQ(form.spMain->FindControl(), form.pnNav);

    EXPECT_EQ(form.pnNav->width(), form.SettingsColumn()->ExpandedWidth());
    EXPECT_TRUE(form.pnNav->isAncestorOf(form.fpOutput));
    EXPECT_TRUE(form.pnNav->isAncestorOf(form.fpAdditional));
    EXPECT_TRUE(form.pnMain->isAncestorOf(form.ng));
    EXPECT_TRUE(form.pnAudioTrack->isAncestorOf(form.cbAudioTrackNo));
    for (QWidget *w : std::initializer_list<QWidget *>{form.lblAudioVolumeInfo, form.tbAudioVolume,
                                                       form.lblAudioVolume}) {
        EXPECT_TRUE(form.pnAudioVolume->isAncestorOf(w));
    }
    EXPECT_EQ(form.pnAudioTrack->Appearance().BorderStyle(), psClear);
    EXPECT_EQ(form.pnAudioVolume->Appearance().BorderStyle(), psClear);

    // The settings column's panel shows its lines at the left and at the top.
    const QImage nav = RenderWidget(*form.pnNav);
    // Samples the left edge (x 0) and the top edge (y 0) of the rendered pnNav, each 200 pixels
    // away from the corner.
    EXPECT_EQ(PixelAt(nav, 0, 200), 0xB7B7B7u);
    EXPECT_EQ(PixelAt(nav, 200, 0), 0xB7B7B7u);
    form.grab().save(QDir::temp().filePath("kelvara-main.png"));
}

// Runs a collapse and expand, a 40-pixel drag, a double-click, a refit caused by rows appearing,
// and a second collapse and expand, which undoes the drag.
TEST_F(MainWindowPanels, CollapsingDraggingAndDoubleClickingTheSplitter)
{
    TFormMain form(dir.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget *left = form.pnMain->parentWidget();
    // Makes the central layout apply its pending geometry at once, so each width is read after the
    // change without waiting for the event loop.
    const auto settle = [&] { form.centralWidget()->layout()->activate(); };

    form.SetSettingsPanelCollapsed(true);
    settle();
    // Collapsed, the column is 26 pixels wide and the splitter is hidden.
    EXPECT_EQ(form.pnNav->width(), 26);
    EXPECT_TRUE(form.spMain->isHidden());
    form.SetSettingsPanelCollapsed(false);
    settle();
    EXPECT_EQ(form.pnNav->width(), form.SettingsColumn()->ExpandedWidth());
    EXPECT_FALSE(form.spMain->isHidden());

    const int leftWidth = left->width();
    // Sends a synthetic left-button event to the splitter at local point (1,100), shifted dx
    // pixels in global coordinates. Press and move carry the held left button; release carries
    // none.
    const auto mouse = [&](QEvent::Type type, int dx) {
        const QPoint global = form.spMain->mapToGlobal(QPoint(1, 100)) + QPoint(dx, 0);
        QMouseEvent e(type, form.spMain->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(form.spMain, &e);
    };
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, -40);
    mouse(QEvent::MouseButtonRelease, -40);
    settle();
    // A 40-pixel drag to the left moves 40 pixels from the left column to pnNav; e.g.
    // ExpandedWidth 260 gives 300.
    const int dragged = form.SettingsColumn()->ExpandedWidth() + 40;
    EXPECT_EQ(form.pnNav->width(), dragged);
    EXPECT_EQ(left->width(), leftWidth - 40);
    form.grab().save(QDir::temp().filePath("kelvara-main-dragged.png"));

    // A double-click on the splitter must leave the dragged widths as they are.
    QTest::mouseDClick(form.spMain, Qt::LeftButton, Qt::NoModifier, QPoint(1, 100));
    settle();
    EXPECT_EQ(form.pnNav->width(), dragged);
    EXPECT_EQ(left->width(), leftWidth - 40);

    // Rows that come and go in a panel refit it, and leave the dragged width alone.
    form.cbOutputFormat->setCurrentIndex(1);
    form.cbOutputFormat->setCurrentIndex(0);
    QApplication::processEvents();
    settle();
    EXPECT_EQ(form.pnNav->width(), dragged);

    // Shown again, the column takes its own width.
    form.SetSettingsPanelCollapsed(true);
    form.SetSettingsPanelCollapsed(false);
    settle();
    EXPECT_EQ(form.pnNav->width(), form.SettingsColumn()->ExpandedWidth());
}
