#pragma once
// What the main window puts into its settings controls and which of its actions and controls
// are enabled. The lists and the enabling rules are plain data and one pure function, so they
// are tested without widgets; TFormMain only copies them onto its controls.
#include "components/FlipPanel.h"
#include "engine/AppStrings.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>

namespace kelvara
{

// --- The designed lists, index 0 first ----------------------------------------------------

QStringList OutDirModeItems(const TMainModuleStrings &s);
QStringList OutputExistsItems(const TMainModuleStrings &s);
QStringList AfterConversionItems(const TMainModuleStrings &s);
// The third entry is the designed text; the language replaces it by ExtractAudioStream.
QStringList OutputFormatItems();
QStringList BitrateModeItems();
QStringList AudioBitrateItems(const QString &AutoWord);
QStringList PresetItems();
QStringList AudioSamplingItems(const QString &AutoWord);
QStringList AudioChannelsItems(const QString &AutoWord);
QStringList StereoModeItems();
QStringList AlgoQualityItems();
QStringList TagSettingsItems();
QStringList MP3TagsToWriteItems();
QStringList TagYearItems();  // "1930" to "2030"
QStringList TagGenreItems(); // the genre table without its empty entry 0

// The encoder defaults of SetDefaultParams.
inline constexpr int DefaultPresetIndex = 3; // "-V 2 : 170-210 kbit/s - Standard"
inline constexpr int DefaultLowpassHz = 16000;
inline constexpr int DefaultVolume = 100;
inline constexpr int LowpassMinHz = 1000, LowpassMaxHz = 32000, LowpassStepHz = 10;
inline constexpr int VolumeMin = 1, VolumeMax = 300;

// --- Enabling rules -----------------------------------------------------------------------

// What the rules look at.
struct TControlsState {
    TGridInfo Grid;                // rows, checked and the selection's check marks
    bool ValidRowSelected = false; // the grid's selected row is a row
    int OutDirMode = 0;            // 4 = custom
    int OutputFormat = 0;          // 0 MP3, 1 WAV, 2 extract
    int BitrateMode = 0;           // 0 CBR, 1 ABR, 2 VBR
    int AudioChannels = 0;         // 0 auto, 1 mono, 2 stereo
    bool Lowpass = false;          // chAudioLowpass
    bool TimeStart = false;        // chTimeStart
    bool TimeEnd = false;          // chTimeEnd
    int TagSettings = 0;           // 1 = custom metadata
    bool TagAutoNumbering = true;  // chTagAutoNumbering
    bool TagClipboardFilled = false;
    bool ConversionRunning = false; // a batch runs
    bool AddingFiles = false;       // a loop adds files (clear and remove wait for it)
    bool MainWindowVisible = true;
};

// The outcome, one flag per control or action (a control's labels follow it).
struct TControlsEnabled {
    // Actions that need rows, check marks or a selection.
    bool actSaveFileList = false, actClearFileList = false, actInvertSelection = false,
         actShowHideFileInfo = false, actPlay = false, actUncheckSelected = false,
         actCheckSelected = false, actCheckAll = false, actUncheckAll = false, actSaveBAT = false,
         actConvert = false, actRemoveChecked = false, actExploreDirectory = false;
    bool ShowMinimizeToTray = true; // the show/hide action's caption: minimise, else show
    bool AddingFiles = false;       // the adding loops' actions wait (the action table's rule)
    // Output panel.
    bool OutDirCustom = false; // actBrowseOutDir, btnBrowseOutDir, cbOutDir, actEditOutputDirList
    // Audio panel.
    bool cbAudioTrackNo = true;
    bool cbAudioBitrate = false; // and its "kbit/s" label
    bool cbBitrateMode = false, cbAudioAlgoQuality = false, chAudioLowpass = false;
    bool cbPresets = false;
    bool cbAudioSampling = false;                        // and its "Hz" label
    bool cbAudioChannels = false, tbAudioVolume = false; // the track bar with its two labels
    bool cbAudioStereoMode = false;
    bool spedAudioLowpass = false; // and its "Hz" label
    // Additional settings: each check box is always enabled; its fields follow it.
    bool TimeStartFields = false, TimeEndFields = false;
    // Metadata panel.
    bool cbTagSettings = false;
    bool TagFields = false;    // the custom-metadata fields, actTagCopy and actTagClear
    bool edTagTrackNo = false; // edTagTrackNo2 follows
    bool actTagPaste = false;
    bool fpTagVisible = false;
};

// The rules of InitControls. While a batch runs, the actions that change rows or start a
// batch, and Play (which would stop the running encoder), stay disabled whoever asks; while
// files are added, so do those that start a batch, play or add more files.
TControlsEnabled InitControlsRules(const TControlsState &State);

// --- The audio-track list -----------------------------------------------------------------

// The automatic first entry: Auto + " " + FirstAudioTrack.
QString AudioTrackAutoEntry(const TMainModuleStrings &s);
// The entry of audio stream n (1-based): "n: codec - bit rate kbit/s - Channels: c -
// Language: l", the " - 0 kbit/s" of a stream without a bit rate left out.
QString AudioTrackEntry(int n, const TAudioStreamInfo &Stream, const TMainModuleStrings &s);
// All entries for a file's analysis: the automatic one, then one per audio stream.
QStringList AudioTrackItems(const TVideoFileInfo &Info, const TMainModuleStrings &s);

// --- Panel captions -----------------------------------------------------------------------

// The Output panel's right caption: the custom folder (trimmed) in mode 4, else the mode text.
QString OutputPanelRightCaption(int OutDirMode, const QString &OutDirModeText,
                                const QString &OutDirText);
// The volume label: 100 -> "1.00x".
QString VolumeLabelText(double Position);

} // namespace kelvara

