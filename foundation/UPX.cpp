/*
 * Validates a UPX header by its magic bytes and the accepted ranges of Format and Method.
 */
#include "foundation/UPX.h"

#include <cstring>

namespace kelvara
{

bool HasUpxMagic(const TUpxHeader &Header)
{
    // The field is compared as raw bytes, so no terminating zero is expected.
    return std::memcmp(Header.UpxMagic, "UPX!", 4) == 0;
}

bool CheckUpxHeader(const TUpxHeader &Header)
{
    const int f = Header.Format;
    const int m = Header.Method;
    const bool formatOk = (f >= 1 && f <= 36) || f == 127 || (f >= 129 && f <= 138);
    return HasUpxMagic(Header) && formatOk && m >= 2 && m <= 15;
}

} // namespace kelvara
