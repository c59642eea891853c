#include "engine/framing/streams/Streams.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/streams/FrameChain.h"
#include "engine/framing/streams/StreamParts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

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

// ---- frames with a sync word and a length: MPEG audio and ADTS -----------------------------

struct TFrameSyntax {
    int HeaderBytes;
    // The frame's length from the header at the cursor h, 0 when none starts there; key
    // receives the fields every frame of one stream shares.
    int (*Length)(TFramingCursor &h, std::uint32_t *key);
};

// Both syntaxes' headers start with a byte of sync bits: a quick look before one is parsed.
bool SyncByte(TFramingCursor &h)
{
    return h.Byte() == 0xFF;
}

struct TMpegHeader {
    int Version = 0; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int Layer = 0;   // 1, 2 or 3
    int Bitrate = 0; // kbit/s
    int SampleRate = 0;
    bool Mono = false;
    int Length = 0;
    int Samples = 0; // per frame
    // Version, layer, sample rate and mono: stereo and joint stereo may alternate in a
    // stream, mono and the rate may not.
    std::uint32_t Key = 0;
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

// The header's 32 bits from the cursor h: 11 of sync, then the version (2), the layer (2), no
// checksum (1), the bit rate (4), the sample rate (2), padding (1), a private bit, the channel
// mode (2), the mode extension (2), copyright, original and the emphasis (2).
bool ParseMpeg(TFramingCursor &h, TMpegHeader *out)
{
    const std::uint32_t v = std::uint32_t(h.Be(4));
    if ((v >> 21) != 0x7FF)
        return false;
    const int version = (v >> 19) & 3;
    const int layerBits = (v >> 17) & 3;
    const int rateIndex = (v >> 12) & 0xF;
    const int srIndex = (v >> 10) & 3;
    const int padding = (v >> 9) & 1;
    const int mode = (v >> 6) & 3;
    // Free-format bit rates carry no length in their header: such a stream is not followed.
    if (version == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3 ||
        (v & 3) == 2)
        return false;
    TMpegHeader m;
    m.Version = version;
    m.Layer = 4 - layerBits;
    const int table = MpegBitrateTable(version, m.Layer);
    m.Bitrate = MpegBitrates[table][rateIndex];
    static constexpr int Rates[3] = {44100, 48000, 32000};
    m.SampleRate = Rates[srIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    m.Mono = mode == 3;
    m.Length = MpegFrameLength(version, m.Layer, m.Bitrate, m.SampleRate, padding);
    m.Samples = m.Layer == 1 ? 384 : (m.Layer == 3 && version != 3) ? 576 : 1152;
    m.Key = std::uint32_t(version) << 3 | std::uint32_t(layerBits) << 1 |
            std::uint32_t(srIndex) << 5 | std::uint32_t(m.Mono) << 7;
    *out = m;
    return true;
}

int MpegLength(TFramingCursor &h, std::uint32_t *key)
{
    TMpegHeader m;
    if (!ParseMpeg(h, &m))
        return 0;
    *key = m.Key;
    return m.Length;
}

// The header's 56 bits from the cursor h: 12 of sync, the MPEG version (1), the layer (2), no
// checksum (1), the profile (2), the sample rate (4), a private bit, the channels (3), four
// flag bits, the frame's length with its header (13), the buffer fullness (11) and the count
// of raw blocks (2).
int AdtsLength(TFramingCursor &h, std::uint32_t *key)
{
    const std::uint64_t v = h.Be(7);
    const std::uint32_t syncAndFlags = std::uint32_t(v >> 40);
    if ((syncAndFlags & 0xFFF6) != 0xFFF0)
        return 0;
    const int srIndex = int(v >> 34) & 0xF;
    if (srIndex > 12)
        return 0;
    const int length = int(v >> 13) & 0x1FFF;
    if (length < ((syncAndFlags & 1) ? 7 : 9))
        return 0;
    const int profile = int(v >> 38) & 3;
    const int channels = int(v >> 30) & 7;
    *key = (syncAndFlags & 0x08) | std::uint32_t(profile) << 4 | std::uint32_t(srIndex) << 6 |
           std::uint32_t(channels) << 10;
    return length;
}

constexpr TFrameSyntax MpegSyntax{4, MpegLength};
constexpr TFrameSyntax AdtsSyntax{7, AdtsLength};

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
    TFramingCursor h(w);
    const std::int64_t n = w.size();
    TFrameWalk walk;
    std::int64_t pos = 0;
    while (pos < n) {
        bool accepted = false;
        TChain c;
        for (std::int64_t q = pos; q + s.HeaderBytes <= n && !accepted; ++q) {
            std::uint32_t k = 0;
            if (!SyncByte(h.Seek(q)) || s.Length(h.Seek(q), &k) == 0 || k != key)
                continue;
            // A header's first byte is its sync's (0xFF): one byte left at the end starts one.
            c = FollowChain(w, q, key, s.HeaderBytes, s.Length,
                            [](const QByteArray &tail) { return tail.startsWith('\xFF'); });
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
    // The tags' signatures are matched byte by byte.
    if (walk.Found && StartsAsTag(BytesOf(w) + walk.WholeEnd, n - walk.WholeEnd))
        walk.Cut = true;
    return walk;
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
    TFramingCursor c(frame);
    // After the frame's header and its side information.
    const qsizetype side = m.Version == 3 ? (m.Mono ? 17 : 32) : (m.Mono ? 9 : 17);
    c.Seek(4 + side);
    const QByteArray name = c.Has(8) ? c.Bytes(4) : QByteArray();
    if (m.Layer == 3 && (name == "Xing" || name == "Info")) {
        x.Found = true;
        x.Cbr = name == "Info";
        // Flags for the fields that follow: the frames, the bytes, a table of contents of 100
        // bytes and a quality.
        const std::uint64_t flags = c.Be(4);
        if ((flags & 1) && c.Has(4)) {
            x.HasFrames = true;
            x.Frames = std::uint32_t(c.Be(4));
        }
        if ((flags & 2) && c.Has(4)) {
            x.HasBytes = true;
            x.Bytes = std::uint32_t(c.Be(4));
        }
        c.Skip((flags & 4) ? 100 : 0).Skip((flags & 8) ? 4 : 0);
        // A LAME tag: an encoder's name (nine bytes), its settings, then delay and padding (12
        // bits each) and a checksum over the frame up to it (LAME's form) or over its first
        // 190 bytes (as other muxers compute it).
        const qsizetype tag = c.Pos();
        if (c.Has(36)) {
            const int first = c.Byte();
            const int second = c.Byte();
            const int third = c.Byte();
            if (std::isalpha(first) && std::isalnum(second) && std::isalnum(third)) {
                const std::uint64_t delays = c.Skip(18).Be(3);
                x.Delay = int(delays >> 12);
                x.Padding = int(delays & 0xFFF);
                const std::uint16_t stored = std::uint16_t(c.Skip(10).Be(2));
                QByteArray first190 = frame.left(190);
                first190.resize(190, '\0');
                if (tag + 36 <= 190) {
                    first190[tag + 34] = 0;
                    first190[tag + 35] = 0;
                }
                // The checksums run over the frame's bytes one by one.
                x.Trusted = stored == LameCrc(BytesOf(frame), tag + 34) ||
                            (tag + 36 <= 190 && stored == LameCrc(BytesOf(first190), 190));
            }
        }
        return x;
    }
    // A VBRI header stands after 32 bytes of side information whatever the channels: its
    // version, delay and quality, then the bytes and the frames.
    c.Seek(4 + 32);
    if (m.Layer == 3 && c.Has(18) && c.Bytes(4) == "VBRI") {
        x.Found = true;
        x.HasBytes = x.HasFrames = true;
        x.Bytes = std::uint32_t(c.Skip(6).Be(4));
        x.Frames = std::uint32_t(c.Be(4));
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
    const std::int64_t q = FirstFrame(head, end - start, s.HeaderBytes, s.Length, SyncByte, &key);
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
    TFramingCursor h(head);
    TMpegHeader m;
    ParseMpeg(h.Seek(q), &m);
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
        q + m.Length + 4 <= head.size() && ParseMpeg(h.Seek(q + m.Length), &audio);
    if (XingCountFits(x, m, hasAudio ? &audio : nullptr, bytes - m.Length)) {
        const double samples = double(x.Frames) * m.Samples - x.Delay - x.Padding;
        if (samples > 0)
            f.StreamSeconds = {samples / m.SampleRate};
    }
    return f;
}

} // namespace

namespace
{

// Whether the first frame after the tags in head has the syntax: a header, and a second one
// right after it where head shows it.
bool StartsWithFrames(const QByteArray &head, const TFrameSyntax &s)
{
    const std::int64_t at = SkipId3v2(head);
    if (at + s.HeaderBytes > head.size())
        return false;
    TFramingCursor h(head);
    std::uint32_t key = 0;
    const int len = s.Length(h.Seek(at), &key);
    if (len == 0)
        return false;
    if (at + len + s.HeaderBytes > head.size())
        return true;
    std::uint32_t next = 0;
    return s.Length(h.Seek(at + len), &next) != 0 && next == key;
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

} // namespace kelvara
