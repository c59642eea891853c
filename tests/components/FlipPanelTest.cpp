/*
 * Tests the collapsible panel in two parts. Painting tests render the widget and sample pixels in
 * the header gradients, the expanded bottom line, the toggle triangles, the border and the hot
 * state. Flipping tests check how height is kept across collapse and expand, nested panels,
 * AllowFlip, AutoCollapse, which clicks flip for each FlipKind, and caption layout. Mouse state
 * comes from synthetic enter, move and click events.
 */
#include "components/FlipPanel.h"

#include "tests/support/Pixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// A header of 200 x 60 from 192 to 128, with nothing drawn in it.
struct PlainHeader {
    TQZNxFlipPanel panel;
    PlainHeader(THeaderStyle Style)
    {
        panel.resize(200, 60);
        panel.SetHeight(60);
        // Fixed colours and no buttons keep the header's pixels predictable and uncovered.
        panel.SetAdaptiveColors(false);
        panel.SetShowButtons(false);
        panel.SetHeaderStyle(Style);
        // The body colour sets the body apart from the last header row.
        panel.SetColor(0x00AA00);
    }
};

void EnterAt(QWidget *W, QPoint P)
{
    QEnterEvent e(P, P, W->mapToGlobal(P));
    QApplication::sendEvent(W, &e);
}

