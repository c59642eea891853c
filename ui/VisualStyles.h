#pragma once
// The colours of the program-drawn parts for each visual style, and what a style's name says:
// whether it is the built-in Windows look, whether it is dark, which of the ten palettes it
// takes, which toolbar skin and which button look go with it.
#include "foundation/Colors.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <array>
#include <cstdint>

namespace kelvara
{

inline constexpr int StyleColorCount = 62;

// The palette entries; entry 28 (FlipHeaderHotLighten) holds a signed percentage.
enum TStyleColorIndex : int {
    scGridBackground = 0,
    scGridHeader = 1,
    scGridHeaderGrid = 2,
    scGridHeaderFont = 3,
    scGridCell = 4,
    scGridLines = 5,
    scGridFont = 6,
    scGridHighlightedText = 7,
    scGridSelection = 8,
    scGridInactiveSelection = 9,
    scReserved10 = 10,
    scReserved11 = 11,
    scGridUncheckedRow = 12,
    scGridFooter = 13,
    scGridFooterSplitter = 14,
    scGridNumberFooter = 15,
    scGridFooterBorder = 16,
    scGridIndicatorBackground = 17,
    scGridIndicatorGrid = 18,
    scGridIndicatorGridSelected = 19,
    scGridIndicatorHotBackground = 20,
    scGridIndicatorHotTriangle = 21,
    scGridSortDarker = 22,
    scFlipPanelColor = 23,
    scFlipHeaderColor = 24,
    scFlipHeaderColorTo = 25,
    scFlipBorderColor = 26,
    scFlipHeaderHotBorderColor = 27,
    scFlipHeaderHotLighten = 28,
    scFlipHeaderFont = 29,
    scFlipHeaderHotColor = 30,
    scFlipTriangleColor = 31,
    scFlipTriangleHotColor = 32,
    scHeaderPanelColor = 33,
    scHeaderPanelHeaderColor = 34,
    scHeaderPanelBorderColor = 35,
    scSplitterColor = 36,
    scSplitterHotColor = 37,
    scSplitterGripColor = 38,
    scLinkNormal = 39,
    scLinkHot = 40,
    scLinkDisabled = 41,
    scLinkVisitedNormal = 42,
    scLinkVisitedHot = 43,
    scProgressBackground = 44,
    scProgressBorder = 45,
    scProgressPercentFont = 46,
    scProgressLevel0Color = 47,
    scProgressLevel0ColorTo = 48,
    scProgressLevel1Color = 49,
    scProgressLevel1ColorTo = 50,
    scProgressLevel2Color = 51,
    scProgressLevel2ColorTo = 52,
    scTrackProgress = 53,
    scTrackColor = 54,
    scTrackBorder = 55,
    scTrackThumb = 56,
    scTrackThumbBorder = 57,
    scTrackThumbHot = 58,
    scTrackThumbHotBorder = 59,
    scTrackTickMark = 60,
    scTrackSigns = 61,
};

struct TStyleColors {
    std::array<TColor, StyleColorCount> Entries{};

