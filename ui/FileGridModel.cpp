/*
 * A Qt table model over the file rows. CellText formats each column, and CalcFooterTexts sums the
 * checked rows for the footer. The model keeps row numbers, the checked count and several path
 * indexes in step on each add and remove. These indexes are exact paths with counts, case-folded
 * paths, case-folded file names and inodes; IsFileOnList uses them to find a file that is already
 * listed. Moves and sorts both reorder through ApplyOrder with layout signals, so selections
 * follow their rows. Drops either move the grid's own rows or hand file names on through
 * filesDropped.
 */
#include "ui/FileGridModel.h"

#include "engine/AppStrings.h"
#include "foundation/Conversion.h"
#include "foundation/Math.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"
#include "ui/AddFilesDialogs.h"
#include "ui/FileGridDrop.h"
#include "ui/FileGridSort.h"
#include "ui/FileIcons.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace kelvara
{

namespace
{
// Eight blanks set chapter rows' names in under their file's row.
const QString ChapterIndent = QStringLiteral("        ");
const auto &ModelColumns = GridColumns();
} // namespace

// --- Cells ------------------------------------------------------------------------------------

QString CellText(const TFileRow &row, int col)
{
    const bool chapter = row.FileType == 1;
    auto positive = [](qint64 v) { return v > 0 ? Int64ToStrSep(v, u' ') : QString(); };
    auto size = [](qint64 v) {
        return v > 0 ? FileSizeToStr(v, QStringLiteral(" bytes")) : QString();
    };
    // Zero is shown here, so a chapter starting at 0 ms reads as a time; only negative values stay
    // blank.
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
        // Unlike chapter times, a zero duration stays blank.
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
        // The raw number; 1 is the chapter row type tested above.
        return QString::number(row.FileType);
    default:
        return QString();
    }
}

std::array<QString, GridColumnCount> CalcFooterTexts(const IFileRows &rows, int checkedCount)
{
    std::array<QString, GridColumnCount> t;
    const int n = rows.RowCount();
    // An empty list leaves every footer caption empty, including the counts.
    if (n == 0)
        return t;
    // The number column counts all rows; the check column shows the caller's checked count; the
    // sums below take only active rows.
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
    // The mean of the positive bitrates of active rows only. For example, 128 and 256 give 192.00,
    // with the point swapped for the locale's decimal separator.
    if (bitrateCount > 0 && bitrates > 0) {
        // The label is shown as it is: a translated text never turns into a number format.
        QString avg = QString::number(bitrates / bitrateCount, 'f', 2);
        avg.replace(u'.', DecimalSeparatorChar());
        t[colAudioBitrate] = AppStrings.Main.AverageShort + QStringLiteral("  ") + avg;
    }
    return t;
}

// --- The model --------------------------------------------------------------------------------

TFileGridModel::TFileGridModel(QObject *parent) : QAbstractTableModel(parent) {}

const TFileRow &TFileGridModel::Row(int index) const
{
    // Out-of-range indexes get a static empty row, so callers read blank fields instead of
    // indexing past FRows.
    static const TFileRow empty;
    return IsValidRowIndex(index) ? FRows[index] : empty;
}

void TFileGridModel::SetStatus(int index, const QString &status)
{
    if (!IsValidRowIndex(index))
        return;
    FRows[index].Status = status;
    // Only the status cell is refreshed.
    const QModelIndex i = this->index(index, colStatus);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
}

