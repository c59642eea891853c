#pragma once
// What the file information window shows and reports, without any widget: the value texts of
// the general and audio-stream labels, the split of the encoder's stream lines, the narrowed
// MediaInfo report, the prober's tree as plain nodes, and the text report built from what the
// window shows.
#include "engine/analysis/FFprobe.h"
#include "engine/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvara
{

// Node kinds of the prober tree (and the colour of a stream row).
enum TProbeNodeKind : int {
    pnkOther = -1,  // a stream of another type: the grid's own colours
    pnkStreams = 0, // the streams root
    pnkFormat = 1,
    pnkAudio = 2,
    pnkVideo = 3,
    pnkChapters = 4,
    pnkSubtitle = 5,
};

struct TGeneralInfoTexts {
    QString FileSize, Duration, OverallBitrate, Format, EncodedApplication, NumberOfDataStreams,
        NumberOfAudioStreams;
};
TGeneralInfoTexts GeneralInfoTexts(const TVideoFileInfo &Info);

// Empty texts when the stream number is not one of the file's streams with a record.
struct TAudioStreamTexts {
    QString Codec, Profile, Bitrate, Channels, SamplingRate, BitsPerSample, Frames, VideoDelay,
        Language, StreamSize, EncodedLibrary, StreamIndex;
    QString CodecAlone; // the codec without its ID, as the report writes it
};
// AudioStreamNo counts from 1.
TAudioStreamTexts AudioStreamTexts(const TVideoFileInfo &Info, int AudioStreamNo);
// How many audio streams the file has records for (the list of the window, the report).
int AudioStreamRecordCount(const TVideoFileInfo &Info);

// One encoder stream line cut at its second ":": "Stream #0:0[0x1](und)" and the details;
// a line without a second ":" has no stream text and the whole line as details.
struct TStreamLine {
    QString Stream, Details;
};
TStreamLine SplitStreamLine(const QString &Line);
// The kind word of a details text ("Audio: ..."): pnkAudio, pnkVideo, pnkSubtitle or
// pnkStreams for anything else.
int StreamDetailsKind(const QString &Details);
// The stream lines of the record, in slot order.
std::vector<TStreamLine> StreamLines(const TVideoFileInfo &Info);

// The media library's report trimmed, each line without its first run of five blanks; lines
// end at LF or CR LF and are joined with LF.
QString NarrowMediaInfoReport(const QString &Full);

struct TProbeNode {
    QString Text;
    int Kind = pnkStreams;
    bool Collapsed = false;
    std::vector<TProbeNode> Children;
};
// The roots FORMAT, STREAMS and (with chapters) CHAPTERS; none without a prober result.
std::vector<TProbeNode> ProbeTree(const TFFProbe *Probe);

// The kind colours, as $00BBGGRR; none for pnkOther and pnkStreams (the grid's colours stay).
std::optional<TColor> ProbeKindColor(int Kind, bool Dark);

// What the window shows, for the report.
struct TFileInfoReportInput {
    QString FilePath;           // the full path the window was filled with
    TGeneralInfoTexts Captions; // the caption labels' texts
    TGeneralInfoTexts Values;   // as shown
    TAudioStreamTexts AudioCaptions;
    std::vector<TStreamLine> StreamRows;
    QString MediaInfoText;
    QString ProbeText;
    TVideoFileInfo Record; // the file analysed again
    QString ToolsText;     // the tools report at label width 20
    // Asked only for a file of at most 300 MiB; none leaves the CRC line out.
    std::function<std::optional<std::uint32_t>(const QString &)> Crc;
};

inline constexpr std::int64_t FileInfoCrcLimit = 314572800;

// The report, every line ended by CR LF (also inside the texts it quotes).
QString FileInfoReportText(const TFileInfoReportInput &Input);

// The caption texts of the string table.
TGeneralInfoTexts GeneralInfoCaptions();
TAudioStreamTexts AudioStreamCaptions();

} // namespace kelvara
