#include "engine/framing/Streams.h"

#include "engine/framing/Cursor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

// How far into a file its start is searched for the first frame, and how much of its end is
// read to follow the last units: many frames or pages, never a large file whole.
constexpr std::int64_t StartWindow = 64 * 1024;
constexpr std::int64_t FrameWindow = 64 * 1024;
constexpr std::int64_t PageWindow = 256 * 1024;

// ---- checksums the formats carry ----------------------------------------------------------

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
    T operator()(const u8 *p, std::int64_t n, T crc = 0) const
    {
        constexpr int shift = 8 * sizeof(T) - 8;
        for (std::int64_t i = 0; i < n; ++i)
            crc = T((crc << 8) ^ Table[u8((crc >> shift) ^ p[i])]);
        return crc;
    }
};
constexpr TCrcTable<std::uint8_t, 0x07> Crc8;
constexpr TCrcTable<std::uint16_t, 0x8005> Crc16;
constexpr TCrcTable<std::uint32_t, 0x04C11DB7> Crc32;

// The reflected CRC-16 of the LAME tag.
std::uint16_t LameCrc(const u8 *p, std::int64_t n)
{
    std::uint16_t c = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? std::uint16_t((c >> 1) ^ 0xA001) : std::uint16_t(c >> 1);
    }
    return c;
}

// ---- tags before and after the audio ------------------------------------------------------

// The body size an ID3v2 header or footer at at declares in its four 7-bit bytes; -1 when a
// byte has its high bit set (no tag's size).
std::int64_t SyncSafeSize(const QByteArray &b, qsizetype at)
{
    const std::uint64_t v = ReadBe(b, at, 4);
    if (v & 0x80808080u)
        return -1;
    return std::int64_t((v & 0x7F) | (((v >> 8) & 0x7F) << 7) | (((v >> 16) & 0x7F) << 14) |
                        (((v >> 24) & 0x7F) << 21));
}

