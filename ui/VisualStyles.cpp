/*
 * Turns a style's name into everything the program derives from it: a palette of 62 colours for
 * the program-drawn parts, dark and Windows flags, a PNG button look, and the main window's skin
 * and toolbar choices. The nine fixed palettes live in one constant table, one row per colour
 * entry and one column per palette, and InitStyleColors copies it into a palette-major table.
 * TVisualStyles loads the styles folder into the shared TStyleManager and keeps its own list
 * mirroring the manager's names, which SetStyle, SetNextStyle and GetStyleIndex use to move
 * between styles.
 */
#include "ui/VisualStyles.h"

#include "engine/PROCS.h"
#include "foundation/FileSearch.h"
#include "foundation/Strings.h"
#include "ui/StyleManager.h"

#include <QCollator>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace kelvara
{

// Value-initialised, so every entry of all ten palettes is 0 until InitStyleColors fills the nine
// fixed ones; the WINDOWS palette is never written here.
TVisualStyleColors VisualStyleColors{};

namespace
{

// Written as RRGGBB so each row reads as the colours are usually given.
constexpr TColor Rgb(std::uint32_t rrggbb)
{
    // Each shift keeps only the low byte through the uint8 cast, e.g. 0x394264 gives 0x39, 0x42
    // and 0x64 as the three arguments.
    return RGBToColor(static_cast<std::uint8_t>(rrggbb >> 16),
                      static_cast<std::uint8_t>(rrggbb >> 8), static_cast<std::uint8_t>(rrggbb));
}
// Stores a signed percentage in a colour slot by a plain cast; TStyleColors::FlipHeaderHotLighten
// casts it back to int32.
constexpr TColor Pct(std::int32_t percent)
{
    return static_cast<TColor>(percent);
}

// One row per entry, one column per palette in the order AURIC, CARBON, CHARCOAL, ICEBERG,
// LUNA, SILVER, SLATE, TABLETDARK, COBALT. Colours as written RRGGBB (Rgb swaps them);
// entry 28 is a percentage; 0 leaves the entry black. A text colour (the header font, the
// progress percentage) that would read at less than 4.5:1 on its background is the style's
// window text instead. The progress bar's fill keeps 3:1 to its track in every row of each
// level's gradient, and one percentage colour reads at 4.5:1 on both: a mid-tone fill on a
// near-black track under white in the dark styles, on a near-white one under black in the
// light ones.
constexpr std::array<std::array<TColor, 9>, StyleColorCount> PaletteRows{{
    {{Rgb(0x484848), Rgb(0x202020), Rgb(0x323232), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0xF5F5F5),
      Rgb(0xFFFFFF), Rgb(0x394264), Rgb(0x04070E)}}, // 0 GridBackground
    {{Rgb(0x5E5E5E), Rgb(0x383838), Rgb(0x383838), Rgb(0xD1DEE9), Rgb(0xECF0F2), Rgb(0xEAEAEA),
      Rgb(0xEAEAEA), Rgb(0x2F2D3C), Rgb(0x13171E)}}, // 1 GridHeader
    {{Rgb(0x323232), Rgb(0x232323), Rgb(0x232323), Rgb(0xABC4D8), Rgb(0xDAE2EA), Rgb(0xCECFD0),
      Rgb(0xCECFD0), Rgb(0x1F1D28), Rgb(0x000000)}}, // 2 GridHeaderGrid
    {{Rgb(0xE6E6E6), Rgb(0xC8C8C8), Rgb(0xC8C8C8), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000),
      Rgb(0x000000), Rgb(0xC8C8C8), Rgb(0xDADADA)}}, // 3 GridHeaderFont
    {{Rgb(0x424242), Rgb(0x191919), Rgb(0x232323), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0xFFFFFF),
      Rgb(0xFFFFFF), Rgb(0x394264), Rgb(0x101B36)}}, // 4 GridCell
    {{Rgb(0x323232), Rgb(0x323232), Rgb(0x3E3E3E), Rgb(0xBED1E0), Rgb(0xE3EEFD), Rgb(0xBEBEBE),
      Rgb(0xD8D8D8), Rgb(0x2B2937), Rgb(0x010101)}}, // 5 GridLines
    {{Rgb(0xE6E6E6), Rgb(0xC8C8C8), Rgb(0xC8C8C8), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000),
      Rgb(0x000000), Rgb(0xE6E6E6), Rgb(0xDADADA)}}, // 6 GridFont
    {{Rgb(0x141414), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000),
      Rgb(0x000000), Rgb(0x000000), Rgb(0xFFFFFF)}}, // 7 GridHighlightedText
    {{Rgb(0xF5D889), Rgb(0x265F78), Rgb(0x696969), Rgb(0xF0D874), Rgb(0xFFE895), Rgb(0xF0E297),
      Rgb(0xF3DA71), Rgb(0x1ABC9C), Rgb(0x0D3F75)}}, // 8 GridSelection
    {{Rgb(0x282828), Rgb(0x383838), Rgb(0x414141), Rgb(0xDEE7F5), Rgb(0xE3EEFD), Rgb(0xE3E7EA),
      Rgb(0xD8D8D8), Rgb(0x2B2937), Rgb(0x2E2E43)}}, // 9 GridInactiveSelection
    {{0, 0, 0, 0, 0, 0, 0, 0, 0}},                   // 10 Reserved10
    {{0, 0, 0, 0, 0, 0, 0, 0, 0}},                   // 11 Reserved11
    {{Rgb(0x2F2F2F), Rgb(0x2C2C2C), Rgb(0x3A3A3A), Rgb(0xD9E4ED), Rgb(0xD9E4ED), Rgb(0xD6D6D6),
      Rgb(0xE2E2E2), Rgb(0x353344), Rgb(0x040404)}}, // 12 GridUncheckedRow
    {{Rgb(0x5E5E5E), Rgb(0x3C3C3C), Rgb(0x3A3A3A), Rgb(0xCBDAE7), Rgb(0xE9F2FE), Rgb(0xE5E5E5),
      Rgb(0xE5E5E5), Rgb(0x2B2937), Rgb(0x13171E)}}, // 13 GridFooter
    {{Rgb(0x323232), Rgb(0x333333), Rgb(0x3E3E3E), Rgb(0xD9E4ED), Rgb(0xE3EEFD), Rgb(0xD6D6D6),
      Rgb(0xD8D8D8), Rgb(0x2B2937), Rgb(0x020202)}}, // 14 GridFooterSplitter
    {{Rgb(0x3C3C3C), Rgb(0x1E1E1E), Rgb(0x232323), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0xFFFFFF),
      Rgb(0xFFFFFF), Rgb(0x394264), Rgb(0x0B1224)}}, // 15 GridNumberFooter
    {{Rgb(0x2D2D2D), Rgb(0x2D2D2D), Rgb(0x2D2D2D), Rgb(0xABC4D8), Rgb(0xDAE2EA), Rgb(0xCECFD0),
      Rgb(0xCECFD0), Rgb(0x1F1D28), 0}}, // 16 GridFooterBorder
    {{Rgb(0x5E5E5E), Rgb(0x383838), Rgb(0x383838), Rgb(0xD1DEE9), Rgb(0xECF0F2), Rgb(0xEAEAEA),
      Rgb(0xEAEAEA), Rgb(0x2F2D3C), 0}}, // 17 GridIndicatorBackground
    {{Rgb(0x323232), Rgb(0x232323), Rgb(0x232323), Rgb(0xABC4D8), Rgb(0xDAE2EA), Rgb(0xCECFD0),
      Rgb(0xCECFD0), Rgb(0x1F1D28), 0}}, // 18 GridIndicatorGrid
    {{Rgb(0x81610C), Rgb(0x143A65), Rgb(0x143A65), Rgb(0x0C396B), Rgb(0x6C8AC8), Rgb(0xA2A2A2),
      Rgb(0xA2A2A2), Rgb(0x1F1D28), 0}}, // 19 GridIndicatorGridSelected
    {{Rgb(0xEBB423), Rgb(0x3E98BF), Rgb(0x141414), Rgb(0x1461B6), Rgb(0x466AB9), Rgb(0x6A6A6A),
      Rgb(0x6A6A6A), Rgb(0x10725F), Rgb(0x1461B6)}}, // 20 GridIndicatorHotBackground
    {{Rgb(0x141414), Rgb(0x1E1E1E), Rgb(0xDCDCDC), Rgb(0xDCDCDC), Rgb(0xE3EAF2), Rgb(0xEAEAEA),
      Rgb(0xEAEAEA), Rgb(0xA9F3E4), Rgb(0xDCDCDC)}}, // 21 GridIndicatorHotTriangle
    {{Rgb(0x323232), Rgb(0x323232), Rgb(0x323232), Rgb(0xEAF0F4), Rgb(0xEAF0F4), Rgb(0xEFEFEF),
      Rgb(0xEFEFEF), Rgb(0x48517D), 0}}, // 22 GridSortDarker
    {{Rgb(0x585858), Rgb(0x333333), Rgb(0x3E3E3E), Rgb(0xD9E4ED), Rgb(0xE3EEFD), Rgb(0xD6D6D6),
      Rgb(0xD8D8D8), Rgb(0x2B2937), Rgb(0x010101)}}, // 23 FlipPanelColor
    {{Rgb(0x4B4B4B), Rgb(0x2D2D2D), Rgb(0x3C3C3C), Rgb(0xD8E1EB), Rgb(0xD1E2F6), Rgb(0xE6E6E6),
      Rgb(0xEAEAEA), Rgb(0x394264), Rgb(0x151A24)}}, // 24 FlipHeaderColor
    {{Rgb(0x414141), Rgb(0x232323), Rgb(0x2E2E2E), Rgb(0xB8CCDC), Rgb(0xCBDAEE), Rgb(0xB4B4B4),
      Rgb(0xBEBEBE), Rgb(0x394264), Rgb(0x0E1520)}}, // 25 FlipHeaderColorTo
    {{Rgb(0x323232), Rgb(0x191919), Rgb(0x282828), Rgb(0xB0C7D9), Rgb(0xB8CBE3), Rgb(0xBEBEBE),
      Rgb(0xBEBEBE), Rgb(0x363852), Rgb(0x0A0F16)}}, // 26 FlipBorderColor
    {{Rgb(0x3D3D3D), Rgb(0x265F78), Rgb(0x282828), Rgb(0xC1D3E1), Rgb(0xC1D3E1), Rgb(0xAAAAAA),
      Rgb(0xAAAAAA), Rgb(0x2C324E), Rgb(0x171D26)}}, // 27 FlipHeaderHotBorderColor
    {{Pct(-20), Pct(-20), Pct(-20), Pct(-140), Pct(-80), Pct(-150), Pct(-150), Pct(-10),
      Pct(-10)}}, // 28 FlipHeaderHotLighten
    {{Rgb(0xC8C8C8), Rgb(0xC8C8C8), Rgb(0xC8C8C8), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000),
      Rgb(0x000000), Rgb(0xDCDCDC), Rgb(0xDADADA)}}, // 29 FlipHeaderFont
    {{Rgb(0x3D3D3D), Rgb(0x265F78), Rgb(0x505050), Rgb(0xD1DEE9), Rgb(0xCBDAEE), Rgb(0xD7D7D7),
      Rgb(0xE1E1E1), Rgb(0x394264), Rgb(0x252E3F)}}, // 30 FlipHeaderHotColor
    {{Rgb(0xDCDCDC), Rgb(0x555555), Rgb(0x555555), Rgb(0x555555), Rgb(0x555555), Rgb(0x555555),
      Rgb(0x555555), Rgb(0x0C0D14), Rgb(0x105096)}}, // 31 FlipTriangleColor
    {{Rgb(0xFFD93A), Rgb(0x84BFD9), Rgb(0x0F0F0F), Rgb(0x4775E0), Rgb(0x4775E0), Rgb(0xF2D160),
      Rgb(0xEBAA14), Rgb(0x1DB097), Rgb(0x135EB0)}}, // 32 FlipTriangleHotColor
    {{Rgb(0x525252), Rgb(0x3A3A3A), Rgb(0x444444), Rgb(0xE2EBF1), Rgb(0xEDF4FE), Rgb(0xE1E1E1),
      Rgb(0xE1E1E1), Rgb(0x323041), Rgb(0x050505)}}, // 33 HeaderPanelColor
    {{Rgb(0x414141), Rgb(0x232323), Rgb(0x2E2E2E), Rgb(0xB8CCDC), Rgb(0xCBDAEE), Rgb(0xB4B4B4),
      Rgb(0xBEBEBE), Rgb(0x394264), Rgb(0x151A24)}}, // 34 HeaderPanelHeaderColor
    {{Rgb(0x323232), Rgb(0x191919), Rgb(0x282828), Rgb(0xB0C7D9), Rgb(0xB8CBE3), Rgb(0xBEBEBE),
      Rgb(0xBEBEBE), Rgb(0x363852), Rgb(0x183153)}}, // 35 HeaderPanelBorderColor
    {{Rgb(0x424242), Rgb(0x2D2D2D), Rgb(0x383838), Rgb(0xD9E4ED), Rgb(0xD0E4FD), Rgb(0xC8C8C8),
      Rgb(0xC8C8C8), Rgb(0x24222F), Rgb(0x070D1B)}}, // 36 SplitterColor
    {{Rgb(0x373737), Rgb(0x414141), Rgb(0x4B4B4B), Rgb(0xC4D6E3), Rgb(0xC4D6E3), Rgb(0xB4B4B4),
      Rgb(0xB4B4B4), Rgb(0x1C1A24), Rgb(0x0E1A34)}}, // 37 SplitterHotColor
    {{Rgb(0x000000), Rgb(0x000000), Rgb(0x000000), Rgb(0x3F6785), Rgb(0x3F6785), Rgb(0x5A5A5A),
      Rgb(0x5A5A5A), Rgb(0x000000), Rgb(0x000000)}}, // 38 SplitterGripColor
    {{Rgb(0xFFE479), Rgb(0x57A8CA), Rgb(0xFFFFFF), Rgb(0x0000FF), Rgb(0x0000FF), Rgb(0x0000FF),
      Rgb(0x0000FF), Rgb(0x1ABC9C), Rgb(0x57A8CA)}}, // 39 LinkNormal
    {{Rgb(0xFFE479), Rgb(0x57A8CA), Rgb(0xFFFFFF), Rgb(0x0000FF), Rgb(0x0000FF), Rgb(0x0000FF),
      Rgb(0x0000FF), Rgb(0x1ABC9C), Rgb(0x57A8CA)}}, // 40 LinkHot
    {{0, 0, 0, 0, 0, 0, 0, 0, 0}},                   // 41 LinkDisabled
    {{Rgb(0xF8D39E), Rgb(0x5284CF), Rgb(0xD7D6D7), Rgb(0x800080), Rgb(0x800080), Rgb(0x800080),
      Rgb(0x800080), Rgb(0xCECEE8), Rgb(0x5284CF)}}, // 42 LinkVisitedNormal
    {{Rgb(0xF8D39E), Rgb(0x5284CF), Rgb(0xD7D6D7), Rgb(0x800080), Rgb(0x800080), Rgb(0x800080),
      Rgb(0x800080), Rgb(0xCECEE8), Rgb(0x5284CF)}}, // 43 LinkVisitedHot
    {{Rgb(0x1C1C1C), Rgb(0x1A1A1A), Rgb(0x1A1A1A), Rgb(0xF4F8FB), Rgb(0xF3F7FC), Rgb(0xF2F2F2),
      Rgb(0xF4F4F4), Rgb(0x14121B), Rgb(0x04070E)}}, // 44 ProgressBackground
    {{Rgb(0x141414), Rgb(0x141414), Rgb(0x292929), Rgb(0x7CAAC9), Rgb(0x759BC1), Rgb(0xA0A0A0),
      Rgb(0xAFAFAF), Rgb(0x1A1822), Rgb(0x072443)}}, // 45 ProgressBorder
    {{Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000),
      Rgb(0x000000), Rgb(0xFFFFFF), Rgb(0xFFFFFF)}}, // 46 ProgressPercentFont
    {{Rgb(0x916D0B), Rgb(0x2F7A9A), Rgb(0x727272), Rgb(0x4F8CB3), Rgb(0x4889CE), Rgb(0xA2820E),
      Rgb(0xA1820C), Rgb(0x12816B), Rgb(0x1972D4)}}, // 47 ProgressLevel0Color
    {{Rgb(0x8D6A0B), Rgb(0x2D7797), Rgb(0x6F6F6F), Rgb(0x4986AE), Rgb(0x4282CE), Rgb(0x9D7C0C),
      Rgb(0x987E0D), Rgb(0x117D69), Rgb(0x1A6DD3)}}, // 48 ProgressLevel0ColorTo
    {{Rgb(0x8F6B0B), Rgb(0x2D7899), Rgb(0x707070), Rgb(0x4A89B1), Rgb(0x4685CE), Rgb(0xA17E0A),
      Rgb(0x9C800D), Rgb(0x107F68), Rgb(0x1D6ED5)}}, // 49 ProgressLevel1Color
    {{Rgb(0x8A680A), Rgb(0x2C7593), Rgb(0x6D6D6D), Rgb(0x4883AA), Rgb(0x3F7FCD), Rgb(0x997A0A),
      Rgb(0x967B0D), Rgb(0x0F7B65), Rgb(0x1A6CCA)}}, // 50 ProgressLevel1ColorTo
    {{Rgb(0x8C690A), Rgb(0x2F7695), Rgb(0x6F6F6F), Rgb(0x4986AE), Rgb(0x4282CD), Rgb(0x9C7C0B),
      Rgb(0x9A7D0D), Rgb(0x0F7D67), Rgb(0x1A6FC8)}}, // 51 ProgressLevel2Color
    {{Rgb(0x88660A), Rgb(0x2C738D), Rgb(0x6B6B6B), Rgb(0x4580A8), Rgb(0x3C7CCB), Rgb(0x95770B),
      Rgb(0x92780C), Rgb(0x0F7964), Rgb(0x166CC2)}}, // 52 ProgressLevel2ColorTo
    {{Rgb(0xF2CC68), Rgb(0x235D74), Rgb(0x797979), Rgb(0x5A9EC7), Rgb(0x7797C1), Rgb(0x919191),
      Rgb(0x919191), Rgb(0x424D75), Rgb(0x0D4077)}}, // 53 TrackProgress
    {{Rgb(0x474747), Rgb(0x191919), Rgb(0x1F1F1F), Rgb(0xB6C2C8), Rgb(0xB9CADB), Rgb(0xE0E0E0),
      Rgb(0xE0E0E0), Rgb(0x1A1822), Rgb(0x010101)}}, // 54 TrackColor
    {{Rgb(0x000000), Rgb(0x515151), Rgb(0x5B5B5B), Rgb(0x869FB0), Rgb(0x96AFC7), Rgb(0xACACAC),
      Rgb(0xACACAC), Rgb(0x1A1822), Rgb(0x183153)}}, // 55 TrackBorder
    {{Rgb(0xE3AE4A), Rgb(0x235D74), Rgb(0x505050), Rgb(0xE9EFF1), Rgb(0x93ACCE), Rgb(0xB7B7B7),
      Rgb(0xB7B7B7), Rgb(0x515162), Rgb(0x0D4077)}}, // 56 TrackThumb
    {{Rgb(0x151515), Rgb(0x00354C), Rgb(0x1D1D1D), Rgb(0x9FAFB7), Rgb(0x84A0BD), Rgb(0x838383),
      Rgb(0x838383), Rgb(0x191919), Rgb(0x00184F)}}, // 57 TrackThumbBorder
    {{Rgb(0xFED66D), Rgb(0x26667F), Rgb(0x5A5A5A), Rgb(0xCEDBDF), Rgb(0xFFD766), Rgb(0xCACACA),
      Rgb(0xCACACA), Rgb(0x707089), Rgb(0x1256A1)}}, // 58 TrackThumbHot
    {{Rgb(0x151515), Rgb(0x1B4859), Rgb(0x1D1D1D), Rgb(0x35769D), Rgb(0x96AFC7), Rgb(0x838383),
      Rgb(0x838383), Rgb(0x0F0F0F), Rgb(0x082341)}}, // 59 TrackThumbHotBorder
    {{Rgb(0xDCDCDC), Rgb(0xAAAAAA), Rgb(0xAAAAAA), Rgb(0x292929), Rgb(0x292929), Rgb(0x292929),
      Rgb(0x292929), Rgb(0xA5A5A5), Rgb(0x8C8C8C)}}, // 60 TrackTickMark
    {{Rgb(0xDCDCDC), Rgb(0xAAAAAA), Rgb(0xAAAAAA), Rgb(0x292929), Rgb(0x292929), Rgb(0x292929),
      Rgb(0x292929), Rgb(0xA5A5A5), Rgb(0x8C8C8C)}}, // 61 TrackSigns
}};

