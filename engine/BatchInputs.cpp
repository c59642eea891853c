#include "engine/BatchInputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace kelvara
{

namespace
{

QString CleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool IdOf(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool FolderFoldsCase(const QString &path)
{
    const QFileInfo fi(path);
    QString swapped = fi.fileName();
    bool changed = false;
    for (QChar &c : swapped) {
        const QChar other = c.isUpper() ? c.toLower() : c.toUpper();
        changed = changed || other != c;
        c = other;
    }
    struct stat own {
    }, other{};
    return changed && IdOf(path, own) && IdOf(fi.path() + u'/' + swapped, other) &&
           own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

void TBatchInputs::Clear()
{
    FIds.clear();
    FFoldedNames.clear();
    FInputs.clear();
}

void TBatchInputs::Add(const QString &path)
{
    const QString clean = CleanAbsolute(path);
    if (clean.isEmpty() || FInputs.contains(clean))
        return;
    FInputs.insert(clean);
    struct stat st {
    };
    if (IdOf(clean, st))
        FIds.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
    if (FolderFoldsCase(clean))
        FFoldedNames.insert(clean.toCaseFolded());
}

bool TBatchInputs::Holds(const QString &name) const
{
    if (name.isEmpty())
        return false;
    struct stat st {
    };
    if (IdOf(name, st) && FIds.contains({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}))
        return true;
    return !FFoldedNames.isEmpty() && FFoldedNames.contains(CleanAbsolute(name).toCaseFolded());
}

} // namespace kelvara
