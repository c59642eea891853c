#pragma once
// Reading and writing a spin edit's value as a whole number.
//
// Usage:
//   s.LowpassFreq = GetSpinEditIntValue(*spedAudioLowpass);
//   SetSpinEditIntValue(*spedAudioLowpass, s.LowpassFreq);   // held to the spin's range
#include <QtGlobal>

class QSpinBox;
class QDoubleSpinBox;

namespace kelvara
{

// The value rounded to the nearest whole number, halves to even.
qint64 GetSpinEditIntValue(const QSpinBox &SpinEdit);
qint64 GetSpinEditIntValue(const QDoubleSpinBox &SpinEdit);
// Value held to [minimum, maximum] (each rounded the same way, the minimum tested first), then
// written.
void SetSpinEditIntValue(QSpinBox &SpinEdit, qint64 Value);
void SetSpinEditIntValue(QDoubleSpinBox &SpinEdit, qint64 Value);

} // namespace kelvara