// The palette each table column fills.
constexpr std::array<int, 9> PaletteOfColumn{spAuric,  spCarbon, spCharcoal,   spIceberg, spLuna,
                                             spSilver, spSlate,  spTabletDark, spCobalt};

// Every name test in this file except PngButtonLookForStyle and MainStyleDecisions goes through
// this, so letter case and surrounding spaces never change the result.
QString FirstWord(const QString &StyleName)
{
    return GetFirstWord(UpperTrim(StyleName));
}

} // namespace

// Writes palette-major from a row-major table: PaletteRows[entry][column] goes to
// Table[PaletteOfColumn[column]][entry]. Column 8 is written to palette 9 (COBALT), so palette 8
// (WINDOWS) is skipped. Calling it again writes the same values.
void InitStyleColors(TVisualStyleColors &Table)
{
    for (int entry = 0; entry < StyleColorCount; ++entry)
        for (size_t column = 0; column < PaletteOfColumn.size(); ++column) {
            // A zero cell leaves the target untouched: rows 10, 11 and 41, and the COBALT cell of
            // rows 16 to 19 and 22, keep whatever the table held before.
            const TColor value = PaletteRows[static_cast<size_t>(entry)][column];
            // 0 leaves the entry as it is (black in a fresh table).
            if (value != 0)
                Table[static_cast<size_t>(PaletteOfColumn[column])][entry] = value;
        }
}

