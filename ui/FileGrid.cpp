#include "ui/FileGrid.h"

#include "components/Canvas.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/Progress.h"
#include "foundation/Dialogs.h"
#include "foundation/Colors.h"
#include "foundation/Conversion.h"
#include "foundation/Math.h"
#include "foundation/Strings.h"
#include "platform/Shell.h"
#include "ui/FileIcons.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QDataStream>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIODevice>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <numeric>

namespace kelvara
{

// --- Columns --------------------------------------------------------------------------------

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
constexpr int ColumnsMenuOrder[] = {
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

const QString ChapterIndent = QStringLiteral("        ");
const QString RowsMime = QStringLiteral("application/x-kelvara-grid-rows");

bool ValidColumn(int col)
{
    return col >= 0 && col < GridColumnCount;
}
} // namespace

const std::array<TGridColumnDef, GridColumnCount> &GridColumns()
{
    return Columns;
}

int GridColumnByName(const QString &name)
{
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
    if (!def.HeaderText || !def.Key)
        return QString();
    QString s = AppStrings.Main.*def.Key + QLatin1String(def.Suffix);
    if (def.LeadingBlank)
        s.prepend(u' ');
    return s;
}

// --- Cells ------------------------------------------------------------------------------------

QString CellText(const TFileRow &row, int col)
{
    const bool chapter = row.FileType == 1;
    auto positive = [](qint64 v) { return v > 0 ? Int64ToStrSep(v, u' ') : QString(); };
    auto size = [](qint64 v) {
        return v > 0 ? FileSizeToStr(v, QStringLiteral(" bytes")) : QString();
    };
    auto time = [](qint64 v) { return v >= 0 ? MsToTimeStr(v, true) : QString(); };
    switch (col) {
    case colNo:
        return IntToStrSep(row.No, u' ');
    case colActive:
    case colIcon:
        return QString();
    case colFullFileName:
        return chapter ? ChapterIndent + row.FullFileName : row.FullFileName;
    case colFileName:
        return chapter ? ChapterIndent + row.FileName : row.FileName;
    case colDirectory:
        return row.Directory;
    case colSize:
        return size(row.Size);
    case colDuration:
        return row.DurationMs > 0 ? MsToTimeStr(row.DurationMs, true) : QString();
    case colMenu:
        return row.Menu >= 1 ? AppStrings.Main.Yes : QString();
    case colChapterCount:
        return positive(row.ChapterCount);
    case colChapterNo:
        return positive(row.ChapterNo);
    case colChapterTitle:
        return row.ChapterTitle;
    case colChapterStart:
        return time(row.ChapterStart);
    case colChapterEnd:
        return time(row.ChapterEnd);
    case colTagArtist:
        return row.TagArtist;
    case colTagTrackNo:
        return row.TagTrackNo;
    case colTagTitle:
        return row.TagTitle;
    case colTagAlbum:
        return row.TagAlbum;
    case colTagYear:
        return row.TagYear;
    case colTagGenre:
        return row.TagGenre;
    case colAudio:
        return row.Audio;
    case colAudioCodec:
        return row.AudioCodec;
    case colAudioCodecID:
        return row.AudioCodecID;
    case colAudioProfile:
        return row.AudioProfile;
    case colAudioBitrate:
        return positive(row.AudioBitrate);
    case colAudioChannels:
        return positive(row.AudioChannels);
    case colAudioSampling:
        return positive(row.AudioSampling);
    case colAudioStreamSize:
        return size(row.AudioStreamSize);
    case colVideo:
        return row.Video;
    case colStatus:
        return row.Status;
    case colFileType:
        return QString::number(row.FileType);
    default:
        return QString();
    }
}

std::array<QString, GridColumnCount> CalcFooterTexts(const IFileRows &rows, int checkedCount)
{
    std::array<QString, GridColumnCount> t;
    const int n = rows.RowCount();
    if (n == 0)
        return t;
    t[colNo] = IntToStrSep(n, u' ');
    t[colActive] = IntToStrSep(checkedCount, u' ');
    double size = 0, duration = 0, streamSize = 0, bitrates = 0;
    int bitrateCount = 0;
    for (int i = 0; i < n; ++i) {
        const TFileRow &r = rows.Row(i);
        if (!r.Active)
            continue;
        size += double(r.Size);
        duration += double(r.DurationMs);
        if (r.AudioStreamSize > 0)
            streamSize += double(r.AudioStreamSize);
        if (r.AudioBitrate > 0) {
            bitrates += r.AudioBitrate;
            ++bitrateCount;
        }
    }
    if (size > 0)
        t[colSize] = FileSizeToStr(RoundHalfEven(size), QStringLiteral(" bytes"));
    if (duration > 0)
        t[colDuration] = MsToTimeStr(RoundHalfEven(duration), true);
    if (streamSize > 0)
        t[colAudioStreamSize] = FileSizeToStr(RoundHalfEven(streamSize), QStringLiteral(" bytes"));
    if (bitrateCount > 0 && bitrates > 0) {
        // The label is shown as it is: a translated text never turns into a number format.
        QString avg = QString::number(bitrates / bitrateCount, 'f', 2);
        avg.replace(u'.', DecimalSeparatorChar());
        t[colAudioBitrate] = AppStrings.Main.AverageShort + QStringLiteral("  ") + avg;
    }
    return t;
}

TCellColors CellColors(const TGridPalette &palette, const TFileRow &row, int col, bool selected,
                       bool gridFocused, int selectedCount)
{
    TCellColors c;
    const int amount = palette.Dark ? 26 : 10;
    if (selected) {
        c.HasGridLine = true;
        if (gridFocused)
            c.GridLine = selectedCount < 2
                             ? palette.GridSelection
                             : ChangeColorBrightness(palette.Selection, amount, false);
        else
            c.GridLine = ChangeColorBrightness(palette.InactiveSelection, amount, false);
        c.Text = palette.SelectionText;
    } else if (!row.Active) {
        c.HasCell = true;
        c.Cell = palette.Unchecked;
        c.Text = palette.Dark ? RGBToColor(130, 130, 130) : ColorToRGB(clInactiveCaptionText);
    } else {
        c.Text = palette.Font;
    }
    c.Bold = ValidColumn(col) && Columns[std::size_t(col)].Bold && row.FileType != 1;
    return c;
}

QString RowInfoCaption(const QString &fullFileName)
{
    return QStringLiteral("Kelvara 1.5  [%1-bit] - ").arg(QT_POINTER_SIZE * 8) + fullFileName;
}

// --- The model --------------------------------------------------------------------------------

TFileGridModel::TFileGridModel(QObject *parent) : QAbstractTableModel(parent) {}

const TFileRow &TFileGridModel::Row(int index) const
{
    static const TFileRow empty;
    return IsValidRowIndex(index) ? FRows[index] : empty;
}

void TFileGridModel::SetStatus(int index, const QString &status)
{
    if (!IsValidRowIndex(index))
        return;
    FRows[index].Status = status;
    const QModelIndex i = this->index(index, colStatus);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
}

bool TFileGridModel::IsFileOnList(const QString &fName) const
{
    return FPaths.contains(fName);
}

void TFileGridModel::AddPath(const TFileRow &row)
{
    ++FPaths[JoinPath(row.Directory, row.FileName)];
}

void TFileGridModel::RemovePath(const TFileRow &row)
{
    const auto it = FPaths.find(JoinPath(row.Directory, row.FileName));
    if (it != FPaths.end() && --it.value() <= 0)
        FPaths.erase(it);
}

void TFileGridModel::RecountChecked()
{
    FCheckedCount = int(
        std::count_if(FRows.cbegin(), FRows.cend(), [](const TFileRow &r) { return r.Active; }));
}

void TFileGridModel::AppendRows(const QVector<TFileRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int first = RowCount();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (TFileRow r : rows) {
        r.No = RowCount() + 1;
        if (r.Active)
            ++FCheckedCount;
        AddPath(r);
        FRows.append(std::move(r));
    }
    endInsertRows();
}

QString TFileGridModel::GetNgDirectory(int row) const
{
    return IsValidRowIndex(row) ? FRows[row].Directory : QString();
}

QString TFileGridModel::GetNgFullFileName(int row) const
{
    if (!IsValidRowIndex(row))
        return QString();
    return JoinPath(FRows[row].Directory, FRows[row].FileName);
}

void TFileGridModel::RenumNg()
{
    for (int i = 0; i < RowCount(); ++i)
        FRows[i].No = i + 1;
    if (RowCount() > 0)
        Q_EMIT dataChanged(index(0, colNo), index(RowCount() - 1, colNo), {Qt::DisplayRole});
}

void TFileGridModel::SetChecked(int row, bool checked)
{
    if (!IsValidRowIndex(row) || FRows[row].Active == checked)
        return;
    FRows[row].Active = checked;
    FCheckedCount += checked ? 1 : -1;
    Q_EMIT dataChanged(index(row, 0), index(row, GridColumnCount - 1));
}

void TFileGridModel::CheckAll(bool checked)
{
    for (TFileRow &r : FRows)
        r.Active = checked;
    FCheckedCount = checked ? RowCount() : 0;
    if (RowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(RowCount() - 1, GridColumnCount - 1));
}

void TFileGridModel::InvertChecks()
{
    for (TFileRow &r : FRows)
        r.Active = !r.Active;
    FCheckedCount = RowCount() - FCheckedCount;
    if (RowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(RowCount() - 1, GridColumnCount - 1));
}

void TFileGridModel::CheckRows(const QVector<int> &rows, bool checked)
{
    for (int r : rows)
        SetChecked(r, checked);
}

void TFileGridModel::RemoveChecked()
{
    if (FCheckedCount == 0)
        return;
    if (FCheckedCount == RowCount()) {
        Clear();
        return;
    }
    // Runs of checked rows from the last to the first, one removal per run.
    int i = RowCount() - 1;
    while (i >= 0) {
        if (!FRows[i].Active) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && FRows[first - 1].Active)
            --first;
        beginRemoveRows(QModelIndex(), first, i);
        for (int k = first; k <= i; ++k)
            RemovePath(FRows[k]);
        FRows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    RecountChecked();
}

void TFileGridModel::Clear()
{
    beginResetModel();
    FRows.clear();
    FPaths.clear();
    FCheckedCount = 0;
    endResetModel();
}

namespace
{
// Reorders rows so that new position i holds old row order[i]; persistent indexes (the
// selection, the current cell) follow their rows.
template <typename Model>
void ApplyOrder(Model &model, QVector<TFileRow> &rows, const std::vector<int> &order,
                const std::function<void()> &aboutToChange, const std::function<void()> &changed,
                const std::function<void(const QModelIndexList &, const QModelIndexList &)> &remap,
                const QModelIndexList &persistent)
{
    aboutToChange();
    std::vector<int> newOf(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newOf[std::size_t(order[i])] = int(i);
    QVector<TFileRow> reordered;
    reordered.reserve(rows.size());
    for (int old : order)
        reordered.append(std::move(rows[old]));
    rows = std::move(reordered);
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex &i : persistent)
        to.append(model.index(newOf[std::size_t(i.row())], i.column()));
    remap(persistent, to);
    changed();
}
} // namespace

int TFileGridModel::MoveRows(QVector<int> rows, int dest)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [this](int r) { return !IsValidRowIndex(r); }),
        rows.end());
    dest = std::clamp(dest, 0, RowCount());
    if (rows.isEmpty())
        return -1;
    std::vector<bool> moved(std::size_t(RowCount()), false);
    for (int r : rows)
        moved[std::size_t(r)] = true;
    std::vector<int> order;
    order.reserve(std::size_t(RowCount()));
    int firstNew = -1;
    for (int i = 0; i <= RowCount(); ++i) {
        if (i == dest) {
            firstNew = int(order.size());
            for (int r : rows)
                order.push_back(r);
        }
        if (i < RowCount() && !moved[std::size_t(i)])
            order.push_back(i);
    }
    ApplyOrder(
        *this, FRows, order, [this] { Q_EMIT layoutAboutToBeChanged(); },
        [this] { Q_EMIT layoutChanged(); },
        [this](const QModelIndexList &from, const QModelIndexList &to) {
            changePersistentIndexList(from, to);
        },
        persistentIndexList());
    return firstNew;
}

