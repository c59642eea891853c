/*
 * Renders TQzpSimplePanel into images and checks its pixels: the flat or vertical-gradient
 * background, the one-pixel border, where the caption's text cell lands and whether it is filled,
 * and how parent-background mode paints. RenderSimplePanel fixes the widget's size before
 * rendering. CellSize measures the caption with a scratch TCanvas using the panel's font, so the
 * expected cell matches what the panel draws.
 */
#include <gtest/gtest.h>

#include "components/SimplePanel.h"
#include "tests/support/Pixels.h"

#include <QApplication>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

QImage RenderSimplePanel(QWidget &w, int W, int H)
{
    w.setFixedSize(W, H);
    return RenderWidget(w);
}

// The caption's text cell as the canvas measures it with the panel's font.
QSize CellSize(const TQzpSimplePanel &p, const QString &text)
{
    QImage scratch(4, 4, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font().SetFont(p.font());
    return {canvas.TextWidth(text), canvas.TextHeight(text)};
}

} // namespace

TEST(SimplePanel, BackgroundIsFlatOrAVerticalGradient)
{
    TQzpSimplePanel p;
    p.Appearance().SetBorderColor(clNone);
    p.Appearance().SetBackgroundColor(0x000000);
    p.Appearance().SetBackroundColorTo(0x646464);
    // The gradient runs from black to 0x646464 over 100 rows: the top row already reads 1, and the
    // bottom row reaches 100.
    QImage img = RenderSimplePanel(p, 40, 100);
    EXPECT_EQ(PixelAt(img, 20, 0), GrayColor(1));
    EXPECT_EQ(PixelAt(img, 20, 99), GrayColor(100));

    // With both ends equal, the gradient collapses to the flat colour, so no pixel differs from
    // black.
    p.Appearance().SetBackroundColorTo(0x000000);
    img = RenderSimplePanel(p, 40, 100);
    EXPECT_TRUE(ChangedPixels(img, 0x000000).empty());
}

TEST(SimplePanel, BordersAreOnePixelLinesInTheBorderColour)
{
    TQzpSimplePanel p;
    // By default, every edge pixel is in the 0x808080 border and the face is 0xF0F0F0 from the
    // second pixel inward.
    const QImage img = RenderSimplePanel(p, 30, 20);
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(PixelAt(img, x, 0), 0x808080u);
        EXPECT_EQ(PixelAt(img, x, 19), 0x808080u);
    }
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(PixelAt(img, 0, y), 0x808080u);
        EXPECT_EQ(PixelAt(img, 29, y), 0x808080u);
    }
    EXPECT_EQ(PixelAt(img, 1, 1), 0xF0F0F0u);
    EXPECT_EQ(PixelAt(img, 28, 18), 0xF0F0F0u);
}

TEST(SimplePanel, TheCaptionsCellIsTransparentAfterBordersAndOpaqueWithoutThem)
{
    const QString caption = " x";
    const auto render = [&](TColor border, bool withCaption, int &cellTop, int &cellHeight) {
        TQzpSimplePanel p;
        p.Appearance().SetBackgroundColor(0x000000);
        p.Appearance().SetBackroundColorTo(0x646464);
        p.Appearance().SetBorderColor(border);
        p.Appearance().SetBorderStyle(psClear);
        p.SetAlignment(taLeftJustify);
        if (withCaption)
            p.SetCaption(caption);
        const QSize cell = CellSize(p, caption);
        // The caption is centred vertically in the 100-pixel panel, so its cell starts half a cell
        // height above row 50.
        cellTop = 50 - cell.height() / 2;
        cellHeight = cell.height();
        return RenderSimplePanel(p, 80, 100);
    };
    int top = 0, height = 0;
    // psClear: no border pixel, and the space's column shows the gradient.
    const QImage plain = render(0x808080, false, top, height);
    // Column 0 matching column 1 shows that psClear drew no border line.
    EXPECT_EQ(PixelAt(plain, 0, 50), PixelAt(plain, 1, 50));
    EXPECT_EQ(PixelAt(plain, 40, 0), GrayColor(1));
    const QImage clear = render(0x808080, true, top, height);
    // Column 6 falls inside the caption's cell. When a border colour is set, the cell is
    // transparent, so every row must match the panel without a caption.
    for (int y = top; y < top + height; ++y)
        EXPECT_EQ(PixelAt(clear, 6, y), PixelAt(plain, 6, y)) << y;
    // clNone: the brush the background left fills the cell.
    const QImage opaque = render(clNone, true, top, height);
    // At least three rows are needed so that a flat fill and a gradient can be told apart by the
    // checks below.
    ASSERT_GT(height, 2);
    for (int y = top; y < top + height; ++y)
        EXPECT_EQ(PixelAt(opaque, 6, y), PixelAt(opaque, 6, top)) << y;
    // The gradient differs between the cell's first and last rows, so equal rows above prove a
    // flat fill.
    EXPECT_NE(PixelAt(plain, 6, top), PixelAt(plain, 6, top + height - 1));
}

