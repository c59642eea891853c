/*
 * Reads the steady clock in milliseconds for the timestamps, the deadline and the start/end
 * stopwatch.
 */
#include "foundation/TimeLogger.h"

#include <chrono>

namespace kelvara
{

std::int64_t GetTimeMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TDeadline::TDeadline(std::int64_t fromNowMs)
    : FAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(fromNowMs))
{
}

std::int64_t TDeadline::LeftMs() const
{
    using namespace std::chrono;
    // ceil rounds toward positive: 0.4 ms left gives 1, and 0.4 ms past gives 0.
    return ceil<milliseconds>(FAt - steady_clock::now()).count();
}

TClassTimeLogger::TClassTimeLogger() : StartMs(GetTimeMs()), StartMs_2(StartMs) {}

void TClassTimeLogger::StartLog()
{
    StartMs = GetTimeMs();
}

void TClassTimeLogger::EndLog()
{
    EndMs = GetTimeMs();
}

} // namespace kelvara
