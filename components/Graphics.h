#pragma once
// Pixel helpers the pack's buttons use on a private copy of their glyph: a grey-out by an
// amount, an exact copy, and a gamma correction that brightens a hot glyph. A glyph is a
// QImage in Format_ARGB32 (straight alpha); any other format is converted first. The helpers
// change red, green and blue only, never alpha.
#include <QImage>
#include <cstdint>

namespace kelvara
{

// How strongly the speed button greys out and fades a disabled glyph.
enum TQzpGrayscaleIntensity : std::uint8_t {
    giNone,
    gi10Percent,
    gi20Percent,
    gi30Percent,
    gi40Percent,
    gi50Percent,
    gi60Percent,
    gi70Percent,
    gi80Percent,
    gi90Percent,
    gi100Percent
};
enum TQzpBlendIntensity : std::uint8_t {
    biNone,
    biLow,
    biBelowNormal,
    biNormal,
    biBelowMax,
    biMax
};

// Moves one colour towards its grey value by Amount/255. The weights add up to 255, so even
// Amount 0 scales by 255/256 (255 becomes 254).
void GrayscaleRgb(std::uint8_t &R, std::uint8_t &G, std::uint8_t &B, std::uint8_t Amount);
// GrayscaleRgb on every pixel, in place; Amount 0 leaves the image untouched.
void PngGrayscale(QImage &Png, std::uint8_t Amount);
// Dest := an exact (deep) copy of Source; false, and Dest unchanged, for a null or empty source.
bool PngCopy(const QImage &Source, QImage &Dest);
// Every channel through 255 x (v / 255) ^ (1 / Gamma), rounded halves to even; Gamma below 0.1
// acts as 0.1. False when Gamma is exactly 1.0 or the image is empty (nothing changed).
bool PngSetGamma(QImage &Png, float Gamma);

// Converts Png to Format_ARGB32 unless it already has 8-bit channels in 32-bit pixels
// (ARGB32 or RGB32): what the helpers address.
void EnsureGlyphFormat(QImage &Png);

} // namespace kelvara
