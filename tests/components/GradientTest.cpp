/*
 * Checks the gradient painter by drawing onto a sentinel-filled QImage through a TCanvas and
 * reading back grey levels. Each test starts from the Settings defaults and changes only the
 * fields it exercises. It then calls the local RenderGradient, which passes every setting to the
 * library function in one fixed argument order. Gray turns a pixel into its grey level or -1, so
 * an unpainted sentinel pixel and a wrongly coloured one both fail an exact comparison.
 * ChangedPixels counts how much of the image was painted.
 */
#include <gtest/gtest.h>

#include "components/Gradient.h"
#include "tests/support/Pixels.h"

#include <QImage>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// Defaults for every test: a vertical run from grey 0 to grey 200 with balance 50, angle 45,
// normal mode, 255 steps and speed 100. Over 100 rows that is 2 grey levels a row.
struct Settings {
    TDgradOrientation orientation = dgdVertical;
    int balance = 50, angle = 45;
    TDgradBalanceMode mode = bmNormal;
    int maxDegrade = 255, speed = 100;
    TColor from = GrayColor(0), to = GrayColor(200);
};

// Paints r on a fresh w by h sentinel image and returns it. Clip defaults to on and the picture
// out-parameter is null, so only the canvas receives the result.
QImage RenderGradient(int w, int h, const TRect &r, const Settings &s, bool clip = true)
{
    QImage image = SentinelImage(w, h);
    TCanvas canvas(&image);
    RenderGradient(canvas, r, s.from, s.to, s.orientation, s.balance, s.angle, s.mode, s.maxDegrade,
                   s.speed, clip, nullptr);
    return image;
}

// The grey level of a pixel, -1 for anything that is not a grey (the sentinel).
int Gray(const QImage &image, int x, int y)
{
    const TColor c = PixelAt(image, x, y);
    // The low byte is the candidate level. The next line accepts it only when the whole pixel
    // equals GrayColor of that byte, so any other colour, the sentinel included, yields -1.
    const int v = int(c & 0xFF);
    return c == GrayColor(std::uint8_t(v)) ? v : -1;
}

} // namespace

TEST(Gradient, BandFillsStepAndRound)
{
    struct Case {
        const char *name;
        int rows, steps, from, to;
        std::vector<std::pair<int, int>> rowGray;
    };
    // Worked cases: with 10 rows and 255 steps each row is its own band, so row r reads 200 * (r +
    // 1) / 10, giving 20 at row 0 and 200 at row 9. With 4 steps over 1000 rows the bands are 250
    // rows high and read 50, 100, 150 and 200. Over 2 rows from 0 to 1, row 0 is half way at 0.5
    // and rounds to 1. From 1 to 0 the same half step rounds down to 0.
    const Case cases[] = {
        {"one band per row", 10, 255, 0, 200, {{0, 20}, {1, 40}, {9, 200}}},
        {"four bands of 250", 1000, 4, 0, 200, {{0, 50}, {249, 50}, {250, 100}, {999, 200}}},
        {"half rounds up", 2, 255, 0, 1, {{0, 1}, {1, 1}}},
        {"half rounds away from zero", 2, 255, 1, 0, {{0, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        Settings s;
        // The case's step count goes into maxDegrade.
        s.maxDegrade = c.steps;
        s.from = GrayColor(std::uint8_t(c.from));
        s.to = GrayColor(std::uint8_t(c.to));
        // A strip 3 pixels wide that the rect fully covers; column 1 is read so no edge pixel is
        // involved.
        const QImage image = RenderGradient(3, c.rows, {0, 0, 3, c.rows}, s);
        for (const auto &[row, gray] : c.rowGray)
            EXPECT_EQ(Gray(image, 1, row), gray) << c.name << " row " << row;
    }
}

TEST(Gradient, BalanceModesAndVariations)
{
    struct Case {
        const char *name;
        std::function<void(Settings &)> vary;
        std::vector<std::pair<int, int>> rowGray; // row, grey
    };
    // speed0 starts with its two checks in the lower half and then gets rows 0 to 49 as black.
    // degrade1 expects black down to row 49 and grey 200 from row 50 on.
    std::vector<std::pair<int, int>> firstHalfBlack, speed0{{50, 254}, {99, 200}};
    for (int r = 0; r < 50; ++r)
        firstHalfBlack.push_back({r, 0});
    for (int r = 0; r < 50; ++r)
        speed0.push_back({r, 0});
    std::vector<std::pair<int, int>> degrade1 = firstHalfBlack;
    for (int r = 50; r < 100; ++r)
        degrade1.push_back({r, 200});
    // Row values for 100 rows at balance 50: normal climbs 2 a row to 100 at row 49 and on to 200,
    // and mirror reaches 200 at row 49 and falls back to 0. The reverse modes start the second
    // half from other levels, as each list pins. Balance 0 runs 101 to 200 and balance 100 runs 1
    // to 100, so balance moves where level 100 falls.
    const Case cases[] = {
        {"normal", [](Settings &) {}, {{0, 2}, {49, 100}, {50, 102}, {99, 200}}},
        {"mirror", [](Settings &s) { s.mode = bmMirror; }, {{0, 4}, {49, 200}, {50, 196}, {99, 0}}},
        {"reverse",
         [](Settings &s) { s.mode = bmReverse; },
         {{0, 2}, {49, 100}, {50, 198}, {99, 100}}},
        {"reverse from colour",
         [](Settings &s) { s.mode = bmReverseFromColor; },
         {{0, 2}, {49, 100}, {50, 196}, {99, 0}}},
        {"invert reverse",
         [](Settings &s) { s.mode = bmInvertReverse; },
         {{0, 102}, {49, 200}, {50, 98}, {99, 0}}},
        {"invert reverse from colour",
         [](Settings &s) { s.mode = bmInvertReverseFromColor; },
         {{0, 4}, {49, 200}, {50, 98}, {99, 0}}},
        {"balance 0", [](Settings &s) { s.balance = 0; }, {{0, 101}, {99, 200}}},
        {"balance 100", [](Settings &s) { s.balance = 100; }, {{0, 1}, {99, 100}}},
        {"speed 0 stays in range", [](Settings &s) { s.speed = 0; }, speed0},
        {"one step still paints both parts",
         [](Settings &s) {
             s.maxDegrade = 1;
             s.speed = 50;
         },
         degrade1},
    };
    for (const Case &c : cases) {
        Settings s;
        // vary changes a fresh default copy, so no case leaks into the next.
        c.vary(s);
        const QImage image = RenderGradient(4, 100, {0, 0, 4, 100}, s);
        for (const auto &[row, gray] : c.rowGray)
            EXPECT_EQ(Gray(image, 2, row), gray) << c.name << " row " << row;
        // 400 is the 4 by 100 area: every pixel of the strip must be painted, whatever the mode.
        EXPECT_TRUE(ChangedPixels(image).size() == 400u) << c.name << ": sentinel left";

        // The same settings are repainted across a 100 by 4 strip. Only the normal case compares
        // values, reusing its row list as x positions; the other cases just run the horizontal
        // path.
        s.orientation = dgdHorizontal;
        const QImage across = RenderGradient(100, 4, {0, 0, 100, 4}, s);
        if (std::string(c.name) == "normal") {
            for (const auto &[x, gray] : c.rowGray)
                EXPECT_EQ(Gray(across, x, 2), gray) << "horizontal x " << x;
        }
    }
}

TEST(Gradient, AngleAtZeroIsAHorizontalBandFillOverTheDiagonalSquare)
{
    Settings s;
    s.orientation = dgdAngle;
    s.angle = 0;
    const TRect r{20, 20, 80, 100}; // 60 x 80: D = 100, the square at (0, 0)
    // 100 is the hypotenuse of the 60 by 80 rect.
    EXPECT_EQ(GradientDiagonal(r), 100);
    QImage picture;
    QImage image = SentinelImage(120, 120);
    {
        // The canvas lives only in this block, so it is destroyed before picture and image are
        // inspected.
        TCanvas canvas(&image);
        RenderGradient(canvas, r, s.from, s.to, s.orientation, 50, 0, bmNormal, 255, 100, false,
                       &picture);
    }
    // The returned picture is the D by D square.
    EXPECT_EQ(picture.size(), QSize(100, 100));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inside = x >= 20 && x < 80 && y >= 20 && y < 100;
            // Unclipped, angle 0 paints a left-to-right run over the square anchored at the canvas
            // origin, so the level depends on absolute x: x 20 reads 42 and x 79 reads 160. Pixels
            // outside r must stay sentinel.
            ASSERT_EQ(Gray(image, x, y), inside ? 2 * (x + 1) : -1) << x << "," << y;
        }
}

TEST(Gradient, AngledAndConcentricShapes)
{
    Settings s;
    s.orientation = dgdAngle;
    s.angle = 90;
    // At angle 90 the run goes down the rect. Every row must be painted, must hold one band within
    // 3 levels, and must start no lower than the row above.
    QImage image = RenderGradient(50, 50, {0, 0, 50, 50}, s);
    int previous = -1;
    for (int y = 0; y < 50; ++y) {
        int lo = 999, hi = -1;
        for (int x = 0; x < 50; ++x) {
            lo = std::min(lo, Gray(image, x, y));
            hi = std::max(hi, Gray(image, x, y));
        }
        EXPECT_GE(lo, 0) << y;
        EXPECT_LE(hi - lo, 3) << "row " << y << " is not one band";
        EXPECT_GE(lo, previous) << "row " << y;
        previous = lo;
    }

    // At 45 degrees the level rises along the main diagonal from the top-left corner.
    s.angle = 45;
    image = RenderGradient(50, 50, {0, 0, 50, 50}, s);
    EXPECT_LT(Gray(image, 0, 0), Gray(image, 25, 25));
    EXPECT_LT(Gray(image, 25, 25), Gray(image, 49, 49));

    s.orientation = dgdRadial;
    s.angle = 45;
    // Radial on 201 by 101 puts the centre on pixel (100, 50). All four corners read the from
    // colour and the centre reads the to colour. The middle row rises to the centre and mirrors
    // around x 100.
    image = RenderGradient(201, 101, {0, 0, 201, 101}, s);
    for (const auto &[x, y] : {std::pair{0, 0}, {200, 0}, {0, 100}, {200, 100}})
        EXPECT_EQ(Gray(image, x, y), 0) << x << "," << y;
    EXPECT_EQ(Gray(image, 100, 50), 200);
    for (int x = 1; x <= 100; ++x) {
        EXPECT_GE(Gray(image, x, 50), Gray(image, x - 1, 50)) << x;
        EXPECT_EQ(Gray(image, 200 - x, 50), Gray(image, x, 50)) << x;
    }
    EXPECT_LT(Gray(image, 0, 50), Gray(image, 100, 50));

    s.orientation = dgdRectangle;
    // Rectangle on an odd 21 by 11 rect has a single centre pixel at (10, 5) and is
    // point-symmetric: (x, y) equals (20 - x, 10 - y).
    image = RenderGradient(21, 11, {0, 0, 21, 11}, s);
    EXPECT_EQ(Gray(image, 10, 5), 200);
    EXPECT_EQ(Gray(image, 0, 0), 0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(Gray(image, x, y), Gray(image, 20 - x, 10 - y)) << x << "," << y;
}

TEST(Gradient, PaintingStaysInsideRect)
{
    // For every orientation, clipped or not, the painted count must equal the rect's area and no
    // pixel may fall outside it. This is checked for a 40 by 20 rect and a zero-height one, which
    // therefore paints nothing.
    for (const auto orientation : {dgdVertical, dgdHorizontal, dgdAngle, dgdRadial, dgdRectangle})
        for (const bool clip : {false, true})
            for (const TRect r : {TRect{10, 15, 50, 35}, TRect{10, 15, 50, 15}}) {
                Settings s;
                s.orientation = orientation;
                s.balance = 30;
                const QImage image = RenderGradient(60, 50, r, s, clip);
                const auto changed = ChangedPixels(image);
                const std::size_t area = std::size_t(RectWidth(r) * RectHeight(r));
                EXPECT_EQ(changed.size(), area) << orientation << " clip " << clip;
                for (const QPoint &p : changed)
                    ASSERT_TRUE(PointInRect({p.x(), p.y()}, r, false))
                        << orientation << " clip " << clip << " " << p.x() << "," << p.y();
            }
    Settings s;
    // An orientation cast from 7 is expected to paint no pixel at all.
    s.orientation = TDgradOrientation(7);
    EXPECT_TRUE(ChangedPixels(RenderGradient(20, 20, {0, 0, 20, 20}, s)).empty());
}

TEST(Gradient, PresetsWithEqualColoursAreFlat)
{
    // With equal end colours each tested preset must give a flat fill of that grey everywhere.
    for (const int preset : {0, 2, 8}) {
        QImage image = SentinelImage(30, 20);
        TCanvas canvas(&image);
        RenderGradientPreset(canvas, {0, 0, 30, 20}, GrayColor(90), GrayColor(90), preset, 255);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(Gray(image, x, y), 90) << preset;
    }
    QImage p99 = SentinelImage(30, 20), p0 = SentinelImage(30, 20);
    {
        TCanvas a(&p99), b(&p0);
        RenderGradientPreset(a, {0, 0, 30, 20}, GrayColor(0), GrayColor(200), 99, 255);
        RenderGradientPreset(b, {0, 0, 30, 20}, GrayColor(0), GrayColor(200), 0, 255);
    }
    // Preset 99 must paint the same image as preset 0, and preset 0 reaches the to colour in the
    // bottom row.
    EXPECT_EQ(p99, p0);
    EXPECT_EQ(Gray(p0, 5, 19), 200);
}

TEST(Gradient, RestoresTheCanvasPenAndBrush)
{
    QImage image = SentinelImage(20, 20);
    TCanvas canvas(&image);
    // Pen and brush get non-default values so that anything the painter leaves changed shows in
    // the checks after it.
    canvas.Pen().SetColor(GrayColor(7));
    canvas.Pen().SetWidth(3);
    canvas.Brush().SetStyle(bsClear);
    RenderGradient(canvas, {0, 0, 20, 20}, GrayColor(0), GrayColor(200), dgdRadial, 50, 45,
                   bmNormal, 255, 100, true, nullptr);
    EXPECT_EQ(canvas.Pen().Color(), GrayColor(7));
    EXPECT_EQ(canvas.Pen().Width(), 3);
    EXPECT_EQ(canvas.Brush().Style(), bsClear);
}
