#pragma once
// The plain records and enumerations the engine and the windows pass around, and the few
// global records of a batch run. One thread runs everything, so nothing here is locked.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <vector>

namespace kelvara {

// A colour as $00BBGGRR (red in the lowest byte); becomes a QColor only when painting.
using TColor = std::uint32_t;

enum TFileAnalysis : std::uint8_t { faNone, faQuick, faFull };
enum TMP3BitrateMode : std::uint8_t { bmCbr, bmAbr, bmPreset };
enum TOverwriteParams : std::uint8_t { opRename, opOverwrite, opSkip };

// One entry of a folder list, e.g. the output-folder history.
struct TListFileRec {
    bool Active = false;
    QString ItemValue;
};

struct TFontParams {
    QString Name;
    std::int32_t Size = 0;
};

// What the command line asked for.
struct TRunParams {
    bool bAutoConvert = false;
    bool bAutoClose = false;
    TOverwriteParams Overwrite = opRename;
    bool bOverwriteParams = false;
    QString OutFile; // only together with bAutoConvert
    QString OutDir;  // only together with bAutoConvert and an empty OutFile
    std::int32_t Silent = 0;
    bool bSaveHtml = false;
};

struct TAppParams {
    bool DeleteIncomplete = false;
    QString LanguageIni;
    bool AcceptAllMediaFiles = false;
    QString ffmpeg;
    QString ffplay;
    QString ffprobe;
    QString MediaInfoDll;
    QString ToolsDir;
    QString LangDir;
    QString DataDir;
    QString StylesDir;
    QString DirListFile;
    QString LastDir;
    QString IniName;
    QString LnkShortName;
    QString AudioBitratesFile;
    QString ProfilesDir;
    QString LastProfileFile;
    QString LogDir;
    TColor ColorProgressDark = 0;
    TColor ColorProgressLight = 0;
    TColor ColorOK = 0;
    TColor ColorError = 0;
    bool DragAcceptDirectories = false;
    QString BatPreview;
    TRunParams RunParams;
    bool OpenFileAfterIconClick = false;
    TFileAnalysis FileAnalysis = faNone;
    QString StyleName;
    bool SplitChapters = false;
    TFontParams MonospaceFont;
    QString ListFile_Directories;
    QVector<TListFileRec> ArrListOutputDirectories;
    bool KeepFileDates = false;
    bool DarkStyle = false;
};

// The settings and the built command lines of one conversion.
struct TEncodingParams {
    QString AudioCodec; // "libmp3lame", "copy" or empty
    std::int32_t AudioBitrate = -1;
    std::int32_t AudioQuality = 0;
    std::int32_t AudioSampling = -1;
    std::int32_t AudioChannels = -1;
    std::int32_t AudioVolume = 100;
    std::int32_t AudioTrack = 0;
    TMP3BitrateMode MP3BitrateMode = bmCbr;
    std::int32_t LamePreset = -1;
    QString ParamsAudio;
    QString ParamsAdditional;
    QString ParamsALL;
    QString ffmpeg;
    QString ffplay;
    QString fIn;
    QString fOut;
    bool DisableSubtitles = true;
    QString Params_OnePass;
    // The same encoder command as an argument list: what the runner executes.
    QStringList Args_OnePass;
    QString ParamsFFplay;
    QStringList ArgsFFplay;
    QString ParamsPreviewEncoding;
    std::int32_t StartOffsetMs = 0;
    std::int32_t EndOffsetMs = -1;
    std::int32_t DurationMs = -1;
    std::int32_t StartOffsetQuickMs = -1;
    std::int32_t StartOffsetSlowMs = -1;
    QString OutputExt;
};

// The metadata to write. Covers are the picture files' bytes; empty means absent.
struct TTagRec {
    QString Artist;
    QString Album;
    QString Title;
    QString Genre;
    QString Year;
    QString Comment;
    QString TrackNo;
    QString TrackCount;
    QString EncodedBy;
    QString EncoderSettings;
    QByteArray CoverJpg;
    QByteArray CoverPng;
};

// Counts of the file grid.
struct TGridInfo {
    int Rows = 0;
    int Checked = 0;
    int Unchecked = 0;
    int Selected = 0;
    int SelectedChecked = 0;
    int SelectedUnchecked = 0;
};

// The stored layout of one grid column: the grid reads and sets it, the settings file keeps
// Position, Width and Visible of the columns with Tag 0.
struct TColumnInfo {
    QString Name;
    std::int32_t Index = 0;
    std::int32_t Position = 0;
    std::int32_t Tag = 0;
    QString TagString;
    bool Visible = false;
    std::int32_t Width = 0;
};

// "position,width,1" (or ",0" when hidden).
QString ColumnInfoToIniStr(const TColumnInfo &ci);
// Blanks removed, then exactly three integers (a comma at the end is no piece); only
// Position, Width and Visible change, and nothing when the text is not valid.
bool ngTryIniStrToColumnInfo(const QString &IniValue, TColumnInfo &ci);

// --- Media information of one file -------------------------------------------------------

struct TSTreamInfoStr {
    bool StreamExists = false;
    QString Str1;
    bool operator==(const TSTreamInfoStr &) const = default;
};

struct TVideoStreamInfo {
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString Profile;
    QString PixelFormat;
    double DAR = 0;
    QString DARStr;
    QString ScanType;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::int32_t Bitrate = 0;
    double FPS = 0;
    double BitsPerPixel = 0;
    std::uint32_t Frames = 0;
    std::int64_t StreamSize = 0;
    QString StreamSizeStr;
    std::uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    std::uint8_t StreamIndex = 0;
    std::int32_t DurationMs = 0; // the media library's length, 0 when unknown
    bool operator==(const TVideoStreamInfo &) const = default;
};

struct TAudioStreamInfo {
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString CodecFF; // the encoder's short codec name, such as "aac"
    QString Profile;
    std::int32_t SamplingRate = 0;
    std::uint8_t Channels = 0;
    QString ChannelsStr;
    std::uint8_t BitsPerSample = 0;
    std::uint32_t Frames = 0;
    std::int32_t Bitrate = 0;
    QString BitrateMode;
    QString Language;
    std::int32_t VideoDelay = 0;
    std::int64_t StreamSize = 0;
    QString StreamSizeStr;
    std::uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    std::uint8_t StreamIndex = 0; // the encoder's stream number, used for the stream map
    std::int32_t DurationMs = 0;
    // How long the stream's bytes last at the library's bit rate for it; 0 when unknown.
    std::int32_t DataDurationMs = 0;
    bool operator==(const TAudioStreamInfo &) const = default;
};

struct TMediaChapter {
    QString Title;
    QString IDStr;
    QString StartTimeStr;
    QString EndTimeStr;
    std::int32_t StartTimeMs = -1;
    std::int32_t EndTimeMs = -1;
    std::int32_t DurationMs = -1;
    bool Exists = false;
    bool operator==(const TMediaChapter &) const = default;
};

constexpr int MaxStreamLines = 256; // slots; the last stays empty
constexpr int MaxVideoStreams = 10;
constexpr int MaxAudioStreams = 98;
constexpr int MaxChapters = 256;

// What the analysis reports about one media file. The arrays live on the heap (the record is
// large and copied by value); their sizes are the fixed limits above.
struct TVideoFileInfo {
    TVideoFileInfo();