    TColor &operator[](int index) { return Entries[static_cast<size_t>(index)]; }
    TColor operator[](int index) const { return Entries[static_cast<size_t>(index)]; }
    // Entry 28 read as the signed percentage it is.
    std::int32_t FlipHeaderHotLighten() const
    {
        return static_cast<std::int32_t>(Entries[scFlipHeaderHotLighten]);
    }
};

// The palettes, in this order; WINDOWS is filled by the windows' designed colours.
enum TStylePalette : int {
    spAuric = 0,
    spCarbon = 1,
    spCharcoal = 2,
    spIceberg = 3,
    spLuna = 4,
    spSilver = 5,
    spSlate = 6,
    spTabletDark = 7,
    spWindows = 8,
    spCobalt = 9,
};
inline constexpr int StylePaletteCount = 10;
using TVisualStyleColors = std::array<TStyleColors, StylePaletteCount>;

// The table every window reads; starts zeroed (all black).
extern TVisualStyleColors VisualStyleColors;

// Fills the nine fixed palettes; the WINDOWS palette is left as it is.
void InitStyleColors(TVisualStyleColors &Table);

// The palette index a style's name selects (by its first word, upper-cased and trimmed).
int GetStyleColorsIndex(const QString &StyleName);
// A copy of the palette that the name selects.
TStyleColors GetStyleColors(const QString &StyleName, const TVisualStyleColors &Table);

bool IsWindowsStyle(const QString &StyleName);
bool IsDarkStyle(const QString &StyleName);
bool IsAuricStyle(const QString &StyleName);
bool IsCarbonStyle(const QString &StyleName);

// The colour-map name a PNG button takes under a style: "WINDOWS" for the Windows look, the
// upper-cased name for the styles with a button look of their own, empty for the others (their
// buttons keep their look).
QString PngButtonLookForStyle(const QString &StyleName);

// What the main window's recolouring decides from the style names alone.
struct TMainStyleDecisions {
    QString Skin;            // toolbar skin name; the current one when no rule applies
    bool FullProgressFill;   // the volume bar's progress fills without a border
    bool DarkIcons;          // the dark image lists (light icons on dark faces)
    bool NavAsMenuBar;       // the navigation toolbar drawn as a menu bar
    bool ShowSeparatorLines; // the settings column's separator lines
    bool WindowsLook;        // the Windows look of the settings' own style name
};
// StyleName is the one being applied, AppStyleName the settings' own (every caller passes
// the same), CurrentSkin the skin in use.
TMainStyleDecisions MainStyleDecisions(const QString &StyleName, const QString &AppStyleName,
                                       const QString &CurrentSkin);

// --- The list of styles ------------------------------------------------------------------

struct TVisualStyle {
    QString Name;
    QString FileName; // never filled
    int Index = 0;    // the position in the style manager's list
};

// The styles of the styles folder, loaded into the style manager, and the switching between
// them. One instance lives with the main window.
class TVisualStyles
{
  public:
    explicit TVisualStyles(const QString &Directory);

    // Loads every valid "*.vsf" of the folder (not its subfolders), in name order ignoring
    // case, and lists every style the manager knows, "Windows" first.
    void GetStyles();
    void ClearAll();
    // Activates the first listed style equal to Name ignoring case; nothing for an unknown
    // name. The main window keeps its place.
    void SetStyle(const QString &Name);
    void SetNextStyle();
    void SetWindowsStyle();
    int GetStyleIndex(const QString &Name) const;
    QString AsText() const;
    // Called after every change of style; nothing is attached to it yet.
    void StyleChanged();

    bool WindowsStyleFirst() const { return FWindowsStyleFirst; }
    void SetWindowsStyleFirst(bool Value) { FWindowsStyleFirst = Value; }
    const QString &Directory() const { return FDirectory; }
    void SetDirectory(const QString &Value) { FDirectory = Value; }
    int Count() const { return static_cast<int>(FVSList.size()); }
    const TVisualStyle &ActiveStyle() const { return FActiveStyle; }
    const QVector<TVisualStyle> &Styles() const { return FVSList; }
    void SetMainWindow(QWidget *Window) { FMainWindow = Window; }

  private:
    QVector<TVisualStyle> FVSList;
    int FActiveStyleIndex = 0;
    bool FWindowsStyleFirst = true;
    QString FDirectory;
    TVisualStyle FActiveStyle;
    bool FChangingStyle = false;
    QPointer<QWidget> FMainWindow;
};

// The style name to start with: a name the style manager does not list (its file removed, the
// folder missing) becomes "Windows", so the standard widgets and the program-drawn parts never
// take different looks.
QString StartupStyleName(const TVisualStyles &Styles, const QString &StyleName);
// A styles folder read from the settings after the default one was listed: when it differs,
// the folder is taken and its styles are listed. True when it was re-listed.
bool ChangeStylesDirectory(TVisualStyles &Styles, const QString &Directory);

} // namespace kelvara
