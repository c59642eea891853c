/*
 * Paints and reads test images in the program's TColor byte order, $00BBGGRR, using a sentinel
 * fill to mark the pixels nothing touched. It also measures contrast and the dominant colour in
 * areas of a rendered image. ChangedPixels compares pixels through PixelAt, while the area helpers
 * read QColor values straight from the image.
 */
#include "tests/support/Pixels.h"

#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kelvara::test
{

namespace
{

QRgb ToRgb(TColor c)
{
    // Red is the low byte: the sentinel 0x00FF00FF gives red 255, green 0 and blue 255.
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

QImage SentinelImage(int W, int H, TColor Sentinel)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(ToRgb(Sentinel));
    return image;
}

TColor PixelAt(const QImage &Image, int X, int Y)
{
    // Coordinates outside the image give clNone instead of reading out of range.
    if (!Image.valid(X, Y))
        return clNone;
    const QRgb p = Image.pixel(X, Y);
    return RGBToColor(std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p)));
}

std::vector<QPoint> ChangedPixels(const QImage &Image, TColor Sentinel)
{
    std::vector<QPoint> changed;
    // Goes row by row, so an expected list names the smaller y first: (3,4) comes before (0,5).
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (PixelAt(Image, x, y) != Sentinel)
                changed.emplace_back(x, y);
    return changed;
}

QImage RenderWidget(QWidget &Widget, TColor Sentinel)
{
    // Polished first so the style's palette and font apply before painting.
    Widget.ensurePolished();
    QImage image = SentinelImage(Widget.width(), Widget.height(), Sentinel);
    // Only DrawChildren is passed, without DrawWindowBackground, so the pixels the widget leaves
    // alone keep the sentinel.
    Widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

double Contrast(const QColor &A, const QColor &B)
{
    const auto lum = [](const QColor &c) {
        const auto ch = [](int v) {
            const double x = v / 255.0;
            // Each channel is made linear before weighting: low values are divided by 12.92, and
            // the rest follow the 2.4 power curve.
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const double la = lum(A), lb = lum(B);
    // The lighter colour's luminance goes on top, so the ratio is at least 1. White on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TextColourIn(const QImage &Image, const QRect &Area, int GroundInset)
{
    const QColor background = Image.pixelColor(Area.topLeft() + QPoint(GroundInset, GroundInset));
    QColor best = background;
    // Starting at 1 means an area of one colour returns the background itself. The strict > keeps
    // the first pixel, in row order, among equal contrasts.
    double most = 1;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (const double k = Contrast(c, background); k > most) {
                most = k;
                best = c;
            }
        }
    return best;
}

QColor GroundIn(const QImage &Image, const QRect &Area)
{
    QHash<QRgb, int> counts;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            ++counts[Image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    // Among colours with equal counts, the winner follows the hash's order. An empty area leaves
    // best at 0, which gives black.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

} // namespace kelvara::test
