#include "ui/FileGrid.h"

#include "components/Canvas.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/Progress.h"
#include "foundation/Colors.h"
#include "foundation/Conversion.h"
#include "foundation/Dialogs.h"
#include "foundation/Math.h"
#include "foundation/Strings.h"
#include "platform/Shell.h"
#include "ui/AccessLetters.h"
#include "ui/AddFilesDialogs.h"
#include "ui/FileGridDelegate.h"
#include "ui/FileGridDrop.h"
#include "ui/FileGridFooter.h"
#include "ui/FileGridHeader.h"
#include "ui/FileGridSort.h"
#include "ui/FileIcons.h"
#include "ui/FocusFrame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace kelvara
{

namespace
{
const QString ChapterIndent = QStringLiteral("        ");
const auto &ColumnDefs = GridColumns();
} // namespace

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
        c.Text = gridFocused ? palette.SelectionText : palette.InactiveSelectionText;
    } else if (!row.Active) {
        c.HasCell = true;
        c.Cell = palette.Unchecked;
        c.Text = palette.Dark ? RGBToColor(130, 130, 130) : ColorToRGB(clInactiveCaptionText);
    } else {
        c.Text = palette.Font;
    }
    c.Bold = ValidColumn(col) && ColumnDefs[std::size_t(col)].Bold && row.FileType != 1;
    return c;
}

QString RowInfoCaption(const QString &fullFileName)
{
    return AppTitleText() + QStringLiteral(" - ") + fullFileName;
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
    if (FPaths.contains(fName))
        return true;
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
        if (!row || row->size != facts->size || row->lastWrite.seconds != facts->lastWrite.seconds)
            continue;
        if (FSame.AskFolders(QFileInfo(*it).absolutePath(), file.absolutePath()) &&
            FSame.Same(*it, fName))
            return true;
    }
    return false;
}

void TFileGridModel::AddPath(const TFileRow &row)
{
    const QString path = JoinPath(row.Directory, row.FileName);
    if (++FPaths[path] > 1)
        return;
    FByFolded.insert(path.toCaseFolded(), path);
    FByName.insert(QFileInfo(path).fileName().toCaseFolded(), path);
    if (const auto facts = platform::ReadFileFacts(path)) {
        FByInode.insert(facts->id.inode, path);
        FInodeOf.insert(path, facts->id.inode);
    }
}

void TFileGridModel::RemovePath(const TFileRow &row)
{
    const QString path = JoinPath(row.Directory, row.FileName);
    const auto it = FPaths.find(path);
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
    FByInode.clear();
    FInodeOf.clear();
    FByFolded.clear();
    FByName.clear();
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
    const std::vector<int> order = MovedRowsOrder(std::move(rows), dest, RowCount(), firstNew);
    if (order.empty())
        return -1;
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
    const TGridColumnDef &def = ColumnDefs[std::size_t(col)];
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
            (ColumnDefs[std::size_t(section)].AlignLeft ? Qt::AlignLeft : Qt::AlignHCenter) |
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
    if (HoldsGridRows(data)) {
        const int dest = GridDropDestination(row, parent.isValid() ? parent.row() : -1, RowCount());
        if (MoveRows(DraggedGridRows(data), dest) < 0)
            return false;
        Q_EMIT rowsDragged();
        return true;
    }
    const QStringList names = DroppedNames(data);
    if (names.isEmpty())
        return false;
    Q_EMIT filesDropped(names);
    return true;
}

void TFileGridModel::HeadersChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
}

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
    FView->setIconSize(QSize(GridIconSize, GridIconSize));
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the window's other controls; the arrows move in the grid.
    FView->setTabKeyNavigation(false);
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setFixedWidth(12); // the row indicator
    auto *header = new TGridHeader(FView);
    FView->setHorizontalHeader(header);
    header->ShowSortMark();
    SetUpGridDragAndDrop(FView);
    for (int col = 0; col < GridColumnCount; ++col) {
        const TGridColumnDef &def = ColumnDefs[std::size_t(col)];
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
    KeepAccessLetters(popColumns);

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
    AddDroppedFilesQueued(*FModel, *FAdder, this);
    FView->installEventFilter(this);
    // The grid has the focus from the start, when no row is chosen yet to show it.
    KeepFocusFrame(FView);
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
        if (ColumnDefs[std::size_t(col)].Tag != 0 || col == colActive)
            continue;
        const QString base = QLatin1String(ColumnDefs[std::size_t(col)].Name).mid(3);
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
    for (int col : ColumnsMenuOrder()) {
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
            a->setText(s.*ColumnDefs[std::size_t(col)].Key);
    FModel->HeadersChanged();
}

void TFileGrid::SetImageList(const TImageList *images)
{
    FModel->SetImageList(images);
    FView->viewport()->update();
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
    if (!ValidColumn(col) || ColumnDefs[std::size_t(col)].Tag != 0)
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
    ci.Name = QLatin1String(ColumnDefs[std::size_t(col)].Name);
    ci.Index = col;
    ci.Position = h->visualIndex(col);
    ci.Tag = ColumnDefs[std::size_t(col)].Tag;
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
    if (!ValidColumn(col) || ColumnDefs[std::size_t(col)].Tag != 0)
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
        case QEvent::KeyPress: {
            // Space toggles the box of the row the keyboard stands on, whichever cell it is in.
            const auto *key = static_cast<QKeyEvent *>(event);
            const QModelIndex current = FView->currentIndex();
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
                current.isValid() && FModel->IsValidRowIndex(current.row())) {
                const QModelIndex box = FModel->index(current.row(), colActive);
                FModel->setData(box, FModel->Row(current.row()).Active ? Qt::Unchecked : Qt::Checked,
                                Qt::CheckStateRole);
                return true;
            }
            break;
        }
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
