#include "engine/framing/streams/Frames.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/streams/FrameChain.h"
#include "engine/framing/streams/Streams.h"

#include <algorithm>
#include <array>

namespace kelvara
{

namespace
{
// The walks live in a namespace of their own, so that their small helpers meet no others of
// the same name when sources are compiled together.
namespace framewalk
{

// How much of the file's start is searched for the first frame, and how much of its end is
// read to follow the last units: many frames, never a large file whole.
constexpr std::int64_t StartWindow = 64 * 1024;
constexpr std::int64_t EndWindow = 256 * 1024;
// WavPack blocks and TrueHD's runs between major syncs are larger than other frames.
constexpr std::int64_t BlockWindow = 1024 * 1024;

// Where the audio lies: after ID3v2 tags, before the trailing tags; false when a tag at the
// start runs past the end.
bool AudioSpan(TFramingReader &r, std::int64_t *start, std::int64_t *end)
{
    *start = AudioStart(r);
    if (*start < 0)
        return false;
    *end = TrailingTagsStart(r, *start, r.Size());
    return true;
}

// ---- frames with a sync word and their size: AC-3, E-AC-3, DTS ------------------------------

struct TSyncSyntax {
    const char *Sync;
    int SyncBytes;
    int HeaderBytes;
    // The frame's length from the header at the cursor h (HeaderBytes there), 0 when none
    // starts there; key receives the fields every frame of one stream shares.
    int (*Length)(TFramingCursor &h, std::uint32_t *key);
};

// Whether the bytes at the very end (fewer than a header) start the sync word.
bool SyncAt(const QByteArray &tail, const TSyncSyntax &s)
{
    return !tail.isEmpty() &&
           QByteArrayView(s.Sync, s.SyncBytes).startsWith(tail.left(s.SyncBytes));
}

// AC-3's frame sizes in 16-bit words at 48 kHz are twice these bit rates (kbit/s), at 32 kHz
// three times; at 44.1 kHz they are rounded down, with one word more in odd size codes.
constexpr std::array<int, 19> Ac3Rates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                          192, 224, 256, 320, 384, 448, 512, 576, 640};

// The header from the cursor h: the sync word, E-AC-3's stream type (2 bits), substream (3) and
// frame size in words less one (11) where AC-3 has a checksum, the sample rate code (2) with
// AC-3's frame size code (6), and the stream's version (5 bits).
int Ac3Length(TFramingCursor &h, std::uint32_t *key)
{
    if (h.Be(2) != 0x0B77)
        return 0;
    const int frameWords = int(h.Be(2) & 0x7FF) + 1;
    const int codes = h.Byte();
    const int bsid = h.Byte() >> 3;
    const int fscod = codes >> 6;
    if (bsid <= 10) {
        const int code = codes & 0x3F;
        if (fscod == 3 || code > 37)
            return 0;
        const int rate = Ac3Rates[std::size_t(code >> 1)];
        const int words = fscod == 0   ? rate * 2
                          : fscod == 2 ? rate * 3
                                       : rate * 96000 / 44100 + (code & 1);
        *key = std::uint32_t(fscod);
        return words * 2;
    }
    if (bsid > 16)
        return 0;
    // E-AC-3 gives its size itself; dependent substreams share the independent one's rate.
    *key = std::uint32_t(fscod) | 4u;
    return frameWords * 2;
}

constexpr TSyncSyntax Ac3Syntax{"\x0B\x77", 2, 6, Ac3Length};

// The header from the cursor h: the sync word, a byte, then a core frame's size less one (14
// bits, from the sixth byte's low two) or the extension substream's flags and sizes (from the
// sixth byte on, the size fields wide or narrow by a flag).
int DtsLength(TFramingCursor &h, std::uint32_t *key)
{
    *key = 0; // core frames and extension substreams alternate
    const std::uint64_t sync = h.Be(4);
    h.Skip(1);
    if (sync == 0x7FFE8001) {
        const int size = int(h.Be(3) >> 4) & 0x3FFF;
        return size >= 95 ? size + 1 : 0;
    }
    if (sync == 0x64582025) {
        const std::uint64_t v = h.Be(8);
        const bool wide = (v >> 61) & 1;
        const std::uint64_t headerSize = wide ? (v >> 49) & 0xFFF : (v >> 53) & 0xFF;
        const std::uint64_t size = (wide ? (v >> 29) & 0xFFFFF : (v >> 37) & 0xFFFF) + 1;
        return size > headerSize && size >= 16 ? int(size) : 0;
    }
    return 0;
}

constexpr TSyncSyntax DtsSyntax{"\x7F\xFE\x80\x01", 4, 13, DtsLength};
constexpr TSyncSyntax DtsHdSyntax{"\x64\x58\x20\x25", 4, 13, DtsLength};

// The first frame in head. As MPEG audio's search does, it passes over bytes that start no sync
// word (every file's head is probed); the length then reads the whole sync word itself, and
// DTS's is either of two.
std::int64_t FirstSyncFrame(const QByteArray &head, std::int64_t audioBytes, const TSyncSyntax &s,
                            std::uint32_t *key)
{
    const auto syncAt = [&s](TFramingCursor &h) {
        const char first = char(h.Byte());
        return first == s.Sync[0] || (s.Length == DtsLength && first == DtsHdSyntax.Sync[0]);
    };
    return FirstFrame(head, audioBytes, s.HeaderBytes, s.Length, syncAt, key);
}

// The audio's last frames followed to its end: the last whole frame, and whether the bytes end
// inside one. A chain counts from four frames on, so that bytes inside a frame that look like
// a header are not taken for one; bytes that are no frame between chains are passed over, and
// after the last chain they are none of the stream's.
TFraming JudgeSync(TFramingReader &r, const TSyncSyntax &s)
{
    std::int64_t start = 0, end = 0;
    if (!AudioSpan(r, &start, &end))
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    const QByteArray head = r.Read(start, std::min<std::int64_t>(end - start, StartWindow));
    std::uint32_t key = 0;
    const std::int64_t q = FirstSyncFrame(head, end - start, s, &key);
    if (q < 0)
        return {};
    const std::int64_t first = start + q;
    const std::int64_t winStart = std::max(first, end - EndWindow);
    const QByteArray w = r.Read(winStart, end - winStart);
    if (w.size() != end - winStart)
        return {};
    TFramingCursor h(w);
    std::int64_t pos = 0, wholeEnd = -1;
    while (pos < w.size()) {
        bool accepted = false;
        TChain c;
        for (std::int64_t at = pos; at + s.HeaderBytes <= w.size() && !accepted; ++at) {
            std::uint32_t k = 0;
            if (s.Length(h.Seek(at), &k) == 0 || k != key)
                continue;
            // A sync word runs over several bytes, and DTS's core and extension syncs
            // alternate: bytes at the end start a header when they start either sync.
            c = FollowChain(w, at, key, s.HeaderBytes, s.Length, [&s](const QByteArray &tail) {
                return SyncAt(tail, s) || (s.Length == DtsLength && SyncAt(tail, DtsHdSyntax));
            });
            accepted = c.Frames >= 4 || (winStart == first && at == 0);
        }
        if (!accepted)
            break;
        wholeEnd = c.End;
        if (c.How == TChainEnd::Reached)
            return WholeVerdict(r.Size());
        if (c.How == TChainEnd::Overrun)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + c.End);
        pos = c.End + 1;
    }
    if (wholeEnd < 0)
        return {};
    return WholeVerdict(winStart + wholeEnd);
}

// ---- TrueHD and MLP access units ----------------------------------------------------------

// The major sync at the cursor h: TrueHD's or MLP's.
bool MajorSync(TFramingCursor &h)
{
    const std::uint64_t sync = h.Be(4);
    return sync == 0xF8726FBA || sync == 0xF8726FBB;
}

TFraming TrueHd(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const std::int64_t winStart = std::max<std::int64_t>(0, size - BlockWindow);
    const QByteArray w = r.Read(winStart, size - winStart);
    if (w.size() != size - winStart)
        return {};
    TFramingCursor c(w);
    const std::int64_t n = w.size();
    // Units carry no sync of their own: the walk starts at a major sync and follows their
    // lengths.
    for (std::int64_t at = 0; at + 8 <= n; ++at) {
        if (!MajorSync(c.Seek(at + 4)))
            continue;
        std::int64_t p = at;
        for (;;) {
            if (p == n)
                return WholeVerdict(size);
            if (n - p < 4)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + p);
            // A unit starts with a check nibble and its length in 16-bit words (12 bits).
            // Discs' streams may carry AC-3 frames between the units: those are no unit, and
            // their sync word read as a length would run past the end.
            const std::uint64_t start = c.Seek(p).Be(2);
            const std::int64_t len = std::int64_t(start & 0x0FFF) * 2;
            if (len < 4 || start == 0x0B77)
                break;
            if (p + len > n)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + p);
            p += len;
        }
    }
    return {};
}