bool TFileGridModel::IsFileOnList(const QString &fName) const
{
    // The checks go from cheapest to costliest: the exact path, then the same inode confirmed by
    // SameEntry, then a case-folded path confirmed by FSame, then a same-named regular file.
    if (FPaths.contains(fName))
        return true;
    // If the name's facts cannot be read, the inode check is skipped and the name checks still
    // run.
    if (const auto facts = platform::ReadFileFacts(fName)) {
        const auto [first, last] = FByInode.equal_range(facts->id.inode);
        for (auto it = first; it != last; ++it)
            if (const auto row = platform::ReadFileFacts(*it);
                row && platform::SameEntry(*row, *facts))
                return true;
    }
    const auto [first, last] = FByFolded.equal_range(fName.toCaseFolded());
    for (auto it = first; it != last; ++it)
        if (FSame.Same(*it, fName))
            return true;
    const auto facts = platform::ReadFileFacts(fName);
    if (!facts || !facts->regular)
        return false;
    const QFileInfo file(fName);
    const auto [firstNamed, lastNamed] = FByName.equal_range(file.fileName().toCaseFolded());
    for (auto it = firstNamed; it != lastNamed; ++it) {
        // Only a pair that could be one file: a mirror may keep times to the second only.
        const auto row = platform::ReadFileFacts(*it);
        // Candidates must match in size and in whole seconds of last write before the slower
        // folder and file checks run.
        if (!row || row->size != facts->size || row->lastWrite.seconds != facts->lastWrite.seconds)
            continue;
        if (FSame.AskFolders(QFileInfo(*it).absolutePath(), file.absolutePath()) &&
            FSame.Same(*it, fName))
            return true;
    }
    return false;
}

// FPaths counts the rows sharing a path. Only the first row enters the secondary indexes, and
// RemovePath takes them out only when the count drops to zero.
void TFileGridModel::AddPath(const TFileRow &row)
{
    const QString path = JoinPath(row.Directory, row.FileName);
    if (++FPaths[path] > 1)
        return;
    FByFolded.insert(path.toCaseFolded(), path);
    FByName.insert(QFileInfo(path).fileName().toCaseFolded(), path);
    if (const auto facts = platform::ReadFileFacts(path)) {
        FByInode.insert(facts->id.inode, path);
        // Remembers the inode so that removal need not read the file again; the file may be gone
        // by then.
        FInodeOf.insert(path, facts->id.inode);
    }
}

void TFileGridModel::RemovePath(const TFileRow &row)
{
    const QString path = JoinPath(row.Directory, row.FileName);
    const auto it = FPaths.find(path);
    // Other rows still hold this path, so its index entries stay.
    if (it == FPaths.end() || --it.value() > 0)
        return;
    FPaths.erase(it);
    FByFolded.remove(path.toCaseFolded(), path);
    FByName.remove(QFileInfo(path).fileName().toCaseFolded(), path);
    if (const auto inode = FInodeOf.constFind(path); inode != FInodeOf.constEnd()) {
        FByInode.remove(*inode, path);
        FInodeOf.erase(inode);
    }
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
    // beginInsertRows must come before the rows are appended, so that views see the old count
    // first.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (TFileRow r : rows) {
        // RowCount grows with each append, so with 10 rows the new ones are numbered 11, 12 and so
        // on.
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

// Numbers follow the current positions after a move or sort; only the number column is repainted.
void TFileGridModel::RenumNg()
{
    for (int i = 0; i < RowCount(); ++i)
        FRows[i].No = i + 1;
    if (RowCount() > 0)
        Q_EMIT dataChanged(index(0, colNo), index(RowCount() - 1, colNo), {Qt::DisplayRole});
}

void TFileGridModel::SetChecked(int row, bool checked)
{
    // An unchanged or invalid row returns early, so FCheckedCount is never counted twice.
    if (!IsValidRowIndex(row) || FRows[row].Active == checked)
        return;
    FRows[row].Active = checked;
    FCheckedCount += checked ? 1 : -1;
    // The whole row is repainted, not just the box, because the row's colours depend on its check.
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
    // Inverting swaps checked and unchecked: 3 of 10 checked becomes 7.
    FCheckedCount = RowCount() - FCheckedCount;
    if (RowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(RowCount() - 1, GridColumnCount - 1));
}

void TFileGridModel::CheckRows(const QVector<int> &rows, bool checked)
{
    // Each row goes through SetChecked, so invalid indexes are skipped and each change sends its
    // own signal.
    for (int r : rows)
        SetChecked(r, checked);
}

void TFileGridModel::RemoveChecked()
{
    if (FCheckedCount == 0)
        return;
    // When every row is checked, one model reset replaces the row-by-row removals.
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
        // Extends the run backwards while the rows stay checked. For checks [F,T,T,F,T,F], rows 4
        // and then 1..2 are removed, in two calls.
        while (first > 0 && FRows[first - 1].Active)
            --first;
        beginRemoveRows(QModelIndex(), first, i);
        for (int k = first; k <= i; ++k)
            RemovePath(FRows[k]);
        FRows.remove(first, i - first + 1);
        endRemoveRows();
        // Working from the end keeps the indexes of the rows not yet visited valid.
        i = first - 1;
    }
    // Recounted from the rows that remain.
    RecountChecked();
}