void TFileGridModel::SortByColumn(int col, Qt::SortOrder order)
{
    if (!ValidColumn(col) || RowCount() < 2)
        return;
    const int n = RowCount();
    std::vector<int> idx(static_cast<std::size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    const TSortType type = Columns[std::size_t(col)].Sort;
    if (type == TSortType::Alphabetic) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const TFileRow &r = FRows[i];
            QString text;
            switch (col) {
            case colFullFileName:
                text = r.FullFileName;
                break;
            case colFileName:
                text = r.FileName;
                break;
            default:
                text = CellText(r, col);
                break;
            }
            keys.push_back(collator.sortKey(text));
        }
        auto less = [&](int a, int b) {
            return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
        };
        if (order == Qt::AscendingOrder)
            std::stable_sort(idx.begin(), idx.end(), less);
        else
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return less(b, a); });
    } else {
        std::vector<double> keys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TFileRow &r = FRows[i];
            double v = 0;
            switch (col) {
            case colNo:
                v = r.No;
                break;
            case colActive:
                v = r.Active ? 1 : 0;
                break;
            case colIcon:
                v = r.Icon;
                break;
            case colSize:
                v = double(r.Size);
                break;
            case colDuration:
                v = double(r.DurationMs);
                break;
            case colMenu:
                v = r.Menu;
                break;
            case colChapterCount:
                v = r.ChapterCount;
                break;
            case colChapterNo:
                v = r.ChapterNo;
                break;
            case colChapterStart:
                v = r.ChapterStart;
                break;
            case colChapterEnd:
                v = r.ChapterEnd;
                break;
            case colAudioBitrate:
                v = r.AudioBitrate;
                break;
            case colAudioChannels:
                v = r.AudioChannels;
                break;
            case colAudioSampling:
                v = r.AudioSampling;
                break;
            case colAudioStreamSize:
                v = double(r.AudioStreamSize);
                break;
            case colFileType:
                v = r.FileType;
                break;
            default:
                break;
            }
            keys[std::size_t(i)] = v;
        }
        if (order == Qt::AscendingOrder)
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                return keys[std::size_t(a)] < keys[std::size_t(b)];
            });
        else
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
                return keys[std::size_t(b)] < keys[std::size_t(a)];
            });
    }
    ApplyOrder(
        *this, FRows, idx, [this] { Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint); },
        [this] { Q_EMIT layoutChanged({}, VerticalSortHint); },
        [this](const QModelIndexList &from, const QModelIndexList &to) {
            changePersistentIndexList(from, to);
        },
        persistentIndexList());
}

int TFileGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int TFileGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant TFileGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !IsValidRowIndex(index.row()) || !ValidColumn(index.column()))
        return QVariant();
    const TFileRow &r = FRows[index.row()];
    const int col = index.column();
    const TGridColumnDef &def = Columns[std::size_t(col)];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, col);
    case Qt::CheckStateRole:
        if (col == colActive)
            return r.Active ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        if (col == colIcon && FImages)
            return FImages->Icon(r.Icon);
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((def.AlignLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        if (col == colFileName || col == colFullFileName)
            return r.FullFileName;
        return QVariant();
    default:
        return QVariant();
    }
}

bool TFileGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != colActive || !IsValidRowIndex(index.row()))
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT checksEdited();
    return true;
}

QVariant TFileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::DisplayRole)
        return ColumnHeaderText(section);
    if (role == Qt::TextAlignmentRole && ValidColumn(section))
        return QVariant::fromValue(Qt::Alignment(
            (Columns[std::size_t(section)].AlignLeft ? Qt::AlignLeft : Qt::AlignHCenter) |
            Qt::AlignVCenter));
    return QVariant();
}

Qt::ItemFlags TFileGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == colActive)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

Qt::DropActions TFileGridModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TFileGridModel::mimeTypes() const
{
    return {RowsMime, QStringLiteral("text/uri-list")};
}