// The first listed word that matches wins. GLOSSY and JET share the CHARCOAL palette, e.g.
// "Glossy" gives spCharcoal (2). Any other word, including an empty one, falls through to
// spWindows.
int GetStyleColorsIndex(const QString &StyleName)
{
    struct Row {
        const char *Word;
        int Palette;
    };
    static constexpr Row Rows[] = {
        {"AURIC", spAuric},       {"CARBON", spCarbon},
        {"CHARCOAL", spCharcoal}, {"ICEBERG", spIceberg},
        {"LUNA", spLuna},         {"SILVER", spSilver},
        {"SLATE", spSlate},       {"TABLETDARK", spTabletDark},
        {"WINDOWS", spWindows},   {"COBALT", spCobalt},
        {"GLOSSY", spCharcoal},   {"JET", spCharcoal},
    };
    const QString word = FirstWord(StyleName);
    for (const Row &row : Rows)
        if (word == QLatin1String(row.Word))
            return row.Palette;
    return spWindows;
}

// Returns a copy, so later changes to Table do not reach a palette already fetched.
TStyleColors GetStyleColors(const QString &StyleName, const TVisualStyleColors &Table)
{
    return Table[static_cast<size_t>(GetStyleColorsIndex(StyleName))];
}

bool IsWindowsStyle(const QString &StyleName)
{
    const QString word = FirstWord(StyleName);
    // An empty first word also counts as the Windows look, so a blank style name gives the Windows
    // decisions everywhere.
    return word.isEmpty() || word == QLatin1String("WINDOWS");
}

