#pragma once
// What the walks of the stream containers (Streams.h) share: how much of a file they read, the
// checksums the formats carry, and where the audio lies between its tags.
#include "engine/framing/reading/Reader.h"

#include <array>

namespace kelvara
{

// How far into a file its start is searched for the first frame, and how much of its end is
// read to follow the last units: many frames or pages, never a large file whole.
inline constexpr std::int64_t StartWindow = 64 * 1024;
inline constexpr std::int64_t FrameWindow = 64 * 1024;
inline constexpr std::int64_t PageWindow = 256 * 1024;

// MSB-first CRCs of the given width (FLAC's CRC-8 and CRC-16, Ogg's CRC-32).
template <typename T, T Poly> struct TCrcTable {
    std::array<T, 256> Table{};
    constexpr TCrcTable()
    {
        constexpr int shift = 8 * sizeof(T) - 8;
        for (unsigned i = 0; i < 256; ++i) {
            T c = T(i << shift);
            for (int k = 0; k < 8; ++k)
                c = (c >> (8 * sizeof(T) - 1)) ? T((c << 1) ^ Poly) : T(c << 1);
            Table[i] = c;
        }
    }
    T operator()(const unsigned char *p, std::int64_t n, T crc = 0) const
    {
        constexpr int shift = 8 * sizeof(T) - 8;
        for (std::int64_t i = 0; i < n; ++i)
            crc = T((crc << 8) ^ Table[static_cast<unsigned char>((crc >> shift) ^ p[i])]);
        return crc;
    }
};
inline constexpr TCrcTable<std::uint8_t, 0x07> Crc8;
inline constexpr TCrcTable<std::uint16_t, 0x8005> Crc16;
inline constexpr TCrcTable<std::uint32_t, 0x04C11DB7> Crc32;

// Where the audio starts after the ID3v2 tags at the file's start; -1 when a tag declares more
// bytes than the file holds.
std::int64_t SkipId3v2(TFramingReader &r);
// The same in the first bytes a matcher sees: the offset after the tags (which may lie past
// the bytes seen).
std::int64_t SkipId3v2(const QByteArray &head);
// Where the trailing tags (ID3v1 and its extension, APEv2, Lyrics3, an appended ID3v2) begin:
// the end of the audio between start and end.
std::int64_t TagsStart(TFramingReader &r, std::int64_t start, std::int64_t end);
// Bytes a trailing tag starts with: a remainder that holds one is a tag cut short.
bool StartsAsTag(const unsigned char *p, std::int64_t n);

} // namespace kelvara
