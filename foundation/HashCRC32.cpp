/*
 * Feeds a stream block by block into zlib's running CRC and reports a rounded percentage after
 * each block; GetFileCrc32 only opens the file and delegates from offset 0. An empty range skips
 * the loop, calls no callback and returns the initial value.
 */
#include "foundation/HashCRC32.h"

#include "foundation/Math.h"

#include <QFile>
#include <algorithm>
#include <vector>
#include <zlib.h>

namespace kelvara
{

std::optional<std::uint32_t> GetStreamCrc32(QIODevice &Stream, const THashProgress &OnProgress,
                                            qint64 StartPos)
{
    const qint64 size = Stream.size();
    StartPos = std::clamp<qint64>(StartPos, 0, size);
    if (!Stream.seek(StartPos))
        return std::nullopt;
    // The count is fixed now: a stream that changes size under us ends as a failure.
    const qint64 total = size - StartPos;
    std::vector<char> buffer(static_cast<size_t>(Crc32BlockSize));
    // The starting value zlib expects before any data.
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 done = 0;
    int block = 0;
    while (done < total) {
        ++block;
        const qint64 want = std::min<qint64>(Crc32BlockSize, total - done);
        const qint64 got = Stream.read(buffer.data(), want);
        if (got != want)
            return std::nullopt;
        done += got;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), static_cast<uInt>(got));
        const int percent = static_cast<int>(RoundHalfEven(CalcPercentage(done, total)));
        // A stop keeps the CRC computed so far, unlike a failed read. For example, a total of
        // 250000 reports 41 after the first block.
        if (OnProgress && !OnProgress(percent, block))
            break;
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::uint32_t> GetFileCrc32(const QString &FileName, const THashProgress &OnProgress)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return GetStreamCrc32(file, OnProgress, 0);
}

} // namespace kelvara
