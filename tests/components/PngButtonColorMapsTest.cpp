/*
 * Checks the colour maps that GetPngButtonColorMap fills by type: the custom type leaves the
 * record as it was, the fixed maps carry set values, and every map writes all 37 colours. The
 * helpers walk the five per-state records through member pointers, so each check treats every
 * state the same way. The seeded maps are checked against their derivation rules instead of
 * against stored values.
 */
#include "components/PngButtonColorMaps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvara;

namespace
{

// Member pointers to the five per-state records, so the same code can read any state with
// m.*state.
const TQzpPngButtonStateColors TQzpPngButtonColorMap::*const States[5] = {
    &TQzpPngButtonColorMap::Normal, &TQzpPngButtonColorMap::Hot, &TQzpPngButtonColorMap::Down,
    &TQzpPngButtonColorMap::Focused, &TQzpPngButtonColorMap::Disabled};

// Collects the map's 37 colours: the two map-wide ones first, then seven for each of the five
// states (2 + 5 × 7).
std::vector<TColor> AllColors(const TQzpPngButtonColorMap &m)
{
    std::vector<TColor> c{m.BorderWhenDefaultColor, m.FocusRectColor};
    for (auto state : States) {
        const TQzpPngButtonStateColors &s = m.*state;
        c.insert(c.end(),
                 {s.BorderColor, s.FontColor, s.Color, s.BottomGradientColorFrom,
                  s.BottomGradientColorTo, s.UpperGradientColorFrom, s.UpperGradientColorTo});
    }
    return c;
}

// Builds a default record and fills it, so the result holds only what the map writes plus the
// record's defaults.
TQzpPngButtonColorMap Get(int type)
{
    TQzpPngButtonColorMap m;
    GetPngButtonColorMap(TQzpPngButtonColorMapType(type), m);
    return m;
}

// Lightness of HSL on the 0..255 scale.
double Lightness(TColor c)
{
    // TColor keeps red in the low byte, green in the next and blue in the third. For example,
    // RGB(36, 97, 122) gives (122 + 36) / 2 = 79.
    const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
}

} // namespace

TEST(PngButtonColorMaps, CustomLeavesTheRecordAndCarbonHasItsValues)
{
    TQzpPngButtonColorMap m;
    m.Hot.Color = 0x123456;
    m.FocusRectColor = 0x654321;
    GetPngButtonColorMap(cmtCustom, m);
    // The custom type must leave both values that were set before the call.
    EXPECT_EQ(m.Hot.Color, 0x123456u);
    EXPECT_EQ(m.FocusRectColor, 0x654321u);

    GetPngButtonColorMap(cmtVclCarbon, m);
    EXPECT_EQ(m.BorderWhenDefaultColor, RGBToColor(36, 97, 122));
    EXPECT_EQ(m.Normal.BorderColor, GrayColor(25));
    EXPECT_EQ(m.Normal.FontColor, GrayColor(192));
    EXPECT_EQ(m.Normal.Color, GrayColor(78));
    // Bottom before upper, as the record orders them.
    EXPECT_EQ(m.Normal.BottomGradientColorFrom, GrayColor(59));
    EXPECT_EQ(m.Normal.UpperGradientColorFrom, GrayColor(67));
    EXPECT_EQ(m.Focused.Color, RGBToColor(36, 97, 122)); // red 36 lies in the low byte

    // Copies are values of their own.
    m.Normal.Color = 0;
    // Clearing the local copy must not reach a map filled later, so each call starts from the
    // stored values.
    EXPECT_EQ(Get(cmtVclCarbon).Normal.Color, GrayColor(78));
}

TEST(PngButtonColorMaps, EveryMapIsCompleteReadableAndReactsToTheMouse)
{
    int colors = 0;
    // Walks every type from cmtAero to cmtVclTurquoiseGray, 36 in all, as the count at the end
    // checks.
    for (int type = cmtAero; type <= cmtVclTurquoiseGray; ++type) {
        SCOPED_TRACE(type);
        TQzpPngButtonColorMap sentinel;
        // Marks all 37 colours as clNone, so any colour the map leaves unwritten shows a high
        // byte. This relies on the record holding its 37 TColor fields one after another, starting
        // at BorderWhenDefaultColor.
        std::fill_n(&sentinel.BorderWhenDefaultColor, 37, clNone);
        GetPngButtonColorMap(TQzpPngButtonColorMapType(type), sentinel);
        for (TColor c : AllColors(sentinel)) {
            EXPECT_EQ(c & 0xFF000000u, 0u) << std::hex << c; // plain RGB, never clNone
            ++colors;
        }
        const TQzpPngButtonColorMap m = Get(type);
        // Text and face must differ in lightness by at least 60 of 255 in each state but Disabled.
        for (auto state : {States[0], States[1], States[2], States[3]})
            EXPECT_GE(std::abs(Lightness((m.*state).FontColor) - Lightness((m.*state).Color)),
                      60.0);
        // Hover and press must each change the face or the border, so the button visibly reacts.
        EXPECT_TRUE(m.Hot.Color != m.Normal.Color || m.Hot.BorderColor != m.Normal.BorderColor);
        EXPECT_TRUE(m.Down.Color != m.Hot.Color || m.Down.BorderColor != m.Hot.BorderColor);
    }
    // 36 types × 37 colours each.
    EXPECT_EQ(colors, 36 * 37);
}

TEST(PngButtonColorMaps, SeededMapsFollowTheirRule)
{
    // Light seed: Blue (face D6E6F7, accent border 3D6FB5).
    const TQzpPngButtonColorMap blue = Get(cmtBlue);
    EXPECT_EQ(blue.Normal.Color, RGBToColor(0xD6, 0xE6, 0xF7));
    // A light seed darkens its gradients: 2 steps at the top and 36 at the bottom.
    EXPECT_EQ(blue.Normal.UpperGradientColorFrom, ShiftColorAll(blue.Normal.Color, -2));
    EXPECT_EQ(blue.Normal.BottomGradientColorTo, ShiftColorAll(blue.Normal.Color, -36));
    // The pressed border is the hot border darkened by 50.
    EXPECT_EQ(blue.Down.BorderColor, ChangeColorBrightness(blue.Hot.BorderColor, 50, false));
    EXPECT_EQ(blue.FocusRectColor, RGBToColor(0x3D, 0x6F, 0xB5));
    EXPECT_EQ(blue.Focused.BorderColor, blue.FocusRectColor);
    EXPECT_EQ(blue.Disabled.UpperGradientColorTo, LightenColor(blue.Normal.Color, 10));
    // Dark seed: Metropolis UI Dark (face 2D2D30).
    const TQzpPngButtonColorMap dark = Get(cmtVclMetropolisUIDark);
    // A dark seed lightens instead: +12 for the upper gradient, and the same value for the
    // disabled border.
    EXPECT_EQ(dark.Normal.UpperGradientColorFrom, ShiftColorAll(dark.Normal.Color, 12));
    EXPECT_EQ(dark.Disabled.BorderColor, ShiftColorAll(dark.Normal.Color, 12));
    EXPECT_EQ(dark.Disabled.FontColor, GrayColor(0x7A));
    EXPECT_EQ(Get(cmtVclGoldenGraphite).Hot.FontColor, RGBToColor(0xFF, 0xE0, 0x80));
}
