#include "foundation/Math.h"

#include <cmath>
#include <limits>

namespace kelvara
{

qint64 RoundHalfEven(double X)
{
    if (std::isnan(X))
        return 0;
    const double r = std::nearbyint(X);
    // 2^63 is exact in double; anything at or above it would not fit (converting it is UB).
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit)
        return std::numeric_limits<qint64>::max();
    if (r < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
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
    if (Total == 0.0)
        return 0.0;
    return Value * 100.0 / Total;
}

} // namespace kelvara