// The size of the ID3v2 tag at the start of h (header, body and footer), 0 when none starts
// there.
std::int64_t Id3v2Size(const QByteArray &h)
{
    const std::int64_t body = SyncSafeSize(h, 6);
    if (h.size() < 10 || !h.startsWith("ID3") || ReadByte(h, 3) == 0xFF || ReadByte(h, 4) == 0xFF ||
        body < 0)
        return 0;
    return 10 + body + ((ReadByte(h, 5) & 0x10) ? 10 : 0);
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

bool DigitsAt(const u8 *p, int n, std::int64_t *value)
{
    std::int64_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

// Where the trailing tags (ID3v1 and its extension, APEv2, Lyrics3, an appended ID3v2) begin:
// the end of the audio between start and end.
std::int64_t TagsStart(TFramingReader &r, std::int64_t start, std::int64_t end)
{
    for (int i = 0; i < 8 && end > start; ++i) {
        const std::int64_t tailLen = std::min<std::int64_t>(end - start, 256);
        const QByteArray tail = r.Read(end - tailLen, tailLen);
        if (tail.size() != tailLen)
            break;
        const u8 *t = BytesOf(tail) + tailLen; // one past the end
        const auto has = [&](std::int64_t back, const char *what) {
            const std::int64_t n = std::int64_t(qstrlen(what));
            return back <= tailLen && std::equal(what, what + n, t - back);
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
            const std::int64_t size = std::int64_t(ReadLe(tail, tailLen - 32 + 12, 4));
            const bool header = ReadLe(tail, tailLen - 32 + 20, 4) & 0x80000000u;
            const std::int64_t tagStart = end - size - (header ? 32 : 0);
            if (size < 32 || tagStart < start)
                break;
            end = tagStart;
            continue;
        }
        std::int64_t size = 0;
        if (has(9, "LYRICS200") && tailLen >= 15 && DigitsAt(t - 15, 6, &size)) {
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
            // A footer holds the header's fields: the tag is its body and both.
            const std::int64_t body = SyncSafeSize(tail, tailLen - 10 + 6);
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

// ---- frames with a sync word and a length: MPEG audio and ADTS -----------------------------

struct TFrameSyntax {
    int HeaderBytes;
    // The frame's length from the header at h, 0 when none starts there; key receives the
    // fields every frame of one stream shares.
    int (*Length)(const u8 *h, std::uint32_t *key);
};

struct TMpegHeader {
    int Version = 0; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int Layer = 0;   // 1, 2 or 3
    int Bitrate = 0; // kbit/s
    int SampleRate = 0;
    bool Mono = false;
    int Length = 0;
    int Samples = 0; // per frame
};

constexpr std::array<std::array<short, 15>, 5> MpegBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 II, III
}};

// The row of MpegBitrates for a version and layer.
int MpegBitrateTable(int version, int layer)
{
    return version == 3 ? layer - 1 : (layer == 1 ? 3 : 4);
}

int MpegFrameLength(int version, int layer, int bitrate, int sampleRate, int padding)
{
    if (layer == 1)
        return (12 * bitrate * 1000 / sampleRate + padding) * 4;
    const int coefficient = (layer == 3 && version != 3) ? 72 : 144;
    return coefficient * bitrate * 1000 / sampleRate + padding;
}

bool ParseMpeg(const u8 *h, TMpegHeader *out)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int version = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int rateIndex = h[2] >> 4;
    const int srIndex = (h[2] >> 2) & 3;
    // Free-format bit rates carry no length in their header: such a stream is not followed.
    if (version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3 ||
        (h[3] & 3) == 2)
        return false;
    TMpegHeader m;
    m.Version = version;
    m.Layer = 4 - layerBits;
    const int table = MpegBitrateTable(version, m.Layer);
    m.Bitrate = MpegBitrates[table][rateIndex];
    static constexpr int Rates[3] = {44100, 48000, 32000};
    m.SampleRate = Rates[srIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    m.Mono = (h[3] >> 6) == 3;
    m.Length = MpegFrameLength(version, m.Layer, m.Bitrate, m.SampleRate, (h[2] >> 1) & 1);
    m.Samples = m.Layer == 1 ? 384 : (m.Layer == 3 && version != 3) ? 576 : 1152;
    *out = m;
    return true;
}

int MpegLength(const u8 *h, std::uint32_t *key)
{
    TMpegHeader m;
    if (!ParseMpeg(h, &m))
        return 0;
    // Stereo and joint stereo may alternate; mono and the rate may not.
    *key = std::uint32_t(h[1] & 0x1E) | std::uint32_t((h[2] >> 2) & 3) << 5 |
           std::uint32_t(m.Mono) << 7;
    return m.Length;
}

int AdtsLength(const u8 *h, std::uint32_t *key)
{
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0)
        return 0;
    const int srIndex = (h[2] >> 2) & 0xF;
    if (srIndex > 12)
        return 0;
    const int length = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
    if (length < ((h[1] & 1) ? 7 : 9))
        return 0;
    const int channels = ((h[2] & 1) << 2) | (h[3] >> 6);
    *key = std::uint32_t(h[1] & 0x08) | std::uint32_t(h[2] >> 6) << 4 |
           std::uint32_t(srIndex) << 6 | std::uint32_t(channels) << 10;
    return length;
}

constexpr TFrameSyntax MpegSyntax{4, MpegLength};
constexpr TFrameSyntax AdtsSyntax{7, AdtsLength};

enum class TChainEnd {
    Reached, // the last frame ends where the bytes end
    Overrun, // the last frame's header declares more bytes than are left
    Break,   // bytes that are no frame of the stream
};

struct TChain {
    int Frames = 0;
    std::int64_t End = 0; // where the chain stops, in the buffer
    TChainEnd How = TChainEnd::Break;
};

TChain FollowFrames(const QByteArray &w, std::int64_t q, std::uint32_t key, const TFrameSyntax &s)
{
    const u8 *b = BytesOf(w);
    const std::int64_t n = w.size();
    TChain c;
    c.End = q;
    for (;;) {
        const std::int64_t p = c.End;
        if (p == n) {
            c.How = TChainEnd::Reached;
            return c;
        }
        if (n - p < s.HeaderBytes) {
            // A header's first bytes at the very end: the file stops inside it.
            c.How = b[p] == 0xFF ? TChainEnd::Overrun : TChainEnd::Break;
            return c;
        }
        std::uint32_t k = 0;
        const int len = s.Length(b + p, &k);
        if (len == 0 || k != key) {
            c.How = TChainEnd::Break;
            return c;
        }
        if (p + len > n) {
            c.How = TChainEnd::Overrun;
            return c;
        }
        c.End = p + len;
        ++c.Frames;
    }
}

// Follows the frames of the window w (the audio's last bytes, starting with its first frame
// when startsWithFrame) to its end: where the last whole frame ends, and whether the bytes
// end inside a frame. A chain counts from four frames on, so that bytes inside a frame that
// look like a header are not taken for one; after bytes that are no frame, the search goes on.
struct TFrameWalk {
    bool Found = false;
    bool Cut = false;
    std::int64_t WholeEnd = 0; // in the window
};

TFrameWalk WalkFrames(const QByteArray &w, bool startsWithFrame, std::uint32_t key,
                      const TFrameSyntax &s)
{
    const u8 *b = BytesOf(w);
    const std::int64_t n = w.size();
    TFrameWalk walk;
    std::int64_t pos = 0;
    while (pos < n) {
        bool accepted = false;
        TChain c;
        for (std::int64_t q = pos; q + s.HeaderBytes <= n && !accepted; ++q) {
            std::uint32_t k = 0;
            if (b[q] != 0xFF || s.Length(b + q, &k) == 0 || k != key)
                continue;
            c = FollowFrames(w, q, key, s);
            accepted = c.Frames >= 4 || (startsWithFrame && q == 0);
        }
        if (!accepted)
            break;
        walk.Found = true;
        walk.WholeEnd = c.End;
        if (c.How == TChainEnd::Reached)
            return walk;
        if (c.How == TChainEnd::Overrun) {
            walk.Cut = true;
            return walk;
        }
        pos = c.End + 1;
    }
    // What follows the last frame is no frame: a trailing tag cut short, or bytes that are not
    // the stream's (which leave it whole).
    if (walk.Found && StartsAsTag(b + walk.WholeEnd, n - walk.WholeEnd))
        walk.Cut = true;
    return walk;
}

// The first frame at or after the start of head: a header whose next frame follows it, or
// whose frame fills (or overruns) the audio.
std::int64_t FirstFrame(const QByteArray &head, std::int64_t audioBytes, const TFrameSyntax &s,
                        std::uint32_t *key)
{
    const u8 *b = BytesOf(head);
    const std::int64_t n = head.size();
    for (std::int64_t q = 0; q + s.HeaderBytes <= n; ++q) {
        if (b[q] != 0xFF)
            continue;
        const int len = s.Length(b + q, key);
        if (len == 0)
            continue;
        if (q + len >= audioBytes)
            return q;
        if (q + len + s.HeaderBytes > n)
            continue;
        std::uint32_t k = 0;
        if (s.Length(b + q + len, &k) != 0 && k == *key)
            return q;
    }
    return -1;
}

// The header in the first MPEG audio frame that counts the stream's frames and bytes.
struct TXing {
    bool Found = false;
    bool Cbr = false; // "Info": every frame has the same bit rate
    std::uint32_t Frames = 0;
    std::uint32_t Bytes = 0;
    bool HasFrames = false;
    bool HasBytes = false;
    int Delay = 0; // the encoder's delay and padding, in samples (LAME tag)
    int Padding = 0;
    bool Trusted = true; // the LAME tag's checksum agrees with the header
};

TXing ReadXing(const QByteArray &frame, const TMpegHeader &m)
{
    TXing x;
    const u8 *b = BytesOf(frame);
    const std::int64_t n = frame.size();
    const std::int64_t side = m.Version == 3 ? (m.Mono ? 17 : 32) : (m.Mono ? 9 : 17);
    std::int64_t at = 4 + side;
    if (m.Layer == 3 && at + 8 <= n && (frame.mid(at, 4) == "Xing" || frame.mid(at, 4) == "Info")) {
        x.Found = true;
        x.Cbr = frame.mid(at, 4) == "Info";
        const std::uint64_t flags = ReadBe(frame, at + 4, 4);
        std::int64_t p = at + 8;
        if ((flags & 1) && p + 4 <= n) {
            x.HasFrames = true;
            x.Frames = std::uint32_t(ReadBe(frame, p, 4));
            p += 4;
        }
        if ((flags & 2) && p + 4 <= n) {
            x.HasBytes = true;
            x.Bytes = std::uint32_t(ReadBe(frame, p, 4));
            p += 4;
        }
        p += (flags & 4) ? 100 : 0;
        p += (flags & 8) ? 4 : 0;
        // A LAME tag: an encoder's name, then delay and padding, and a checksum over the frame
        // up to it (LAME's form) or over its first 190 bytes (as other muxers compute it).
        if (p + 36 <= n && std::isalpha(b[p]) && std::isalnum(b[p + 1]) && std::isalnum(b[p + 2])) {
            x.Delay = (b[p + 21] << 4) | (b[p + 22] >> 4);
            x.Padding = ((b[p + 22] & 0xF) << 8) | b[p + 23];
            const std::uint16_t stored = std::uint16_t(ReadBe(frame, p + 34, 2));
            QByteArray first190 = frame.left(190);
            first190.resize(190, '\0');
            if (p + 36 <= 190) {
                first190[qsizetype(p + 34)] = 0;
                first190[qsizetype(p + 35)] = 0;
            }
            x.Trusted = stored == LameCrc(b, p + 34) ||
                        (p + 36 <= 190 && stored == LameCrc(BytesOf(first190), 190));
        }
        return x;
    }
    at = 4 + 32;
    if (m.Layer == 3 && at + 18 <= n && frame.mid(at, 4) == "VBRI") {
        x.Found = true;
        x.HasBytes = x.HasFrames = true;
        x.Bytes = std::uint32_t(ReadBe(frame, at + 10, 4));
        x.Frames = std::uint32_t(ReadBe(frame, at + 14, 4));
    }
    return x;
}

// Whether the header's frame count can be believed for a stream of dataBytes (the frames
// after the header's own): its checksum agrees, its frames are of a size the stream's rate
// allows, and an "Info" header's count is what the constant bit rate gives.
bool XingCountFits(const TXing &x, const TMpegHeader &m, const TMpegHeader *firstAudio,
                   std::int64_t dataBytes)
{
    if (!x.HasFrames || x.Frames == 0 || !x.Trusted)
        return false;
    const int table = MpegBitrateTable(m.Version, m.Layer);
    const double mean = double(dataBytes) / x.Frames;
    const int smallest =
        MpegFrameLength(m.Version, m.Layer, MpegBitrates[table][1], m.SampleRate, 0);
    const int largest =
        MpegFrameLength(m.Version, m.Layer, MpegBitrates[table][14], m.SampleRate, 1);
    if (mean < smallest || mean > largest)
        return false;
    if (x.Cbr && firstAudio) {
        // The mean length of frames at a constant rate, padding spread as the rate needs it:
        // a fraction of a byte off per frame would add up to many frames in a long file.
        const double coefficient = m.Layer == 1 ? 48 : (m.Layer == 3 && m.Version != 3) ? 72 : 144;
        const double frameBytes = coefficient * firstAudio->Bitrate * 1000 / m.SampleRate;
        if (std::abs(dataBytes / frameBytes - double(x.Frames)) > 2.0)
            return false;
    }
    return true;
}

TFraming JudgeFrames(TFramingReader &r, const TFrameSyntax &s, bool mpeg)
{
    const std::int64_t size = r.Size();
    const std::int64_t start = SkipId3v2(r);
    if (start < 0)
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    const std::int64_t end = TagsStart(r, start, size);
    const QByteArray head = r.Read(start, std::min<std::int64_t>(end - start, StartWindow));
    std::uint32_t key = 0;
    const std::int64_t q = FirstFrame(head, end - start, s, &key);
    if (q < 0)
        return {};
    const std::int64_t first = start + q;
    const std::int64_t winStart = std::max(first, end - FrameWindow);
    const QByteArray w = r.Read(winStart, end - winStart);
    if (w.size() != end - winStart)
        return {};
    const TFrameWalk walk = WalkFrames(w, winStart == first, key, s);
    if (!walk.Found)
        return {};
    const std::int64_t dataEnd = winStart + walk.WholeEnd;
    if (walk.Cut)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, dataEnd);
    TFraming f = WholeVerdict(dataEnd == end ? size : dataEnd);
    if (!mpeg)
        return f;

    // A Xing/Info or VBRI header counts the stream: bytes it declares past the frames show a
    // cut at a frame's end; its frame count is an exact length only when its byte count is
    // the stream's.
    TMpegHeader m;
    ParseMpeg(BytesOf(head) + q, &m);
    const QByteArray frame = head.mid(q, m.Length);
    const TXing x = ReadXing(frame, m);
    if (!x.Found || !x.HasBytes || PlaceholderSize(x.Bytes, std::uint64_t(size)))
        return f;
    const std::int64_t bytes = dataEnd - first;
    if (x.Bytes > bytes) {
        // A copy keeps the bytes after a stream's last frame and counts them in the header it
        // writes: whole when the count ends exactly where the data does, unless they end in
        // zeros, as a copy stopped in a pre-allocated file does. Its frame count then counts
        // them too, so it is no exact length.
        const std::int64_t counted = std::int64_t(x.Bytes);
        const bool countsTrailingBytes =
            dataEnd < end && (counted == end - first || counted == end - first - m.Length) &&
            r.Read(end - 1, 1) != QByteArray(1, '\0');
        if (!countsTrailingBytes)
            return CutVerdict(TFramingCut::DeclaredPastEnd, dataEnd);
        f.WholeBytes = size;
        f.CountInexact = true;
        return f;
    }
    if (x.Bytes != bytes && x.Bytes != bytes - m.Length)
        return f;
    TMpegHeader audio;
    const bool hasAudio =
        q + m.Length + 4 <= head.size() && ParseMpeg(BytesOf(head) + q + m.Length, &audio);
    if (XingCountFits(x, m, hasAudio ? &audio : nullptr, bytes - m.Length)) {
        const double samples = double(x.Frames) * m.Samples - x.Delay - x.Padding;
        if (samples > 0)
            f.StreamSeconds = {samples / m.SampleRate};
    }
    return f;
}

// ---- Ogg pages ------------------------------------------------------------------------------

struct TOggPage {
    std::uint8_t Type = 0; // 1: continued, 2: first of a stream, 4: last of a stream
    std::int64_t Granule = -1;
    std::uint32_t Serial = 0;
    int Segments = 0;
    std::int64_t Length = 0; // header, segment table and body
};

// The page whose header starts at w's offset at, when its header and segment table are in w.
bool ParseOggPage(const QByteArray &w, std::int64_t at, TOggPage *page)
{
    TFramingCursor c(w);
    c.Seek(qsizetype(at));
    if (!c.Has(27) || c.Bytes(4) != "OggS" || c.Byte() != 0) // the capture and its version
        return false;
    const std::uint8_t type = c.Byte();
    const std::int64_t granule = std::int64_t(c.Le(8));
    const std::uint32_t serial = std::uint32_t(c.Le(4));
    const int segments = c.Skip(8).Byte(); // past the sequence number and the checksum
    if (!c.Has(segments))
        return false;
    page->Type = type;
    page->Granule = granule;
    page->Serial = serial;
    page->Segments = segments;
    std::int64_t body = 0;
    for (int i = 0; i < segments; ++i)
        body += c.Byte();
    page->Length = 27 + segments + body;
    return true;
}

bool OggCrcFits(const QByteArray &w, std::int64_t at, std::int64_t length)
{
    QByteArray page = w.mid(at, length);
    std::fill(page.begin() + 22, page.begin() + 26, '\0');
    return Crc32(BytesOf(page), length) == ReadLe(w, at + 22, 4);
}

// The first whole page at or after from whose checksum fits, -1 when there is none.
std::int64_t NextOggPage(const QByteArray &w, std::int64_t from)
{
    const u8 *b = BytesOf(w);
    for (std::int64_t i = from; i + 27 <= w.size(); ++i) {
        TOggPage page;
        if (b[i] == 'O' && ParseOggPage(w, i, &page) && i + page.Length <= w.size() &&
            OggCrcFits(w, i, page.Length))
            return i;
    }
    return -1;
}

// Whether w's bytes from at on are a page's header cut short by the file's end.
bool OggHeaderCut(const QByteArray &w, std::int64_t at)
{
    const u8 *p = BytesOf(w) + at;
    const std::int64_t n = w.size() - at;
    static const char Capture[] = "OggS";
    return n > 0 && std::equal(p, p + std::min<std::int64_t>(n, 4), Capture) &&
           (n < 27 || n < 27 + p[26]);
}

struct TOggStream {
    std::uint32_t Serial = 0;
    double Rate = 0; // granules per second; 0 for codecs whose granules are not samples
    std::int64_t PreSkip = 0;
    std::int64_t MaxPacket = 0; // samples one packet can hold
    bool Started = false;       // its first page of samples was seen
    bool FromZero = false;      // and its granule shows the samples begin at 0
    std::int64_t LastGranule = -1;
    bool Ended = false; // its last page seen is marked as the stream's last
    bool Seen = false;  // a page of it was walked where its end is judged
};

void IdentifyOgg(const QByteArray &packet, TOggStream *s)
{
    const u8 *b = BytesOf(packet);
    if (packet.size() >= 16 && packet.startsWith("\x01vorbis")) {
        s->Rate = double(ReadLe(packet, 12, 4));
        s->MaxPacket = 8192;
    } else if (packet.size() >= 16 && packet.startsWith("OpusHead")) {
        s->Rate = 48000;
        s->PreSkip = std::int64_t(ReadLe(packet, 10, 2));
        s->MaxPacket = 5760;
    } else if (packet.size() >= 30 &&
               packet.startsWith("\x7F"
                                 "FLAC") &&
               packet.mid(9, 4) == "fLaC") {
        // The STREAMINFO block follows its 4-byte header; the rate is its 20 bits at 10.
        const u8 *si = b + 17;
        s->Rate = (si[10] << 12) | (si[11] << 4) | (si[12] >> 4);
        s->MaxPacket = 65535;
    } else if (packet.size() >= 40 && packet.startsWith("Speex   ")) {
        s->Rate = double(ReadLe(packet, 36, 4));
        s->MaxPacket = 640 * 10;
    }
}

} // namespace

