/*
 * Unit tests for the shared base types. They cover TQzpPersistent's nested update counter and
 * change notification, and the default values of TQzpTagExt. They check TQzpGradientEx's
 * range-checked setters, its angle-view cache, Assign and cached angle drawing. The last two tests
 * cover TQzpFocusRectParams notifications and TQzpControlBoundLabel naming and autosizing.
 */
#include <gtest/gtest.h>

#include "components/Common.h"
#include "tests/support/Pixels.h"

#include <QImage>
#include <QWidget>

using namespace kelvara;
using namespace kelvara::test;

TEST(QzpPersistent, EndUpdateFiresWhenTheCounterReachesZero)
{
    TQzpPersistent p;
    int fired = 0;
    p.OnChange = [&](TPersistent *sender) {
        EXPECT_EQ(sender, &p);
        ++fired;
    };
    // Updates nest: OnChange fires only when the EndUpdate that brings the counter to zero is
    // called with true as its first argument.
    p.BeginUpdate();
    p.BeginUpdate();
    p.EndUpdate(true, false);
    EXPECT_EQ(fired, 0);
    p.EndUpdate(true, false);
    EXPECT_EQ(fired, 1);

    p.BeginUpdate();
    p.BeginUpdate();
    // With true as its second argument, a single EndUpdate drops the whole nesting: it fires and
    // leaves the counter at 0.
    p.EndUpdate(true, true);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(p.UpdateCounter(), 0);

    // An EndUpdate with no matching BeginUpdate keeps the counter at 0 and still notifies.
    p.EndUpdate(true, false); // without BeginUpdate
    EXPECT_EQ(p.UpdateCounter(), 0);
    EXPECT_EQ(fired, 3);
    p.EndUpdate(false, false);
    EXPECT_EQ(fired, 3);
}

TEST(QzpTagExt, StartsEmptyWithTheCurrentTime)
{
    const QDateTime before = QDateTime::currentDateTime();
    TQzpTagExt tag;
    EXPECT_EQ(tag.IntValue(), 0);
    EXPECT_TRUE(tag.StrValue().isEmpty());
    EXPECT_EQ(tag.PointerValue(), nullptr);
    EXPECT_GE(tag.DateValue(), before);
    EXPECT_LE(tag.DateValue(), QDateTime::currentDateTime());
}

TEST(QzpGradientEx, SettersRefuseOutOfRangeAndEqualValues)
{
    struct Case {
        const char *name;
        std::function<void(TQzpGradientEx &)> set;
        int changes;
    };
    // Rejected values and values equal to the current one must not notify. The accepted edges
    // shown are Balance 0, AngleDegree 359 and MaxDegrade 1, against the rejected 360, 0 and 256.
    const Case cases[] = {
        {"Balance 150", [](TQzpGradientEx &g) { g.SetBalance(150); }, 0},
        {"Balance 65536", [](TQzpGradientEx &g) { g.SetBalance(65536); }, 0},
        {"Balance -1", [](TQzpGradientEx &g) { g.SetBalance(-1); }, 0},
        {"AngleDegree 360", [](TQzpGradientEx &g) { g.SetAngleDegree(360); }, 0},
        {"MaxDegrade 0", [](TQzpGradientEx &g) { g.SetMaxDegrade(0); }, 0},
        {"MaxDegrade 256", [](TQzpGradientEx &g) { g.SetMaxDegrade(256); }, 0},
        {"SpeedPercent 101", [](TQzpGradientEx &g) { g.SetSpeedPercent(101); }, 0},
        {"equal Balance", [](TQzpGradientEx &g) { g.SetBalance(50); }, 0},
        {"equal ColorTo", [](TQzpGradientEx &g) { g.SetColorTo(clBtnFace); }, 0},
        {"Balance 0", [](TQzpGradientEx &g) { g.SetBalance(0); }, 1},
        {"AngleDegree 359", [](TQzpGradientEx &g) { g.SetAngleDegree(359); }, 1},
        {"MaxDegrade 1", [](TQzpGradientEx &g) { g.SetMaxDegrade(1); }, 1},
        {"BalanceMode", [](TQzpGradientEx &g) { g.SetBalanceMode(bmMirror); }, 1},
        {"ColorFrom", [](TQzpGradientEx &g) { g.SetColorFrom(0x123456); }, 1},
    };
    for (const Case &c : cases) {
        TQzpGradientEx g;
        int changes = 0;
        g.OnChange = [&](TPersistent *) { ++changes; };
        c.set(g);
        EXPECT_EQ(changes, c.changes) << c.name;
    }
    TQzpGradientEx g;
    // 65536 is rejected as a whole instead of being cut to 16 bits, which would give 0, so Balance
    // keeps its default of 50.
    g.SetBalance(65536);
    EXPECT_EQ(g.Balance(), 50); // not wrapped to 0
}

