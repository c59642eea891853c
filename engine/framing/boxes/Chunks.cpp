#include "engine/framing/boxes/Chunks.h"

#include "engine/framing/reading/Cursor.h"

#include <algorithm>
#include <cmath>

namespace kelvara
{

namespace
{
// The walks live in a namespace of their own, so that their small helpers meet no others of
// the same name when sources are compiled together.
namespace chunkwalk
{

// Chunks are few in these files; a walk that meets more is given up.
constexpr int MaxChunks = 100000;

// ---- AIFF -----------------------------------------------------------------------------------

// The 80-bit extended float of COMM's sample rate.
double Extended(TFramingCursor &c)
{
    const int exponent = int(c.Be(2) & 0x7FFF);
    const std::uint64_t mantissa = c.Be(8);
    if (exponent == 0 || mantissa == 0)
        return 0;
    return std::ldexp(double(mantissa), exponent - 16383 - 63);
}

// AIFC compressions whose sample frames have the size COMM's sample size gives.
bool Uncompressed(const QByteArray &compression)
{
    for (const char *c : {"NONE", "none", "twos", "sowt", "raw ", "in24", "in32", "fl32", "FL32",
                          "fl64", "FL64", "42ni", "23ni"})
        if (compression == c)
            return true;
    return false;
}

// sox writing to a pipe takes the sound as 0x7F000000 bytes and leaves the sizes that gives:
// COMM's frames, SSND's and FORM's sizes a few bytes more.
constexpr std::uint64_t SoxSoundBytes = 0x7F000000;
bool SoxPipeSize(std::uint64_t declared, std::uint64_t available)
{
    return declared > available && declared >= SoxSoundBytes && declared < SoxSoundBytes + 0x10000;
}

TFraming Aiff(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    TFramingCursor form(r, 0, 12);
    const std::uint64_t formSize = form.Skip(4).Be(4);
    const bool aifc = form.Bytes(4) == "AIFC";
    bool formDeclared = !PlaceholderSize(formSize, std::uint64_t(size - 8));
    const std::int64_t formEnd = 8 + std::int64_t(formSize);
    const std::int64_t limit = formDeclared && formEnd < size ? formEnd : size;

    bool commSeen = false, ssndSeen = false, pcm = !aifc;
    std::uint64_t frames = 0;
    int frameBytes = 0;
    bool soxFrames = false; // COMM's frames as sox leaves them on a pipe
    double rate = 0;
    std::int64_t soundBytes = 0; // the sound data SSND holds in the file
    std::int64_t soundStart = 0;
    bool soundCut = false;
    std::int64_t pos = 12;
    for (int n = 0; pos < limit; ++n) {
        if (n == MaxChunks)
            return {};
        TFramingCursor h(r, pos, 8);
        if (!h.Has(8) || pos + 8 > limit) {
            // A pad byte or two within the declared FORM size.
            if (ssndSeen && formDeclared && formEnd <= size)
                break;
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        }
        if (!h.AtFourCharCode()) {
            if (ssndSeen && !formDeclared)
                break; // bytes after the chunks that no chunk frames
            return CutVerdict(TFramingCut::Damaged, pos);
        }
        const QByteArray id = h.Bytes(4);
        std::uint64_t chunk = h.Be(4);
        const std::int64_t start = pos + 8;
        if (id == "SSND") {
            ssndSeen = true;
            TFramingCursor offset(r, start, 8);
            // The offset counts within the chunk: one past it frames nothing.
            const std::uint64_t skip = offset.Be(4);
            if (soxFrames && SoxPipeSize(formSize, std::uint64_t(size - 8)))
                formDeclared = false;
            if (PlaceholderSize(chunk, std::uint64_t(size - start)) ||
                (soxFrames && SoxPipeSize(chunk, std::uint64_t(size - start)))) {
                // Written to a pipe: the sound runs to the end.
                chunk = std::uint64_t(limit - start);
            } else if (chunk > std::uint64_t(size - start)) {
                soundCut = true;
                chunk = std::uint64_t(size - start);
            }
            soundStart = start + std::int64_t(std::min<std::uint64_t>(chunk, 8 + skip));
            soundBytes = std::max<std::int64_t>(0, start + std::int64_t(chunk) - soundStart);
            if (soundCut)
                break;
        } else {
            if (chunk > std::uint64_t(size - start))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            if (id == "COMM") {
                commSeen = true;
                TFramingCursor c(r, start, std::min<std::int64_t>(std::int64_t(chunk), 22));
                const int channels = int(c.Be(2));
                frames = c.Be(4);
                const int bits = int(c.Be(2));
                rate = Extended(c);
                frameBytes = channels * ((bits + 7) / 8);
                soxFrames = frameBytes > 0 && frames * std::uint64_t(frameBytes) == SoxSoundBytes;
                if (aifc)
                    pcm = Uncompressed(c.Bytes(4));
            }
        }
        pos = start + std::int64_t(chunk) + std::int64_t(chunk & 1);
    }
    // The sound's start as the data's last whole sample frame, for the cut's position.
    const auto frameEnd = [&]() {
        const std::int64_t whole =
            pcm && frameBytes > 0 ? soundBytes - soundBytes % frameBytes : soundBytes;
        return soundStart + whole;
    };
    if (soundCut)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, frameEnd());
    if (formDeclared && formEnd > size)
        return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(pos, size));
    if (!commSeen || !ssndSeen)
        return CutVerdict(TFramingCut::MissingPart, std::min(pos, size));
    if (!pcm || frameBytes <= 0)
        return WholeVerdict(size);
    const bool framesDeclared = !PlaceholderSize(frames, std::uint64_t(-1) >> 1) && !soxFrames;
    if (framesDeclared && std::uint64_t(soundBytes) / std::uint64_t(frameBytes) < frames)
        return CutVerdict(TFramingCut::EndsBeforeDeclared, frameEnd());
    if (soundBytes % frameBytes && !framesDeclared)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, frameEnd());
    TFraming f = WholeVerdict(size);
    if (framesDeclared && rate > 0)
        f.StreamSeconds = {double(frames) / rate};
    // Zero samples are silence, as in a WAV's data.
    f.ZerosAllowedTo = soundStart + soundBytes;
    return f;
}