QMimeData *TFileGridModel::mimeData(const QModelIndexList &indexes) const
{
    QVector<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid())
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rows;
    auto *mime = new QMimeData;
    mime->setData(RowsMime, bytes);
    return mime;
}

bool TFileGridModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                     const QModelIndex &) const
{
    return data && (data->hasFormat(RowsMime) || data->hasUrls());
}

bool TFileGridModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent)
{
    if (!data || action == Qt::IgnoreAction)
        return false;
    if (data->hasFormat(RowsMime)) {
        QVector<int> rows;
        QDataStream in(data->data(RowsMime));
        in >> rows;
        int dest = row >= 0 ? row : (parent.isValid() ? parent.row() : RowCount());
        if (MoveRows(rows, dest) < 0)
            return false;
        Q_EMIT rowsDragged();
        return true;
    }
    if (data->hasUrls()) {
        QStringList names;
        for (const QUrl &url : data->urls())
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                names.append(url.toLocalFile());
        if (names.isEmpty())
            return false;
        Q_EMIT filesDropped(names);
        return true;
    }
    return false;
}

void TFileGridModel::HeadersChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
}

// --- Drawing ----------------------------------------------------------------------------------

namespace
{
// Paints each cell with the colours of the rules; the style draws the rest.
class TGridDelegate : public QStyledItemDelegate
{
  public:
    TGridDelegate(TFileGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        const QTableView *view = FGrid->ng();
        const bool focused = view->hasFocus() && view->isActiveWindow();
        const TGridPalette &pal = FGrid->Palette();
        const TCellColors c = CellColors(pal, FGrid->Model().Row(index.row()), index.column(),
                                         selected, focused, int(FGrid->SelectedRows().size()));
        TColor fill = pal.Window;
        if (selected)
            fill = focused ? pal.Selection : pal.InactiveSelection;
        else if (c.HasCell)
            fill = c.Cell;
        opt.backgroundBrush = ToQColor(fill);
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        opt.palette.setColor(QPalette::Text, ToQColor(c.Text));
        opt.font.setBold(c.Bold);
        if (opt.displayAlignment & Qt::AlignLeft)
            opt.rect.adjust(3, 0, 0, 0); // the text inset of the name columns
        painter->fillRect(option.rect, ToQColor(fill));
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        if (c.HasGridLine) {
            painter->save();
            painter->setPen(ToQColor(c.GridLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

  private:
    TFileGrid *FGrid;
};
} // namespace

// The footer row under the grid: one caption per shown column, kept under its header section.
class TGridFooter : public QWidget
{
  public:
    TGridFooter(QTableView *view, QWidget *parent) : QWidget(parent), FView(view)
    {
        setFixedHeight(22);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
        connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { update(); });
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    }
    std::array<QString, GridColumnCount> Texts;
    // Set by the visual style; clNone draws no separators and no border.
    TColor Color = clBtnFace;
    TColor SplitterColor = clNone;
    TColor BorderColor = clNone;
    TColor NumberColor = clNone;

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(Color));
        const QHeaderView *h = FView->horizontalHeader();
        const int x0 = FView->verticalHeader()->isVisible() ? FView->verticalHeader()->width() : 0;
        if (NumberColor != clNone)
            for (int col :
                 {colNo, colActive, colSize, colDuration, colAudioStreamSize, colAudioBitrate})
                if (!h->isSectionHidden(col))
                    p.fillRect(x0 + FView->frameWidth() + h->sectionViewportPosition(col), 0,
                               h->sectionSize(col), height(), ToQColor(NumberColor));
        QFont f = FView->font(); // the grid's own font, as the cells above the sums
        f.setBold(true);
        p.setFont(f);
        for (int col = 0; col < GridColumnCount; ++col) {
            if (h->isSectionHidden(col) || Texts[std::size_t(col)].isEmpty())
                continue;
            const QRect r(x0 + FView->frameWidth() + h->sectionViewportPosition(col), 0,
                          h->sectionSize(col), height());
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, Texts[std::size_t(col)]);
        }
        if (SplitterColor != clNone) {
            p.setPen(ToQColor(SplitterColor));
            for (int col = 0; col < GridColumnCount; ++col)
                if (!h->isSectionHidden(col)) {
                    const int x = x0 + FView->frameWidth() + h->sectionViewportPosition(col) +
                                  h->sectionSize(col) - 1;
                    p.drawLine(x, 1, x, height() - 2);
                }
        }
        if (BorderColor != clNone) {
            p.setPen(ToQColor(BorderColor));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

  private:
    QTableView *FView;
};

// --- The widget -------------------------------------------------------------------------------

TFileGrid::TFileGrid(QWidget *parent) : QWidget(parent)
{
    FModel = new TFileGridModel(this);
    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("ng"));
    FView->setModel(FModel);
    FView->setItemDelegate(new TGridDelegate(this));
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setShowGrid(true);
    FView->setFrameShape(QFrame::NoFrame);
    FView->setWordWrap(false);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setFixedWidth(12); // the row indicator
    QHeaderView *header = FView->horizontalHeader();
    header->setFixedHeight(22);
    // The style's minimum follows the font and lies above the icon column's 24 pixels; a
    // stored width would be widened each time it is set back.
    header->setMinimumSectionSize(12);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    FView->setDragEnabled(true);
    FView->setAcceptDrops(true);
    FView->setDragDropMode(QAbstractItemView::DragDrop);
    FView->setDragDropOverwriteMode(false);
    // A copy as far as the view knows, so it never deletes the dragged rows itself: the model
    // has moved them already.
    FView->setDefaultDropAction(Qt::CopyAction);
    FView->setDropIndicatorShown(true);
    for (int col = 0; col < GridColumnCount; ++col) {
        const TGridColumnDef &def = Columns[std::size_t(col)];
        header->resizeSection(col, def.Width);
        FWidths[std::size_t(col)] = def.Width;
        header->setSectionHidden(col, !def.Visible || def.Tag != 0);
    }
    FFooter = new TGridFooter(FView, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FView);
    layout->addWidget(FFooter);

