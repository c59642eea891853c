/*
 * Checks the PNG helpers: CalcButtonLayout placing a glyph and a caption inside a button's client
 * rectangle, ButtonTextSize measuring a caption, PngBlend scaling alpha, and ToGlyphImage and
 * GlyphFromIcon turning loaded images and icons into ARGB32 glyph images. Every input is built in
 * memory. One helper splices a gAMA chunk into a PNG that Qt writes, so that the loader attaches a
 * colour space to the image.
 */
#include "components/PngSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QIcon>
#include <QPixmap>
#include <QtEndian>
#include <zlib.h>

using namespace kelvara;

TEST(PngSupport, ButtonLayout)
{
    // With a glyph 16 wide, spacing 4 and text 30 wide, the row is 50 wide in 75. The left case
    // puts the glyph at 13 and the text at 13 + 16 + 4 = 33. Vertically, the glyph goes to 5 in 25
    // and the 13-high text to 6.
    const QRect client(0, 0, 75, 25);
    const QSize glyph(16, 16), text(30, 13), none(0, 0);
    struct Case {
        const char *name;
        QSize glyph, text;
        TButtonLayout layout;
        int margin, spacing;
        bool rtl, pressed;
        QPoint g, t;
    } cases[] = {
        {"left", glyph, text, blGlyphLeft, -1, 4, false, false, {13, 5}, {33, 6}},
        {"right", glyph, text, blGlyphRight, -1, 4, false, false, {46, 5}, {12, 6}},
        {"right to left swaps", glyph, text, blGlyphLeft, -1, 4, true, false, {46, 5}, {12, 6}},
        {"no glyph", none, text, blGlyphLeft, -1, 4, false, false, {23, 13}, {23, 6}},
        {"no text", glyph, none, blGlyphLeft, -1, 4, false, false, {30, 5}, {46, 13}},
        {"pressed", glyph, text, blGlyphLeft, -1, 4, false, true, {14, 6}, {34, 7}},
        {"margin 3", glyph, text, blGlyphLeft, 3, 4, false, false, {3, 5}, {23, 6}},
        // Spacing -1 with a margin spreads the rest; with margin -1 thirds it.
        {"spread", glyph, text, blGlyphLeft, 3, -1, false, false, {3, 5}, {32, 6}},
        {"thirds", glyph, text, blGlyphLeft, -1, -1, false, false, {9, 5}, {34, 6}},
        {"top", glyph, text, blGlyphTop, -1, 4, false, false, {30, -3}, {23, 17}},
        {"bottom", glyph, text, blGlyphBottom, -1, 4, false, false, {30, 12}, {23, -5}},
    };
    // Right and right-to-left mirror the left case: the glyph at 75 - 13 - 16 = 46 and the text at
    // 46 - 4 - 30 = 12. Top stacks 16 + 4 + 13 = 33 rows in 25, so the glyph starts above the
    // client at -3; bottom mirrors this to 12, with the text at -5. Thirds splits the free 75 - 16
    // - 30 = 29 into gaps of 9. Spread centres the text in what the margin and glyph leave: 19 +
    // (56 - 30) / 2 = 32.
    for (const Case &c : cases) {
        const TPngButtonLayout l = CalcButtonLayout(client, c.glyph, c.text, c.layout, c.margin,
                                                    c.spacing, c.rtl, c.pressed);
        EXPECT_EQ(l.GlyphPos, c.g) << c.name;
        EXPECT_EQ(l.TextPos, c.t) << c.name;
    }
    // The client origin is added.
    const TPngButtonLayout moved =
        CalcButtonLayout(QRect(4, 2, 75, 25), glyph, text, blGlyphLeft, -1, 4, false, false);
    // 13 + 4 and 5 + 2.
    EXPECT_EQ(moved.GlyphPos, QPoint(17, 7));
}

