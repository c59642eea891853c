#pragma once
// The file grid's 31 columns in their designed order: kind, header key, width, visibility at
// start, alignment, font and sort type, and the order of their visibility actions.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace kelvara
{

struct TMainModuleStrings;

// --- Columns --------------------------------------------------------------------------------

// The columns in their designed order; the value is the column's index in the column list.
enum TGridColumn : int {
    colNo,
    colActive,
    colIcon,
    colFullFileName,
    colFileName,
    colDirectory,
    colSize,
    colDuration,
    colMenu,
    colChapterCount,
    colChapterNo,
    colChapterTitle,
    colChapterStart,
    colChapterEnd,
    colTagArtist,
    colTagTrackNo,
    colTagTitle,
    colTagAlbum,
    colTagYear,
    colTagGenre,
    colAudio,
    colAudioCodec,
    colAudioCodecID,
    colAudioProfile,
    colAudioBitrate,
    colAudioChannels,
    colAudioSampling,
    colAudioStreamSize,
    colVideo,
    colStatus,
    colFileType,
};
inline constexpr int GridColumnCount = 31;

enum class TColumnKind : std::uint8_t { Number, CheckBox, Image, Text };
enum class TSortType : std::uint8_t { Numeric, Boolean, Alphabetic };

struct TGridColumnDef {
    const char *Name;
    TColumnKind Kind;
    // The string table's field of the header text (and the visibility action's caption).
    QString TMainModuleStrings::*Key;
    bool HeaderText;    // false: the header shows no text (check box, icon)
    bool LeadingBlank;  // the header text gets one blank in front
    const char *Suffix; // behind the header text
    int Width;          // pixels
    bool Visible;       // at start
    int Tag;            // not 0: internal, never shown, not stored
    bool AlignLeft;     // else centred
    bool Bold;
    TSortType Sort;
};

const std::array<TGridColumnDef, GridColumnCount> &GridColumns();
// -1 for an unknown name.
int GridColumnByName(const QString &name);
// The header text from the string table.
QString ColumnHeaderText(int col);

// The visibility actions in menu order; -1 marks a separator.
std::span<const int> ColumnsMenuOrder();
bool ValidColumn(int col);

} // namespace kelvara
