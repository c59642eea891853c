/*
 * Thin helpers that turn the platform layer's probes and UTC stamps into the program's records and
 * local day-count dates. Size goes through a path probe before the handle-based read. Deletion is
 * judged by whether the entry is gone afterwards. GetFileInfoRec chains the probe, the name split,
 * the size, the times and the attributes into one record, and keeps the defaults for any step that
 * fails after the probe.
 */
#include "foundation/Files.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <cmath>

namespace kelvara
{

namespace
{

// So Unix second 0 maps to 25569.0, and one day later maps to 25570.0.
constexpr double UnixEpochDays = 25569.0; // 1970-01-01 as a date-time
constexpr double SecondsPerDay = 86400.0;

} // namespace

void ClearFileNameRec(TFileNameRec &Rec)
{
    Rec = TFileNameRec{};
}
void ClearFileAttributesRec(TFileAttributesRec &Rec)
{
    Rec = TFileAttributesRec{};
}
void ClearFileInfoRec(TFileInfoRec &Rec)
{
    Rec = TFileInfoRec{};
}

// The result comes from EntryExists after the attempt, not from RemoveFile, so any failure to
// remove shows up as false.
bool ForceDeleteFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    // Linux lets a read-only file be removed by whoever may write the folder, so there are no
    // attributes to clear first; a folder is never removed here.
    if (platform::ProbePath(FileName) != platform::PathState::Directory)
        platform::RemoveFile(FileName);
    return !platform::EntryExists(FileName);
}

std::int64_t GetFileSize64(const QString &FileName)
{
    switch (platform::ProbePath(FileName)) {
    case platform::PathState::Missing:
    case platform::PathState::Directory:
        return 0;
    case platform::PathState::Unreadable:
        return -1;
    case platform::PathState::File:
        break;
    }
    return GetFileSizeViaHandle(FileName);
}

std::int64_t GetFileSizeViaHandle(const QString &FileName)
{
    return platform::FileSizeOf(FileName).value_or(-1);
}

TDateTime LocalDateTimeFromFileStamp(const platform::FileStamp &Stamp)
{
    // The offset used is the one in force at that instant, so a summer stamp gets the summer
    // offset. Example: seconds 86400, offset 3600 and nanoseconds 500000000 give 25569 +
    // 90000/86400 + 0.5/86400 days.
    const int offset = QDateTime::fromSecsSinceEpoch(Stamp.seconds).offsetFromUtc();
    return UnixEpochDays + (static_cast<double>(Stamp.seconds) + offset) / SecondsPerDay +
           Stamp.nanoseconds / (SecondsPerDay * 1e9);
}

platform::FileStamp FileStampFromLocalDateTime(TDateTime Value)
{
    // Whole milliseconds: a date-time holds no finer precision reliably.
    const double localMs = std::nearbyint((Value - UnixEpochDays) * SecondsPerDay * 1000.0);
    const qint64 ms = static_cast<qint64>(localMs);
    // The day count is first read as wall-clock fields: a UTC date-time built from the local
    // milliseconds, whose date and time then receive the local zone on the next line, so
    // converting back applies that date's offset.
    const QDateTime naive = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(ms);
    const QDateTime local(naive.date(), naive.time()); // the same wall-clock time, local zone
    const qint64 utcMs = local.toMSecsSinceEpoch();
    platform::FileStamp s;
    // Seconds round towards minus infinity so the nanoseconds stay within 0..999000000: utcMs
    // -1500 gives seconds -2 and nanoseconds 500000000.
    s.seconds = utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000);
    s.nanoseconds = static_cast<std::int32_t>((utcMs - s.seconds * 1000) * 1000000);
    return s;
}

bool GetLocalFileTimes(const QString &FileName, TDateTime &CreationTime, TDateTime &LastAccessTime,
                       TDateTime &LastWriteTime)
{
    const auto times = platform::ReadFileTimes(FileName);
    if (!times)
        return false;
    CreationTime = times->creation ? LocalDateTimeFromFileStamp(*times->creation) : NoFileDate;
    LastAccessTime = LocalDateTimeFromFileStamp(times->lastAccess);
    LastWriteTime = LocalDateTimeFromFileStamp(times->lastWrite);
    return true;
}

bool GetFileAttributesRec(TFileAttributesRec &Rec, const QString &FileName)
{
    ClearFileAttributesRec(Rec);
    const auto a = platform::ReadFileAttributes(FileName);
    if (!a)
        return false;
    Rec.ValidAttributes = true;
    Rec.ReadOnly = a->readOnly;
    Rec.Hidden = a->hidden;
    Rec.Directory = a->directory;
    Rec.SymLink = a->symLink;
    Rec.AnyFile = Rec.ReadOnly || Rec.Hidden || Rec.Directory;
    return true;
}

void FillFileNameRec(TFileNameRec &Rec, const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    Rec.FullFileName = QDir::cleanPath(QDir::current().absoluteFilePath(FileName));
    const qsizetype slash = Rec.FullFileName.lastIndexOf(u'/');
    Rec.ShortFileName = Rec.FullFileName.mid(slash + 1);
    // Example: "/home/a/x.tar.gz" gives ShortFileName "x.tar.gz" and Directory "/home/a"; in "/x"
    // the slash is at 0, so Directory stays "/".
    Rec.Directory = slash == 0 ? QStringLiteral("/") : Rec.FullFileName.left(slash);
    Rec.Path = Rec.Directory.endsWith(u'/') ? Rec.Directory : Rec.Directory + u'/';
    // The last dot splits the name: "x.tar.gz" gives base "x.tar" and extension "gz"; ".bashrc"
    // gives an empty base; "a." gives an empty extension, so ExtensionWithDot stays empty.
    const qsizetype dot = Rec.ShortFileName.lastIndexOf(u'.');
    Rec.BaseFileName = dot < 0 ? Rec.ShortFileName : Rec.ShortFileName.left(dot);
    Rec.ExtensionWithoutDot = dot < 0 ? QString() : Rec.ShortFileName.mid(dot + 1);
    if (!Rec.ExtensionWithoutDot.isEmpty())
        Rec.ExtensionWithDot = u'.' + Rec.ExtensionWithoutDot;
}

bool GetFileInfoRec(TFileInfoRec &Rec, const QString &FileName)
{
    ClearFileInfoRec(Rec);
    // Only a regular file counts; a folder or a missing path returns false with the record
    // cleared.
    if (platform::ProbePath(FileName) != platform::PathState::File)
        return false;
    Rec.Exists = true;
    FillFileNameRec(Rec.FileNameRec, FileName);
    Rec.Size = GetFileSize64(FileName);
    TDateTime c = NoFileDate, a = NoFileDate, w = NoFileDate;
    // Failures of the time and attribute reads below still return true, and the record keeps
    // NoFileDate times, or attributes with ValidAttributes false.
    if (GetLocalFileTimes(FileName, c, a, w)) {
        Rec.CreationTime = c;
        Rec.LastAccessTime = a;
        Rec.LastWriteTime = w;
    }
    GetFileAttributesRec(Rec.Attributes, FileName);
    Rec.ReadOnly = Rec.Attributes.ReadOnly;
    return true;
}

} // namespace kelvara
