#pragma once
// The header that the UPX packer leaves in a packed executable.

#include <cstdint>

namespace kelvara
{

#pragma pack(push, 1)
struct TUpxHeader {
    char UpxMagic[4]; // "UPX!"
    std::uint8_t Compressor;
    std::uint8_t Format;
    std::uint8_t Method;
    std::uint8_t Level;
    std::uint32_t u_len;
    std::uint32_t c_len;
    std::uint32_t u_adler;
    std::uint32_t c_adler;
    std::uint32_t UncompressedFileSize;
    std::uint8_t Filter1;
    std::uint8_t Filter2;
    std::uint8_t n_mru;
    std::uint8_t header_cheksum;
};

struct TPeUpxHeader {
    char UpxVersion[5]; // the packer's version text, ending at the first zero byte
    TUpxHeader Header;
};
#pragma pack(pop)

static_assert(sizeof(TUpxHeader) == 32);
static_assert(sizeof(TPeUpxHeader) == 37);

bool HasUpxMagic(const TUpxHeader &Header);
// The magic, and a format and method number the packer knows.
bool CheckUpxHeader(const TUpxHeader &Header);

} // namespace kelvara