bool IsDarkStyle(const QString &StyleName)
{
    // GLOW and ONYX count as dark here although GetStyleColorsIndex has no row for them and
    // returns spWindows.
    static const QStringList Dark = {"AURIC",  "CARBON", "CHARCOAL", "TABLETDARK", "COBALT",
                                     "GLOSSY", "GLOW",   "ONYX",     "JET"};
    return Dark.contains(FirstWord(StyleName));
}

bool IsAuricStyle(const QString &StyleName)
{
    return FirstWord(StyleName) == QLatin1String("AURIC");
}

bool IsCarbonStyle(const QString &StyleName)
{
    return FirstWord(StyleName) == QLatin1String("CARBON");
}

// Unlike the other name tests, this one matches the whole trimmed, upper-cased name, not its first
// word: "luna mod" returns "LUNA MOD", while plain "Luna" returns an empty string.
QString PngButtonLookForStyle(const QString &StyleName)
{
    if (IsWindowsStyle(StyleName))
        return QStringLiteral("WINDOWS");
    static const QStringList Looks = {
        "AURIC MOD",          "CHARCOAL DARK SLATE MOD", "ICEBERG CLASSICO", "LUNA MOD",
        "SLATE CLASSICO MOD", "COBALT XEMEDIA",          "GLOSSY",           "JET"};
    const QString name = UpperTrim(StyleName);
    return Looks.contains(name) ? name : QString();
}

