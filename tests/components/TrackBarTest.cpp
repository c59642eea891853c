/*
 * Tests TQZNxTrackBar6 in three groups. Geometry covers the sign boxes, track, thumb and progress
 * rectangles of a 200 x 30 bar. Input covers mouse, keys and the wheel on a volume-style range of
 * 1 to 300. Painting gives each part its own colour, so a rendered pixel shows which part drew it.
 * The free helpers TrackValueX, TrackPositionAtX and RoundToPrecision are checked directly for
 * empty ranges and rounding. VolumeBar and Distinct set up a bar the same way for every test that
 * uses them.
 */
#include "components/TrackBar.h"

#include "tests/support/Pixels.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

void ExpectRect(const TRect &R, std::int32_t L, std::int32_t T, std::int32_t Rt, std::int32_t B)
{
    EXPECT_EQ(R.Left, L);
    EXPECT_EQ(R.Top, T);
    EXPECT_EQ(R.Right, Rt);
    EXPECT_EQ(R.Bottom, B);
}

// The volume control's set-up on a bar of 200 x 30, counting the changes.
struct VolumeBar {
    TQZNxTrackBar6 bar;
    int changes = 0;
    VolumeBar()
    {
        bar.resize(200, 30);
        bar.SetStyle(stUserDefined);
        bar.SetMax(300);
        bar.SetMin(1);
        bar.SetStep(1);
        bar.SetPrecision(0);
        bar.SetPosition(100);
        // OnChange counts every reported position change, which the input tests compare against.
        bar.OnChange = [this](TQZNxTrackBar6 *) { ++changes; };
    }
};

void Click(QWidget *W, int X, int Y = 15)
{
    QTest::mouseClick(W, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
}

} // namespace

TEST(TrackBarGeometry, BoxesTrackThumbAndProgressOfTheDefaultBar)
{
    TQZNxTrackBar6 bar;
    bar.resize(200, 30);
    // The default bar has 14-pixel sign boxes at each end and a 6-high track from 18 to 182, 164
    // pixels wide.
    ExpectRect(bar.MinusRect(), 0, 8, 14, 22);
    ExpectRect(bar.PlusRect(), 186, 8, 200, 22);
    ExpectRect(bar.TrackRect(), 18, 12, 182, 18);
    // Range 1..5: the thumb's centre at 18, 100 and 182.
    const struct {
        double position;
        std::int32_t left;
    } thumbs[] = {{1, 14}, {3, 96}, {5, 178}};
    // The thumb is 8 wide around the position's x. For 3 in 1..5, the centre is 18 + (3 - 1) / 4 x
    // 164 = 100, so the thumb spans 96 to 104.
    for (const auto &c : thumbs) {
        bar.SetPosition(c.position);
        ExpectRect(bar.ThumbRect(), c.left, 9, c.left + 8, 22);
        ExpectRect(bar.TrackTouchRect(), 18, 9, 182, 22);
    }
    bar.SetPosition(3);
    // The progress is inset 2 pixels from each end of the track and runs from 20 to the thumb's
    // centre. Right-of-position runs from the centre to 180, and hidden spans the whole inset
    // track.
    ExpectRect(bar.ProgressRect(), 20, 14, 100, 16);
    bar.SetProgressLocation(tpRightToPosition);
    ExpectRect(bar.ProgressRect(), 100, 14, 180, 16);
    bar.SetProgressLocation(tpHidden);
    ExpectRect(bar.ProgressRect(), 20, 14, 180, 16);

    // Modern draws a 4-wide thumb, and native an 8-wide one like the user-defined style.
    bar.SetStyle(stModern);
    ExpectRect(bar.ThumbRect(), 98, 10, 102, 21);
    bar.SetStyle(stNative);
    ExpectRect(bar.ThumbRect(), 96, 9, 104, 22);

    bar.SetSignMinusVisible(false);
    bar.SetSignPlusVisible(false);
    // Hidden signs give empty boxes, and the track grows to 4..196.
    ExpectRect(bar.MinusRect(), 0, 0, 0, 0);
    ExpectRect(bar.TrackRect(), 4, 12, 196, 18);
}

