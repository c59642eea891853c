/*
 * Tests the canvas edge helpers and DrawRectFrame pixel by pixel. Each case draws onto a sentinel
 * image and compares the exact set of changed pixels with an expected set. Each case also checks
 * that the canvas pen width set beforehand is still in place afterwards, since the helpers draw
 * with their own pen or width.
 */
#include <gtest/gtest.h>

#include "components/CommonProcs.h"
#include "tests/support/Pixels.h"

#include <set>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

using Points = std::set<std::pair<int, int>>;

// Turns the changed pixels into an ordered set, so that comparing it with the expected set ignores
// order and reports every extra or missing pixel.
Points ChangedPoints(const QImage &image)
{
    Points p;
    for (const QPoint &q : ChangedPixels(image))
        p.insert({q.x(), q.y()});
    return p;
}

} // namespace

TEST(CommonProcs, EdgesPaintPenWidthLinesInside)
{
    using DrawFn = void (*)(TCanvas &, const TRect &, const TPen &, bool);
    struct Case {
        const char *name;
        DrawFn draw;
        // Pixel (x, y) of the 3 lines, line i (0..2) at inset i; "3D" shortens by i at both ends.
        std::function<std::pair<int, int>(int line, int along)> at;
        bool vertical;
    };
    // Right and Bottom are exclusive, so the lines are drawn over x 2..11 and y 3..10.
    const TRect r{2, 3, 12, 11}; // 10 x 8
    const Case cases[] = {
        {"top", DrawTopEdge,
         [&](int i, int a) {
             return std::pair{a, r.Top + i};
         },
         false},
        {"bottom", DrawBottomEdge,
         [&](int i, int a) {
             return std::pair{a, r.Bottom - 1 - i};
         },
         false},
        {"left", DrawLeftEdge,
         [&](int i, int a) {
             return std::pair{r.Left + i, a};
         },
         true},
        {"right", DrawRightEdge,
         [&](int i, int a) {
             return std::pair{r.Right - 1 - i, a};
         },
         true},
    };
    TPen pen;
    pen.SetWidth(3);
    pen.SetColor(GrayColor(60));
    for (const Case &c : cases)
        for (const bool border3D : {false, true}) {
            QImage image = SentinelImage(16, 16);
            TCanvas canvas(&image);
            // A canvas pen width of 5, different from the width-3 pen passed in, shows whether the
            // helper leaves the canvas pen as it found it.
            canvas.Pen().SetWidth(5);
            c.draw(canvas, r, pen, border3D);
            EXPECT_EQ(canvas.Pen().Width(), 5) << c.name;
            Points expected;
            for (int i = 0; i < 3; ++i) {
                const int from = (c.vertical ? r.Top : r.Left) + (border3D ? i : 0);
                const int to = (c.vertical ? r.Bottom : r.Right) - (border3D ? i : 0);
                for (int a = from; a < to; ++a)
                    expected.insert(c.at(i, a));
            }
            EXPECT_EQ(ChangedPoints(image), expected) << c.name << " 3D " << border3D;
            // Point (1,5) lies on the middle line inside even the shortest 3D span in both
            // orientations, so it must carry the pen colour.
            EXPECT_EQ(PixelAt(image, c.at(1, 5).first, c.at(1, 5).second), GrayColor(60));
        }
}

TEST(CommonProcs, RectFrameRingsAndShrinks)
{
    QImage image = SentinelImage(12, 12);
    TCanvas canvas(&image);
    canvas.Pen().SetWidth(4);
    TRect r{0, 0, 10, 10};
    // A width of 2 paints a 2-pixel ring inside r and shrinks r by 2 on every side, so {0,0,10,10}
    // becomes {2,2,8,8}.
    DrawRectFrame(canvas, r, GrayColor(90), 2);
    EXPECT_EQ(r.Left, 2);
    EXPECT_EQ(r.Top, 2);
    EXPECT_EQ(r.Right, 8);
    EXPECT_EQ(r.Bottom, 8);
    EXPECT_EQ(canvas.Pen().Width(), 4);
    Points expected;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (x < 2 || y < 2 || x > 7 || y > 7)
                expected.insert({x, y});
    EXPECT_EQ(ChangedPoints(image), expected);

    QImage clear = SentinelImage(12, 12);
    TCanvas clearCanvas(&clear);
    TRect s{0, 0, 10, 10};
    // clNone paints nothing, but the rect is still shrunk.
    DrawRectFrame(clearCanvas, s, clNone, 2);
    EXPECT_TRUE(ChangedPixels(clear).empty());
    EXPECT_EQ(s.Left, 2);
    EXPECT_EQ(s.Right, 8);
}
