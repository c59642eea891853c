#pragma once
// File times, attributes, facts and folder reading on Linux: the only place that asks stat and
// readdir of a path by its name.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace kelvara::platform
{

// The file-system type a kernel overlay's folders report.
inline constexpr unsigned long OverlayMagic = 0x794C7630;

// The system's text for an error number a call here gave, e.g. "Permission denied".
QString ErrorText(int error);
// The error numbers for what the program itself finds wrong, so that it is worded as the system
// words it: a name another entry took ("File exists"), a FIFO, device or folder where a regular
// file was meant ("Invalid argument"), and a write that failed without a reason given
// ("Input/output error").
int NameTakenError();
int NotRegularError();
int UnsaidWriteError();

// Permission bits of a file, as in 0644.
using FileMode = std::uint32_t;

// A point in time as the file system keeps it: UTC, since the Unix epoch.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// Creation is known only where the file system records it (statx birth time).
struct FileTimes {
    std::optional<FileStamp> creation;
    FileStamp lastAccess;
    FileStamp lastWrite;
};

// Times of exactly this path (no pattern matching), symbolic links followed.
std::optional<FileTimes> ReadFileTimes(const QString &path);
// Sets access and modification time; Linux has no way to set the creation time.
bool SetFileTimes(const QString &path, const FileStamp &lastAccess, const FileStamp &lastWrite);

// What Linux can say in place of the Windows attribute bits.
struct FileAttributes {
    bool readOnly = false;  // no write bit at all
    bool hidden = false;    // the name begins with "."
    bool directory = false; // a folder, or a link to one
    bool symLink = false;   // the entry itself is a symbolic link
};
std::optional<FileAttributes> ReadFileAttributes(const QString &path);

enum class PathState { Missing, File, Directory, Unreadable };
// Links followed; a dangling link is Missing, a link loop or an over-long name Unreadable.
PathState ProbePath(const QString &path);
PathState ProbeNativePath(const QByteArray &path);
// Whether the directory entry itself exists (a dangling link counts).
bool EntryExists(const QString &path);
// Size of a regular file (links followed); nullopt when it cannot be learnt.
std::optional<std::int64_t> FileSizeOf(const QString &path);
// Removes a non-folder entry.
bool RemoveFile(const QString &path);
bool RemoveNativeFile(const QByteArray &path);
// Whether an entry of that name exists (a dangling link counts); Unknown when the system could
// not tell (a folder on the way that cannot be read).
enum class EntryLookup { Present, Missing, Unknown };
EntryLookup LookUpEntry(const QString &path);

// Moves from to the name to only while that name is free, in one step another process cannot
// come between: Taken when any entry of that name exists (a dangling link too).
enum class ClaimResult { Done, Taken, Failed };
struct MoveResult {
    ClaimResult end = ClaimResult::Failed;
    int error = 0; // the system's error number when it Failed
};
MoveResult MoveNoReplace(const QString &from, const QString &to);
// Where neither a no-replace rename nor a link works, MoveNoReplace holds the name first with a
// small file of its own that names the file about to take its place. The file name such a
// holder names (without a folder); empty when path is no such holder.
QString NameHolderFor(const QString &path);
// Moves from to the name to, replacing the entry of that name in one step: Done or Failed.
MoveResult MoveReplacing(const QString &from, const QString &to);

// Whether path is a regular file or a link to one. A FIFO or a device would block or never
// end when read, so configurations, lists and outputs to replace are used only when this holds.
bool IsRegularFile(const QString &path);
// Whether path is missing or a regular file (a name the program may create or replace).
bool IsMissingOrRegularFile(const QString &path);
// Whether the entry itself, not what a link leads to, is a regular file or a symbolic link
// (dangling or not): a rename over it replaces that entry and never writes where it points.
bool IsReplaceableEntry(const QString &path);
// Whether the entry itself is a symbolic link.
bool IsSymLink(const QString &path);
// The permissions a file created here now gets: read and write for all, less the umask.
QFileDevice::Permissions NewFilePermissions();
FileMode NewFileMode();
// Whether this user may write to path, or run it; false sets *error, when given, to the
// system's error number saying why not.
bool MayWrite(const QString &path, int *error = nullptr);
bool MayRun(const QString &path, int *error = nullptr);
// The user who runs the program, and the one whose files it makes (they differ only for a
// program run with another's rights).
std::uint32_t RealUserId();
std::uint32_t EffectiveUserId();
// Opens path for reading only when it is a regular file (checked on the opened descriptor, so
// no FIFO ever blocks the open). False sets *error, when given, to the system's error number
// (NotRegularError() for a file of another kind); errno says it too.
bool OpenRegularFileForRead(QFile &file, const QString &path, int *error = nullptr);
bool MakeDir(const QString &path);

// Identity of a folder, so a search never enters one twice.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend auto operator<=>(const FileId &, const FileId &) = default;
};