TEST(QzpGradientEx, CacheLivesExactlyWhileTheOrientationIsAngle)
{
    TQzpGradientEx g;
    EXPECT_EQ(g.AngleViewCache(), nullptr);
    // The angle cache exists only while the orientation is dgdAngle, and Assign creates or drops
    // it to match the source.
    g.SetOrientation(dgdAngle);
    EXPECT_NE(g.AngleViewCache(), nullptr);
    g.SetOrientation(dgdRadial);
    EXPECT_EQ(g.AngleViewCache(), nullptr);

    TQzpGradientEx source, target;
    source.SetOrientation(dgdAngle);
    target.Assign(source);
    EXPECT_NE(target.AngleViewCache(), nullptr);
    target.SetOrientation(dgdAngle); // equal: nothing changes
    source.SetOrientation(dgdVertical);
    target.Assign(source);
    EXPECT_EQ(target.AngleViewCache(), nullptr);
}

TEST(QzpGradientEx, AssignCopiesSettingsWithOneChange)
{
    TQzpGradientEx source, target;
    source.SetOrientation(dgdAngle);
    source.SetAngleDegree(120);
    source.SetBalance(30);
    source.SetBalanceMode(bmReverse);
    source.SetMaxDegrade(12);
    source.SetSpeedPercent(70);
    source.SetColorFrom(0x010203);
    source.SetColorTo(0x040506);
    source.AngleClipRect = true;
    QImage image = SentinelImage(40, 30);
    {
        TCanvas canvas(&image);
        source.Draw(canvas, {0, 0, 40, 30});
    }
    // 50 is the diagonal of the 40x30 rect (3-4-5), the size the angle picture is drawn at.
    ASSERT_EQ(source.AngleViewCache()->width(), 50);

    int changes = 0;
    target.OnChange = [&](TPersistent *) { ++changes; };
    // Assign copies every setting with a single notification. It leaves AngleClipRect unset and
    // gives the target its own empty cache, marked modified so the target redraws on its next
    // draw.
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.Orientation(), dgdAngle);
    EXPECT_EQ(target.AngleDegree(), 120);
    EXPECT_EQ(target.Balance(), 30);
    EXPECT_EQ(target.BalanceMode(), bmReverse);
    EXPECT_EQ(target.MaxDegrade(), 12);
    EXPECT_EQ(target.SpeedPercent(), 70);
    EXPECT_EQ(target.ColorFrom(), 0x010203u);
    EXPECT_EQ(target.ColorTo(), 0x040506u);
    EXPECT_FALSE(target.AngleClipRect);
    EXPECT_TRUE(target.AngleViewModified());
    EXPECT_NE(target.AngleViewCache(), source.AngleViewCache());
    EXPECT_TRUE(target.AngleViewCache()->isNull());

    // Inside an update the notification from Assign is held back until EndUpdate.
    target.BeginUpdate();
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    target.EndUpdate();
    EXPECT_EQ(changes, 2);
}

