/*
 * Checks TCanvas, a drawing surface over a QImage, mostly by painting onto an image filled with a
 * sentinel colour and comparing the set of pixels that changed with what was expected. Paint sets
 * a dark gray pen and a light gray brush before each drawing, so pen and brush pixels can be told
 * apart, and Block builds the expected sets. Other tests cover raster operations, a clip scope,
 * text cells, measuring and eliding, drawing with a key colour, change notices from pen and font,
 * colour conversion and ParallelogramTransfer.
 */
#include <gtest/gtest.h>

#include "components/Canvas.h"
#include "tests/support/Pixels.h"

#include <cmath>
#include <functional>
#include <set>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

constexpr TColor PenGray = GrayColor(0x40);
constexpr TColor BrushGray = GrayColor(0xC0);

using Points = std::set<std::pair<int, int>>;

// Both corners are included, so FillRect({2, 3, 6, 8}), whose right and bottom are excluded,
// matches Block(2, 3, 5, 7).
Points Block(int x0, int y0, int x1, int y1) // inclusive
{
    Points p;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            p.insert({x, y});
    return p;
}

Points Changed(const QImage &image)
{
    Points p;
    for (const QPoint &q : ChangedPixels(image))
        p.insert({q.x(), q.y()});
    return p;
}

// Each drawing starts on a new 16 x 16 sentinel image, so earlier cases cannot leak into the
// result.
QImage Paint(const std::function<void(TCanvas &)> &draw)
{
    QImage image = SentinelImage(16, 16);
    TCanvas canvas(&image);
    canvas.Pen().SetColor(PenGray);
    canvas.Brush().SetColor(BrushGray);
    draw(canvas);
    return image;
}

void Line(TCanvas &c, int x0, int y0, int x1, int y1)
{
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

} // namespace

TEST(Canvas, EachCallPaintsExactlyItsPixels)
{
    struct Case {
        const char *call;
        std::function<void(TCanvas &)> draw;
        Points changed;
    };
    Points diagonal, square;
    for (int i = 1; i <= 5; ++i)
        diagonal.insert({i, i});
    for (const auto &p : Block(2, 2, 6, 6))
        if (p.first == 2 || p.first == 6 || p.second == 2 || p.second == 6)
            square.insert(p);
    const Case cases[] = {
        {"line right", [](TCanvas &c) { Line(c, 2, 3, 7, 3); }, Block(2, 3, 6, 3)},
        {"line left", [](TCanvas &c) { Line(c, 7, 3, 2, 3); }, Block(3, 3, 7, 3)},
        {"line down", [](TCanvas &c) { Line(c, 4, 1, 4, 9); }, Block(4, 1, 4, 8)},
        {"line up", [](TCanvas &c) { Line(c, 4, 9, 4, 1); }, Block(4, 2, 4, 9)},
        {"diagonal", [](TCanvas &c) { Line(c, 1, 1, 6, 6); }, diagonal},
        {"zero-length line", [](TCanvas &c) { Line(c, 5, 5, 5, 5); }, {}},
        {"closed square polyline",
         [](TCanvas &c) {
             // Each segment leaves out its end point, but the next segment starts there, so all 16
             // border pixels of the 5 x 5 square are painted and the last point closes the loop.
             c.Polyline({{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}});
         },
         square},
        {"psClear line",
         [](TCanvas &c) {
             c.Pen().SetStyle(psClear);
             Line(c, 0, 0, 9, 0);
         },
         {}},
        {"clNone pen",
         [](TCanvas &c) {
             c.Pen().SetColor(clNone);
             Line(c, 0, 0, 9, 0);
             c.Brush().SetStyle(bsClear);
             c.Rectangle(1, 1, 9, 9);
         },
         {}},
        {"clNone brush",
         [](TCanvas &c) {
             c.Brush().SetColor(clNone);
             c.FillRect({1, 1, 9, 9});
         },
         {}},
        {"FillRect",
         [](TCanvas &c) {
             c.FillRect({2, 3, 6, 8});
         },
         Block(2, 3, 5, 7)},
        {"empty and inverted",
         [](TCanvas &c) {
             for (const TRect r :
                  {TRect{4, 4, 4, 9}, TRect{4, 4, 9, 4}, TRect{9, 9, 2, 2}, TRect{9, 2, 2, 9}}) {
                 c.FillRect(r);
                 c.Rectangle(r);
                 c.Ellipse(r);
             }
         },
         {}},
        {"Rectangle", [](TCanvas &c) { c.Rectangle(2, 3, 6, 8); }, Block(2, 3, 5, 7)},
        {"Pixels", [](TCanvas &c) { c.SetPixel(15, 0, BrushGray); }, {{15, 0}}},
    };
    for (const Case &c : cases) {
        const QImage image = Paint(c.draw);
        const Points changed = Changed(image);
        EXPECT_EQ(changed, c.changed) << c.call;
    }
}

