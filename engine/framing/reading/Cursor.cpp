/*
 * The out-of-line reads of TFramingCursor: big- and little-endian integers, byte copies and EBML
 * variable-length numbers. Each reads at the current place without moving it; the public callers
 * then advance, which is where a short piece sets the error state.
 */
#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

std::uint64_t TFramingCursor::BeHere(int n) const
{
    const qsizetype whole = std::min<qsizetype>(n, FPiece.size() - FPos);
    const auto *b = reinterpret_cast<const unsigned char *>(FPiece.constData()) + FPos;
    std::uint64_t v = 0;
    for (qsizetype i = 0; i < whole; ++i)
        v = (v << 8) | b[i];
    // Missing bytes shift in as low zeros, so a 4-byte field holding only 0x12 0x34 reads
    // 0x12340000.
    for (qsizetype i = whole; i < n; ++i)
        v <<= 8; // a byte past the piece, as a zero
    return v;
}

std::uint64_t TFramingCursor::LeHere(int n) const
{
    const qsizetype whole = std::min<qsizetype>(n, FPiece.size() - FPos);
    const auto *b = reinterpret_cast<const unsigned char *>(FPiece.constData()) + FPos;
    std::uint64_t v = 0;
    // Little-endian needs no shift: the missing bytes are the high ones and stay zero.
    for (qsizetype i = whole - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

QByteArray TFramingCursor::Bytes(qsizetype n)
{
    const QByteArray b = FPiece.mid(FPos, n);
    Advance(n);
    return b;
}

int TFramingCursor::EbmlLength() const
{
    if (AtEnd())
        return 0;
    const std::uint8_t first = std::uint8_t(FPiece.at(FPos));
    // The first set bit gives the length; 0x40 gives 2.
    for (int n = 1; n <= 8; ++n)
        if (first & (0x80 >> (n - 1)))
            return n;
    return 0;
}

std::uint32_t TFramingCursor::EbmlId()
{
    const int n = EbmlLength();
    if (n == 0) {
        FFailed = true;
        return 0;
    }
    return std::uint32_t(Be(n));
}

std::uint64_t TFramingCursor::EbmlSize(bool &unknown)
{
    const int n = EbmlLength();
    unknown = false;
    if (n == 0) {
        FFailed = true;
        return 0;
    }
    // Seven value bits per byte; for n=2 this is 0x3FFF, which also drops the 0x4000 marker.
    const std::uint64_t valueBits = (std::uint64_t(1) << (7 * n)) - 1;
    const std::uint64_t v = Be(n) & valueBits;
    unknown = v == valueBits;
    return v;
}

} // namespace kelvara
