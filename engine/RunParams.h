#pragma once
// The program's command-line options. The parser sets the tool paths and RunParams of the
// application parameters itself and hands everything that needs the main window (profiles,
// files for the grid) to a small target, in the order the parameters were given.
#include "engine/Types.h"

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
    virtual void LoadProfile(const QString &FileName) = 0;
    // A ".lst" file given as a plain parameter.
    virtual void LoadFileList(const QString &FileName) = 0;
    // Any other file given as a plain parameter: added to the grid checked.
    virtual void AddToList(const QString &FileName) = 0;
};

// The Linux tool files below the "-TOOLS=" folder.
inline constexpr const char *ToolsSubPathFFmpeg = "FFmpeg/ffmpeg";
inline constexpr const char *ToolsSubPathFFplay = "FFmpeg/ffplay";
inline constexpr const char *ToolsSubPathMediaInfo = "MediaInfo/libmediainfo.so.0";

// Applies the parameters (without the program name) in order; later switches override earlier
// ones. Target may be null (profiles and files are then dropped). Missing files and folders
// are ignored; when the run is automatic (RunParams.bAutoConvert after all parameters), each
// "-PROFILE=", tool path and input file that named nothing gives one warning text in the
// result, for the caller to print on standard error; the input files among them are counted
// into MissingInputs (when given), since a run that skipped an input has failed. Relative paths
// are made absolute against the current folder, since the tools run with the program's folder
// as theirs.
QStringList ParseRunParams(const QStringList &Params, TAppParams &App, TRunParamsTarget *Target,
                           int *MissingInputs = nullptr);

} // namespace kelvara
