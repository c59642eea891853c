/*
 * Wraps POSIX and Linux file calls for paths given as QStrings, which are converted with
 * QFile::encodeName. Stat results are condensed into FileFacts, and statfs marks FUSE and overlay
 * mounts, where SameEntry does not require equal device numbers. Moves come in two forms: one
 * replaces the target, and one claims a name only when it is free. The claiming form falls back
 * from renameat2 to a hard link, and then to an exclusively created holder file that NameHolderFor
 * can recognize later. DirReader owns an open directory stream, and its Type and Target refer to
 * the entry that Next last returned.
 */
#include "platform/FileSystem.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kelvara::platform
{

namespace
{

// Casts the untyped directory pointer that DirReader keeps back to a DIR.
DIR *D(void *p)
{
    return static_cast<DIR *>(p);
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

FileStamp FromStatx(const struct statx_timestamp &t)
{
    return {t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)};
}

timespec ToTimespec(const FileStamp &s)
{
    return {static_cast<time_t>(s.seconds), s.nanoseconds};
}

// The device and inode pair, each widened to 64 bits.
FileId IdOf(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The magic number statfs gives for every FUSE file system.
constexpr unsigned long FuseMagic = 0x65735546;

bool IsFuse(const struct statfs &fs)
{
    return static_cast<unsigned long>(fs.f_type) == FuseMagic;
}

// fs is null when the file system could not be read, and then fuse and overlay stay false. mode
// keeps the permission, set-id and sticky bits (07777) and drops the type bits, which the three
// kind flags carry instead.
FileFacts FactsOf(const struct stat &st, const struct statfs *fs)
{
    FileFacts f;
    f.id = IdOf(st);
    f.size = static_cast<std::int64_t>(st.st_size);
    f.lastWrite = {st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    f.lastChange = {st.st_ctim.tv_sec, static_cast<std::int32_t>(st.st_ctim.tv_nsec)};
    f.owner = st.st_uid;
    f.mode = FileMode(st.st_mode & 07777);
    f.regular = S_ISREG(st.st_mode);
    f.directory = S_ISDIR(st.st_mode);
    f.symLink = S_ISLNK(st.st_mode);
    f.fuse = fs && IsFuse(*fs);
    f.overlay = fs && static_cast<unsigned long>(fs->f_type) == OverlayMagic;
    return f;
}

// ok; when it is false, the error number of the call that failed is given to *error.
bool SayWhy(bool ok, int *error)
{
    // errno still holds the failing call's value only if SayWhy runs before any other call.
    if (!ok && error)
        *error = errno;
    return ok;
}

} // namespace

// strerror gives text in the locale's encoding, hence fromLocal8Bit.
QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// These give fixed errno values: EEXIST for a taken name, EINVAL for an entry that is not a
// regular file, and EIO for a write that failed with no reason given.
int NameTakenError()
{
    return EEXIST;
}

int NotRegularError()
{
    return EINVAL;
}

int UnsaidWriteError()
{
    return EIO;
}

// followLinks chooses between stat and lstat. An empty path or a failed stat gives nullopt.
std::optional<FileFacts> ReadFileFacts(const QString &path, bool followLinks)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = Native(path);
    struct stat st {
    };
    if ((followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return std::nullopt;
    // A link's own file system is its folder's; what it leads to, its target's.
    struct statfs fs {
    };
    // For an unfollowed link, statfs would follow it, so fs is left unknown and fuse and overlay
    // read false.
    const bool known =
        (followLinks || !S_ISLNK(st.st_mode)) && ::statfs(native.constData(), &fs) == 0;
    return FactsOf(st, known ? &fs : nullptr);
}

// Works on the open descriptor, so the facts belong to the file that fd refers to, even if its
// path has since changed.
std::optional<FileFacts> ReadOpenFileFacts(int fd)
{
    struct stat st {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    struct statfs fs {
    };
    return FactsOf(st, ::fstatfs(fd, &fs) == 0 ? &fs : nullptr);
}

std::optional<FileFacts> ReadRegularFileFacts(const QString &path)
{
    auto facts = ReadFileFacts(path);
    if (!facts || !facts->regular)
        return std::nullopt;
    return facts;
}

// Two missing states match, and a present state never matches a missing one. Otherwise identity,
// size, write time and change time must all agree, so a rewrite that keeps the size is still
// caught by the times.
bool SameFileState(const std::optional<FileFacts> &a, const std::optional<FileFacts> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->id == b->id && a->size == b->size && a->lastWrite == b->lastWrite &&
           a->lastChange == b->lastChange;
}

// Equal device and inode means the same entry. On FUSE or overlay mounts, entries with different
// devices still count as the same when inode, size, write time and kind all agree.
bool SameEntry(const FileFacts &a, const FileFacts &b)
{
    if (a.id == b.id)
        return true;
    return (a.fuse || b.fuse || a.overlay || b.overlay) && a.id.inode == b.id.inode &&
           a.size == b.size && a.lastWrite == b.lastWrite && a.directory == b.directory;
}

// Uses wall-clock time so that it compares with file stamps.
FileStamp TimeNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return {now.tv_sec, static_cast<std::int32_t>(now.tv_nsec)};
}

// Compares the exact bytes of the name, so case and encoding must agree. An empty folder means the
// current one.
bool FolderListsName(const QString &folder, const QString &name)
{
    const QByteArray wanted = Native(name);
    DirReader reader(Native(folder.isEmpty() ? QStringLiteral(".") : folder));
    while (reader.Next())
        if (wanted == reader.Name())
            return true;
    return false;
}

// statx is asked for access, write and birth times. creation is set only when the file system
// reports a birth time (STATX_BTIME in stx_mask).
std::optional<FileTimes> ReadFileTimes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statx sx {
    };
    if (statx(AT_FDCWD, Native(path).constData(), 0, STATX_ATIME | STATX_MTIME | STATX_BTIME,
              &sx) != 0)
        return std::nullopt;
    FileTimes t;
    t.lastAccess = FromStatx(sx.stx_atime);
    t.lastWrite = FromStatx(sx.stx_mtime);
    if (sx.stx_mask & STATX_BTIME)
        t.creation = FromStatx(sx.stx_btime);
    return t;
}

// Both stamps are set in one call, and flags 0 make it follow links.
bool SetFileTimes(const QString &path, const FileStamp &lastAccess, const FileStamp &lastWrite)
{
    if (path.isEmpty())
        return false;
    const timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
    return utimensat(AT_FDCWD, Native(path).constData(), times, 0) == 0;
}

// lstat decides whether the path is a link, and the other attributes come from the target.
// readOnly means no write bit for anyone rather than an access check, and it is never set for a
// dangling link.
std::optional<FileAttributes> ReadFileAttributes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = Native(path);
    struct stat own {
    };
    if (lstat(native.constData(), &own) != 0)
        return std::nullopt;
    struct stat target = own;
    if (S_ISLNK(own.st_mode) && stat(native.constData(), &target) != 0)
        target = own; // dangling link: describe the link itself
    FileAttributes a;
    a.symLink = S_ISLNK(own.st_mode);
    a.directory = S_ISDIR(target.st_mode);
    a.readOnly = !S_ISLNK(target.st_mode) && (target.st_mode & 0222) == 0;
    // Hidden means the last name starts with a dot, and a trailing slash is skipped. For example,
    // with "/a/.cfg/" the search starts before the final slash, slash is 2, and ".cfg/" starts
    // with a dot.
    const int slash = path.lastIndexOf(u'/', path.endsWith(u'/') ? -2 : -1);
    a.hidden = path.mid(slash + 1).startsWith(u'.');
    return a;
}

PathState ProbePath(const QString &path)
{
    return ProbeNativePath(Native(path));
}

// stat follows links. ENOENT and ENOTDIR mean nothing is there, which includes a dangling link.
// Any other failure, such as EACCES, gives Unreadable rather than Missing.
PathState ProbeNativePath(const QByteArray &path)
{
    if (path.isEmpty())
        return PathState::Missing;
    struct stat st {
    };
    if (stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? PathState::Directory : PathState::File;
    return (errno == ENOENT || errno == ENOTDIR) ? PathState::Missing : PathState::Unreadable;
}

// Uses lstat, so a dangling link counts as existing.
bool EntryExists(const QString &path)
{
    struct stat st {
    };
    return !path.isEmpty() && lstat(Native(path).constData(), &st) == 0;
}

std::optional<std::int64_t> FileSizeOf(const QString &path)
{
    // stat, never open: opening a FIFO or a device could block or have effects.
    struct stat st {
    };
    if (path.isEmpty() || stat(Native(path).constData(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool IsRegularFile(const QString &path)
{
    struct stat st {
    };
    return !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when nothing is at the path, or when the path is or leads to a regular file. Any other
// lstat failure, such as EACCES, gives false.
bool IsMissingOrRegularFile(const QString &path)
{
    struct stat st {
    };
    if (::lstat(Native(path).constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode) && ::stat(Native(path).constData(), &st) != 0)
        return errno == ENOENT; // a dangling link: writing makes a file where it points
    return S_ISREG(st.st_mode);
}

// Regular files and links to anything count. Folders, FIFOs and devices do not.
bool IsReplaceableEntry(const QString &path)
{
    struct stat st {
    };
    return !path.isEmpty() && ::lstat(Native(path).constData(), &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

bool IsSymLink(const QString &path)
{
    struct stat st {
    };
    return !path.isEmpty() && ::lstat(Native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileMode NewFileMode()
{
    // The umask is read from /proc: setting it to learn it would race with other threads.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal. For example, "Umask:\t0027" gives 027 and the mode 0640.
                // Without the file or the line, 022 stays and gives 0644.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return FileMode(0666 & ~mask);
}

// Each owner bit sets both Qt's Owner and User flags. No execute flag is ever set, because
// NewFileMode masks with 0666.
QFileDevice::Permissions NewFilePermissions()
{
    const FileMode mode = NewFileMode();
    QFileDevice::Permissions p;
    const struct {
        mode_t bit;
        QFileDevice::Permissions perms;
    } bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
    };
    for (const auto &b : bits)
        if (mode & b.bit)
            p |= b.perms;
    return p;
}

bool OpenRegularFileForRead(QFile &file, const QString &path, int *error)
{
    // O_NONBLOCK: opening a FIFO without a writer would wait forever.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SayWhy(false, error);
    struct stat st {
    };
    // The type is checked on the open descriptor rather than the path, so the file checked is the
    // one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = NotRegularError();
        return SayWhy(false, error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle, file owns fd once the open succeeds. On failure the descriptor is
    // closed here instead.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return SayWhy(false, error);
    }
    return true;
}

// unlink removes a link itself, never its target, and fails on folders.
bool RemoveFile(const QString &path)
{
    return !path.isEmpty() && unlink(Native(path).constData()) == 0;
}

bool RemoveNativeFile(const QByteArray &path)
{
    return !path.isEmpty() && unlink(path.constData()) == 0;
}

// Unknown covers failures other than ENOENT, such as EACCES on a parent folder, where the entry
// may or may not exist.
EntryLookup LookUpEntry(const QString &path)
{
    struct stat st {
    };
    if (::lstat(Native(path).constData(), &st) == 0)
        return EntryLookup::Present;
    return errno == ENOENT ? EntryLookup::Missing : EntryLookup::Unknown;
}

// access checks against the real user id, not the effective one.
bool MayWrite(const QString &path, int *error)
{
    return SayWhy(::access(Native(path).constData(), W_OK) == 0, error);
}

bool MayRun(const QString &path, int *error)
{
    return SayWhy(::access(Native(path).constData(), X_OK) == 0, error);
}

std::uint32_t RealUserId()
{
    return ::getuid();
}

std::uint32_t EffectiveUserId()
{
    return ::geteuid();
}

// rename replaces an existing target in one step. A failure carries its errno.
MoveResult MoveReplacing(const QString &from, const QString &to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) == 0)
        return {ClaimResult::Done};
    return {ClaimResult::Failed, errno};
}

namespace
{
// Errors by which a file system says it cannot do the asked operation at all.
bool Unsupported(int error)
{
    // Includes EPERM and EMLINK, which link can give when hard links are refused.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM || error == EMLINK;
}
} // namespace

namespace
{
// What a name holder begins with: no file a person or a tool writes starts so.
const QByteArray HolderMark("kelvara name holder for ");
// A holder is the mark, a file name and a newline. A file longer than this limit is not taken for
// a holder.
constexpr qsizetype HolderMaxSize = 512;
} // namespace

// Gives the name of the file a holder waits for, or an empty string. O_NOFOLLOW refuses a link.
// The content must start with the mark and end in a newline, and the name between them must be
// non-empty with no slash, newline or zero byte.
QString NameHolderFor(const QString &path)
{
    const int fd = open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    // One byte more than the limit is read, so that a longer file is detected.
    char buffer[HolderMaxSize + 1];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0 || got > HolderMaxSize)
        return {};
    const QByteArray text(buffer, got);
    if (!text.startsWith(HolderMark) || !text.endsWith('\n'))
        return {};
    const QByteArray name = text.mid(HolderMark.size(), text.size() - HolderMark.size() - 1);
    if (name.isEmpty() || name.contains('/') || name.contains('\n') || name.contains('\0'))
        return {};
    return QFile::decodeName(name);
}

namespace
{
// MoveNoReplace; Failed leaves errno saying why.
ClaimResult ClaimName(const QString &from, const QString &to)
{
    const QByteArray f = Native(from), t = Native(to);
    if (from.isEmpty() || to.isEmpty())
        return ClaimResult::Failed;
    // RENAME_NOREPLACE makes the check and the move a single step.
    if (renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return ClaimResult::Done;
    if (errno == EEXIST)
        return ClaimResult::Taken;
    if (!Unsupported(errno))
        return ClaimResult::Failed;
    // A file system without the flag (NFS, some FUSE ones): a hard link claims as surely.
    if (link(f.constData(), t.constData()) == 0) {
        // After link both names lead to the file, so the source name is dropped.
        unlink(f.constData());
        return ClaimResult::Done;
    }
    if (errno == EEXIST)
        return ClaimResult::Taken;
    if (!Unsupported(errno))
        return ClaimResult::Failed;
    // Nor hard links (FAT on some kernels): a file made exclusively holds the name, and the
    // rename then replaces only that. It names the file meant to take its place, so that a
    // run killed in between leaves a holder the next one knows for what it is.
    const int fd = open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? ClaimResult::Taken : ClaimResult::Failed;
    // The note names only the source's last component. For example, from "/x/data.tmp" it writes
    // the mark, then "data.tmp", then a newline.
    const QByteArray note = HolderMark + f.mid(f.lastIndexOf('/') + 1) + '\n';
    // An unnoted holder only stays unknown to a later run.
    [[maybe_unused]] const ssize_t noted = write(fd, note.constData(), size_t(note.size()));
    close(fd);
    // rename replaces only the holder just made. If it fails, the holder is removed and the
    // rename's errno is restored.
    if (rename(f.constData(), t.constData()) == 0)
        return ClaimResult::Done;
    const int error = errno;
    unlink(t.constData());
    errno = error; // the caller says why
    return ClaimResult::Failed;
}
} // namespace

MoveResult MoveNoReplace(const QString &from, const QString &to)
{
    const ClaimResult end = ClaimName(from, to);
    // errno is read straight after ClaimName, before any other call can change it. Done and Taken
    // carry 0.
    return {end, end == ClaimResult::Failed ? errno : 0};
}

bool MakeDir(const QString &path)
{
    // The umask reduces the 0777 mode.
    return !path.isEmpty() && mkdir(Native(path).constData(), 0777) == 0;
}

DirReader::DirReader(const QByteArray &path)
{
    // A failed opendir leaves dir_ null, and the methods then report nothing.
    dir_ = opendir(path.constData());
}

DirReader::~DirReader()
{
    if (dir_)
        closedir(D(dir_));
}

// The id of the folder itself, read from the open stream, so it stays right if the folder is
// renamed.
std::optional<FileId> DirReader::Id() const
{
    struct stat st {
    };
    if (!dir_ || fstat(dirfd(D(dir_)), &st) != 0)
        return std::nullopt;
    return IdOf(st);
}

bool DirReader::Next()
{
    if (!dir_)
        return false;
    const dirent *e = readdir(D(dir_));
    if (!e) {
        name_ = nullptr;
        return false;
    }
    // name_ points into readdir's buffer and is valid only until the next Next call or until the
    // reader closes.
    name_ = e->d_name;
    type_ = e->d_type;
    if (type_ == DT_UNKNOWN) {
        // Some file systems do not fill d_type: ask once.
        struct stat st {
        };
        // AT_SYMLINK_NOFOLLOW keeps a link a link. Kinds other than folder, link and file are
        // recorded as FIFO and so map to Other. If fstatat fails, the type stays DT_UNKNOWN, which
        // Type also gives as Other.
        if (fstatat(dirfd(D(dir_)), name_, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type_ = S_ISDIR(st.st_mode)   ? DT_DIR
                    : S_ISLNK(st.st_mode) ? DT_LNK
                    : S_ISREG(st.st_mode) ? DT_REG
                                          : DT_FIFO;
    }
    return true;
}

bool DirReader::IsDotOrDotDot() const
{
    return name_ && name_[0] == '.' && (name_[1] == 0 || (name_[1] == '.' && name_[2] == 0));
}

EntryType DirReader::Type() const
{
    switch (type_) {
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
        return EntryType::Symlink;
    case DT_REG:
        return EntryType::File;
    default:
        return EntryType::Other;
    }
}

// Follows a link entry to its target, giving whether the target is a folder and its id. False for
// a dangling link or when no entry is current.
bool DirReader::Target(bool &isDir, FileId &id) const
{
    struct stat st {
    };
    if (!dir_ || !name_ || fstatat(dirfd(D(dir_)), name_, &st, 0) != 0)
        return false;
    isDir = S_ISDIR(st.st_mode);
    id = IdOf(st);
    return true;
}

} // namespace kelvara::platform