TEST(Canvas, PolygonFillsCentresAndItsOutlineCoversTheVertices)
{
    const std::vector<TPoint> square{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    QImage image = Paint([&](TCanvas &c) {
        c.Pen().SetStyle(psClear);
        c.Polygon(square);
    });
    // Without an outline the fill leaves out the right and bottom edges: 2 to 5 for vertices at 2
    // and 6.
    EXPECT_EQ(Changed(image), Block(2, 2, 5, 5));
    image = Paint([&](TCanvas &c) { c.Polygon(square); });
    // The outline adds the edges at 6, so the vertex (6, 6) is in pen colour and the inside stays
    // brush colour.
    EXPECT_EQ(Changed(image), Block(2, 2, 6, 6));
    EXPECT_EQ(PixelAt(image, 6, 6), PenGray);
    EXPECT_EQ(PixelAt(image, 3, 3), BrushGray);

    image = Paint([](TCanvas &c) { c.Polygon({{2, 2}, {12, 2}, {12, 9}}); });
    for (const auto &[x, y] : {std::pair{2, 2}, {12, 2}, {12, 9}, {11, 5}})
        EXPECT_NE(PixelAt(image, x, y), SentinelColor) << x << "," << y;
    // (2, 9) and (3, 6) lie below the edge from (2, 2) to (12, 9), and (13, 2) lies past the right
    // edge.
    for (const auto &[x, y] : {std::pair{2, 9}, {13, 2}, {3, 6}})
        EXPECT_EQ(PixelAt(image, x, y), SentinelColor) << x << "," << y;
}

TEST(Canvas, RectangleEllipseAndColourRules)
{
    QImage image = Paint([](TCanvas &c) { c.Rectangle(2, 3, 6, 8); });
    // The outline runs on the first and last pixels inside the rectangle: (2, 3) and (5, 7), since
    // 6 and 8 are excluded.
    EXPECT_EQ(PixelAt(image, 2, 3), PenGray);
    EXPECT_EQ(PixelAt(image, 5, 7), PenGray);
    EXPECT_EQ(PixelAt(image, 3, 4), BrushGray);
    EXPECT_EQ(PixelAt(image, 4, 6), BrushGray);

    image = Paint([](TCanvas &c) { c.Ellipse(1, 1, 12, 8); });
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (const QPoint &p : ChangedPixels(image)) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The ellipse's changed pixels span its box with the right and bottom excluded: x 1 to 11, y 1
    // to 7.
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 11);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxY, 7);
    EXPECT_EQ(PixelAt(image, 6, 4), BrushGray);
    EXPECT_EQ(PixelAt(image, 1, 4), PenGray);
    // The corners of the box lie outside the curve and keep the sentinel colour.
    for (const auto &[x, y] : {std::pair{1, 1}, {11, 1}, {1, 7}, {11, 7}})
        EXPECT_EQ(PixelAt(image, x, y), SentinelColor) << x << "," << y;

    struct ColorCase {
        TColor color, painted;
    };
    // clBtnFace resolves to 0xF0F0F0; TColor keeps red in its lowest byte, so 0x000000FF paints
    // red.
    for (const ColorCase &c : {ColorCase{clBtnFace, 0xF0F0F0}, ColorCase{0x000000FF, 0x0000FF}}) {
        image = Paint([&](TCanvas &canvas) {
            canvas.Brush().SetColor(c.color);
            canvas.FillRect({0, 0, 1, 1});
        });
        EXPECT_EQ(PixelAt(image, 0, 0), c.painted);
        // PixelAt reports in TColor byte order (0x0000FF) while the image's own pixel is 0xFF0000.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, c.painted == 0x0000FF ? 0xFF0000u : 0xF0F0F0u);
    }
    EXPECT_EQ(ToQColor(0x000000FF), QColor(Qt::red));
    EXPECT_EQ(ToTColor(QColor(Qt::red)), 0x000000FFu);
    // clNone survives the trip to QColor and back unchanged.
    EXPECT_EQ(ToTColor(ToQColor(clNone)), clNone);
}

