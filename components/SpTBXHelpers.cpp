/*
 * Reads and writes spin-box values as 64-bit whole numbers. Writes are clamped to the box's own
 * range, and the double overloads round both the value and the bounds half to even.
 */
#include "components/SpTBXHelpers.h"

#include "foundation/Math.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace kelvara
{

qint64 GetSpinEditIntValue(const QSpinBox &SpinEdit)
{
    return SpinEdit.value();
}

qint64 GetSpinEditIntValue(const QDoubleSpinBox &SpinEdit)
{
    return RoundHalfEven(SpinEdit.value());
}

void SetSpinEditIntValue(QSpinBox &SpinEdit, qint64 Value)
{
    // After clamping, Value lies within the box's int range, so the cast keeps it unchanged.
    SpinEdit.setValue(int(ClampInt64(Value, SpinEdit.minimum(), SpinEdit.maximum())));
}

void SetSpinEditIntValue(QDoubleSpinBox &SpinEdit, qint64 Value)
{
    const qint64 v =
        ClampInt64(Value, RoundHalfEven(SpinEdit.minimum()), RoundHalfEven(SpinEdit.maximum()));
    SpinEdit.setValue(double(v));
}

} // namespace kelvara
