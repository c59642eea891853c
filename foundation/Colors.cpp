/*
 * Implements the colour helpers. System colours pass through ColorToRGB, which asks a replaceable
 * resolver and falls back to the fixed table. Channel arithmetic unpacks to ints, widens to long
 * long where a sum could overflow, and clamps to 0..255. TryParseColor picks one of three readers
 * by prefix and content. The HSL functions share the file-level scale in HueMax, SatMax and
 * LumMax, which stays as last set until SetHslMaxValues or ResetHslMaxValues changes it.
 */
#include "foundation/Colors.h"

#include "foundation/Conversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara
{

namespace
{

// The Windows 10 defaults ("Windows" theme), as $00BBGGRR.
constexpr std::array<TColor, 31> Windows10SysColors = {
    RGBToColor(200, 200, 200), // scroll bar
    RGBToColor(0, 0, 0),       // desktop
    RGBToColor(153, 180, 209), // active caption
    RGBToColor(191, 205, 219), // inactive caption
    RGBToColor(240, 240, 240), // menu
    RGBToColor(255, 255, 255), // window
    RGBToColor(100, 100, 100), // window frame
    RGBToColor(0, 0, 0),       // menu text
    RGBToColor(0, 0, 0),       // window text
    RGBToColor(0, 0, 0),       // caption text
    RGBToColor(180, 180, 180), // active border
    RGBToColor(244, 247, 252), // inactive border
    RGBToColor(171, 171, 171), // application workspace
    RGBToColor(0, 120, 215),   // highlight
    RGBToColor(255, 255, 255), // highlight text
    RGBToColor(240, 240, 240), // button face
    RGBToColor(160, 160, 160), // button shadow
    RGBToColor(109, 109, 109), // gray text
    RGBToColor(0, 0, 0),       // button text
    RGBToColor(0, 0, 0),       // inactive caption text
    RGBToColor(255, 255, 255), // button highlight
    RGBToColor(105, 105, 105), // 3D dark shadow
    RGBToColor(227, 227, 227), // 3D light
    RGBToColor(0, 0, 0),       // tool-tip text
    RGBToColor(255, 255, 225), // tool-tip background
    RGBToColor(0, 0, 0),       // button alternate face
    RGBToColor(0, 102, 204),   // hot light
    RGBToColor(185, 209, 234), // gradient active caption
    RGBToColor(215, 228, 242), // gradient inactive caption
    RGBToColor(0, 120, 215),   // menu highlight
    RGBToColor(240, 240, 240), // menu bar
};

// The value StringToColor returns for a name. System names map to their marked values, not to RGB.
struct TColorName {
    const char *Name;
    TColor Color;
};

// The names a text may give a colour by: the sixteen basic colours, four extra ones, the two
// markers and the system colours.
constexpr TColorName ColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar},
};

// Constructed on first use and empty until SetSysColorResolver gives it a function; while empty,
// ColorToRGB uses DefaultSysColor.
TSysColorResolver &Resolver()
{
    static TSysColorResolver resolver;
    return resolver;
}

// Mutable scale shared by every HSL call. ShiftColorHsl resets it, so a scale set earlier does not
// survive that call.
int HueMax = 360;
int SatMax = 100;
int LumMax = 100;

int Clamp255(int v)
{
    return std::clamp(v, 0, 255);
}

// N(x) into a channel: halves to even, clamped; NaN gives 0.
std::uint8_t RoundToByte(double x)
{
    if (std::isnan(x))
        return 0;
    return std::uint8_t(std::clamp(std::nearbyint(x), 0.0, 255.0));
}

int RoundToInt(double x)
{
    return std::isfinite(x) ? int(std::nearbyint(x)) : 0;
}

// Strips spaces and the first "0x", then ensures a leading '$' so the text is read as hexadecimal.
// "0x FF 00 00" becomes "$FF0000", which is blue. Bare digits are hexadecimal too: "255" gives
// 0x255.
bool ReadHex(QString s, TColor &color)
{
    s.remove(u' ');
    const qsizetype x = s.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (x >= 0)
        s.remove(x, 2);
    if (!s.startsWith(u'$'))
        s.prepend(u'$');
    qint32 value = 0;
    if (!TryStrToInt(s, value))
        return false;
    color = TColor(value);
    return true;
}

// Every '#' is removed, and three digits are doubled. "#F80" becomes "FF8800", so r=0xFF, g=0x88,
// b=0x00 and the packed value is 0x0088FF.
bool ReadHtml(QString s, TColor &color)
{
    s.remove(u' ');
    s.remove(u'#');
    if (s.size() == 3)
        s = QString(2, s[0]) + QString(2, s[1]) + QString(2, s[2]);
    if (s.size() != 6)
        return false;
    quint8 r = 0, g = 0, b = 0;
    if (!TryHexToByte(s.mid(0, 2), r) || !TryHexToByte(s.mid(2, 2), g) ||
        !TryHexToByte(s.mid(4, 2), b))
        return false;
    color = RGBToColor(r, g, b);
    return true;
}

