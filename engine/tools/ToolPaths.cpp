/*
 * Finds the external tools (the encoder, the player, the prober and the MediaInfo library) and
 * fills the program's default paths and settings. ResolveTool tries, in order: the path configured
 * in ToolSettings, the path last stored in the TAppParams field, the tool's place in the tools
 * folder, a shared copy matched by a version file near the program's folder, and, when
 * UseSystemTools is set, the system's own copy. Whatever it finds is written back into that field,
 * and an empty string is written when nothing is found. The Get*Exe wrappers run it with the
 * global ToolSettings and the program's folder. IsTrustedFile decides which stored or shared files
 * may be taken.
 */
#include "engine/tools/ToolPaths.h"

#include "engine/AppStrings.h"
#include "foundation/MemIniFile.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/SharedLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>

namespace kelvara
{

// The global settings read by the Get*Exe wrappers and by FFmpegMissingText.
TToolSettings ToolSettings;

// The build's word size as text, e.g. "64" on a 64-bit build; a shared copy whose version file
// names other bits is skipped.
TToolSettings::TToolSettings() : ExpectedBits(QString::number(QSysInfo::WordSize)) {}

namespace
{

struct TToolInfo {
    const char *Name;    // as in the version file
    const char *SubDir;  // below the tools folder
    const char *File;    // the tool's file name
    const char *VerFile; // its version file
};

constexpr TToolInfo kTools[] = {
    {"ffmpeg", "FFmpeg", "ffmpeg", "ffmpeg.ver"},
    {"ffplay", "FFmpeg", "ffplay", "ffplay.ver"},
    {"ffprobe", "FFmpeg", "ffprobe", "ffprobe.ver"},
    {"MediaInfo", "MediaInfo", "libmediainfo.so.0", "MediaInfo.ver"},
};

// Indexes kTools by the enum's value, so the rows of kTools must keep TTool's order.
const TToolInfo &info(TTool tool)
{
    return kTools[static_cast<int>(tool)];
}

// The MediaInfo case breaks to the final return, so every TTool maps to a field; configuredOf
// below works the same way.
QString &fieldOf(TAppParams &p, TTool tool)
{
    switch (tool) {
    case TTool::ffmpeg:
        return p.ffmpeg;
    case TTool::ffplay:
        return p.ffplay;
    case TTool::ffprobe:
        return p.ffprobe;
    case TTool::MediaInfo:
        break;
    }
    return p.MediaInfoDll;
}

const QString &configuredOf(const TToolSettings &s, TTool tool)
{
    switch (tool) {
    case TTool::ffmpeg:
        return s.ffmpeg;
    case TTool::ffplay:
        return s.ffplay;
    case TTool::ffprobe:
        return s.ffprobe;
    case TTool::MediaInfo:
        break;
    }
    return s.MediaInfoDll;
}

// Joins a folder and a name; a root folder keeps its single "/".
QString joinPath(const QString &dir, const QString &name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// Without one trailing "/." and then one trailing "/", but a root stays "/".
QString withoutTrailing(QString dir)
{
    // Worked cases: "/opt/app/." becomes "/opt/app", "/opt/app/" becomes "/opt/app", "/" stays "/"
    // because of the size check, and "/." is chopped to empty and comes back as "/".
    if (dir.endsWith(QStringLiteral("/.")))
        dir.chop(2);
    if (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir.isEmpty() ? QStringLiteral("/") : dir;
}

bool isToolFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The folder and its subfolders down to depth levels, the start first and the others in
// sorted order. Symbolic links to folders are followed, but no folder is entered twice.
QStringList foldersBelow(const QString &start, int depth)
{
    // Folders are told apart by device and inode, so a link and its target count once, which also
    // stops link loops; a folder whose facts cannot be read is skipped together with everything
    // below it.
    QSet<QPair<quint64, quint64>> seen;
    auto firstVisit = [&seen](const QString &dir) {
        const auto facts = platform::ReadFileFacts(dir);
        if (!facts)
            return false;
        const QPair<quint64, quint64> id(facts->id.device, facts->id.inode);
        if (seen.contains(id))
            return false;
        seen.insert(id);
        return true;
    };
    if (!firstVisit(start))
        return {};
    QStringList below, level{start};
    // Walks breadth-first, one level per pass: with depth 3 it reaches start/a/b/c and stops early
    // once a level has no subfolders.
    for (int d = 0; d < depth && !level.isEmpty(); ++d) {
        QStringList next;
        for (const QString &dir : std::as_const(level)) {
            const QStringList names = QDir(dir).entryList(
                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
            for (const QString &name : names) {
                const QString sub = joinPath(dir, name);
                if (firstVisit(sub))
                    next.append(sub);
            }
        }
        below += next;
        level = next;
    }
    // Case is ignored first and ties fall back to case-sensitive order, so the result does not
    // depend on the listing: "a", "b", "B" sorts to "a", "B", "b".
    std::sort(below.begin(), below.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return QStringList{start} + below;
}

// The first trusted version file that names the tool decides: its tool, when it is there
// and trusted, or nothing.
QString findSharedToolIn(const QString &dir, const TToolInfo &tool, const QString &bits,
                         const QString &version)
{
    // Returns at the first version file that matches, even when the tool beside it is missing or
    // untrusted; later folders are then not searched.
    for (const QString &folder : foldersBelow(dir, 3)) {
        const QString verFile = joinPath(folder, QString::fromLatin1(tool.VerFile));
        if (!isToolFile(verFile) || !IsTrustedFile(verFile))
            continue;
        const TQzpMemIniFile ini(verFile);
        if (!ini.Ini().SectionExists("MAIN"))
            continue;
        // Every comparison is made on upper-cased text; FindSharedTool has already upper-cased
        // bits and version.
        if (ini.ReadString("MAIN", "tool", QString()).toUpper() !=
                QString::fromLatin1(tool.Name).toUpper() ||
            ini.ReadString("MAIN", "bits", QString()).toUpper() != bits ||
            ini.ReadString("MAIN", "ver", QString()).toUpper() != version)
            continue;
        const QString candidate = joinPath(folder, QString::fromLatin1(tool.File));
        return isToolFile(candidate) && IsTrustedFile(candidate) ? candidate : QString();
    }
    return {};
}

QString systemTool(const TToolInfo &tool)
{
    // MediaInfo is a library, so its path comes from the loader; the programs are looked up on the
    // PATH.
    if (QLatin1StringView(tool.Name) == "MediaInfo")
        return platform::LoaderPathOf(tool.File);
    return QStandardPaths::findExecutable(QString::fromLatin1(tool.File));
}

} // namespace

bool IsTrustedFile(const QString &Path)
{
    // The first read is checked for a link: the link itself must belong to root or to the real
    // user, and only then is its target read and checked.
    const std::uint32_t me = platform::RealUserId();
    std::optional<platform::FileFacts> facts = platform::ReadFileFacts(Path, false);
    if (!facts)
        return false;
    if (facts->symLink) {
        if (facts->owner != 0 && facts->owner != me)
            return false;
        facts = platform::ReadFileFacts(Path);
        if (!facts)
            return false;
    }
    // 022 masks the group and other write bits: mode 0644 passes, 0664 or 0646 fails.
    return facts->regular && (facts->owner == 0 || facts->owner == me) && (facts->mode & 022) == 0;
}

QString ProgramDir()
{
    return withoutTrailing(platform::ExecutableFolderPath());
}

void InitAppParams(TAppParams &Params)
{
    InitAppParams(Params, ProgramDir());
}

void InitAppParams(TAppParams &Params, const QString &AppDir)
{
    // Resetting first leaves every field that is not set below at TAppParams' own default.
    Params = TAppParams{};
    const QString app = withoutTrailing(AppDir);
    Params.DeleteIncomplete = false;
    Params.AcceptAllMediaFiles = false;
    Params.ToolsDir = joinPath(app, "tools");
    Params.LangDir = joinPath(app, "lang");
    Params.DataDir = joinPath(app, "data");
    Params.StylesDir = joinPath(app, "styles");
    // ToolsDir ends in "tools" without a slash, so plain concatenation is enough here.
    Params.ffmpeg = Params.ToolsDir + "/FFmpeg/ffmpeg";
    Params.ffplay = Params.ToolsDir + "/FFmpeg/ffplay";
    Params.ffprobe = Params.ToolsDir + "/FFmpeg/ffprobe";
    Params.MediaInfoDll = Params.ToolsDir + "/MediaInfo/libmediainfo.so.0";
    Params.ListFile_Directories = Params.DataDir + "/directories.ini";
    Params.DirListFile = joinPath(app, "directories.txt");
    Params.LastDir = app;
    Params.IniName = joinPath(app, "Kelvara.ini");
    Params.AudioBitratesFile = Params.DataDir + "/audio_bitrates.txt";
    Params.ProfilesDir = joinPath(app, "profiles");
    Params.LastProfileFile = Params.ProfilesDir + "/__Last.ini";
    Params.ColorProgressDark = 0x683F2D;
    Params.ColorProgressLight = 0xFF0000;
    Params.ColorOK = 0xE78E54;
    Params.ColorError = 0x4B5FE7;
    Params.DragAcceptDirectories = true;
    Params.RunParams = TRunParams{};
    Params.RunParams.Overwrite = opRename;
    Params.RunParams.bSaveHtml = true;
    Params.OpenFileAfterIconClick = true;
    Params.FileAnalysis = faFull;
    Params.StyleName = QStringLiteral("Windows");
    Params.SplitChapters = true;
    Params.KeepFileDates = false;
    Params.DarkStyle = false;
}

QString ResolveTool(TTool Tool, TAppParams &Params, const TToolSettings &Settings,
                    const QString &AppDir)
{
    const TToolInfo &tool = info(Tool);
    QString &field = fieldOf(Params, Tool);
    const QString inTools = Params.ToolsDir + u'/' + QString::fromLatin1(tool.SubDir) + u'/' +
                            QString::fromLatin1(tool.File);
    QString result;

    const QString &configured = configuredOf(Settings, Tool);
    // The configured path is made absolute against the current folder and is taken without the
    // trust check.
    if (!configured.isEmpty() && isToolFile(QFileInfo(configured).absoluteFilePath()))
        result = QFileInfo(configured).absoluteFilePath();
    // The last path found, taken again only while it is still trustworthy.
    if (result.isEmpty() && !field.isEmpty()) {
        const QString last = QFileInfo(field).absoluteFilePath();
        // A stored path inside the tools folder is taken as it is; anywhere else it must also pass
        // IsTrustedFile.
        if (isToolFile(last) &&
            (last == QFileInfo(inTools).absoluteFilePath() || IsTrustedFile(last)))
            result = last;
    }
    if (result.isEmpty() && isToolFile(inTools))
        result = QFileInfo(inTools).absoluteFilePath();
    if (result.isEmpty()) {
        const QString &version =
            Tool == TTool::MediaInfo ? Settings.MediaInfoVersion : Settings.FFmpegVersion;
        result =
            FindSharedTool(AppDir, QString::fromLatin1(tool.Name), Settings.ExpectedBits, version);
    }
    if (result.isEmpty() && Settings.UseSystemTools)
        result = systemTool(tool);
    // This final check also covers the system lookup. Clearing the field means the next call does
    // not start from a stale path.
    if (!isToolFile(result))
        result.clear();
    field = result;
    return result;
}

QString GetFFmpegExe(TAppParams &Params)
{
    return ResolveTool(TTool::ffmpeg, Params, ToolSettings, ProgramDir());
}

QString GetFFplayExe(TAppParams &Params)
{
    return ResolveTool(TTool::ffplay, Params, ToolSettings, ProgramDir());
}

QString GetFFprobeExe(TAppParams &Params)
{
    return ResolveTool(TTool::ffprobe, Params, ToolSettings, ProgramDir());
}

QString GetMediaInfoDll(TAppParams &Params)
{
    return ResolveTool(TTool::MediaInfo, Params, ToolSettings, ProgramDir());
}

QString FindSharedTool(const QString &AppDir, const QString &ToolName, const QString &Bits,
                       const QString &Version)
{
    // Names are compared case-insensitively; an unknown name, or an empty AppDir, yields an empty
    // string.
    const QString upper = ToolName.toUpper();
    const TToolInfo *tool = nullptr;
    for (const TToolInfo &t : kTools)
        if (QString::fromLatin1(t.Name).toUpper() == upper)
            tool = &t;
    if (!tool || AppDir.isEmpty())
        return {};
    const QString bits = Bits.toUpper(), version = Version.toUpper();

    // The search starts one folder up: "/opt/kelvara/app" gives "/opt/kelvara", "/app" gives "/",
    // and a path without a slash stays as it is.
    QString parent = withoutTrailing(AppDir);
    const qsizetype slash = parent.lastIndexOf(u'/');
    if (slash > 0)
        parent.truncate(slash);
    else if (slash == 0)
        parent = QStringLiteral("/");

    // "_common" is searched before the parent as a whole. The second search walks the parent
    // again, "_common" included, since each call keeps its own set of visited folders.
    const QString common = joinPath(parent, "_common");
    QString found = findSharedToolIn(common, *tool, bits, version);
    if (found.isEmpty())
        found = findSharedToolIn(parent, *tool, bits, version);
    return found;
}

QString FFmpegMissingText()
{
    // Where the encoder was looked for before the PATH: the chosen path, the tools folder.
    QStringList places;
    // The configured path is listed only when one is set; the tools-folder place is always listed.
    if (!ToolSettings.ffmpeg.isEmpty())
        places << QFileInfo(ToolSettings.ffmpeg).absoluteFilePath();
    places << AppParams.ToolsDir + QStringLiteral("/FFmpeg/ffmpeg");
    return FormatLangStr(AppStrings.Main.FFmpegNotExists, places.join(QStringLiteral(", ")),
                         QStringLiteral("Kelvara"));
}

} // namespace kelvara