TEST(SimplePanel, WithoutBordersAGradientPanelsCaptionCellHasThePanelsColour)
{
    const QString caption = " ";
    TQzpSimplePanel p;
    p.Appearance().SetBackgroundColor(0x204060);
    p.Appearance().SetBackroundColorTo(0xC0E0F0);
    p.Appearance().SetBorderColor(clNone);
    p.SetAlignment(taLeftJustify);
    p.SetCaption(caption);
    const QSize cell = CellSize(p, caption);
    // The sample column is the middle of the blank's cell, which needs the cell to be wider than
    // one pixel.
    ASSERT_GT(cell.width(), 1);
    const QImage img = RenderSimplePanel(p, 80, 100);
    const int top = 50 - cell.height() / 2;
    // The blank's cell, left of it and below it the gradient.
    for (int y = top; y < top + cell.height(); ++y)
        EXPECT_EQ(PixelAt(img, 6 + cell.width() / 2, y), 0x204060u) << y;
    // Column 3 lies left of the cell, and the row just below the cell lies outside it. Both show
    // the gradient, not the start colour 0x204060.
    EXPECT_NE(PixelAt(img, 3, top), 0x204060u);
    EXPECT_NE(PixelAt(img, 6, top + cell.height()), 0x204060u);
}

TEST(SimplePanel, CaptionPositionFollowsAlignmentAndMargin)
{
    constexpr TColor Marker = 0x00FF00;
    const QString caption = "    ";
    for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
        for (int margin : {6, 0, -4}) {
            // Each alignment is tried with a positive, a zero and a negative margin. The negative
            // margin pushes a left or right cell past the panel's edge.
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << ", margin " << margin);
            TQzpSimplePanel p;
            p.Appearance().SetBorderColor(clNone);
            p.SetAlignment(alignment);
            p.SetCaptionMargin(margin);
            p.SetCaption(caption);
            // The cell takes the brush the background leaves: mark it.
            p.OnAfterDrawBackground = [&p](QObject *) { p.Canvas()->Brush().SetColor(Marker); };
            const QImage img = RenderSimplePanel(p, 120, 40);
            const QSize cell = CellSize(p, caption);
            // Left starts at the margin, right ends at the margin from 120, and centre ignores the
            // margin. For margin -4 on the left, x is -4, and the intersection below clips the
            // cell to start at 0.
            int x = 0;
            if (alignment == taLeftJustify)
                x = margin;
            else if (alignment == taRightJustify)
                x = 120 - cell.width() - margin;
            else
                x = 60 - cell.width() / 2;
            const int y = 20 - cell.height() / 2;
            const QRect expected = QRect(x, y, cell.width(), cell.height()) & QRect(0, 0, 120, 40);
            QRect found;
            // The bounding box of the marker pixels, among those that differ from the default
            // face, gives the painted cell.
            for (const QPoint &pt : ChangedPixels(img, 0xF0F0F0))
                if (PixelAt(img, pt.x(), pt.y()) == Marker)
                    found |= QRect(pt, QSize(1, 1));
            EXPECT_EQ(found, expected);
        }
}

TEST(SimplePanel, ParentBackgroundKeepsTheColourAndTheBorders)
{
    TQzpSimplePanel p;
    p.SetParentBackground(true);
    p.Appearance().SetBackgroundColor(0x123456);
    // Parent background leaves Color and the palette's window colour set, even though the face is
    // not painted.
    EXPECT_EQ(p.palette().color(QPalette::Window), ToQColor(0x123456));
    EXPECT_EQ(p.Color(), 0x123456u);
    const QImage img = RenderSimplePanel(p, 30, 20);
    // The sentinel colour from the render helper shows through the interior, while the left and
    // bottom borders are still drawn.
    EXPECT_EQ(PixelAt(img, 15, 10), SentinelColor);
    EXPECT_EQ(PixelAt(img, 0, 10), 0x808080u);
    EXPECT_EQ(PixelAt(img, 15, 19), 0x808080u);

    // Painting never changes the palette, so it never asks for another paint.
    struct TPaletteSpy : QObject {
        int Changes = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::PaletteChange)
                ++Changes;
            return false;
        }
    } spy;
    p.installEventFilter(&spy);
    RenderWidget(p);
    EXPECT_EQ(spy.Changes, 0);
}
