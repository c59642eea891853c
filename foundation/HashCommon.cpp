/*
 * Resets hash records and turns bytes and milliseconds into MiB per second: 2097152 bytes in 500
 * ms give 4.
 */
#include "foundation/HashCommon.h"

namespace kelvara
{

void ClearHashResultRec(THashResultRec &Result)
{
    Result = THashResultRec();
}

double CalcSpeedMBperSec(std::int64_t Bytes, std::int64_t Ms, double Default)
{
    const double seconds = static_cast<double>(Ms) / 1000.0;
    if (seconds > 0)
        return (static_cast<double>(Bytes) / 1024.0 / 1024.0) / seconds;
    return Default;
}

} // namespace kelvara
