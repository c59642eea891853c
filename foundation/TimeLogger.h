#pragma once
// A millisecond stopwatch for measuring how long a piece of work took.

#include <cstdint>

namespace kelvara
{

// Milliseconds of a monotonic clock: differences are meaningful, the origin is not.
std::int64_t GetTimeMs();

class TClassTimeLogger
{
  public:
    TClassTimeLogger();

    void StartLog();
    void EndLog();
    std::int64_t ElapsedTimeMs() const { return EndMs - StartMs; }

    std::int64_t StartMs = 0;
    std::int64_t EndMs = 0;
    std::int64_t StartMs_2 = 0;
    std::int64_t EndMs_2 = 0;
};

} // namespace kelvara
