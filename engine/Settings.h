#pragma once
// The main window's settings as one plain record: the output, audio, additional and metadata
// panels. The window reads its controls into it; the command-line builders, the batch and the
// tag writer read only this record, so they run and are tested without widgets.
#include <QString>
#include <cstdint>

namespace kelvara
{

// Items of the output-format list.
enum : std::int32_t { ofMP3 = 0, ofWAV = 1, ofExtract = 2 };

struct TMainSettings {
    // The string table's automatic word ("Auto" in English), as the combo boxes show it. The
    // bit-rate, sampling and channel texts are compared with it.
    QString AutoWord = QStringLiteral("Auto");

    // --- Output panel
    std::int32_t OutDirMode = 0;   // 0 same as input, 1 desktop, 2 music, 3 documents, 4 custom
    QString OutDir;                // the custom folder; the window starts it at the desktop folder
    std::int32_t OutputExists = 0; // a TOverwriteParams value: rename, overwrite, skip
    bool KeepDates = false;

    // --- Audio panel
    std::int32_t OutputFormat = ofMP3;   // ofMP3, ofWAV, ofExtract
    std::int32_t BitrateMode = 0;        // 0 CBR, 1 ABR, anything else the LAME preset
    QString AudioBitrate = AutoWord;     // the automatic word or kbit/s as typed
    std::int32_t Preset = 3;             // 0: 320 kbit/s; i > 0: quality i - 1 (3 is -V 2)
    QString AudioSampling = AutoWord;    // the automatic word or Hz as typed
    QString AudioChannels = AutoWord;    // the automatic word or "count[ description]"
    std::int32_t AudioChannelsIndex = 0; // the list item: 0 automatic, 1 mono, 2 stereo
    std::int32_t StereoMode = 0;         // 0 automatic, 1 L/R stereo, 2 joint stereo
    std::int32_t AlgoQuality = 0;        // 0 automatic; i > 0: encoder quality i - 1
    bool Lowpass = false;
    std::int32_t LowpassFreq = 16000; // Hz, 1000..32000
    double Volume = 100;              // the track bar's position in percent, 1..300
    std::int32_t AudioTrack = 0;      // 0 automatic; k > 0: the k-th audio stream

    // --- Additional settings panel: the time range
    bool TimeStart = false;
    std::int32_t TimeStartH = 0, TimeStartM = 0, TimeStartS = 0, TimeStartMs = 0;
    bool TimeEnd = false;
    std::int32_t TimeEndH = 0, TimeEndM = 0, TimeEndS = 0, TimeEndMs = 0;
    std::int32_t AfterConversion = 0; // 0 nothing, 1 close the program, 2 power off

    // --- Metadata panel
    std::int32_t TagSettings = 0;    // 0 copy from source, 1 custom, 2 none
    std::int32_t MP3TagsToWrite = 0; // 0 ID3v1 and ID3v2, 1 ID3v2, 2 ID3v1
    QString TagArtist, TagAlbum, TagTitle, TagYear, TagGenre, TagTrackNo, TagTrackCount;
    QString TagComment;
    bool TagAutoNumbering = true;
    bool TagAddEncoderInfo = true;
};

// The time range's start and end in milliseconds, from their spin-edit parts.
std::int32_t TimeStartMsOf(const TMainSettings &s);
std::int32_t TimeEndMsOf(const TMainSettings &s);

// The encoder defaults ("Default encoder settings"): resets the audio settings, the output
// format, the track, the after-conversion action and the time range; the rest stays.
void SetDefaultEncoderSettings(TMainSettings &s);

} // namespace kelvara
