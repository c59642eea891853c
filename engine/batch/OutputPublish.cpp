#include "engine/batch/OutputPublish.h"

#include "engine/PROCS.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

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

// The temporary files this program holds now, so that no sweep of its own removes one through
// another path to its folder, where the lock does not reach.
QMutex HeldLock;
QList<const platform::OpenFile *> &HeldFiles()
{
    static QList<const platform::OpenFile *> held;
    return held;
}

bool HeldHere(const platform::FileFacts &file)
{
    const QMutexLocker lock(&HeldLock);
    return std::any_of(HeldFiles().cbegin(), HeldFiles().cend(), [&](const platform::OpenFile *f) {
        const auto own = f->Facts();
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
    if (!file.regular || file.owner != platform::EffectiveUserId())
        return false;
    const platform::FileStamp now = platform::TimeNow();
    const std::int64_t age =
        std::min(MsBetween(file.lastWrite, now), MsBetween(file.lastChange, now));
    return age >= minAgeMs && !HeldHere(file);
}

// The mode of the file output names when it is one to replace (the entry itself a regular file).
std::optional<platform::FileMode> ReplacedMode(const QString &output, bool replace)
{
    if (!replace)
        return std::nullopt;
    const auto facts = platform::ReadFileFacts(output, false);
    if (!facts || !facts->regular)
        return std::nullopt;
    return facts->mode & 0777;
}

// A replaced file keeps its own mode, read from the file (an access check would say what this
// user may do, not what the file's mode is); a new file, or a link's place, gets a new file's.
platform::FileMode PublishedMode(const QString &output, bool replace)
{
    if (const auto replaced = ReplacedMode(output, replace))
        return *replaced;
    return platform::NewFileMode();
}

// The mode a temporary file is made with (the umask is taken off by the system): the rights of
// the file it will replace, with reading and writing for its owner, the encoder and the tags;
// else a new file's.
platform::FileMode CreationMode(const QString &output, bool replace)
{
    const auto replaced = ReplacedMode(output, replace);
    return replaced ? *replaced | 0600 : 0666;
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

QString NewTemporaryLetters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < RandomLength; ++i)
        random += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return random;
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

int RemoveLeftoverTemporaryOutputs(const QString &folder, const TIsInput &isInput, int minAgeMs)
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
        if (!seen || !Leftover(*seen, minAgeMs) || (isInput && isInput(name)))
            continue;
        platform::OpenFile file = platform::OpenFile::OpenToLock(path);
        if (!file.IsOpen())
            continue;
        // Only a lock nobody holds: the file of a run still going stays, and so does one this
        // folder cannot lock at all. The file opened is judged again: the name may lead to
        // another by now.
        const auto opened = file.Facts();
        if (opened && Leftover(*opened, minAgeMs) &&
            file.TryLock() == platform::LockResult::Locked && file.IsNamedBy(path) &&
            platform::RemoveNativeFile(path))
            ++removed;
    }
    return removed;
}

bool CompleteHeldPublish(const QString &output, int minAgeMs)
{
    const auto holder = platform::ReadFileFacts(output, false);
    if (!holder || !holder->regular || holder->owner != platform::EffectiveUserId())
        return false;
    const QString name = platform::NameHolderFor(output);
    if (name.isEmpty() || !IsTemporaryOutputName(name) ||
        name != TemporaryOutputName(output, name.mid(TempPrefix.size(), RandomLength)))
        return false;
    const QString temp = QFileInfo(output).path() + u'/' + name;
    const auto part = platform::ReadFileFacts(temp, false);
    if (!part) {
        // The file it held the name for was swept since: nothing is left to publish.
        if (platform::NameHolderFor(output) == name)
            platform::RemoveFile(output);
        return false;
    }
    if (!part->regular || part->owner != platform::EffectiveUserId() || part->size == 0 ||
        HeldHere(*part))
        return false;
    platform::OpenFile file = platform::OpenFile::OpenToLock(Native(temp));
    if (!file.IsOpen() || !file.IsNamedBy(Native(temp)))
        return false;
    // A run still publishing holds its file locked; a folder without locks shows it by age.
    const platform::LockResult lock = file.TryLock();
    if (lock == platform::LockResult::HeldElsewhere ||
        (lock == platform::LockResult::NoLocks && !Leftover(*part, minAgeMs)))
        return false;
    // It was complete when the name was claimed for it: publishing ends as it would have.
    return platform::NameHolderFor(output) == name &&
           platform::MoveReplacing(temp, output).end == platform::ClaimResult::Done;
}

