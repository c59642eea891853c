/*
 * Draws through a QPainter using a pen, brush and font model in TColor values, with pixel-exact
 * results for simple cases. TPen, TBrush and TFont hold settings and call OnChange when a value
 * really changes; the canvas reads them at each drawing call. One-pixel solid pens and solid fills
 * become runs of filled rectangles computed here from Bresenham lines and from ellipse and polygon
 * spans. Rectangles and ellipses then paint each pixel once under raster-operation pen modes,
 * while wider or dashed pens are stroked by QPainter. The line and shape calls apply the pen mode
 * and end with ResetMode. TCanvasClip scopes a clip rectangle, and ParallelogramTransfer remaps an
 * image onto a parallelogram within itself.
 */
#include "components/Canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvara
{

// --- Colours ------------------------------------------------------------------------------

QColor ToQColor(TColor color)
{
    // clNone becomes a fully transparent QColor; other values are first resolved by ColorToRGB.
    if (color == clNone)
        return QColor(0, 0, 0, 0);
    const TColor c = ColorToRGB(color);
    // The resolved value keeps red in the low byte, then green, then blue: 0x0000FF gives red 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor ToTColor(const QColor &color)
{
    // Invalid or fully transparent colours give clNone; any other alpha is dropped and the colour
    // is taken as opaque.
    if (!color.isValid() || color.alpha() == 0)
        return clNone;
    const QRgb rgb = color.rgb();
    return RGBToColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
}

// --- Settings objects ---------------------------------------------------------------------

void TPen::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPen::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TPen::SetWidth(int Value)
{
    // Widths below 1 are raised to 1, so SetWidth(0) stores 1 and notifies only if the width was
    // not already 1.
    Value = std::max(Value, 1);
    if (Value != FWidth) {
        FWidth = Value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

void TPen::SetMode(TPenMode Value)
{
    if (Value != FMode) {
        FMode = Value;
        Changed();
    }
}

// Notifies once after copying all four fields, even when none of them changed.
void TPen::Assign(const TPen &Source)
{
    if (&Source == this)
        return;
    FColor = Source.FColor;
    FWidth = Source.FWidth;
    FStyle = Source.FStyle;
    FMode = Source.FMode;
    Changed();
}

void TBrush::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TBrush::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

void TBrush::Assign(const TBrush &Source)
{
    if (&Source == this)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

TFontStyles TFont::Style() const
{
    TFontStyles s = 0;
    if (FFont.bold())
        s |= fsBold;
    if (FFont.italic())
        s |= fsItalic;
    if (FFont.underline())
        s |= fsUnderline;
    if (FFont.strikeOut())
        s |= fsStrikeOut;
    return s;
}

void TFont::SetFont(const QFont &Value)
{
    // SetName, SetSize and SetStyle edit a copy and go through here, so each notifies only when
    // the whole QFont really changes.
    if (Value != FFont) {
        FFont = Value;
        Changed();
    }
}

void TFont::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TFont::SetName(const QString &Value)
{
    QFont f = FFont;
    f.setFamily(Value);
    SetFont(f);
}

void TFont::SetSize(int Points)
{
    // Zero or negative point sizes are ignored.
    if (Points <= 0)
        return;
    QFont f = FFont;
    f.setPointSize(Points);
    SetFont(f);
}

void TFont::SetStyle(TFontStyles Value)
{
    QFont f = FFont;
    f.setBold(Value & fsBold);
    f.setItalic(Value & fsItalic);
    f.setUnderline(Value & fsUnderline);
    f.setStrikeOut(Value & fsStrikeOut);
    SetFont(f);
}

void TFont::Assign(const TFont &Source)
{
    if (&Source == this)
        return;
    FFont = Source.FFont;
    FColor = Source.FColor;
    Changed();
}

// --- The canvas ---------------------------------------------------------------------------

namespace
{

// Maps the pen mode to a Qt raster operation; it stays on the painter for every fill and stroke
// until ResetMode.
QPainter::CompositionMode RasterOp(TPenMode mode)
{
    switch (mode) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmNop: // no raster operation leaves the target alone: copy, as for pmCopy
    case pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Right and bottom are exclusive, so a zero or negative width or height is empty.
bool EmptyRect(const TRect &R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

QRect ToQRect(const TRect &R)
{
    // Exclusive right and bottom turn straight into width and height: {2, 3, 6, 5} becomes x 2, y
    // 3, 4×2.
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// One pixel span per row: the rows of an ellipse or polygon fill.
struct TSpan {
    int Y, X0, X1; // X0..X1 inclusive
};

// The rows of the ellipse inscribed in R: a pixel is in when its centre is, and every row and
// the middle row(s) are widened where needed so the painted box is exactly R.
std::vector<TSpan> EllipseSpans(const TRect &R)
{
    const int w = RectWidth(R), h = RectHeight(R);
    const double cx = (R.Left + R.Right) / 2.0, cy = (R.Top + R.Bottom) / 2.0;
    const double rx = w / 2.0, ry = h / 2.0;
    constexpr double eps = 1e-9;
    std::vector<TSpan> spans;
    spans.reserve(std::size_t(h));
    for (int y = R.Top; y < R.Bottom; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        // eps keeps a centre lying exactly on the curve inside despite rounding. In a 5×5 box at
        // the origin, row 0 has dy = −0.8 and half = 1.5, giving x0 = 1 and x1 = 3.
        int x0 = int(std::ceil(cx - half - 0.5 - eps));
        int x1 = int(std::floor(cx + half - 0.5 + eps));
        x0 = std::max(x0, R.Left);
        x1 = std::min(x1, R.Right - 1);
        const int mid0 = R.Left + (w - 1) / 2, mid1 = R.Left + w / 2;
        const int row = y - R.Top;
        // The middle rows (one when h is odd, two when even) span the full width, so the box
        // reaches its left and right edges. Every other row is widened to cover the middle column
        // or columns.
        if (row == (h - 1) / 2 || row == h / 2) {
            x0 = R.Left;
            x1 = R.Right - 1;
        } else if (x0 > mid0 || x1 < mid1) {
            // Example: in a 2×9 box, row 0 gives x0 = 1 and x1 = 0, an empty span. Widening to
            // mid0 = 0 and mid1 = 1 makes it 0..1, so no row is empty and the top and bottom rows
            // reach the box.
            x0 = std::min(x0, mid0);
            x1 = std::max(x1, mid1);
        }
        spans.push_back({y, x0, x1});
    }
    return spans;
}

// Pixels whose centres lie inside the polygon, by the even-odd rule. A pixel's centre is its
// integer point, as on the platform, so the fill meets the outline's line pixels without gaps;
// left and top edges are inside, right and bottom ones outside.
std::vector<TSpan> PolygonSpans(const std::vector<TPoint> &points)
{
    std::vector<TSpan> spans;
    // Fewer than three points enclose nothing.
    if (points.size() < 3)
        return spans;
    int top = points[0].Y, bottom = points[0].Y;
    for (const TPoint &p : points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    std::vector<double> xs;
    // Rows run from the topmost vertex to one above the lowest, and each is sampled at its integer
    // y.
    for (int y = top; y < bottom; ++y) {
        const double yc = y;
        xs.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint &a = points[i];
            const TPoint &b = points[(i + 1) % points.size()];
            if (a.Y == b.Y)
                continue;
            const double y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
            // Each edge covers [y0, y1), so a vertex shared by two edges is counted once and the
            // polygon's bottom row is left out.
            if (yc < y0 || yc >= y1)
                continue;
            xs.push_back(a.X + (yc - a.Y) * double(b.X - a.X) / double(b.Y - a.Y));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings pair up after sorting, giving the even-odd rule. Example: the square (0,0),
        // (4,0), (4,4), (0,4) has crossings 0 and 4 on rows 0..3, so each span is 0..3, a 4×4
        // block.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // x in [xs[i], xs[i+1])
            const int x0 = int(std::ceil(xs[i]));
            const int x1 = int(std::ceil(xs[i + 1])) - 1;
            if (x0 <= x1)
                spans.push_back({y, x0, x1});
        }
    }
    return spans;
}

// "&&" is "&", a single "&" marks the next character.
QString StripMnemonics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A trailing '&' with nothing after it is dropped.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

} // namespace

// Borrows a painter the caller owns. Pixel-exact drawing needs antialiasing off, and the font
// starts as the painter's.
TCanvas::TCanvas(QPainter &Painter) : FPainter(&Painter)
{
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FFont.SetFont(FPainter->font());
}

// Creates and owns a painter on Device, which ends with the canvas.
TCanvas::TCanvas(QPaintDevice *Device)
    : FOwnPainter(std::make_unique<QPainter>(Device)), FPainter(FOwnPainter.get())
{
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FFont.SetFont(FPainter->font());
}

// Leaves the painter in source-over mode, whether it is borrowed or owned.
TCanvas::~TCanvas()
{
    ResetMode();
}

// A psClear pen or a clNone colour draws no outline.
bool TCanvas::PenDraws() const
{
    return FPen.Style() != psClear && FPen.Color() != clNone;
}

// Only bsSolid brushes fill; other styles draw no fill here.
bool TCanvas::BrushDraws() const
{
    return FBrush.Style() == bsSolid && FBrush.Color() != clNone;
}

// Only one-pixel solid pens take the pixel-exact path; other pens are stroked by QPainter.
bool TCanvas::PenExact() const
{
    return FPen.Width() == 1 && (FPen.Style() == psSolid || FPen.Style() == psInsideFrame);
}

void TCanvas::ApplyPenMode()
{
    FPainter->setCompositionMode(RasterOp(FPen.Mode()));
}

void TCanvas::ResetMode()
{
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPen TCanvas::QtPen() const
{
    QPen pen(ToQColor(FPen.Color()));
    pen.setWidth(FPen.Width());
    switch (FPen.Style()) {
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case psClear:
        pen.setStyle(Qt::NoPen);
        break;
    case psSolid:
    case psInsideFrame:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    // Flat caps and miter joins keep wide strokes from reaching past their end points.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Bresenham from (X0, Y0) towards (X1, Y1), the end point left out, as runs of pixels.
void TCanvas::PlotLine(int X0, int Y0, int X1, int Y1, std::vector<QRect> &Out) const
{
    // Example: (5, 2) to (2, 2) gives one run over x 3..5, so the start is drawn and the end left
    // out.
    if (Y0 == Y1) {
        if (X0 != X1)
            Out.emplace_back(X0 < X1 ? X0 : X1 + 1, Y0, std::abs(X1 - X0), 1);
        return;
    }
    if (X0 == X1) {
        Out.emplace_back(X0, Y0 < Y1 ? Y0 : Y1 + 1, 1, std::abs(Y1 - Y0));
        return;
    }
    const int dx = std::abs(X1 - X0), dy = std::abs(Y1 - Y0);
    const int sx = X0 < X1 ? 1 : -1, sy = Y0 < Y1 ? 1 : -1;
    int x = X0, y = Y0;
    // Example: (0,0) to (4,2) starts with err 0 and plots (0,0), (1,0), (2,1), (3,1); (4,2) is
    // left for the next segment.
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            Out.emplace_back(x, y, 1, 1);
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            Out.emplace_back(x, y, 1, 1);
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

void TCanvas::FillRects(const std::vector<QRect> &Rects, TColor Color)
{
    if (Rects.empty())
        return;
    // Changes the painter's pen and brush, so callers that stroke afterwards set their own pen.
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(ToQColor(Color));
    FPainter->drawRects(Rects.data(), int(Rects.size()));
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y)
{
    const TPoint from = FPenPos;
    FPenPos = {X, Y};
    // The pen position moves even when nothing is drawn. A zero-length line plots no pixels, since
    // end points are left out.
    if (!PenDraws() || (from.X == X && from.Y == Y))
        return;
    ApplyPenMode();
    if (PenExact()) {
        std::vector<QRect> pixels;
        PlotLine(from.X, from.Y, X, Y, pixels);
        FillRects(pixels, FPen.Color());
    } else {
        FPainter->setPen(QtPen());
        FPainter->drawLine(from.X, from.Y, X, Y);
    }
    ResetMode();
}

void TCanvas::Polyline(const std::vector<TPoint> &Points)
{
    if (Points.empty())
        return;
    MoveTo(Points[0].X, Points[0].Y);
    // Each LineTo leaves out its end point, so a shared vertex is drawn once, which matters under
    // raster operations, and the last point is not drawn.
    for (std::size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].X, Points[i].Y);
}

void TCanvas::FillRect(const TRect &R)
{
    // Fills the whole rectangle with the brush; the pen takes no part.
    if (EmptyRect(R) || !BrushDraws())
        return;
    FPainter->fillRect(ToQRect(R), ToQColor(FBrush.Color()));
}

void TCanvas::Rectangle(const TRect &R)
{
    if (EmptyRect(R))
        return;
    const bool pen = PenDraws();
    ApplyPenMode();
    if (pen && !PenExact()) {
        FPainter->setPen(QtPen());
        FPainter->setBrush(BrushDraws() ? QBrush(ToQColor(FBrush.Color())) : QBrush(Qt::NoBrush));
        // QPainter's drawRect covers one pixel more than its size, so width and height drop by one
        // to stay inside R's exclusive right and bottom.
        FPainter->drawRect(R.Left, R.Top, RectWidth(R) - 1, RectHeight(R) - 1);
        ResetMode();
        return;
    }
    if (BrushDraws()) {
        // With an outline, the fill shrinks by one pixel on each side so no pixel is painted
        // twice.
        const TRect inner = pen ? TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1} : R;
        if (!EmptyRect(inner))
            FillRects({ToQRect(inner)}, FBrush.Color());
    }
    if (pen) {
        // Four pieces that never overlap, so raster operations touch each pixel once.
        std::vector<QRect> ring;
        const int w = RectWidth(R), h = RectHeight(R);
        ring.emplace_back(R.Left, R.Top, w, 1);
        // Example: a 4×3 rectangle gives top and bottom runs of 4×1 plus left and right pieces of
        // 1×1. A one-pixel-high rectangle is only the top run, and a one-wide one has no right
        // piece.
        if (h > 1)
            ring.emplace_back(R.Left, R.Bottom - 1, w, 1);
        if (h > 2) {
            ring.emplace_back(R.Left, R.Top + 1, 1, h - 2);
            if (w > 1)
                ring.emplace_back(R.Right - 1, R.Top + 1, 1, h - 2);
        }
        FillRects(ring, FPen.Color());
    }
    ResetMode();
}

void TCanvas::Ellipse(const TRect &R)
{
    if (EmptyRect(R))
        return;
    const bool pen = PenDraws(), brush = BrushDraws();
    if (!pen && !brush)
        return;
    ApplyPenMode();
    if (pen && !PenExact()) {
        FPainter->setPen(QtPen());
        FPainter->setBrush(brush ? QBrush(ToQColor(FBrush.Color())) : QBrush(Qt::NoBrush));
        // The half-pixel shift centres the stroke on pixel centres inside R.
        FPainter->drawEllipse(
            QRectF(R.Left + 0.5, R.Top + 0.5, RectWidth(R) - 1, RectHeight(R) - 1));
        ResetMode();
        return;
    }
    const std::vector<TSpan> spans = EllipseSpans(R);
    std::vector<QRect> inside, ring;
    // When pen and brush share a colour in copy mode, ring and fill look alike, so each row is one
    // run. Without a pen the brush is the one drawing, as the early return leaves no other case.
    if (!pen || (brush && FPen.Color() == FBrush.Color() && FPen.Mode() == pmCopy)) {
        // One colour throughout (the gradients' steps): one run per row.
        for (const TSpan &s : spans)
            inside.emplace_back(s.X0, s.Y, s.X1 - s.X0 + 1, 1);
        FillRects(inside, pen ? FPen.Color() : FBrush.Color());
        ResetMode();
        return;
    }
    // A pixel is on the ring when a 4-neighbour lies outside; the rest of a row is inside.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TSpan &s = spans[i];
        int in0 = s.X0 + 1, in1 = s.X1 - 1;
        if (i == 0 || i + 1 == spans.size()) {
            in0 = s.X1 + 1; // the first and last rows are all ring
        } else {
            // Example: in a 5×5 box, row 1 spans 0..4 and rows 0 and 2 start at 1 and 0. The
            // inside is then 1..3, and pixels 0 and 4 are ring.
            in0 = std::max({in0, spans[i - 1].X0, spans[i + 1].X0});
            in1 = std::min({in1, spans[i - 1].X1, spans[i + 1].X1});
        }
        // A row with no inside pixels left is painted whole as ring.
        if (in0 > in1) {
            ring.emplace_back(s.X0, s.Y, s.X1 - s.X0 + 1, 1);
            continue;
        }
        inside.emplace_back(in0, s.Y, in1 - in0 + 1, 1);
        ring.emplace_back(s.X0, s.Y, in0 - s.X0, 1);
        ring.emplace_back(in1 + 1, s.Y, s.X1 - in1, 1);
    }
    // Inside and ring runs never overlap, so each pixel is painted once.
    if (brush)
        FillRects(inside, FBrush.Color());
    FillRects(ring, FPen.Color());
    ResetMode();
}

void TCanvas::Polygon(const std::vector<TPoint> &Points)
{
    if (Points.empty())
        return;
    const bool pen = PenDraws();
    // The pen mode applies to the fill too; the outline's LineTo calls apply it again.
    ApplyPenMode();
    if (BrushDraws()) {
        std::vector<QRect> rows;
        for (const TSpan &s : PolygonSpans(Points))
            rows.emplace_back(s.X0, s.Y, s.X1 - s.X0 + 1, 1);
        FillRects(rows, FBrush.Color());
    }
    ResetMode();
    if (pen) {
        // Closing with the first point draws every edge once. The saved pen position is put back,
        // so Polygon leaves it where it was.
        const TPoint pos = FPenPos;
        std::vector<TPoint> closed = Points;
        closed.push_back(Points[0]);
        Polyline(closed);
        FPenPos = pos;
    }
}

TColor TCanvas::Pixel(int X, int Y) const
{
    QPaintDevice *device = FPainter->device();
    // Only a QImage target can be read back. Any other device, or a point outside the image, gives
    // clNone.
    if (!device || device->devType() != QInternal::Image)
        return clNone;
    const QImage *image = static_cast<const QImage *>(device);
    if (!image->valid(X, Y))
        return clNone;
    // Alpha is forced to opaque so a transparent pixel still reports its colour instead of clNone.
    return ToTColor(QColor::fromRgb(image->pixel(X, Y) | 0xFF000000u));
}

void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    // clNone is ignored, and the pen mode is not applied.
    if (Color == clNone)
        return;
    FPainter->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
}

void TCanvas::Draw(int X, int Y, const QImage &Image, bool Transparent)
{
    if (Image.isNull())
        return;
    // Opaque drawing drops any alpha by converting to RGB32.
    if (!Transparent) {
        FPainter->drawImage(X, Y, Image.convertToFormat(QImage::Format_RGB32));
        return;
    }
    if (Image.hasAlphaChannel()) {
        FPainter->drawImage(X, Y, Image);
        return;
    }
    // Without alpha the bottom-left pixel names the transparent colour.
    QImage keyed = Image.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB part is compared, and matching pixels become fully transparent.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) & 0xFFFFFFu;
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
    }
    FPainter->drawImage(X, Y, keyed);
}

int TCanvas::TextWidth(const QString &Text) const
{
    return QFontMetrics(FFont.Font(), FPainter->device()).horizontalAdvance(Text);
}

int TCanvas::TextHeight(const QString &) const
{
    // The text is not used; the height is the font's line height.
    return QFontMetrics(FFont.Font(), FPainter->device()).height();
}

void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    const QFontMetrics fm(FFont.Font(), FPainter->device());
    const int w = fm.horizontalAdvance(Text);
    if (BrushDraws())
        FPainter->fillRect(QRect(X, Y, w, fm.height()), ToQColor(FBrush.Color()));
    if (FFont.Color() != clNone && !Text.isEmpty()) {
        FPainter->setFont(FFont.Font());
        FPainter->setPen(ToQColor(FFont.Color()));
        // Y is the top of the text box, so the baseline sits one ascent below it. The pen position
        // then moves to the end of the text.
        FPainter->drawText(QPoint(X, Y + fm.ascent()), Text);
    }
    FPenPos = {X + w, Y};
}

int TCanvas::DrawText(const QString &Text, TRect &R, unsigned Flags)
{
    const QFontMetrics fm(FFont.Font(), FPainter->device());
    const bool single = Flags & DT_SINGLELINE;
    int qt = 0;
    // Centring wins over right alignment when both are set.
    if (Flags & DT_CENTER)
        qt |= Qt::AlignHCenter;
    else if (Flags & DT_RIGHT)
        qt |= Qt::AlignRight;
    else
        qt |= Qt::AlignLeft;
    // The platform honours vertical alignment only on a single line.
    if (single && (Flags & DT_VCENTER))
        qt |= Qt::AlignVCenter;
    else if (single && (Flags & DT_BOTTOM))
        qt |= Qt::AlignBottom;
    else
        qt |= Qt::AlignTop;
    if (single)
        qt |= Qt::TextSingleLine;
    else if (Flags & DT_WORDBREAK)
        qt |= Qt::TextWordWrap;
    if (Flags & DT_EXPANDTABS)
        qt |= Qt::TextExpandTabs;
    if (Flags & DT_NOCLIP)
        qt |= Qt::TextDontClip;
    int mnemonic = 0;
    // Unless DT_NOPREFIX is set, '&' marks mnemonics, which are underlined, or hidden with
    // DT_HIDEPREFIX.
    if (!(Flags & DT_NOPREFIX))
        mnemonic = (Flags & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    qt |= mnemonic;

    QString text = Text;
    const int width = std::max(0, RectWidth(R));
    // Ellipsis is skipped when measuring. A single line first joins its newlines with spaces;
    // several lines are each shortened to the box width on their own.
    if ((Flags & DT_END_ELLIPSIS) && !(Flags & DT_CALCRECT)) {
        const int elideFlags = mnemonic ? int(Qt::TextShowMnemonic) : 0;
        if (single) {
            text = fm.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                 Qt::ElideRight, width, elideFlags);
        } else {
            QStringList lines = text.split(QLatin1Char('\n'));
            for (QString &line : lines)
                line = fm.elidedText(line, Qt::ElideRight, width, elideFlags);
            text = lines.join(QLatin1Char('\n'));
        }
    }

    if (Flags & DT_CALCRECT) {
        if (!single && (Flags & DT_WORDBREAK)) {
            // Alignment is forced to left and top and the box is made very tall, so the bounding
            // rectangle measures only the wrapped text.
            const int calc = (qt & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) |
                             Qt::AlignLeft | Qt::AlignTop;
            const QRect used = fm.boundingRect(QRect(R.Left, R.Top, width, 1 << 20), calc, text);
            R.Right = R.Left + used.width();
            R.Bottom = R.Top + used.height();
            return used.height();
        }
        // Advances, as the platform measures, rather than Qt's rounded-up ink box.
        const QString plain = mnemonic ? StripMnemonics(text) : text;
        const QStringList lines =
            single ? QStringList{QString(plain).replace(QLatin1Char('\n'), QLatin1Char(' '))}
                   : plain.split(QLatin1Char('\n'));
        // Tabs count as eight spaces. Example: "ab\ncd" gives w as the wider of the two advances
        // and h as twice the line height.
        int w = 0;
        for (const QString &line : lines)
            w = std::max(w, (Flags & DT_EXPANDTABS)
                                ? fm.horizontalAdvance(QString(line).replace(
                                      QLatin1Char('\t'), QString(8, QLatin1Char(' '))))
                                : fm.horizontalAdvance(line));
        const int h = int(lines.size()) * fm.height();
        R.Right = R.Left + w;
        R.Bottom = R.Top + h;
        return h;
    }
    // An empty box draws nothing unless DT_NOCLIP lets text spill out.
    if (EmptyRect(R) && !(Flags & DT_NOCLIP))
        return 0;
    const QRect box = ToQRect(R);
    const QRect used = fm.boundingRect(box, qt, text);
    if (BrushDraws()) {
        // The background covers the text's bounding box, clipped to R unless DT_NOCLIP is set.
        const QRect back = (Flags & DT_NOCLIP) ? used : used.intersected(box);
        if (!back.isEmpty())
            FPainter->fillRect(back, ToQColor(FBrush.Color()));
    }
    if (FFont.Color() != clNone) {
        FPainter->setFont(FFont.Font());
        FPainter->setPen(ToQColor(FFont.Color()));
        FPainter->drawText(box, qt, text);
    }
    // Returns the height the text occupies, not the box's height.
    return used.height();
}

// --- Clip scope ---------------------------------------------------------------------------

TCanvasClip::TCanvasClip(TCanvas &Canvas, const TRect &R)
    : FPainter(*Canvas.FPainter), FHadClip(FPainter.hasClipping()), FClip(FPainter.clipRegion())
{
    // An empty R gives an empty clip, which hides everything drawn while the scope lives. An
    // existing clip is narrowed, not replaced.
    const QRect r = EmptyRect(R) ? QRect() : ToQRect(R);
    FPainter.setClipRect(r, FHadClip ? Qt::IntersectClip : Qt::ReplaceClip);
}

TCanvasClip::~TCanvasClip()
{
    // Restores the saved region or turns clipping off, so scopes must end in reverse order of
    // creation.
    if (FHadClip)
        FPainter.setClipRegion(FClip);
    else
        FPainter.setClipping(false);
}

// --- Parallelogram transfer ---------------------------------------------------------------

void ParallelogramTransfer(QImage &Image, const TPoint (&Points)[3])
{
    // Points give where the image's top-left, top-right and bottom-left corners go; the fourth
    // corner is P1 + P2 − P0. Pixels outside the parallelogram keep their values.
    const int W = Image.width(), H = Image.height();
    if (W <= 0 || H <= 0)
        return;
    // Destination p = P0 + (u / W) * (P1 - P0) + (v / H) * (P2 - P0); solved for u and v.
    const double ax = Points[1].X - Points[0].X, ay = Points[1].Y - Points[0].Y;
    const double bx = Points[2].X - Points[0].X, by = Points[2].Y - Points[0].Y;
    const double det = ax * by - ay * bx;
    // Collinear points enclose no area, and the image is left unchanged.
    if (det == 0)
        return;
    // Other formats are converted because rows are read and written as 32-bit QRgb.
    if (Image.format() != QImage::Format_RGB32 && Image.format() != QImage::Format_ARGB32 &&
        Image.format() != QImage::Format_ARGB32_Premultiplied)
        Image = Image.convertToFormat(QImage::Format_RGB32);
    // Reading from a copy keeps pixels already written from being sampled again.
    const QImage source = Image.copy();
    // The search box is the parallelogram's bounding box clipped to the image.
    const int minX = std::max(0, std::min({Points[0].X, Points[1].X, Points[2].X,
                                           Points[1].X + Points[2].X - Points[0].X}));
    const int maxX = std::min(W, std::max({Points[0].X, Points[1].X, Points[2].X,
                                           Points[1].X + Points[2].X - Points[0].X}));
    const int minY = std::max(0, std::min({Points[0].Y, Points[1].Y, Points[2].Y,
                                           Points[1].Y + Points[2].Y - Points[0].Y}));
    const int maxY = std::min(H, std::max({Points[0].Y, Points[1].Y, Points[2].Y,
                                           Points[1].Y + Points[2].Y - Points[0].Y}));
    // a and b step by fixed amounts along a row, so each pixel costs two additions.
    const double dax = by / det, dbx = -ay / det;
    for (int y = minY; y < maxY; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(Image.scanLine(y));
        const double py = y + 0.5 - Points[0].Y;
        const double px0 = minX + 0.5 - Points[0].X;
        // Example: Points (0,0), (W,0), (0,H) give det = W·H and a = (x + 0.5) / W, so u = x and
        // the image maps onto itself.
        double a = (px0 * by - py * bx) / det;
        double b = (ax * py - ay * px0) / det;
        for (int x = minX; x < maxX; ++x, a += dax, b += dbx) {
            if (a < 0 || a >= 1 || b < 0 || b >= 1)
                continue;
            // Nearest-neighbour sampling, clamped to the last column and row in case rounding
            // reaches the full size.
            const int u = std::min(W - 1, int(a * W));
            const int v = std::min(H - 1, int(b * H));
            line[x] = reinterpret_cast<const QRgb *>(source.constScanLine(v))[u];
        }
    }
}

} // namespace kelvara