TEST(PngSupport, TextSizeIsOneLineWithMnemonic)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    // An empty caption measures 0 x 0. The ampersand marks a mnemonic and adds no width, and a
    // line break does not add a second line.
    EXPECT_EQ(ButtonTextSize(font, QString()), QSize(0, 0));
    EXPECT_EQ(ButtonTextSize(font, QStringLiteral("&Close")).width(),
              ButtonTextSize(font, QStringLiteral("Close")).width());
    EXPECT_EQ(ButtonTextSize(font, QStringLiteral("a\nb")).height(),
              ButtonTextSize(font, QStringLiteral("ab")).height());
}

TEST(PngSupport, BlendScalesAlphaRoundingHalvesToEven)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    const int alpha[4] = {255, 0, 1, 128};
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, qRgba(100, 150, 200, alpha[x]));
    // Only the alpha channel is scaled, so the colour channels are checked against the values set
    // above.
    PngBlend(image, 127);
    // a / 256 x 128: 127.5 -> 128, 0.5 -> 0, 64 -> 64.
    const int expected[4] = {128, 0, 0, 64};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), expected[x]);
        EXPECT_EQ(image.pixel(x, 0) & 0xFFFFFF, qRgb(100, 150, 200) & 0xFFFFFF);
    }
    QImage opaque(1, 1, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    PngBlend(opaque, 200); // no alpha: opaque first, then 255 / 256 x 201
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 200);
}

namespace
{

// A 2 x 1 PNG from Qt's writer with a gAMA chunk (gamma 1/2.2) put after the header.
QByteArray PngWithGamma()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(100, 150, 200, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Signature (8) + IHDR chunk (4 length + 4 type + 13 data + 4 CRC).
    QByteArray chunk("gAMA");
    // The gAMA data is one big-endian 32-bit integer. The length field counts only those 4 data
    // bytes, while the CRC covers the type and the data, as the PNG format requires.
    uchar value[4];
    qToBigEndian<quint32>(45455, value);
    chunk.append(reinterpret_cast<const char *>(value), 4);
    uchar length[4], crc[4];
    qToBigEndian<quint32>(4, length);
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), chunk.size())), crc);
    const QByteArray whole = QByteArray(reinterpret_cast<const char *>(length), 4) + chunk +
                             QByteArray(reinterpret_cast<const char *>(crc), 4);
    // Offset 33 is right after IHDR, ahead of the image data.
    png.insert(8 + 25, whole);
    return png;
}

} // namespace

TEST(PngSupport, GlyphKeepsRawPixelsOfAPngWithGamma)
{
    const QImage loaded = QImage::fromData(PngWithGamma(), "PNG");
    ASSERT_FALSE(loaded.isNull());
    EXPECT_TRUE(loaded.colorSpace().isValid()); // Qt keeps the gamma as a colour space

    // ToGlyphImage must drop that colour space without converting pixels, so both values read back
    // exactly as written, including the 128 alpha.
    const QImage glyph = ToGlyphImage(loaded);
    EXPECT_EQ(glyph.format(), QImage::Format_ARGB32);
    EXPECT_FALSE(glyph.colorSpace().isValid());
    EXPECT_EQ(glyph.pixel(0, 0), qRgba(100, 150, 200, 255));
    EXPECT_EQ(glyph.pixel(1, 0), qRgba(10, 20, 30, 128));
    EXPECT_TRUE(ToGlyphImage(QImage()).isNull());
}

TEST(PngSupport, GlyphFromAnIconIs16By16)
{
    EXPECT_TRUE(GlyphFromIcon(QIcon()).isNull());
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(qRgba(0, 128, 255, 255));
    // A 32 x 32 icon is scaled down to 16 x 16. A single fill colour makes the centre pixel
    // independent of the scaling filter.
    const QImage glyph = GlyphFromIcon(QIcon(QPixmap::fromImage(big)));
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_EQ(glyph.format(), QImage::Format_ARGB32);
    EXPECT_EQ(glyph.pixel(8, 8), qRgba(0, 128, 255, 255));
}