bool TTemporaryOutput::Create(const QString &output, bool replace, const TIsInput &isInput)
{
    Remove(); // a file still held was never published
    FError = 0;
    FNumbersUnkept = false;
    FFoldsCase.reset();
    const QFileInfo out(output);
    const QString folder = out.path();
    if (!FSwept.contains(folder)) {
        FSwept.insert(folder);
        RemoveLeftoverTemporaryOutputs(folder, isInput);
    }
    const platform::FileMode mode = CreationMode(output, replace);
    FError = platform::NameTakenError();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString file = TemporaryOutputName(output, NewTemporaryLetters());
        const QByteArray name = Native(folder + u'/' + file);
        // The rights it will have from the start: a folder that refuses a change of rights
        // keeps these.
        platform::OpenFile made = platform::OpenFile::CreateNew(name, mode);
        if (!made.IsOpen()) {
            if (made.NameTaken())
                continue;
            FError = made.Error();
            return false;
        }
        // A sweep of another run may come between the creation and the lock: then the file is
        // gone, or locked by that sweep (which removes it), and another name is taken. A folder
        // without locks takes the file unlocked; no sweep removes what it cannot lock.
        const platform::LockResult lock = made.TryLock();
        if (lock != platform::LockResult::HeldElsewhere && made.IsNamedBy(name)) {
            FFile = std::move(made);
            FName = QFile::decodeName(name);
            FError = 0;
            {
                const QMutexLocker lock(&HeldLock);
                HeldFiles() << &FFile;
            }
            // Nobody else makes this name in another case: what it opens is the folder's word.
            const QString other =
                folder + u'/' + QString(TempPrefix).toUpper() + file.mid(TempPrefix.size());
            const platform::EntryLookup swapped = platform::LookUpEntry(other);
            if (swapped == platform::EntryLookup::Present)
                FFoldsCase = true;
            else if (swapped == platform::EntryLookup::Missing && FFile.IsNamedBy(name))
                FFoldsCase = false;
            return true;
        }
        // Made by this run a moment ago, its name still there, yet the folder numbers it anew:
        // nothing of its own can be told apart there. The file goes at once, by its name.
        const auto named = platform::ReadFileFacts(QFile::decodeName(name), false);
        if (lock != platform::LockResult::HeldElsewhere && named && named->regular &&
            named->size == 0 && named->owner == platform::EffectiveUserId()) {
            platform::RemoveNativeFile(name);
            FError = 0;
            FNumbersUnkept = true;
            return false;
        }
    }
    return false;
}

bool TTemporaryOutput::Written() const
{
    if (!FFile.IsOpen() || !FFile.IsNamedBy(Native(FName)))
        return false;
    const auto facts = FFile.Facts();
    return facts && facts->size > 0;
}

bool TTemporaryOutput::SetMode(platform::FileMode mode)
{
    if (FFile.SetMode(mode) != platform::ModeResult::Failed)
        return true;
    FError = FFile.Error();
    return false;
}

bool TTemporaryOutput::Remove()
{
    const bool gone =
        !FFile.IsOpen() || !FFile.IsNamedBy(Native(FName)) || platform::RemoveFile(FName);
    Release();
    return gone;
}

void TTemporaryOutput::Release()
{
    if (FFile.IsOpen()) {
        {
            const QMutexLocker lock(&HeldLock);
            HeldFiles().removeAll(&FFile);
        }
        FFile.Close();
    }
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
        if (replace && rules.IsInput && rules.IsInput(output)) {
            result.TakenByInput = true;
            if (!nextName())
                return refuse(0);
            continue;
        }
        if (!temp.SetMode(PublishedMode(output, replace)))
            return refuse(temp.Error());
        const platform::MoveResult claim = replace
                                               ? platform::MoveReplacing(temp.FileName(), output)
                                               : platform::MoveNoReplace(temp.FileName(), output);
        if (claim.end == platform::ClaimResult::Done) {
            temp.Release();
            result.End = TPublishEnd::Published;
            result.Replaced = replace;
            return result;
        }
        if (claim.end != platform::ClaimResult::Taken)
            return refuse(claim.error);
        // Another run wrote this name since it was found free, or it is an input.
        const bool input = rules.IsInput && rules.IsInput(output);
        if (rules.Policy == opSkip) {
            temp.Remove();
            result.End = TPublishEnd::Skipped;
            return result;
        }
        if (rules.Policy == opOverwrite && !input) {
            if (!platform::IsReplaceableEntry(output))
                return refuse(platform::NameTakenError()); // a folder or a FIFO took it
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