// Spaces become commas before ",," is collapsed, so "rgb(10, 20, 30)" goes "rgb(10,,20,,30)", then
// "rgb(10,20,30)", then "10,20,30". With no comma at all, one byte is read as gray, so "rgb(128)"
// gives GrayColor(128).
bool ReadTriple(QString s, TColor &color)
{
    s.replace(QLatin1String("   "), QLatin1String(" "));
    s.replace(QLatin1String("  "), QLatin1String(" "));
    s.replace(u' ', u',');
    s.replace(QLatin1String(",,"), QLatin1String(","));
    s.remove(QLatin1String("rgb"), Qt::CaseInsensitive);
    s.remove(u'(');
    s.remove(u')');
    quint8 r = 0, g = 0, b = 0;
    const qsizetype first = s.indexOf(u',');
    if (first < 0) {
        if (!TryStrToByte(s, r))
            return false;
        color = GrayColor(r);
        return true;
    }
    const QString rest = s.mid(first + 1);
    const qsizetype second = rest.indexOf(u',');
    // Exactly one comma cannot name three channels.
    if (second < 0)
        return false;
    if (!TryStrToByte(s.left(first), r) || !TryStrToByte(rest.left(second), g) ||
        !TryStrToByte(rest.mid(second + 1), b))
        return false;
    color = RGBToColor(r, g, b);
    return true;
}

// Wraps t once into 0..1. The channel rises from p to q over the first sixth, stays q until one
// half, falls back to p by two thirds, and is p after that.
double HslChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    else if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    return p;
}

// A part over a range of 0 (a bad scale) counts as 0 rather than dividing by zero.
double Ratio(int v, int max)
{
    return max > 0 ? double(v) / max : 0.0;
}

} // namespace

// --- System colours -----------------------------------------------------------------------

TColor DefaultSysColor(int index)
{
    // Any index outside the table gives black.
    return index >= 0 && index < int(Windows10SysColors.size()) ? Windows10SysColors[index] : 0;
}

void SetSysColorResolver(TSysColorResolver resolver)
{
    Resolver() = std::move(resolver);
}

TColor ColorToRGB(TColor color)
{
    // Only the highest bit marks a system colour, so clNone and clDefault return unchanged.
    if (!(color & 0x80000000u))
        return color;
    const int index = int(color & 0xFF);
    // The low byte is the index. clHighlight (index 13) gives RGB(0,120,215), which is 0xD77800.
    return Resolver() ? Resolver()(index) : DefaultSysColor(index);
}

// --- Packing ------------------------------------------------------------------------------

void ColorToRGBBytes(TColor color, std::uint8_t &r, std::uint8_t &g, std::uint8_t &b)
{
    // Each cast keeps one byte, and the mark byte is dropped.
    r = std::uint8_t(color);
    g = std::uint8_t(color >> 8);
    b = std::uint8_t(color >> 16);
}

void ColorToRGBInts(TColor color, int &r, int &g, int &b)
{
    r = int(color & 0xFF);
    g = int(color >> 8 & 0xFF);
    b = int(color >> 16 & 0xFF);
}

// --- Lighter and darker -------------------------------------------------------------------