TProbe MatchesOgg(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("OggS"), TProbe::BySignature);
}

TFraming JudgeOgg(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    QList<TOggStream> streams; // in the order of their first pages: the demuxer's order
    bool chained = false;      // a stream begins after the first ones: lengths add up
    // The latest stream of a serial number: a chained link may reuse its predecessor's.
    const auto streamOf = [&](std::uint32_t serial) -> TOggStream * {
        for (qsizetype i = streams.size() - 1; i >= 0; --i)
            if (streams[i].Serial == serial)
                return &streams[i];
        return nullptr;
    };
    // A page's stream: a first page after the file's first ones begins a chained link.
    const auto note = [&](const TOggPage &page, bool firstPages) {
        TOggStream *s = streamOf(page.Serial);
        if (!s || ((page.Type & 2) && !firstPages)) {
            chained = true;
            streams.append(TOggStream{});
            s = &streams.last();
            s->Serial = page.Serial;
        }
        s->Seen = true;
        if (page.Granule != -1) {
            if (!s->Started && page.Granule > 0) {
                s->Started = true;
                s->FromZero = page.Granule <= page.Segments * s->MaxPacket + s->PreSkip;
            }
            s->LastGranule = page.Granule;
        }
        s->Ended = page.Type & 4;
    };

    // From the start: the streams' first pages, with their codecs, and each one's first page
    // of samples. Headers that hold pictures may span many pages; the walk stops in time.
    std::int64_t pos = 0;
    bool inFirstPages = true;
    for (int pages = 0; pos < size && pages < 512; ++pages) {
        const QByteArray h = r.Read(pos, 27 + 255);
        TOggPage page;
        if (!ParseOggPage(h, 0, &page)) {
            if (OggHeaderCut(h, 0))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            if (pos == 0)
                return {};
            break;
        }
        if (pos + page.Length > size)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (inFirstPages && (page.Type & 2) && !streamOf(page.Serial)) {
            TOggStream s;
            s.Serial = page.Serial;
            IdentifyOgg(r.Read(pos + 27 + page.Segments, 64), &s);
            streams.append(s);
        } else {
            inFirstPages = false;
        }
        note(page, inFirstPages);
        pos += page.Length;
        if (std::all_of(streams.cbegin(), streams.cend(),
                        [](const TOggStream &s) { return s.Started || s.Rate == 0; }) &&
            !inFirstPages)
            break;
    }

    // The end: pages followed from where the start's walk stopped, or found again in the last
    // bytes by their capture and checksum.
    std::int64_t base = pos;
    std::int64_t p = 0;
    QByteArray w;
    if (pos < size) {
        base = std::max(pos, size - PageWindow);
        w = r.Read(base, size - base);
        if (w.size() != size - base)
            return {};
        if (base > pos) {
            for (TOggStream &s : streams)
                s.Seen = false;
            p = NextOggPage(w, 0);
            if (p < 0)
                return {};
        }
    }
    const std::int64_t n = w.size();
    while (p < n) {
        TOggPage page;
        if (!ParseOggPage(w, p, &page)) {
            if (OggHeaderCut(w, p))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, base + p);
            // Bytes that are no page: the walk goes on at a page found after them; where none
            // follows, they are none of the stream's.
            const std::int64_t next = NextOggPage(w, p + 1);
            if (next < 0)
                break;
            p = next;
            continue;
        }
        if (p + page.Length > n)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, base + p);
        note(page, false);
        p += page.Length;
    }
    const std::int64_t dataEnd = base + p;
    for (const TOggStream &s : streams)
        if (s.Seen && !s.Ended)
            return CutVerdict(TFramingCut::NoEndOfStream, dataEnd);

    TFraming f = WholeVerdict(dataEnd);
    if (chained)
        return f;
    QList<double> seconds;
    for (const TOggStream &s : streams) {
        const bool counted = s.Rate > 0 && s.Seen && s.Ended && s.LastGranule > 0;
        seconds.append(counted && s.FromZero ? double(s.LastGranule - s.PreSkip) / s.Rate : 0.0);
        // A stream copied from a container where it starts well after the picture begins late.
        if (counted && !s.FromZero)
            f.CountInexact = true;
    }
    if (std::any_of(seconds.cbegin(), seconds.cend(), [](double v) { return v > 0; }))
        f.StreamSeconds = seconds;
    return f;
}

