#pragma once
// The user's folders: the XDG user folders where user-dirs.dirs sets them, else the usual names
// in the home, all from the home HomeFolderPath gives; with an override for tests.

#include <QString>
#include <optional>

namespace kelvara::platform
{

enum class KnownFolder { Desktop, Music, Documents, Videos, Home };

// The folder's path without a trailing "/" ($XDG_CONFIG_HOME/user-dirs.dirs, else the home's
// Desktop, Music, Documents or Videos), or an empty text when no home is known.
QString KnownFolderPath(KnownFolder folder);
// Replaces what KnownFolderPath reports (nullopt restores the real one).
void SetKnownFolderOverride(KnownFolder folder, std::optional<QString> path);

// The user's home folder: $HOME, or the user database's entry when HOME is unset or empty
// (a start from a service or a cleared environment); empty when neither names one, or when the
// one named is the root of the file system.
QString HomeFolderPath();
// Whether path is the root of the file system ("/", "//", "/.").
bool IsFileSystemRoot(const QString &path);

// The temporary folder (QDir::tempPath), without a trailing "/".
QString TempFolderPath();
// The folder of the running executable, without a trailing "/".
QString ExecutableFolderPath();
// The running executable's full path.
QString ExecutablePath();

} // namespace kelvara::platform
