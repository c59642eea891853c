#pragma once
// Colour helpers on $00BBGGRR values (red in the lowest byte): packing and splitting,
// lightening and darkening, shifts in RGB and HSL, and reading a colour from a text.
// A value with its highest bit set names a system colour; the functions that say "resolved"
// turn it into RGB first, the others take the three low bytes as they are.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

using TColor = std::uint32_t;

// System colours: the mark byte and the index of the colour in the system table.
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;
// Not system colours: ColorToRGB leaves them as they are.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// --- System colours -----------------------------------------------------------------------

// The RGB value of system colour index (0..30) in the fixed Windows 10 default table, so
// drawing does not depend on the desktop theme; 0 (black) for an unknown index.
TColor DefaultSysColor(int index);
// Replaces the table (tests); an empty function restores DefaultSysColor.
using TSysColorResolver = std::function<TColor(int index)>;
void SetSysColorResolver(TSysColorResolver resolver);
// A system colour as RGB; any other value unchanged.
TColor ColorToRGB(TColor color);

// --- Packing ------------------------------------------------------------------------------

constexpr TColor RGBToColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}
constexpr TColor GrayColor(std::uint8_t v)
{
    return RGBToColor(v, v, v);
}
void ColorToRGBBytes(TColor color, std::uint8_t &r, std::uint8_t &g, std::uint8_t &b);
void ColorToRGBInts(TColor color, int &r, int &g, int &b);

// --- Lighter and darker -------------------------------------------------------------------

// Resolved; each channel moves Percent of its distance towards white (negative: away).
TColor LightenColor(TColor color, int percent);
// Resolved; each channel grows (Lighter) or shrinks by Percent of itself.
TColor ChangeColorBrightness(TColor color, int percent, bool lighter);
// All deltas 0: the colour unchanged; else the channels with a delta shifted and clamped,
// the mark byte dropped.
TColor ShiftColorRGB(TColor color, int dR, int dG, int dB);
TColor ShiftColorAll(TColor color, int delta);
// Shifts hue (0..360), saturation and lightness (0..100) of the low bytes; resets the HSL
// ranges to 360, 100, 100 first.
TColor ShiftColorHsl(TColor color, int dH, int dS, int dL);

// --- Reading ------------------------------------------------------------------------------

// "$BBGGRR", "0x…", plain hexadecimal, "#RGB", "#RRGGBB", "R,G,B", "R G B", "rgb(R, G, B)"
// or one gray byte. False for anything else (color is then left unchanged).
bool TryParseColor(const QString &text, TColor &color);
// A colour name of the program's table ("clRed", "clBtnFace", "clNone", ...; case ignored),
// else a decimal 32-bit integer or "$" and hexadecimal digits of up to 32 bits, taken as the
// value itself ("255" and "$0000FF" are red). Nothing for any other text.
std::optional<TColor> StringToColor(const QString &text);
// Any of the letters A to F, in either case.
bool HasHexLetter(const QString &text);

// --- HSL ----------------------------------------------------------------------------------

// The integer HSL scale used by ColorToHsl and HslIntToColor (360, 100, 100 at start).
void SetHslMaxValues(int hueMax, int satMax, int lumMax);
void ResetHslMaxValues();
void ColorToHsl(TColor color, int &h, int &s, int &l);
TColor HslIntToColor(int h, int s, int l);
// H, S, L in 0..1.
TColor HslToColor(double h, double s, double l);

} // namespace kelvara
