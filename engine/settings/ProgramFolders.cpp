#include "engine/settings/ProgramFolders.h"

#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kelvara
{

namespace
{

QString join(const QString &dir, const QString &name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// A shipped folder or file beside the executable, else in ../share/kelvara; beside it when
// neither holds it, so the paths shown (and the box for a missing file) name the portable place.
enum class TShipped { Folder, File };
QString shipped(const QString &appDir, const QString &name, TShipped kind)
{
    const auto there = [kind](const QString &path) {
        const QFileInfo info(path);
        return kind == TShipped::Folder ? info.isDir() : info.isFile();
    };
    const QString beside = join(appDir, name);
    if (there(beside))
        return beside;
    const QString shared =
        QDir::cleanPath(join(appDir, QStringLiteral("../share/kelvara/")) + name);
    return there(shared) ? shared : beside;
}

// A path of the old folder moved into the new one; others stay as they are.
QString moved(const QString &path, const QString &from, const QString &to)
{
    if (from == to || !(path == from || path.startsWith(join(from, QString()))))
        return path;
    return to + path.mid(from.size());
}

} // namespace

QString XdgConfigDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base) || platform::IsFileSystemRoot(base)) {
        // Never the root's /.config: without a home there is no settings folder to make.
        const QString home = platform::HomeFolderPath();
        if (home.isEmpty())
            return {};
        base = join(home, QStringLiteral(".config"));
    }
    return join(QDir::cleanPath(base), QStringLiteral("kelvara"));
}

bool IsInstalledProgram(const QString &appDir)
{
    return QFileInfo(QDir::cleanPath(join(appDir, QStringLiteral("../share/kelvara")))).isDir();
}

bool FolderWritable(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(join(dir, QStringLiteral(".kelvara-write-XXXXXX")));
    return probe.open(); // removed again when probe goes
}

TProgramFolders ResolveProgramFolders(const QString &appDir, const QString &configHome,
                                      const std::function<bool(const QString &)> &writable)
{
    TProgramFolders f;
    // Without a settings folder the settings stay beside the program, and saving them says so.
    // An installed program keeps them in the settings folder even where it could write beside
    // itself (root and /usr/local/bin): bin/ is no place for a user's files.
    const bool portable = !IsInstalledProgram(appDir) && writable(appDir);
    f.ConfigDir = portable || configHome.isEmpty() ? appDir : configHome;
    f.LangDir = shipped(appDir, QStringLiteral("lang"), TShipped::Folder);
    f.StylesDir = shipped(appDir, QStringLiteral("styles"), TShipped::Folder);
    f.ToolsDir = shipped(appDir, QStringLiteral("tools"), TShipped::Folder);
    f.AudioBitratesFile = shipped(appDir, QStringLiteral("data/audio_bitrates.txt"), TShipped::File);
    return f;
}

void ApplyProgramFolders(TAppParams &Params, const TProgramFolders &Folders)
{
    // InitAppParams put everything beside the executable: the INI's folder is that folder.
    const QString appDir = QFileInfo(Params.IniName).path();
    const QString config = Folders.ConfigDir;
    for (QString *path :
         {&Params.DataDir, &Params.ListFile_Directories, &Params.DirListFile, &Params.IniName,
          &Params.ProfilesDir, &Params.LastProfileFile})
        *path = moved(*path, appDir, config);
    for (QString *tool : {&Params.ffmpeg, &Params.ffplay, &Params.ffprobe, &Params.MediaInfoDll})
        *tool = moved(*tool, Params.ToolsDir, Folders.ToolsDir);
    Params.ToolsDir = Folders.ToolsDir;
    Params.LangDir = Folders.LangDir;
    Params.StylesDir = Folders.StylesDir;
    Params.AudioBitratesFile = Folders.AudioBitratesFile;
}

} // namespace kelvara
