#include "foundation/FileSearch.h"

#include "platform/FileSystem.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace kelvara
{

namespace
{

using platform::DirReader;
using platform::EntryType;
using platform::FileId;

// The mask compiled once: most callers ask for everything or for one extension.
class MaskMatcher
{
  public:
    explicit MaskMatcher(const QString &mask) : mask_(mask.toCaseFolded())
    {
        if (mask_ == u"*" || mask_ == u"*.*")
            kind_ = Kind::All;
        else if (mask_.startsWith(u'*') && mask_.indexOf(u'*', 1) < 0 && mask_.indexOf(u'?') < 0) {
            kind_ = Kind::Suffix;
            suffix_ = mask_.mid(1);
        }
    }

    bool Matches(QStringView name) const
    {
        switch (kind_) {
        case Kind::All:
            return true;
        case Kind::Suffix:
            return name.endsWith(suffix_, Qt::CaseInsensitive);
        case Kind::General:
            break;
        }
        return Wild(name.toString().toCaseFolded());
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

// prefix + name in one allocation; plain ASCII names (the common case) skip UTF-8 decoding.
QString JoinText(const QString &prefix, const char *name)
{
    const qsizetype length = static_cast<qsizetype>(std::strlen(name));
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(name[i]) < 0x80;
    QString path;
    path.reserve(prefix.size() + length);
    path.append(prefix);
    if (ascii)
        path.append(QLatin1StringView(name, length));
    else
        path.append(QFile::decodeName(QByteArray::fromRawData(name, length)));
    return path;
}

// Marks of the non-folder entries kept from the subfolder pass.
constexpr char PlainEntry = 'F';       // a file (or anything but a folder or a link)
constexpr char FileLinkEntry = 'L';    // a link known not to lead to a folder
constexpr char UnknownLinkEntry = 'U'; // a link not followed yet

struct Folder {
    QByteArray native;
    QString text;
    // The non-folder entries met while looking for subfolders, "<mark><name>\0" each, so the
    // file pass need not read the folder again. Only kept when the folder was read to its end.
    QByteArray entries;
    bool complete = false;
};

struct Search {
    bool acceptDirLinks;
    const TSearchOnDir &onDir;
    const TSearchOnEnum &onEnum;
    std::vector<Folder> folders;
    std::set<FileId> seen;
    bool stopped = false;

    void Keep(QByteArray &entries, char mark, const char *name)
    {
        entries += mark;
        entries.append(name, static_cast<qsizetype>(std::strlen(name)) + 1);
    }

    // Appends the subfolders of folders[index] to the folder list and their indexes to `next`.
    void ReadSubfolders(std::size_t index, std::vector<std::size_t> &next)
    {
        DirReader reader(folders[index].native);
        QByteArray entries;
        int entry = 0;
        while (reader.Next()) {
            ++entry;
            if (onEnum && !onEnum(entry))
                return; // abandoned: the file pass reads the folder itself
            if (reader.IsDotOrDotDot())
                continue;
            const EntryType type = reader.Type();
            if (type == EntryType::Symlink && !acceptDirLinks) {
                Keep(entries, UnknownLinkEntry, reader.Name());
                continue;
            }
            if (type != EntryType::Directory && type != EntryType::Symlink) {
                Keep(entries, PlainEntry, reader.Name());
                continue;
            }
            bool isDir = false;
            FileId id;
            const bool reached = reader.Target(isDir, id);
            if (!isDir) {
                if (type == EntryType::Symlink)
                    Keep(entries, FileLinkEntry, reader.Name());
                continue;
            }
            if (!reached || !seen.insert(id).second)
                continue; // a folder already listed (a link to an ancestor, say)
            Folder sub{JoinNative(folders[index].native, reader.Name()), {}, {}, false};
            sub.text = QFile::decodeName(sub.native);
            folders.push_back(std::move(sub));
            next.push_back(folders.size() - 1);
            if (onDir && !onDir(static_cast<int>(folders.size()), folders.back().text)) {
                stopped = true;
                return;
            }
        }
        folders[index].entries = std::move(entries);
        folders[index].complete = true;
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
    search.folders.push_back({QFile::encodeName(start), start, {}, false});
    if (const auto id = DirReader(search.folders.front().native).Id())
        search.seen.insert(*id);

    std::vector<std::size_t> level{0};
    for (int d = 0; d < Depth && !level.empty(); ++d) {
        std::vector<std::size_t> next;
        for (const std::size_t folder : level) {
            search.ReadSubfolders(folder, next);
            if (search.stopped)
                return;
        }
        level = std::move(next);
    }

    // The start folder stays first; the others in the user's order, letter case ignored.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto before = [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    std::stable_sort(search.folders.begin() + 1, search.folders.end(),
                     [&](const Folder &a, const Folder &b) { return before(a.text, b.text); });

    const MaskMatcher matcher(Mask);
    const int folderCount = static_cast<int>(search.folders.size());
    // A folder's matching files, in name order as the folders are: the order the file system
    // returns them in means nothing to a user.
    QStringList found;
    auto take = [&](const QString &prefix, const char *name) {
        QString path = JoinText(prefix, name);
        if (matcher.Matches(QStringView(path).mid(prefix.size())))
            found.append(std::move(path));
    };
    // False ends the search.
    auto publish = [&](int index) {
        std::stable_sort(found.begin(), found.end(), before);
        for (QString &path : found) {
            Results.append(std::move(path));
            if (OnFile &&
                !OnFile(folderCount, static_cast<int>(Results.size()), index + 1, Results.back()))
                return false;
        }
        found.clear();
        return true;
    };
    for (int i = 0; i < folderCount; ++i) {
        const Folder &folder = search.folders[i];
        const QString prefix = folder.text.endsWith(u'/') ? folder.text : folder.text + u'/';
        if (folder.complete) {
            const char *p = folder.entries.constData();
            const char *end = p + folder.entries.size();
            while (p < end) {
                const char mark = *p++;
                const char *name = p;
                p += std::strlen(name) + 1;
                if (mark != PlainEntry) {
                    if (!AcceptFileReparsePoints)
                        continue;
                    if (mark == UnknownLinkEntry &&
                        platform::ProbeNativePath(JoinNative(folder.native, name)) ==
                            platform::PathState::Directory)
                        continue; // a link to a folder is a folder
                }
                take(prefix, name);
            }
            if (!publish(i))
                return;
            continue;
        }
        DirReader reader(folder.native);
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
                    continue;
                if (!AcceptFileReparsePoints)
                    continue;
            }
            take(prefix, reader.Name());
        }
        if (!publish(i))
            return;
    }
}

} // namespace kelvara