TEST(Canvas, PenModeUsesTheRasterOperation)
{
    QImage image = SentinelImage(4, 1, GrayColor(0x0F));
    {
        TCanvas canvas(&image);
        canvas.Pen().SetColor(GrayColor(0xFF));
        canvas.Pen().SetMode(pmXor);
        canvas.MoveTo(0, 0);
        // 0x0F xor 0xFF = 0xF0 on pixels 0 and 1; pixel 2 is the line's end point, so it is not
        // drawn and stays 0x0F.
        canvas.LineTo(2, 0);
    }
    EXPECT_EQ(PixelAt(image, 0, 0), GrayColor(0xF0));
    EXPECT_EQ(PixelAt(image, 2, 0), GrayColor(0x0F));
}

TEST(Canvas, ClipScopeConfinesAndLifts)
{
    QImage image = SentinelImage(16, 16);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(BrushGray);
    {
        // The clip {4, 5, 7, 8} keeps the full-image fill to x 4 to 6 and y 5 to 7.
        TCanvasClip clip(canvas, {4, 5, 7, 8});
        canvas.FillRect({0, 0, 16, 16});
    }
    EXPECT_EQ(Changed(image), Block(4, 5, 6, 7));
    canvas.Brush().SetColor(PenGray);
    // Once the scope has ended the clip is gone, so the fill reaches all 256 pixels.
    canvas.FillRect({0, 0, 16, 16});
    EXPECT_EQ(Changed(image).size(), 256u);
    EXPECT_EQ(PixelAt(image, 0, 0), PenGray);
}

TEST(Canvas, TextOutFillsItsCellOnlyWithASolidBrush)
{
    for (const TBrushStyle style : {bsSolid, bsClear}) {
        QImage image = SentinelImage(40, 40);
        TCanvas canvas(&image);
        canvas.Brush().SetColor(BrushGray);
        canvas.Brush().SetStyle(style);
        canvas.Font().SetColor(GrayColor(0));
        canvas.TextOut(3, 2, QStringLiteral("x"));
        const int w = canvas.TextWidth(QStringLiteral("x"));
        ASSERT_GT(w, 0);
        ASSERT_GT(canvas.TextHeight(QStringLiteral("x")), 0);
        // A solid brush fills the text cell from x 3 across the text's width in its top row; a
        // clear brush leaves the background alone.
        for (int x = 3; x < 3 + w; ++x)
            EXPECT_EQ(PixelAt(image, x, 2), style == bsSolid ? BrushGray : SentinelColor) << x;
        EXPECT_EQ(PixelAt(image, 2, 2), SentinelColor);
        EXPECT_EQ(PixelAt(image, 3, 1), SentinelColor);
        // TextOut moves the pen position to the end of the text.
        EXPECT_EQ(canvas.PenPos().X, 3 + w);
    }
}