TColor LightenColor(TColor color, int percent)
{
    int c[3];
    ColorToRGBInts(ColorToRGB(color), c[0], c[1], c[2]);
    for (int &v : c)
        v = Clamp255(v + RoundToInt(double(percent) * (255 - v) / 100));
    return RGBToColor(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
}

TColor ChangeColorBrightness(TColor color, int percent, bool lighter)
{
    int c[3];
    ColorToRGBInts(ColorToRGB(color), c[0], c[1], c[2]);
    for (int &v : c) {
        // Widened so a huge percent times v cannot overflow int. Division truncates: v=15 at 10%
        // gives step 1, and a channel at 0 never moves.
        const long long step = (long long)percent * v / 100;
        v = int(std::clamp<long long>(lighter ? v + step : v - step, 0, 255));
    }
    return RGBToColor(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
}

TColor ShiftColorRGB(TColor color, int dR, int dG, int dB)
{
    if (dR == 0 && dG == 0 && dB == 0)
        return color;
    int c[3];
    // Not resolved: for a system colour, the index byte is taken as the red channel.
    ColorToRGBInts(color, c[0], c[1], c[2]);
    const int d[3] = {dR, dG, dB};
    for (int i = 0; i < 3; ++i)
        if (d[i] != 0)
            c[i] = int(std::clamp<long long>((long long)c[i] + d[i], 0, 255));
    return RGBToColor(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
}

TColor ShiftColorAll(TColor color, int delta)
{
    return ShiftColorRGB(color, delta, delta, delta);
}

TColor ShiftColorHsl(TColor color, int dH, int dS, int dL)
{
    // Resets the scale so the fixed 360/100/100 clamps below match what ColorToHsl returns and
    // what HslIntToColor expects.
    ResetHslMaxValues();
    int h = 0, s = 0, l = 0;
    ColorToHsl(color, h, s, l);
    h = int(std::clamp<long long>((long long)h + dH, 0, 360));
    s = int(std::clamp<long long>((long long)s + dS, 0, 100));
    l = int(std::clamp<long long>((long long)l + dL, 0, 100));
    return HslIntToColor(h, s, l);
}

// --- Reading ------------------------------------------------------------------------------

bool HasHexLetter(const QString &text)
{
    for (QChar c : text) {
        // Upper-casing lets a to f count as well.
        const char16_t u = c.toUpper().unicode();
        if (u >= u'A' && u <= u'F')
            return true;
    }
    return false;
}

std::optional<TColor> StringToColor(const QString &text)
{
    // Names are tried first, so "clRed" never reaches the digit check.
    for (const TColorName &entry : ColorNames)
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Color;
    const bool hex = text.startsWith(u'$');
    // A sign is allowed only without '$'. In "$-1" the '-' fails the character check, and letters
    // pass only after '$'.
    const QString digits = hex ? text.mid(1) : text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        if (!decimal && !(hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))))
            return std::nullopt;
    }
    qint32 value = 0;
    // The original text, with its '$' or '-', goes to TryStrToInt. "-1" converts to 0xFFFFFFFF.
    if (!TryStrToInt(text, value))
        return std::nullopt;
    return TColor(value);
}

bool TryParseColor(const QString &text, TColor &color)
{
    // The order of tests decides the reader. "ff 00 00" has hex letters, so ReadHex drops the
    // spaces and gives 0xFF0000 rather than a triple. Only letter-free texts with commas or spaces
    // become triples.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith(u'$'))
        return ReadHex(s, color);
    if (s.startsWith(u'#'))
        return ReadHtml(s, color);
    if (s.contains(QLatin1String("rgb"), Qt::CaseInsensitive))
        return ReadTriple(s, color);
    if (HasHexLetter(s))
        return ReadHex(s, color);
    if (s.contains(u',') || s.contains(u' '))
        return ReadTriple(s, color);
    if (IsValidIntStr(s, true))
        return ReadHex(s, color);
    return false;
}

// --- HSL ----------------------------------------------------------------------------------

void SetHslMaxValues(int hueMax, int satMax, int lumMax)
{
    HueMax = hueMax;
    SatMax = satMax;
    LumMax = lumMax;
}

void ResetHslMaxValues()
{
    SetHslMaxValues(360, 100, 100);
}

// Not resolved: the three low bytes are used as they are. Red 0x0000FF gives L=0.5, d=1 and
// S=1/(2-1-0)=1, so the result is h=0, s=100, l=50.
void ColorToHsl(TColor color, int &h, int &s, int &l)
{
    int ri, gi, bi;
    ColorToRGBInts(color, ri, gi, bi);
    const double r = ri / 255.0, g = gi / 255.0, b = bi / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double L = (mx + mn) / 2;
    double H = 0, S = 0;
    if (mx != mn) {
        const double d = mx - mn;
        S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            H = (g - b) / d;
        else if (mx == g)
            H = (b - r) / d + 2;
        else
            H = (r - g) / d + 4;
        H /= 6;
        // Negative when red is the maximum and blue exceeds green, as for magenta. Adding 1 moves
        // it into 0..1.
        if (H < 0)
            H += 1;
    }
    h = RoundToInt(HueMax * H);
    s = RoundToInt(SatMax * S);
    l = RoundToInt(LumMax * L);
}

TColor HslToColor(double h, double s, double l)
{
    // Gray skips the channel math, and l*255 is rounded to one byte.
    if (s == 0)
        return GrayColor(RoundToByte(l * 255));
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return RGBToColor(RoundToByte(HslChannel(p, q, h + 1.0 / 3.0) * 255),
                      RoundToByte(HslChannel(p, q, h) * 255),
                      RoundToByte(HslChannel(p, q, h - 1.0 / 3.0) * 255));
}

TColor HslIntToColor(int h, int s, int l)
{
    // Saturation and lightness are clamped to the scale, while the hue goes straight to Ratio. On
    // the default scale, (120,100,50) becomes HslToColor(1/3,1,0.5): q=1 and p=0, green at t=1/3
    // is q, red at 2/3 and blue at 0 are p, so the result is 0x00FF00.
    s = std::clamp(s, 0, std::max(SatMax, 0));
    l = std::clamp(l, 0, std::max(LumMax, 0));
    return HslToColor(Ratio(h, HueMax), Ratio(s, SatMax), Ratio(l, LumMax));
}

} // namespace kelvara
