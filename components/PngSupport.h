#pragma once
// What the pack's buttons ask of a PNG glyph: taking an image as a glyph, the grey-out and
// translucency of a disabled glyph, drawing it, taking it from an action's icon, and the
// button layout that places glyph and caption. A glyph is a QImage in Format_ARGB32.
#include <QFlags>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

class QIcon;
class QPainter;

namespace kelvara
{

enum TPngOption : std::uint8_t {
    pngBlendOnDisabled = 0x1,
    pngGrayscaleOnDisabled = 0x2,
};
Q_DECLARE_FLAGS(TPngOptions, TPngOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPngOptions)

// Where the glyph sits against the caption.
enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The glyph as a button keeps it: ARGB32 with straight alpha, and no colour space. Qt keeps a
// file's gamma (gAMA) as the colour space and never applies it; dropping it keeps the raw
// values, so the glyph is drawn without gamma adjustment. A null image stays null.
QImage ToGlyphImage(const QImage &Image);

// Translucency by Amount: every alpha a becomes nearbyint(a / 256 x (Amount + 1)). An image
// without alpha is made opaque first.
void PngBlend(QImage &Png, std::uint8_t Amount);

// Draws Png with its top-left corner at Pos, source over. With options (a disabled button's)
// a copy is first greyed out fully and faded by 127, as the matching option asks.
void PngDraw(QPainter &Painter, QPoint Pos, const QImage &Png, TPngOptions Options = {});

// The image of an action's icon at 16 x 16, as a glyph; null when the icon has none.
QImage GlyphFromIcon(const QIcon &Icon);

// Glyph and text positions of a button face.
struct TPngButtonLayout {
    QPoint GlyphPos;
    QPoint TextPos;
};

// The caption's size on one line with its mnemonic shown; (0, 0) for an empty caption.
QSize ButtonTextSize(const QFont &Font, const QString &Caption);

// Places glyph and text in Client, the classic bitmap-button rule: Margin -1 centres the
// pair, Spacing -1 spreads it; right-to-left swaps left and right; Pressed moves both by (1,1).
TPngButtonLayout CalcButtonLayout(const QRect &Client, QSize Glyph, QSize Text,
                                  TButtonLayout Layout, int Margin, int Spacing, bool RightToLeft,
                                  bool Pressed);

} // namespace kelvara