TMainStyleDecisions MainStyleDecisions(const QString &StyleName, const QString &AppStyleName,
                                       const QString &CurrentSkin)
{
    // The first word is taken from the untrimmed name here, unlike in FirstWord.
    const QString first = GetFirstWord(StyleName.toUpper());
    // The skin rules compare the name upper-cased but not trimmed.
    const QString n = StyleName.toUpper();
    // All five flags are assigned just below, before either early return, so none is read
    // uninitialised.
    TMainStyleDecisions d;
    // These three flags and WindowsLook come from AppStyleName, while FullProgressFill and the
    // skin come from StyleName.
    d.WindowsLook = IsWindowsStyle(AppStyleName);
    d.DarkIcons = IsDarkStyle(AppStyleName);
    d.NavAsMenuBar = IsCarbonStyle(AppStyleName);
    d.ShowSeparatorLines = d.WindowsLook;
    d.FullProgressFill = first == QLatin1String("AURIC") || first == QLatin1String("COBALT");

    struct SkinRule {
        std::initializer_list<const char *> Names;
        const char *Skin;
    };
    // Rules are tried in order and the first exact name match ends the search. Because the
    // comparison is untrimmed, " Luna" matches no rule and keeps CurrentSkin.
    static const SkinRule Rules[] = {
        {{"CARBON"}, "Carbon"},
        {{"AURIC", "AURIC MOD"}, "Auric"},
        {{"CHARCOAL DARK SLATE", "CHARCOAL DARK SLATE MOD"}, "Charcoal"},
        {{"COBALT XEMEDIA"}, "Cobalt"},
        {{"ICEBERG CLASSICO"}, "Iceberg"},
        {{"LUNA", "LUNA MOD"}, "Luna"},
        {{"SILVER"}, "Silver"},
        {{"SLATE CLASSICO", "SLATE CLASSICO MOD"}, "Slate"},
        {{"TABLETDARK", "TABLET DARK"}, "TabletDark"},
    };
    d.Skin = CurrentSkin;
    // The Windows look takes the "main" skin before any rule is tried, even when StyleName itself
    // would match a rule.
    if (d.WindowsLook) {
        d.Skin = QStringLiteral("main");
        return d;
    }
    for (const SkinRule &rule : Rules)
        for (const char *name : rule.Names)
            if (n == QLatin1String(name)) {
                d.Skin = QLatin1String(rule.Skin);
                return d;
            }
    // Reached only when no full-name rule matched, e.g. "JET BLACK" gets the Charcoal skin from
    // its first word alone.
    if (first == QLatin1String("GLOSSY") || first == QLatin1String("JET"))
        d.Skin = QStringLiteral("Charcoal");
    return d;
}

