#include "engine/framing/streams/Packets.h"

#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

namespace
{
// The walk lives in a namespace of its own, so that its small helpers meet no others of the
// same name when sources are compiled together.
namespace packetwalk
{

using u8 = unsigned char;

// Many packs of any writer (DVD packs are 2 KiB), never a large file whole.
constexpr std::int64_t EndWindow = 256 * 1024;

enum class TUnit {
    Unit,    // a pack header, a system header or a PES packet
    EndCode, // the program end code: what follows is none of the stream's
    Short,   // the start of a unit whose header the bytes do not hold
    NoUnit,  // bytes that start no unit
};

// The unit at w's offset at, and its length.
TUnit UnitAt(const QByteArray &w, qsizetype at, std::int64_t *length)
{
    TFramingCursor c(w);
    c.Seek(at);
    const qsizetype n = c.Size() - c.Pos();
    if (n < 4)
        return c.Bytes(n) == QByteArray("\0\0\1", n) ? TUnit::Short : TUnit::NoUnit;
    if (c.Be(3) != 1) // the start code's prefix
        return TUnit::NoUnit;
    const u8 code = c.Byte();
    if (code == 0xB9) {
        *length = 4;
        return TUnit::EndCode;
    }
    if (code == 0xBA) {
        if (n < 5)
            return TUnit::Short;
        const u8 marker = c.Byte();
        if ((marker & 0xC0) == 0x40) {
            if (n < 14)
                return TUnit::Short;
            *length = 14 + (c.Skip(8).Byte() & 7); // the stuffing length, past the clocks
            return TUnit::Unit;
        }
        if ((marker & 0xF0) == 0x20) {
            *length = 12;
            return TUnit::Unit;
        }
        return TUnit::NoUnit;
    }
    if (code < 0xBB)
        return TUnit::NoUnit;
    if (n < 6)
        return TUnit::Short;
    *length = 6 + std::int64_t(c.Be(2));
    return TUnit::Unit;
}

bool PackAt(const QByteArray &w, qsizetype at)
{
    std::int64_t length = 0;
    return w.size() - at >= 4 && u8(w.at(at + 3)) == 0xBA &&
           UnitAt(w, at, &length) == TUnit::Unit;
}

TFraming MpegPs(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const std::int64_t winStart = std::max<std::int64_t>(0, size - EndWindow);
    const QByteArray w = r.Read(winStart, size - winStart);
    if (w.size() != size - winStart)
        return {};
    const std::int64_t n = w.size();
    // From the window's first pack header on, units follow each other; after bytes that are
    // no unit, the walk goes on at the next pack header.
    std::int64_t p = 0;
    while (p < n && !PackAt(w, p))
        ++p;
    if (p == n)
        return {};
    std::int64_t wholeEnd = p;
    while (p < n) {
        std::int64_t length = 0;
        const TUnit u = UnitAt(w, p, &length);
        if (u == TUnit::Short || (u == TUnit::Unit && p + length > n))
            return FramingResult(TFramingVerdict::Cut, TFramingCut::EndsInsideLastUnit,
                                 winStart + p);
        if (u == TUnit::EndCode)
            return FramingResult(TFramingVerdict::Whole, TFramingCut::None, winStart + p + 4);
        if (u == TUnit::NoUnit) {
            // Bytes between packs, or after the last: search the next pack header.
            while (p < n && !PackAt(w, p))
                ++p;
            continue;
        }
        p += length;
        wholeEnd = p;
    }
    return FramingResult(TFramingVerdict::Whole, TFramingCut::None,
                         wholeEnd == n ? size : winStart + wholeEnd);
}

} // namespace packetwalk
} // namespace

TProbe MatchesMpegPs(const QByteArray &head, const QString &)
{
    return ProbeIf(packetwalk::PackAt(head, 0), TProbe::BySignature);
}

TFraming JudgeMpegPs(TFramingReader &reader)
{
    return packetwalk::MpegPs(reader);
}

} // namespace kelvara
