/*
 * Exercises TQzpBasicSpeedButton: its construction defaults, the automatic width computed from
 * caption, glyph and margins, mouse-state transitions and click rules, the default colours of each
 * state, the disabled-glyph effect and captions taken from a QAction. Widths are compared with
 * QFontMetrics measurements of the button's own font. Colours are compared with pixels painted
 * through PaintButton onto a sentinel image.
 */
#include "components/SpeedButton.h"

#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

QImage Glyph16()
{
    QImage g(16, 16, QImage::Format_ARGB32);
    g.fill(qRgba(100, 150, 200, 255));
    return g;
}

int TextWidth(const QWidget &w, const QString &text)
{
    return QFontMetrics(w.font()).horizontalAdvance(text);
}

} // namespace

TEST(SpeedButton, CreatedAsAGraphicControl)
{
    TQzpBasicSpeedButton b;
    // The button is 75 x 25 with no keyboard focus, and by default disabled glyphs are both
    // blended and greyed.
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b.PngOptions(), pngBlendOnDisabled | pngGrayscaleOnDisabled);
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.AutoWidthMargin(), 6);
}

TEST(SpeedButton, AutomaticWidthFollowsTheCaption)
{
    TQzpBasicSpeedButton b;
    b.SetCaption(QString());
    EXPECT_EQ(b.width(), 75); // no caption: the width stays

    const QString info = QStringLiteral("Info");
    b.SetCaption(info);
    // With an auto-width margin of 6, the caption's width gets 4 + 12 added. Lowering the margin
    // from 0 to -2 takes 4 off, so the margin counts on both sides.
    const int base = 4 + TextWidth(b, info) + 12;
    EXPECT_EQ(b.width(), base);
    EXPECT_EQ(b.sizeHint().width(), base);

    // A 16-pixel glyph widens the button by 16, and a margin of 3 adds 3 more.
    b.SetPngImage(Glyph16());
    EXPECT_EQ(b.width(), base + 16);
    b.SetMargin(3);
    EXPECT_EQ(b.width(), base + 16 + 3);
    // Clearing the glyph and the margin leaves only the caption and the auto-width margin in the
    // sum before the margin checks.
    b.SetPngImage(QImage());
    b.SetMargin(-1);

    b.SetAutoWidthMargin(0);
    const int zero = b.width();
    b.SetAutoWidthMargin(-2);
    EXPECT_EQ(b.width(), zero - 4);

    b.SetAutoWidthMargin(0);
    b.SetCaption(QStringLiteral("i"));
    EXPECT_EQ(b.width(), 16);

    // Off, or placed by a parent across its whole width: the width is left alone.
    b.SetAutoWidth(false);
    b.SetAutoWidthMargin(6);
    b.SetCaption(info);
    EXPECT_EQ(b.width(), 16);
    b.SetAutoWidth(true);
    // Turning auto width back on recomputes the width at once from the current caption.
    EXPECT_EQ(b.width(), base);
    b.SetAlign(alClient);
    b.resize(120, 25);
    // With alClient, the 120-pixel width set by the resize stays, even for a longer caption.
    b.SetCaption(QStringLiteral("Information"));
    EXPECT_EQ(b.width(), 120);
}

TEST(SpeedButton, RightJustifiedKeepsItsRightEdge)
{
    QWidget parent;
    auto *b = new TQzpBasicSpeedButton(&parent);
    b->SetAutoWidthRightJustify(true);
    b->move(100, 10);
    // The right edge at 100 + 75 is the anchor. Both a short and a longer caption must keep it,
    // which moves x to the left.
    const int right = b->x() + b->width();
    b->SetCaption(QStringLiteral("Info"));
    EXPECT_EQ(b->x() + b->width(), right);
    b->SetCaption(QStringLiteral("A longer caption"));
    EXPECT_EQ(b->x() + b->width(), right);
    EXPECT_LT(b->x(), 100);
}