TEST(TrackBarGeometry, LimitsOfTheRange)
{
    TQZNxTrackBar6 bar;
    bar.SetMax(0.5); // not above Min 1: Min + Step
    EXPECT_EQ(bar.Max(), 2.0);
    bar.SetMin(7); // not below Max: Max - Step
    EXPECT_EQ(bar.Min(), 1.0);
    bar.SetTrackHeight(0);
    EXPECT_EQ(bar.TrackHeight(), 1);
    // An empty range or track: every value sits at the track's left and a click gives Min.
    EXPECT_EQ(TrackValueX(18, 164, 3, 1, 1), 18);
    EXPECT_EQ(TrackValueX(18, 0, 3, 1, 5), 18);
    EXPECT_EQ(TrackPositionAtX(50, 18, 164, 4, 4, 0), 4.0);
    EXPECT_EQ(TrackPositionAtX(50, 18, -2, 1, 5, 0), 1.0);
    // Precision 0 rounds to whole numbers with halves to even. A negative precision keeps that
    // many decimals, and a positive one rounds to tens, both with halves to even: 12.25 becomes
    // 12.2 and 125 becomes 120.
    EXPECT_EQ(RoundToPrecision(150.5, 0), 150.0);
    EXPECT_EQ(RoundToPrecision(151.5, 0), 152.0);
    EXPECT_DOUBLE_EQ(RoundToPrecision(12.25, -1), 12.2);
    EXPECT_EQ(RoundToPrecision(125, 1), 120.0);
}

