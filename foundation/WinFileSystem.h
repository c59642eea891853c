#pragma once
// The user's known folders and the folder test.

#include <QString>

namespace kelvara
{

// The Windows shell identifiers of the folders the program asks for.
enum TSpecialFolder : int {
    CSIDL_PERSONAL = 0x0005, // documents
    CSIDL_MYMUSIC = 0x000d,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
};

// The folder's path (no trailing "/"), or Default when the desktop does not name it or the
// identifier is unknown.
QString GetSpecialFolderPath(int FolderId, const QString &Default = QString());
// The desktop folder, or an empty text.
QString GetDesktopDir();
// True for a folder, or a link to one.
bool DirExists(const QString &Path);

} // namespace kelvara