TEST(SpeedButton, MouseStatesAndClicks)
{
    QWidget window;
    window.resize(200, 100);
    auto *b = new TQzpBasicSpeedButton(&window);
    b->move(10, 10);
    int clicks = 0;
    b->OnClick = [&](QObject *) { ++clicks; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The enter event puts the button in the hover state before any press.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->ButtonState(), bssOver);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->ButtonState(), bssDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->ButtonState(), bssOver);
    EXPECT_EQ(clicks, 1);

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 40)); // outside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->ButtonState(), bssOver); // until the next leave

    // A right-button release without a press still counts as a click.
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->ButtonState(), bssNormal);
    // Disabling changes the state at once, and a disabled button ignores releases. Enabling it
    // returns to normal, not to hover.
    b->setEnabled(false);
    EXPECT_EQ(b->ButtonState(), bssDisabled);
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    b->setEnabled(true);
    EXPECT_EQ(b->ButtonState(), bssNormal);
}

TEST(SpeedButton, DefaultColoursOfEachState)
{
    TQzpBasicSpeedButton b;
    struct Case {
        TQzpBasicSpeedButtonState state;
        TColor face, border;
    } cases[] = {
        {bssNormal, RGBToColor(0xF0, 0xF0, 0xF0), RGBToColor(0x64, 0x64, 0x64)},
        {bssOver, RGBToColor(0x00, 0x78, 0xD7), RGBToColor(0x00, 0x78, 0xD7)},
        {bssDown, RGBToColor(0x00, 0x54, 0x97), RGBToColor(0x00, 0x54, 0x97)},
        {bssDisabled, RGBToColor(0xF7, 0xF7, 0xF7), RGBToColor(0xA0, 0xA0, 0xA0)},
    };
    for (const Case &c : cases) {
        // Each state paints onto a fresh sentinel image, so one state's pixels cannot carry into
        // the next check. The canvas scope closes before the pixels are read.
        QImage image = SentinelImage(75, 25);
        {
            TCanvas canvas(&image);
            b.PaintButton(canvas, c.state);
        }
        // Pixel (1, 1) lies inside the face, and the corners lie on the one-pixel border.
        EXPECT_EQ(PixelAt(image, 1, 1), c.face) << c.state;
        EXPECT_EQ(PixelAt(image, 0, 0), c.border) << c.state;
        EXPECT_EQ(PixelAt(image, 74, 24), c.border) << c.state;
    }
    const TColor hotText = ColorToRGB(b.Appearance().Hot().FontColor());
    EXPECT_EQ(hotText, RGBToColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(ColorToRGB(b.Appearance().Disabled().FontColor()), RGBToColor(0xA0, 0xA0, 0xA0));
}

TEST(SpeedButton, DisabledGlyphEffect)
{
    const QImage glyph = Glyph16();
    // Nothing asked for, or a blend of none: the glyph as it is.
    EXPECT_EQ(SpeedButtonDisabledGlyph(glyph, {}, gi90Percent, biNormal), glyph);
    EXPECT_EQ(SpeedButtonDisabledGlyph(glyph, pngBlendOnDisabled, gi90Percent, biNone), glyph);

    // The expected images apply the same steps by hand. gi90Percent greys with 230, and the blend
    // uses 127, which takes an alpha of 255 to 128.
    QImage grey = glyph.copy();
    PngGrayscale(grey, 230);
    EXPECT_EQ(SpeedButtonDisabledGlyph(glyph, pngGrayscaleOnDisabled, gi90Percent, biNormal), grey);
    QImage both = grey.copy();
    PngBlend(both, 127);
    EXPECT_EQ(SpeedButtonDisabledGlyph(glyph, pngGrayscaleOnDisabled | pngBlendOnDisabled,
                                       gi90Percent, biNormal),
              both);
    EXPECT_EQ(qAlpha(both.pixel(0, 0)), 128);
}

TEST(SpeedButton, ActionGivesCaptionAndClicks)
{
    QAction action(QStringLiteral("Info"));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    TQzpBasicSpeedButton b;
    b.SetAction(&action);
    // The action's text becomes the caption and drives the automatic width. Click triggers the
    // action once.
    EXPECT_EQ(b.Caption(), QStringLiteral("Info"));
    EXPECT_EQ(b.width(), 4 + TextWidth(b, QStringLiteral("Info")) + 12);
    b.Click();
    EXPECT_EQ(triggered, 1);
}
