/*
 * Checks the colour helpers by their results. It covers packing red, green and blue into a TColor
 * with red in the low byte, parsing text forms, lightening and brightness steps, resolving system
 * colours through a built-in table or a replaceable resolver, RGB and HSL shifts, and looking up
 * colour names. Most tests run a table of cases through one call and stream the input into the
 * failure message, so a failing row names itself. Tests that change global state (the resolver,
 * the HSL scale) put it back before they end, because later tests read it.
 */
#include <gtest/gtest.h>

#include "engine/Types.h" // the engine's TColor is the same type
#include "foundation/Colors.h"

using namespace kelvara;

namespace
{

// Prints the three low channels as "r,g,b" so expectations read as channel values instead of
// packed hex; a non-zero top byte adds " mark", which tells a flagged colour from a plain one.
std::string Rgb(TColor c)
{
    int r, g, b;
    ColorToRGBInts(c, r, g, b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
           ((c >> 24) ? " mark" : "");
}

} // namespace

// RGBToColor puts red in the lowest byte, so (1,2,3) packs as 0x030201; ColorToRGBBytes only
// splits the low bytes and leaves a system colour unresolved, giving 15,0,0 for clBtnFace.
TEST(Colors, Packing)
{
    static_assert(RGBToColor(1, 2, 3) == 0x030201);
    static_assert(GrayColor(128) == 0x808080);
    std::uint8_t r, g, b;
    ColorToRGBBytes(clBtnFace, r, g, b);
    EXPECT_EQ(r, 15) << "not resolved";
    EXPECT_EQ(g + b, 0);
}

// Forms written with '#' are red first and get swapped into TColor order (#F00 gives 0x0000FF, and
// #abc doubles each digit), while '$', '0x' and bare digits are TColor values as they stand. Plain
// digits are read as hex ("255" gives 0x255). Three decimals split by commas or blanks, optionally
// inside rgb(...) or bare parentheses, give a colour, and a single decimal gives a gray. Channels
// above 255, a wrong count of numbers or hex digits, and anything beyond 32 bits are refused.
TEST(Colors, TryParseColor)
{
    const struct {
        const char *text;
        bool ok;
        TColor color;
    } cases[] = {
        {"#F00", true, 0x0000FF},
        {"#FF0000", true, 0x0000FF},
        {" # ff 80 00 ", true, RGBToColor(255, 128, 0)},
        {"#abc", true, RGBToColor(0xAA, 0xBB, 0xCC)},
        {"$0000FF", true, 0x0000FF},
        {"0000FF", true, 0x0000FF},
        {"0x00ff00", true, 0x00FF00},
        {"$FFFFFFFF", true, 0xFFFFFFFF},
        {"255", true, 0x255},
        {"128", true, 0x128},
        {"128,64,0", true, RGBToColor(128, 64, 0)},
        {"128, 64, 0", true, RGBToColor(128, 64, 0)},
        {"128,   64,    0", true, RGBToColor(128, 64, 0)},
        {"128 64 0", true, RGBToColor(128, 64, 0)},
        {"rgb(128, 64, 0)", true, RGBToColor(128, 64, 0)},
        {"RGB(128,64,0)", true, RGBToColor(128, 64, 0)},
        {"rgb (1,2,3)", false, 0}, // the blank becomes a leading comma
        {"(10,20,30)", true, RGBToColor(10, 20, 30)},
        {"rgb(77)", true, GrayColor(77)},
        {"200,", false, 0},
        {"300,0,0", false, 0},
        {"1,2,3,4", false, 0},
        {"1,2", false, 0},
        {"#12345", false, 0},
        {"#1234567", false, 0},
        {"#GG0000", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"red", false, 0},
        {"-5", false, 0},
        {"$1FFFFFFFF", false, 0},
    };
    for (const auto &c : cases) {
        // A sentinel value that must survive every refused input, proving that TryParseColor
        // writes its output only on success.
        TColor color = 0xDEADBEEF;
        EXPECT_EQ(TryParseColor(c.text, color), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(color, c.color) << c.text;
        else
            EXPECT_EQ(color, 0xDEADBEEFu) << "left unchanged: " << c.text;
    }
    // 'e' in "x1e" counts as a hex letter; "123 xyz" has no letter from a to f.
    EXPECT_TRUE(HasHexLetter("x1e"));
    EXPECT_FALSE(HasHexLetter("123 xyz"));
}

// LightenColor adds the given percent of each channel's distance to 255 and clamps the result; at
// -100 that distance is subtracted, so (100,0,255) becomes 0,0,255 because blue's distance is
// zero. ChangeColorBrightness moves each channel by channel*percent/100 in integer maths, so 200
// at 10 % moves by 20 and 250 by 25.
TEST(Colors, LightenAndBrightness)
{
    EXPECT_EQ(Rgb(LightenColor(0, 50)), "128,128,128") << "127.5 rounds to even";
    EXPECT_EQ(Rgb(LightenColor(0xFFFFFF, 50)), "255,255,255");
    EXPECT_EQ(Rgb(LightenColor(RGBToColor(100, 0, 255), 100)), "255,255,255");
    EXPECT_EQ(Rgb(LightenColor(RGBToColor(100, 0, 255), -100)), "0,0,255");
    EXPECT_EQ(Rgb(LightenColor(RGBToColor(1, 3, 5), 50)), "128,129,130"); // 127, 126, 125 halves
    EXPECT_EQ(Rgb(ChangeColorBrightness(RGBToColor(100, 200, 250), 10, false)), "90,180,225");
    EXPECT_EQ(Rgb(ChangeColorBrightness(RGBToColor(100, 200, 250), 10, true)), "110,220,255");
    EXPECT_EQ(Rgb(ChangeColorBrightness(RGBToColor(15, 15, 15), 10, false)), "14,14,14")
        << "integer division truncates";
    // 9*10/100 truncates to 0, so lightening leaves 9 unchanged.
    EXPECT_EQ(Rgb(ChangeColorBrightness(RGBToColor(9, 9, 9), 10, true)), "9,9,9");
    // A 300 % step takes 30 from 10, and the result clamps to 0.
    EXPECT_EQ(Rgb(ChangeColorBrightness(RGBToColor(10, 10, 10), 300, false)), "0,0,0");
    // System colours are resolved through the Windows 10 table.
    EXPECT_EQ(Rgb(ChangeColorBrightness(clBtnFace, 5, false)), "228,228,228");
    // A zero percent step only resolves the system colour to its RGB value.
    EXPECT_EQ(Rgb(LightenColor(clHighlight, 0)), "0,120,215");
}

// ColorToRGB maps a colour with the clSystemColor flag through a table indexed by its low bits,
// passes plain colours and clNone through, and gives 0 for an index the table lacks.
TEST(Colors, SystemColoursAndTheReplaceableTable)
{
    EXPECT_EQ(Rgb(ColorToRGB(clBtnFace)), "240,240,240");
    EXPECT_EQ(Rgb(ColorToRGB(clWindow)), "255,255,255");
    EXPECT_EQ(Rgb(ColorToRGB(clWindowText)), "0,0,0");
    EXPECT_EQ(Rgb(ColorToRGB(clGrayText)), "109,109,109");
    EXPECT_EQ(Rgb(ColorToRGB(clInfoBk)), "255,255,225");
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u) << "unknown index";

    // The resolver receives the system-colour index, and 15 is clBtnFace's index; LightenColor
    // then shows 3,2,1 because 0x010203 keeps red in the low byte.
    SetSysColorResolver([](int index) { return TColor(index == 15 ? 0x010203 : 0); });
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x010203u);
    EXPECT_EQ(Rgb(LightenColor(clBtnFace, 0)), "3,2,1");
    // An empty resolver brings back the built-in table, and the later tests depend on that.
    SetSysColorResolver({});
    EXPECT_EQ(Rgb(ColorToRGB(clBtnFace)), "240,240,240");
}