// ---- WavPack --------------------------------------------------------------------------------

struct TWvBlock {
    std::int64_t Bytes = 0; // the whole block
    std::uint64_t Index = 0;
    std::uint64_t Samples = 0;
    std::uint64_t Total = 0;
    bool TotalKnown = false;
    bool Final = false; // the last block of a frame's channels
    std::uint64_t Rate = 0; // by the flags' rate index; 0 for a rate of its own
};

bool ParseWvBlock(const QByteArray &b, qsizetype at, TWvBlock *out)
{
    if (at + 32 > b.size() || b.mid(at, 4) != "wvpk")
        return false;
    TFramingCursor c(b);
    c.Seek(at + 4);
    const std::uint64_t size = c.Le(4);
    const std::uint64_t version = c.Le(2);
    if (version < 0x402 || version > 0x410 || size < 24 || size > (1u << 25) || (size & 1))
        return false;
    TWvBlock k;
    k.Bytes = std::int64_t(size) + 8;
    // The high bytes of the block's index and of the total stand before their low words.
    const std::uint64_t indexHigh = c.Byte();
    const std::uint64_t totalHigh = c.Byte();
    const std::uint64_t total = c.Le(4);
    // Written to a pipe, the count stays 0 or all ones.
    k.TotalKnown = !PlaceholderSize(total, 0);
    k.Total = total | totalHigh << 32;
    k.Index = c.Le(4) | indexHigh << 32;
    k.Samples = c.Le(4);
    const std::uint64_t flags = c.Le(4);
    k.Final = flags & 0x1000;
    constexpr std::uint64_t Rates[] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                       32000, 44100, 48000, 64000, 88200, 96000, 192000};
    const std::uint64_t rateIndex = (flags >> 23) & 0xF;
    k.Rate = rateIndex < std::size(Rates) ? Rates[rateIndex] : 0;
    *out = k;
    return true;
}

