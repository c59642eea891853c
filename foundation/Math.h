#pragma once

// Clamping, rounding and percentages.

#include <QtGlobal>

namespace kelvara
{

// The program's rounding of a floating-point value to an integer: nearest, halves to even
// (std::nearbyint). Values beyond the 64-bit range give its nearest end, NaN gives 0.
qint64 RoundHalfEven(double X);

// Min when Value < Min, else the smaller of Value and Max (Min is tested first, so when Min is
// above Max values below Min give Min and all others give Max).
qint32 ClampInt(qint32 Value, qint32 Min, qint32 Max);
qint64 ClampInt64(qint64 Value, qint64 Min, qint64 Max);
// Value set to Min when below Min, else to Max when above Max.
void ClampIntVar(qint32 &Value, qint32 Min, qint32 Max);

// A * B / C from the 64-bit product, rounded to the nearest integer with halves away from zero
// (the platform's MulDiv). -1 when C is 0 or the result does not fit in 32 bits.
qint32 MulDiv(qint32 A, qint32 B, qint32 C);

double PercentOfValue(double Value, double Percent);
// Value * Percent / 100, rounded halves to even.
qint64 RoundPercentOfValue(qint32 Value, double Percent);
// Value * 100 / Total; 0 when Total is 0.
double CalcPercentage(double Value, double Total);

} // namespace kelvara
