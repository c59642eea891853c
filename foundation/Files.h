#pragma once
// File helpers that never raise: deletion, sizes, times and three file-description records.

#include "platform/FileSystem.h"

#include <QString>
#include <cstdint>

namespace kelvara
{

// Days since 1899-12-30, fraction = time of day (local time unless a name says otherwise).
using TDateTime = double;

// The value that stands for "no date" in the file records.
inline constexpr TDateTime NoFileDate = -127552.0;

struct TFileNameRec {
    QString FullFileName;  // expanded absolute name
    QString ShortFileName; // name and extension
    QString BaseFileName;  // name without extension
    QString Directory;     // folder without trailing "/" (the root keeps it)
    QString Path;          // folder with trailing "/"
    QString ExtensionWithDot;
    QString ExtensionWithoutDot;
};

// Mirrors the Windows attribute bits; on Linux only ReadOnly, Hidden, Directory and SymLink
// can be true.
struct TFileAttributesRec {
    bool ValidAttributes = false;
    bool ReadOnly = false;
    bool Hidden = false;
    bool SysFile = false;
    bool VolumeID = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool SymLink = false;
    bool Compressed = false;
    bool Encrypted = false;
    bool Virtual = false;
    bool AnyFile = false;
};

struct TFileInfoRec {
    TFileNameRec FileNameRec;
    bool Exists = false;
    std::int64_t Size = 0;
    TDateTime CreationTime = NoFileDate;
    TDateTime LastWriteTime = NoFileDate;
    TDateTime LastAccessTime = NoFileDate;
    bool ReadOnly = false;
    TFileAttributesRec Attributes;
};

void ClearFileNameRec(TFileNameRec &Rec);
void ClearFileAttributesRec(TFileAttributesRec &Rec);
void ClearFileInfoRec(TFileInfoRec &Rec);

// Deletes the file; true when it no longer exists afterwards (also when it never did).
bool ForceDeleteFile(const QString &FileName);
// 0 for a missing file (or a folder), -1 when it exists but its size cannot be learnt.
std::int64_t GetFileSize64(const QString &FileName);
// -1 when the file cannot be reached.
std::int64_t GetFileSizeViaHandle(const QString &FileName);
// The times of exactly this file, in local time. A file system without creation times gives
// NoFileDate for CreationTime, which is no failure.
bool GetLocalFileTimes(const QString &FileName, TDateTime &CreationTime, TDateTime &LastAccessTime,
                       TDateTime &LastWriteTime);
bool GetFileAttributesRec(TFileAttributesRec &Rec, const QString &FileName);
void FillFileNameRec(TFileNameRec &Rec, const QString &FileName);
bool GetFileInfoRec(TFileInfoRec &Rec, const QString &FileName);

// Conversions between the file system's UTC stamps and local date-times.
TDateTime LocalDateTimeFromFileStamp(const platform::FileStamp &Stamp);
platform::FileStamp FileStampFromLocalDateTime(TDateTime Value);

} // namespace kelvara
