#include "engine/batch/SameFiles.h"

#include "engine/batch/OutputPublish.h"
#include "platform/OpenFile.h"
#include "platform/Overlays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kelvara
{

namespace
{

// The ASCII letters' case swapped; the bytes of other characters stay (in UTF-8 no byte of a
// longer character is an ASCII letter). Empty when nothing changes.
QByteArray SwapAsciiCase(const QByteArray &name)
{
    QByteArray swapped = name;
    bool changed = false;
    for (char &c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else
            continue;
        changed = true;
    }
    return changed ? swapped : QByteArray();
}

// Only the ASCII letters in lower case: what every folder that folds case takes as one.
QString AsciiFolded(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() - 'A' + 'a');
    return folded;
}

QString Join(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The folder as its links lead to it, where it exists.
QString ResolvedFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// The path of the file an overlay shows at path (in its layers), else path itself: sameness
// through an overlay is decided by that name, never by the overlay's device and the inode
// numbers it borrows from its lower layer.
QString LayerOr(const QString &path)
{
    const QString layer = platform::OverlayLayerPath(path);
    return layer.isEmpty() ? path : layer;
}

bool EntryThere(const QByteArray &path)
{
    return platform::EntryExists(QFile::decodeName(path));
}

// Whether two files begin with the same bytes (as far as a block): the one written by this run
// and the one another path shows under its name.
bool SameStart(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.read(4096) == fb.read(4096);
}

// Whether other shows a new file made in own under its name. The file is hidden and named as
// the program's temporary files are, so that a sweep knows it should this run die before it
// goes; its bytes are its random name, so no older file of that name passes for it.
bool OtherShowsOwnFile(const QString &own, const QString &other)
{
    const QString letters = NewTemporaryLetters();
    const QString name = TemporaryOutputName(QString(), letters);
    const QString ownPath = Join(own, name);
    const QByteArray native = QFile::encodeName(ownPath);
    platform::OpenFile made = platform::OpenFile::CreateNew(native, 0600);
    if (!made.IsOpen())
        return false;
    const QByteArray content = letters.toLatin1();
    const bool written = made.WriteAt(0, content.constData(), content.size()) == content.size();
    bool shown = made.Close() && written;
    if (shown) {
        const QString there = Join(other, name);
        const auto seen = platform::ReadFileFacts(there, false);
        shown = seen && seen->regular && seen->size == content.size() && SameStart(ownPath, there);
    }
    platform::RemoveNativeFile(native);
    return shown;
}

} // namespace

std::optional<bool> FolderFoldsCase(const QString &folder,
                                    const std::function<void(const QString &entry)> &listed)
{
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    platform::DirReader reader(dir);
    if (!reader.IsOpen())
        return std::nullopt;
    QSet<QByteArray> names;
    QList<QByteArray> probes;
    while (reader.Next()) {
        if (reader.IsDotOrDotDot())
            continue;
        const QByteArray name(reader.Name());
        names.insert(name);
        if (probes.size() < 8 && !SwapAsciiCase(name).isEmpty())
            probes << name;
    }
    for (const QByteArray &probe : probes) {
        const QByteArray swapped = SwapAsciiCase(probe);
        if (names.contains(swapped))
            return false; // two entries whose names differ only in case
        if (listed)
            listed(QFile::decodeName(probe));
        if (EntryThere(dir + '/' + swapped))
            return true;
        // The other spelling opens nothing: that says so only while the entry is still there.
        if (EntryThere(dir + '/' + probe))
            return false;
    }
    return std::nullopt;
}

TSameFiles::TSameFiles(TFoldsCase foldsCase) : FFoldsCase(std::move(foldsCase))
{
    if (!FFoldsCase)
        FFoldsCase = [](const QString &folder) { return FolderFoldsCase(folder); };
}

void TSameFiles::Clear()
{
    FFolds.clear();
    FOneWith.clear();
    FProbed.clear();
}

QString TSameFiles::OneOf(const QString &folder) const
{
    QString stand = folder;
    for (auto it = FOneWith.constFind(stand); it != FOneWith.constEnd();
         it = FOneWith.constFind(stand))
        stand = *it;
    return stand;
}

bool TSameFiles::ProbeFolders(const QString &ownFile, const QStringList &folders)
{
    const QFileInfo fi(ownFile);
    const QString own = ResolvedFolder(fi.absolutePath());
    const auto ownFolder = platform::ReadFileFacts(own);
    const auto file = platform::ReadFileFacts(ownFile, false);
    if (!ownFolder || !file || !file->regular)
        return false;
    bool learnt = false;
    for (const QString &other : folders) {
        if (other == own || OneOf(other) == OneOf(own))
            continue;
        const QString pair = own < other ? own + u'\n' + other : other + u'\n' + own;
        if (FProbed.contains(pair))
            continue;
        FProbed.insert(pair);
        const auto otherFolder = platform::ReadFileFacts(other);
        // One device that numbers its own files: its inode numbers answer already.
        if (!otherFolder || (otherFolder->id.device == ownFolder->id.device && !otherFolder->fuse &&
                             !ownFolder->fuse))
            continue;
        // The name is new and random: another folder shows it only as this very file.
        const QString there = Join(other, fi.fileName());
        const auto seen = platform::ReadFileFacts(there, false);
        if (!seen || !seen->regular || seen->size != file->size || !SameStart(ownFile, there))
            continue;
        FOneWith.insert(OneOf(other), OneOf(own));
        learnt = true;
    }
    return learnt;
}

bool TSameFiles::AskFolders(const QString &folderA, const QString &folderB)
{
    const QString a = ResolvedFolder(folderA), b = ResolvedFolder(folderB);
    if (a == b || OneOf(a) == OneOf(b))
        return true;
    const QString pair = a < b ? a + u'\n' + b : b + u'\n' + a;
    if (FProbed.contains(pair))
        return false;
    FProbed.insert(pair);
    const auto factsA = platform::ReadFileFacts(a), factsB = platform::ReadFileFacts(b);
    // One device that numbers its own files: its inode numbers answer already.
    if (!factsA || !factsB || !factsA->directory || !factsB->directory ||
        (factsA->id.device == factsB->id.device && !factsA->fuse && !factsB->fuse))
        return false;
    // Either way round: a folder may refuse a file (no right to write), and a file made in an
    // overlay's upper layer beneath it is shown by its merged folder less surely than the other
    // way.
    if (!OtherShowsOwnFile(a, b) && !OtherShowsOwnFile(b, a))
        return false;
    FOneWith.insert(OneOf(b), OneOf(a));
    return true;
}

void TSameFiles::ForgetAsked()
{
    FOneWith.clear();
    FProbed.clear();
}

void TSameFiles::Learn(const QString &folder, bool folds)
{
    FFolds.insert(ResolvedFolder(folder), folds);
}

bool TSameFiles::Folds(const QString &folder) const
{
    if (const auto known = FFolds.constFind(folder); known != FFolds.constEnd())
        return *known;
    // A folder that cannot tell yet (empty, or not made) holds nothing to be the same as.
    const std::optional<bool> folds = FFoldsCase(folder);
    if (folds)
        FFolds.insert(folder, *folds);
    return folds.value_or(false);
}

TSameFiles::TPlace TSameFiles::PlaceOf(const QString &path) const
{
    const QFileInfo fi(path);
    TPlace place;
    place.Folder = ResolvedFolder(fi.absolutePath());
    place.FolderFacts = platform::ReadFileFacts(place.Folder);
    place.Name = fi.fileName();
    return place;
}

bool TSameFiles::SameFolder(const TPlace &a, const TPlace &b) const
{
    if (!FOneWith.isEmpty() && OneOf(a.Folder) == OneOf(b.Folder))
        return true; // found to be one by a file of the run's own
    if (!a.FolderFacts || !b.FolderFacts)
        return !a.FolderFacts && !b.FolderFacts && a.Folder == b.Folder; // neither made yet
    if (a.FolderFacts->id == b.FolderFacts->id)
        return true;
    if (a.FolderFacts->id.inode != b.FolderFacts->id.inode)
        return false;
    // Through a mirror: a folder's size and time change as files go in, so both as they are now.
    const auto nowA = platform::ReadFileFacts(a.Folder), nowB = platform::ReadFileFacts(b.Folder);
    return nowA && nowB && platform::SameEntry(*nowA, *nowB);
}

bool TSameFiles::SameName(const TPlace &a, const TPlace &b) const
{
    if (a.Name == b.Name)
        return true;
    if (a.Name.toCaseFolded() != b.Name.toCaseFolded() || !Folds(a.Folder))
        return false;
    if (AsciiFolded(a.Name) == AsciiFolded(b.Name))
        return true;
    // Letters beyond ASCII: only the folder's own table says, where both spellings open an
    // entry and one of them is no entry of its own.
    const QString pathA = Join(a.Folder, a.Name), pathB = Join(a.Folder, b.Name);
    return platform::EntryExists(pathA) && platform::EntryExists(pathB) &&
           (!platform::FolderListsName(a.Folder, a.Name) ||
            !platform::FolderListsName(a.Folder, b.Name));
}

bool TSameFiles::Same(const QString &pathA, const QString &pathB) const
{
    if (pathA.isEmpty() || pathB.isEmpty())
        return false;
    const QString a = LayerOr(pathA), b = LayerOr(pathB);
    const auto factsA = platform::ReadFileFacts(a), factsB = platform::ReadFileFacts(b);
    if (factsA && factsB && platform::SameEntry(*factsA, *factsB))
        return true;
    const TPlace placeA = PlaceOf(a), placeB = PlaceOf(b);
    return SameFolder(placeA, placeB) && SameName(placeA, placeB);
}

void TBatchFiles::Clear()
{
    FEntries.clear();
    FByName.clear();
    FByInode.clear();
}

void TBatchFiles::Add(const QString &given)
{
    if (given.isEmpty())
        return;
    const QString path = LayerOr(given);
    TEntry entry{path, FSame.PlaceOf(path), platform::ReadFileFacts(path)};
    const int index = int(FEntries.size());
    FByName.insert(entry.Place.Name.toCaseFolded(), index);
    if (entry.Facts)
        FByInode.insert(entry.Facts->id.inode, index);
    FEntries.push_back(std::move(entry));
}

QStringList TBatchFiles::Folders() const
{
    QStringList folders;
    QSet<QString> seen;
    for (const TEntry &e : FEntries)
        if (!seen.contains(e.Place.Folder)) {
            seen.insert(e.Place.Folder);
            folders << e.Place.Folder;
        }
    return folders;
}

bool TBatchFiles::Holds(const QString &given) const
{
    if (given.isEmpty() || FEntries.isEmpty())
        return false;
    const QString path = LayerOr(given);
    if (const auto facts = platform::ReadFileFacts(path)) {
        const auto [first, last] = FByInode.equal_range(facts->id.inode);
        for (auto it = first; it != last; ++it) {
            const TEntry &e = FEntries[*it];
            if (e.Facts->id == facts->id)
                return true;
            // Through a mirror: the held file as it is now, as the other is.
            const auto now = platform::ReadFileFacts(e.Path);
            if (now && platform::SameEntry(*now, *facts))
                return true;
        }
    }
    const TSameFiles::TPlace place = FSame.PlaceOf(path);
    const auto [first, last] = FByName.equal_range(place.Name.toCaseFolded());
    for (auto it = first; it != last; ++it) {
        const TEntry &e = FEntries[*it];
        TSameFiles::TPlace held = e.Place;
        if (!held.FolderFacts) // a folder made since
            held.FolderFacts = platform::ReadFileFacts(held.Folder);
        if (FSame.SameFolder(place, held) && FSame.SameName(place, held))
            return true;
    }
    return false;
}

} // namespace kelvara
