/*
 * Fixes the behaviour of the integer and rounding helpers of Math.h with case tables. It covers
 * clamping that tests the minimum first, half-to-even rounding that saturates at the qint64
 * limits, percentages that give 0 for a zero whole, and MulDiv, which rounds halves away from zero
 * and gives -1 when it cannot produce a result.
 */
#include <gtest/gtest.h>

#include "foundation/Math.h"

#include <cmath>
#include <limits>

using namespace kelvara;

TEST(Math, ClampTestsMinFirst)
{
    struct Case {
        qint32 value, min, max, result;
    };
    // With Min above Max, 5 is below Min 10 and gives 10. 20 is not below 10, so the Max test
    // applies and gives 0.
    const Case cases[] = {
        {5, 0, 10, 5},  {-1, 0, 10, 0},  {11, 0, 10, 10},
        {0, 0, 10, 0},  {10, 0, 10, 10}, {5, 10, 0, 10}, // Min above Max: below Min gives Min ...
        {20, 10, 0, 0},                                  // ... everything else gives Max
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClampInt(c.value, c.min, c.max), c.result) << c.value;
        EXPECT_EQ(ClampInt64(c.value, c.min, c.max), c.result) << c.value;
    }
    // 2^40 is beyond qint32, so this checks that ClampInt64 compares at 64 bits.
    const qint64 big = qint64(1) << 40;
    EXPECT_EQ(ClampInt64(big, 0, big - 1), big - 1);

    qint32 v = -3;
    ClampIntVar(v, 0, 10);
    EXPECT_EQ(v, 0);
    v = 42;
    ClampIntVar(v, 0, 10);
    EXPECT_EQ(v, 10);
    v = 7;
    ClampIntVar(v, 0, 10);
    EXPECT_EQ(v, 7);
}

// Ties go to the even neighbour. NaN gives 0, and values beyond qint64 or infinity saturate at its
// limits.
TEST(Math, RoundingHalvesToEven)
{
    struct Case {
        double x;
        qint64 n;
    };
    const Case cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},    {-0.5, 0},
                          {-1.5, -2}, {127.5, 128}, {2.4999, 2}, {2.5001, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.x), c.n) << c.x;
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(RoundHalfEven(INFINITY), std::numeric_limits<qint64>::max());

    // RoundPercentOfValue(v, p) rounds v*p/100 the same way, for example 5*50/100 = 2.5 to 2. It
    // works in 64 bits, so 200 percent of INT32_MAX does not overflow, and a huge percent
    // saturates.
    EXPECT_EQ(RoundPercentOfValue(5, 50), 2); // 2.5 -> 2
    EXPECT_EQ(RoundPercentOfValue(7, 50), 4); // 3.5 -> 4
    EXPECT_EQ(RoundPercentOfValue(-7, 50), -4);
    EXPECT_EQ(RoundPercentOfValue(std::numeric_limits<qint32>::max(), 200),
              qint64(std::numeric_limits<qint32>::max()) * 2);
    EXPECT_EQ(RoundPercentOfValue(1000, 1e300), std::numeric_limits<qint64>::max());
}

TEST(Math, Percentages)
{
    EXPECT_DOUBLE_EQ(PercentOfValue(200, 15), 30);
    EXPECT_DOUBLE_EQ(CalcPercentage(25, 200), 12.5);
    EXPECT_DOUBLE_EQ(CalcPercentage(25, 0), 0);
    EXPECT_DOUBLE_EQ(CalcPercentage(0, 0), 0);
}

// A zero divisor and a result outside qint32, such as INT32_MAX*2/1, both give -1. The product is
// kept wider than 32 bits, so INT32_MAX*INT32_MAX/INT32_MAX and the three-minimum case come back
// exactly.
TEST(Math, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        qint32 a, b, c, result;
    };
    const Case cases[] = {
        {1, 1, 2, 1},   {-1, 1, 2, -1}, {1, -1, 2, -1}, {-1, -1, 2, 1}, {3, 1, 2, 2},
        {1, 1, 3, 0},   {2, 1, 3, 1},   {5, 2, 4, 3},   {7, 0, 3, 0},   {1, 1, 0, -1},
        {100, 200, -7, -2857}, // 2857.14 with the divisor's sign
        {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min(),
         std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min()},
        {std::numeric_limits<qint32>::max(), 2, 1, -1}, // does not fit
        {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max(),
         std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}