// ---- ASF ------------------------------------------------------------------------------------

const QByteArray AsfHeader = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
const QByteArray AsfData = QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");
const QByteArray AsfFileProperties = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
const QByteArray AsfStreamProperties = QByteArray::fromHex("9107dcb7b7a9cf118ee600c00c205365");

// Header objects are small; a larger one is read no further than this.
constexpr std::int64_t MaxAsfHeader = 1024 * 1024;

// Where the padding of the data packet at pos starts, by the lengths its header gives (the
// error correction data, then the length types, the property flags and the packet's length,
// sequence and padding); -1 when its header shows none.
std::int64_t AsfPaddingStart(TFramingReader &r, std::int64_t pos, std::uint64_t packetSize)
{
    TFramingCursor h(r, pos, 32);
    std::uint8_t flags = h.Byte();
    if (flags & 0x80) {
        h.Skip(flags & 0x0f);
        flags = h.Byte();
    }
    const auto field = [&h](int type) { return type == 3 ? h.Le(4) : h.Le(type); };
    h.Skip(1);               // the property flags
    field((flags >> 5) & 3); // the packet's length
    field((flags >> 1) & 3); // its sequence
    const std::uint64_t padding = field((flags >> 3) & 3);
    if (h.Failed() || padding == 0 || padding >= packetSize)
        return -1;
    return pos + std::int64_t(packetSize - padding);
}

