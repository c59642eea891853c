#include "engine/BatchInputs.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace kelvara
{

namespace
{

bool IdOf(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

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

// The folder as its links lead to it, where it exists.
QString ResolvedFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

std::optional<bool> FolderFoldsCase(const QString &folder)
{
    const QByteArray dir = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    platform::DirReader reader(dir);
    if (!reader.IsOpen())
        return std::nullopt;
    QSet<QByteArray> names;
    QByteArray probe, swapped;
    while (reader.Next()) {
        if (reader.IsDotOrDotDot())
            continue;
        const QByteArray name(reader.Name());
        names.insert(name);
        if (probe.isEmpty() && !(swapped = SwapAsciiCase(name)).isEmpty())
            probe = name;
    }
    if (probe.isEmpty())
        return std::nullopt;
    if (names.contains(swapped))
        return false; // two entries whose names differ only in case
    struct stat st {
    };
    return ::lstat((dir + '/' + swapped).constData(), &st) == 0;
}

TSameFiles::TSameFiles(TFoldsCase foldsCase) : FFoldsCase(std::move(foldsCase))
{
    if (!FFoldsCase)
        FFoldsCase = FolderFoldsCase;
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

QString TSameFiles::Key(const QString &path) const
{
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    const QString folder = ResolvedFolder(fi.absolutePath());
    const QString name = fi.fileName();
    const QString plain = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    struct stat st {
    };
    if (!Folds(folder) || !IdOf(folder, st))
        return plain;
    // Another spelling of a folder on the same device that folds case is the same folder.
    return QString::number(std::uint64_t(st.st_dev)) + u':' + plain.toCaseFolded();
}

void TBatchInputs::Clear()
{
    FFiles.Clear();
    FIds.clear();
    FKeys.clear();
}

void TBatchInputs::Add(const QString &path)
{
    const QString key = FFiles.Key(path);
    if (key.isEmpty() || FKeys.contains(key))
        return;
    FKeys.insert(key);
    struct stat st {
    };
    if (IdOf(path, st))
        FIds.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
}

bool TBatchInputs::Holds(const QString &name) const
{
    if (name.isEmpty())
        return false;
    struct stat st {
    };
    if (IdOf(name, st) && FIds.contains({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}))
        return true;
    return FKeys.contains(FFiles.Key(name));
}

bool TBatchInputs::Same(const QString &a, const QString &b) const
{
    struct stat sa {
    }, sb{};
    if (IdOf(a, sa) && IdOf(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    return !a.isEmpty() && FFiles.Key(a) == FFiles.Key(b);
}

} // namespace kelvara