// What the file system says of one entry: enough to tell two paths to one file apart from two
// files, and a file left by a killed run from one still being written.
struct FileFacts {
    FileId id;
    std::int64_t size = 0;
    FileStamp lastWrite;  // the content's
    FileStamp lastChange; // the inode's (a write, a change of rights or times): no one sets it
    std::uint32_t owner = 0;
    FileMode mode = 0; // the permission bits, set-id and sticky bits included
    bool regular = false;
    bool directory = false;
    bool symLink = false; // only where links are not followed
    // Shown by a FUSE file system, which may mirror another's files under a device of its own.
    bool fuse = false;
    // Shown by a kernel overlay, which shows its layers' files under a device of its own (with
    // the lower file's inode number, where its layers share a file system).
    bool overlay = false;
};
// The facts of path, links followed unless followLinks is false; nullopt when it cannot be read.
std::optional<FileFacts> ReadFileFacts(const QString &path, bool followLinks = true);
// The facts of an open file.
std::optional<FileFacts> ReadOpenFileFacts(int fd);
// The facts of path when it is a regular file (links followed); nullopt for anything else.
std::optional<FileFacts> ReadRegularFileFacts(const QString &path);
// Whether a and b show one file in one state: the same device and inode, size, and times of
// last write and change, so that what was learnt of a file may serve while it stays so. Two
// missing facts are alike.
bool SameFileState(const std::optional<FileFacts> &a, const std::optional<FileFacts> &b);
// Whether a and b are one entry: the same device and inode; or, where one of them is shown
// through FUSE (a mirror such as bindfs keeps the inode numbers but shows a device of its own)
// or an overlay, the same inode number, size and time of last write.
bool SameEntry(const FileFacts &a, const FileFacts &b);
// The time now, as file times are kept.
FileStamp TimeNow();
// Whether folder lists an entry of exactly this name (not merely one its file system takes the
// name for, as one that folds case does).
bool FolderListsName(const QString &folder, const QString &name);

enum class EntryType { File, Directory, Symlink, Other };

// Reads the entries of one folder in the order the file system returns them, "." and ".."
// included. Paths are the file system's bytes (QFile::encodeName).
class DirReader
{
  public:
    explicit DirReader(const QByteArray &path);
    ~DirReader();
    DirReader(const DirReader &) = delete;
    DirReader &operator=(const DirReader &) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    std::optional<FileId> Id() const;
    // Moves to the next entry; false at the end or on a read error.
    bool Next();
    const char *Name() const { return name_; }
    bool IsDotOrDotDot() const;
    // The entry's own type (a link is Symlink).
    EntryType Type() const;
    // Follows a link: whether the target is a folder, and its identity. False when it cannot
    // be reached (dangling link, loop).
    bool Target(bool &isDir, FileId &id) const;

  private:
    void *dir_ = nullptr; // DIR *
    const char *name_ = nullptr;
    unsigned char type_ = 0;
};

} // namespace kelvara::platform
