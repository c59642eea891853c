#pragma once
// The calling thread's pause.

namespace kelvara::platform
{

// Sleeps ms milliseconds, however often a signal wakes the thread meanwhile.
void SleepFor(int ms);

} // namespace kelvara::platform
