/*
 * Times the hash with a TClassTimeLogger and feeds the range block by block into
 * QCryptographicHash. It then fills the result record with the digest in both letter cases, the
 * elapsed milliseconds and the speed derived from them. FileSha1 only opens the file and delegates
 * from offset 0.
 */
#include "foundation/HashSHA1.h"

#include "foundation/Math.h"
#include "foundation/TimeLogger.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <vector>

namespace kelvara
{

bool StreamSha1(QIODevice &Stream, THashResultRec &Result, const THashProgress &OnProgress,
                qint64 StartPos)
{
    TClassTimeLogger logger;
    logger.StartLog();
    ClearHashResultRec(Result);
    const qint64 size = Stream.size();
    StartPos = std::clamp<qint64>(StartPos, 0, size);
    // Set before the seek, so StreamSize survives every failure below.
    Result.StreamSize = size - StartPos;
    if (!Stream.seek(StartPos))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::vector<char> buffer(static_cast<size_t>(Sha1BlockSize));
    qint64 done = 0;
    int block = 0;
    while (done < Result.StreamSize) {
        ++block;
        const qint64 want = std::min<qint64>(Sha1BlockSize, Result.StreamSize - done);
        const qint64 got = Stream.read(buffer.data(), want);
        if (got != want)
            return false;
        done += got;
        hash.addData(QByteArrayView(buffer.data(), got));
        const int percent =
            static_cast<int>(RoundHalfEven(CalcPercentage(done, Result.StreamSize)));
        // Unlike the CRC, a stop here fails and leaves no digest.
        if (OnProgress && !OnProgress(percent, block))
            return false;
    }
    const QString hex = DigestToHexStr(hash.result());
    Result.StrValueUpper = hex;
    Result.StrValueLower = hex.toLower();
    logger.EndLog();
    // Speed uses the clamped milliseconds, so 0 ms gives 0 MiB/s.
    Result.ElapsedTimeMs =
        static_cast<std::uint32_t>(std::max<std::int64_t>(0, logger.ElapsedTimeMs()));
    Result.SpeedMBperSec =
        static_cast<float>(CalcSpeedMBperSec(Result.StreamSize, Result.ElapsedTimeMs, 0));
    return true;
}

bool FileSha1(const QString &FileName, THashResultRec &Result, const THashProgress &OnProgress)
{
    ClearHashResultRec(Result);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return StreamSha1(file, Result, OnProgress, 0);
}

QString DigestToHexStr(const QByteArray &Digest)
{
    // toHex yields lower case; StreamSha1 takes its lower-case copy back from this upper-case
    // result.
    return QString::fromLatin1(Digest.toHex()).toUpper();
}

} // namespace kelvara
