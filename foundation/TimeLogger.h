#pragma once
// The steady clock in milliseconds: a stopwatch for measuring how long a piece of work took,
// and deadlines for waits.

#include <chrono>
#include <cstdint>

namespace kelvara
{

// Milliseconds of a monotonic clock: differences are meaningful, the origin is not.
std::int64_t GetTimeMs();

// A time some milliseconds from now on that clock, and the whole milliseconds left until it,
// rounded up so that a wait for them never ends before it: 0 or less once it has passed.
class TDeadline
{
  public:
    explicit TDeadline(std::int64_t fromNowMs);
    std::int64_t LeftMs() const;

  private:
    std::chrono::steady_clock::time_point FAt;
};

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