TFraming WavPack(TFramingReader &r)
{
    std::int64_t start = 0, end = 0;
    if (!AudioSpan(r, &start, &end))
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    TWvBlock first;
    if (!ParseWvBlock(r.Read(start, 32), 0, &first))
        return {};
    const std::int64_t winStart = std::max(start, end - BlockWindow);
    const QByteArray w = r.Read(winStart, end - winStart);
    if (w.size() != end - winStart)
        return {};
    // The first run of blocks in the window that reaches its end or runs past it: blocks
    // follow each other, each header where the one before ends.
    for (qsizetype at = w.indexOf("wvpk"); at >= 0; at = w.indexOf("wvpk", at + 1)) {
        TWvBlock k;
        if (!ParseWvBlock(w, at, &k))
            continue;
        std::int64_t p = at;
        std::uint64_t reached = 0;
        bool final = false;
        for (;;) {
            if (p == w.size()) {
                const std::int64_t wholeEnd = winStart + p;
                if (!final)
                    return CutVerdict(TFramingCut::EndsInsideLastUnit, wholeEnd);
                if (first.TotalKnown && reached < first.Total)
                    return CutVerdict(TFramingCut::EndsBeforeDeclared, wholeEnd);
                // The total is no length to hold a copy's time to: that stops at its last
                // block's start, and blocks last up to a second. What it writes is.
                TFraming f = WholeVerdict(r.Size());
                if (first.TotalKnown && first.Rate)
                    f.HeldSeconds = {double(first.Total) / double(first.Rate)};
                return f;
            }
            if (w.size() - p < 32) {
                if (w.mid(p, 4) == QByteArray("wvpk").left(std::min<qsizetype>(4, w.size() - p)))
                    return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + p);
                break;
            }
            if (!ParseWvBlock(w, p, &k))
                break;
            if (p + k.Bytes > w.size())
                return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + p);
            if (k.Samples)
                reached = std::max(reached, k.Index + k.Samples);
            final = k.Final;
            p += k.Bytes;
        }
    }
    return {};
}

// ---- TTA ------------------------------------------------------------------------------------

// A seek table larger than this (hours of sound) is not read.
constexpr std::int64_t MaxSeekTable = 4 * 1024 * 1024;

