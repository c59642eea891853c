#include "engine/framing/streams/StreamParts.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/streams/Streams.h"

#include <algorithm>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

// The body size an ID3v2 header or footer declares in its next four 7-bit bytes; -1 when a
// byte has its high bit set (no tag's size).
std::int64_t SyncSafeSize(TFramingCursor &c)
{
    const std::uint64_t v = c.Be(4);
    if (v & 0x80808080u)
        return -1;
    return std::int64_t((v & 0x7F) | (((v >> 8) & 0x7F) << 7) | (((v >> 16) & 0x7F) << 14) |
                        (((v >> 24) & 0x7F) << 21));
}

// The size of the ID3v2 tag at the start of h (header, body and footer), 0 when none starts
// there.
std::int64_t Id3v2Size(const QByteArray &h)
{
    TFramingCursor c(h);
    if (h.size() < 10 || c.Bytes(3) != "ID3")
        return 0;
    const std::uint8_t major = c.Byte();
    const std::uint8_t revision = c.Byte();
    const std::uint8_t flags = c.Byte();
    const std::int64_t body = SyncSafeSize(c);
    if (major == 0xFF || revision == 0xFF || body < 0)
        return 0;
    return 10 + body + ((flags & 0x10) ? 10 : 0);
}

// Where the audio starts after the ID3v2 tags at the file's start, each header got by
// header(at); -1 when a tag declares more bytes than end (end < 0: the end is not known).
template <typename THeader> std::int64_t Id3v2End(THeader header, std::int64_t end)
{
    std::int64_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t n = Id3v2Size(header(at));
        if (n == 0)
            break;
        if (end >= 0 && at + n > end)
            return -1;
        at += n;
    }
    return at;
}

} // namespace

std::int64_t SkipId3v2(TFramingReader &r)
{
    return Id3v2End([&r](std::int64_t at) { return r.Read(at, 10); }, r.Size());
}

// The same in the first bytes a matcher sees: the offset after the tags (which may lie past
// the bytes seen).
std::int64_t SkipId3v2(const QByteArray &head)
{
    return Id3v2End([&head](std::int64_t at) { return head.mid(at, 10); }, -1);
}

namespace
{

// The next n bytes as a decimal number, when they are all digits.
bool Digits(TFramingCursor &c, int n, std::int64_t *value)
{
    std::int64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t digit = c.Byte();
        if (digit < '0' || digit > '9')
            return false;
        v = v * 10 + (digit - '0');
    }
    *value = v;
    return true;
}

} // namespace

// Where the trailing tags (ID3v1 and its extension, APEv2, Lyrics3, an appended ID3v2) begin:
// the end of the audio between start and end.
std::int64_t TagsStart(TFramingReader &r, std::int64_t start, std::int64_t end)
{
    for (int i = 0; i < 8 && end > start; ++i) {
        const std::int64_t tailLen = std::min<std::int64_t>(end - start, 256);
        const QByteArray tail = r.Read(end - tailLen, tailLen);
        if (tail.size() != tailLen)
            break;
        // Each tag is told by its signature at a place back from the end.
        TFramingCursor c(tail);
        const auto back = [&](std::int64_t n) -> TFramingCursor & {
            return c.Seek(qsizetype(tailLen - n));
        };
        const auto has = [&](std::int64_t n, const char *what) {
            return n <= tailLen && back(n).Bytes(qsizetype(qstrlen(what))) == what;
        };
        if (has(128, "TAG")) {
            end -= 128;
            // The extended ID3v1 tag sits right before it.
            if (end - start >= 227) {
                const QByteArray plus = r.Read(end - 227, 4);
                if (plus == "TAG+")
                    end -= 227;
            }
            continue;
        }
        if (has(32, "APETAGEX")) {
            // Past the signature and the version: the tag's size, its item count, its flags.
            const std::int64_t size = std::int64_t(back(32).Skip(8 + 4).Le(4));
            const bool header = c.Skip(4).Le(4) & 0x80000000u;
            const std::int64_t tagStart = end - size - (header ? 32 : 0);
            if (size < 32 || tagStart < start)
                break;
            end = tagStart;
            continue;
        }
        std::int64_t size = 0;
        if (has(9, "LYRICS200") && tailLen >= 15 && Digits(back(15), 6, &size)) {
            const std::int64_t tagStart = end - 15 - size;
            if (tagStart < start || r.Read(tagStart, 11) != "LYRICSBEGIN")
                break;
            end = tagStart;
            continue;
        }
        if (has(9, "LYRICSEND")) {
            // Lyrics3 v1 has no size: its start is searched within its largest size.
            const std::int64_t span = std::min<std::int64_t>(end - start, 5100 + 20);
            const QByteArray lyrics = r.Read(end - span, span);
            const qsizetype at = lyrics.lastIndexOf("LYRICSBEGIN");
            if (at < 0)
                break;
            end = end - span + at;
            continue;
        }
        if (has(10, "3DI")) {
            // A footer holds the header's fields: the tag is its body and both. Its size follows
            // "3DI", the version and the flags.
            const std::int64_t body = SyncSafeSize(back(10).Skip(3 + 2 + 1));
            if (body < 0)
                break;
            const std::int64_t tagStart = end - 20 - body;
            if (tagStart < start || r.Read(tagStart, 3) != "ID3")
                break;
            end = tagStart;
            continue;
        }
        break;
    }
    return end;
}

// Bytes a trailing tag starts with: a remainder that holds one is a tag cut short.
bool StartsAsTag(const u8 *p, std::int64_t n)
{
    for (const char *tag : {"TAG", "APETAGEX", "LYRICSBEGIN", "ID3"}) {
        const std::int64_t len = std::min<std::int64_t>(n, std::int64_t(qstrlen(tag)));
        if (len >= 3 && std::equal(tag, tag + len, p))
            return true;
    }
    return false;
}

std::int64_t AudioStart(TFramingReader &reader)
{
    return SkipId3v2(reader);
}

std::int64_t TrailingTagsStart(TFramingReader &reader, std::int64_t start, std::int64_t end)
{
    return TagsStart(reader, start, end);
}

} // namespace kelvara
