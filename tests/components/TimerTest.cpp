/*
 * Drives TQzpTimer in two ways. Calling Timer() directly checks counting and the repeat-limit
 * event without waiting, and running the event loop checks restarts and a zero interval. It also
 * checks the spin-box helpers: half-to-even rounding when reading an integer, and clamping to the
 * box's range when writing one.
 */
#include <gtest/gtest.h>

#include "components/SpTBXHelpers.h"
#include "components/Timer.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTest>
#include <string>

using namespace kelvara;

namespace
{

// Records OnTimer ("T") and the limit event ("L") in order.
struct Recorder {
    explicit Recorder(TQzpTimer &timer)
    {
        timer.OnTimer = [this](QObject *) { Log += 'T'; };
        timer.OnRepeatCountLimitReached = [this](QObject *) { Log += 'L'; };
    }
    std::string Log;
};

} // namespace

TEST(QzpTimer, StartsEnabledAtOneSecondWithoutALimit)
{
    TQzpTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(timer.RepeatCountLimit(), 0u);
    EXPECT_EQ(timer.Counter(), 0u);
    EXPECT_TRUE(timer.ClearCounterOnStart());
    EXPECT_GT(timer.RemainingTime(), 0);
}

TEST(QzpTimer, CountingRules)
{
    {
        TQzpTimer timer;
        Recorder r(timer);
        for (int i = 0; i < 5; ++i)
            timer.Timer();
        EXPECT_EQ(r.Log, "TTTTT"); // no limit: never the limit event
        EXPECT_TRUE(timer.Enabled());
    }
    {
        TQzpTimer timer;
        Recorder r(timer);
        timer.SetRepeatCountLimit(3);
        timer.SetCounter(7);
        // Start clears the counter of 7 because ClearCounterOnStart is on, so three ticks are
        // needed to reach the limit of 3.
        timer.Start();
        timer.Timer();
        timer.Timer();
        EXPECT_EQ(r.Log, "TT");
        timer.Timer();
        EXPECT_EQ(r.Log, "TTTL"); // in the same tick as the third OnTimer
        EXPECT_FALSE(timer.Enabled());
        EXPECT_EQ(timer.Counter(), 3u);

        // Enabled keeps the counter: at the limit, the first tick only stops.
        timer.SetEnabled(true);
        r.Log.clear();
        timer.Timer();
        EXPECT_EQ(r.Log, "L");
        EXPECT_FALSE(timer.Enabled());

        // With clearing off, Start keeps the counter at 3 as well, so again the first tick only
        // fires the limit event and disables the timer.
        timer.SetClearCounterOnStart(false);
        timer.Start();
        r.Log.clear();
        timer.Timer();
        EXPECT_EQ(r.Log, "L");
        EXPECT_FALSE(timer.Enabled());
    }
    {
        TQzpTimer timer;
        Recorder r(timer);
        timer.SetRepeatCountLimit(1);
        // Each tick raises the limit before the limit is checked, so the counter never catches up
        // and the limit event never fires.
        timer.OnTimer = [&](QObject *sender) {
            EXPECT_EQ(sender, &timer);
            r.Log += 'T';
            timer.SetRepeatCountLimit(timer.RepeatCountLimit() + 1);
        };
        for (int i = 0; i < 3; ++i)
            timer.Timer();
        EXPECT_EQ(r.Log, "TTT"); // raising the limit keeps it going
        EXPECT_TRUE(timer.Enabled());
    }
}

TEST(QzpTimer, RestartsDebounceToOneTick)
{
    TQzpTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(50);
    timer.SetRepeatCountLimit(1);
    int ticks = 0;
    bool limit = false;
    timer.OnTimer = [&](QObject *) { ++ticks; };
    timer.OnRepeatCountLimitReached = [&](QObject *) { limit = true; };
    // Five restarts 10 ms apart each push the 50 ms tick back, so only the last one fires. The
    // limit of 1 then disables the timer.
    for (int i = 0; i < 5; ++i) {
        timer.Restart();
        QTest::qWait(10);
    }
    // The 30-second wait only guards against a hung test. The limit flag ends the wait as soon as
    // the one tick happens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return limit; }, 30000));
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(QzpTimer, IntervalZeroNeverTicks)
{
    TQzpTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](QObject *) { ++ticks; };
    timer.SetInterval(0);
    EXPECT_TRUE(timer.Enabled());
    // A zero interval stays enabled but reports no remaining time, and pumping the event loop
    // produces no ticks.
    EXPECT_EQ(timer.RemainingTime(), -1);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
}

TEST(SpTBXHelpers, RoundHalvesToEvenAndHoldToTheRange)
{
    QDoubleSpinBox spin;
    spin.setDecimals(2);
    spin.setRange(-100, 100);
    for (const auto &[value, read] :
         {std::pair{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.49, 2}, {-0.5, 0}}) {
        // Half values go to the even integer, so 2.5 and -2.5 read 2 and -2, 3.5 reads 4, and -0.5
        // reads 0.
        spin.setValue(value);
        EXPECT_EQ(GetSpinEditIntValue(spin), read) << value;
    }

    struct Case {
        double min, max;
        qint64 value, written;
    };
    // Writes are clamped to the box's range, for both the floating and the integer box. An empty
    // 0..0 range takes every value to 0.
    for (const Case &c : {Case{10, 20, 5, 10}, Case{10, 20, 25, 20}, Case{10, 20, 15, 15},
                          Case{0, 0, 12345, 0}, Case{0, 0, -7, 0}}) {
        QDoubleSpinBox d;
        d.setRange(c.min, c.max);
        SetSpinEditIntValue(d, c.value);
        EXPECT_EQ(d.value(), double(c.written)) << c.value;
        QSpinBox i;
        i.setRange(int(c.min), int(c.max));
        SetSpinEditIntValue(i, c.value);
        EXPECT_EQ(i.value(), c.written) << c.value;
        EXPECT_EQ(GetSpinEditIntValue(i), c.written);
    }
    QSpinBox wide;
    wide.setRange(0, 100);
    SetSpinEditIntValue(wide, qint64(1) << 40); // beyond int: the maximum, not a wrapped value
    EXPECT_EQ(wide.value(), 100);
}
