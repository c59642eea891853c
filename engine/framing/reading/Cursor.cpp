#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

namespace
{

// Bytes past the piece read as zeros; the Within forms give 0 when the piece ends inside the
// field.
std::uint8_t ReadByte(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at < b.size() ? static_cast<std::uint8_t>(b.at(at)) : 0;
}

std::uint64_t ReadBe(const QByteArray &b, qsizetype at, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | ReadByte(b, at + i);
    return v;
}

std::uint64_t ReadLe(const QByteArray &b, qsizetype at, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | ReadByte(b, at + i);
    return v;
}

std::uint64_t ReadBeWithin(const QByteArray &b, qsizetype at, int n)
{
    return at >= 0 && at + n <= b.size() ? ReadBe(b, at, n) : 0;
}

std::uint64_t ReadLeWithin(const QByteArray &b, qsizetype at, int n)
{
    return at >= 0 && at + n <= b.size() ? ReadLe(b, at, n) : 0;
}

} // namespace

void TFramingCursor::Advance(qsizetype n)
{
    if (!Has(n))
        FFailed = true;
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

int TFramingCursor::EbmlLength() const
{
    if (AtEnd())
        return 0;
    const std::uint8_t first = std::uint8_t(FPiece.at(FPos));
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
    const std::uint64_t valueBits = (std::uint64_t(1) << (7 * n)) - 1;
    const std::uint64_t v = Be(n) & valueBits;
    unknown = v == valueBits;
    return v;
}

} // namespace kelvara
