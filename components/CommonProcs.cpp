/*
 * Draws borders one pixel-wide line at a time. The shared DrawEdge sets the canvas pen to width 1
 * with the given pen's colour, style and mode, then steps inward once per unit of the given pen's
 * width. DrawRectFrame draws closed rings and leaves the rectangle shrunk for the caller.
 */
#include "components/CommonProcs.h"

namespace kelvara
{

namespace
{

enum TEdge { edTop, edRight, edBottom, edLeft };

void DrawEdge(TCanvas &canvas, TRect r, const TPen &pen, bool border3D, TEdge edge)
{
    const int width = canvas.Pen().Width();
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(pen.Color());
    canvas.Pen().SetStyle(pen.Style());
    canvas.Pen().SetMode(pen.Mode());
    // Example, the top edge of {0, 0, 10, 5} with a width-2 pen: the first line is y = 0 from x 0
    // to 10. With Border3D the rectangle then becomes {1, 1, 9, 4}, so the second line is y = 1
    // from 1 to 9; without it the second line stays 0 to 10. A pen width of 0 or less draws
    // nothing.
    for (int i = 0; i < pen.Width(); ++i) {
        switch (edge) {
        case edTop:
            canvas.MoveTo(r.Left, r.Top);
            canvas.LineTo(r.Right, r.Top);
            break;
        case edRight:
            canvas.MoveTo(r.Right - 1, r.Top);
            canvas.LineTo(r.Right - 1, r.Bottom);
            break;
        case edBottom:
            canvas.MoveTo(r.Right - 1, r.Bottom - 1);
            canvas.LineTo(r.Left - 1, r.Bottom - 1);
            break;
        case edLeft:
            canvas.MoveTo(r.Left, r.Bottom - 1);
            canvas.LineTo(r.Left, r.Top - 1);
            break;
        }
        // The rectangle r is a local copy, so stepping it inward never changes the caller's Rect.
        if (border3D) {
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        } else {
            switch (edge) {
            case edTop:
                ++r.Top;
                break;
            case edRight:
                --r.Right;
                break;
            case edBottom:
                --r.Bottom;
                break;
            case edLeft:
                ++r.Left;
                break;
            }
        }
    }
    canvas.Pen().SetWidth(width);
}

} // namespace

void DrawTopEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D)
{
    DrawEdge(Canvas, Rect, Pen, Border3D, edTop);
}

void DrawRightEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D)
{
    DrawEdge(Canvas, Rect, Pen, Border3D, edRight);
}

void DrawBottomEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D)
{
    DrawEdge(Canvas, Rect, Pen, Border3D, edBottom);
}

void DrawLeftEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D)
{
    DrawEdge(Canvas, Rect, Pen, Border3D, edLeft);
}

void DrawRectFrame(TCanvas &Canvas, TRect &Rect, TColor Color, int Width)
{
    const int penWidth = Canvas.Pen().Width();
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(Color);
    // Right and Bottom drop by one so the rings fall on the last pixel column and row inside Rect;
    // they rise again at the end. Example: {0, 0, 10, 10} with Width 2 draws rings 0..9 and 1..8,
    // then leaves {2, 2, 8, 8}.
    --Rect.Right;
    --Rect.Bottom;
    auto side = [&](int x, int y) {
        // With clNone each side is only a move, so no pixels change, yet the loop still shrinks
        // Rect.
        if (Color == clNone)
            Canvas.MoveTo(x, y);
        else
            Canvas.LineTo(x, y);
    };
    for (int i = 0; i < Width; ++i) {
        Canvas.MoveTo(Rect.Left, Rect.Top);
        side(Rect.Right, Rect.Top);
        side(Rect.Right, Rect.Bottom);
        side(Rect.Left, Rect.Bottom);
        side(Rect.Left, Rect.Top);
        Rect = {Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    }
    ++Rect.Right;
    ++Rect.Bottom;
    Canvas.Pen().SetWidth(penWidth);
}

} // namespace kelvara
