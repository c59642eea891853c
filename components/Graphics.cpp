/*
 * Pixel helpers that rewrite red, green and blue of a glyph in place while keeping each pixel's
 * alpha. ForEachPixel first brings the image to a 32-bit format. It then passes every pixel's
 * three channels by reference to a callback and stores them back with the old alpha. The grey-out
 * and the gamma correction both run through it.
 */
#include "components/Graphics.h"

#include <array>
#include <cmath>

namespace kelvara
{

namespace
{

// Calls op(r, g, b) on every pixel, top row first, left to right, keeping alpha.
template <class Op> void ForEachPixel(QImage &png, Op op)
{
    // Converting first is what lets a scan line be read as QRgb values. A null image stays null
    // and has no rows, so nothing runs.
    EnsureGlyphFormat(png);
    for (int y = 0; y < png.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(png.scanLine(y));
        for (int x = 0; x < png.width(); ++x) {
            std::uint8_t r = std::uint8_t(qRed(line[x]));
            std::uint8_t g = std::uint8_t(qGreen(line[x]));
            std::uint8_t b = std::uint8_t(qBlue(line[x]));
            op(r, g, b);
            line[x] = qRgba(r, g, b, qAlpha(line[x]));
        }
    }
}

} // namespace

void EnsureGlyphFormat(QImage &Png)
{
    if (!Png.isNull() && Png.format() != QImage::Format_ARGB32 &&
        Png.format() != QImage::Format_RGB32)
        Png.convertTo(QImage::Format_ARGB32);
}

void GrayscaleRgb(std::uint8_t &R, std::uint8_t &G, std::uint8_t &B, std::uint8_t Amount)
{
    // Example with Amount 128 on pure red (255,0,0): grey = 19635>>8 = 76, keep = 127, so R =
    // (32385+9728+128)>>8 = 165 and G = B = 9856>>8 = 38.
    const unsigned grey = (77u * R + 150u * G + 29u * B) >> 8;
    const unsigned keep = 255u - Amount;
    for (std::uint8_t *c : {&R, &G, &B})
        *c = std::uint8_t((keep * *c + Amount * grey + 128u) >> 8);
}

void PngGrayscale(QImage &Png, std::uint8_t Amount)
{
    // Returning here also skips the format conversion.
    if (Amount == 0)
        return;
    ForEachPixel(Png, [Amount](std::uint8_t &r, std::uint8_t &g, std::uint8_t &b) {
        GrayscaleRgb(r, g, b, Amount);
    });
}

bool PngCopy(const QImage &Source, QImage &Dest)
{
    if (Source.isNull() || Source.width() <= 0 || Source.height() <= 0)
        return false;
    // copy() detaches: painting on the copy can never reach the stored glyph.
    Dest = Source.copy();
    return true;
}

bool PngSetGamma(QImage &Png, float Gamma)
{
    if (Gamma == 1.0f || Png.isNull() || Png.width() <= 0 || Png.height() <= 0)
        return false;
    // Zero or negative values land here too, so the exponent is at most 10 and never a division by
    // zero.
    if (Gamma < 0.1f)
        Gamma = 0.1f;
    std::array<std::uint8_t, 256> table{};
    const double exponent = 1.0 / double(Gamma);
    for (int i = 0; i < 256; ++i) {
        double v = 255.0 * std::pow(i / 255.0, exponent);
        if (v > 255.0)
            v = 255.0;
        // Example for Gamma 2: entry 64 is 255 x sqrt(64/255) = 127.75, stored as 128.
        table[i] = std::uint8_t(std::nearbyint(v));
    }
    ForEachPixel(Png, [&table](std::uint8_t &r, std::uint8_t &g, std::uint8_t &b) {
        r = table[r];
        g = table[g];
        b = table[b];
    });
    return true;
}

} // namespace kelvara
