// Rectangles are constexpr and live in the header.
#include "foundation/Rects.h"
