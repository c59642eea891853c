#pragma once
// The encoder's and the player's command lines, built from the main window's settings, the
// current file's media information and the grid row. Each command comes twice: the text that
// is shown, logged and written to scripts, and the argument list the runner executes. For
// names without a double quote, splitting the text (blanks and tabs outside double quotes
// separate, a double quote toggles quoting) gives exactly the list.
#include "engine/FileRows.h"
#include "engine/Settings.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// A rejected bit-rate or sampling text when errors are shown: the string table's
// AudioBitrateMustBeInteger or AudioSamplingMustBeInteger with the typed text for "%s". The
// window shows it in a topmost warning box captioned "Kelvara".
using TCmdLineWarningSink = std::function<void(const QString &message)>;

// The tool resolvers, called at every use (empty: GetFFmpegExe and GetFFplayExe of AppParams),
// and the warning box (empty: nothing is shown).
struct TCmdLineEnv {
    std::function<QString()> FFmpegExe;
    std::function<QString()> FFplayExe;
    TCmdLineWarningSink Warn;
};

// The marker GetAudioParamsStr returns for a rejected bit-rate or sampling text.
inline const QString ParamsErrorMarker = QStringLiteral("ERROR");

// "libmp3lame" for MP3, "copy" for extract, empty for WAV.
QString GetAudioCodecStr(const TMainSettings &s);

// The output extension: "mp3", "wav", or for extract the copied stream's extension, where
// "WAV" (upper case) means the stream has none and is decoded instead. Codec is not used.
QString GetExt(const TMainSettings &s, const TVideoFileInfo &info, bool bIncludeDot,
               const QString &Codec = {});

// The audio options (or ParamsErrorMarker); fills AudioCodec, MP3BitrateMode, AudioBitrate,
// LamePreset, AudioSampling, AudioChannels and AudioVolume of ep.
QString GetAudioParamsStr(TEncodingParams &ep, const TMainSettings &s, const TVideoFileInfo &info,
                          bool ShowErrors, const TCmdLineWarningSink &warn = {},
                          QStringList *args = nullptr);

// The stream selection "-map 0:N" for a chosen track that exists, else empty.
QString GetMapParams(const TMainSettings &s, const TVideoFileInfo &info,
                     QStringList *args = nullptr);

// The time-range option " -t ..." (trimmed); fills StartOffsetMs, EndOffsetMs, DurationMs.
// RowIndex -1 (or no rows) means no row; a chapter row takes its own range.
QString GetAdditionalParamsStr(TEncodingParams &ep, const TMainSettings &s, bool ShowErrors,
                               const IFileRows *rows, std::int32_t RowIndex,
                               QStringList *args = nullptr);

// The player's parameters; also fills ep.ArgsFFplay.
QString GetFFplayParamsStr(TEncodingParams &ep, const TMainSettings &s);

// An encoder-to-player pipe text for a conversion preview. Nothing runs it, and being a pipe
// it has no single argument list.
QString GetPreviewParams_Encoding(TEncodingParams &ep);

// Fills everything of ep but fIn and fOut, which the caller sets: tool paths, the audio and
// additional options, the seek split, the player's and the one-pass command (text and list).
void GetEncodingParams(TEncodingParams &ep, const TMainSettings &s, const TVideoFileInfo &info,
                       bool ShowErrors, const IFileRows *rows, std::int32_t RowIndex,
                       const TCmdLineEnv &env = {});

// For extract into ".WAV" exactly (a stream without an extension of its own): removes the first
// "-c:a copy" behind the input name from Params_OnePass and that pair from Args_OnePass, so the
// stream is decoded into WAV. True when it removed something.
bool ApplyWavDecodeRule(TEncodingParams &ep, const TMainSettings &s, const QString &extWithDot);

// A chapter row converts only when its end lies after its start; the batch reports any other
// chapter row as failed (its range is reset, never taken from the previous row).
bool ChapterRangeValid(const TFileRow &row);

// --- The Play action and the command-line window --------------------------------------------

// One tool run: Exe is executed with Args; ExeText and Params are how it is shown and logged.
struct TToolCommand {
    QString Exe;
    QString ExeText;
    QString Params;
    QStringList Args;
};

// What the handlers need of the main window and the other units.
struct TCmdLineHost {
    TCmdLineEnv Env;
    const IFileRows *Rows = nullptr;
    std::function<int()> SelectedRow; // -1 when none
    std::function<void(int)> SelectRow;
    // AnalyzeWithFFmpeg: the encoder's report of file into info.
    std::function<void(const QString &ffmpeg, const QString &file, TVideoFileInfo &info)> Analyze;
    std::function<void()> ClosePreview;
    // RunCaptured with the player (its own window; output appended to ToolOutput, not cleared).
    std::function<void(const TToolCommand &)> Run;
    std::function<void(int ms)> Wait;
    // The command-line window: toggle its visibility (returns whether it is now visible), and
    // show it with the caption CommandLineInfo and the given three lines.
    std::function<bool()> ToggleCmdLineWindow;
    std::function<void(const QStringList &lines)> ShowCmdLineWindow;
};

// Play: builds the player's command for the selected row (row 0 when none is selected) and
// hands it to host.Run. ep and info are the global EncodingParams and CurrentFileInfo. Returns
// the command, or nullopt when there was no valid row.
std::optional<TToolCommand> actPlayExecute(TEncodingParams &ep, TVideoFileInfo &info,
                                           const TMainSettings &s, const TCmdLineHost &host);

// The command-line window's three lines for the selected row (placeholders without one):
// the quoted encoder path, the parameters, the quoted output placeholder with its extension.
QStringList CmdLineWindowLines(TEncodingParams &ep, TVideoFileInfo &info, const TMainSettings &s,
                               const TCmdLineHost &host);

// The command-line window's handler: from the action it toggles the window and fills it when
// it is now visible; from the grid's refresh (byAction false) it fills it. Returns the lines
// shown, empty when the window was hidden.
QStringList actShowCmdLineExecute(bool byAction, TEncodingParams &ep, TVideoFileInfo &info,
                                  const TMainSettings &s, const TCmdLineHost &host);

} // namespace kelvara