TFraming Tta(TFramingReader &r)
{
    std::int64_t start = 0, end = 0;
    if (!AudioSpan(r, &start, &end))
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    TFramingCursor h(r, start, 22);
    if (h.Size() < 22)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, start);
    const std::uint64_t rate = h.Seek(10).Le(4);
    const std::uint64_t samples = h.Le(4);
    if (rate == 0 || rate > 1000000)
        return {};
    const std::uint64_t frameSamples = 256 * rate / 245;
    const std::uint64_t frames = (samples + frameSamples - 1) / frameSamples;
    const std::int64_t tableBytes = std::int64_t(frames) * 4 + 4;
    if (tableBytes > MaxSeekTable)
        return {};
    const std::int64_t tableStart = start + 22;
    if (tableStart + tableBytes > r.Size())
        return CutVerdict(TFramingCut::DeclaredPastEnd, tableStart);
    TFramingCursor table(r, tableStart, tableBytes);
    if (table.Size() != tableBytes)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, tableStart);
    std::int64_t pos = tableStart + tableBytes;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const std::int64_t frame = std::int64_t(table.Le(4));
        if (pos + frame > r.Size())
            return CutVerdict(i + 1 == frames ? TFramingCut::EndsInsideLastUnit
                                              : TFramingCut::DeclaredPastEnd,
                              pos);
        pos += frame;
    }
    TFraming f = WholeVerdict(pos == end ? r.Size() : pos);
    f.StreamSeconds = {double(samples) / double(rate)};
    return f;
}

// ---- Monkey's Audio -------------------------------------------------------------------------

TFraming Ape(TFramingReader &r)
{
    std::int64_t start = 0, end = 0;
    if (!AudioSpan(r, &start, &end))
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    TFramingCursor d(r, start, 52);
    if (d.Size() < 52 || d.Seek(4).Le(2) < 3980)
        return {}; // older files keep their lengths in another header
    // The descriptor's, the header's, the seek table's, the wave header's, the audio's (in two
    // words) and the trailing data's bytes, one after the other.
    const std::uint64_t descriptor = d.Seek(8).Le(4);
    std::uint64_t declared = descriptor;
    for (int part = 0; part < 3; ++part)
        declared += d.Le(4);
    const std::uint64_t audioLow = d.Le(4);
    declared += audioLow | d.Le(4) << 32;
    declared += d.Le(4);
    const std::int64_t available = r.Size() - start;
    if (declared > std::uint64_t(available))
        return CutVerdict(TFramingCut::DeclaredPastEnd, start);
    TFraming f = WholeVerdict(
        start + std::int64_t(declared) == end ? r.Size() : start + std::int64_t(declared));
    TFramingCursor h(r, start + std::int64_t(descriptor), 24);
    const std::uint64_t perFrame = h.Seek(4).Le(4);
    const std::uint64_t finalBlocks = h.Le(4);
    const std::uint64_t frames = h.Le(4);
    const std::uint64_t rate = h.Skip(4).Le(4); // past the sample size and the channels
    if (h.Size() == 24 && frames > 0 && rate > 0)
        f.StreamSeconds = {double((frames - 1) * perFrame + finalBlocks) / double(rate)};
    return f;
}

// ---- Musepack SV8 ---------------------------------------------------------------------------

TFraming Musepack(TFramingReader &r)
{
    std::int64_t start = 0, end = 0;
    if (!AudioSpan(r, &start, &end))
        return CutVerdict(TFramingCut::DeclaredPastEnd, 0);
    // Every stream ends with its end packet: a key and a size of three bytes, no payload.
    if (end - start >= 7 && r.Read(end - 3, 3) == QByteArray("SE\x03", 3))
        return WholeVerdict(r.Size());
    return CutVerdict(TFramingCut::NoEndOfStream, start);
}

// ---- GSM ------------------------------------------------------------------------------------

constexpr int GsmFrame = 33;

TFraming Gsm(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const std::int64_t rest = size % GsmFrame;
    const std::int64_t whole = size - rest;
    // The last frames each start with the signature nibble; where they do not, the bytes are
    // not this stream's frames and tell nothing.
    const std::int64_t from = std::max<std::int64_t>(0, whole - 64 * GsmFrame);
    const QByteArray w = r.Read(from, size - from);
    if (w.size() != size - from)
        return {};
    TFramingCursor c(w);
    for (std::int64_t at = 0; at < w.size(); at += GsmFrame)
        if ((c.Seek(at).Byte() >> 4) != 0xD)
            return {};
    if (rest)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, whole);
    return WholeVerdict(size);
}

// ---- AMR ------------------------------------------------------------------------------------

// Frame sizes with their header byte, by frame type.
constexpr std::array<int, 16> AmrNbSizes = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
constexpr std::array<int, 16> AmrWbSizes = {18, 24, 33, 37, 41, 47, 51, 59,
                                            61, 6,  1,  1,  1,  1,  1,  1};
