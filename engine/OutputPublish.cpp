#include "engine/OutputPublish.h"

#include "engine/PROCS.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvara
{

namespace
{

const QLatin1String TempPrefix(".kelvara-part-");
constexpr int RandomLength = 12;

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

bool SameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// fd is still the file path names (nobody removed or replaced it meanwhile).
bool NamesOpenFile(int fd, const QByteArray &path)
{
    struct stat byFd {
    }, byName{};
    return ::fstat(fd, &byFd) == 0 && ::lstat(path.constData(), &byName) == 0 &&
           SameInode(byFd, byName);
}

// The descriptors of the temporary files this program holds now, so that no sweep of its own
// removes one through another path to its folder, where the lock does not reach.
QMutex HeldLock;
QList<int> &HeldFiles()
{
    static QList<int> held;
    return held;
}

bool HeldHere(const platform::FileFacts &file)
{
    const QMutexLocker lock(&HeldLock);
    return std::any_of(HeldFiles().cbegin(), HeldFiles().cend(), [&](int fd) {
        const auto own = platform::ReadOpenFileFacts(fd);
        return own && platform::SameEntry(*own, file);
    });
}

// Milliseconds from a to b.
std::int64_t MsBetween(const platform::FileStamp &a, const platform::FileStamp &b)
{
    return (b.seconds - a.seconds) * 1000 + (b.nanoseconds - a.nanoseconds) / 1000000;
}

// A leftover beyond doubt: a regular file of this user's that nobody has written (nor changed
// the times or rights of) for minAgeMs, and no file this program holds. A time ahead of the
// clock (a share's) is no age.
bool Leftover(const platform::FileFacts &file, int minAgeMs)
{
    if (!file.regular || file.owner != ::geteuid())
        return false;
    const platform::FileStamp now = platform::TimeNow();
    const std::int64_t age =
        std::min(MsBetween(file.lastWrite, now), MsBetween(file.lastChange, now));
    return age >= minAgeMs && !HeldHere(file);
}

// How a file system says it keeps no modes (FAT, some shares): no failure of the output.
bool ModeRefused(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS || error == EINVAL;
}

// Opened for writing where it may be: NFS emulates flock with byte-range locks, which need
// that; a file this user may not write is still read-only locked.
int OpenForSweep(const QByteArray &path)
{
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO put in its place is never followed or waited on.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(path.constData(), O_WRONLY | flags);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS && errno != ETXTBSY))
        return fd;
    return ::open(path.constData(), O_RDONLY | flags);
}

mode_t NewFileMode()
{
    const QFileDevice::Permissions p = platform::NewFilePermissions();
    const struct {
        QFileDevice::Permission perm;
        mode_t bit;
    } bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH},
    };
    mode_t mode = 0;
    for (const auto &b : bits)
        if (p.testFlag(b.perm))
            mode |= b.bit;
    return mode;
}