TFraming Asf(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    TFramingCursor top(r, 0, 30);
    const std::uint64_t headerSize = top.Skip(16).Le(8);
    if (headerSize < 30)
        return CutVerdict(TFramingCut::Damaged, 0);
    if (headerSize > std::uint64_t(size))
        return CutVerdict(TFramingCut::EndsInsideLastUnit, 0);
    // The file properties: the file's size, the data packets' count and their one size.
    std::uint64_t fileSize = 0, packets = 0, packetSize = 0, playTime = 0, preroll = 0;
    int streams = 0;
    bool broadcast = true;
    TFramingCursor header(r, 0, std::min<std::int64_t>(std::int64_t(headerSize), MaxAsfHeader));
    for (qsizetype p = 30; p + 24 <= header.Size();) {
        const QByteArray guid = header.Seek(p).Bytes(16);
        const std::uint64_t object = header.Le(8);
        if (object < 24 || object > std::uint64_t(header.Size() - p))
            break;
        if (guid == AsfStreamProperties)
            ++streams;
        if (guid == AsfFileProperties && object >= 104) {
            // After the file's id its size; after the creation date the packets' count;
            // after the play, send and preroll times the flags.
            fileSize = header.Skip(16).Le(8);
            packets = header.Skip(8).Le(8);
            playTime = header.Le(8); // in 100 ns, the preroll's milliseconds in it
            preroll = header.Skip(8).Le(8);
            broadcast = header.Le(4) & 1;
            const std::uint64_t minPacket = header.Le(4);
            if (minPacket == header.Le(4))
                packetSize = minPacket;
        }
        p += qsizetype(object);
    }
    std::int64_t pos = std::int64_t(headerSize);
    bool dataSeen = false;
    std::int64_t paddedFrom = -1;
    for (int n = 0; pos < size; ++n) {
        if (n == MaxChunks)
            return {};
        TFramingCursor h(r, pos, 50);
        if (!h.Has(24))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const QByteArray guid = h.Bytes(16);
        const std::uint64_t object = h.Le(8);
        if (guid == AsfData) {
            dataSeen = true;
            // Written to a pipe (broadcast): the data object's size and count declare nothing,
            // and whole packets run to the end.
            if (broadcast && (object <= 50 || object > std::uint64_t(size - pos))) {
                if (h.Size() < 50)
                    return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
                const std::int64_t bytes = size - pos - 50;
                if (packetSize == 0 || bytes % std::int64_t(packetSize))
                    return {};
                return WholeVerdict(size);
            }
            if (object > std::uint64_t(size - pos))
                return CutVerdict(TFramingCut::EndsInsideLastUnit,
                                  packetSize ? pos + 50 +
                                                   (size - pos - 50) / std::int64_t(packetSize) *
                                                       std::int64_t(packetSize)
                                             : pos);
            const std::uint64_t count = h.Skip(16).Le(8); // past the file's id
            if (!broadcast && packetSize && count && object >= 50 &&
                (object - 50) / packetSize < count)
                return CutVerdict(TFramingCut::EndsBeforeDeclared, pos + std::int64_t(object));
            if (packetSize && object >= 50 + packetSize && (object - 50) % packetSize == 0)
                paddedFrom =
                    AsfPaddingStart(r, pos + std::int64_t(object - packetSize), packetSize);
        } else if (object < 24) {
            if (dataSeen)
                break; // bytes after the objects that none frames
            return CutVerdict(TFramingCut::Damaged, pos);
        } else if (object > std::uint64_t(size - pos)) {
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        }
        if (guid != AsfData)
            paddedFrom = -1; // the last unit is this object, not a packet
        pos += std::int64_t(object);
    }
    if (!dataSeen)
        return CutVerdict(TFramingCut::MissingPart, std::min(pos, size));
    if (!broadcast && fileSize > std::uint64_t(size) &&
        !PlaceholderSize(fileSize, std::uint64_t(size), 8))
        return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(pos, size));
    // Bytes after the objects (zeros appended to the file) are no unit: the units end there.
    TFraming f = WholeVerdict(std::min(pos, size));
    f.PaddedFrom = paddedFrom;
    if (!broadcast && packetSize && packets && packets <= std::uint64_t(size) / packetSize)
        f.PacketBytes = std::int64_t(packets * packetSize);
    // A file of one stream plays as long as its play time less the preroll it starts with.
    const double seconds = double(playTime) / 1e7 - double(preroll) / 1000;
    if (!broadcast && streams == 1 && seconds > 0)
        f.HeldSeconds = {seconds};
    return f;
}

// ---- RealMedia ------------------------------------------------------------------------------