namespace kelvara
{

// --- The settings panels' designed look --------------------------------------------------

struct TFlipPanelLook {
    bool AdaptiveColors;
    THeaderStyle HeaderStyle;
    bool HeaderHotTrack;
    int HeaderHeight;
    bool HeaderFontBold;
    TColor RightCaptionColor;
    TColor Color, HeaderColor, HeaderColorTo, HeaderHotColor, HeaderHotColorTo;
    TColor ToggleTriangleColor, ToggleTriangleHotColor;
};

// The look the main window's flip panels are designed with (the styles copy it into their
// WINDOWS palette).
inline constexpr TFlipPanelLook DesignedFlipPanelLook{
    .AdaptiveColors = false,
    .HeaderStyle = hsTopGradient,
    .HeaderHotTrack = true,
    .HeaderHeight = 24,
    .HeaderFontBold = true,
    .RightCaptionColor = clGrayText,
    .Color = 0xF0F0F0,
    .HeaderColor = 0xFFFFFF,
    .HeaderColorTo = 0xE5E5E5,
    .HeaderHotColor = RGBToColor(0xD9, 0xEB, 0xF9),
    .HeaderHotColorTo = RGBToColor(0xD9, 0xEB, 0xF9),
    .ToggleTriangleColor = GrayColor(68),
    .ToggleTriangleHotColor = RGBToColor(0, 114, 198)};

void ApplyFlipPanelLook(TQZNxFlipPanel &Panel, const TFlipPanelLook &Look);

// --- Start-up ---------------------------------------------------------------------------------

// The parameters ask for an automatic conversion that closes the program ("-AUTOCONVERT" and
// "-AUTOCLOSE", matched as the command line matches them: trimmed, any case).
bool IsAutoRunWithClose(const QStringList &Params);
// Qt's offscreen platform is taken by itself for such a run when no display answers (neither
// the one DISPLAY nor the one WAYLAND_DISPLAY names, whatever they hold) and no platform was
// chosen (QT_QPA_PLATFORM unset or empty).
bool WantsOffscreenPlatform(const QStringList &Params, bool HasDisplay, bool HasWayland,
                            bool PlatformChosen);
// A start that needs a window (anything but such a run) with no display that answers and no
// platform chosen: Qt would end it with SIGABRT, so the program says why and ends with status 1.
bool StartFindsNoDisplay(const QStringList &Params, bool HasDisplay, bool HasWayland,
                         bool PlatformChosen);
// What such a start says: the first variable that names a display that did not answer, with
// its value, else that there is no display at all.
QString NoDisplayText(const QString &X11, bool X11Answers, const QString &Wayland,
                      bool WaylandAnswers);
// Whether the windows of the Qt platform named so reach a screen: the offscreen and minimal
// platforms draw into memory only.
bool PlatformShowsWindows(const QString &PlatformName);

} // namespace kelvara
