/*
 * Maps three shell folder identifiers to the platform's known folders, and tests paths for
 * directories through the platform probe.
 */
#include "foundation/WinFileSystem.h"

#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace kelvara
{

QString GetSpecialFolderPath(int FolderId, const QString &Default)
{
    platform::KnownFolder folder;
    switch (FolderId) {
    case CSIDL_DESKTOPDIRECTORY:
        folder = platform::KnownFolder::Desktop;
        break;
    case CSIDL_MYMUSIC:
        folder = platform::KnownFolder::Music;
        break;
    case CSIDL_PERSONAL:
        folder = platform::KnownFolder::Documents;
        break;
    default:
        // An unknown identifier returns Default without asking the platform.
        return Default;
    }
    const QString path = platform::KnownFolderPath(folder);
    // An empty platform answer also falls back to Default, so GetDesktopDir gives an empty text
    // when no desktop is known.
    return path.isEmpty() ? Default : path;
}

QString GetDesktopDir()
{
    return GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, QString());
}

bool DirExists(const QString &Path)
{
    return platform::ProbePath(Path) == platform::PathState::Directory;
}

} // namespace kelvara
