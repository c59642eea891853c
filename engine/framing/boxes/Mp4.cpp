#include "engine/framing/boxes/Boxes.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/boxes/SizedUnits.h"

#include <QList>
#include <algorithm>
#include <optional>

namespace kelvara
{

namespace
{

bool SuffixIn(const QString &suffix, std::initializer_list<const char *> list)
{
    for (const char *s : list)
        if (suffix == QLatin1String(s))
            return true;
    return false;
}

struct TBox {
    QByteArray Type;
    qsizetype Start = 0; // the content, after the header
    qsizetype End = 0;
};

// The boxes one after another in b's range [from, to); stops at the first that does not fit.
QList<TBox> Boxes(const QByteArray &b, qsizetype from, qsizetype to)
{
    QList<TBox> out;
    TFramingCursor c(b);
    qsizetype p = from;
    while (to - p >= 8) {
        std::uint64_t s = c.Seek(p).BeWithin(4);
        QByteArray type = c.Bytes(4);
        qsizetype header = 8;
        if (s == 1) {
            if (to - p < 16)
                break;
            s = c.BeWithin(8);
            header = 16;
        } else if (s == 0) {
            s = std::uint64_t(to - p);
        }
        if (s < std::uint64_t(header) || s > std::uint64_t(to - p))
            break;
        out.push_back({std::move(type), p + header, p + qsizetype(s)});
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
    TFramingCursor c(b);
    // After the version and flags, the creation and modification times, then the scale and
    // the duration: 64-bit times and duration in version 1.
    const bool v1 = c.Seek(header.Start).Byte() == 1;
    c.Skip(3).Skip(v1 ? 16 : 8);
    const std::uint64_t scale = c.BeWithin(4);
    if (v1)
        return {scale, c.BeWithin(8)};
    const std::uint64_t d = c.BeWithin(4);
    return {scale, d == 0xFFFFFFFFu ? 0 : d};
}

// A track's exact length: its edit list's played segments where it has one (that is what the
// encoder plays: priming left out), else its media header's duration.
double TrackSeconds(const QByteArray &b, const TBox &trak, std::uint64_t movieScale)
{
    if (const std::optional<TBox> elst = Path(b, trak, {"edts", "elst"}); elst && movieScale) {
        TFramingCursor c(b);
        const bool v1 = c.Seek(elst->Start).Byte() == 1;
        const std::uint64_t count = c.Skip(3).BeWithin(4); // past the flags
        // Each entry: its duration and media time (64-bit in version 1), then its rate.
        const qsizetype entry = v1 ? 20 : 12;
        std::uint64_t played = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (c.Pos() + entry > elst->End)
                break;
            const std::uint64_t duration = c.BeWithin(v1 ? 8 : 4);
            const std::int64_t mediaTime =
                v1 ? std::int64_t(c.BeWithin(8)) : std::int64_t(std::int32_t(c.BeWithin(4)));
            c.Skip(4);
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
    TFramingCursor c(moov);
    const bool v1 = c.Seek(mehd->Start).Byte() == 1;
    const std::uint64_t duration = c.Skip(3).BeWithin(v1 ? 8 : 4); // past the flags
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
        // Its version and flags, its track ID, then the fields its flags say it holds.
        TFramingCursor h(moof);
        const std::uint64_t flags = h.Seek(tfhd->Start).BeWithin(4) & 0xFFFFFF;
        h.Skip(4);
        std::int64_t base = flags & 0x20000 ? moofAt : dataEnd;
        if (flags & 0x1)
            base = std::int64_t(h.BeWithin(8));
        h.Skip(flags & 0x2 ? 4 : 0).Skip(flags & 0x8 ? 4 : 0); // description, duration
        const std::uint64_t defaultSize = flags & 0x10 ? h.BeWithin(4) : 0;
        std::int64_t pos = base;
        for (const TBox &trun : Boxes(moof, traf.Start, traf.End)) {
            if (trun.Type != "trun")
                continue;
            TFramingCursor c(moof);
            const std::uint64_t run = c.Seek(trun.Start).BeWithin(4) & 0xFFFFFF;
            const std::uint64_t count = c.BeWithin(4);
            if (run & 0x1)
                pos = base + std::int32_t(std::uint32_t(c.BeWithin(4)));
            c.Skip(run & 0x4 ? 4 : 0); // the first sample's flags
            // Each sample: its duration, size, flags and time offset, those its flags hold.
            const qsizetype entry = 4 * (int(bool(run & 0x100)) + int(bool(run & 0x200)) +
                                         int(bool(run & 0x400)) + int(bool(run & 0x800)));
            if (!(run & 0x200) && !defaultSize)
                return {};
            for (std::uint64_t i = 0; i < count; ++i) {
                // A header that ran past the fragment's end holds no samples.
                if (c.Failed() || c.Pos() + entry > trun.End)
                    return {};
                c.Skip(run & 0x100 ? 4 : 0); // its duration
                pos += std::int64_t(run & 0x200 ? c.BeWithin(4) : defaultSize);
                c.Skip((run & 0x400 ? 4 : 0) + (run & 0x800 ? 4 : 0)); // flags, time offset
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
        TFramingCursor c(b);
        for (const TBox &entry : Boxes(b, dref->Start + 8, dref->End))
            if (!(c.Seek(entry.Start).Skip(1).Be(3) & 1)) // its flags: not "self-contained"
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
    // Each table: its version and flags, its count of entries, then the entries. The sizes'
    // table has the size every sample has before its count: 0 when each has its own.
    TFramingCursor sizes(b);
    const std::uint64_t sampleSize = sizes.Seek(stsz->Start).Skip(4).BeWithin(4);
    const std::uint64_t sampleCount = sizes.BeWithin(4);
    if (!sampleSize && stsz->Start + 12 + qsizetype(sampleCount) * 4 > stsz->End)
        return 0;
    TFramingCursor offsets(b);
    const std::uint64_t chunks = offsets.Seek(stco->Start).Skip(4).BeWithin(4);
    const int offsetBytes = wide ? 8 : 4;
    if (stco->Start + 8 + qsizetype(chunks) * offsetBytes > stco->End)
        return 0;
    TFramingCursor runTable(b);
    const std::uint64_t runs = runTable.Seek(stsc->Start).Skip(4).BeWithin(4);
    if (stsc->Start + 8 + qsizetype(runs) * 12 > stsc->End)
        return 0;
    // A run of chunks: its first chunk (numbered from 1), its samples per chunk, then its
    // sample description.
    struct TRun {
        std::uint64_t First = 0, PerChunk = 0;
    };
    const auto nextRun = [&runTable] {
        TRun r;
        r.First = runTable.BeWithin(4);
        r.PerChunk = runTable.BeWithin(4);
        runTable.Skip(4);
        return r;
    };
    std::uint64_t end = 0;
    std::uint64_t sample = 0;
    std::uint64_t run = 0;
    TRun current = nextRun();
    TRun next = runs > 1 ? nextRun() : TRun{};
    for (std::uint64_t chunk = 0; chunk < chunks && sample < sampleCount; ++chunk) {
        // The run of chunks this one belongs to.
        while (run + 1 < runs && next.First <= chunk + 1) {
            current = next;
            if (++run + 1 < runs)
                next = nextRun();
        }
        const std::uint64_t n = std::min(current.PerChunk, sampleCount - sample);
        std::uint64_t bytes = sampleSize * n;
        if (!sampleSize)
            for (std::uint64_t i = 0; i < n; ++i)
                bytes += sizes.BeWithin(4);
        const std::uint64_t offset = offsets.BeWithin(offsetBytes);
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
    // After its version and flags and its count of entries, the first entry's size and format.
    const QByteArray format = TFramingCursor(b).Seek(stsd->Start).Skip(12).Bytes(4);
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

} // namespace kelvara
