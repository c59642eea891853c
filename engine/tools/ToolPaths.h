#pragma once
// The application parameters' built-in values, the program folders, and where the tools are:
// ffmpeg, ffplay, ffprobe and the MediaInfo library. The resolvers run at every use of a tool,
// so a tool moved or deleted while the program runs is found anew or reported missing.
#include "engine/Types.h"

#include <QString>

namespace kelvara {

// Tool settings. The configured paths are what the user chose (the settings INI keeps them);
// the resolvers read them and never change them, so a tool that is missing for a moment does
// not erase the choice. The expected bits and versions name the builds that a shared tool's
// version file must describe.
struct TToolSettings {
    QString ffmpeg, ffplay, ffprobe, MediaInfoDll;                  // empty: none configured
    QString ExpectedBits;                                           // of this build: "64" on amd64
    QString FFmpegVersion = QStringLiteral("N-100739-gda607832b5"); // ffmpeg, ffplay, ffprobe
    QString MediaInfoVersion = QStringLiteral("20.09.0.0");
    bool UseSystemTools = true; // last resort: the PATH, and the loader's search for the library
    TToolSettings();
};
extern TToolSettings ToolSettings;

enum class TTool { ffmpeg, ffplay, ffprobe, MediaInfo };

// The executable's folder, without a trailing "/" (a root folder keeps it).
QString ProgramDir();

// Every field to zero or empty, then the built-in values, folders below the program folder.
void InitAppParams(TAppParams &Params);
void InitAppParams(TAppParams &Params, const QString &AppDir);

// Each yields the full path of an existing tool, or an empty text, and stores it into the
// tool's field of Params. Order: the configured path, the last path found, the tools folder,
// the version files of shared tools, the system's own tools.
QString GetFFmpegExe(TAppParams &Params);
QString GetFFplayExe(TAppParams &Params);
QString GetFFprobeExe(TAppParams &Params);
QString GetMediaInfoDll(TAppParams &Params);
// The worker of the four, with the settings and the program folder given.
QString ResolveTool(TTool Tool, TAppParams &Params, const TToolSettings &Settings,
                    const QString &AppDir);

// A shared tool through its version file ("ffmpeg.ver" ...) with the given tool name, bits and
// version: in "_common" beside the program folder, then below the folder holding the program
// folder, three levels deep, folders in sorted order, the first matching version file decides.
// Version files and tools are taken only when owned by the user or root and not writable by
// group or others. Empty when nothing suitable is found or the tool name is unknown.
QString FindSharedTool(const QString &AppDir, const QString &ToolName, const QString &Bits,
                       const QString &Version);

// The warning that the encoder is missing, naming the portable archive and the program; the
// batch and the file-information action show it with the caption "Kelvara".
QString FFmpegMissingText();

// Owned by the user or root, not writable by group or others, a regular file (a symbolic
// link itself owned by the user or root).
bool IsTrustedFile(const QString &Path);

} // namespace kelvara