void Move(QWidget *W, QPoint P)
{
    QMouseEvent e(QEvent::MouseMove, P, W->mapToGlobal(P), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(FlipPanelPaint, GradientHeaders)
{
    PlainHeader h(hsGradient);
    QImage image = test::RenderWidget(h.panel);
    // The header is 18 rows, falling from 192 to 132 by about 3.5 per row, and the same across the
    // width. Row 18 already belongs to the body.
    for (const auto &[row, grey] : {std::pair{0, 192}, {1, 188}, {9, 160}, {17, 132}}) {
        EXPECT_EQ(test::PixelAt(image, 100, row), GrayColor(grey)) << row;
        EXPECT_EQ(test::PixelAt(image, 199, row), GrayColor(grey)) << row;
    }
    EXPECT_EQ(test::PixelAt(image, 100, 18), 0x00AA00u);

    h.panel.SetHeaderStyle(hsTopGradient);
    image = test::RenderWidget(h.panel);
    // By default the top gradient spans rows 0..4 in steps of 16, from 192 down to 128.
    for (const auto &[row, grey] : {std::pair{0, 192}, {1, 176}, {2, 160}, {3, 144}, {4, 128}})
        EXPECT_EQ(test::PixelAt(image, 100, row), GrayColor(grey)) << row;
    // With size 1, only row 0 keeps 192 and the rest of the header is flat 128.
    h.panel.SetHeaderTopGradientSize(1);
    image = test::RenderWidget(h.panel);
    EXPECT_EQ(test::PixelAt(image, 100, 0), GrayColor(192));
    EXPECT_EQ(test::PixelAt(image, 100, 1), GrayColor(128));
    EXPECT_EQ(test::PixelAt(image, 100, 17), GrayColor(128));
    EXPECT_EQ(test::PixelAt(image, 100, 18), 0x00AA00u);
}

TEST(FlipPanelPaint, BottomLineOnlyWhileExpanded)
{
    PlainHeader h(hsGradient);
    h.panel.SetHeaderExpandedBottomLineColor(0x0000FF);
    QImage image = test::RenderWidget(h.panel);
    // While the panel is expanded, the last header row is drawn in the bottom line colour;
    // collapsed, it shows the plain gradient value 132.
    EXPECT_EQ(test::PixelAt(image, 0, 17), 0x0000FFu);
    EXPECT_EQ(test::PixelAt(image, 199, 17), 0x0000FFu);
    EXPECT_EQ(test::PixelAt(image, 100, 16), GrayColor(135));
    h.panel.SetExpanded(false);
    image = test::RenderWidget(h.panel);
    // A collapsed panel is only its 18-row header.
    EXPECT_EQ(image.height(), 18);
    EXPECT_EQ(test::PixelAt(image, 100, 17), GrayColor(132));
}

namespace
{

constexpr TColor cHeader = GrayColor(200);

struct TrianglePanel {
    TQZNxFlipPanel panel;
    TrianglePanel()
    {
        panel.resize(200, 80);
        panel.SetHeight(80);
        panel.SetAdaptiveColors(false);
        // A solid header in one grey makes every triangle pixel stand out.
        panel.SetHeaderStyle(hsSolid);
        panel.SetHeaderColor(cHeader);
        panel.SetHeaderHeight(24);
    }
};

} // namespace

TEST(FlipPanelPaint, ToggleTriangles)
{
    TrianglePanel t;
    const TColor tri = t.panel.ToggleTriangleColor();
    QImage image = test::RenderWidget(t.panel);
    // Points on the triangle and points just beside it are checked, so the exact outline is fixed
    // for both the expanded and the collapsed shape.
    for (const auto &[x, y] : {std::pair{4, 15}, {12, 15}, {12, 7}, {11, 13}})
        EXPECT_EQ(test::PixelAt(image, x, y), tri) << x << "," << y;
    for (const auto &[x, y] : {std::pair{5, 8}, {4, 7}, {13, 15}, {4, 16}})
        EXPECT_EQ(test::PixelAt(image, x, y), cHeader) << x << "," << y;

    t.panel.SetExpanded(false);
    image = test::RenderWidget(t.panel);
    for (const auto &[x, y] : {std::pair{4, 11}, {5, 11}, {8, 10}})
        EXPECT_EQ(test::PixelAt(image, x, y), tri) << x << "," << y;
    for (const auto &[x, y] : {std::pair{3, 11}, {12, 11}, {5, 3}, {5, 19}})
        EXPECT_EQ(test::PixelAt(image, x, y), cHeader) << x << "," << y;

    // The hot colour after an enter and a move into the header.
    EnterAt(&t.panel, QPoint(100, 50));
    Move(&t.panel, QPoint(100, 10));
    EXPECT_TRUE(t.panel.MouseInHeader());
    image = test::RenderWidget(t.panel);
    EXPECT_EQ(test::PixelAt(image, 4, 11), t.panel.ToggleTriangleHotColor());
}

TEST(FlipPanelPaint, BorderMovesTheHeaderAndHotBorder)
{
    TrianglePanel t;
    // A 1-pixel border frames the whole panel and shifts the header content by one pixel, so the
    // triangle point moves from (4,15) to (5,16).
    t.panel.SetBorderWidth(1);
    t.panel.SetBorderColor(0x123456);
    t.panel.SetHeaderHotTrack(true);
    t.panel.SetHeaderHotColor(GrayColor(220));
    t.panel.SetHeaderHotBorderColor(0x00FF00);
    QImage image = test::RenderWidget(t.panel);
    for (const auto &[x, y] : {std::pair{0, 0}, {199, 0}, {0, 79}, {199, 79}, {100, 79}})
        EXPECT_EQ(test::PixelAt(image, x, y), 0x123456u) << x << "," << y;
    EXPECT_EQ(test::PixelAt(image, 5, 16), t.panel.ToggleTriangleColor());
    EXPECT_EQ(test::PixelAt(image, 1, 1), cHeader);

    EnterAt(&t.panel, QPoint(100, 10));
    Move(&t.panel, QPoint(100, 10));
    image = test::RenderWidget(t.panel);
    EXPECT_TRUE(t.panel.HotPainted());
    // The hot border runs along the header's inner edge, rows 1..24 of a 24-row header shifted
    // down by the border.
    for (const auto &[x, y] : {std::pair{1, 1}, {198, 1}, {1, 24}, {198, 24}})
        EXPECT_EQ(test::PixelAt(image, x, y), 0x00FF00u) << x << "," << y;
    EXPECT_EQ(test::PixelAt(image, 100, 10), GrayColor(220));

    // Moving into the body ends the hot painting.
    Move(&t.panel, QPoint(100, 50));
    image = test::RenderWidget(t.panel);
    EXPECT_FALSE(t.panel.HotPainted());
    EXPECT_EQ(test::PixelAt(image, 1, 1), cHeader);
}

// --- Flipping -------------------------------------------------------------------------------

namespace
{

void ClickAt(QWidget *W, QPoint P, Qt::MouseButton Button = Qt::LeftButton)
{
    QTest::mouseClick(W, Button, Qt::NoModifier, P);
}

// Counts OnChange calls on a panel with a 24-row header.
struct Counted {
    TQZNxFlipPanel panel;
    int changes = 0;
    Counted(QWidget *Parent = nullptr) : panel(Parent)
    {
        panel.SetHeaderHeight(24);
        panel.OnChange = [this](TQZNxFlipPanel *) { ++changes; };
    }
};

} // namespace

TEST(FlipPanelFlip, CollapsingResizesItAndTheEnclosingPanels)
{
    TQZNxFlipPanel outer;
    outer.SetHeight(400);
    auto *inner = new TQZNxFlipPanel(outer.Body());
    outer.BodyLayout()->addWidget(inner);
    inner->SetHeaderHeight(24);
    inner->SetHeight(180);
    EXPECT_EQ(TQZNxFlipPanel::ParentFlipPanel(inner), &outer);
    inner->SetExpanded(false);
    EXPECT_EQ(inner->FullHeight(), 180);
    EXPECT_EQ(inner->Height(), 24);
    // The outer panel shrinks by the inner panel's lost height: 400 - 180 + 24 = 244. FullHeight
    // keeps 180 for the next expand.
    EXPECT_EQ(outer.Height(), 244);
    EXPECT_TRUE(inner->Body()->isHidden());
    inner->SetExpanded(true);
    EXPECT_EQ(inner->Height(), 180);
    EXPECT_EQ(outer.Height(), 400);
    EXPECT_FALSE(inner->Body()->isHidden());

    Counted small;
    small.panel.SetHeight(10);
    small.panel.SetExpanded(false);
    // A panel shorter than its header records the header height as its full height.
    EXPECT_EQ(small.panel.FullHeight(), 24);
    EXPECT_EQ(small.changes, 1);
}

TEST(FlipPanelFlip, AllowFlipOffChangesNothing)
{
    QWidget window;
    Counted c(&window);
    c.panel.SetCaption(QStringLiteral("&Output"));
    c.panel.resize(200, 100);
    c.panel.SetHeight(100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The & in the caption makes Alt+O an accelerator that flips the panel.
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(c.panel.Expanded()); // the accelerator flips
    EXPECT_EQ(c.changes, 1);
    c.panel.SetExpanded(true);
    c.changes = 0;

    // With AllowFlip off, clicks, the accelerator, Flip() and SetExpanded all do nothing and fire
    // no change.
    c.panel.SetAllowFlip(false);
    ClickAt(&c.panel, QPoint(100, 10));
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    c.panel.Flip();
    c.panel.SetExpanded(false);
    EXPECT_TRUE(c.panel.Expanded());
    EXPECT_EQ(c.panel.Height(), 100);
    EXPECT_EQ(c.changes, 0);
}

TEST(FlipPanelFlip, AutoCollapseAmongSiblings)
{
    QWidget parent;
    auto *a = new TQZNxFlipPanel(&parent);
    auto *b = new TQZNxFlipPanel(&parent);
    auto *c = new TQZNxFlipPanel(&parent);
    a->SetExpanded(false);
    a->SetAutoCollapse(true);
    // Expanding a panel with AutoCollapse collapses its siblings; collapsing it again does not
    // re-expand them.
    a->SetExpanded(true);
    EXPECT_FALSE(b->Expanded());
    EXPECT_FALSE(c->Expanded());
    a->SetExpanded(false);
    EXPECT_FALSE(b->Expanded());
    EXPECT_FALSE(c->Expanded());
}

TEST(FlipPanelFlip, ClicksByButtonAndKind)
{
    Counted c;
    c.panel.resize(200, 100);
    EXPECT_EQ(c.panel.ButtonRect().Top, 7); // 24 div 2 - 5: rows 7 to 15
    EXPECT_EQ(c.panel.ButtonRect().Bottom, 16);
    EXPECT_EQ(c.panel.ButtonRect().Left, 4);

    ClickAt(&c.panel, QPoint(100, 10), Qt::RightButton);
    EXPECT_TRUE(c.panel.Expanded());
    ClickAt(&c.panel, QPoint(100, 50)); // the body
    EXPECT_TRUE(c.panel.Expanded());
    // Row 23 is the last header row, and in the default kind a left click anywhere in the header
    // flips.
    ClickAt(&c.panel, QPoint(100, 23));
    EXPECT_FALSE(c.panel.Expanded());
    ClickAt(&c.panel, QPoint(100, 23));
    EXPECT_TRUE(c.panel.Expanded());

    c.panel.SetFlipKind(fkButton);
    ClickAt(&c.panel, QPoint(30, 10)); // beside the button
    EXPECT_TRUE(c.panel.Expanded());
    // In button mode only clicks inside ButtonRect flip; (12,15) is its last pixel, so its Right
    // is 13 exclusive.
    ClickAt(&c.panel, QPoint(12, 15)); // its last pixel
    EXPECT_FALSE(c.panel.Expanded());
    ClickAt(&c.panel, QPoint(13, 10)); // just outside
    EXPECT_FALSE(c.panel.Expanded());
    c.panel.SetFlipKind(fkNone);
    ClickAt(&c.panel, QPoint(5, 10));
    EXPECT_FALSE(c.panel.Expanded());
    // Three flips happened: two by header clicks and one by the button.
    EXPECT_EQ(c.changes, 3);
}

TEST(FlipPanelFlip, RightCaptionStartsEightPixelsAfterTheCaption)
{
    TQZNxFlipPanel panel;
    panel.resize(300, 100);
    panel.SetCaption(QStringLiteral("O&utput"));
    panel.SetRightCaption(QStringLiteral("Desktop"));
    panel.SetExpanded(false);
    const TRect c = panel.CaptionRect();
    const TRect r = panel.RightCaptionRect();
    // The caption starts after the 4-pixel margin, the 9-pixel button and a 4-pixel gap.
    EXPECT_EQ(c.Left, 4 + 9 + 4);
    EXPECT_EQ(r.Left,
              c.Left + QFontMetrics(panel.HeaderFont().Font()).horizontalAdvance("Output") + 8);
    EXPECT_EQ(r.Right, 296);
    panel.SetCaptionCollapsed(QStringLiteral("Out"));
    // When collapsed, the shorter collapsed caption moves the right caption left.
    EXPECT_LT(panel.RightCaptionRect().Left, r.Left);
}