    FAdder = std::make_unique<TFileAdder>(*FModel, this);

    tmUpdateLastSelectedRow = new TQzpTimer(this);
    tmUpdateLastSelectedRow->SetEnabled(false);
    tmUpdateLastSelectedRow->SetInterval(400);
    tmUpdateLastSelectedRow->SetRepeatCountLimit(1);
    tmUpdateLastSelectedRow->OnTimer = [this](QObject *) { TimerFired(); };

    popColumns = new QMenu(this);
    CreateActions();
    FillColumnsMenu(popColumns);

    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    ngSelectCell(current.column(), current.row());
            });
    connect(FView, &QTableView::clicked, this, [this](const QModelIndex &i) {
        ngCellClick(i);
        Q_EMIT initControlsRequested(); // ngClick
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int col) {
        const QHeaderView *h = FView->horizontalHeader();
        FModel->SortByColumn(col, h->sortIndicatorOrder());
        Q_EMIT initControlsRequested(); // ngAfterSort
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (ValidColumn(col) && size > 0)
            FWidths[std::size_t(col)] = size;
    });
    connect(header, &QHeaderView::customContextMenuRequested, this, &TFileGrid::HeaderContextMenu);
    connect(FModel, &TFileGridModel::checksEdited, this, &TFileGrid::InitControls);
    connect(FModel, &TFileGridModel::rowsDragged, this, &TFileGrid::InitControls);
    connect(FModel, &TFileGridModel::filesDropped, this, [this](const QStringList &names) {
        // Added once the drag has finished, as the drop message is answered first.
        QMetaObject::invokeMethod(
            this, [this, names] { FAdder->AddDropped(names); }, Qt::QueuedConnection);
    });
    FView->installEventFilter(this);
    SetLang();
    EnableActions();
}

