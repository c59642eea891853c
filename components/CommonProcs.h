#pragma once
// Panel borders and button frames, drawn line by line with the canvas's line rule.
//
// Usage:
//   DrawTopEdge(canvas, rect, FBorderTop.Pen(), FBorderTop.Border3D());  // Rect is not changed
//   TRect r = rect;
//   DrawRectFrame(canvas, r, clGray, 2);  // two rings; r is now 2 px smaller on every side
#include "components/Canvas.h"

namespace kelvara
{

// One edge of Rect, Pen.Width() lines deep, inside Rect. The canvas pen takes the colour, style
// and mode of Pen; its width is restored. Border3D shortens each further line by one pixel at
// both ends (a bevel); otherwise every line spans the whole edge.
void DrawTopEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D);
void DrawRightEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D);
void DrawBottomEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D);
void DrawLeftEdge(TCanvas &Canvas, const TRect &Rect, const TPen &Pen, bool Border3D);

// Width one-pixel rings in Color inside Rect, then Rect shrunk by Width on every side (the
// caller paints the inside next). clNone paints nothing but still shrinks Rect. The canvas pen
// keeps Color; its width is restored.
void DrawRectFrame(TCanvas &Canvas, TRect &Rect, TColor Color, int Width);

} // namespace kelvara
