#include "engine/framing/streams/Streams.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/streams/StreamParts.h"

#include <algorithm>

namespace kelvara
{

namespace
{

using u8 = unsigned char;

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
    TFramingCursor c(w);
    const std::uint64_t stored = c.Seek(qsizetype(at) + 22).Le(4);
    // The checksum is over the page with its own field zeroed.
    QByteArray page = w.mid(at, length);
    std::fill(page.begin() + 22, page.begin() + 26, '\0');
    return Crc32(BytesOf(page), length) == stored;
}

// The first whole page at or after from whose checksum fits, -1 when there is none.
std::int64_t NextOggPage(const QByteArray &w, std::int64_t from)
{
    const u8 *b = BytesOf(w); // searched byte by byte for the capture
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
    TFramingCursor c(w);
    c.Seek(qsizetype(at));
    const std::int64_t n = c.Size() - c.Pos();
    const QByteArray capture = c.Bytes(4); // as much of it as the piece holds
    // Past the version, the type, the granule, the serial, the sequence number and the checksum.
    const int segments = c.Skip(1 + 1 + 8 + 4 + 4 + 4).Byte();
    return n > 0 && QByteArrayLiteral("OggS").startsWith(capture) && (n < 27 || n < 27 + segments);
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
    TFramingCursor c(packet);
    if (packet.size() >= 16 && packet.startsWith("\x01vorbis")) {
        // Past the signature, the version and the channel count.
        s->Rate = double(c.Skip(7 + 4 + 1).Le(4));
        s->MaxPacket = 8192;
    } else if (packet.size() >= 16 && packet.startsWith("OpusHead")) {
        s->Rate = 48000;
        // Past the signature, the version and the channel count.
        s->PreSkip = std::int64_t(c.Skip(8 + 1 + 1).Le(2));
        s->MaxPacket = 5760;
    } else if (packet.size() >= 30 &&
               packet.startsWith("\x7F"
                                 "FLAC") &&
               packet.mid(9, 4) == "fLaC") {
        // The STREAMINFO block follows the mapping's header and its own 4-byte one; past its
        // block and frame sizes, the rate is the first 20 bits.
        c.Skip(5 + 2 + 2 + 4 + 4);
        s->Rate = double(c.Skip(2 + 2 + 3 + 3).Be(3) >> 4);
        s->MaxPacket = 65535;
    } else if (packet.size() >= 40 && packet.startsWith("Speex   ")) {
        // Past the signature, the version's text and number and the header's size.
        s->Rate = double(c.Skip(8 + 20 + 4 + 4).Le(4));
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

} // namespace kelvara
