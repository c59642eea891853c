#include "engine/framing/boxes/EndWalks.h"

#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

namespace
{
namespace endwalk
{

// The piece at the end of [from, to), held as the reader's window, and where it starts.
struct TPiece {
    QByteArray Bytes;
    std::int64_t At = 0;
};

// The largest piece searched: units larger than a quarter of it (a raw video frame of many MB)
// leave the file one whose end cannot be told.
constexpr std::int64_t MaxEndPiece = 16 * 1024 * 1024;

// What find gives for the piece at the end, the piece taken four times larger while find gives
// nothing and the piece is not yet the whole range or MaxEndPiece.
template <typename TPlace, typename TFind>
std::optional<TPlace> Search(TFramingReader &reader, std::int64_t from, std::int64_t to, TFind find)
{
    for (std::int64_t bytes = EndPieceBytes(reader.Size());; bytes *= 4) {
        TPiece piece;
        piece.At = std::max(from, to - std::min(bytes, MaxEndPiece));
        piece.Bytes = reader.Hold(piece.At, to - piece.At);
        if (piece.Bytes.size() != to - piece.At)
            return std::nullopt;
        if (const std::optional<TPlace> place = find(piece))
            return place;
        if (piece.At == from || bytes >= MaxEndPiece)
            return std::nullopt;
    }
}

// ---- FLV --------------------------------------------------------------------------------------

constexpr qsizetype FlvTagHeader = 11;

// The searches below look at every place of a piece of many MB: each takes one cursor over the
// piece and moves it to the place it tries, rather than a cursor a place.

// An FLV tag's header at i of c's piece: audio, video or script data, of stream 0.
bool FlvHeaderAt(TFramingCursor &c, qsizetype i)
{
    if (i < 0 || i + FlvTagHeader > c.Size())
        return false;
    const std::uint8_t flags = c.Seek(i).Byte();
    const std::uint64_t stream = c.Skip(3 + 4).Be(3); // past the data size and the time
    const int type = flags & 0x1F;
    return (flags & 0xC0) == 0 && (type == 8 || type == 9 || type == 18) && stream == 0;
}

// Where the tag at i ends with its trailing size, when that size is its own; -1 when not.
qsizetype FlvTagEnd(TFramingCursor &c, qsizetype i)
{
    if (!FlvHeaderAt(c, i))
        return -1;
    const qsizetype data = qsizetype(c.Seek(i + 1).Be(3));
    const qsizetype end = i + FlvTagHeader + data;
    if (end + 4 > c.Size() || c.Seek(end).Be(4) != std::uint64_t(FlvTagHeader + data))
        return -1;
    return end + 4;
}

std::optional<std::int64_t> FlvTag(const TPiece &piece)
{
    TFramingCursor c(piece.Bytes);
    const qsizetype size = c.Size();
    // Back from the end by each tag's trailing size: two tags that meet it show the end whole.
    qsizetype earliest = -1;
    int tags = 0;
    for (qsizetype end = size; end >= 4 + FlvTagHeader;) {
        const std::uint64_t before = c.Seek(end - 4).Be(4);
        if (before < std::uint64_t(FlvTagHeader) || before > std::uint64_t(end - 4))
            break;
        const qsizetype tag = end - 4 - qsizetype(before);
        if (FlvTagEnd(c, tag) != end)
            break;
        earliest = tag;
        ++tags;
        end = tag;
    }
    if (tags >= 2)
        return piece.At + earliest;
    // A cut end (a last tag short, zeros, its last size left out): the first tag in the piece
    // that another follows, or that ends the file.
    for (qsizetype i = 0; i + FlvTagHeader <= size; ++i) {
        const qsizetype next = FlvTagEnd(c, i);
        if (next < 0)
            continue;
        // The next one may be cut, or the last without its trailing size.
        if (next == size || size - next < FlvTagHeader || FlvHeaderAt(c, next))
            return piece.At + i;
    }
    return std::nullopt;
}

// ---- AVI --------------------------------------------------------------------------------------

// Whether the next two bytes are decimal digits: a stream's number.
bool TwoDigits(TFramingCursor &c)
{
    const std::uint8_t tens = c.Byte();
    const std::uint8_t ones = c.Byte();
    return tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9';
}

// A stream's data chunk at i of c's piece: its number, then what it holds.
bool StreamChunkAt(TFramingCursor &c, qsizetype i)
{
    if (i < 0 || i + 8 > c.Size() || !TwoDigits(c.Seek(i)))
        return false;
    const QByteArray kind = c.Bytes(2);
    return kind == "wb" || kind == "dc" || kind == "db" || kind == "pc" || kind == "tx";
}

// Any chunk a "movi" list holds or that follows it.
bool MoviChunkAt(TFramingCursor &c, qsizetype i)
{
    if (StreamChunkAt(c, i))
        return true;
    if (!FourCharCode(c.Piece(), i))
        return false;
    const QByteArray id = c.Seek(i).Bytes(4);
    return (id.startsWith("ix") && TwoDigits(c.Seek(i + 2))) || id == "JUNK" || id == "idx1" ||
           id == "LIST" || id == "RIFF";
}

std::optional<std::int64_t> AviChunk(const TPiece &piece)
{
    TFramingCursor c(piece.Bytes);
    const qsizetype size = c.Size();
    // Chunks start at even places of the file.
    for (qsizetype i = (piece.At & 1) ? 1 : 0; i + 8 <= size; i += 2) {
        if (!StreamChunkAt(c, i))
            continue;
        const std::uint64_t chunk = c.Seek(i + 4).Le(4); // the size, after the name
        if (chunk > std::uint64_t(size - i - 8))
            continue;
        const qsizetype next = i + 8 + qsizetype(chunk) + qsizetype(chunk & 1);
        // The next one may be cut, even in its header.
        if (next >= size || size - next < 8 || MoviChunkAt(c, next))
            return piece.At + i;
    }
    return std::nullopt;
}

// ---- Matroska ---------------------------------------------------------------------------------

constexpr std::uint32_t IdCluster = 0x1F43B675;

struct TElementHead {
    bool Ok = false;
    std::uint32_t Id = 0;
    std::uint64_t Size = 0;
    bool UnknownSize = false;
    qsizetype Bytes = 0; // the header's
};

TElementHead HeadAt(const QByteArray &b, qsizetype i)
{
    TElementHead h;
    TFramingCursor c(b);
    c.Seek(i);
    const int idLength = c.EbmlLength();
    if (idLength == 0 || idLength > 4)
        return h;
    h.Id = c.EbmlId();
    const int sizeLength = c.EbmlLength();
    if (sizeLength == 0)
        return h;
    h.Size = c.EbmlSize(h.UnknownSize);
    h.Bytes = idLength + sizeLength;
    h.Ok = !c.Failed();
    return h;
}

// What follows the last cluster in a segment, or a segment in a chain.
bool AfterClusters(std::uint32_t id)
{
    switch (id) {
    case IdCluster:
    case 0x1C53BB6B: // Cues
    case 0x1254C367: // Tags
    case 0x1043A770: // Chapters
    case 0x1941A469: // Attachments
    case 0x114D9B74: // SeekHead
    case 0x1A45DFA3: // the next stream's EBML header
    case 0xEC:       // Void
        return true;
    default:
        return false;
    }
}

// Whether an element that known takes starts at i, or the piece ends there or inside a header.
template <typename TKnown> bool FollowsAt(TFramingCursor &c, qsizetype i, TKnown known)
{
    if (i == c.Size())
        return true;
    if (i > c.Size())
        return false;
    const TElementHead h = HeadAt(c.Piece(), i);
    if (h.Ok)
        return known(h.Id);
    return c.Size() - i < 12 && c.Seek(i).Byte() != 0;
}

// A whole block at i of c's piece: a simple block's track number (a small one, one byte), or a
// block group's block or reference first. Its end, or -1.
qsizetype BlockEnd(TFramingCursor &c, qsizetype i)
{
    const std::uint8_t id = c.Seek(i).Byte();
    if (id != 0xA3 && id != 0xA0)
        return -1;
    const TElementHead block = HeadAt(c.Piece(), i);
    if (!block.Ok || block.UnknownSize || block.Size < 4 ||
        block.Size > std::uint64_t(c.Size() - i - block.Bytes))
        return -1;
    const std::uint8_t first = c.Seek(i + block.Bytes).Byte();
    if (id == 0xA3 ? first < 0x81 || first > 0x9F : first != 0xA1 && first != 0x9B && first != 0xFB)
        return -1;
    return i + block.Bytes + qsizetype(block.Size);
}

std::optional<TMatroskaPlace> MatroskaUnit(const TPiece &piece)
{
    const QByteArray &b = piece.Bytes;
    TFramingCursor c(b);
    // A cluster: its timestamp first, then another of its elements (or its end).
    static const QByteArray clusterId("\x1F\x43\xB6\x75", 4);
    for (qsizetype i = b.indexOf(clusterId); i >= 0; i = b.indexOf(clusterId, i + 1)) {
        const TElementHead cluster = HeadAt(b, i);
        if (!cluster.Ok)
            continue;
        const qsizetype at = i + cluster.Bytes;
        const TElementHead time = HeadAt(b, at);
        if (!time.Ok || time.Id != 0xE7 || time.UnknownSize || time.Size > 8)
            continue;
        const qsizetype after = at + time.Bytes + qsizetype(time.Size);
        const bool ends = !cluster.UnknownSize && std::uint64_t(after - at) == cluster.Size;
        if (ends || FollowsAt(c, after, MatroskaClusterChild))
            return TMatroskaPlace{piece.At + i, false};
    }
    // A cluster larger than the piece: a block that more blocks follow (an ID byte inside sound
    // data seldom starts three), or that ends the piece or its cluster.
    constexpr int ChainBlocks = 3;
    for (qsizetype i = 0; i + 4 <= b.size(); ++i) {
        qsizetype end = BlockEnd(c, i);
        int blocks = 0;
        while (end >= 0 && ++blocks < ChainBlocks) {
            const qsizetype next = BlockEnd(c, end);
            if (next < 0)
                break;
            end = next;
        }
        if (blocks == 0)
            continue;
        if (blocks >= ChainBlocks || FollowsAt(c, end, AfterClusters))
            return TMatroskaPlace{piece.At + i, true};
    }
    return std::nullopt;
}

} // namespace endwalk
} // namespace

