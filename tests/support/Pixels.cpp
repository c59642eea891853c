#include "tests/support/Pixels.h"

#include <QWidget>

namespace kelvara::test
{

namespace
{

QRgb ToRgb(TColor c)
{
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
    if (!Image.valid(X, Y))
        return clNone;
    const QRgb p = Image.pixel(X, Y);
    return RGBToColor(std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p)));
}

std::vector<QPoint> ChangedPixels(const QImage &Image, TColor Sentinel)
{
    std::vector<QPoint> changed;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (PixelAt(Image, x, y) != Sentinel)
                changed.emplace_back(x, y);
    return changed;
}

QImage RenderWidget(QWidget &Widget, TColor Sentinel)
{
    Widget.ensurePolished();
    QImage image = SentinelImage(Widget.width(), Widget.height(), Sentinel);
    Widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace kelvara::test
