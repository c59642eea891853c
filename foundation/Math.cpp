/*
 * Integer helpers written so that out-of-range inputs give defined results instead of overflow.
 */
#include "foundation/Math.h"

#include <cmath>
#include <limits>

namespace kelvara
{

qint64 RoundHalfEven(double X)
{
    if (std::isnan(X))
        return 0;
    // Under the default rounding mode, halves go to even: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(X);
    // 2^63 is exact in double; anything at or above it would not fit (converting it is UB).
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself is exact and fits, so it passes through to the cast below.
    if (r < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

qint32 MulDiv(qint32 A, qint32 B, qint32 C)
{
    if (C == 0)
        return -1;
    const qint64 product = qint64(A) * qint64(B);
    const bool negative = (product < 0) != (C < 0);
    // Unsigned magnitudes: 2 * |product| reaches 2^63, one past qint64.
    const quint64 p = product < 0 ? quint64(0) - quint64(product) : quint64(product);
    const quint64 c = C < 0 ? quint64(0) - quint64(qint64(C)) : quint64(C);
    // (2p + c) / (2c) is p/c plus one half, floored, taken on magnitudes, so halves go away from
    // zero: 5*1/2 gives 3 and -5*1/2 gives -3.
    const quint64 q = (2 * p + c) / (2 * c);
    // The negative side allows one more, 2^31, which becomes the 32-bit minimum.
    if (q > (negative ? quint64(1) << 31 : (quint64(1) << 31) - 1))
        return -1;
    return negative ? qint32(-qint64(q)) : qint32(q);
}

qint32 ClampInt(qint32 Value, qint32 Min, qint32 Max)
{
    if (Value < Min)
        return Min;
    return Value < Max ? Value : Max;
}

qint64 ClampInt64(qint64 Value, qint64 Min, qint64 Max)
{
    if (Value < Min)
        return Min;
    return Value < Max ? Value : Max;
}

void ClampIntVar(qint32 &Value, qint32 Min, qint32 Max)
{
    if (Value < Min)
        Value = Min;
    else if (Value > Max)
        Value = Max;
}

double PercentOfValue(double Value, double Percent)
{
    return Value * Percent / 100.0;
}

qint64 RoundPercentOfValue(qint32 Value, double Percent)
{
    return RoundHalfEven(static_cast<double>(Value) * Percent / 100.0);
}

double CalcPercentage(double Value, double Total)
{
    // A zero Total gives 0 rather than dividing by zero.
    if (Total == 0.0)
        return 0.0;
    return Value * 100.0 / Total;
}

} // namespace kelvara
