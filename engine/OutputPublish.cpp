#include "engine/OutputPublish.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/PROCS.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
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

const QLatin1String TempPrefix(".kelvara-");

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

} // namespace

bool IsTemporaryOutputName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.kelvara-[A-Za-z0-9]{6}(\\.[^./]+)?$"));
    return pattern.match(name).hasMatch();
}

int RemoveLeftoverTemporaryOutputs(const QString &folder)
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
        // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO put in its place is never followed.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {
        };
        // Only a lock nobody holds: the file of a run still going stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            NamesOpenFile(fd, path) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool TTemporaryOutput::Create(const QString &output)
{
    Remove(); // a file still held was never published
    const QFileInfo out(output);
    const QString folder = out.path();
    if (!FSwept.contains(folder)) {
        FSwept.insert(folder);
        RemoveLeftoverTemporaryOutputs(folder);
    }
    const QString suffix = out.suffix();
    const QString tail = suffix.isEmpty() ? QString() : u'.' + suffix;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random;
        for (int i = 0; i < 6; ++i)
            random += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        const QByteArray name = Native(folder + u'/' + TempPrefix + random + tail);
        // A new file's rights (the umask's) from the start: a folder that refuses a change of
        // rights keeps these.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A sweep of another run may come between the creation and the lock: then the file is
        // gone, or locked by that sweep, and another name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesOpenFile(fd, name)) {
            FLock = fd;
            FName = QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    return false;
}

void TTemporaryOutput::SetMode(mode_t mode) const
{
    if (FLock >= 0 && ::fchmod(FLock, mode) != 0) {
        // A folder that refuses a change of rights still takes the output, with its own.
    }
}

bool TTemporaryOutput::Remove()
{
    const bool gone =
        FLock < 0 || !NamesOpenFile(FLock, Native(FName)) || platform::RemoveFile(FName);
    Release();
    return gone;
}

void TTemporaryOutput::Release()
{
    if (FLock >= 0)
        ::close(FLock);
    FLock = -1;
    FName.clear();
}

TPublishEnd PublishTemporaryOutput(TTemporaryOutput &temp, QString &output, const QString &input,
                                   const TPublishRules &rules, QString &status)
{
    bool replace = rules.Replace;
    for (;;) {
        temp.SetMode(PublishedMode(output, replace));
        platform::ClaimResult claim = platform::ClaimResult::Failed;
        if (replace)
            claim = ::rename(Native(temp.FileName()).constData(), Native(output).constData()) == 0
                        ? platform::ClaimResult::Done
                        : platform::ClaimResult::Failed;
        else
            claim = platform::MoveNoReplace(temp.FileName(), output);
        if (claim == platform::ClaimResult::Done) {
            temp.Release();
            return TPublishEnd::Published;
        }
        if (claim != platform::ClaimResult::Taken)
            break;
        // Another run wrote this name since it was found free.
        if (rules.Policy == opSkip) {
            temp.Remove();
            status = AppStrings.Main.Skipped;
            rules.Report(ConsoleText(AppStrings.Console.RowSkipped, {input, output}));
            return TPublishEnd::Skipped;
        }
        if (rules.Policy == opOverwrite && !rules.Needed(output)) {
            if (!platform::IsReplaceableEntry(output))
                break;
            replace = true;
            status = AppStrings.Main.OK_Overwritten;
            continue;
        }
        // The next free name by the rule that chose this one.
        const QString next = UniqueFileName(rules.Base, QStringLiteral("_"), 3, rules.Written);
        if (next.isEmpty())
            break;
        if (rules.Policy != opOverwrite)
            rules.Report(FormatLangStr(AppStrings.Main.OutputTakenMeanwhile, output, next));
        output = next;
        status = rules.Policy == opOverwrite ? AppStrings.Main.OK_Overwritten
                                             : AppStrings.Main.OK_Renamed;
    }
    temp.Remove();
    return replace ? TPublishEnd::CannotReplace : TPublishEnd::CannotSave;
}

void NameOutputInLines(QStringList &lines, const QString &temp, const QString &output)
{
    if (temp.isEmpty() || output.isEmpty())
        return;
    for (QString &line : lines)
        line.replace(temp, output);
}

} // namespace kelvara