// ---- native FLAC ----------------------------------------------------------------------------

namespace
{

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
    const u8 *b = BytesOf(w);
    const std::uint16_t stored = std::uint16_t(ReadBe(w, span - 2, 2));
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

// ---- ADTS and MPEG audio --------------------------------------------------------------------

namespace
{

// Whether the first frame after the tags in head has the syntax: a header, and a second one
// right after it where head shows it.
bool StartsWithFrames(const QByteArray &head, const TFrameSyntax &s)
{
    const std::int64_t at = SkipId3v2(head);
    if (at + s.HeaderBytes > head.size())
        return false;
    const u8 *b = BytesOf(head) + at;
    std::uint32_t key = 0;
    const int len = s.Length(b, &key);
    if (len == 0)
        return false;
    if (at + len + s.HeaderBytes > head.size())
        return true;
    std::uint32_t next = 0;
    return s.Length(b + len, &next) != 0 && next == key;
}

} // namespace

TProbe MatchesAdts(const QByteArray &head, const QString &suffix)
{
    // Where tags or stray bytes hide the first frame, the name's extension decides.
    if (StartsWithFrames(head, AdtsSyntax))
        return TProbe::ByFrames;
    return ProbeIf(suffix == u"aac" || suffix == u"adts", TProbe::ByName);
}

TFraming JudgeAdts(TFramingReader &reader)
{
    return JudgeFrames(reader, AdtsSyntax, false);
}

TProbe MatchesMp3(const QByteArray &head, const QString &suffix)
{
    static const QStringList Suffixes = {"mp3", "mp2", "mp1", "mpa", "mpga"};
    if (StartsWithFrames(head, MpegSyntax))
        return TProbe::ByFrames;
    return ProbeIf(Suffixes.contains(suffix), TProbe::ByName);
}

TFraming JudgeMp3(TFramingReader &reader)
{
    return JudgeFrames(reader, MpegSyntax, true);
}

// ---- MPEG-TS packets -------------------------------------------------------------------------

namespace
{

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
    const u8 *b = BytesOf(w);
    // Every packet boundary of the last packets holds the sync byte; where they stop and none
    // follow, what is left is none of the stream's.
    std::int64_t firstMissing = -1;
    bool syncAgain = false;
    for (std::int64_t at = 0; at + sync < w.size(); at += packet) {
        const bool has = b[at + sync] == 0x47;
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

namespace kelvara
{

std::int64_t AudioStart(TFramingReader &reader)
{
    return SkipId3v2(reader);
}

std::int64_t TrailingTagsStart(TFramingReader &reader, std::int64_t start, std::int64_t end)
{
    return TagsStart(reader, start, end);
}

} // namespace kelvara
