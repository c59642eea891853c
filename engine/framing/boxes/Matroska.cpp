#include "engine/framing/boxes/Boxes.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/boxes/EndWalks.h"
#include "engine/framing/boxes/SizedUnits.h"

#include <QHash>
#include <QList>
#include <cmath>
#include <cstring>
#include <optional>

namespace kelvara
{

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
            if (inOpenCluster && !MatroskaClusterChild(c.Id))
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

} // namespace kelvara
