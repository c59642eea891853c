#pragma once
// The wheel over a scrolled column of settings scrolls the column: a list, spin box or slider in
// it takes the wheel only while it has the keyboard focus, so rolling down the column never
// changes a setting on the way.
class QScrollArea;

namespace kelvara
{

// Applies the rule to the lists, spin boxes and sliders now inside Column's widget; none of them
// takes the focus by the wheel any more (a click or Tab gives it).
void ScrollColumnByWheel(QScrollArea &Column);

} // namespace kelvara
