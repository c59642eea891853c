/*
 * Draws each glyph kind as a 16 x 16 image with QPainter from hand-placed vector paths and keeps
 * one image per kind. Render picks one drawing function for the kind; most of these build paths
 * and pass them to Outline, which lays a wider, half-transparent white stroke under the coloured
 * ink stroke. ProgramGlyph renders a kind the first time it is asked for and then hands back the
 * cached image, and ProgramGlyphIcon wraps that cached image in an icon. Coordinates ending in .5
 * put one-pixel strokes on pixel centres, so antialiasing keeps them sharp.
 */
#include "ui/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace kelvara
{

namespace
{

// Alpha 170 of 255: the edge brightens whatever lies beneath it rather than covering it fully.
const QColor LightEdge(255, 255, 255, 170);
const QColor SheetInk(70, 110, 150);   // blue-grey outline of paper
const QColor SheetFill(232, 238, 245); // the paper itself
const QColor BoardInk(150, 100, 40);   // the clipboard's board
const QColor BoardFill(205, 160, 95);
const QColor CrossInk(200, 55, 55);
const QColor PenInk(60, 120, 190);

// Strokes the path twice, a wide light edge under the ink, so the outline shows on any face.
void Outline(QPainter &p, const QPainterPath &path, const QColor &ink, qreal width,
             const QColor &fill = Qt::transparent)
{
    p.setBrush(Qt::NoBrush);
    // The edge is 1.6 px wider than the ink, so 0.8 px of it shows on each side; a 1.0 px ink line
    // gets a 2.6 px edge.
    p.setPen(QPen(LightEdge, width + 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // The fill is painted only in the second pass, so it covers the inner half of the light edge
    // and leaves it visible only outside the shape.
    p.setBrush(fill == Qt::transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QPainterPath Rect(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

// A sheet with three text lines.
void Sheet(QPainter &p, qreal x, qreal y, qreal w, qreal h)
{
    Outline(p, Rect(x, y, w, h), SheetInk, 1.0, SheetFill);
    p.setPen(QPen(SheetInk, 1.0));
    // Lines sit 3, 5.5 and 8 px below the top and are drawn only while that offset is below h - 1;
    // a sheet 9 high gets two lines (8 < 8 fails), as does one 8 high.
    for (int i = 0; i < 3 && 3 + 2.5 * i < h - 1; ++i)
        p.drawLine(QPointF(x + 2, y + 3 + 2.5 * i), QPointF(x + w - 2, y + 3 + 2.5 * i));
}

void DrawTagCopy(QPainter &p)
{
    // The back sheet goes first, and the front sheet's fill hides the back sheet's lines where the
    // two overlap.
    Sheet(p, 5.5, 1.5, 8, 9);
    Sheet(p, 2.5, 5.5, 8, 9);
}

void DrawTagPaste(QPainter &p)
{
    // Board, then clip, then sheet: each later shape covers the earlier ones, and the clip
    // straddles the board's top edge.
    Outline(p, Rect(1.5, 2.5, 10, 12), BoardInk, 1.0, BoardFill);
    Outline(p, Rect(4.5, 1.5, 4, 2.5), BoardInk, 1.0, QColor(235, 235, 235)); // the clip
    // The sheet reaches past the board's right edge, which ends at x 11.5.
    Sheet(p, 7.5, 6.5, 7, 8);
}

void DrawTagClear(QPainter &p)
{
    // moveTo starts a second subpath, so the two strokes of the cross are not joined.
    QPainterPath cross;
    cross.moveTo(3.5, 3.5);
    cross.lineTo(12.5, 12.5);
    cross.moveTo(12.5, 3.5);
    cross.lineTo(3.5, 12.5);
    Outline(p, cross, CrossInk, 2.4);
}

void DrawEditList(QPainter &p)
{
    QPainterPath lines;
    // The three lines end at x 8.5 and leave the right half free for the pencil.
    for (qreal y : {3.5, 7.5, 11.5}) {
        lines.moveTo(1.5, y);
        lines.lineTo(8.5, y);
    }
    Outline(p, lines, SheetInk, 1.4);
    QPainterPath pen; // a pencil from the top right down to its tip at the bottom left
    pen.moveTo(14.5, 5.0);
    pen.lineTo(9.0, 10.5);
    pen.lineTo(8.0, 13.5);
    pen.lineTo(11.0, 12.5);
    pen.lineTo(16.0, 7.0);
    // Closing the subpath joins the last point back to (14.5, 5.0), so the pencil is a closed
    // shape that takes the light blue fill.
    pen.closeSubpath();
    Outline(p, pen, PenInk, 1.0, QColor(150, 190, 235));
}

// Two chevrons, pointing down (open every panel) or up (close them).
void DrawChevrons(QPainter &p, bool down)
{
    QPainterPath path;
    for (qreal y : {3.5, 8.5}) {
        // With down set, y 3.5 gives base 3.5 and tip 7.5, a chevron pointing down; without it the
        // tip is at 3.5 and the base at 7.5. The second chevron spans 8.5 to 12.5.
        const qreal tip = down ? y + 4 : y;
        const qreal base = down ? y : y + 4;
        path.moveTo(3.5, base);
        path.lineTo(8.0, tip);
        path.lineTo(12.5, base);
    }
    Outline(p, path, SheetInk, 1.8);
}

void DrawHomePage(QPainter &p)
{
    QPainterPath house;
    // The roof and the walls are two open subpaths; the walls' top ends stay open under the eaves.
    house.moveTo(1.5, 8.0);
    house.lineTo(8.0, 1.5);
    house.lineTo(14.5, 8.0);
    house.moveTo(3.5, 6.5);
    house.lineTo(3.5, 14.5);
    house.lineTo(12.5, 14.5);
    house.lineTo(12.5, 6.5);
    Outline(p, house, SheetInk, 1.4);
    // The door is drawn after the house, so its outline sits over the floor line at y 14.5.
    Outline(p, Rect(6.5, 9.5, 3, 5), BoardInk, 1.0, BoardFill); // the door
}

// A globe: the program's page on a web service.
void DrawWebPage(QPainter &p)
{
    QPainterPath globe;
    // Both ellipses share one path; with the path's default odd-even fill, the area inside the
    // narrower ellipse is left unfilled.
    globe.addEllipse(QPointF(8, 8), 6.5, 6.5);
    globe.addEllipse(QPointF(8, 8), 2.8, 6.5);
    globe.moveTo(1.5, 8);
    globe.lineTo(14.5, 8);
    Outline(p, globe, PenInk, 1.1, QColor(210, 230, 250));
}

// A pin: the window pinned above the others.
void DrawStayOnTop(QPainter &p)
{
    QPainterPath head;
    // The head is drawn first, the needle starts at its lower edge, and the collar comes last so
    // it lies across the needle's top.
    head.addEllipse(QPointF(8, 4.5), 3.5, 3.0);
    Outline(p, head, CrossInk, 1.1, QColor(235, 120, 120));
    QPainterPath needle;
    needle.moveTo(8, 7.5);
    needle.lineTo(8, 15);
    Outline(p, needle, SheetInk, 1.4);
    QPainterPath collar;
    collar.moveTo(4.5, 8.5);
    collar.lineTo(11.5, 8.5);
    Outline(p, collar, CrossInk, 1.6);
}

// The program's own mark: a note on a rounded blue tile.
void DrawProgram(QPainter &p)
{
    QPainterPath tile;
    // This glyph is drawn without Outline: the solid tile gives the white note its contrast on any
    // face.
    tile.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(QColor(30, 80, 140), 1.0));
    p.setBrush(QColor(50, 120, 200));
    p.drawPath(tile);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Each stem stands 2.1 px right of its note head's centre, inside the 2.4 px radius, so stem
    // and head touch; the thicker beam joins the stem tops.
    p.drawEllipse(QPointF(5.5, 11.5), 2.4, 1.9);
    p.drawEllipse(QPointF(11.0, 10.0), 2.4, 1.9);
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(7.6, 11.2), QPointF(7.6, 3.8));
    p.drawLine(QPointF(13.1, 9.7), QPointF(13.1, 2.5));
    p.setPen(QPen(Qt::white, 2.0));
    p.drawLine(QPointF(7.6, 4.2), QPointF(13.1, 2.9));
}

// A sheet with its top right corner folded over.
void DrawFileGeneric(QPainter &p)
{
    QPainterPath sheet;
    // Five points: the missing top right corner is cut diagonally from (9.5, 1.5) to (13.5, 5.5).
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(13.5, 5.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    Outline(p, sheet, SheetInk, 1.0, SheetFill);
    QPainterPath corner;
    // An open path filled is closed implicitly, so the fold is filled as a triangle in a darker
    // tone.
    corner.moveTo(9.5, 1.5);
    corner.lineTo(9.5, 5.5);
    corner.lineTo(13.5, 5.5);
    Outline(p, corner, SheetInk, 1.0, QColor(200, 212, 226));
}

// A bookmark ribbon over a page edge: one part of a file.
void DrawChapter(QPainter &p)
{
    QPainterPath page;
    // The two short lines stop at x 6.5, before the ribbon starts; the long top line runs under
    // the ribbon, whose later fill covers it.
    page.moveTo(2.5, 3.5);
    page.lineTo(13.5, 3.5);
    page.moveTo(2.5, 7.5);
    page.lineTo(6.5, 7.5);
    page.moveTo(2.5, 11.5);
    page.lineTo(6.5, 11.5);
    Outline(p, page, SheetInk, 1.2);
    QPainterPath ribbon;
    ribbon.moveTo(8.5, 1.5);
    ribbon.lineTo(13.5, 1.5);
    ribbon.lineTo(13.5, 14.5);
    // The notch between the ribbon's two tails.
    ribbon.lineTo(11.0, 12.0);
    ribbon.lineTo(8.5, 14.5);
    ribbon.closeSubpath();
    Outline(p, ribbon, PenInk, 1.0, QColor(110, 165, 225));
}

QImage Render(TGlyphKind kind)
{
    // Painting happens in the premultiplied format; the result is converted to plain ARGB32 on
    // return.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted and returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // There is no default branch: a kind without a case gives a fully transparent image.
        switch (kind) {
        case TGlyphKind::TagCopy:
            DrawTagCopy(p);
            break;
        case TGlyphKind::TagPaste:
            DrawTagPaste(p);
            break;
        case TGlyphKind::TagClear:
            DrawTagClear(p);
            break;
        case TGlyphKind::EditList:
            DrawEditList(p);
            break;
        case TGlyphKind::ExpandAll:
            DrawChevrons(p, true);
            break;
        case TGlyphKind::CollapseAll:
            DrawChevrons(p, false);
            break;
        case TGlyphKind::HomePage:
            DrawHomePage(p);
            break;
        case TGlyphKind::WebPage:
            DrawWebPage(p);
            break;
        case TGlyphKind::StayOnTop:
            DrawStayOnTop(p);
            break;
        case TGlyphKind::Program:
            DrawProgram(p);
            break;
        case TGlyphKind::FileGeneric:
            DrawFileGeneric(p);
            break;
        case TGlyphKind::Chapter:
            DrawChapter(p);
            break;
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

const QImage &ProgramGlyph(TGlyphKind Kind)
{
    // One slot per kind, indexed by the enum's value, so GlyphKindCount must cover every
    // enumerator; a null image marks a slot not yet rendered. The images live until the program
    // ends, so the returned reference stays usable.
    static std::array<QImage, GlyphKindCount> cache;
    QImage &glyph = cache[std::size_t(Kind)];
    if (glyph.isNull())
        glyph = Render(Kind);
    return glyph;
}

QIcon ProgramGlyphIcon(TGlyphKind Kind)
{
    // Each call makes a new pixmap from the cached image.
    return QIcon(QPixmap::fromImage(ProgramGlyph(Kind)));
}

} // namespace kelvara