void TFileGridModel::Clear()
{
    beginResetModel();
    FRows.clear();
    FPaths.clear();
    FByInode.clear();
    FInodeOf.clear();
    FByFolded.clear();
    FByName.clear();
    // FSame is reset with the path indexes, so no earlier result outlives the list.
    FSame.Clear();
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
    // The inverse permutation, for old row to new position. For example, order {2,0,1} gives newOf
    // {1,2,0}. This needs each row index in order exactly once.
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
    int firstNew = -1;
    // Returns the new index of the first moved row, or -1 when nothing moved.
    const std::vector<int> order = MovedRowsOrder(std::move(rows), dest, RowCount(), firstNew);
    if (order.empty())
        return -1;
    // A layout change rather than remove and insert, so selections and the current cell follow
    // their rows through the persistent indexes.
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
    // Fewer than two rows cannot change order.
    if (!ValidColumn(col) || RowCount() < 2)
        return;
    ApplyOrder(
        *this, FRows, GridSortOrder(FRows, col, order),
        [this] { Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint); },
        [this] { Q_EMIT layoutChanged({}, VerticalSortHint); },
        [this](const QModelIndexList &from, const QModelIndexList &to) {
            changePersistentIndexList(from, to);
        },
        persistentIndexList());
}

int TFileGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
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
    const TGridColumnDef &def = ModelColumns[std::size_t(col)];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, col);
    case Qt::CheckStateRole:
        if (col == colActive)
            return r.Active ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        // Without an image list, the icon column shows nothing.
        if (col == colIcon && FImages)
            return FImages->Icon(r.Icon);
        return QVariant();
    case Qt::TextAlignmentRole:
        // The alignment comes from the column's definition, left or centred, always vertically
        // centred.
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
    // Only the check box in the active column is editable; every other edit is refused.
    if (role != Qt::CheckStateRole || index.column() != colActive || !IsValidRowIndex(index.row()))
        return false;
    // Anything but Qt::Checked, a partial state included, unchecks the row.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    // Sent only for edits through the view, not for SetChecked, CheckAll or the other calls made
    // in code.
    Q_EMIT checksEdited();
    return true;
}

QVariant TFileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical header sections show no text.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::DisplayRole)
        return ColumnHeaderText(section);
    if (role == Qt::TextAlignmentRole && ValidColumn(section))
        return QVariant::fromValue(Qt::Alignment(
            (ModelColumns[std::size_t(section)].AlignLeft ? Qt::AlignLeft : Qt::AlignHCenter) |
            Qt::AlignVCenter));
    return QVariant();
}

Qt::ItemFlags TFileGridModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space between and below rows; enabling drops there lets a
    // drop append or insert.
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
    // Move is offered for own-row drags, but the view's default action is copy, so the view never
    // removes rows itself.
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TFileGridModel::mimeTypes() const
{
    return GridDropMimeTypes();
}

QMimeData *TFileGridModel::mimeData(const QModelIndexList &indexes) const
{
    return GridRowsMimeData(indexes);
}

bool TFileGridModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                     const QModelIndex &) const
{
    return CanDropOnGrid(data);
}

bool TFileGridModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent)
{
    if (!data || action == Qt::IgnoreAction)
        return false;
    // The grid's own rows are moved in place; the destination comes from the row dropped before or
    // on.
    if (HoldsGridRows(data)) {
        const int dest = GridDropDestination(row, parent.isValid() ? parent.row() : -1, RowCount());
        if (MoveRows(DraggedGridRows(data), dest) < 0)
            return false;
        Q_EMIT rowsDragged();
        return true;
    }
    const QStringList names = DroppedNames(data);
    // A drop with no usable names is refused, so the source sees it fail.
    if (names.isEmpty())
        return false;
    // The files are not added here; AddDroppedFilesQueued connects this signal to the adder.
    Q_EMIT filesDropped(names);
    return true;
}

void TFileGridModel::HeadersChanged()
{
    // All 31 captions are read again, for instance after the string table changes.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
}

} // namespace kelvara
