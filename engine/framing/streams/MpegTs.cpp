#include "engine/framing/streams/Streams.h"

#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

// The packet size (188, or 192 with a 4-byte time code first) and the sync byte's offset in a
// packet; 0 when the bytes are no transport stream.
int TsPacket(const QByteArray &head, int *syncAt)
{
    for (const auto &[packet, sync] : {std::pair{188, 0}, std::pair{192, 4}}) {
        bool all = head.size() > sync;
        for (int k = 0; k < 3 && all; ++k) {
            const qsizetype at = qsizetype(k) * packet + sync;
            if (at < head.size() && u8(head.at(at)) != 0x47)
                all = false;
        }
        if (all) {
            *syncAt = sync;
            return packet;
        }
    }
    return 0;
}

} // namespace

TProbe MatchesMpegTs(const QByteArray &head, const QString &)
{
    // Two packets at least, so that one byte alone does not make a transport stream.
    int sync = 0;
    const int packet = TsPacket(head, &sync);
    return ProbeIf(packet != 0 && head.size() > packet + sync, TProbe::ByFrames);
}

TFraming JudgeMpegTs(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    int sync = 0;
    const int packet = TsPacket(r.Read(0, 3 * 192), &sync);
    if (packet == 0)
        return {};
    const std::int64_t rest = size % packet;
    const std::int64_t whole = size - rest;
    const std::int64_t base = std::max<std::int64_t>(0, whole - 64 * packet);
    const QByteArray w = r.Read(base, size - base);
    if (w.size() != size - base)
        return {};
    // Every packet boundary of the last packets holds the sync byte; where they stop and none
    // follow, what is left is none of the stream's.
    std::int64_t firstMissing = -1;
    bool syncAgain = false;
    TFramingCursor c(w);
    for (c.Seek(sync); !c.AtEnd(); c.Skip(packet - 1)) {
        const std::int64_t at = c.Pos() - sync;
        const bool has = c.Byte() == 0x47;
        if (!has && firstMissing < 0)
            firstMissing = at;
        else if (has && firstMissing >= 0)
            syncAgain = true;
    }
    if (firstMissing >= 0) {
        if (syncAgain)
            return {};
        return WholeVerdict(base + firstMissing);
    }
    if (rest > 0)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, whole);
    // A whole number of packets: nothing in the stream says how many there should be.
    return WholeVerdict(size);
}

} // namespace kelvara
