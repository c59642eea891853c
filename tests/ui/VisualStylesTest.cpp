/*
 * Checks the style-name rules of VisualStyles against a table of names. For each name it checks
 * the palette index, the dark flag, the PNG button look and the main window's decisions when Luna
 * was the skin before. It then checks the colour table that InitStyleColors fills: the first and
 * last entry and the header percentage for each palette, the byte order of a colour, the entries
 * left at zero, and that GetStyleColors returns a copy that does not share storage with the table.
 */
#include <gtest/gtest.h>

#include "ui/VisualStyles.h"

#include <QColor>

using namespace kelvara;

TEST(VisualStylesTest, NameRules)
{
    struct Case {
        QString name;
        int palette;
        bool dark;
        QString skinAfterLuna; // the skin when "Luna" was in use
        QString buttonLook;
        bool fullFill;
        bool navMenuBar;
    };
    // Names match only as written. "  Carbon" keeps the Carbon palette but leaves the skin at
    // Luna. "Tablet Dark" gets the Windows palette, yet its skin is TabletDark. "Carbon.Blue"
    // still counts as Carbon. An empty name behaves like Windows.
    const std::vector<Case> cases = {
        {"  Carbon", spCarbon, true, "Luna", "", false, true},
        {"Carbon", spCarbon, true, "Carbon", "", false, true},
        {"Tablet Dark", spWindows, false, "TabletDark", "", false, false},
        {"TabletDark", spTabletDark, true, "TabletDark", "", false, false},
        {"Glossy", spCharcoal, true, "Charcoal", "GLOSSY", false, false},
        {"Glossy Blue", spCharcoal, true, "Charcoal", "", false, false},
        {"Glow", spWindows, true, "Luna", "", false, false},
        {"Onyx Blue", spWindows, true, "Luna", "", false, false},
        {"", spWindows, false, "main", "WINDOWS", false, false},
        {"Windows", spWindows, false, "main", "WINDOWS", false, false},
        {"Carbon.Blue", spCarbon, true, "Luna", "", false, true},
        {"Auric Mod", spAuric, true, "Auric", "AURIC MOD", true, false},
        {"Cobalt XEMedia", spCobalt, true, "Cobalt", "COBALT XEMEDIA", true, false},
        {"Jet", spCharcoal, true, "Charcoal", "JET", false, false},
        {"Silver", spSilver, false, "Silver", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(GetStyleColorsIndex(c.name), c.palette);
        EXPECT_EQ(IsDarkStyle(c.name), c.dark);
        EXPECT_EQ(PngButtonLookForStyle(c.name), c.buttonLook);
        // The same name is given as both first and second argument. The third, "Luna", is the skin
        // in use before, so the expected skin column reads as the result of a switch away from
        // Luna.
        const TMainStyleDecisions d = MainStyleDecisions(c.name, c.name, "Luna");
        EXPECT_EQ(d.Skin, c.skinAfterLuna);
        EXPECT_EQ(d.DarkIcons, c.dark);
        EXPECT_EQ(d.FullProgressFill, c.fullFill);
        EXPECT_EQ(d.NavAsMenuBar, c.navMenuBar);
        // Separator lines appear exactly when IsWindowsStyle holds, for example for "" and
        // "Windows".
        EXPECT_EQ(d.ShowSeparatorLines, IsWindowsStyle(c.name));
    }
}

TEST(VisualStylesTest, PaletteTranscription)
{
    TVisualStyleColors table{};
    InitStyleColors(table);
    struct Case {
        int palette;
        TColor first;     // entry 0, as RRGGBB
        TColor last;      // entry 61
        std::int32_t pct; // entry 28
    };
    const std::vector<Case> cases = {
        {spAuric, 0x484848, 0xDCDCDC, -20},    {spCarbon, 0x202020, 0xAAAAAA, -20},
        {spCharcoal, 0x323232, 0xAAAAAA, -20}, {spIceberg, 0xFFFFFF, 0x292929, -140},
        {spLuna, 0xFFFFFF, 0x292929, -80},     {spSilver, 0xF5F5F5, 0x292929, -150},
        {spSlate, 0xFFFFFF, 0x292929, -150},   {spTabletDark, 0x394264, 0xA5A5A5, -10},
        {spCobalt, 0x04070E, 0x8C8C8C, -10},
    };
    // Converts an RRGGBB literal through RGBToColor, so the expected values are written in reading
    // order whatever byte order TColor stores. For example, 0x202020 gives red, green and blue
    // each 0x20.
    auto rgb = [](TColor rrggbb) {
        return RGBToColor(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.palette);
        EXPECT_EQ(table[c.palette][scGridBackground], rgb(c.first));
        EXPECT_EQ(table[c.palette][scTrackSigns], rgb(c.last));
        // Each palette lightens hot headers by its own percentage. All the expected values are
        // negative, from -10 to -150.
        EXPECT_EQ(table[c.palette].FlipHeaderHotLighten(), c.pct);
        EXPECT_EQ(table[c.palette][scLinkDisabled], 0u);
    }
    // Byte order: CARBON's selection 265F78 paints as red 0x26, green 0x5F, blue 0x78.
    const TColor sel = table[spCarbon][scGridSelection];
    // Red is taken from the low byte and blue from bits 16 to 23. With CARBON's selection, sel &
    // 0xFF is 0x26 and (sel >> 16) & 0xFF is 0x78.
    const QColor q(sel & 0xFF, (sel >> 8) & 0xFF, (sel >> 16) & 0xFF);
    EXPECT_EQ(q, QColor(0x26, 0x5F, 0x78));
    // Entries the table gives as 0 stay untouched; the WINDOWS palette is not filled.
    EXPECT_EQ(table[spCobalt][scGridFooterBorder], 0u);
    // All StyleColorCount entries of the Windows palette stay zero after InitStyleColors.
    for (int i = 0; i < StyleColorCount; ++i)
        EXPECT_EQ(table[spWindows][i], 0u);
    // Copies are independent of the table.
    TStyleColors copy = GetStyleColors("Carbon", table);
    // Writing to the copy must leave the shared table as it was.
    copy[scGridCell] = 1;
    EXPECT_NE(table[spCarbon][scGridCell], 1u);
}
