#pragma once
// The encoder's and the player's command lines, built from the main window's settings, the
// current file's media information and the grid row. Each command comes twice: the text that
// is shown, logged and written to scripts, and the argument list the runner executes. For
// names without a double quote, splitting the text (blanks and tabs outside double quotes
// separate, a double quote toggles quoting) gives exactly the list.
#include "engine/Settings.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// What the builders need of one grid row.
struct TCmdRow {
    QString FullFileName;
    bool IsChapter = false;
    std::int32_t ChapterStartMs = -1;
    std::int32_t ChapterEndMs = -1;
};

// A rejected bit-rate or sampling text, reported when errors are shown. The window shows the
// string table's text of that name with the typed text for "%s" in a topmost warning box.
enum class TCmdLineWarning { AudioBitrateMustBeInteger, AudioSamplingMustBeInteger };
using TCmdLineWarningSink = std::function<void(TCmdLineWarning, const QString &typed)>;

// The other units the builders call: the tool resolvers (GetFFmpegExe, GetFFplayExe; called at
// every use) and the warning box.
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
// row is null for no row.
QString GetAdditionalParamsStr(TEncodingParams &ep, const TMainSettings &s, bool ShowErrors,
                               const TCmdRow *row, QStringList *args = nullptr);

// The player's parameters; also fills ep.ArgsFFplay.
QString GetFFplayParamsStr(TEncodingParams &ep, const TMainSettings &s);

// An encoder-to-player pipe text for a conversion preview. Nothing runs it, and being a pipe
// it has no single argument list.
QString GetPreviewParams_Encoding(TEncodingParams &ep);

// Fills everything of ep but fIn and fOut, which the caller sets: tool paths, the audio and
// additional options, the seek split, the player's and the one-pass command (text and list).
void GetEncodingParams(TEncodingParams &ep, const TMainSettings &s, const TVideoFileInfo &info,
                       bool ShowErrors, const TCmdRow *row, const TCmdLineEnv &env);

// For extract into ".WAV" exactly (a stream without an extension of its own): removes the first
// "-c:a copy" behind the input name from Params_OnePass and that pair from Args_OnePass, so the
// stream is decoded into WAV. True when it removed something.
bool ApplyWavDecodeRule(TEncodingParams &ep, const TMainSettings &s, const QString &extWithDot);

// A chapter row converts only when its end lies after its start; the batch reports any other
// chapter row as failed (its range is reset, never taken from the previous row).
bool ChapterRangeValid(const TCmdRow &row);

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
    std::function<int()> RowCount;
    std::function<int()> SelectedRow; // -1 when none
    std::function<void(int)> SelectRow;
    std::function<std::optional<TCmdRow>(int)> Row; // nullopt: not a valid row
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