// A run of frames this long from a start in the window is the stream's: a header byte keeps
// two bits clear, so that bytes inside frames do not chain as far.
constexpr int AmrChain = 64;

TFraming Amr(TFramingReader &r)
{
    const std::int64_t size = r.Size();
    const QByteArray magic = r.Read(0, 9);
    const bool wide = magic.startsWith("#!AMR-WB\n");
    if (!wide && !magic.startsWith("#!AMR\n"))
        return {};
    const std::array<int, 16> &sizes = wide ? AmrWbSizes : AmrNbSizes;
    const std::int64_t audio = wide ? 9 : 6;
    const std::int64_t winStart = std::max(audio, size - EndWindow);
    const QByteArray w = r.Read(winStart, size - winStart);
    if (w.size() != size - winStart)
        return {};
    TFramingCursor c(w);
    const std::int64_t n = w.size();
    const std::int64_t starts = winStart == audio ? 1 : std::min<std::int64_t>(n, 64);
    for (std::int64_t at = 0; at < starts; ++at) {
        std::int64_t p = at;
        int frames = 0;
        for (;;) {
            if (p == n)
                return WholeVerdict(size);
            // A frame's header byte: a padding bit, the frame type (4 bits), a quality bit and
            // two more padding bits.
            const std::uint8_t header = c.Seek(p).Byte();
            if ((header & 0x83) != 0)
                break;
            const int len = sizes[std::size_t((header >> 3) & 0xF)];
            if (p + len > n) {
                if (frames >= AmrChain || winStart == audio)
                    return CutVerdict(TFramingCut::EndsInsideLastUnit, winStart + p);
                break;
            }
            p += len;
            ++frames;
        }
    }
    return {};
}

} // namespace framewalk
} // namespace

TProbe MatchesAc3(const QByteArray &head, const QString &)
{
    std::uint32_t key = 0;
    return ProbeIf(framewalk::FirstSyncFrame(head, head.size() + 1, framewalk::Ac3Syntax, &key) ==
                       0,
                   TProbe::ByFrames);
}

TFraming JudgeAc3(TFramingReader &reader)
{
    return framewalk::JudgeSync(reader, framewalk::Ac3Syntax);
}

TProbe MatchesDts(const QByteArray &head, const QString &)
{
    std::uint32_t key = 0;
    return ProbeIf(framewalk::FirstSyncFrame(head, head.size() + 1, framewalk::DtsSyntax, &key) ==
                       0,
                   TProbe::ByFrames);
}

TFraming JudgeDts(TFramingReader &reader)
{
    return framewalk::JudgeSync(reader, framewalk::DtsSyntax);
}

TProbe MatchesTrueHd(const QByteArray &head, const QString &)
{
    TFramingCursor h(head);
    return ProbeIf(head.size() >= 8 && framewalk::MajorSync(h.Seek(4)), TProbe::ByFrames);
}

TFraming JudgeTrueHd(TFramingReader &reader)
{
    return framewalk::TrueHd(reader);
}

TProbe MatchesWavPack(const QByteArray &head, const QString &)
{
    framewalk::TWvBlock k;
    return ProbeIf(framewalk::ParseWvBlock(head, 0, &k), TProbe::BySignature);
}

TFraming JudgeWavPack(TFramingReader &reader)
{
    return framewalk::WavPack(reader);
}

TProbe MatchesTta(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("TTA1"), TProbe::BySignature);
}

TFraming JudgeTta(TFramingReader &reader)
{
    return framewalk::Tta(reader);
}

TProbe MatchesApe(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("MAC "), TProbe::BySignature);
}

TFraming JudgeApe(TFramingReader &reader)
{
    return framewalk::Ape(reader);
}

TProbe MatchesMusepack(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("MPCK"), TProbe::BySignature);
}

TFraming JudgeMusepack(TFramingReader &reader)
{
    return framewalk::Musepack(reader);
}

TProbe MatchesGsm(const QByteArray &head, const QString &suffix)
{
    TFramingCursor h(head);
    return ProbeIf(suffix == u"gsm" && !head.isEmpty() && (h.Byte() >> 4) == 0xD, TProbe::ByFrames);
}

TFraming JudgeGsm(TFramingReader &reader)
{
    return framewalk::Gsm(reader);
}

TProbe MatchesAmr(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("#!AMR\n") || head.startsWith("#!AMR-WB\n"),
                   TProbe::BySignature);
}

TFraming JudgeAmr(TFramingReader &reader)
{
    return framewalk::Amr(reader);
}

} // namespace kelvara
