#pragma once
// The Metadata panel's year and genre lists and its comment keep colours of their own for each
// state; disabled, they take the ground the active style gives fields that take no input (the
// button face under Windows), again after each style switch.
namespace kelvara
{

class TQzpComboBox;
class TQzpMemo;

void KeepStyleDisabledGround(TQzpComboBox &Combo);
void KeepStyleDisabledGround(TQzpMemo &Memo);

} // namespace kelvara
