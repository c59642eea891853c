#pragma once
// Desktop shortcuts, written as XDG desktop entries.

#include <QString>

namespace kelvara
{

// FolderValueName names a shell folder as Windows does ("Desktop", "My Music", "Personal").
// A link name ending in ".lnk" is written and looked for as ".desktop".

// False when the folder is unknown or empty; otherwise whether the entry exists in it.
bool ShortcutExists(const QString &FolderValueName, const QString &LinkFileName);
// Writes an entry that starts Target in Target's folder. Fails (writes nothing) when the folder
// is unknown or empty, so nothing lands at the file-system root, and when an entry of that
// name is already there, which stays as it is; returns whether it was written.
bool CreateShortcut(const QString &Target, const QString &FolderValueName,
                    const QString &LinkFileName, const QString &Description);

// The path the entry gets, or an empty text when the folder is unknown or empty.
QString ShortcutEntryPath(const QString &FolderValueName, const QString &LinkFileName);
// The entry's file name: "Kelvara.lnk" gives "Kelvara.desktop".
QString ShortcutEntryName(const QString &LinkFileName);

} // namespace kelvara
