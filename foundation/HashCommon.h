#pragma once
// What a file hash reports, and the progress callback shared by the hashes.

#include <QString>
#include <cstdint>
#include <functional>

namespace kelvara
{

struct THashResultRec {
    QString StrValueUpper;       // the digest in upper-case hexadecimal
    QString StrValueLower;       // the same in lower case
    std::int32_t IntValue = 0;   // short digests only; 0 for SHA-1
    std::int64_t Int64Value = 0; // 64-bit digests only; 0 for SHA-1
    std::int64_t StreamSize = 0; // bytes to hash: the stream's size less the start offset
    std::uint32_t ElapsedTimeMs = 0;
    float SpeedMBperSec = 0;
};

// Called after every block with the share done so far (0..100) and the block's number from 1;
// returning false stops the hashing.
using THashProgress = std::function<bool(int Percent, int BlockNumber)>;

void ClearHashResultRec(THashResultRec &Result);

// MiB per second; Default when no measurable time passed.
double CalcSpeedMBperSec(std::int64_t Bytes, std::int64_t Ms, double Default);

} // namespace kelvara
