#pragma once
// The program's command-line options. The parser sets the tool paths and RunParams of the
// application parameters itself and hands everything that needs the main window (profiles,
// files for the grid) to a small target, in the order the parameters were given.
#include "engine/settings/Profiles.h"
#include "engine/Types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvara
{

// What the main window does for the command line. Every path given here names an existing
// file and is absolute.
class TRunParamsTarget
{
  public:
    virtual ~TRunParamsTarget() = default;
    // "-PROFILE=DEFAULT": the encoder settings go back to their defaults.
    virtual void SetDefaultEncoderSettings() = 0;
    // A profile named by "-PROFILE=": loaded onto the settings; the values that fell back.
    virtual QVector<TProfileFallback> LoadProfile(const QString &FileName) = 0;
    // A ".lst" file given as a plain parameter; the texts of its lines that did not become
    // rows (AddResultText, with the list and line named).
    virtual QStringList LoadFileList(const QString &FileName) = 0;
    // Any other file given as a plain parameter: added to the grid checked; why it was not,
    // when that needs saying (AddResultText), else empty.
    virtual QString AddToList(const QString &FileName) = 0;
    // Files given one after another: added in order as AddToList adds each (the encoder's
    // reports may run side by side); one text per file, empty where nothing needs saying.
    virtual QStringList AddFiles(const QStringList &FileNames)
    {
        QStringList why;
        for (const QString &f : FileNames)
            why << AddToList(f);
        return why;
    }
};

// The Linux tool files below the "-TOOLS=" folder.
inline constexpr const char *ToolsSubPathFFmpeg = "FFmpeg/ffmpeg";
inline constexpr const char *ToolsSubPathFFplay = "FFmpeg/ffplay";
inline constexpr const char *ToolsSubPathMediaInfo = "MediaInfo/libmediainfo.so.0";

// Applies the parameters (without the program name) in order; later switches override earlier
// ones. Target may be null (profiles and files are then dropped). A parameter that names an
// existing file or folder is an input, taken whole; otherwise the blanks around it are dropped
// for matching a switch. One pair of double quotes around a switch's whole value is removed
// (a habit from other systems); quotes inside it stay. Missing files and folders are ignored;
// when the run is automatic (RunParams.bAutoConvert after all parameters), each "-PROFILE="
// that names nothing or holds no profile settings, each tool path that names nothing, and each
// input (or list line) that did not become a row gives one line in the result (ConsoleLine),
// for the caller to print on standard error; the inputs among them are counted into
// MissingInputs (when given), since a run that skipped an input has failed. Relative paths are
// made absolute against the current folder, since the tools run with the program's folder as
// theirs.
//
// Unattended (UnattendedStart), a request that cannot be honoured refuses the whole run: a
// "-PROFILE=" that names no profile, names nothing, cannot be read or holds no settings, and a
// "-FFMPEG=" that names nothing, a folder, or a file that cannot be run. Its line then says so
// in place of the warning, and Refused (when given) is set: the caller converts nothing and
// ends with status 1. A run someone watches goes on as before.
QStringList ParseRunParams(const QStringList &Params, TAppParams &App, TRunParamsTarget *Target,
                           int *MissingInputs = nullptr, bool *Refused = nullptr);

// An automatic run that nobody watches from its start: it closes by itself or shows nothing.
bool UnattendedStart(const TRunParams &Run);

// The process's parameters as texts. A parameter whose bytes do not come back from the text
// (QFile::decodeName, then encodeName: a name that is not valid UTF-8) is left out of Params
// and named in BadNames, so no other file that looks the same is ever taken for it.
struct TDecodedParams {
    QStringList Params;
    QStringList BadNames; // the lines for standard error (ConsoleLine)
};
TDecodedParams DecodeRunParams(const QList<QByteArray> &Raw);

} // namespace kelvara
