#pragma once
// The 36 predefined colour sets of the PNG button: every colour its owner-drawn look needs,
// the default-button border, the focus pen, and per state the border, text, face and two
// gradients. Colours are plain RGB $00BBGGRR values, never system colours or clNone.
#include "foundation/Colors.h"

#include <cstdint>

namespace kelvara
{

struct TQzpPngButtonStateColors {
    TColor BorderColor = 0;
    TColor FontColor = 0;
    TColor Color = 0; // the face
    TColor BottomGradientColorFrom = 0;
    TColor BottomGradientColorTo = 0;
    TColor UpperGradientColorFrom = 0;
    TColor UpperGradientColorTo = 0;
};

struct TQzpPngButtonColorMap {
    TColor BorderWhenDefaultColor = 0;
    TColor FocusRectColor = 0;
    TQzpPngButtonStateColors Normal, Hot, Down, Focused, Disabled;
};

enum TQzpPngButtonColorMapType : std::uint8_t {
    cmtCustom, // no predefined map
    cmtAero,
    cmtAeroMod1,
    cmtBlack,
    cmtBlueVeryDark,
    cmtBlue,
    cmtGray,
    cmtGrayDark,
    cmtGrayVeryDark,
    cmtGray_Blue,
    cmtGray_Yellow,
    cmtGreenDark,
    cmtGreenVeryDark,
    cmtGreen,
    cmtHighContrastBlack,
    cmtHighContrastWhite,
    cmtVclAquaLightSlate,
    cmtVclAuric,
    cmtVclCarbon,
    cmtVclCharcoalDarkSlate,
    cmtVclCobaltXEMedia,
    cmtVclCoral,
    cmtVclEmerald,
    cmtVclGlossy,
    cmtVclGoldenGraphite,
    cmtVclIcebergClassico,
    cmtVclJet,
    cmtVclLight,
    cmtVclLuna,
    cmtVclMetropolisUIBlack,
    cmtVclMetropolisUIDark,
    cmtVclMetropolisUIBlue,
    cmtVclMetropolisUIGreen,
    cmtVclRubyGraphite,
    cmtVclSilver,
    cmtVclSlateClassico,
    cmtVclTurquoiseGray,
};
inline constexpr int PngButtonColorMapCount = 36; // cmtAero .. cmtVclTurquoiseGray

// Copies the whole map of MapType into ColorMap; cmtCustom (or a value outside the list)
// leaves ColorMap as it was.
void GetPngButtonColorMap(TQzpPngButtonColorMapType MapType, TQzpPngButtonColorMap &ColorMap);

} // namespace kelvara
