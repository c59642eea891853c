#pragma once
// Pixel tests of the pack and the windows: paint on a sentinel-filled image, read pixels back as
// $00BBGGRR and render a widget without its window background.
//
// Usage:
//   QImage image = SentinelImage(16, 16);
//   { TCanvas canvas(&image); ... }
//   EXPECT_EQ(PixelAt(image, 3, 4), GrayColor(128));
//   EXPECT_EQ(ChangedPixels(image), (std::vector<QPoint>{{3, 4}}));
#include "foundation/Colors.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

class QWidget;

namespace kelvara::test
{

// Not a grey, so it never equals what a test paints in greys.
inline constexpr TColor SentinelColor = 0x00FF00FF;

// An RGB32 image of W x H filled with Sentinel.
QImage SentinelImage(int W, int H, TColor Sentinel = SentinelColor);
// The pixel at (X, Y) as $00BBGGRR; clNone outside the image.
TColor PixelAt(const QImage &Image, int X, int Y);
// Every pixel that differs from Sentinel, row by row.
std::vector<QPoint> ChangedPixels(const QImage &Image, TColor Sentinel = SentinelColor);
// The widget and its children painted onto a sentinel-filled image of its size, without the
// window background, so only what its paint code draws shows.
QImage RenderWidget(QWidget &Widget, TColor Sentinel = SentinelColor);

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21),
// written out here so pixel tests do not lean on the program's own formula.
double Contrast(const QColor &A, const QColor &B);
// The colour of an area's text or sign: the pixel that stands out most from the area's
// top-left corner, or from the pixel GroundInset inside it where the corner is a frame's.
QColor TextColourIn(const QImage &Image, const QRect &Area, int GroundInset = 0);
// The colour most pixels of an area have.
QColor GroundIn(const QImage &Image, const QRect &Area);

} // namespace kelvara::test