TEST(QzpGradientEx, AngleDrawsReuseTheCachedPicture)
{
    TQzpGradientEx g;
    g.SetOrientation(dgdAngle);
    g.SetColorFrom(GrayColor(0));
    g.SetColorTo(GrayColor(200));
    QImage image = SentinelImage(200, 40);
    TCanvas canvas(&image);
    g.Draw(canvas, {0, 0, 60, 40});
    EXPECT_FALSE(g.AngleViewModified());
    // The second draw, in another place of the same size, must reuse the cached picture, so the
    // cache key is unchanged and the pixels are copied exactly.
    const qint64 key = g.AngleViewCache()->cacheKey();
    g.Draw(canvas, {100, 0, 160, 40});
    EXPECT_EQ(g.AngleViewCache()->cacheKey(), key);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(PixelAt(image, x + 100, y), PixelAt(image, x, y)) << x << "," << y;
    // The columns between the two rects stay as sentinel, so each draw is clipped to its rect.
    for (int x = 60; x < 100; ++x)
        EXPECT_EQ(PixelAt(image, x, 20), SentinelColor) << x;

    // Changing a colour must rebuild the cache; the result is compared with a fresh gradient drawn
    // in the same rect.
    g.SetColorTo(GrayColor(100));
    g.Draw(canvas, {100, 0, 160, 40});
    TQzpGradientEx fresh;
    fresh.SetOrientation(dgdAngle);
    fresh.SetColorFrom(GrayColor(0));
    fresh.SetColorTo(GrayColor(100));
    QImage expected = SentinelImage(200, 40);
    {
        TCanvas other(&expected);
        fresh.Draw(other, {100, 0, 160, 40});
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < 160; ++x)
            ASSERT_EQ(PixelAt(image, x, y), PixelAt(expected, x, y)) << x << "," << y;
}

TEST(QzpGradientEx, EqualColoursPaintOneFill)
{
    TQzpGradientEx g;
    g.SetColorFrom(GrayColor(77));
    g.SetColorTo(GrayColor(77));
    for (const auto o : {dgdVertical, dgdAngle, dgdRadial}) {
        g.SetOrientation(o);
        QImage image = SentinelImage(20, 10);
        TCanvas canvas(&image);
        g.Draw(canvas, {0, 0, 20, 10});
        // With equal colours, every pixel of the 20x10 image must have exactly the fill colour in
        // every orientation.
        for (const QPoint &p : ChangedPixels(image, GrayColor(77)))
            ADD_FAILURE() << o << " " << p.x() << "," << p.y();
    }
}

TEST(QzpFocusRectParams, EverySettingAndPenChangeNotifies)
{
    TQzpFocusRectParams f;
    EXPECT_EQ(f.Spacing(), 2);
    EXPECT_EQ(f.FocusType(), frtNone);
    int changes = 0;
    f.OnChange = [&](TPersistent *sender) {
        EXPECT_EQ(sender, &f);
        ++changes;
    };
    // Unlike the gradient's setters, these notify even when the value is unchanged: two equal sets
    // give two changes.
    f.SetSpacing(2);
    f.SetFocusType(frtNone);
    EXPECT_EQ(changes, 2);
    f.Pen().SetColor(0x00FF00);
    EXPECT_EQ(changes, 3);
    TPen pen;
    pen.SetWidth(2);
    // SetPen copies the given pen's settings and notifies once.
    f.SetPen(pen);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(f.Pen().Width(), 2);
}

TEST(QzpControlBoundLabel, NamedSubLabelAndGrowsWithItsCaption)
{
    QWidget owner;
    owner.setObjectName("edName");
    TQzpControlBoundLabel label(&owner);
    // A label created for an owner is named SubLabel and takes the owner's object name as its
    // caption; an explicit name overrides the default.
    EXPECT_EQ(label.objectName(), "SubLabel");
    EXPECT_EQ(label.Caption(), "edName");
    EXPECT_EQ(TQzpControlBoundLabel(nullptr, "lblOther").objectName(), "lblOther");

    label.move(30, 40);
    int adjusted = 0;
    label.OnAdjustBounds = [&](QObject *sender) {
        EXPECT_EQ(sender, &label);
        ++adjusted;
    };
    const int before = label.width();
    // A longer caption makes the label wider, keeps its top-left corner and fires OnAdjustBounds
    // exactly once.
    label.SetCaption("A much longer caption than the owner's name");
    EXPECT_GT(label.width(), before);
    EXPECT_EQ(adjusted, 1);
    EXPECT_EQ(label.pos(), QPoint(30, 40));

    QFont big = label.font();
    big.setPointSize(big.pointSize() * 2);
    const int narrow = label.width();
    // A bigger font also resizes the label and notifies.
    label.setFont(big);
    EXPECT_GT(label.width(), narrow);
    EXPECT_EQ(adjusted, 2);

    // SetWidth and SetHeight set the size directly, without autosizing it back.
    label.SetWidth(17);
    label.SetHeight(9);
    EXPECT_EQ(label.geometry(), QRect(30, 40, 17, 9));
}
