#pragma once
// Colour gradients on a canvas: vertical, horizontal, at an angle, radial and rectangular, in a
// number of colour steps, split at a balance point into two parts whose colours the balance mode
// chooses. Every gradient of the pack paints through here.
//
// Usage:
//   TCanvas canvas(painter);
//   RenderGradient(canvas, {0, 0, width(), height()}, clWhite, clBtnFace, dgdVertical,
//                  50, 45, bmNormal, 255, 100, true, nullptr);
//   RenderGradientPreset(canvas, rect, from, to, 0, 255); // the simple panel's background
//
// Painting never leaves Rect, and an empty Rect paints nothing. The canvas's pen and brush
// settings are restored afterwards.
#include "components/Canvas.h"

class QImage;

namespace kelvara
{

enum TDgradOrientation : int { dgdVertical, dgdHorizontal, dgdAngle, dgdRadial, dgdRectangle };

enum TDgradBalanceMode : int {
    bmNormal,
    bmMirror,
    bmReverse,
    bmReverseFromColor,
    bmInvertReverse,
    bmInvertReverseFromColor
};

// Paints the gradient into Rect. Balance 0..100 (percent of the split point), AngleDegree
// 0..359 (dgdAngle), MaxDegrade 1..255 (most colour steps), SpeedPercent 0..100 (moves the
// colour at the balance point). ClipToRect is kept for callers; painting is always clipped to
// Rect. Bitmap, when given, is the work picture of dgdAngle: it is made D x D (D the diagonal)
// and left holding the rotated picture. An orientation outside 0..4 paints nothing.
void RenderGradient(TCanvas &Canvas, const TRect &Rect, TColor ColorFrom, TColor ColorTo,
                    TDgradOrientation Orientation, int Balance, int AngleDegree,
                    TDgradBalanceMode BalanceMode, int MaxDegrade, int SpeedPercent,
                    bool ClipToRect, QImage *Bitmap);

// One of the fixed presets 0..10 (any other number: preset 0) at speed 100, clipped, without a
// work picture; equal colours give one solid fill.
void RenderGradientPreset(TCanvas &Canvas, const TRect &Rect, TColor ColorFrom, TColor ColorTo,
                          int Preset, int MaxDegrade);

// The diagonal of Rect rounded halves to even: the side of the angle picture.
int GradientDiagonal(const TRect &Rect);
// Where the angle picture of side D is drawn for Rect (centred on it).
TPoint AnglePictureOrigin(const TRect &Rect, int D);
// The angle picture is drawn clipped to Rect (so a cached picture lands as a fresh one would).
void DrawAnglePicture(TCanvas &Canvas, const TRect &Rect, const QImage &Picture);

} // namespace kelvara
