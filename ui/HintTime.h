#pragma once
// How long the program's hints stay: every widget's tool tip, in every window, is shown for
// HintHidePause unless the widget sets a time of its own.
namespace kelvara
{

inline constexpr int HintHidePause = 10000; // ms

// Installs the rule on the application once; later calls do nothing.
void InstallHintTime();

} // namespace kelvara
