/*
 * Paints two-colour gradients into a rectangle as straight bands, as an angled fill, or as
 * concentric ellipses or rectangles. RenderGradient saves and later restores pen and brush
 * settings, clips to the rectangle, and sends every style through the same band or ring helpers.
 * For the angled style it bands a square as wide as the rectangle's diagonal, rotates that square
 * and blits the part inside the rectangle. When balance, speed or mode differ from their neutral
 * values, the area is split into two parts, each with its own colour pair and step budget. Colours
 * are split into integer channels, interpolated with MulDiv and clamped back to bytes.
 */
#include "components/Gradient.h"

#include "foundation/Math.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvara
{

namespace
{

// Channels are plain ints so sums and differences can leave 0..255 before Pack clamps them.
struct TRgb {
    int R = 0, G = 0, B = 0;
};

// The colour goes through ColorToRGB before its channels are taken.
TRgb Split(TColor c)
{
    TRgb rgb;
    ColorToRGBInts(ColorToRGB(c), rgb.R, rgb.G, rgb.B);
    return rgb;
}

TColor Pack(const TRgb &c)
{
    // Speed colours can leave the byte range; each channel is held to it.
    auto byte = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
    // Example: {300, -5, 128} packs as 255, 0, 128.
    return RGBToColor(byte(c.R), byte(c.G), byte(c.B));
}

// F + MulDiv(K, T - F, N) per channel.
TColor StepColor(const TRgb &F, const TRgb &T, int K, int N)
{
    // K equal to N gives T exactly. Example: F.R 0, T.R 200, K 1, N 4 gives 50.
    return Pack({F.R + MulDiv(K, T.R - F.R, N), F.G + MulDiv(K, T.G - F.G, N),
                 F.B + MulDiv(K, T.B - F.B, N)});
}

void Fill(TCanvas &canvas, const TRect &r, TColor color)
{
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// Bands from F to T along the height (Vertical) or width of R, at most S of them.
void BandFill(TCanvas &canvas, const TRect &r, TColor from, TColor to, int S, bool vertical)
{
    // L is the length being divided: the height for vertical bands, the width otherwise.
    const int L = vertical ? RectHeight(r) : RectWidth(r);
    if (L <= 0)
        return;
    // A part with room but no steps still gets one, or stale pixels would show.
    const int n = std::max(1, L < S ? L : S);
    const TRgb F = Split(from), T = Split(to);
    const int start = vertical ? r.Top : r.Left;
    // Example: L 8, S 4 gives n 4 and bands 0-2, 2-4, 4-6, 6-8 in the 1/4, 2/4, 3/4 and 4/4
    // colours, so the last band is exactly To and the first is already one step away from From.
    // With S of zero or less, one band in To covers everything. With L below S, each pixel gets
    // its own band.
    for (int k = 1; k <= n; ++k) {
        const int a = start + MulDiv(k - 1, L, n);
        // The last band ends exactly at start + L, so MulDiv rounding never leaves an unpainted
        // strip at the far edge.
        const int b = k == n ? start + L : start + MulDiv(k, L, n);
        const TRect band = vertical ? TRect{r.Left, a, r.Right, b} : TRect{a, r.Top, b, r.Bottom};
        Fill(canvas, band, StepColor(F, T, k, n));
    }
}

TRect Shrink(const TRect &r, int dx, int dy)
{
    // Insets both sides of each axis; negative amounts grow the rectangle.
    return {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy};
}

// Rings from the outer rectangle O (colour F) to the inner one I (colour T), at most S steps,
// as ellipses or filled rectangles.
void ConcentricFill(TCanvas &canvas, const TRect &O, const TRect &I, TColor from, TColor to, int S,
                    bool ellipses)
{
    // dx and dy are half the size differences, the distance each edge travels from O to I.
    const int dx = std::abs(RectWidth(O) - RectWidth(I)) / 2;
    const int dy = std::abs(RectHeight(O) - RectHeight(I)) / 2;
    const int m = std::max(dx, dy);
    int n = m < S ? m + 1 : S;
    if (n <= 0 && m > 0)
        n = 1; // room but no steps: one step, as for bands
    const TRgb F = Split(from), T = Split(to);
    // Each ring is painted over the previous one, so smaller rings end up on top.
    for (int k = 0; k < n; ++k) {
        TRect r;
        TColor color;
        bool asEllipse = ellipses;
        if (k == 0) {
            r = O;
            color = Pack(F);
        } else if (k == n - 1) {
            r = I;
            color = Pack(T);
            // An inner rectangle that is a single pixel wide or tall is filled as a rectangle
            // instead of drawn as an ellipse.
            if (RectWidth(I) == 1 || RectHeight(I) == 1)
                asEllipse = false;
        } else {
            r = Shrink(O, MulDiv(k, dx, n), MulDiv(k, dy, n));
            color = StepColor(F, T, k, n);
        }
        if (asEllipse) {
            canvas.Pen().SetColor(color);
            canvas.Brush().SetColor(color);
            canvas.Ellipse(r);
        } else {
            Fill(canvas, r, color);
        }
    }
}

TRect CentreRect(const TRect &r)
{
    // Example: {0,0,11,7} shrinks by 5 and 3 to {5,3,6,4}, one pixel at the centre; {0,0,10,6}
    // gives {5,3,5,3}, which has zero size.
    return Shrink(r, RectWidth(r) / 2, RectHeight(r) / 2);
}

TRect BoundingSquare(const TRect &r, const TRect &c)
{
    // a is the largest distance between matching edges of C and r, so C grown by a on every side
    // encloses r; the result is square when C is.
    const int a = std::max({std::abs(c.Left - r.Left), std::abs(c.Top - r.Top),
                            std::abs(r.Right - c.Right), std::abs(r.Bottom - c.Bottom)});
    // Example: r {0,0,11,7} and C {5,3,6,4} give a 5 and {0,-2,11,9}, an 11x11 square that reaches
    // outside r.
    return {c.Left - a, c.Top - a, c.Right + a, c.Bottom + a};
}

// The ring at Fraction between O and C, each edge moved by N(fraction x distance).
TRect RingRect(const TRect &O, const TRect &C, double fraction)
{
    // fraction 0 yields O and 1 yields C; example: O.Left 0, C.Left 5 and fraction 0.4 move the
    // left edge to 2.
    auto move = [&](int from, int to) { return from + int(RoundHalfEven(fraction * (to - from))); };
    return {move(O.Left, C.Left), move(O.Top, C.Top), move(O.Right, C.Right),
            move(O.Bottom, C.Bottom)};
}

// Rotates the D x D picture in place about its centre by Degrees.
void RotatePicture(QImage &picture, int degrees)
{
    const float r = float(degrees * M_PI / 180.0);
    const float c = std::cos(r), s = std::sin(r);
    const float W = float(picture.width()), H = float(picture.height());
    // (x0, y0) is where the top-left corner lands after rotating about the centre (W/2, H/2). The
    // other two points are the top-right and bottom-left corners, offset by the rotated edge
    // vectors. At 0 degrees the points are (0,0), (W,0), (0,H), the unchanged picture.
    const float x0 = (W - W * c + H * s) / 2, y0 = (H - W * s - H * c) / 2;
    auto N = [](float v) { return int(RoundHalfEven(double(v))); };
    const TPoint points[3] = {
        {N(x0), N(y0)}, {N(x0 + c * W), N(y0 + s * W)}, {N(x0 - s * H), N(y0 + c * H)}};
    ParallelogramTransfer(picture, points);
}

// Scope guard: it records the pen colour, width, style and mode and the brush colour and style,
// sets a 1-pixel solid copy pen and a solid brush for the fills, and restores every recorded value
// when destroyed. Pen and brush colours are left as they were, because each fill sets its own.
struct TCanvasState {
    explicit TCanvasState(TCanvas &canvas) : Canvas(canvas)
    {
        PenColor = canvas.Pen().Color();
        PenWidth = canvas.Pen().Width();
        PenStyle = canvas.Pen().Style();
        PenMode = canvas.Pen().Mode();
        BrushColor = canvas.Brush().Color();
        BrushStyle = canvas.Brush().Style();
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetMode(pmCopy);
        canvas.Brush().SetStyle(bsSolid);
    }
    ~TCanvasState()
    {
        Canvas.Pen().SetColor(PenColor);
        Canvas.Pen().SetWidth(PenWidth);
        Canvas.Pen().SetStyle(PenStyle);
        Canvas.Pen().SetMode(PenMode);
        Canvas.Brush().SetColor(BrushColor);
        Canvas.Brush().SetStyle(BrushStyle);
    }
    TCanvas &Canvas;
    TColor PenColor, BrushColor;
    int PenWidth;
    TPenStyle PenStyle;
    TPenMode PenMode;
    TBrushStyle BrushStyle;
};

} // namespace

int GradientDiagonal(const TRect &Rect)
{
    const double w = RectWidth(Rect), h = RectHeight(Rect);
    // Example: a 30x40 rectangle gives 50, a square that still covers the rectangle at any
    // rotation about their shared centre.
    return int(RoundHalfEven(std::sqrt(w * w + h * h)));
}

TPoint AnglePictureOrigin(const TRect &Rect, int D)
{
    // Centres a D x D square on Rect; example: Rect {0,0,30,40} and D 50 give (-10,-5).
    return {Rect.Left + (RectWidth(Rect) - D) / 2, Rect.Top + (RectHeight(Rect) - D) / 2};
}

void DrawAnglePicture(TCanvas &Canvas, const TRect &Rect, const QImage &Picture)
{
    const TPoint at = AnglePictureOrigin(Rect, Picture.width());
    // Only the part inside Rect, which is what a clipped draw of the whole picture shows; a
    // plain blit of it keeps a redraw from the cache cheap.
    const QRect inside = QRect(Rect.Left - at.X, Rect.Top - at.Y, RectWidth(Rect), RectHeight(Rect))
                             .intersected(Picture.rect());
    if (inside.isEmpty())
        return;
    Canvas.Painter().drawImage(QPoint(at.X + inside.x(), at.Y + inside.y()), Picture, inside);
}

void RenderGradient(TCanvas &Canvas, const TRect &Rect, TColor ColorFrom, TColor ColorTo,
                    TDgradOrientation Orientation, int Balance, int AngleDegree,
                    TDgradBalanceMode BalanceMode, int MaxDegrade, int SpeedPercent, bool,
                    QImage *Bitmap)
{
    // Empty rectangles and orientations outside dgdVertical..dgdRectangle paint nothing. The
    // unnamed bool parameter is ignored.
    if (RectWidth(Rect) <= 0 || RectHeight(Rect) <= 0 || Orientation < dgdVertical ||
        Orientation > dgdRectangle)
        return;
    ColorFrom = ColorToRGB(ColorFrom);
    ColorTo = ColorToRGB(ColorTo);
    // state is declared before clip, so the clip is destroyed first and the saved pen and brush
    // are restored last.
    TCanvasState state(Canvas);
    // Radial rings start from a square larger than Rect: nothing may spill onto neighbours.
    TCanvasClip clip(Canvas, Rect);

    // Only this neutral combination takes the single-part path. Any other balance, mode or speed
    // splits the area in two.
    const bool simple = Balance == 50 && BalanceMode == bmNormal && SpeedPercent == 100;
    // The two parts' colour pairs.
    TColor f1 = ColorFrom, t1 = ColorTo, f2 = ColorTo, t2 = ColorTo;
    int S1 = MaxDegrade, S2 = 0;
    if (!simple) {
        // The step budget is split in proportion to Balance; example: MaxDegrade 100 and Balance
        // 30 give S1 30 and S2 70.
        S1 = MulDiv(MaxDegrade, Balance, 100);
        S2 = MaxDegrade - S1;
        const TRgb F = Split(ColorFrom), T = Split(ColorTo);
        // d is how far A and B move from the end colours. Speed 50 gives 0, so A is From and B is
        // To. Example with From.R 0 and To.R 200: speed 100 moves both to 100, and speed 150
        // overshoots to A.R 200 and B.R 0. Pack keeps any overshoot inside the byte range.
        auto d = [&](int from, int to) { return MulDiv(to - from, SpeedPercent - 50, 100); };
        const TColor A = Pack({F.R + d(F.R, T.R), F.G + d(F.G, T.G), F.B + d(F.B, T.B)});
        const TColor B = Pack({T.R - d(F.R, T.R), T.G - d(F.G, T.G), T.B - d(F.B, T.B)});
        switch (BalanceMode) {
        case bmMirror:
            f1 = ColorFrom, t1 = ColorTo, f2 = ColorTo, t2 = ColorFrom;
            break;
        case bmReverse:
            f1 = ColorFrom, t1 = A, f2 = ColorTo, t2 = B;
            break;
        case bmReverseFromColor:
            f1 = ColorFrom, t1 = A, f2 = ColorTo, t2 = ColorFrom;
            break;
        case bmInvertReverse:
            f1 = B, t1 = ColorTo, f2 = A, t2 = ColorFrom;
            break;
        case bmInvertReverseFromColor:
            f1 = ColorFrom, t1 = ColorTo, f2 = A, t2 = ColorFrom;
            break;
        case bmNormal:
        // Unknown modes fall back to the normal pair.
        default:
            f1 = ColorFrom, t1 = A, f2 = B, t2 = ColorTo;
            break;
        }
    }

    switch (Orientation) {
    case dgdVertical:
    case dgdHorizontal: {
        const bool vertical = Orientation == dgdVertical;
        if (simple) {
            BandFill(Canvas, Rect, ColorFrom, ColorTo, MaxDegrade, vertical);
            break;
        }
        TRect first = Rect, second = Rect;
        if (vertical)
            first.Bottom = second.Top = Rect.Top + MulDiv(Balance, RectHeight(Rect), 100);
        else
            first.Right = second.Left = Rect.Left + MulDiv(Balance, RectWidth(Rect), 100);
        BandFill(Canvas, first, f1, t1, S1, vertical);
        BandFill(Canvas, second, f2, t2, S2, vertical);
        break;
    }
    case dgdAngle: {
        const int D = GradientDiagonal(Rect);
        QImage own;
        // A caller's Bitmap is reused as the working square and is only reallocated when its size
        // or format differs, so it doubles as a cache across calls; without one, a local image is
        // used.
        QImage &picture = Bitmap ? *Bitmap : own;
        if (picture.width() != D || picture.height() != D ||
            picture.format() != QImage::Format_RGB32)
            picture = QImage(D, D, QImage::Format_RGB32);
        {
            TCanvas square(&picture);
            const TRect all{0, 0, D, D};
            if (simple) {
                BandFill(square, all, ColorFrom, ColorTo, MaxDegrade, false);
            } else {
                const int split = MulDiv(Balance, D, 100);
                BandFill(square, {0, 0, split, D}, f1, t1, S1, false);
                BandFill(square, {split, 0, D, D}, f2, t2, S2, false);
            }
        }
        RotatePicture(picture, AngleDegree);
        DrawAnglePicture(Canvas, Rect, picture);
        break;
    }
    case dgdRadial:
    case dgdRectangle: {
        const bool radial = Orientation == dgdRadial;
        // The base fill in From covers the parts of Rect that the rings leave unpainted.
        Fill(Canvas, Rect, ColorFrom);
        const TRect C = CentreRect(Rect);
        const TRect O = radial ? BoundingSquare(Rect, C) : Rect;
        if (simple) {
            ConcentricFill(Canvas, O, C, ColorFrom, ColorTo, MaxDegrade, radial);
            break;
        }
        // R is the ring at Balance percent of the way from O to the centre; the outer part runs O
        // to R with f1/t1 and the inner part R to C with f2/t2.
        const TRect R = RingRect(O, C, Balance / 100.0);
        ConcentricFill(Canvas, O, R, f1, t1, S1, radial);
        ConcentricFill(Canvas, R, C, f2, t2, S2, radial);
        break;
    }
    }
}

void RenderGradientPreset(TCanvas &Canvas, const TRect &Rect, TColor ColorFrom, TColor ColorTo,
                          int Preset, int MaxDegrade)
{
    // Equal colours are a flat fill, with pen and brush restored afterwards but no clip applied.
    if (ColorToRGB(ColorFrom) == ColorToRGB(ColorTo)) {
        TCanvasState state(Canvas);
        Fill(Canvas, Rect, ColorToRGB(ColorFrom));
        return;
    }
    struct TPreset {
        TDgradOrientation Orientation;
        TDgradBalanceMode Mode;
        int Angle, Balance;
    };
    // Angle only matters for the dgdAngle entries. Entries with bmNormal and balance 50 take the
    // single-part path, because speed is passed as 100. The mirror entries and the 30 and 70
    // balance entries are split into two parts.
    static constexpr TPreset presets[] = {
        {dgdVertical, bmNormal, 45, 50},   {dgdHorizontal, bmNormal, 45, 50},
        {dgdAngle, bmNormal, 45, 50},      {dgdAngle, bmNormal, 135, 50},
        {dgdHorizontal, bmMirror, 45, 50}, {dgdVertical, bmMirror, 45, 50},
        {dgdAngle, bmMirror, 45, 50},      {dgdAngle, bmMirror, 135, 50},
        {dgdRadial, bmNormal, 45, 50},     {dgdVertical, bmNormal, 45, 30},
        {dgdVertical, bmNormal, 45, 70},
    };
    // An index outside 0..10 falls back to entry 0, a vertical normal gradient.
    const TPreset &p = Preset >= 0 && Preset <= 10 ? presets[Preset] : presets[0];
    RenderGradient(Canvas, Rect, ColorFrom, ColorTo, p.Orientation, p.Balance, p.Angle, p.Mode,
                   MaxDegrade, 100, true, nullptr);
}

} // namespace kelvara