    QString FileName; // never cut: Linux paths may be longer than the 511 characters of old
    std::int64_t FileSize = 0;
    std::uint32_t Seconds = 0;
    double Duration = 0; // milliseconds
    QString DurationStr;
    std::uint32_t Start = 0;
    QString Format;
    QString FormatInfo;
    std::int32_t OverallBitrate = 0;
    std::vector<TSTreamInfoStr> StreamsStr;
    std::vector<TVideoStreamInfo> VideoStreams;
    std::vector<TAudioStreamInfo> AudioStreams;
    std::uint8_t NumberOfAudioStreams = 0;
    std::uint8_t NumberOfVideoStreams = 0;
    std::uint16_t NumberOfDataStreams = 0;
    QString EncodedApplication;
    bool MenuExists = false;
    std::vector<TMediaChapter> Chapters;
    std::int32_t ChapterCount = 0;
    QString MediaInfoFull;
    // The media library found the file shorter than the sizes its header gives.
    bool IsTruncated = false;
    // Why the analysis is incomplete: a tool that did not answer in time (its message).
    QString ToolTimedOut;
    bool operator==(const TVideoFileInfo &) const = default;
};

// The empty state: texts empty, numbers 0, flags false, chapter times -1.
void ClearVideoFileInfo(TVideoFileInfo &info);

// --- Global state ---------------------------------------------------------------------------

// The state of a batch run shared by the main window, the batch driver, the runner and the
// progress window.
struct TBatchState {
    bool ConversionRunning = false;
    bool AbortRequested = false; // soft abort: the batch ends after the current row
    bool ForceAbort = false;     // hard abort: the encoder's processes are ended
    std::int32_t ErrorCount = 0;
    bool SaveBatMode = false; // the batch writes the script instead of running the encoder
    QString BatFileName;
    std::int32_t ConvertFileCount = 0;
    std::int32_t ConvertFileNo = 0;
    std::int64_t CurrentDurationSec = 0;
    // What the stop report of an unattended run needs once the batch is over: the batch said
    // the stop itself, and how many rows it converted.
    bool StopReported = false;
    std::int32_t ConvertedCount = 0;
};

extern TAppParams AppParams;
extern TBatchState Batch;
extern TEncodingParams EncodingParams;
extern TVideoFileInfo CurrentFileInfo;
extern TTagRec TagClipboard;
extern bool TagClipboardFilled;
// The captured output lines of the current tool run, filled by the console runner.
extern QStringList ToolOutput;

} // namespace kelvara