// A zero shift returns the colour untouched, flag included. Any other shift works on the raw low
// bytes without resolving and drops the top byte; each channel clamps to 0..255, even for an
// INT32_MAX shift.
TEST(Colors, ShiftRgb)
{
    EXPECT_EQ(ShiftColorRGB(clBtnFace, 0, 0, 0), clBtnFace);
    EXPECT_EQ(Rgb(ShiftColorRGB(clBtnFace, 0, 1, 0)), "15,1,0") << "low bytes, mark dropped";
    EXPECT_EQ(Rgb(ShiftColorRGB(RGBToColor(250, 5, 100), 10, -10, 0)), "255,0,100");
    EXPECT_EQ(Rgb(ShiftColorAll(RGBToColor(10, 20, 30), -15)), "0,5,15");
    EXPECT_EQ(Rgb(ShiftColorAll(RGBToColor(10, 20, 30), INT32_MAX)), "255,255,255");
}

// ResetHslMaxValues sets the scale used by the checks below: hue up to 360 and saturation and
// lightness in percent. Gray 128 reads as lightness 50, and each pure colour must survive a round
// trip through HslIntToColor.
TEST(Colors, Hsl)
{
    ResetHslMaxValues();
    int h, s, l;
    ColorToHsl(GrayColor(128), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 50);

    const struct {
        TColor color;
        int h, s, l;
    } cases[] = {{0x0000FF, 0, 100, 50},   {0x00FF00, 120, 100, 50},
                 {0xFF0000, 240, 100, 50}, {RGBToColor(255, 0, 255), 300, 100, 50},
                 {0xFFFFFF, 0, 0, 100},    {0x000000, 0, 0, 0}};
    for (const auto &c : cases) {
        ColorToHsl(c.color, h, s, l);
        EXPECT_EQ(h, c.h) << Rgb(c.color);
        EXPECT_EQ(s, c.s) << Rgb(c.color);
        EXPECT_EQ(l, c.l) << Rgb(c.color);
        EXPECT_EQ(HslIntToColor(c.h, c.s, c.l), c.color) << Rgb(c.color);
    }

    ColorToHsl(RGBToColor(64, 128, 192), h, s, l);
    EXPECT_EQ(h, 210);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(l, 50);
    EXPECT_EQ(Rgb(HslIntToColor(210, 50, 50)), "64,127,191"); // integer HSL loses a step

    // Red (0x0000FF) sits at hue 0, so adding 120 gives green and adding 240 gives blue; full
    // lightness gives white and no saturation gives mid gray.
    EXPECT_EQ(ShiftColorHsl(0x0000FF, 120, 0, 0), 0x00FF00u);
    EXPECT_EQ(ShiftColorHsl(0x0000FF, 240, 0, 0), 0xFF0000u);
    EXPECT_EQ(ShiftColorHsl(0x0000FF, 0, 0, 100), 0xFFFFFFu);
    EXPECT_EQ(ShiftColorHsl(0x0000FF, 0, -100, 0), GrayColor(128));
    EXPECT_EQ(ShiftColorHsl(0x0000FF, 1000, 0, 0), 0x0000FFu) << "hue limited to 360";

    // Saturation and lightness are limited, hue is not; another scale changes the reading.
    EXPECT_EQ(HslIntToColor(0, 500, -5), 0u);
    // Hue 480 is taken as 120 and gives green, while saturation 500 and lightness -5 above are
    // clamped, which gives black.
    EXPECT_EQ(HslIntToColor(480, 100, 50), 0x00FF00u);
    // With every scale at 240, green's hue 120 of 360 reads as 80, and full saturation reads as
    // 240.
    SetHslMaxValues(240, 240, 240);
    ColorToHsl(0x00FF00, h, s, l);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(s, 240);
    EXPECT_EQ(l, 120);
    SetHslMaxValues(0, 0, 0);
    EXPECT_EQ(HslIntToColor(10, 10, 10), 0u) << "a zero scale gives no division by zero";
    // Called only for its side effect of resetting the scale, so the hue reads 120 again.
    ShiftColorHsl(0, 0, 0, 0);
    ColorToHsl(0x00FF00, h, s, l);
    EXPECT_EQ(h, 120) << "ShiftColorHsl resets the scale";

    // HslToColor takes fractions from 0 to 1; lightness 7 clamps to 1, and NaN input gives black.
    EXPECT_EQ(HslToColor(0, 0, 0.5), GrayColor(128));
    EXPECT_EQ(HslToColor(0, 1, 7), 0xFFFFFFu) << "out-of-range input is clamped";
    EXPECT_EQ(HslToColor(std::nan(""), std::nan(""), std::nan("")), 0u);
}

// Names match without regard to case. Decimal text is a signed 32-bit value, so "-16777201" is
// clBtnFace, and "255" here is red, unlike TryParseColor, which reads it as hex. "4294967295" is
// refused although "$FFFFFFFF" is accepted, and '0x', a leading blank, a lone '$' and unknown
// names give nullopt.
TEST(Colors, StringToColor)
{
    const struct {
        const char *text;
        std::optional<TColor> color;
    } cases[] = {
        {"clBlack", 0x000000},          {"clRed", 0x0000FF},          {"CLBLUE", 0xFF0000},
        {"clMoneyGreen", 0xC0DCC0},     {"clnone", clNone},           {"clDefault", clDefault},
        {"clWindowText", clWindowText}, {"clMenuBar", clMenuBar},     {"255", 0x0000FF},
        {"-16777201", clBtnFace},       {"$00FF00", 0x00FF00},        {"$FFFFFFFF", 0xFFFFFFFF},
        {"$1FFFFFFFF", std::nullopt},   {"4294967295", std::nullopt}, {"0x10", std::nullopt},
        {" 1", std::nullopt},           {"$", std::nullopt},          {"", std::nullopt},
        {"clPink", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringToColor(QString::fromUtf8(c.text)), c.color) << c.text;
}