// A replaced file keeps its own mode, read from the file (an access check would say what this
// user may do, not what the file's mode is); a new file, or a link's place, gets a new file's.
mode_t PublishedMode(const QString &output, bool replace)
{
    struct stat st {
    };
    if (replace && ::lstat(Native(output).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return NewFileMode();
}

// The mode a temporary file is made with (the umask is taken off by the system): the rights of
// the file it will replace, with reading and writing for its owner, the encoder and the tags;
// else a new file's.
mode_t CreationMode(const QString &output, bool replace)
{
    struct stat st {
    };
    if (replace && ::lstat(Native(output).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
    return 0666;
}

} // namespace

QString TemporaryOutputName(const QString &output, const QString &letters)
{
    const QString name = QFileInfo(output).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 && dot + 1 < name.size() ? name.mid(dot) : QString();
    return TempPrefix + letters + ext;
}

bool IsTemporaryOutputName(const QString &name)
{
    // Whatever extension an output has: one after the last dot, or none.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.kelvara-part-[A-Za-z0-9]{%1}(\\.[^./]+)?$").arg(RandomLength));
    return pattern.match(name).hasMatch();
}

int LeftoverAgeMs = DefaultLeftoverAgeMs;

int LeftoverAgeFromSetting(const QString &value)
{
    bool ok = false;
    const int ms = value.trimmed().toInt(&ok);
    if (!ok)
        return DefaultLeftoverAgeMs;
    return std::clamp(ms, 1000, DefaultLeftoverAgeMs);
}

int RemoveLeftoverTemporaryOutputs(const QString &folder, const TKeepFile &keep, int minAgeMs)
{
    const QByteArray dir = Native(folder.isEmpty() ? QStringLiteral(".") : folder);
    platform::DirReader reader(dir);
    QList<QByteArray> found;
    while (reader.Next()) {
        if (reader.Type() == platform::EntryType::File &&
            IsTemporaryOutputName(QFile::decodeName(reader.Name())))
            found << (dir.endsWith('/') ? dir : dir + '/') + reader.Name();
    }
    int removed = 0;
    for (const QByteArray &path : found) {
        const QString name = QFile::decodeName(path);
        const auto seen = platform::ReadFileFacts(name, false);
        if (!seen || !Leftover(*seen, minAgeMs) || (keep && keep(name)))
            continue;
        const int fd = OpenForSweep(path);
        if (fd < 0)
            continue;
        // Only a lock nobody holds: the file of a run still going stays, and so does one this
        // folder cannot lock at all. The file opened is judged again: the name may lead to
        // another by now.
        const auto opened = platform::ReadOpenFileFacts(fd);
        if (opened && Leftover(*opened, minAgeMs) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NamesOpenFile(fd, path) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool TTemporaryOutput::Create(const QString &output, bool replace, const TKeepFile &keep)
{
    Remove(); // a file still held was never published
    FError = 0;
    FFoldsCase.reset();
    const QFileInfo out(output);
    const QString folder = out.path();
    if (!FSwept.contains(folder)) {
        FSwept.insert(folder);
        RemoveLeftoverTemporaryOutputs(folder, keep);
    }
    const mode_t mode = CreationMode(output, replace);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    FError = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < RandomLength; ++i)
            random += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        const QString file = TemporaryOutputName(output, random);
        const QByteArray name = Native(folder + u'/' + file);
        // The rights it will have from the start: a folder that refuses a change of rights
        // keeps these.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            FError = errno;
            return false;
        }
        // A sweep of another run may come between the creation and the lock: then the file is
        // gone, or locked by that sweep (which removes it), and another name is taken. A folder
        // without locks takes the file unlocked; no sweep removes what it cannot lock.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool lockedByOther = !locked && (errno == EWOULDBLOCK || errno == EINTR);
        if (!lockedByOther && NamesOpenFile(fd, name)) {
            FFile = fd;
            FName = QFile::decodeName(name);
            FError = 0;
            {
                const QMutexLocker lock(&HeldLock);
                HeldFiles() << fd;
            }
            // Nobody else makes this name in another case: what it opens is the folder's word.
            struct stat st {
            };
            const QString other =
                folder + u'/' + QString(TempPrefix).toUpper() + file.mid(TempPrefix.size());
            if (::lstat(Native(other).constData(), &st) == 0)
                FFoldsCase = true;
            else if (errno == ENOENT && NamesOpenFile(fd, name))
                FFoldsCase = false;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool TTemporaryOutput::Written() const
{
    struct stat st {
    };
    return FFile >= 0 && NamesOpenFile(FFile, Native(FName)) && ::fstat(FFile, &st) == 0 &&
           st.st_size > 0;
}

bool TTemporaryOutput::SetMode(mode_t mode)
{
    if (FFile < 0 || ::fchmod(FFile, mode) == 0 || ModeRefused(errno))
        return true;
    FError = errno;
    return false;
}

bool TTemporaryOutput::Remove()
{
    const bool gone =
        FFile < 0 || !NamesOpenFile(FFile, Native(FName)) || platform::RemoveFile(FName);
    Release();
    return gone;
}

void TTemporaryOutput::Release()
{
    if (FFile >= 0) {
        {
            const QMutexLocker lock(&HeldLock);
            HeldFiles().removeAll(FFile);
        }
        ::close(FFile);
    }
    FFile = -1;
    FName.clear();
}

TPublishResult PublishTemporaryOutput(TTemporaryOutput &temp, QString &output,
                                      const TPublishRules &rules)
{
    TPublishResult result;
    bool replace = rules.Replace;
    const auto refuse = [&](int error) {
        temp.Remove();
        result.End = TPublishEnd::Refused;
        result.ReplaceRefused = replace;
        result.Error = error;
        return result;
    };
    const auto nextName = [&] {
        // The next free name by the rule that chose this one.
        const QString next = UniqueFileName(rules.Base, QStringLiteral("_"), 3, rules.Written);
        if (next.isEmpty())
            return false;
        if (result.Taken.isEmpty())
            result.Taken = output;
        output = next;
        replace = false;
        return true;
    };
    for (;;) {
        // An input of the batch is never replaced, whichever name leads to it.
        if (replace && rules.Needed && rules.Needed(output)) {
            result.TakenByInput = true;
            if (!nextName())
                return refuse(0);
            continue;
        }
        if (!temp.SetMode(PublishedMode(output, replace)))
            return refuse(temp.Error());
        platform::ClaimResult claim = platform::ClaimResult::Failed;
        int error = 0;
        if (replace) {
            claim = ::rename(Native(temp.FileName()).constData(), Native(output).constData()) == 0
                        ? platform::ClaimResult::Done
                        : platform::ClaimResult::Failed;
            error = errno;
        } else {
            claim = platform::MoveNoReplace(temp.FileName(), output);
            error = errno;
        }
        if (claim == platform::ClaimResult::Done) {
            temp.Release();
            result.End = TPublishEnd::Published;
            result.Replaced = replace;
            return result;
        }
        if (claim != platform::ClaimResult::Taken)
            return refuse(error);
        // Another run wrote this name since it was found free, or it is an input.
        const bool input = rules.Needed && rules.Needed(output);
        if (rules.Policy == opSkip) {
            temp.Remove();
            result.End = TPublishEnd::Skipped;
            return result;
        }
        if (rules.Policy == opOverwrite && !input) {
            if (!platform::IsReplaceableEntry(output))
                return refuse(EEXIST); // a folder or a FIFO took it
            replace = true;
            continue;
        }
        result.TakenByInput = input;
        if (!nextName())
            return refuse(0);
    }
}

void NameOutputInLines(QStringList &lines, const QString &temp, const QString &output)
{
    if (temp.isEmpty() || output.isEmpty())
        return;
    for (QString &line : lines)
        line.replace(temp, output);
}

} // namespace kelvara
