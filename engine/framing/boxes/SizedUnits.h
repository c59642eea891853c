#pragma once
// What the walks of the containers framed in sized units (Boxes.h) share.
#include <cstdint>

namespace kelvara
{

// Units that hold lengths (an MP4 movie box, Matroska's Info, Tracks and Tags, FLV's
// onMetaData) are read whole only up to this size; a larger one is walked past unread.
inline constexpr std::int64_t SmallUnit = 16 * 1024 * 1024;

} // namespace kelvara