TEST(Canvas, DrawTextAlignsElidesAndMeasures)
{
    QImage image = SentinelImage(200, 40);
    TCanvas canvas(&image);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(GrayColor(0));
    TRect calc{0, 0, 0, 0};
    // DT_CALCRECT only measures; the "&" marks a prefix and takes no width.
    const int h = canvas.DrawText(QStringLiteral("&File"), calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, canvas.TextHeight(QStringLiteral("File")));
    EXPECT_EQ(RectWidth(calc), canvas.TextWidth(QStringLiteral("File"))); // the "&" is consumed
    TRect noPrefix{0, 0, 0, 0};
    canvas.DrawText(QStringLiteral("&File"), noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(RectWidth(noPrefix), canvas.TextWidth(QStringLiteral("&File")));
    EXPECT_TRUE(ChangedPixels(image).empty()); // measuring draws nothing

    // Right-aligned text ends at the rectangle's right edge; an elided text stays inside it.
    TRect r{0, 0, 200, 20};
    canvas.DrawText(QStringLiteral("Wide"), r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    int minX = 999;
    for (const QPoint &p : ChangedPixels(image))
        minX = std::min(minX, p.x());
    // The leftmost painted pixel is well inside the right part of the 200-wide rectangle.
    EXPECT_GT(minX, 150);
    TRect narrow{0, 20, 30, 40};
    canvas.DrawText(QStringLiteral("A much longer text than fits"), narrow,
                    DT_SINGLELINE | DT_END_ELLIPSIS);
    int maxX = -1;
    for (const QPoint &p : ChangedPixels(image))
        if (p.y() >= 20)
            maxX = std::max(maxX, p.x());
    EXPECT_GT(maxX, 0);
    // The elided text ends before x 30, the rectangle's right edge, which is excluded.
    EXPECT_LT(maxX, 30);
}

TEST(Canvas, DrawKeysTheBottomLeftColourWithoutAlpha)
{
    QImage sprite(2, 2, QImage::Format_RGB32);
    sprite.fill(qRgb(0x80, 0x80, 0x80));
    sprite.setPixel(1, 0, qRgb(0x20, 0x20, 0x20));
    for (const bool transparent : {false, true}) {
        QImage image = SentinelImage(4, 4);
        TCanvas canvas(&image);
        // The sprite's bottom-left pixel (0x80) is the key colour; with transparency on, every
        // pixel of that colour is skipped and only (1, 0), drawn at (2, 1), lands.
        canvas.Draw(1, 1, sprite, transparent);
        EXPECT_EQ(PixelAt(image, 2, 1), GrayColor(0x20));
        EXPECT_EQ(PixelAt(image, 1, 1), transparent ? SentinelColor : GrayColor(0x80));
        EXPECT_EQ(canvas.Pixel(2, 1), GrayColor(0x20));
    }
}

TEST(Canvas, SettingsObjectsNotifyOnRealChanges)
{
    TPen pen;
    int changes = 0;
    pen.OnChange = [&](TPersistent *sender) {
        EXPECT_EQ(sender, &pen);
        ++changes;
    };
    pen.SetColor(pen.Color());
    // A width of 0 becomes 1, which is the width the pen already has, so no change is reported.
    pen.SetWidth(0); // becomes 1, the width it has
    EXPECT_EQ(changes, 0);
    pen.SetWidth(3);
    pen.SetMode(pmXor);
    EXPECT_EQ(changes, 2);
    TPen other;
    // Assign copies width and mode.
    other.Assign(pen);
    EXPECT_EQ(other.Width(), 3);
    EXPECT_EQ(other.Mode(), pmXor);

    TFont font;
    int fontChanges = 0;
    font.OnChange = [&](TPersistent *) { ++fontChanges; };
    font.SetStyle(fsBold | fsUnderline);
    EXPECT_EQ(font.Style(), TFontStyles(fsBold | fsUnderline));
    // Setting the same style again is not a change, so the count stays at 1.
    font.SetStyle(fsBold | fsUnderline);
    EXPECT_EQ(fontChanges, 1);
}

TEST(Canvas, ParallelogramTransferTurnsTheImage)
{
    const QRgb columns[4] = {qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30),
                             qRgb(40, 40, 40)};
    // Gives where the image's top-left, top-right and bottom-left corners go when it turns by the
    // given angle about its centre. At 90 degrees c = 0 and s = 1: x0 = (4 + 4) / 2 = 4, y0 = 0,
    // so the corners go to (4, 0), (4, 4) and (0, 0).
    auto corners = [](int degrees) {
        const float r = float(degrees * M_PI / 180.0);
        const float c = std::cos(r), s = std::sin(r);
        const float W = 4, H = 4;
        const float x0 = (W - W * c + H * s) / 2, y0 = (H - W * s - H * c) / 2;
        // Rounding to the nearest integer takes away the float error of cos at 90 degrees.
        auto n = [](float v) { return int(std::nearbyint(v)); };
        return std::array<TPoint, 3>{TPoint{n(x0), n(y0)}, TPoint{n(x0 + c * W), n(y0 + s * W)},
                                     TPoint{n(x0 - s * H), n(y0 + c * H)}};
    };
    for (const int degrees : {0, 90, 180}) {
        QImage image(4, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, columns[x]);
        const auto p = corners(degrees);
        const TPoint points[3] = {p[0], p[1], p[2]};
        ParallelogramTransfer(image, points);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // At 90 degrees the top row becomes the right column, so row y holds columns[y];
                // at 180 degrees each row is mirrored.
                const QRgb expected = degrees == 0    ? columns[x]
                                      : degrees == 90 ? columns[y]
                                                      : columns[3 - x];
                EXPECT_EQ(image.pixel(x, y), expected) << degrees << ": " << x << "," << y;
            }
    }
}
