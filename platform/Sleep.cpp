/*
 * Sleeps the milliseconds asked for, resuming with the time left whenever a signal interrupts
 * nanosleep.
 */
#include "platform/Sleep.h"

#include <cerrno>
#include <ctime>

namespace kelvara::platform
{

void SleepFor(int ms)
{
    if (ms <= 0)
        return;
    // 1500 ms gives 1 s and 500000000 ns.
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace kelvara::platform
