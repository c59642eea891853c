#pragma once
// The rows of the file grid as the engine reads them. The grid's model keeps these records in
// grid order; the batch driver, the command-line builders and the tag writer walk them by
// index through IFileRows, so the whole batch runs without a window.
#include <QString>
#include <cstdint>

namespace kelvara {

// One grid row: a file row, or a chapter row that follows its file row directly. The values
// are typed; how a cell is shown (the leading blanks of a chapter row's name, sizes as text)
// belongs to the grid.
struct TFileRow {
    std::int32_t FileType = 0; // 0 = file row, 1 = chapter row
    bool Active = true;        // the check box: the row takes part in a batch
    std::int32_t No = 0;
    std::int32_t Icon = -1;
    QString FullFileName; // the path as it is, never padded
    QString FileName;
    QString Directory;
    std::int64_t Size = 0;
    std::int64_t DurationMs = 0;
    std::int32_t Menu = 0;
    std::int32_t ChapterCount = 0;
    std::int32_t ChapterNo = -1;
    QString ChapterTitle;
    std::int32_t ChapterStart = -1; // ms
    std::int32_t ChapterEnd = -1;   // ms
    QString TagArtist;
    QString TagTrackNo;
    QString TagTitle;
    QString TagAlbum;
    QString TagYear;
    QString TagGenre;
    QString Audio;
    QString AudioCodec;
    QString AudioCodecID;
    QString AudioProfile;
    std::int32_t AudioBitrate = 0;
    std::int32_t AudioChannels = 0;
    std::int32_t AudioSampling = 0;
    std::int64_t AudioStreamSize = 0;
    QString Video;
    QString Status;

    bool operator==(const TFileRow &) const = default;
};

// What the engine needs of the grid.
class IFileRows
{
public:
    virtual ~IFileRows() = default;
    virtual int RowCount() const = 0;
    virtual const TFileRow &Row(int index) const = 0;
    virtual void SetStatus(int index, const QString &status) = 0;

    bool IsValidRowIndex(int index) const { return index >= 0 && index < RowCount(); }
    bool IsChapterRow(int index) const { return IsValidRowIndex(index) && Row(index).FileType == 1; }
};

} // namespace kelvara
