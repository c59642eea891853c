#include "engine/framing/boxes/Boxes.h"

#include "engine/framing/reading/Cursor.h"
#include "engine/framing/boxes/EndWalks.h"

#include <QList>
#include <algorithm>
#include <optional>

namespace kelvara
{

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
    TFramingCursor c(hdrl);
    for (qsizetype at = hdrl.indexOf("strh"); at >= 0 && out.size() < 100;
         at = hdrl.indexOf("strh", at + 4)) {
        // Past the chunk's name and size: the stream's type, then its handler, flags,
        // priority, language and initial frames; its scale and rate, its start and length.
        const bool audio = c.Seek(at + 8).Bytes(4) == "auds";
        c.Skip(16);
        const std::uint64_t scale = c.LeWithin(4);
        const std::uint64_t rate = c.LeWithin(4);
        const std::uint64_t length = c.Skip(4).LeWithin(4);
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
    TFramingCursor c(hdrl);
    // Past the main header chunk's name and size, its frame time, byte rate, padding and
    // flags; past the list's type, the extended header's name and its size.
    return {avih >= 0 ? c.Seek(avih + 8).Skip(16).LeWithin(4) : 0,
            listed ? c.Seek(odml + 8).Skip(4).LeWithin(4) : 0};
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

} // namespace kelvara
