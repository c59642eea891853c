#include "engine/framing/Boxes.h"

#include "engine/framing/Cursor.h"
#include "engine/framing/EndWalks.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace kelvara
{

namespace
{

// Units that hold lengths (an MP4 movie box, Matroska's Info, Tracks and Tags, FLV's
// onMetaData) are read whole only up to this size; a larger one is walked past unread.
constexpr std::int64_t SmallUnit = 16 * 1024 * 1024;

bool SuffixIn(const QString &suffix, std::initializer_list<const char *> list)
{
    for (const char *s : list)
        if (suffix == QLatin1String(s))
            return true;
    return false;
}

// ---- MP4 ----------------------------------------------------------------------------------

struct TBox {
    QByteArray Type;
    qsizetype Start = 0; // the content, after the header
    qsizetype End = 0;
};

// The boxes one after another in b's range [from, to); stops at the first that does not fit.
QList<TBox> Boxes(const QByteArray &b, qsizetype from, qsizetype to)
{
    QList<TBox> out;
    qsizetype p = from;
    while (to - p >= 8) {
        std::uint64_t s = ReadBeWithin(b, p, 4);
        qsizetype header = 8;
        if (s == 1) {
            if (to - p < 16)
                break;
            s = ReadBeWithin(b, p + 8, 8);
            header = 16;
        } else if (s == 0) {
            s = std::uint64_t(to - p);
        }
        if (s < std::uint64_t(header) || s > std::uint64_t(to - p))
            break;
        out.push_back({b.mid(p + 4, 4), p + header, p + qsizetype(s)});
        p += qsizetype(s);
    }
    return out;
}

std::optional<TBox> Child(const QByteArray &b, const TBox &parent, const char *type)
{
    for (const TBox &box : Boxes(b, parent.Start, parent.End))
        if (box.Type == type)
            return box;
    return std::nullopt;
}

std::optional<TBox> Path(const QByteArray &b, TBox box, std::initializer_list<const char *> path)
{
    for (const char *type : path) {
        const std::optional<TBox> next = Child(b, box, type);
        if (!next)
            return std::nullopt;
        box = *next;
    }
    return box;
}

// The time scale and duration of a movie or media header (versions 0 and 1).
std::pair<std::uint64_t, std::uint64_t> ScaleAndDuration(const QByteArray &b, const TBox &header)
{
    const qsizetype p = header.Start;
    if (ReadByte(b, p) == 1)
        return {ReadBeWithin(b, p + 20, 4), ReadBeWithin(b, p + 24, 8)};
    const std::uint64_t d = ReadBeWithin(b, p + 16, 4);
    return {ReadBeWithin(b, p + 12, 4), d == 0xFFFFFFFFu ? 0 : d};
}

// A track's exact length: its edit list's played segments where it has one (that is what the
// encoder plays: priming left out), else its media header's duration.
double TrackSeconds(const QByteArray &b, const TBox &trak, std::uint64_t movieScale)
{
    if (const std::optional<TBox> elst = Path(b, trak, {"edts", "elst"}); elst && movieScale) {
        const qsizetype p = elst->Start;
        const bool v1 = ReadByte(b, p) == 1;
        const std::uint64_t count = ReadBeWithin(b, p + 4, 4);
        const qsizetype entry = v1 ? 20 : 12;
        std::uint64_t played = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const qsizetype e = p + 8 + qsizetype(i) * entry;
            if (e + entry > elst->End)
                break;
            const std::uint64_t duration = ReadBeWithin(b, e, v1 ? 8 : 4);
            const std::int64_t mediaTime =
                v1 ? std::int64_t(ReadBeWithin(b, e + 8, 8))
                   : std::int64_t(std::int32_t(ReadBeWithin(b, e + 4, 4)));
            if (mediaTime != -1) // -1: an empty edit, a wait before the track starts
                played += duration;
        }
        if (played)
            return double(played) / double(movieScale);
    }
    if (const std::optional<TBox> mdhd = Path(b, trak, {"mdia", "mdhd"})) {
        const auto [scale, duration] = ScaleAndDuration(b, *mdhd);
        if (scale && duration)
            return double(duration) / double(scale);
    }
    return 0;
}

// The exact lengths of a movie box's tracks, in track order (the encoder's stream order).
QList<double> MovieTrackSeconds(const QByteArray &moov)
{
    const TBox all{"moov", 0, moov.size()};
    std::uint64_t movieScale = 0;
    if (const std::optional<TBox> mvhd = Child(moov, all, "mvhd"))
        movieScale = ScaleAndDuration(moov, *mvhd).first;
    QList<double> out;
    for (const TBox &box : Boxes(moov, 0, moov.size()))
        if (box.Type == "trak")
            out.push_back(TrackSeconds(moov, box, movieScale));
    return out;
}

// The whole movie's length a fragmented file declares up front (its movie extends header),
// in seconds; 0 when it declares none.
double FragmentedSeconds(const QByteArray &moov)
{
    const TBox all{"moov", 0, moov.size()};
    const std::optional<TBox> mvhd = Child(moov, all, "mvhd");
    const std::optional<TBox> mehd = Path(moov, all, {"mvex", "mehd"});
    if (!mvhd || !mehd)
        return 0;
    const std::uint64_t scale = ScaleAndDuration(moov, *mvhd).first;
    const std::uint64_t duration = ReadByte(moov, mehd->Start) == 1
                                       ? ReadBeWithin(moov, mehd->Start + 4, 8)
                                       : ReadBeWithin(moov, mehd->Start + 4, 4);
    return scale && duration ? double(duration) / double(scale) : 0;
}

// Where the samples of a movie fragment end in the file, by its track runs, in order and no
// further than to; moof is the fragment box's content, the box starting at moofAt. Empty where
// a run's sizes or place are not told.
QList<std::int64_t> FragmentSampleEnds(const QByteArray &moof, std::int64_t moofAt,
                                       std::int64_t to)
{
    QList<std::int64_t> ends;
    std::int64_t dataEnd = moofAt; // a track's data without a base follows the one before
    for (const TBox &traf : Boxes(moof, 0, moof.size())) {
        if (traf.Type != "traf")
            continue;
        const std::optional<TBox> tfhd = Child(moof, traf, "tfhd");
        if (!tfhd)
            return {};
        const std::uint64_t flags = ReadBeWithin(moof, tfhd->Start, 4) & 0xFFFFFF;
        qsizetype at = tfhd->Start + 8; // past its version, flags and track ID
        std::int64_t base = flags & 0x20000 ? moofAt : dataEnd;
        if (flags & 0x1) {
            base = std::int64_t(ReadBeWithin(moof, at, 8));
            at += 8;
        }
        at += (flags & 0x2 ? 4 : 0) + (flags & 0x8 ? 4 : 0);
        const std::uint64_t defaultSize = flags & 0x10 ? ReadBeWithin(moof, at, 4) : 0;
        std::int64_t pos = base;
        for (const TBox &trun : Boxes(moof, traf.Start, traf.End)) {
            if (trun.Type != "trun")
                continue;
            const std::uint64_t run = ReadBeWithin(moof, trun.Start, 4) & 0xFFFFFF;
            const std::uint64_t count = ReadBeWithin(moof, trun.Start + 4, 4);
            qsizetype p = trun.Start + 8;
            if (run & 0x1) {
                pos = base + std::int32_t(std::uint32_t(ReadBeWithin(moof, p, 4)));
                p += 4;
            }
            p += run & 0x4 ? 4 : 0;
            const qsizetype entry = 4 * (int(bool(run & 0x100)) + int(bool(run & 0x200)) +
                                         int(bool(run & 0x400)) + int(bool(run & 0x800)));
            const qsizetype sizeAt = run & 0x100 ? 4 : 0;
            if (!(run & 0x200) && !defaultSize)
                return {};
            for (std::uint64_t i = 0; i < count; ++i, p += entry) {
                if (p + entry > trun.End)
                    return {};
                pos += std::int64_t(run & 0x200 ? ReadBeWithin(moof, p + sizeAt, 4) : defaultSize);
                if (pos < moofAt || pos > to)
                    return {};
                ends.push_back(pos);
            }
        }
        dataEnd = pos;
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// Where a track's samples end in the file, by its sample table: the end of its last chunk in
// the file. 0 when the table is empty (fragments), incomplete, or its data lies in another
// file (a reference movie).
std::uint64_t TrackDataEnd(const QByteArray &b, const TBox &trak)
{
    const std::optional<TBox> stbl = Path(b, trak, {"mdia", "minf", "stbl"});
    if (!stbl)
        return 0;
    if (const std::optional<TBox> dref = Path(b, trak, {"mdia", "minf", "dinf", "dref"})) {
        for (const TBox &entry : Boxes(b, dref->Start + 8, dref->End))
            if (!(ReadByte(b, entry.Start + 3) & 1)) // not "self-contained"
                return 0;
    }
    const std::optional<TBox> stsz = Child(b, *stbl, "stsz");
    const std::optional<TBox> stsc = Child(b, *stbl, "stsc");
    std::optional<TBox> stco = Child(b, *stbl, "stco");
    const bool wide = !stco;
    if (wide)
        stco = Child(b, *stbl, "co64");
    if (!stsz || !stsc || !stco)
        return 0;
    const std::uint64_t sampleSize = ReadBeWithin(b, stsz->Start + 4, 4);
    const std::uint64_t sampleCount = ReadBeWithin(b, stsz->Start + 8, 4);
    if (!sampleSize && stsz->Start + 12 + qsizetype(sampleCount) * 4 > stsz->End)
        return 0;
    const std::uint64_t chunks = ReadBeWithin(b, stco->Start + 4, 4);
    const qsizetype offsetBytes = wide ? 8 : 4;
    if (stco->Start + 8 + qsizetype(chunks) * offsetBytes > stco->End)
        return 0;
    const std::uint64_t runs = ReadBeWithin(b, stsc->Start + 4, 4);
    if (stsc->Start + 8 + qsizetype(runs) * 12 > stsc->End)
        return 0;
    std::uint64_t end = 0;
    std::uint64_t sample = 0;
    std::uint64_t run = 0;
    for (std::uint64_t chunk = 0; chunk < chunks && sample < sampleCount; ++chunk) {
        // The run of chunks this one belongs to (first chunks are numbered from 1).
        while (run + 1 < runs &&
               ReadBeWithin(b, stsc->Start + 8 + qsizetype(run + 1) * 12, 4) <= chunk + 1)
            ++run;
        const std::uint64_t perChunk =
            ReadBeWithin(b, stsc->Start + 8 + qsizetype(run) * 12 + 4, 4);
        const std::uint64_t n = std::min(perChunk, sampleCount - sample);
        std::uint64_t bytes = sampleSize * n;
        if (!sampleSize)
            for (std::uint64_t i = 0; i < n; ++i)
                bytes += ReadBeWithin(b, stsz->Start + 12 + qsizetype(sample + i) * 4, 4);
        const std::uint64_t offset =
            ReadBeWithin(b, stco->Start + 8 + qsizetype(chunk) * offsetBytes, int(offsetBytes));
        end = std::max(end, offset + bytes);
        sample += n;
    }
    return end;
}

// Where the samples of every track end: a file cut at a box's edge, or inside a data box that
// runs to the end (size 0), has lost the samples its movie box points to.
std::uint64_t MovieDataEnd(const QByteArray &moov)
{
    std::uint64_t end = 0;
    for (const TBox &box : Boxes(moov, 0, moov.size()))
        if (box.Type == "trak")
            end = std::max(end, TrackDataEnd(moov, box));
    return end;
}

// Whether a track's samples are PCM, where zeros are silence: its first sample entry's format.
bool PcmTrack(const QByteArray &b, const TBox &trak)
{
    const std::optional<TBox> stsd = Path(b, trak, {"mdia", "minf", "stbl", "stsd"});
    if (!stsd || stsd->End - stsd->Start < 16)
        return false;
    static const char *const pcm[] = {"sowt", "twos", "lpcm", "in24", "in32", "fl32",
                                      "fl64", "raw ", "ipcm", "fpcm", "NONE"};
    const QByteArray format = b.mid(stsd->Start + 12, 4);
    return std::any_of(std::begin(pcm), std::end(pcm),
                       [&format](const char *type) { return format == type; });
}

// Where zeros in the data may be sound: the end of the samples when every track holding
// samples is PCM (silence reads as zeros); -1 when one is not, whose zeros are no frames.
std::int64_t PcmDataEnd(const QByteArray &moov)
{
    std::uint64_t end = 0;
    for (const TBox &box : Boxes(moov, 0, moov.size())) {
        if (box.Type != "trak")
            continue;
        const std::uint64_t trackEnd = TrackDataEnd(moov, box);
        if (trackEnd == 0)
            continue;
        if (!PcmTrack(moov, box))
            return -1;
        end = std::max(end, trackEnd);
    }
    return end > 0 ? std::int64_t(end) : -1;
}

} // namespace

namespace
{

// A top-level box other than "ftyp" or "moov" first, as old QuickTime files may start.
bool StartsWithOtherBox(const QByteArray &head)
{
    const QByteArray first = head.mid(4, 4);
    return head.size() >= 8 &&
           (first == "mdat" || first == "wide" || first == "free" || first == "skip");
}

} // namespace

TProbe IsMp4(const QByteArray &head, const QString &suffix)
{
    if (head.size() < 8)
        return TProbe::None;
    const QByteArray first = head.mid(4, 4);
    if (first == "ftyp" || first == "moov")
        return TProbe::BySignature;
    // Old QuickTime files start with any top-level box.
    return ProbeIf(StartsWithOtherBox(head) &&
                       SuffixIn(suffix, {"mov", "qt", "mp4", "m4a", "m4v", "m4b", "3gp", "3g2"}),
                   TProbe::ByFrames);
}

TProbe IsMp4ByName(const QByteArray &head, const QString &suffix)
{
    return ProbeIf(StartsWithOtherBox(head) &&
                       SuffixIn(suffix, {"f4v", "f4a", "f4b", "f4p", "m4r", "m4p", "3gpp", "3gp2",
                                         "3ga", "mp4v"}),
                   TProbe::ByFrames);
}

namespace
{

// The movie box's children that hold lengths are read into memory whole only up to this total:
// a movie box of more (sixteen track boxes of 16 MB) is no real file's, and judging it would cost
// hundreds of MB.
constexpr std::int64_t MovieBoxBytes = 32 * 1024 * 1024;

// The movie box's children that hold lengths, read box by box: a cover in its user data can make
// the box larger than a unit read whole. A movie past MovieBoxBytes spends the walk's budget:
// the verdict tells nothing.
QByteArray MovieBoxContent(TFramingReader &reader, std::int64_t from, std::int64_t to)
{
    struct TPart {
        std::int64_t At, Bytes;
    };
    QList<TPart> parts;
    std::int64_t total = 0;
    for (std::int64_t p = from; p + 8 <= to;) {
        TFramingCursor h(reader, p, 16);
        std::uint64_t n = h.BeWithin(4);
        const QByteArray type = h.Bytes(4);
        std::int64_t header = 8;
        if (n == 1) {
            n = h.BeWithin(8);
            header = 16;
        } else if (n == 0) {
            n = std::uint64_t(to - p);
        }
        if (h.Size() < header || n < std::uint64_t(header) || n > std::uint64_t(to - p))
            break;
        if (type != "udta" && type != "meta") {
            total += std::int64_t(n);
            if (total > MovieBoxBytes) {
                reader.SpendAll();
                return {};
            }
            parts.push_back({p, std::int64_t(n)});
        }
        p += std::int64_t(n);
    }
    QByteArray content;
    content.reserve(qsizetype(total));
    for (const TPart &part : parts)
        content += reader.Read(part.At, part.Bytes);
    return content;
}

} // namespace

TFraming JudgeMp4(TFramingReader &reader)
{
    const std::int64_t size = reader.Size();
    std::int64_t pos = 0;
    bool movie = false;
    bool fragmentOpen = false; // a fragment header whose data has not come yet
    std::int64_t lastMoof = -1, lastMoofSize = 0, lastMoofHeader = 0;
    QByteArray moov;
    while (pos < size) {
        TFramingCursor h(reader, pos, 16);
        std::uint64_t boxSize = h.BeWithin(4);
        // A few bytes after the last box that frame nothing: whole when the movie's samples all
        // lie before them.
        if (h.Size() < 8 || !h.AtFourCharCode()) {
            if (movie && !fragmentOpen && size - pos <= ZeroPaddingBytes &&
                MovieDataEnd(moov) <= std::uint64_t(pos))
                break;
            return CutVerdict(h.Size() < 8 ? TFramingCut::EndsInsideLastUnit : TFramingCut::Damaged,
                              pos);
        }
        const QByteArray type = h.Bytes(4);
        std::int64_t header = 8;
        if (boxSize == 1) {
            if (h.Size() < 16)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            boxSize = h.BeWithin(8);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = std::uint64_t(size - pos); // the last box, up to the end of the file
        }
        if (boxSize < std::uint64_t(header))
            return CutVerdict(TFramingCut::Damaged, pos);
        if (boxSize > std::uint64_t(size - pos))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (type == "moov" && !movie) {
            // One movie box judges the file: a second is no real file's, and not read.
            movie = true;
            moov = std::int64_t(boxSize) <= SmallUnit
                       ? reader.Read(pos + header, std::int64_t(boxSize) - header)
                       : MovieBoxContent(reader, pos + header, pos + std::int64_t(boxSize));
        } else if (type == "moof") {
            fragmentOpen = true;
            lastMoof = pos;
            lastMoofSize = std::int64_t(boxSize);
            lastMoofHeader = header;
        } else if (type == "mdat") {
            fragmentOpen = false;
        }
        pos += std::int64_t(boxSize);
    }
    if (!movie)
        return CutVerdict(TFramingCut::MissingPart, size);
    if (fragmentOpen || MovieDataEnd(moov) > std::uint64_t(size))
        return CutVerdict(TFramingCut::EndsBeforeDeclared, size);
    TFraming f = WholeVerdict(size);
    f.StreamSeconds = MovieTrackSeconds(moov);
    f.FileSeconds = FragmentedSeconds(moov);
    f.ZerosAllowedTo = PcmDataEnd(moov);
    // The last fragment's samples show where zeros over its data start.
    if (lastMoof >= 0 && lastMoofSize <= SmallUnit)
        f.InnerEnds = FragmentSampleEnds(
            reader.Read(lastMoof + lastMoofHeader, lastMoofSize - lastMoofHeader), lastMoof, size);
    return f;
}

// ---- Matroska ------------------------------------------------------------------------------

namespace
{

enum class TEbmlRead { Ok, Short, Invalid };

struct TEbml {
    TEbmlRead State = TEbmlRead::Invalid;
    std::uint32_t Id = 0;
    std::uint64_t Size = 0;
    bool UnknownSize = false;
    qsizetype HeaderBytes = 0;
};

// An element's header at the cursor's place, which moves past it: its ID and its size.
TEbml EbmlHeader(TFramingCursor &c)
{
    TEbml e;
    if (c.AtEnd()) {
        e.State = TEbmlRead::Short;
        return e;
    }
    const int idLength = c.EbmlLength();
    if (idLength == 0 || idLength > 4)
        return e;
    if (!c.Has(idLength + 1)) {
        e.State = TEbmlRead::Short;
        return e;
    }
    e.Id = c.EbmlId();
    const int sizeLength = c.EbmlLength();
    if (sizeLength == 0)
        return e;
    if (!c.Has(sizeLength)) {
        e.State = TEbmlRead::Short;
        return e;
    }
    e.Size = c.EbmlSize(e.UnknownSize);
    e.HeaderBytes = idLength + sizeLength;
    e.State = TEbmlRead::Ok;
    return e;
}

constexpr std::uint32_t IdEbml = 0x1A45DFA3;
constexpr std::uint32_t IdSegment = 0x18538067;
constexpr std::uint32_t IdCluster = 0x1F43B675;
constexpr std::uint32_t IdInfo = 0x1549A966;
constexpr std::uint32_t IdTracks = 0x1654AE6B;
constexpr std::uint32_t IdTags = 0x1254C367;

// What a cluster holds; any other ID ends a cluster of unknown size.
bool ClusterChild(std::uint32_t id)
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

struct TElement {
    std::uint32_t Id = 0;
    qsizetype Start = 0;
    qsizetype End = 0;
};

// Each element of known size one after another in b's range [from, to), handed to visit
// without a list of them: a crafted element holds millions (of Void elements, say), so each
// spends a unit of the walk's budget, and the walk stops once it is spent.
template <typename TVisit>
void ForEachElement(TFramingReader &reader, const QByteArray &b, qsizetype from, qsizetype to,
                    TVisit visit)
{
    TFramingCursor c(b);
    qsizetype p = from;
    while (p < to && reader.Spend()) {
        const TEbml e = EbmlHeader(c.Seek(p));
        if (e.State != TEbmlRead::Ok || e.UnknownSize || p + e.HeaderBytes > to ||
            e.Size > std::uint64_t(to - p - e.HeaderBytes))
            break;
        const TElement element{e.Id, p + e.HeaderBytes, p + e.HeaderBytes + qsizetype(e.Size)};
        visit(element);
        p = element.End;
    }
}

// An element's content, from a piece that holds it whole.
TFramingCursor Content(const QByteArray &b, const TElement &e)
{
    TFramingCursor c(b);
    c.Seek(e.Start);
    return c;
}

std::uint64_t EbmlUnsigned(const QByteArray &b, const TElement &e)
{
    return e.End - e.Start <= 8 ? Content(b, e).BeWithin(int(e.End - e.Start)) : 0;
}

double EbmlFloat(const QByteArray &b, const TElement &e)
{
    if (e.End - e.Start == 4) {
        const std::uint32_t bits = std::uint32_t(Content(b, e).BeWithin(4));
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    if (e.End - e.Start == 8) {
        const std::uint64_t bits = Content(b, e).BeWithin(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    return 0;
}

// "HH:MM:SS.nnnnnnnnn", as the DURATION tag holds a track's length; 0 when it is not that.
double TagSeconds(QByteArray text)
{
    // The muxer reserves room for the value and leaves the rest zero.
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 3)
        return 0;
    bool okH = false, okM = false, okS = false;
    const double h = parts[0].toDouble(&okH);
    const double m = parts[1].toDouble(&okM);
    const double s = parts[2].toDouble(&okS);
    return okH && okM && okS ? h * 3600 + m * 60 + s : 0;
}

// The encoder opens at most this many streams of a file (its demuxers' default): a track past
// them has no stream index to give a length to.
constexpr qsizetype MaxTracks = 1000;

struct TSegmentLengths {
    double ScaleNs = 1000000; // the TimecodeScale's default
    double Duration = 0;      // in scale units
    QList<std::uint64_t> TrackUids;
    QHash<std::uint64_t, double> TagSeconds; // by TagTrackUID, the last tag of a track winning
};

void ReadInfo(const QByteArray &b, TSegmentLengths &l, TFramingReader &reader)
{
    ForEachElement(reader, b, 0, b.size(), [&](const TElement &e) {
        if (e.Id == 0x2AD7B1)
            l.ScaleNs = double(EbmlUnsigned(b, e));
        else if (e.Id == 0x4489 && std::isfinite(EbmlFloat(b, e)) && EbmlFloat(b, e) > 0)
            l.Duration = EbmlFloat(b, e);
    });
}

void ReadTracks(const QByteArray &b, TSegmentLengths &l, TFramingReader &reader)
{
    ForEachElement(reader, b, 0, b.size(), [&](const TElement &entry) {
        if (entry.Id != 0xAE || l.TrackUids.size() >= MaxTracks)
            return;
        std::uint64_t uid = 0;
        ForEachElement(reader, b, entry.Start, entry.End, [&](const TElement &e) {
            if (e.Id == 0x73C5)
                uid = EbmlUnsigned(b, e);
        });
        l.TrackUids.push_back(uid);
    });
}

void ReadTags(const QByteArray &b, TSegmentLengths &l, TFramingReader &reader)
{
    ForEachElement(reader, b, 0, b.size(), [&](const TElement &tag) {
        if (tag.Id != 0x7373)
            return;
        std::uint64_t uid = 0;
        double seconds = 0;
        ForEachElement(reader, b, tag.Start, tag.End, [&](const TElement &e) {
            if (e.Id == 0x63C0) { // Targets
                ForEachElement(reader, b, e.Start, e.End, [&](const TElement &t) {
                    if (t.Id == 0x63C5)
                        uid = EbmlUnsigned(b, t);
                });
            } else if (e.Id == 0x67C8) { // SimpleTag
                QByteArray name, value;
                ForEachElement(reader, b, e.Start, e.End, [&](const TElement &t) {
                    if (t.Id == 0x45A3)
                        name = b.mid(t.Start, t.End - t.Start);
                    else if (t.Id == 0x4487)
                        value = b.mid(t.Start, t.End - t.Start);
                });
                if (name.toUpper() == "DURATION")
                    seconds = TagSeconds(value);
            }
        });
        if (uid && seconds > 0)
            l.TagSeconds.insert(uid, seconds);
    });
}

} // namespace

TProbe IsMatroska(const QByteArray &head, const QString &)
{
    return ProbeIf(head.startsWith("\x1A\x45\xDF\xA3"), TProbe::BySignature);
}

TFraming JudgeMatroska(TFramingReader &reader)
{
    const std::int64_t size = reader.Size();
    std::int64_t pos = 0;
    bool segmentSeen = false;
    bool finished = false; // the first segment has a size, which only a finished file has
    TSegmentLengths lengths;
    const auto header = [&reader](std::int64_t at) {
        TFramingCursor c(reader, at, 12);
        return EbmlHeader(c);
    };
    // The end of the last block the walk read whole, and the last cluster of known size: zeros
    // inside a block are its sound (PCM silence), zeros where a block's header stands are not.
    std::int64_t blocksEnd = -1;
    std::pair<std::int64_t, std::int64_t> sizedCluster{-1, -1};
    const auto isBlock = [](std::uint32_t id) { return id == 0xA3 || id == 0xA0; };
    while (pos < size) {
        TEbml e = header(pos);
        if (segmentSeen && (e.State != TEbmlRead::Ok || (e.Id != IdEbml && e.Id != IdSegment)))
            break; // bytes after the last segment are none of the file's
        if (e.State == TEbmlRead::Short)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (e.State == TEbmlRead::Invalid)
            return CutVerdict(TFramingCut::Damaged, pos);
        const std::int64_t start = pos + e.HeaderBytes;
        if (e.Id != IdSegment) {
            if (e.UnknownSize)
                return CutVerdict(TFramingCut::Damaged, pos);
            if (e.Size > std::uint64_t(size - start))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            pos = start + std::int64_t(e.Size);
            continue;
        }
        // A segment: its size is unknown when written to a pipe (it runs to the file's end
        // or the next EBML header), else it must fit.
        const bool declared = !e.UnknownSize;
        const bool first = !segmentSeen;
        segmentSeen = true;
        if (first)
            finished = declared;
        const std::int64_t limit =
            declared && e.Size < std::uint64_t(size - start) ? start + std::int64_t(e.Size) : size;
        std::int64_t p = start;
        bool inOpenCluster = false; // inside a cluster of unknown size
        bool clusterSeen = false;
        bool nearEnd = false;
        while (p < limit) {
            // Past the first cluster of a large segment the walk goes on near its end.
            if (clusterSeen && !nearEnd && limit - p > EndWalkFrom) {
                nearEnd = true;
                const std::optional<TMatroskaPlace> place = MatroskaUnitNearEnd(reader, p, limit);
                if (!place)
                    return {};
                p = place->At;
                inOpenCluster = place->InCluster;
                continue;
            }
            const TEbml c = header(p);
            if (c.State == TEbmlRead::Short)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            if (c.State == TEbmlRead::Invalid)
                return CutVerdict(TFramingCut::Damaged, p);
            if (!declared && c.Id == IdEbml)
                break; // the next stream of a chain
            if (inOpenCluster && !ClusterChild(c.Id))
                inOpenCluster = false;
            clusterSeen = clusterSeen || c.Id == IdCluster;
            if (c.UnknownSize) {
                if (c.Id != IdCluster || inOpenCluster)
                    return CutVerdict(TFramingCut::Damaged, p);
                inOpenCluster = true;
                p += c.HeaderBytes;
                continue;
            }
            const std::int64_t cStart = p + c.HeaderBytes;
            if (c.Size > std::uint64_t(size - cStart))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            if (cStart > limit || c.Size > std::uint64_t(limit - cStart))
                return CutVerdict(TFramingCut::Damaged, p); // runs past its segment's end
            if (inOpenCluster && isBlock(c.Id))
                blocksEnd = cStart + std::int64_t(c.Size);
            else if (c.Id == IdCluster)
                sizedCluster = {cStart, cStart + std::int64_t(c.Size)};
            if (first && std::int64_t(c.Size) <= SmallUnit) {
                if (c.Id == IdInfo)
                    ReadInfo(reader.Read(cStart, std::int64_t(c.Size)), lengths, reader);
                else if (c.Id == IdTracks)
                    ReadTracks(reader.Read(cStart, std::int64_t(c.Size)), lengths, reader);
                else if (c.Id == IdTags)
                    ReadTags(reader.Read(cStart, std::int64_t(c.Size)), lengths, reader);
            }
            p = cStart + std::int64_t(c.Size);
        }
        if (declared && e.Size > std::uint64_t(size - start))
            return CutVerdict(TFramingCut::DeclaredPastEnd, p);
        pos = p;
    }
    if (!segmentSeen)
        return CutVerdict(TFramingCut::MissingPart, size);
    if (sizedCluster.second > blocksEnd) {
        for (std::int64_t p = sizedCluster.first; p < sizedCluster.second;) {
            const TEbml c = header(p);
            const std::int64_t cStart = p + c.HeaderBytes;
            if (c.State != TEbmlRead::Ok || c.UnknownSize || cStart > sizedCluster.second ||
                c.Size > std::uint64_t(sizedCluster.second - cStart))
                break;
            p = cStart + std::int64_t(c.Size);
            if (isBlock(c.Id))
                blocksEnd = p;
        }
    }
    TFraming f = WholeVerdict(size);
    f.ZerosAllowedTo = blocksEnd;
    // A file written to a pipe holds no lengths it could only know at its end.
    if (finished) {
        f.FileSeconds = lengths.Duration * lengths.ScaleNs / 1e9;
        for (const std::uint64_t uid : lengths.TrackUids)
            f.StreamSeconds.push_back(uid ? lengths.TagSeconds.value(uid, 0) : 0);
    }
    return f;
}

// ---- RIFF: WAV ------------------------------------------------------------------------------

TProbe IsWav(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 12 && (head.startsWith("RIFF") || head.startsWith("RF64")) &&
                       head.mid(8, 4) == "WAVE",
                   TProbe::BySignature);
}

TFraming JudgeWav(TFramingReader &reader)
{
    const std::int64_t size = reader.Size();
    TFramingCursor riff(reader, 0, 12);
    const bool rf64 = riff.Bytes(4) == "RF64";
    // RF64 keeps its 64-bit sizes in a "ds64" chunk and all ones in the 32-bit fields.
    std::uint64_t riffSize = riff.LeWithin(4);
    unsigned riffField = 4;
    std::uint64_t ds64Data = 0;
    if (rf64) {
        TFramingCursor ds64(reader, 12, 36);
        riffSize = 0;
        if (ds64.Bytes(4) == "ds64") {
            riffSize = ds64.Skip(4).LeWithin(8); // past the chunk's own size
            riffField = 8;
            ds64Data = ds64.LeWithin(8);
        }
    }
    const bool riffDeclared = !PlaceholderSize(riffSize, std::uint64_t(size - 8), riffField);
    const std::int64_t limit =
        riffDeclared && riffSize < std::uint64_t(size - 8) ? 8 + std::int64_t(riffSize) : size;

    std::int64_t pos = 12;
    std::uint64_t formatTag = 0, sampleRate = 0, byteRate = 0, blockAlign = 0;
    std::uint64_t factSamples = 0; // a compressed format's sample count ("fact")
    bool dataSeen = false;
    std::int64_t dataEnd = -1; // sample data, which may be silence
    double seconds = 0;
    while (pos < limit) {
        TFramingCursor h(reader, pos, 8);
        if (!h.Has(8) || pos + 8 > limit) {
            // A few bytes of padding within the declared RIFF size.
            if (dataSeen && riffDeclared)
                break;
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        }
        if (!h.AtFourCharCode()) {
            if (dataSeen)
                break; // bytes after the sound that no chunk frames: padding, a foreign tag
            return CutVerdict(TFramingCut::Damaged, pos);
        }
        const QByteArray id = h.Bytes(4);
        std::uint64_t chunk = h.LeWithin(4);
        const std::int64_t start = pos + 8;
        if (id == "data") {
            dataSeen = true;
            unsigned field = 4;
            if (rf64 && chunk == 0xFFFFFFFFu) {
                chunk = ds64Data;
                field = 8;
            }
            const bool declared = !PlaceholderSize(chunk, std::uint64_t(size - start), field);
            if (!declared) {
                // Written to a pipe: the sound runs to the end, in whole sample frames.
                const std::int64_t bytes = limit - start;
                if (blockAlign && bytes % std::int64_t(blockAlign))
                    return CutVerdict(TFramingCut::EndsInsideLastUnit,
                                      start + bytes - bytes % std::int64_t(blockAlign));
                pos = limit;
                dataEnd = limit;
                break;
            }
            if (chunk > std::uint64_t(size - start)) {
                const std::int64_t bytes = size - start;
                return CutVerdict(TFramingCut::EndsInsideLastUnit,
                                  blockAlign ? start + bytes - bytes % std::int64_t(blockAlign)
                                             : start);
            }
            // PCM (integer, float, A-law, mu-law, or extensible) counts its samples exactly.
            const bool pcm = formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7;
            if (pcm && blockAlign && sampleRate)
                seconds = double(chunk / blockAlign) / double(sampleRate);
            // Any other codec (MP3 in a WAV) by its writer's sample count, else its byte rate.
            else if (!pcm && factSamples && sampleRate)
                seconds = double(factSamples) / double(sampleRate);
            else if (!pcm && byteRate)
                seconds = double(chunk) / double(byteRate);
            dataEnd = start + std::int64_t(chunk);
        } else {
            if (chunk > std::uint64_t(size - start))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
            if (id == "fmt ") {
                TFramingCursor fmt(reader, start, std::min<std::int64_t>(chunk, 40));
                // The format, the channels, the rate, the byte rate, the block's size.
                formatTag = fmt.LeWithin(2);
                sampleRate = fmt.Skip(2).LeWithin(4);
                byteRate = fmt.LeWithin(4);
                blockAlign = fmt.LeWithin(2);
                if (formatTag == 0xFFFE) // extensible: the subformat's first two bytes
                    formatTag = fmt.Seek(24).LeWithin(2);
            } else if (id == "fact" && chunk >= 4) {
                factSamples = TFramingCursor(reader, start, 4).LeWithin(4);
            }
        }
        pos = start + std::int64_t(chunk) + std::int64_t(chunk & 1);
    }
    // A writer that counts the RIFF header's own 8 bytes in its size, its chunks ending at the
    // file's end, wrote a whole file.
    const bool countsItsHeader = riffSize == std::uint64_t(size) && dataEnd == size;
    if (riffDeclared && riffSize > std::uint64_t(size - 8) && !countsItsHeader)
        return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(pos, size));
    if (!dataSeen)
        return CutVerdict(TFramingCut::MissingPart, std::min(pos, size));
    TFraming f = WholeVerdict(size);
    if (seconds > 0)
        f.StreamSeconds = {seconds};
    f.ZerosAllowedTo = dataEnd;
    return f;
}

// ---- RIFF: AVI ------------------------------------------------------------------------------

TProbe IsAvi(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "AVI ",
                   TProbe::BySignature);
}

namespace
{

// The length of the audio stream an AVI of that one stream declares in its header list (its
// stream header's length in its scale and rate); none beside other streams, where the length
// counts from the movie's start and a late track lasts less.
QList<double> AviAudioSeconds(const QByteArray &hdrl)
{
    QList<double> out;
    for (qsizetype at = hdrl.indexOf("strh"); at >= 0 && out.size() < 100;
         at = hdrl.indexOf("strh", at + 4)) {
        const std::uint64_t scale = ReadLeWithin(hdrl, at + 8 + 20, 4);
        const std::uint64_t rate = ReadLeWithin(hdrl, at + 8 + 24, 4);
        const std::uint64_t length = ReadLeWithin(hdrl, at + 8 + 32, 4);
        const bool audio = hdrl.mid(at + 8, 4) == "auds";
        out.push_back(audio && scale && rate && !PlaceholderSize(length, 0)
                          ? double(length) * double(scale) / double(rate)
                          : 0);
    }
    return out.size() == 1 ? out : QList<double>{};
}

// The frames an AVI's header list counts: its main header's (the first part's) and, in an
// OpenDML file, its extended header's (every part's). 0 where a header is missing.
std::pair<std::uint64_t, std::uint64_t> AviFrames(const QByteArray &hdrl)
{
    const qsizetype avih = hdrl.indexOf("avih");
    // Only a list's: a writer reserves the same bytes in a JUNK chunk until a second part
    // comes.
    const qsizetype odml = hdrl.indexOf("odmldmlh");
    const bool listed = odml >= 8 && hdrl.mid(odml - 8, 4) == "LIST";
    return {avih >= 0 ? ReadLeWithin(hdrl, avih + 8 + 16, 4) : 0,
            listed ? ReadLeWithin(hdrl, odml + 12, 4) : 0};
}

} // namespace

TFraming JudgeAvi(TFramingReader &reader)
{
    const std::int64_t size = reader.Size();
    std::int64_t pos = 0;
    bool first = true;
    bool movi = false;
    int parts = 0;
    std::pair<std::uint64_t, std::uint64_t> frames{0, 0};
    QList<double> held;
    bool headerFilled = true; // written to a file: the stream header's length filled in
    // The end of the last stream chunk a "movi" list written to a pipe holds whole: zeros inside
    // it are its sound (PCM silence), zeros where a chunk's header stands are not.
    std::int64_t streamChunksEnd = -1;
    while (pos < size) {
        TFramingCursor h(reader, pos, 12);
        if (!first && (h.Size() < 12 || h.Bytes(4) != "RIFF"))
            break; // bytes after the last part are none of the file's
        if (h.Size() < 12)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const std::uint64_t riffSize = h.Seek(4).LeWithin(4);
        const bool declared = !PlaceholderSize(riffSize, std::uint64_t(size - pos - 8));
        const std::int64_t end = pos + 8 + std::int64_t(riffSize);
        const std::int64_t limit = declared && end < size ? end : size;
        std::int64_t p = pos + 12;
        // Inside a "movi" list of placeholder size (written to a pipe): its chunks run until
        // the index or the next part.
        bool openMovi = false;
        bool nearEnd = false;
        headerFilled = headerFilled && (!first || declared);
        while (p < limit) {
            // A large list of chunks written to a pipe is walked on near its end.
            if (openMovi && !nearEnd && limit - p > EndWalkFrom) {
                nearEnd = true;
                const std::optional<std::int64_t> place = AviChunkNearEnd(reader, p, limit);
                if (!place)
                    return {};
                p = *place;
                continue;
            }
            TFramingCursor c(reader, p, 12);
            if (!c.Has(8) || p + 8 > limit)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            if (!c.AtFourCharCode())
                return CutVerdict(TFramingCut::Damaged, p);
            const QByteArray id = c.Bytes(4);
            const std::uint64_t chunk = c.LeWithin(4);
            const QByteArray listType = c.Bytes(4);
            const std::int64_t start = p + 8;
            if (openMovi && id == "RIFF")
                break;
            if (first && id == "LIST" && listType == "hdrl") {
                const QByteArray hdrl = reader.Read(start, std::min<std::int64_t>(chunk, 65536));
                frames = AviFrames(hdrl);
                held = AviAudioSeconds(hdrl);
            }
            if (id == "LIST" && listType == "movi") {
                movi = true;
                if (PlaceholderSize(chunk, std::uint64_t(size - start))) {
                    openMovi = true;
                    p = start + 4;
                    continue;
                }
            }
            if (chunk > std::uint64_t(size - start))
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            const std::int64_t next = start + std::int64_t(chunk) + std::int64_t(chunk & 1);
            // Every chunk is padded to an even size; without a declared size to end at, a
            // missing last pad byte is a cut.
            if (next > size && !declared)
                return CutVerdict(TFramingCut::EndsInsideLastUnit, p);
            const auto digit = [&id](int i) { return id.at(i) >= '0' && id.at(i) <= '9'; };
            if (openMovi && digit(0) && digit(1))
                streamChunksEnd = std::min(next, size);
            p = next;
        }
        if (declared && end > size)
            return CutVerdict(TFramingCut::DeclaredPastEnd, std::min(p, size));
        first = false;
        ++parts;
        pos = declared ? end : p;
    }
    if (!movi)
        return CutVerdict(TFramingCut::MissingPart, size);
    // An OpenDML header counting more frames than the first part holds declares the parts
    // after it: a file of one part has lost them.
    if (parts == 1 && frames.first > 0 && frames.second > frames.first)
        return CutVerdict(TFramingCut::EndsBeforeDeclared, size);
    // Bytes after the last part (zeros appended to the file) are no unit: the units end there.
    TFraming f = WholeVerdict(std::min(pos, size));
    f.ZerosAllowedTo = streamChunksEnd;
    if (headerFilled)
        f.HeldSeconds = held;
    return f;
}

// ---- FLV ------------------------------------------------------------------------------------

namespace
{

struct TFlvMeta {
    double Duration = 0;
    double FileSize = 0;
};

// The numbers of an onMetaData script tag (AMF0: the name, then an ECMA array or an object).
TFlvMeta ReadFlvMeta(TFramingCursor c)
{
    TFlvMeta m;
    if (c.Byte() != 0x02 || c.Skip(2).Bytes(10) != "onMetaData") // past the name's length
        return m;
    const std::uint8_t kind = c.Byte();
    if (kind == 0x08)
        c.Skip(4); // the array's count, which writers do not keep exact
    else if (kind != 0x03)
        return m;
    while (c.Has(3)) {
        const qsizetype nameLength = qsizetype(c.BeWithin(2));
        if (nameLength == 0)
            break; // the end marker
        const QByteArray name = c.Bytes(nameLength);
        if (c.AtEnd())
            break;
        const std::uint8_t type = c.Byte();
        if (type == 0x00) { // a number
            if (!c.Has(8))
                break;
            const std::uint64_t bits = c.BeWithin(8);
            double v;
            std::memcpy(&v, &bits, 8);
            if (name == "duration")
                m.Duration = v;
            else if (name == "filesize")
                m.FileSize = v;
        } else if (type == 0x01) { // a boolean
            c.Skip(1);
        } else if (type == 0x02) { // a string
            c.Skip(qsizetype(c.BeWithin(2)));
        } else {
            break; // nothing the lengths need comes after nested values
        }
    }
    return m;
}

} // namespace

TProbe IsFlv(const QByteArray &head, const QString &)
{
    return ProbeIf(head.size() >= 9 && head.startsWith("FLV") && head.at(3) == 1,
                   TProbe::BySignature);
}

TFraming JudgeFlv(TFramingReader &reader)
{
    const std::int64_t size = reader.Size();
    TFramingCursor h(reader, 0, 9);
    const std::uint64_t headerSize = h.Skip(5).BeWithin(4); // past the signature and flags
    if (h.Failed() || headerSize < 9 || headerSize > std::uint64_t(size))
        return CutVerdict(TFramingCut::EndsInsideLastUnit, 0);
    // After the header: PreviousTagSize0, then each tag followed by its own size.
    std::int64_t pos = std::int64_t(headerSize) + 4;
    if (pos > size)
        return CutVerdict(TFramingCut::EndsInsideLastUnit, 0);
    TFlvMeta meta;
    bool metaRead = false;
    bool tagSeen = false;
    bool lastSizeLeftOut = false;
    // One read a tag: its header, and at its end its trailing size with the next one's header.
    TFramingCursor t(reader, pos, 11);
    bool nearEnd = false;
    while (pos < size) {
        // Past the first tags (the metadata) of a large file the walk goes on near its end.
        if (tagSeen && !nearEnd && size - pos > EndWalkFrom) {
            nearEnd = true;
            const std::optional<std::int64_t> place = FlvTagNearEnd(reader, pos, size);
            if (!place)
                return {};
            pos = *place;
            t = TFramingCursor(reader, pos, 11);
            continue;
        }
        if (!t.Has(11))
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        const int type = t.Byte() & 0x1F;
        if (type != 8 && type != 9 && type != 18)
            return CutVerdict(TFramingCut::Damaged, pos);
        const std::int64_t dataSize = std::int64_t(t.BeWithin(3));
        const std::int64_t tagEnd = pos + 11 + dataSize;
        // Some writers leave out the size after the last tag: the tag itself is whole, and a
        // file size that counts it declares nothing more.
        if (tagEnd == size && tagSeen) {
            lastSizeLeftOut = true;
            pos = size;
            break;
        }
        if (tagEnd + 4 > size)
            return CutVerdict(TFramingCut::EndsInsideLastUnit, pos);
        if (type == 18 && !metaRead) {
            metaRead = true;
            meta = ReadFlvMeta(
                TFramingCursor(reader, pos + 11, std::min<std::int64_t>(dataSize, 65536)));
        }
        TFramingCursor after(reader, tagEnd, 15);
        if (std::int64_t(after.BeWithin(4)) != 11 + dataSize)
            return CutVerdict(TFramingCut::Damaged, pos);
        tagSeen = true;
        pos = tagEnd + 4;
        t = TFramingCursor(after.Bytes(11));
    }
    if (!tagSeen)
        return CutVerdict(TFramingCut::MissingPart, size);
    // A finished file's metadata holds its size: one past the end shows bytes missing at a
    // tag boundary; one equal to it vouches for the duration beside it.
    const double fileSize = double(size) + (lastSizeLeftOut ? 4 : 0);
    if (meta.FileSize > fileSize)
        return CutVerdict(TFramingCut::EndsBeforeDeclared, size);
    TFraming f = WholeVerdict(size);
    if ((meta.FileSize == double(size) || meta.FileSize == fileSize) && meta.Duration > 0)
        f.FileSeconds = meta.Duration;
    return f;
}

} // namespace kelvara
