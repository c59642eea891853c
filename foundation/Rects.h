#pragma once
// Plain rectangles and points with the Windows edge rules.

#include <cstdint>

namespace kelvara
{

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

constexpr std::int32_t RectWidth(const TRect &R)
{
    return R.Right - R.Left;
}
constexpr std::int32_t RectHeight(const TRect &R)
{
    return R.Bottom - R.Top;
}
// The right and bottom edges belong to the rectangle only with IncludeRightBottom.
constexpr bool PointInRect(const TPoint &P, const TRect &R, bool IncludeRightBottom)
{
    if (P.X < R.Left || P.Y < R.Top)
        return false;
    return IncludeRightBottom ? P.X <= R.Right && P.Y <= R.Bottom : P.X < R.Right && P.Y < R.Bottom;
}

} // namespace kelvara