TEST(TrackBarInput, ClicksOnTheVolumeRange)
{
    VolumeBar v;
    // The track's two ends map to Min and Max.
    EXPECT_EQ(v.bar.GetPositionAtPos(18, 0), 1.0);
    EXPECT_EQ(v.bar.GetPositionAtPos(182, 0), 300.0);
    const struct {
        int x;
        double expected;
    } clicks[] = {
        {100, 150}, // 150.5 halves to even
        {182, 150}, // outside the track rectangle: nothing
        {181, 298}, // the last pixel of the track
        {18, 1},
    };
    // The clicks run in order, so the outside click at 182 leaves the 150 from the click before.
    // The click at 181 gives 1 + 163 / 164 x 299 = 298.2, rounded to 298.
    for (const auto &c : clicks) {
        Click(&v.bar, c.x);
        EXPECT_EQ(v.bar.Position(), c.expected) << c.x;
    }
    // Dragging past the end reaches Max.
    QTest::mousePress(&v.bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
    QTest::mouseMove(&v.bar, QPoint(195, 15));
    EXPECT_TRUE(v.bar.Pressed());
    // A move sent directly with the left button held keeps dragging. Past the track's end, the
    // position stops at Max.
    QMouseEvent move(QEvent::MouseMove, QPointF(195, 15), QPointF(195, 15), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v.bar, &move);
    EXPECT_EQ(v.bar.Position(), 300.0);
    QTest::mouseRelease(&v.bar, Qt::LeftButton, Qt::NoModifier, QPoint(195, 15));
    EXPECT_FALSE(v.bar.Pressed());

    v.bar.SetPrecision(-1);
    Click(&v.bar, 101);
    EXPECT_DOUBLE_EQ(v.bar.Position(), 152.3); // 1 + 83 / 164 * 299 = 152.32...
    // A right click does nothing.
    QTest::mouseClick(&v.bar, Qt::RightButton, Qt::NoModifier, QPoint(50, 15));
    EXPECT_DOUBLE_EQ(v.bar.Position(), 152.3);
}

TEST(TrackBarInput, SignsKeysAndPositionSetter)
{
    VolumeBar v;
    // The minus box steps down by Step and the plus box steps back up. Each step is one OnChange.
    Click(&v.bar, 5); // minus
    EXPECT_EQ(v.bar.Position(), 99.0);
    Click(&v.bar, 190); // plus
    EXPECT_EQ(v.bar.Position(), 100.0);
    EXPECT_EQ(v.changes, 2);

    const struct {
        Qt::Key key;
        double expected;
    } keys[] = {{Qt::Key_Right, 101}, {Qt::Key_Left, 100}, {Qt::Key_Up, 100},
                {Qt::Key_Down, 100},  {Qt::Key_End, 300},  {Qt::Key_Home, 1}};
    // Right and Left step by one, Up and Down leave the position unchanged, and End and Home jump
    // to Max and Min.
    for (const auto &c : keys) {
        QTest::keyClick(&v.bar, c.key);
        EXPECT_EQ(v.bar.Position(), c.expected) << c.key;
    }
    v.changes = 0;
    Click(&v.bar, 5); // minus at Min
    EXPECT_EQ(v.bar.Position(), 1.0);
    // A step that cannot move the position reports no change.
    EXPECT_EQ(v.changes, 0);

    // Values above Max are clamped. Setting the same value again, or NaN, changes nothing, so only
    // the first call counts.
    v.bar.SetPosition(500);
    EXPECT_EQ(v.bar.Position(), 300.0);
    v.bar.SetPosition(500);
    v.bar.SetPosition(NAN);
    EXPECT_EQ(v.bar.Position(), 300.0);
    EXPECT_EQ(v.changes, 1);
}

TEST(TrackBarInput, NarrowBarsGiveMin)
{
    // 36 pixels: the track has no width; 30 pixels: it is inverted.
    for (const auto &[width, x] : {std::pair{36, 18}, std::pair{30, 14}}) {
        VolumeBar v;
        v.bar.resize(width, 30);
        v.bar.SetPosition(50);
        // At 36 pixels, the boxes leave a track from 18 to 18. At 30 pixels, the track would end
        // at 12, before it starts. Either way, the position at any x is Min.
        EXPECT_EQ(v.bar.GetPositionAtPos(x, 15), 1.0);
        Click(&v.bar, x); // on the thumb, which sits at the track's left
        EXPECT_EQ(v.bar.Position(), 1.0) << width;
    }
}

TEST(TrackBarInput, WheelLeavesThePositionAndIsAcceptedUnlessRefused)
{
    VolumeBar v;
    int ups = 0, downs = 0, messages = 0;
    // The wheel handlers receive the current position, which the wheel never changes.
    v.bar.OnMouseWheelUp = [&](TQZNxTrackBar6 *, Qt::KeyboardModifiers, double Position, QPoint,
                               bool &) {
        EXPECT_EQ(Position, 100.0);
        ++ups;
    };
    v.bar.OnMouseWheel = [&](TQZNxTrackBar6 *, QWheelEvent *) { ++messages; };
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 15), QPointF(100, 15), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event starts unaccepted, so the return value shows whether the bar accepted it.
        e.setAccepted(false);
        QApplication::sendEvent(&v.bar, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(wheel(120));
    EXPECT_TRUE(wheel(-120)); // no handler: handled
    v.bar.OnMouseWheelDown = [&](TQZNxTrackBar6 *, Qt::KeyboardModifiers, double, QPoint,
                                 bool &Allow) {
        ++downs;
        Allow = false;
    };
    // A down handler that clears Allow leaves the event unaccepted. OnMouseWheel still sees all
    // three events.
    EXPECT_FALSE(wheel(-120));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(v.bar.Position(), 100.0);
    EXPECT_EQ(v.changes, 0);
}

// --- Painting -------------------------------------------------------------------------------

namespace
{

// Small distinct values, one per part, so a pixel's colour names the part painted there.
constexpr TColor cOutline = 0x000011, cFill = 0x000022, cProgress = 0x000033, cThumb = 0x000044,
                 cThumbBorder = 0x000055, cTick = 0x000066, cSigns = 0x000077, cBox = 0x000088,
                 cBoxBack = 0x000099, cBack = 0x0000AA;

void Distinct(TQZNxTrackBar6 &Bar)
{
    Bar.resize(200, 30);
    Bar.SetColor(cBack);
    Bar.SetTrackBorderColor(cOutline);
    Bar.SetTrackColor(cFill);
    Bar.SetProgressColor(cProgress);
    Bar.SetThumbColor(cThumb);
    Bar.SetThumbBorderColor(cThumbBorder);
    Bar.SetTickMarkColor(cTick);
    Bar.SetSignsColor(cSigns);
    Bar.SetSignsRectColor(cBox);
    Bar.SetSignsRectBackgroundColor(cBoxBack);
    // Position 3 of the default 1..5 range puts the thumb's centre at x 100.
    Bar.SetPosition(3);
}

} // namespace

TEST(TrackBarPaint, UserDefinedPartsInTheirColours)
{
    TQZNxTrackBar6 bar;
    Distinct(bar);
    const QImage image = test::RenderWidget(bar);
    const struct {
        int x, y;
        TColor expected;
    } pixels[] = {
        {30, 12, cOutline},      {30, 17, cOutline},  {18, 15, cOutline},  {30, 13, cFill},
        {150, 14, cFill},        {30, 14, cProgress}, {95, 15, cProgress}, {96, 9, cThumbBorder},
        {103, 21, cThumbBorder}, {100, 15, cThumb},   {59, 21, cTick},     {59, 23, cTick},
        {59, 24, cBack},         {58, 22, cBack},     {0, 8, cBox},        {13, 21, cBox},
        {2, 10, cBoxBack},       {3, 14, cSigns},     {10, 15, cSigns},    {11, 14, cBoxBack},
        {189, 14, cSigns},       {192, 11, cSigns},   {193, 18, cSigns},   {192, 10, cBoxBack},
        {5, 2, cBack},
    };
    // The checks cover: the track outline on rows 12 and 17 and at its left end 18, with fill
    // between; progress on rows 14 and 15 up to the thumb at 96; the thumb's border at its
    // corners; a tick at 59 = 18 + 164 / 4 on rows 21 to 23; the minus box from 0 to 13; and the
    // plus sign's bars around x 192.
    for (const auto &p : pixels)
        EXPECT_EQ(test::PixelAt(image, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(TrackBarPaint, ModernTrackInTheControlColour)
{
    TQZNxTrackBar6 bar;
    Distinct(bar);
    bar.SetStyle(stModern);
    const QImage image = test::RenderWidget(bar);
    // Right of the thumb, where no progress lies: the control colour, never the signs'.
    EXPECT_EQ(test::PixelAt(image, 150, 14), cBack);
    EXPECT_EQ(test::PixelAt(image, 150, 12), cBack);
}

TEST(TrackBarPaint, DisabledColoursAndGradients)
{
    TQZNxTrackBar6 bar;
    Distinct(bar);
    bar.setEnabled(false);
    QImage image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 150, 13), GrayColor(192)); // TrackDisabledColor
    EXPECT_EQ(test::PixelAt(image, 150, 12), GrayColor(128)); // TrackDisabledBorderColor
    EXPECT_EQ(test::PixelAt(image, 100, 15), GrayColor(128)); // ThumbDisabledColor
    EXPECT_EQ(test::PixelAt(image, 30, 14), GrayColor(128));  // ProgressDisabledColor

    // A disabled track gradient from 0 to 60 over the track's six rows steps 10 per row. The
    // progress gradient from 100 to 200 over its two rows steps 50.
    bar.SetTrackDisabledColor(GrayColor(0));
    bar.SetTrackDisabledColorTo(GrayColor(60));
    bar.SetProgressColor(GrayColor(100));
    bar.SetProgressColorTo(GrayColor(200));
    image = test::RenderWidget(bar);
    // Track rows 12..17, one band per row: row r gets 10 x (r - 12); the outline covers 12, 17.
    for (int row = 13; row <= 16; ++row)
        EXPECT_EQ(test::PixelAt(image, 150, row), GrayColor(10 * (row - 12))) << row;
    // The progress gradient keeps its enabled colours: rows 14 and 15.
    EXPECT_EQ(test::PixelAt(image, 30, 14), GrayColor(100));
    EXPECT_EQ(test::PixelAt(image, 30, 15), GrayColor(150));
}

TEST(TrackBarPaint, FillModesAndTheEndOfTheRange)
{
    TQZNxTrackBar6 bar;
    Distinct(bar);
    // Full with border paints over the outline and the track's left end. Plain full keeps the
    // outline and fills inside it.
    bar.SetProgressFillMode(pfmFullWithBorder);
    QImage image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 30, 12), cProgress); // covers the outline
    EXPECT_EQ(test::PixelAt(image, 18, 15), cProgress);
    bar.SetProgressFillMode(pfmFull);
    image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 30, 12), cOutline);
    EXPECT_EQ(test::PixelAt(image, 30, 13), cProgress);
    // Hidden fill leaves the track fill showing under the progress.
    bar.SetProgressFillMode(pfmHidden);
    image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 30, 14), cFill);
    bar.SetProgressFillMode(pfmDefault);
    bar.SetProgressLocation(tpHidden); // the whole shrunk track
    image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 150, 14), cProgress);

    // The position at Min: the progress rectangle is inverted and draws nothing.
    bar.SetProgressLocation(tpLeftToPosition);
    // Setting a gradient end colour checks that the gradient path also draws nothing for an
    // inverted rectangle.
    bar.SetProgressColorTo(GrayColor(1));
    bar.SetPosition(1);
    image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 25, 14), cFill);
}

TEST(TrackBarPaint, StepsThatWouldNeverEndDrawNothing)
{
    TQZNxTrackBar6 bar;
    Distinct(bar);
    // A tick frequency of 0 draws no ticks, so the spot below the track at 59 where the first
    // inner tick would be shows background.
    bar.SetTickFrequency(0);
    QImage image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 59, 22), cBack);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    bar.SetTickFrequency(1);
    bar.SetImages({picture, picture});
    // With step 0, none of the images are drawn either.
    bar.SetStep(0);
    image = test::RenderWidget(bar);
    EXPECT_EQ(test::PixelAt(image, 16, 21), cBack); // where the first image would be
    bar.SetStep(1);
    image = test::RenderWidget(bar); // content is 26 high now; images at the track's bottom + 4
    const TRect track = bar.TrackRect();
    // The 4-pixel images are centred on the ticks: the first starts 2 pixels left of the track's
    // start, and they are 41 = 164 / 4 apart.
    EXPECT_EQ(test::PixelAt(image, track.Left - 2, track.Bottom + 4), 0x000000u);
    EXPECT_EQ(test::PixelAt(image, track.Left - 2 + 41, track.Bottom + 4), 0x000000u);
}
