/*
 * Prepares PNG glyphs for buttons and places them. Images are turned into ARGB32 glyphs, faded or
 * greyed for a disabled state, and drawn. CalcButtonLayout then works out where glyph and caption
 * sit on a button face, using a glyph size and the caption size from ButtonTextSize.
 */
#include "components/PngSupport.h"

#include "components/Graphics.h"

#include <QColorSpace>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <cmath>

namespace kelvara
{

QImage ToGlyphImage(const QImage &Image)
{
    if (Image.isNull())
        return {};
    // ARGB32 keeps straight alpha, so later alpha edits such as PngBlend can change alpha alone
    // without touching the colour channels.
    QImage glyph = Image.convertToFormat(QImage::Format_ARGB32);
    glyph.setColorSpace(QColorSpace());
    return glyph;
}

void PngBlend(QImage &Png, std::uint8_t Amount)
{
    if (Png.isNull())
        return;
    // The loop below reads each pixel as one QRgb, so the image must be 32-bit with straight
    // alpha; an image without alpha comes out opaque.
    if (Png.format() != QImage::Format_ARGB32)
        Png.convertTo(QImage::Format_ARGB32);
    // Example: Amount 127 gives scale 0.5, so alpha 255 becomes nearbyint(127.5) = 128; Amount 255
    // gives scale 1 and leaves alpha unchanged.
    const double scale = (Amount + 1) / 256.0;
    for (int y = 0; y < Png.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(Png.scanLine(y));
        for (int x = 0; x < Png.width(); ++x) {
            const int a = int(std::nearbyint(qAlpha(line[x]) * scale));
            line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(a) << 24);
        }
    }
}

void PngDraw(QPainter &Painter, QPoint Pos, const QImage &Png, TPngOptions Options)
{
    if (Png.isNull())
        return;
    // With no options the image is drawn unchanged; otherwise only a copy is altered, so the
    // caller's glyph keeps its colours for the next paint.
    if (!Options) {
        Painter.drawImage(Pos, Png);
        return;
    }
    QImage copy;
    if (!PngCopy(Png, copy))
        return;
    // Grey-out runs before the fade, and both may apply when both flags are set.
    if (Options & pngGrayscaleOnDisabled)
        PngGrayscale(copy, 255);
    if (Options & pngBlendOnDisabled)
        PngBlend(copy, 127);
    Painter.drawImage(Pos, copy);
}

QImage GlyphFromIcon(const QIcon &Icon)
{
    if (Icon.isNull())
        return {};
    // The device pixel ratio 1.0 asks for 16 x 16 real pixels rather than a size scaled for the
    // screen.
    return ToGlyphImage(Icon.pixmap(QSize(16, 16), 1.0).toImage());
}

QSize ButtonTextSize(const QFont &Font, const QString &Caption)
{
    if (Caption.isEmpty())
        return {0, 0};
    // With TextShowMnemonic the '&' marker is not measured, so "&Close" is measured as "Close".
    return QFontMetrics(Font).size(Qt::TextSingleLine | Qt::TextShowMnemonic, Caption);
}

TPngButtonLayout CalcButtonLayout(const QRect &Client, QSize Glyph, QSize Text,
                                  TButtonLayout Layout, int Margin, int Spacing, bool RightToLeft,
                                  bool Pressed)
{
    // When either part is missing no gap is left, so a lone glyph or caption is centred by itself.
    if (Glyph.width() == 0 || Text.width() == 0)
        Spacing = 0;
    // Only left and right swap; top and bottom layouts are kept under right-to-left.
    if (RightToLeft) {
        if (Layout == blGlyphLeft)
            Layout = blGlyphRight;
        else if (Layout == blGlyphRight)
            Layout = blGlyphLeft;
    }
    const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    // Along: the axis glyph and text share; across: the one each is centred on alone.
    const int along = horizontal ? Client.width() : Client.height();
    const int across = horizontal ? Client.height() : Client.width();
    const int gAlong = horizontal ? Glyph.width() : Glyph.height();
    const int tAlong = horizontal ? Text.width() : Text.height();
    // The +1 rounds an odd leftover up. Example: across 30, glyph height 16 gives (30 - 16 + 1) /
    // 2 = 7.
    const int gAcross = (across - (horizontal ? Glyph.height() : Glyph.width()) + 1) / 2;
    const int tAcross = (across - (horizontal ? Text.height() : Text.width()) + 1) / 2;

    if (Margin == -1) {
        if (Spacing == -1) {
            // Both -1 splits the free space into three equal gaps. Example: (100 - 16 - 40) / 3 =
            // 14 for margin and spacing.
            Margin = (along - gAlong - tAlong) / 3;
            Spacing = Margin;
        } else {
            // Example: along 100, glyph 16, spacing 4, text 40 gives Margin (100 - 60 + 1) / 2 =
            // 20, so the glyph sits at 20 and the text at 40.
            Margin = (along - (gAlong + Spacing + tAlong) + 1) / 2;
        }
    } else if (Spacing == -1) {
        Spacing = (along - Margin - gAlong - tAlong) / 2;
    }

    int gPos = 0, tPos = 0;
    if (Layout == blGlyphLeft || Layout == blGlyphTop) {
        gPos = Margin;
        tPos = gPos + gAlong + Spacing;
    } else {
        // For glyph-right and glyph-bottom, the margin is measured from the far edge and the text
        // is placed before the glyph.
        gPos = along - Margin - gAlong;
        tPos = gPos - Spacing - tAlong;
    }

    TPngButtonLayout result;
    result.GlyphPos = horizontal ? QPoint(gPos, gAcross) : QPoint(gAcross, gPos);
    result.TextPos = horizontal ? QPoint(tPos, tAcross) : QPoint(tAcross, tPos);
    // Positions so far are relative to Client, so its corner is added; a pressed face moves both
    // parts one pixel right and down.
    const QPoint shift = Client.topLeft() + (Pressed ? QPoint(1, 1) : QPoint(0, 0));
    result.GlyphPos += shift;
    result.TextPos += shift;
    return result;
}

} // namespace kelvara