TFileGrid::~TFileGrid() = default;

void TFileGrid::CreateActions()
{
    auto make = [this](const char *name, const QKeySequence &key = {}) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    auto rows = [this](auto body) {
        return [this, body] {
            BeginUpdate();
            body();
            EndUpdate();
            InitControls();
        };
    };
    actCheckAll = make("actCheckAll", QKeySequence(Qt::CTRL | Qt::Key_A));
    actUncheckAll = make("actUncheckAll");
    actInvertSelection = make("actInvertSelection", QKeySequence(Qt::CTRL | Qt::Key_I));
    actCheckSelected = make("actCheckSelected");
    actUncheckSelected = make("actUncheckSelected");
    actRemoveChecked = make("actRemoveChecked");
    actClearFileList = make("actClearFileList");
    connect(actCheckAll, &QAction::triggered, this, rows([this] { FModel->CheckAll(true); }));
    connect(actUncheckAll, &QAction::triggered, this, rows([this] { FModel->CheckAll(false); }));
    connect(actInvertSelection, &QAction::triggered, this,
            rows([this] { FModel->InvertChecks(); }));
    connect(actCheckSelected, &QAction::triggered, this,
            rows([this] { FModel->CheckRows(SelectedRows(), true); }));
    connect(actUncheckSelected, &QAction::triggered, this,
            rows([this] { FModel->CheckRows(SelectedRows(), false); }));
    connect(actRemoveChecked, &QAction::triggered, this, [this] {
        if (Adding())
            return;
        BeginUpdate();
        FModel->RemoveChecked();
        EndUpdate();
        InitControls();
        FModel->RenumNg();
    });
    connect(actClearFileList, &QAction::triggered, this, [this] {
        if (Adding())
            return;
        FModel->Clear();
        InitControls();
    });

    for (int col = 0; col < GridColumnCount; ++col) {
        if (Columns[std::size_t(col)].Tag != 0 || col == colActive)
            continue;
        const QString base = QLatin1String(Columns[std::size_t(col)].Name).mid(3);
        auto *a = new QAction(this);
        a->setObjectName(QStringLiteral("actCol") + base + QStringLiteral("Visible"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, col] {
            SetColumnVisible(col, !IsColumnVisible(col));
            Q_EMIT initControlsRequested();
            Q_EMIT columnVisibilityChanged(); // the options window follows
        });
        FColActions[std::size_t(col)] = a;
    }
}

QAction *TFileGrid::ColVisibleAction(int col) const
{
    return ValidColumn(col) ? FColActions[std::size_t(col)] : nullptr;
}

