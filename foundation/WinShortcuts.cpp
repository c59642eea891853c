/*
 * Builds shortcuts as desktop entries. A Windows shell folder name maps to a known folder, a
 * ".lnk" name becomes ".desktop", and the two are joined into the entry path. ShortcutExists and
 * CreateShortcut both start from that path and return false when it is empty. CreateShortcut then
 * makes the folder if needed and writes an entry that points at the target's absolute path.
 */
#include "foundation/WinShortcuts.h"

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>

namespace kelvara
{

namespace
{

QString ShellFolder(const QString &valueName)
{
    // Names match in any case; any other name gives an empty folder, which later makes the entry
    // path empty.
    if (valueName.compare(u"Desktop", Qt::CaseInsensitive) == 0)
        return platform::KnownFolderPath(platform::KnownFolder::Desktop);
    if (valueName.compare(u"My Music", Qt::CaseInsensitive) == 0)
        return platform::KnownFolderPath(platform::KnownFolder::Music);
    if (valueName.compare(u"Personal", Qt::CaseInsensitive) == 0)
        return platform::KnownFolderPath(platform::KnownFolder::Documents);
    return {};
}

} // namespace

QString ShortcutEntryName(const QString &LinkFileName)
{
    if (LinkFileName.endsWith(u".lnk", Qt::CaseInsensitive))
        return LinkFileName.chopped(4) + QStringLiteral(".desktop");
    return LinkFileName;
}

QString ShortcutEntryPath(const QString &FolderValueName, const QString &LinkFileName)
{
    const QString folder = ShellFolder(FolderValueName);
    const QString name = ShortcutEntryName(LinkFileName);
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool ShortcutExists(const QString &FolderValueName, const QString &LinkFileName)
{
    const QString file = ShortcutEntryPath(FolderValueName, LinkFileName);
    return !file.isEmpty() && platform::EntryExists(file);
}

bool CreateShortcut(const QString &Target, const QString &FolderValueName,
                    const QString &LinkFileName, const QString &Description)
{
    const QString file = ShortcutEntryPath(FolderValueName, LinkFileName);
    if (file.isEmpty() || Target.isEmpty())
        return false;
    const QString folder = QFileInfo(file).path();
    // An existing directory is used as it is; otherwise it is created, and a failed creation
    // returns before anything is written.
    if (platform::ProbePath(folder) != platform::PathState::Directory && !platform::MakeDir(folder))
        return false;
    const QFileInfo target(Target);
    platform::DesktopEntry entry;
    // The entry's name is the file name up to its last dot: "Kelvara.desktop" gives "Kelvara".
    entry.name = QFileInfo(file).completeBaseName();
    entry.comment = Description;
    entry.executable = target.absoluteFilePath();
    entry.workingDir = target.absolutePath();
    return platform::WriteDesktopEntry(file, entry);
}

} // namespace kelvara
