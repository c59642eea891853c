/*
 * Defines the fixed table of the grid's 31 columns, their order in the visibility menu and lookups
 * by index, by name and for the header caption. The index of each table entry is its column
 * number, so the entries must stay in the order of the col* constants used in the menu order and
 * elsewhere. The row fields follow the comment above the table. Only the last column has a
 * non-zero tag, which keeps it hidden. The check column and the last column have no string key and
 * so no caption.
 */
#include "ui/FileGridColumns.h"

#include "engine/AppStrings.h"

namespace kelvara
{

namespace
{
using M = TMainModuleStrings;
constexpr auto N = TColumnKind::Number;
constexpr auto C = TColumnKind::CheckBox;
constexpr auto I = TColumnKind::Image;
constexpr auto T = TColumnKind::Text;
constexpr auto Num = TSortType::Numeric;
constexpr auto Bool = TSortType::Boolean;
constexpr auto Alpha = TSortType::Alphabetic;

// Name, kind, key, header text, leading blank, suffix, width, shown, tag, left, bold, sort.
const std::array<TGridColumnDef, GridColumnCount> Columns = {{
    {"colNo", N, &M::colNo, true, false, "", 40, true, 0, false, false, Num},
    {"colActive", C, nullptr, false, false, "", 34, true, 0, false, false, Bool},
    {"colIcon", I, &M::colIcon, false, false, "", 24, true, 0, false, false, Num},
    {"colFullFileName", T, &M::colFullFileName, true, false, "", 280, false, 0, true, true, Alpha},
    {"colFileName", T, &M::colFile, true, true, "", 220, true, 0, true, true, Alpha},
    {"colDirectory", T, &M::colDirectory, true, true, "", 180, true, 0, true, false, Alpha},
    {"colSize", N, &M::colSize, true, false, "", 70, true, 0, false, false, Num},
    {"colDuration", N, &M::colDuration, true, false, "", 70, true, 0, false, false, Num},
    {"colMenu", N, &M::colMenu, true, false, "", 60, false, 0, false, false, Num},
    {"colChapterCount", N, &M::colChapterCount, true, false, "", 80, false, 0, false, false, Num},
    {"colChapterNo", N, &M::colChapterNo, true, false, "", 60, false, 0, false, false, Num},
    {"colChapterTitle", T, &M::colChapterTitle, true, false, "", 140, false, 0, true, false, Alpha},
    {"colChapterStart", N, &M::colChapterStart, true, false, "", 80, false, 0, false, false, Num},
    {"colChapterEnd", N, &M::colChapterEnd, true, false, "", 80, false, 0, false, false, Num},
    {"colTagArtist", T, &M::colArtist, true, false, "", 80, false, 0, true, false, Alpha},
    {"colTagTrackNo", T, &M::colTrackNo, true, false, "", 60, false, 0, false, false, Alpha},
    {"colTagTitle", T, &M::colTitle, true, false, "", 80, false, 0, true, false, Alpha},
    {"colTagAlbum", T, &M::colAlbum, true, false, "", 80, false, 0, true, false, Alpha},
    {"colTagYear", T, &M::colYear, true, false, "", 50, false, 0, false, false, Alpha},
    {"colTagGenre", T, &M::colGenre, true, false, "", 80, false, 0, false, false, Alpha},
    {"colAudio", T, &M::colAudio, true, false, "", 200, false, 0, true, false, Alpha},
    {"colAudioCodec", T, &M::colAudioCodec, true, false, "", 80, true, 0, false, false, Alpha},
    {"colAudioCodecID", T, &M::colAudioCodecID, true, false, "", 80, false, 0, false, false, Alpha},
    {"colAudioProfile", T, &M::colAudioProfile, true, false, "", 80, false, 0, false, false, Alpha},
    {"colAudioBitrate", N, &M::colAudioBitrate, true, false, " [kbit/s]", 80, true, 0, false, false,
     Num},
    {"colAudioChannels", N, &M::colAudioChannels, true, false, "", 80, true, 0, false, false, Num},
    {"colAudioSampling", N, &M::colAudioSampling, true, false, " [Hz]", 80, false, 0, false, false,
     Num},
    {"colAudioStreamSize", N, &M::colAudioStreamSize, true, false, "", 80, false, 0, false, false,
     Num},
    {"colVideo", T, &M::colVideo, true, false, "", 120, false, 0, true, false, Alpha},
    {"colStatus", T, &M::colStatus, true, false, "", 90, true, 0, false, false, Alpha},
    {"colFileType", N, nullptr, false, false, "", 80, false, 100, false, false, Num},
}};

// The visibility actions in menu order; -1 marks a separator.
constexpr int MenuOrder[] = {
    colNo,
    colIcon,
    colFullFileName,
    colFileName,
    colDirectory,
    colSize,
    colDuration,
    -1,
    colAudio,
    colAudioCodec,
    colAudioCodecID,
    colAudioProfile,
    colAudioBitrate,
    colAudioChannels,
    colAudioSampling,
    colAudioStreamSize,
    -1,
    colVideo,
    -1,
    colMenu,
    colChapterCount,
    colChapterTitle,
    colChapterStart,
    colChapterEnd,
    colChapterNo,
    -1,
    colTagArtist,
    colTagTitle,
    colTagAlbum,
    colTagYear,
    colTagTrackNo,
    colTagGenre,
    -1,
    colStatus,
};

} // namespace

// The only range check for column numbers: 0 to GridColumnCount - 1.
bool ValidColumn(int col)
{
    return col >= 0 && col < GridColumnCount;
}

std::span<const int> ColumnsMenuOrder()
{
    // The span covers the whole order, including the -1 separators that callers must skip.
    return MenuOrder;
}

const std::array<TGridColumnDef, GridColumnCount> &GridColumns()
{
    return Columns;
}

int GridColumnByName(const QString &name)
{
    // The match is exact and case-sensitive against the table's Name; for example, "colSize" gives
    // 6. An unknown name gives -1.
    for (int i = 0; i < GridColumnCount; ++i)
        if (name == QLatin1String(Columns[std::size_t(i)].Name))
            return i;
    return -1;
}

QString ColumnHeaderText(int col)
{
    if (!ValidColumn(col))
        return QString();
    const TGridColumnDef &def = Columns[std::size_t(col)];
    // Columns without a header text or without a string key, such as the icon, check and last
    // columns, get an empty caption.
    if (!def.HeaderText || !def.Key)
        return QString();
    // Reads the current string table, so captions follow a language change. For colAudioBitrate
    // this gives a blank, the translated text and " [kbit/s]".
    QString s = AppStrings.Main.*def.Key + QLatin1String(def.Suffix);
    if (def.LeadingBlank)
        s.prepend(u' ');
    return s;
}

} // namespace kelvara
