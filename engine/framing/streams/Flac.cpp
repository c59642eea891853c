#include "engine/framing/streams/Streams.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/streams/StreamParts.h"

#include <algorithm>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

struct TFlacInfo {
    int MaxBlock = 0;
    std::int64_t MaxFrame = 0;
    int Rate = 0;
    std::int64_t Samples = 0; // 0: not declared (written to a pipe)
};

// A frame header at p with its CRC-8: the frame's first sample and its number of samples.
bool ParseFlacFrame(const u8 *p, std::int64_t n, const TFlacInfo &info, std::int64_t *first,
                    int *samples)
{
    if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8)
        return false;
    const int blockCode = p[2] >> 4;
    const int rateCode = p[2] & 0xF;
    if (blockCode == 0 || rateCode == 15 || (p[3] >> 4) > 10 || ((p[3] >> 1) & 7) == 3 ||
        (p[3] & 1))
        return false;
    // The frame or sample number, UTF-8 coded.
    int ones = 0;
    while (ones < 8 && (p[4] & (0x80 >> ones)))
        ++ones;
    if (ones == 1 || ones == 8)
        return false;
    const int more = ones ? ones - 1 : 0;
    std::uint64_t number = ones ? p[4] & (0x7F >> ones) : p[4];
    std::int64_t i = 5;
    for (int k = 0; k < more; ++k, ++i) {
        if (i >= n || (p[i] & 0xC0) != 0x80)
            return false;
        number = (number << 6) | (p[i] & 0x3F);
    }
    int block = 0;
    if (blockCode == 1)
        block = 192;
    else if (blockCode <= 5)
        block = 576 << (blockCode - 2);
    else if (blockCode >= 8)
        block = 256 << (blockCode - 8);
    const int extraBlock = blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    const int extraRate = rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    if (i + extraBlock + extraRate >= n)
        return false;
    if (blockCode == 6)
        block = p[i] + 1;
    else if (blockCode == 7)
        block = ((p[i] << 8) | p[i + 1]) + 1;
    i += extraBlock + extraRate;
    if (Crc8(p, i) != p[i])
        return false;
    const bool variable = p[1] & 1;
    *first = variable ? std::int64_t(number) : std::int64_t(number) * info.MaxBlock;
    *samples = block;
    return true;
}

} // namespace

TProbe MatchesFlac(const QByteArray &head, const QString &suffix)
{
    const std::int64_t at = SkipId3v2(head);
    if (at + 4 <= head.size())
        return ProbeIf(head.mid(at, 4) == "fLaC", TProbe::BySignature);
    return ProbeIf(at > 0 && suffix == u"flac", TProbe::ByName);
}

TFraming JudgeFlac(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const std::int64_t start = SkipId3v2(r);
    if (start < 0)
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    if (r.Read(start, 4) != "fLaC")
        return {};
    // The metadata blocks, STREAMINFO first.
    TFlacInfo info;
    std::int64_t pos = start + 4;
    for (bool last = false; !last;) {
        TFramingCursor h(r, pos, 4);
        if (!h.Has(4))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const std::uint8_t kind = h.Byte();
        last = kind & 0x80;
        const std::int64_t length = std::int64_t(h.Be(3));
        if (pos + 4 + length > size)
            return CutVerdict(TFramingCut::DeclaredPastEnd, pos);
        if ((kind & 0x7F) == 0 && length >= 34) {
            // The block fits the size the walk was given; a read that still comes back short
            // (the file shrank, a read failed) ends the walk as a short header does.
            TFramingCursor si(r, pos + 4, 34);
            // After the least block size the largest; after the least frame size the
            // largest; then the rate's 20 bits, the channels' 3, the sample size's 5 and the
            // sample count's 36.
            info.MaxBlock = int(si.Skip(2).Be(2));
            info.MaxFrame = std::int64_t(si.Skip(3).Be(3));
            const std::uint64_t counts = si.Be(8);
            info.Rate = int(counts >> 44);
            info.Samples = std::int64_t(counts & 0xFFFFFFFFFull);
            if (si.Failed())
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        }
        pos += 4 + length;
    }
    const std::int64_t frames = pos;
    const std::int64_t end = TagsStart(r, frames, size);
    if (end == frames) {
        if (info.Samples > 0)
            return CutVerdict(TFramingCut::EndsBeforeDeclared, frames);
        return WholeVerdict(size);
    }

    // Where the end shows no frame, the sample count STREAMINFO declares still holds the
    // conversion to its length.
    TFraming unknown;
    if (info.Samples > 0 && info.Rate > 0)
        unknown.StreamSeconds = {double(info.Samples) / info.Rate};
    // The last frame: the latest frame header whose CRC-16 ends at the audio's end.
    const std::int64_t span =
        std::min(end - frames, std::max<std::int64_t>(PageWindow, 2 * info.MaxFrame + 64));
    const std::int64_t base = end - span;
    const QByteArray w = r.Read(base, span);
    if (w.size() != span || span < 2)
        return unknown;
    // The bytes one by one: the search back for a frame header, its bit fields and the CRCs.
    const u8 *b = BytesOf(w);
    const std::uint16_t stored = std::uint16_t(TFramingCursor(w).Seek(span - 2).Be(2));
    std::int64_t lastHeader = -1;
    int tried = 0;
    for (std::int64_t i = span - 2; i >= 0 && tried < 64; --i) {
        std::int64_t first = 0;
        int samples = 0;
        if (b[i] != 0xFF || !ParseFlacFrame(b + i, span - i, info, &first, &samples))
            continue;
        if (info.MaxFrame > 0 && span - i > info.MaxFrame)
            break;
        ++tried;
        if (lastHeader < 0)
            lastHeader = i;
        if (Crc16(b + i, span - i - 2) != stored)
            continue;
        if (info.Samples > 0 && first + samples < info.Samples)
            return CutVerdict(TFramingCut::EndsBeforeDeclared, end);
        TFraming f = WholeVerdict(size);
        if (info.Samples > 0 && info.Rate > 0)
            f.StreamSeconds = {double(info.Samples) / info.Rate};
        return f;
    }
    if (lastHeader < 0)
        return unknown;
    return CutVerdict(TFramingCut::EndsInsideLastUnit, base + lastHeader);
}

} // namespace kelvara