// Packets are walked in pieces of this size; a data chunk larger than the cap (hours of
// sound) is judged by its chunk size alone.
constexpr std::int64_t PacketPiece = 64 * 1024;
constexpr std::int64_t MaxPacketWalk = 32 * 1024 * 1024;

enum class TPacketsEnd { Counted, AtEnd, Short, Cut, NoPacket };

// The data chunk's packets from p on, count of them (0: as many as there are, to the end or
// to the next chunk); p is left after the last whole packet.
TPacketsEnd WalkRmPackets(TFramingReader &r, std::int64_t *p, std::uint64_t count)
{
    const std::int64_t size = r.Size();
    TFramingCursor piece;
    std::int64_t pieceAt = 0;
    for (std::uint64_t i = 0; count == 0 || i < count; ++i) {
        if (*p == size)
            return count ? TPacketsEnd::Short : TPacketsEnd::AtEnd;
        if (*p + 12 > pieceAt + piece.Size()) {
            pieceAt = *p;
            piece = TFramingCursor(r, pieceAt, PacketPiece);
        }
        piece.Seek(qsizetype(*p - pieceAt));
        if (!piece.Has(12)) {
            // A packet's header cut short, or (where no count says more packets follow) the
            // writer's zero bytes after the last packet.
            const QByteArray rest = piece.Bytes(12);
            return count == 0 && rest.count('\0') == rest.size() ? TPacketsEnd::NoPacket
                                                                 : TPacketsEnd::Cut;
        }
        const std::uint64_t version = piece.Be(2), length = piece.Be(2);
        if (version > 1 || length < 12)
            return TPacketsEnd::NoPacket;
        if (std::int64_t(length) > size - *p)
            return TPacketsEnd::Cut;
        *p += std::int64_t(length);
    }
    return TPacketsEnd::Counted;
}

TFraming RealMedia(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    std::uint64_t indexOffset = 0;
    bool dataSeen = false;
    std::int64_t pos = 0;
    for (int n = 0; pos < size; ++n) {
        if (n == MaxChunks)
            return {};
        TFramingCursor h(r, pos, 50);
        if (!h.Has(8))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const bool named = h.AtFourCharCode();
        const QByteArray id = h.Bytes(4);
        const std::uint64_t chunk = h.Be(4);
        if (!named || chunk < 8) {
            // An index's last chunk ends the chunks with a zero next-index offset; writers
            // leave bytes after the data that no chunk frames.
            if (dataSeen)
                break;
            return CutVerdict(TFramingCut::Damaged, pos);
        }
        if (id == "DATA") {
            dataSeen = true;
            if (h.Size() < 18)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            // Its packets are counted; its size is not always right (one muxer counts the
            // chunk's header twice), so the packets' own lengths tell where it ends.
            const bool sized = !PlaceholderSize(chunk, std::uint64_t(size - pos));
            const std::uint64_t count = sized ? h.Skip(2).Be(4) : 0; // past the version
            if (sized && chunk > std::uint64_t(MaxPacketWalk)) {
                if (chunk > std::uint64_t(size - pos))
                    return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
                pos += std::int64_t(chunk);
                continue;
            }
            std::int64_t p = pos + 18;
            switch (WalkRmPackets(r, &p, count)) {
            case TPacketsEnd::Short:
                return CutVerdict(TFramingCut::EndsBeforeDeclared, p);
            case TPacketsEnd::Cut:
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            case TPacketsEnd::NoPacket:
                if (count)
                    return CutVerdict(TFramingCut::Damaged, p);
                break;
            case TPacketsEnd::Counted:
            case TPacketsEnd::AtEnd:
                break;
            }
            pos = p;
            continue;
        }
        if (chunk > std::uint64_t(size - pos))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (id == "PROP" && h.Size() >= 50)
            indexOffset = h.Seek(38).Be(4);
        pos += std::int64_t(chunk);
    }
    if (!dataSeen)
        return CutVerdict(TFramingCut::MissingPart, std::min(pos, size));
    if (indexOffset > std::uint64_t(size) && !PlaceholderSize(indexOffset, std::uint64_t(size)))
        return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(pos, size));
    return WholeVerdict(size);
}