void TFileGrid::FillColumnsMenu(QMenu *menu)
{
    for (int col : ColumnsMenuOrder) {
        if (col < 0)
            menu->addSeparator();
        else
            menu->addAction(FColActions[std::size_t(col)]);
    }
    connect(menu, &QMenu::aboutToShow, this, [this] { InitColVisibleActions(); });
}

void TFileGrid::InitColVisibleActions(bool updatingControls)
{
    if (updatingControls)
        return;
    for (int col = 0; col < GridColumnCount; ++col)
        if (QAction *a = FColActions[std::size_t(col)])
            a->setChecked(IsColumnVisible(col));
}

void TFileGrid::SetLang()
{
    const TMainModuleStrings &s = AppStrings.Main;
    auto caption = [](QAction *a, const QString &text) {
        a->setText(text);
        a->setToolTip(text);
    };
    caption(actCheckAll, s.actCheckAll);
    caption(actUncheckAll, s.actUncheckAll);
    caption(actInvertSelection, s.actInvertSelection);
    caption(actCheckSelected, s.actCheckSelected);
    caption(actUncheckSelected, s.actUncheckSelected);
    caption(actRemoveChecked, s.actRemoveChecked);
    caption(actClearFileList, s.actClearFileList);
    for (int col = 0; col < GridColumnCount; ++col)
        if (QAction *a = FColActions[std::size_t(col)])
            a->setText(s.*Columns[std::size_t(col)].Key);
    FModel->HeadersChanged();
}

void TFileGrid::SetPalette(const TGridPalette &palette)
{
    FPalette = palette;
    FView->viewport()->update();
}

void TFileGrid::SetFooterColors(TColor color, TColor splitter, TColor border)
{
    FFooter->Color = color;
    FFooter->SplitterColor = splitter;
    FFooter->BorderColor = border;
    FFooter->update();
}

void TFileGrid::SetNumberFooterColor(TColor color)
{
    FFooter->NumberColor = color;
    FFooter->update();
}

bool TFileGrid::IsColumnVisible(int col) const
{
    return ValidColumn(col) && !FView->horizontalHeader()->isSectionHidden(col);
}

void TFileGrid::SetColumnVisible(int col, bool visible)
{
    if (!ValidColumn(col) || Columns[std::size_t(col)].Tag != 0)
        return;
    FView->horizontalHeader()->setSectionHidden(col, !visible);
    FFooter->update();
}

bool TFileGrid::FooterVisible() const
{
    return !FFooter->isHidden();
}

void TFileGrid::SetFooterVisible(bool visible)
{
    FFooter->setHidden(!visible);
}

bool TFileGrid::AllowRowMoving() const
{
    return FView->dragEnabled();
}

void TFileGrid::SetAllowRowMoving(bool allow)
{
    FView->setDragEnabled(allow);
}

bool TFileGrid::AllowColumnMoving() const
{
    return FView->horizontalHeader()->sectionsMovable();
}

void TFileGrid::SetAllowColumnMoving(bool allow)
{
    FView->horizontalHeader()->setSectionsMovable(allow);
}

bool TFileGrid::GridLines() const
{
    return FView->showGrid();
}

void TFileGrid::SetGridLines(bool show)
{
    FView->setShowGrid(show);
}

bool TFileGrid::RowIndicator() const
{
    return !FView->verticalHeader()->isHidden();
}

void TFileGrid::SetRowIndicator(bool show)
{
    FView->verticalHeader()->setHidden(!show);
}

void TFileGrid::ngGetColumnInfo(int col, TColumnInfo &ci) const
{
    if (!ValidColumn(col))
        return;
    const QHeaderView *h = FView->horizontalHeader();
    ci.Name = QLatin1String(Columns[std::size_t(col)].Name);
    ci.Index = col;
    ci.Position = h->visualIndex(col);
    ci.Tag = Columns[std::size_t(col)].Tag;
    ci.TagString.clear();
    ci.Visible = !h->isSectionHidden(col);
    ci.Width = FWidths[std::size_t(col)];
}

QString TFileGrid::ngColumnToIniStr(int col) const
{
    TColumnInfo ci;
    ngGetColumnInfo(col, ci);
    return ColumnInfoToIniStr(ci);
}

