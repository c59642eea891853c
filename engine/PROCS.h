#pragma once
// The small procedures the batch and the windows share: the error log, numbered file names,
// the media-extension tests, the encoder's time text, the output-directory list files and a
// few helpers of strings, file times and grid counts.
#include "engine/Types.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

class QAbstractItemModel;

namespace kelvara
{

// --- Error log --------------------------------------------------------------------------

// Where the error log's lines go: the error window's memo, or (without a window) a plain
// list kept here.
class TErrorLogView
{
  public:
    virtual ~TErrorLogView() = default;
    virtual void AppendLines(const QStringList &lines) = 0;
    virtual void Clear() = 0;
};

// nullptr restores the built-in list. The view must outlive its registration.
void SetErrorLogView(TErrorLogView *view);
// The built-in list's lines (what a run without the error window has logged).
const QStringList &ErrorLogLines();

// The lines of one entry, dated now (short date and long time of the locale).
QStringList ErrorLogEntryLines(const QString &entry, const QString &inFile, const QString &outFile,
                               const QString &params, std::int32_t number, const QDateTime &now,
                               const QLocale &locale = QLocale::system());
void AddErrorLogEntry(const QString &entry, const QString &inFile, const QString &outFile,
                      const QString &params, std::int32_t number);
// Batch.ErrorCount := 0 and the log emptied.
void ClearErrorLog();

// --- Files --------------------------------------------------------------------------------

// The name itself when free, else name + sep + counter (zero-padded to width) + extension;
// empty when all 100000 numbered names are taken. A name is taken when its directory entry
// exists or alsoTaken says so (names a batch has already given out). When the counter would
// make the file's name longer than the file system allows (255 bytes), the stem is shortened
// at a character boundary so the counter fits.
QString UniqueFileName(const QString &fileName, const QString &separator, std::int32_t width,
                       const std::function<bool(const QString &)> &alsoTaken = {});
// The longest name of one folder entry, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;
// stem + suffix as a folder entry's name: the last part of stem is shortened, whole characters
// at a time, until its name (the part after the last "/") with suffix fits in MaxFileNameBytes.
QString FitFileName(const QString &stem, const QString &suffix);
// The preview script in the temporary folder (the main window deletes it on close).
QString GetBatPreviewFileName();
// A tool that cannot be started: "Cannot start "<path>": <the system's reason>".
QString ToolCannotStartText(const QString &Tool, const QString &Reason);
// The extension is one of MediaFileExts (any case).
bool IsSupportedMediaFile(const QString &fileName);
// One of the default input extensions ("webm", ".MP4", ...).
bool IsDefaultInputExt(const QString &ext);

// Local times; CreationTime is invalid when the file system keeps none.
struct TFileTimes {
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
};
// False (the record untouched) when the times cannot be read.
bool GetFileTimes(const QString &fileName, TFileTimes &times);
// Sets the access and modification times; the creation time cannot be set on Linux and is
// left alone, which is no failure. An invalid time is left as the file has it.
bool SetFileTimes(const QString &fileName, const TFileTimes &times);

// --- Texts and numbers ------------------------------------------------------------------

// "h:m:s.ff" of the encoder as seconds, with "." or "," as the decimal sign; 0 for bad parts.
double TimeStrToSeconds(const QString &timeStr);
// The volume in percent as a factor with two decimals and ".", e.g. 150 -> "1.50".
QString VolumeToFactorStr(std::int32_t volume);
// The first word after the first ",", "." and ":" have become blanks.
QString GetFirstWord(const QString &text);
// One byte per UTF-16 unit: ASCII as it is, anything else "?".
QByteArray StrToOem(const QString &text);
bool StartsWithDigits(const QString &text);
QChar GetDecimalSeparator();

// --- Grid ---------------------------------------------------------------------------------

bool IsValidGridRow(const QAbstractItemModel *grid, int row);
void ClearGridInfo(TGridInfo &info);

// Sorts profiles[0..highIndex] by SortIndex ascending; equal keys keep their order (the
// profiles without a SortIndex, which the program's own Save writes none of, stay in name order).
template <class Profiles> void SortProfiles(Profiles &profiles, int highIndex)
{
    if (highIndex < 1 || highIndex >= int(profiles.size()))
        return;
    std::stable_sort(profiles.begin(), profiles.begin() + highIndex + 1,
                     [](const auto &a, const auto &b) { return a.SortIndex < b.SortIndex; });
}

// --- Output-directory lists ---------------------------------------------------------------

// The comment of the history file.
inline const QString DirListHistoryComment = QStringLiteral("\r\n;List of directories\r\n;");

// Appends the file's folders to the list; a missing file adds nothing. Read with the common
// text rules (byte-order mark, else UTF-8 when valid, else Windows-1252). False when the file
// exists but is no regular file, cannot be read, or holds a line that is no section, key,
// comment or blank: such a file must not be overwritten by the list read from it.
bool ReadDirListFile(const QString &fileName, QVector<TListFileRec> &list,
                     bool excludeTrailingDelimiter = true);
// UTF-8 with a byte-order mark, CR LF; false when the file could not be saved.
bool WriteDirListFile(const QString &fileName, const QVector<TListFileRec> &list,
                      bool writeEncodingLine = true, bool excludeTrailingDelimiter = true,
                      const QString &comment = QString());
// The index of the new item.
int AddListFileRec(bool active, const QString &itemValue, QVector<TListFileRec> &list);
void ClearListFileRecs(QVector<TListFileRec> &list);
// Keeps the last copy of every folder, at its place (lists of 1 to 1000 items). Folders
// are compared exactly: Linux names differ by case.
void RemoveDuplicateDirs(QVector<TListFileRec> &list);

} // namespace kelvara