// ---- QCP ------------------------------------------------------------------------------------

TFraming Qcp(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const std::uint64_t riffSize = TFramingCursor(r, 4, 4).Le(4);
    const bool declared = !PlaceholderSize(riffSize, std::uint64_t(size - 8));
    const std::int64_t end = 8 + std::int64_t(riffSize);
    const std::int64_t limit = declared && end < size ? end : size;
    bool dataSeen = false;
    std::int64_t pos = 12;
    for (int n = 0; pos + 1 < limit; ++n) {
        if (n == MaxChunks)
            return {};
        TFramingCursor h(r, pos, 8);
        if (!h.Has(8) || pos + 8 > limit)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (!h.AtFourCharCode())
            return CutVerdict(TFramingCut::Damaged, pos);
        const QByteArray id = h.Bytes(4);
        const std::uint64_t chunk = h.Le(4);
        if (chunk > std::uint64_t(size - pos - 8))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        dataSeen = dataSeen || id == "data";
        pos += 8 + std::int64_t(chunk) + std::int64_t(chunk & 1);
    }
    if (declared && end > size)
        return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(pos, size));
    if (!dataSeen)
        return CutVerdict(TFramingCut::MissingPart, std::min(pos, size));
    return WholeVerdict(size);
}

// ---- DTS-HD files ----------------------------------------------------------------------------

// Chunks of an 8-byte id and a 64-bit size; the stream in "STRMDATA".
TFraming DtsHd(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    bool streamSeen = false;
    std::int64_t pos = 0;
    for (int n = 0; pos < size; ++n) {
        if (n == MaxChunks)
            return {};
        TFramingCursor h(r, pos, 16);
        if (!h.Has(16))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const bool named = h.AtFourCharCode() && h.Skip(4).AtFourCharCode();
        const QByteArray id = h.Seek(0).Bytes(8);
        const std::uint64_t chunk = h.Be(8);
        if (!named)
            return CutVerdict(TFramingCut::Damaged, pos);
        if (chunk > std::uint64_t(size - pos - 16))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        streamSeen = streamSeen || id == "STRMDATA";
        pos += 16 + std::int64_t(chunk);
    }
    if (!streamSeen)
        return CutVerdict(TFramingCut::MissingPart, size);
    return WholeVerdict(size);
}

// ---- AMV ------------------------------------------------------------------------------------

// Its RIFF and list sizes are all 0; every writer ends the file with its end mark.
TFraming Amv(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    if (size >= 20 && TFramingCursor(r, size - 8, 8).Bytes(8) == "AMV_END_")
        return WholeVerdict(size);
    return CutVerdict(TFramingCut::NoEndOfStream, size);
}

} // namespace chunkwalk
} // namespace

TProbe MatchesAiff(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 12 && head.startsWith("FORM") &&
                       (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"),
                   TProbe::BySignature);
}

TFraming JudgeAiff(TFramingReader &reader)
{
    return chunkwalk::Aiff(reader);
}

TProbe MatchesAsf(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith(chunkwalk::AsfHeader), TProbe::BySignature);
}

TFraming JudgeAsf(TFramingReader &reader)
{
    return chunkwalk::Asf(reader);
}

TProbe MatchesRealMedia(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 8 && head.startsWith(".RMF"), TProbe::BySignature);
}

TFraming JudgeRealMedia(TFramingReader &reader)
{
    return chunkwalk::RealMedia(reader);
}

TProbe MatchesQcp(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "QLCM",
                   TProbe::BySignature);
}

TFraming JudgeQcp(TFramingReader &reader)
{
    return chunkwalk::Qcp(reader);
}

TProbe MatchesDtsHd(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("DTSHDHDR"), TProbe::BySignature);
}

TFraming JudgeDtsHd(TFramingReader &reader)
{
    return chunkwalk::DtsHd(reader);
}

TProbe MatchesAmv(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "AMV ",
                   TProbe::BySignature);
}

TFraming JudgeAmv(TFramingReader &reader)
{
    return chunkwalk::Amv(reader);
}

} // namespace kelvara
