#include "engine/ProgramFolders.h"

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

// A shipped folder beside the executable, else in ../share/kelvara; beside it when neither
// exists, so the paths shown stay the portable ones.
QString shippedDir(const QString &appDir, const QString &name)
{
    const QString beside = join(appDir, name);
    if (QFileInfo(beside).isDir())
        return beside;
    const QString shared =
        QDir::cleanPath(join(appDir, QStringLiteral("../share/kelvara/")) + name);
    return QFileInfo(shared).isDir() ? shared : beside;
}

// A shipped file beside the executable, else in ../share/kelvara; beside it when neither holds
// it, so the box that reports it missing names the portable place.
QString shippedFile(const QString &appDir, const QString &name)
{
    const QString beside = join(appDir, name);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString shared =
        QDir::cleanPath(join(appDir, QStringLiteral("../share/kelvara/")) + name);
    return QFileInfo(shared).isFile() ? shared : beside;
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
    if (!QDir::isAbsolutePath(base))
        base = join(QDir::homePath(), QStringLiteral(".config"));
    return join(QDir::cleanPath(base), QStringLiteral("kelvara"));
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
    f.ConfigDir = writable(appDir) ? appDir : configHome;
    f.LangDir = shippedDir(appDir, QStringLiteral("lang"));
    f.StylesDir = shippedDir(appDir, QStringLiteral("styles"));
    f.ToolsDir = shippedDir(appDir, QStringLiteral("tools"));
    f.AudioBitratesFile = shippedFile(appDir, QStringLiteral("data/audio_bitrates.txt"));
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
