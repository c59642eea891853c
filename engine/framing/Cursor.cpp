/*
 * Reads big- and little-endian integers and byte runs from one piece, moving the position past
 * each field it reads. A read that runs past the piece's end sets FFailed and leaves the position
 * at the end, so a caller can read several fields in a row and check for failure once.
 */
#include "engine/framing/Cursor.h"

#include <algorithm>

namespace kelvara
{

void TFramingCursor::Advance(qsizetype n)
{
    if (!Has(n))
        FFailed = true;
    // The position is clamped to the piece, so a later read starts at its end: with FPos 30 in a
    // 32-byte piece, Advance(4) fails and leaves FPos at 32.
    FPos = std::min(FPos + n, FPiece.size());
}

TFramingCursor &TFramingCursor::Seek(qsizetype at)
{
    if (at < 0 || at > FPiece.size())
        FFailed = true;
    FPos = std::clamp<qsizetype>(at, 0, FPiece.size());
    return *this;
}

std::uint64_t TFramingCursor::Be(int n)
{
    const std::uint64_t v = ReadBe(FPiece, FPos, n);
    Advance(n);
    return v;
}

std::uint64_t TFramingCursor::Le(int n)
{
    const std::uint64_t v = ReadLe(FPiece, FPos, n);
    Advance(n);
    return v;
}

std::uint64_t TFramingCursor::BeWithin(int n)
{
    const std::uint64_t v = ReadBeWithin(FPiece, FPos, n);
    Advance(n);
    return v;
}

std::uint64_t TFramingCursor::LeWithin(int n)
{
    const std::uint64_t v = ReadLeWithin(FPiece, FPos, n);
    Advance(n);
    return v;
}

QByteArray TFramingCursor::Bytes(qsizetype n)
{
    const QByteArray b = FPiece.mid(FPos, n);
    Advance(n);
    return b;
}

} // namespace kelvara