bool MatroskaClusterChild(std::uint32_t id)
{
    switch (id) {
    case 0xE7:   // Timestamp
    case 0x5854: // SilentTracks
    case 0xA7:   // Position
    case 0xAB:   // PrevSize
    case 0xA3:   // SimpleBlock
    case 0xA0:   // BlockGroup
    case 0xAF:   // EncryptedBlock
    case 0xEC:   // Void
    case 0xBF:   // CRC-32
        return true;
    default:
        return false;
    }
}

std::int64_t EndPieceBytes(std::int64_t size)
{
    return std::clamp<std::int64_t>(size / 128, 512 * 1024, 8 * 1024 * 1024);
}

std::optional<std::int64_t> FlvTagNearEnd(TFramingReader &reader, std::int64_t from,
                                          std::int64_t to)
{
    return endwalk::Search<std::int64_t>(reader, from, to, endwalk::FlvTag);
}

std::optional<std::int64_t> AviChunkNearEnd(TFramingReader &reader, std::int64_t from,
                                            std::int64_t to)
{
    return endwalk::Search<std::int64_t>(reader, from, to, endwalk::AviChunk);
}

std::optional<TMatroskaPlace> MatroskaUnitNearEnd(TFramingReader &reader, std::int64_t from,
                                                  std::int64_t to)
{
    return endwalk::Search<TMatroskaPlace>(reader, from, to, endwalk::MatroskaUnit);
}

} // namespace kelvara
