// What a panel's gradient costs on a 1024 x 722 window: a vertical gradient, the first angle
// draw (render and rotate the diagonal square) and a redraw from the cached picture, with the
// cache's size. Target: the cached redraw at least 5x faster than the first draw and at most 3x
// the vertical gradient, so resizing a window with an angle gradient stays smooth.
#include "components/Common.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>

using namespace kelvara;

namespace
{

constexpr int Rounds = 20;
const TRect Area{0, 0, 1024, 722};

// Microseconds per draw, the median of Rounds.
template <typename F> double Time(F &&draw)
{
    std::vector<double> us;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        draw();
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImage image(1024, 722, QImage::Format_RGB32);
    TCanvas canvas(&image);

    TQzpGradientEx vertical;
    vertical.SetColorFrom(0xFFFFFF);
    vertical.SetColorTo(0x804020);
    const double verticalUs = Time([&] { vertical.Draw(canvas, Area); });

    TQzpGradientEx angle;
    angle.Assign(vertical);
    angle.SetOrientation(dgdAngle);
    angle.SetAngleDegree(30);
    // A first draw each round: a setting change marks the picture out of date.
    int degree = 30;
    const double firstUs = Time([&] {
        angle.SetAngleDegree(degree = degree == 30 ? 31 : 30);
        angle.Draw(canvas, Area);
    });
    angle.Draw(canvas, Area);
    const double cachedUs = Time([&] { angle.Draw(canvas, Area); });
    const QImage *cache = angle.AngleViewCache();
    const qint64 bytes = cache ? qint64(cache->sizeInBytes()) : 0;

    std::printf("vertical gradient      %10.1f us\n", verticalUs);
    std::printf("angle, first draw      %10.1f us\n", firstUs);
    std::printf("angle, cached redraw   %10.1f us\n", cachedUs);
    std::printf("angle cache            %10lld bytes (%d x %d x 4)\n",
                static_cast<long long>(bytes), cache ? cache->width() : 0,
                cache ? cache->height() : 0);
    std::printf("first / cached         %10.1f (target >= 5)\n", firstUs / cachedUs);
    std::printf("cached / vertical      %10.1f (target <= 3)\n", cachedUs / verticalUs);
    return 0;
}