// The folder is read at once, so the list is filled as soon as the object exists.
TVisualStyles::TVisualStyles(const QString &Directory) : FDirectory(Directory)
{
    GetStyles();
}

// FActiveStyle is left as it was; only GetStyles replaces it, and only when the new list is not
// empty.
void TVisualStyles::ClearAll()
{
    FVSList.clear();
    FActiveStyleIndex = 0;
}

void TVisualStyles::GetStyles()
{
    ClearAll();
    // The manager is a single shared instance, so styles loaded by an earlier call stay loaded and
    // are listed again.
    TStyleManager &manager = TStyleManager::Instance();
    if (!FDirectory.isEmpty()) {
        QStringList found;
        SearchFiles(QStringLiteral("*.vsf"), FDirectory, found, 0, true, true);
        // The collator compares by locale, ignoring case, so the load order is independent of how
        // the file system returns names. That order matters: when two files name the same style,
        // the one sorted first is the one kept.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(found.begin(), found.end(),
                  [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        // A file that is not valid, or names a style already known, is skipped quietly.
        for (const QString &file : found)
            if (TStyleManager::IsValidStyleFile(file))
                manager.LoadFromFile(file);
    }
    // The list mirrors the manager's order, and each Index records its position there, which is
    // what SetStyle and GetStyleIndex return and compare against.
    const QStringList names = manager.StyleNames();
    for (int i = 0; i < names.size(); ++i)
        FVSList.append(TVisualStyle{names[i], QString(), i});
    // With no styles listed, the previous active style stays as it was.
    if (!FVSList.isEmpty())
        FActiveStyle = FVSList.first();
    FActiveStyleIndex = 0;
}

void TVisualStyles::SetStyle(const QString &Name)
{
    const QStringList names = TStyleManager::Instance().StyleNames();
    int found = -1;
    // The loop stops at the first case-insensitive match, so with duplicate names differing only
    // in case, the earlier one is activated.
    for (int i = 0; i < names.size() && found < 0; ++i)
        if (names[i].compare(Name, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0)
        return;
    // The position is read before the style is applied and restored afterwards, so a style change
    // that moves the window is undone. QPointer yields null once the window is destroyed, so a
    // closed window is neither read nor moved.
    const QPoint pos = FMainWindow ? FMainWindow->pos() : QPoint(0, 0);
    TStyleManager::Instance().TrySetStyle(names[found]);
    FActiveStyle.Name = names[found];
    FActiveStyle.Index = found;
    // While StyleChanged is running, the flag stops a nested SetStyle from calling it again.
    if (!FChangingStyle)
        StyleChanged();
    if (FMainWindow)
        FMainWindow->move(pos);
}

void TVisualStyles::SetNextStyle()
{
    // An active index beyond the end of the list does nothing. An index of -1 passes this check.
    if (FVSList.isEmpty() || FActiveStyleIndex > FVSList.size() - 1)
        return;
    // Wraps to the start: with 3 styles, index 2 becomes 0; with 1 style, it stays 0.
    FActiveStyleIndex = FActiveStyleIndex + 1 > FVSList.size() - 1 ? 0 : FActiveStyleIndex + 1;
    const TVisualStyle &next = FVSList[FActiveStyleIndex];
    TStyleManager::Instance().TrySetStyle(next.Name);
    FActiveStyle = next;
    StyleChanged();
}

void TVisualStyles::SetWindowsStyle()
{
    // Setting -1 makes SetNextStyle's step land on 0, the first listed style.
    FActiveStyleIndex = -1;
    SetNextStyle();
}

// Searches the manager's current names rather than FVSList, returning -1 for a name it does not
// know.
int TVisualStyles::GetStyleIndex(const QString &Name) const
{
    const QStringList names = TStyleManager::Instance().StyleNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Lists the manager's names, then the cached list as lines like "Index: 2 / Name: …", then the
// active index, with CRLF line ends and two blank lines between the parts.
QString TVisualStyles::AsText() const
{
    const QString br = QStringLiteral("\r\n");
    QString s;
    for (const QString &name : TStyleManager::Instance().StyleNames())
        s += name + br;
    s += br + br;
    for (const TVisualStyle &v : FVSList)
        s += QStringLiteral("Index: ") + QString::number(v.Index) + QStringLiteral(" / Name: ") +
             v.Name + br;
    s += br + br + QStringLiteral("Active style index: ") + QString::number(FActiveStyleIndex);
    return s;
}

// The flag is set only for the span of this call, which is the span SetStyle checks it against.
void TVisualStyles::StyleChanged()
{
    FChangingStyle = true;
    FChangingStyle = false;
}

QString StartupStyleName(const TVisualStyles &Styles, const QString &StyleName)
{
    // Matching ignores case, so a name differing only in case is returned as it was given, not as
    // the manager spells it.
    return Styles.GetStyleIndex(StyleName) < 0 ? QStringLiteral("Windows") : StyleName;
}

bool ChangeStylesDirectory(TVisualStyles &Styles, const QString &Directory)
{
    // The comparison is exact and case-sensitive, so a path differing only in case counts as a new
    // folder and is re-listed.
    if (Directory == Styles.Directory())
        return false;
    Styles.SetDirectory(Directory);
    // Re-listing clears the list and makes the first listed style the active one, whatever was
    // active before.
    Styles.GetStyles();
    return true;
}

} // namespace kelvara
