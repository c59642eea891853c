/*
 * Reads a file's times through statx and sets access and modification times through utimensat,
 * each passed as one signed count of nanoseconds; ToNs and ToTimespec convert between that count
 * and the kernel's seconds-and-nanoseconds pairs.
 */
#include "platform/FileTimes.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelvara
{

namespace
{

constexpr std::int64_t NsPerSec = 1'000'000'000;

std::int64_t ToNs(const statx_timestamp &t)
{
    return std::int64_t(t.tv_sec) * NsPerSec + t.tv_nsec;
}

timespec ToTimespec(std::optional<std::int64_t> ns)
{
    timespec ts{};
    if (!ns) {
        // UTIME_OMIT makes utimensat leave this time as it is.
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    // Floor division, so times before 1970 keep a nanosecond part in 0..999999999.
    std::int64_t sec = *ns / NsPerSec;
    std::int64_t rem = *ns % NsPerSec;
    // For example, -1 ns gives sec 0 and rem -1 in C++, which is corrected here to sec -1 and rem
    // 999999999.
    if (rem < 0) {
        rem += NsPerSec;
        --sec;
    }
    ts.tv_sec = time_t(sec);
    ts.tv_nsec = long(rem);
    return ts;
}

} // namespace

bool ReadFileTimesNs(const QString &path, TFileTimesNs &times)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct statx stx {
    };
    if (statx(AT_FDCWD, name.constData(), AT_STATX_SYNC_AS_STAT,
              STATX_ATIME | STATX_MTIME | STATX_BTIME, &stx) != 0)
        return false;
    // A file system that reports no access or modification time yields false, not zeros.
    if ((stx.stx_mask & (STATX_ATIME | STATX_MTIME)) != (STATX_ATIME | STATX_MTIME))
        return false;
    times.Creation.reset();
    if (stx.stx_mask & STATX_BTIME)
        times.Creation = ToNs(stx.stx_btime);
    times.LastAccess = ToNs(stx.stx_atime);
    times.LastWrite = ToNs(stx.stx_mtime);
    return true;
}

bool WriteFileTimesNs(const QString &path, std::optional<std::int64_t> lastAccess,
                      std::optional<std::int64_t> lastWrite)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const timespec ts[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    // With flags 0 a link is followed, so the target's times change.
    return utimensat(AT_FDCWD, name.constData(), ts, 0) == 0;
}

} // namespace kelvara
