#pragma once
// Where the program keeps what it writes and finds what it ships. Portable use keeps the
// settings INI, the profiles, __Last.ini and data/ beside the executable; an installed program
// (under /usr/bin, say) cannot write there, so they live in $XDG_CONFIG_HOME/kelvara instead.
// The read-only folders it ships (lang, styles, tools) and its shipped data file
// (data/audio_bitrates.txt) are looked up beside the executable, then in ../share/kelvara.
#include "engine/Types.h"

#include <QString>
#include <functional>

namespace kelvara
{

struct TProgramFolders {
    QString ConfigDir; // the settings INI, profiles/ and data/
    QString LangDir;
    QString StylesDir;
    QString ToolsDir;
    QString AudioBitratesFile; // shipped, read only: not in ConfigDir's data/
};

// $XDG_CONFIG_HOME/kelvara, or ~/.config/kelvara when the variable is unset or not absolute
// (the home from the user database when HOME is unset or empty); empty without a home.
QString XdgConfigDir();

// Whether the program in appDir is an installed one: its shipped folders are in ../share/kelvara.
bool IsInstalledProgram(const QString &appDir);

// Whether a file can be created in dir (tried for real, so a read-only mount counts too).
bool FolderWritable(const QString &dir);

// The folders for a program in appDir; configHome is used when it is not empty and the program
// is an installed one or writable(appDir) is false.
TProgramFolders
ResolveProgramFolders(const QString &appDir, const QString &configHome = XdgConfigDir(),
                      const std::function<bool(const QString &)> &writable = FolderWritable);

// Moves the files and folders of Params (set up by InitAppParams) to the resolved folders;
// the tools' default paths follow the tools folder.
void ApplyProgramFolders(TAppParams &Params, const TProgramFolders &Folders);

} // namespace kelvara
