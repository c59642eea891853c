#include "engine/framing/boxes/Boxes.h"

#include "engine/framing/reading/Cursor.h"

#include <algorithm>

namespace kelvara
{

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

} // namespace kelvara
