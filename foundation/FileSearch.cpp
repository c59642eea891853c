#include "foundation/FileSearch.h"

#include "platform/FileSystem.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <set>
#include <vector>

namespace kelvara {

namespace {

using platform::DirReader;
using platform::EntryType;
using platform::FileId;

// The mask compiled once: most callers ask for everything or for one extension.
class MaskMatcher
{
public:
    explicit MaskMatcher(const QString &mask)
        : mask_(mask.toCaseFolded())
    {
        if (mask_ == u"*" || mask_ == u"*.*")
            kind_ = Kind::All;
        else if (mask_.startsWith(u'*') && mask_.indexOf(u'*', 1) < 0 && mask_.indexOf(u'?') < 0) {
            kind_ = Kind::Suffix;
            suffix_ = mask_.mid(1);
        }
    }

    bool Matches(const QString &name) const
    {
        switch (kind_) {
        case Kind::All: return true;
        case Kind::Suffix: return name.endsWith(suffix_, Qt::CaseInsensitive);
        case Kind::General: break;
        }
        return Wild(name.toCaseFolded());
    }

private:
    enum class Kind { All, Suffix, General };

    bool Wild(const QString &name) const
    {
        qsizetype n = 0, m = 0;
        // Iterative match with one backtrack point per "*": linear enough for file names.
        qsizetype starM = -1, starN = 0;
        while (n < name.size()) {
            if (m < mask_.size() && (mask_[m] == u'?' || mask_[m] == name[n])) {
                ++n;
                ++m;
            } else if (m < mask_.size() && mask_[m] == u'*') {
                starM = m++;
                starN = n;
            } else if (starM >= 0) {
                m = starM + 1;
                n = ++starN;
            } else
                return false;
        }
        while (m < mask_.size() && mask_[m] == u'*')
            ++m;
        return m == mask_.size();
    }

    QString mask_;
    QString suffix_;
    Kind kind_ = Kind::General;
};

QByteArray JoinNative(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

struct Folder
{
    QByteArray native;
    QString text;
};

struct Search
{
    bool acceptDirLinks;
    const TSearchOnDir &onDir;
    const TSearchOnEnum &onEnum;
    std::vector<Folder> folders;
    std::set<FileId> seen;
    bool stopped = false;

    // Appends the subfolders of one folder to `next`.
    void ReadSubfolders(const Folder &parent, std::vector<Folder> &next)
    {
        DirReader reader(parent.native);
        int entry = 0;
        while (!stopped && reader.Next()) {
            ++entry;
            if (onEnum && !onEnum(entry))
                return;
            if (reader.IsDotOrDotDot())
                continue;
            const EntryType type = reader.Type();
            if (type != EntryType::Directory && !(type == EntryType::Symlink && acceptDirLinks))
                continue;
            bool isDir = false;
            FileId id;
            if (!reader.Target(isDir, id) || !isDir || !seen.insert(id).second)
                continue;
            Folder sub{JoinNative(parent.native, reader.Name()), {}};
            sub.text = QFile::decodeName(sub.native);
            folders.push_back(sub);
            next.push_back(std::move(sub));
            if (onDir && !onDir(static_cast<int>(folders.size()), folders.back().text)) {
                stopped = true;
                return;
            }
        }
    }
};

} // namespace

bool MatchesFileMask(const QString &Name, const QString &Mask)
{
    return MaskMatcher(Mask).Matches(Name);
}

void SearchFiles(const QString &Mask, const QString &StartDir, QStringList &Results, int Depth,
                 bool AcceptDirReparsePoints, bool AcceptFileReparsePoints,
                 const TSearchOnDir &OnDir, const TSearchOnFile &OnFile,
                 const TSearchOnEnum &OnEnum)
{
    if (StartDir.isEmpty())
        return;
    QString start = StartDir;
    while (start.size() > 1 && start.endsWith(u'/'))
        start.chop(1);

    Search search{AcceptDirReparsePoints, OnDir, OnEnum, {}, {}, false};
    search.folders.push_back({QFile::encodeName(start), start});
    if (const auto id = DirReader(search.folders.front().native).Id())
        search.seen.insert(*id);

    std::vector<Folder> level{search.folders.front()};
    for (int d = 0; d < Depth && !level.empty() && !search.stopped; ++d) {
        std::vector<Folder> next;
        for (const Folder &folder : level) {
            search.ReadSubfolders(folder, next);
            if (search.stopped)
                return;
        }
        level = std::move(next);
    }

    // The start folder stays first; the others in the user's order, letter case ignored.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(search.folders.begin() + 1, search.folders.end(),
                     [&](const Folder &a, const Folder &b) {
                         const int c = collator.compare(a.text, b.text);
                         return c != 0 ? c < 0 : a.text < b.text;
                     });

    const MaskMatcher matcher(Mask);
    const int folderCount = static_cast<int>(search.folders.size());
    for (int i = 0; i < folderCount; ++i) {
        const Folder &folder = search.folders[i];
        DirReader reader(folder.native);
        const QString prefix = folder.text.endsWith(u'/') ? folder.text : folder.text + u'/';
        while (reader.Next()) {
            if (reader.IsDotOrDotDot())
                continue;
            const EntryType type = reader.Type();
            if (type == EntryType::Directory)
                continue;
            if (type == EntryType::Symlink) {
                bool isDir = false;
                FileId id;
                if (reader.Target(isDir, id) && isDir)
                    continue; // a link to a folder is a folder
                if (!AcceptFileReparsePoints)
                    continue;
            }
            const QString name = QFile::decodeName(reader.Name());
            if (!matcher.Matches(name))
                continue;
            Results.append(prefix + name);
            if (OnFile && !OnFile(folderCount, static_cast<int>(Results.size()), i + 1, Results.back()))
                return;
        }
    }
}

} // namespace kelvara
