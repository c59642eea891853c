#include "engine/framing/boxes/Boxes.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/boxes/EndWalks.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kelvara
{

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