void TFileGrid::ngSetColumnInfo(int col, const TColumnInfo &ci)
{
    if (!ValidColumn(col) || Columns[std::size_t(col)].Tag != 0)
        return;
    QHeaderView *h = FView->horizontalHeader();
    if (ci.Position >= 0 && ci.Position < GridColumnCount)
        h->moveSection(h->visualIndex(col), ci.Position);
    if (ci.Width > 0) {
        FWidths[std::size_t(col)] = ci.Width;
        const bool hidden = h->isSectionHidden(col);
        h->setSectionHidden(col, false);
        h->resizeSection(col, ci.Width);
        h->setSectionHidden(col, hidden);
    }
    SetColumnVisible(col, ci.Visible);
}

QVector<int> TFileGrid::SelectedRows() const
{
    QVector<int> rows;
    for (const QModelIndex &i : FView->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFileGrid::GetGridInfo(TGridInfo &GridInfo) const
{
    GridInfo = TGridInfo();
    GridInfo.Rows = FModel->RowCount();
    const QVector<int> selected = SelectedRows();
    GridInfo.Selected = int(selected.size());
    GridInfo.Checked = FModel->GetNgCheckedCount();
    GridInfo.Unchecked = GridInfo.Rows - GridInfo.Checked;
    for (int r : selected) {
        if (FModel->IsChecked(r))
            ++GridInfo.SelectedChecked;
        else
            ++GridInfo.SelectedUnchecked;
    }
}

QString TFileGrid::FooterText(int col) const
{
    return ValidColumn(col) ? FFooter->Texts[std::size_t(col)] : QString();
}

void TFileGrid::ClearFooter()
{
    for (int col : {int(colNo), int(colActive), int(colSize), int(colDuration),
                    int(colAudioStreamSize), int(colAudioBitrate)})
        FFooter->Texts[std::size_t(col)].clear();
    FFooter->update();
}

void TFileGrid::CalcFooter()
{
    ClearFooter();
    FFooter->Texts = CalcFooterTexts(*FModel, FModel->GetNgCheckedCount());
    FFooter->update();
}

void TFileGrid::EnableActions()
{
    TGridInfo gi;
    GetGridInfo(gi);
    const int R = gi.Rows, C = gi.Checked;
    const bool adding = Adding();
    actClearFileList->setEnabled(R > 0 && !adding);
    actInvertSelection->setEnabled(R > 0);
    actUncheckSelected->setEnabled(gi.SelectedChecked > 0);
    actCheckSelected->setEnabled(gi.SelectedUnchecked > 0);
    actCheckAll->setEnabled(R > 0 && C < R);
    actUncheckAll->setEnabled(R > 0 && C > 0);
    actRemoveChecked->setEnabled(C > 0 && !adding);
}

void TFileGrid::InitControls()
{
    EnableActions();
    CalcFooter();
    Q_EMIT initControlsRequested();
}

void TFileGrid::BeginUpdate()
{
    if (FUpdateLevel++ == 0)
        FView->setUpdatesEnabled(false);
}

void TFileGrid::EndUpdate()
{
    if (FUpdateLevel > 0 && --FUpdateLevel == 0) {
        FView->setUpdatesEnabled(true);
        FView->viewport()->update();
    }
}

void TFileGrid::ScrollToLastRow()
{
    if (FModel->RowCount() > 0)
        FView->scrollTo(FModel->index(FModel->RowCount() - 1, 0));
}

void TFileGrid::UpdateInitialFolders(const QString &dir)
{
    Q_EMIT initialFolderChanged(dir);
}

void TFileGrid::ShowMessage(const QString &text)
{
    WarnBox(text, AppTitleText(), window());
}

void TFileGrid::ngSelectCell(int, int row)
{
    LastSelectedRow = row;
    tmUpdateLastSelectedRow->Restart(); // each selection pushes the refresh further
}

void TFileGrid::TimerFired()
{
    if (FModel->IsValidRowIndex(LastSelectedRow))
        Q_EMIT updateRowFileInfo(LastSelectedRow);
}

void TFileGrid::ngCellClick(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != colIcon || !FModel->IsValidRowIndex(index.row()) ||
        !AppParams.OpenFileAfterIconClick)
        return;
    const QString path = FModel->GetNgFullFileName(index.row());
    if (QFileInfo(path).isFile())
        platform::OpenPath(path);
}

void TFileGrid::HeaderContextMenu(const QPoint &pos)
{
    popColumns->popup(FView->horizontalHeader()->mapToGlobal(pos));
}

bool TFileGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FView) {
        switch (event->type()) {
        case QEvent::KeyRelease:
            Q_EMIT initControlsRequested();
            break; // ngKeyUp
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            FView->viewport()->update();
            break; // selection colours
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvara
