/*
 * Tests the pixel helpers: GrayscaleRgb on one colour's channels, and PngGrayscale, PngSetGamma
 * and PngCopy on QImages. Sample builds a 3 by 2 ARGB32 image with a different alpha in each
 * pixel, and Alphas lists its alpha channel row by row. That lets a test show that colour
 * operations leave alpha alone. The last test shows premultiplied and palette images are turned
 * into ARGB32 before the colour work.
 */
#include "components/Graphics.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <tuple>

using namespace kelvara;

namespace
{

// A 3 x 2 glyph with varied colours and alpha values.
QImage Sample()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb pixels[6] = {qRgba(10, 200, 30, 255), qRgba(255, 255, 255, 0),
                            qRgba(128, 0, 64, 17),   qRgba(100, 150, 200, 128),
                            qRgba(0, 0, 0, 254),     qRgba(1, 2, 3, 99)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);
    return image;
}

std::vector<int> Alphas(const QImage &image)
{
    std::vector<int> a;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            a.push_back(qAlpha(image.pixel(x, y)));
    return a;
}

} // namespace

// Channels change in place. At amount 255 the result is one grey, 123 for (10, 200, 30), and white
// comes out as 254 at each amount tried.
TEST(Graphics, GrayscaleRgbCases)
{
    struct Case {
        int r, g, b, amount, er, eg, eb;
    } cases[] = {
        {10, 200, 30, 0, 10, 199, 30},     // weights of 255: even 0 scales by 255/256
        {10, 200, 30, 255, 123, 123, 123}, // the grey value of that colour
        {255, 255, 255, 0, 254, 254, 254},   {255, 255, 255, 128, 254, 254, 254},
        {255, 255, 255, 255, 254, 254, 254}, {0, 0, 0, 200, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::uint8_t r = c.r, g = c.g, b = c.b;
        GrayscaleRgb(r, g, b, std::uint8_t(c.amount));
        EXPECT_EQ(std::make_tuple(int(r), int(g), int(b)), std::make_tuple(c.er, c.eg, c.eb))
            << c.r << "," << c.g << "," << c.b << " amount " << c.amount;
    }
}

TEST(Graphics, GrayscaleZeroIsBitIdenticalAndOtherAmountsKeepAlpha)
{
    QImage image = Sample();
    const QImage before = image.copy();
    // Amount 0 leaves the image bit for bit unchanged, unlike GrayscaleRgb, which still turns 200
    // into 199.
    PngGrayscale(image, 0);
    EXPECT_EQ(image, before);

    // Full grey keeps every alpha and gives pixel (0, 0) the same 123 as GrayscaleRgb.
    PngGrayscale(image, 255);
    EXPECT_EQ(Alphas(image), Alphas(before));
    EXPECT_EQ(image.pixel(0, 0), qRgba(123, 123, 123, 255));
}

TEST(Graphics, GammaRules)
{
    QImage image(5, 1, QImage::Format_ARGB32);
    const int values[5] = {0, 255, 128, 100, 150};
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 0, qRgba(values[x], values[x], values[x], 40 + x));
    const QImage original = image.copy();

    // Gamma 1.0 is refused: the call returns false and the image is untouched.
    EXPECT_FALSE(PngSetGamma(image, 1.0f));
    EXPECT_EQ(image, original);

    ASSERT_TRUE(PngSetGamma(image, 1.3f));
    // At 1.3, 0 and 255 stay put, 128 becomes 150, 100 becomes 124 and 150 becomes 170, while
    // alpha 40 + x survives.
    const int expected[5] = {0, 255, 150, 124, 170};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(qRed(image.pixel(x, 0)), expected[x]) << values[x];
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), 40 + x);
    }
    // Each channel is mapped on its own: 100, 150 and 200 give 124, 170 and 212.
    QImage blue(1, 1, QImage::Format_ARGB32);
    blue.setPixel(0, 0, qRgba(100, 150, 200, 255));
    PngSetGamma(blue, 1.3f);
    EXPECT_EQ(blue.pixel(0, 0), qRgba(124, 170, 212, 255));

    // Below 0.1 the gamma is 0.1.
    QImage low = original.copy(), floor = original.copy();
    ASSERT_TRUE(PngSetGamma(low, 0.05f));
    ASSERT_TRUE(PngSetGamma(floor, 0.1f));
    EXPECT_EQ(low, floor);
    EXPECT_NE(low, original);

    // An empty image also returns false.
    QImage empty;
    EXPECT_FALSE(PngSetGamma(empty, 1.3f));
}

TEST(Graphics, CopyIsDeepAndRefusesAnEmptySource)
{
    QImage dest = Sample();
    const QImage keep = dest.copy();
    // A null source and a zero-width one are both refused, and dest keeps its old pixels.
    EXPECT_FALSE(PngCopy(QImage(), dest));
    EXPECT_FALSE(PngCopy(QImage(0, 5, QImage::Format_ARGB32), dest));
    EXPECT_EQ(dest, keep);

    const QImage source = Sample();
    QImage copy;
    ASSERT_TRUE(PngCopy(source, copy));
    EXPECT_EQ(copy, source);
    // Changing the copy must not reach the source.
    PngSetGamma(copy, 2.0f);
    EXPECT_EQ(source, Sample()); // the stored glyph is never changed through its copy
    EXPECT_EQ(Alphas(copy), Alphas(source));
}

TEST(Graphics, PaletteAndPremultipliedInputsAreConvertedFirst)
{
    // Premultiplied (50,75,100) at alpha 128 is straight (100,150,200) roughly.
    QImage pre(1, 1, QImage::Format_ARGB32_Premultiplied);
    pre.setPixel(0, 0, qRgba(50, 75, 100, 128));
    // The format check shows the image itself was converted to straight ARGB32, not just read
    // through.
    PngSetGamma(pre, 1.3f);
    EXPECT_EQ(pre.format(), QImage::Format_ARGB32);
    const QRgb p = pre.pixel(0, 0);
    EXPECT_EQ(qAlpha(p), 128);
    EXPECT_NEAR(qRed(p), 124, 1); // gamma on the straight value 100, not on 50
    EXPECT_NEAR(qBlue(p), 212, 1);

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(10, 200, 30, 255), qRgba(0, 0, 255, 60)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    // The palette image becomes ARGB32 too; entry 0 greys to 123 and entry 1 keeps its alpha of
    // 60.
    PngGrayscale(indexed, 255);
    EXPECT_EQ(indexed.format(), QImage::Format_ARGB32);
    EXPECT_EQ(indexed.pixel(0, 0), qRgba(123, 123, 123, 255));
    EXPECT_EQ(qAlpha(indexed.pixel(1, 0)), 60);
}
