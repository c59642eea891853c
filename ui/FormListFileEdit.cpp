/*
 * Keeps the output-folder list in three layers. Free functions build, filter and extend plain row
 * vectors; a table model holds one such vector and reports each change to views; a modal window
 * drives the model through its grid, toolbar and context menu. Loading passes the stored records
 * through LoadGridRows into the model, and saving passes the model's rows back out through
 * SaveGridRows. Every model change raises rowsChanged, which, with selection changes, reruns
 * InitControls to enable the remove and select actions. The model reorders rows itself from its
 * own drags, while dropped folder URLs come back to the window through pathsDropped.
 */
#include "ui/FormListFileEdit.h"

#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/PROCS.h"
#include "foundation/BrowseForFolder.h"
#include "foundation/Dialogs.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"
#include "ui/CaptionSetters.h"
#include "ui/SkinManager.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvara
{

// --- The rules -----------------------------------------------------------------------------

int AppendListEditRow(TListEditRows &Rows, bool Active, const QString &Folder)
{
    // No is the count after the append, so the first row gets 1; it is stored rather than derived,
    // so it stays with the row when rows are moved or removed.
    Rows.append({int(Rows.size()) + 1, {Active, Folder}});
    return int(Rows.size()) - 1;
}

TListEditRows LoadGridRows(const QVector<TListFileRec> &Arr, const QString &CurrentValue)
{
    TListEditRows rows;
    // One extra slot for the CurrentValue row that may be appended.
    rows.reserve(Arr.size() + 1);
    for (const TListFileRec &rec : Arr)
        AppendListEditRow(rows, rec.Active, rec.ItemValue);
    if (CurrentValue.isEmpty())
        return rows;
    // Both sides gain one trailing delimiter, so "/out" and "/out/" count as the same folder; the
    // appended row keeps the delimiter.
    const QString current = IncludeTrailingPathDelimiter(CurrentValue);
    const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&current](const auto &row) {
        return IncludeTrailingPathDelimiter(row.Rec.ItemValue) == current;
    });
    if (!listed)
        AppendListEditRow(rows, true, current);
    return rows;
}

QVector<TListFileRec> SaveGridRows(const TListEditRows &Rows)
{
    QVector<TListFileRec> arr;
    // Rows whose folder is empty, such as a new row never typed into, are dropped; the active flag
    // plays no part.
    for (const TListEditRow &row : Rows)
        if (!row.Rec.ItemValue.isEmpty())
            arr.append(row.Rec);
    return arr;
}

bool AddDirectoryToRows(TListEditRows &Rows, const QString &Dir)
{
    // The trimmed name is both compared and stored, so "/data/." goes in as "/data".
    const QString dir = ExcludeTrailingDotAndDelimiter(Dir);
    if (dir.isEmpty())
        return false;
    for (const TListEditRow &row : Rows)
        if (ExcludeTrailingDotAndDelimiter(row.Rec.ItemValue) == dir)
            return false;
    AppendListEditRow(Rows, true, dir);
    return true;
}

TListEditEnabling ListEditEnabling(int RowCount, int SelectedCount)
{
    // Remove and unselect need a selection, and select-all needs a row left unselected: 3 rows
    // with 0 selected give {false, true, false}, and with 3 selected give {true, false, true}.
    return {SelectedCount > 0, SelectedCount<RowCount, SelectedCount> 0 && RowCount > 0};
}

QStringList DroppedFolders(const QList<QUrl> &Urls)
{
    QStringList folders;
    for (const QUrl &url : Urls) {
        // Remote URLs have no local path to test, so they are skipped before any file-system
        // probe.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Files and paths that do not exist fail the directory probe and are left out.
        if (!path.isEmpty() && platform::ProbePath(path) == platform::PathState::Directory)
            folders.append(path);
    }
    return folders;
}

// --- The model -----------------------------------------------------------------------------

namespace
{

// The drag format that carries a serialized list of row indexes; it is honoured only for this
// model's own drag.
const QString DirRowsMime = QStringLiteral("application/x-kelvara-dirlist-rows");

// The active column's header: a check mark, drawn here so no image file is needed.
const QIcon &CheckHeaderIcon()
{
    // Built once, on the first call, and shared by every later header query.
    static const QIcon icon = [] {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A light edge under a mid-tone ink keeps the mark readable on dark headers too.
        for (const auto &[colour, width] :
             {std::pair{QColor(255, 255, 255, 160), 4.0}, std::pair{QColor(40, 110, 40), 2.2}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
        }
        p.end();
        return QIcon(QPixmap::fromImage(img));
    }();
    return icon;
}

// Sorts, removes duplicates and drops indexes outside 0..count-1, so callers can pass raw
// selections: {5, 2, 2, -1} with count 4 becomes {-1, 2, 5} after sort and unique, then {2}.
QVector<int> UniqueValidRows(QVector<int> rows, int count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }),
        rows.end());
    return rows;
}

// The grid view, able to end an edit in progress with its text kept.
class TListEditView : public QTableView
{
  public:
    using QTableView::QTableView;
    void CommitEdit()
    {
        // Outside an edit there is no editor to commit, so nothing is done.
        if (state() != EditingState)
            return;
        if (QWidget *editor = indexWidget(currentIndex())) {
            // commitData writes the editor's text into the model through setData; closing the
            // editor alone would discard that text.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

} // namespace

TListFileEditModel::TListFileEditModel(QObject *Parent) : QAbstractTableModel(Parent)
{
    // Four of the model's own notifications are folded into rowsChanged. Layout changes are not
    // among them, which is why MoveRowList emits rowsChanged itself.
    connect(this, &QAbstractItemModel::dataChanged, this, &TListFileEditModel::rowsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &TListFileEditModel::rowsChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &TListFileEditModel::rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TListFileEditModel::rowsChanged);
}

void TListFileEditModel::SetRows(const TListEditRows &Rows)
{
    // A reset, so views also drop their selection and current index along with the old rows.
    beginResetModel();
    FRows = Rows;
    endResetModel();
}

int TListFileEditModel::AppendRow(const QString &Folder)
{
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    AppendListEditRow(FRows, true, Folder);
    endInsertRows();
    return row;
}

bool TListFileEditModel::AddDirectory(const QString &Dir)
{
    // Works on a copy, so a duplicate or empty name leaves the rows untouched and emits no insert
    // signals; on success the copy has gained exactly one row at the old end, the index announced
    // below.
    TListEditRows rows = FRows;
    if (!AddDirectoryToRows(rows, Dir))
        return false;
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    FRows = std::move(rows);
    endInsertRows();
    return true;
}

void TListFileEditModel::RemoveRowList(QVector<int> Rows)
{
    Rows = UniqueValidRows(std::move(Rows), int(FRows.size()));
    // Removal runs from the highest index down, so each removal leaves the lower indexes still to
    // go in place: {4, 1, 4} removes row 4, then row 1.
    for (auto it = Rows.crbegin(); it != Rows.crend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        FRows.removeAt(*it);
        endRemoveRows();
    }
}

int TListFileEditModel::MoveRowList(QVector<int> Rows, int Dest)
{
    Rows = UniqueValidRows(std::move(Rows), int(FRows.size()));
    if (Rows.isEmpty())
        return -1;
    // Dest may equal the row count, which means after the last row.
    Dest = std::clamp(Dest, 0, int(FRows.size()));
    TListEditRows moved, rest;
    int restBeforeDest = 0;
    // Splits the rows into the moved ones and the rest, each in grid order, and counts the rest
    // that lie before Dest. With five rows, Rows {1, 3} and Dest 3: moved holds rows 1 and 3, and
    // rest holds 0, 2 and 4, of which 0 and 2 lie before Dest.
    for (int i = 0; i < FRows.size(); ++i) {
        if (std::binary_search(Rows.cbegin(), Rows.cend(), i)) {
            moved.append(FRows[i]);
        } else {
            rest.append(FRows[i]);
            if (i < Dest)
                ++restBeforeDest;
        }
    }
    Q_EMIT layoutAboutToBeChanged();
    // The rest before Dest, then the moved block, then the remaining rest: the example gives 0, 2,
    // 1, 3, 4 and returns 2, the moved block's first index.
    FRows = rest.mid(0, restBeforeDest) + moved + rest.mid(restBeforeDest);
    Q_EMIT layoutChanged();
    Q_EMIT rowsChanged();
    return restBeforeDest;
}

void TListFileEditModel::HeadersChanged()
{
    // Only the captions change, so the whole horizontal header is refreshed without touching the
    // rows.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ListEditColumnCount - 1);
}

int TListFileEditModel::rowCount(const QModelIndex &Parent) const
{
    // A flat table: any valid parent has no children.
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TListFileEditModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ListEditColumnCount;
}

QVariant TListFileEditModel::data(const QModelIndex &Index, int Role) const
{
    // Rows past the end answer an empty value rather than reading outside the vector.
    if (!Index.isValid() || Index.row() >= FRows.size())
        return {};
    const TListEditRow &row = FRows[Index.row()];
    switch (Index.column()) {
    case lecNo:
        if (Role == Qt::DisplayRole)
            return row.No;
        if (Role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case lecActive:
        if (Role == Qt::CheckStateRole)
            return row.Rec.Active ? Qt::Checked : Qt::Unchecked;
        break;
    case lecItemValue:
        if (Role == Qt::DisplayRole || Role == Qt::EditRole)
            return row.Rec.ItemValue;
        break;
    default:
        break;
    }
    return {};
}

bool TListFileEditModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    if (!Index.isValid() || Index.row() >= FRows.size())
        return false;
    TListEditRow &row = FRows[Index.row()];
    if (Index.column() == lecActive && Role == Qt::CheckStateRole) {
        // Any check state other than Checked, partial included, clears the flag.
        row.Rec.Active = Value.toInt() == Qt::Checked;
    } else if (Index.column() == lecItemValue && Role == Qt::EditRole) {
        row.Rec.ItemValue = Value.toString();
    } else {
        // Other columns or roles are refused and emit no dataChanged.
        return false;
    }
    // The constructor forwards dataChanged to rowsChanged, so each edit reruns the window's
    // enabling.
    Q_EMIT dataChanged(Index, Index);
    return true;
}

QVariant TListFileEditModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal)
        return {};
    const TDirectoryListModuleStrings &s = AppStrings.DirectoryList;
    if (Role == Qt::DisplayRole) {
        if (Section == lecNo)
            return s.colNo;
        if (Section == lecItemValue)
            return s.colDirectory;
        return {}; // the active column shows its glyph only
    }
    if (Role == Qt::DecorationRole && Section == lecActive)
        return CheckHeaderIcon();
    if (Role == Qt::TextAlignmentRole)
        return int(Section == lecItemValue ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TListFileEditModel::flags(const QModelIndex &Index) const
{
    // The invalid index stands for the area outside the rows; making it drop-enabled lets a drop
    // below the last row reach the model. The cells are not drop-enabled, so the view places a
    // drop between rows rather than onto one.
    if (!Index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (Index.column() == lecActive)
        f |= Qt::ItemIsUserCheckable;
    // Only the folder cell opens an editor; the number and check cells are never edited as text.
    if (Index.column() == lecItemValue)
        f |= Qt::ItemIsEditable;
    return f;
}

Qt::DropActions TListFileEditModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList TListFileEditModel::mimeTypes() const
{
    return {DirRowsMime, QStringLiteral("text/uri-list")};
}

QMimeData *TListFileEditModel::mimeData(const QModelIndexList &Indexes) const
{
    QVector<int> rows;
    for (const QModelIndex &i : Indexes)
        if (i.isValid())
            rows.append(i.row());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Only row numbers travel, sorted and without duplicates, because each selected row gives one
    // index per column.
    out << UniqueValidRows(rows, int(FRows.size()));
    auto *mime = new QMimeData;
    mime->setData(DirRowsMime, bytes);
    // Remembered so the drop side can recognise this drag; the guarded pointer clears itself once
    // the drag's data is deleted.
    FOwnDrag = mime;
    return mime;
}

bool TListFileEditModel::canDropMimeData(const QMimeData *Data, Qt::DropAction, int, int,
                                         const QModelIndex &) const
{
    // Data from any other source is accepted only when it carries URLs.
    return Data && ((Data == FOwnDrag && Data->hasFormat(DirRowsMime)) || Data->hasUrls());
}

bool TListFileEditModel::dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int,
                                      const QModelIndex &Parent)
{
    if (!Data || Action == Qt::IgnoreAction)
        return false;
    // Row numbers are only taken from this model's own drag; another program's data of the
    // same type moves nothing.
    if (Data == FOwnDrag && Data->hasFormat(DirRowsMime)) {
        QVector<int> rows;
        QDataStream in(Data->data(DirRowsMime));
        in >> rows;
        // A drop between rows gives Row; a drop onto a cell gives only its parent index, taken as
        // that row; a drop anywhere else goes to the end.
        const int dest = Row >= 0 ? Row : (Parent.isValid() ? Parent.row() : int(FRows.size()));
        // The move happens here, so the view's copy action removes nothing afterwards; a list with
        // no valid index returns -1, and the drop fails.
        return MoveRowList(rows, dest) >= 0;
    }
    if (Data->hasUrls()) {
        // The window decides which URLs become rows, through AddDroppedUrls.
        Q_EMIT pathsDropped(Data->urls());
        return true;
    }
    return false;
}

// --- The window ----------------------------------------------------------------------------

TFormListFileEdit::TFormListFileEdit(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormListFileEdit"));
    setModal(true);
    setAcceptDrops(true);

    // Makes an action owned by the dialog, names it and wires it to a member handler.
    const auto act = [this](const char *name, void (TFormListFileEdit::*handler)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    actAddNewRow = act("actAddNewRow", &TFormListFileEdit::actAddNewRowExecute);
    actAddNewFolder = act("actAddNewFolder", &TFormListFileEdit::actAddNewFolderExecute);
    actRemoveSelected = act("actRemoveSelected", &TFormListFileEdit::actRemoveSelectedExecute);
    actLoadList = act("actLoadList", &TFormListFileEdit::actLoadListExecute);
    actSaveList = act("actSaveList", &TFormListFileEdit::actSaveListExecute);
    actSelectAll = act("actSelectAll", &TFormListFileEdit::actSelectAllExecute);
    actUnselectAll = act("actUnselectAll", &TFormListFileEdit::actUnselectAllExecute);
    const QList<QAction *> fileActions{actAddNewRow, actAddNewFolder, actRemoveSelected};
    const QList<QAction *> listActions{actLoadList, actSaveList};
    const QList<QAction *> selectActions{actSelectAll, actUnselectAll};

    tbList = new QToolBar(this);
    tbList->setObjectName(QStringLiteral("tbList"));
    tbList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    // Separators go only between groups, because the toolbar has no actions yet before the first
    // group. The toolbar and the context menu share the same action objects, so enabling one
    // enables both.
    for (const QList<QAction *> &group : {fileActions, listActions, selectActions}) {
        if (!tbList->actions().isEmpty()) {
            tbList->addSeparator();
            pmList->addSeparator();
        }
        tbList->addActions(group);
        pmList->addActions(group);
    }
    SkinManager().Attach(tbList);
    SkinManager().Attach(pmList);

    FModel = new TListFileEditModel(this);
    ng = new TListEditView(this);
    ng->setObjectName(QStringLiteral("ng"));
    ng->setModel(FModel);
    ng->setSelectionBehavior(QAbstractItemView::SelectRows);
    ng->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts on a click into an already selected row or on the edit key, so a plain click
    // only selects.
    ng->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ng->setDragEnabled(true);
    ng->setAcceptDrops(true);
    ng->setDragDropMode(QAbstractItemView::DragDrop);
    ng->setDragDropOverwriteMode(false);
    // Copy, so the view never removes the source rows: the model reorders them itself.
    ng->setDefaultDropAction(Qt::CopyAction);
    ng->setDropIndicatorShown(true);
    ng->horizontalHeader()->setSectionsMovable(false);
    ng->horizontalHeader()->setHighlightSections(false);
    ng->horizontalHeader()->setSectionResizeMode(lecNo, QHeaderView::Fixed);
    ng->horizontalHeader()->setSectionResizeMode(lecActive, QHeaderView::Fixed);
    ng->horizontalHeader()->setStretchLastSection(true);
    ng->setColumnWidth(lecNo, 40);
    ng->setColumnWidth(lecActive, 30);
    ng->verticalHeader()->hide();
    ng->verticalHeader()->setDefaultSectionSize(20);
    ng->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is in the viewport's coordinates, so it is mapped from the viewport
    // rather than from the grid.
    connect(ng, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmList->popup(ng->viewport()->mapToGlobal(pos)); });
    connect(ng->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormListFileEdit::InitControls);
    // Row changes and selection changes both rerun InitControls.
    connect(FModel, &TListFileEditModel::rowsChanged, this, &TFormListFileEdit::InitControls);
    connect(FModel, &TListFileEditModel::pathsDropped, this,
            [this](const QList<QUrl> &urls) { AddDroppedUrls(urls); });

    lblDragInfo = new QLabel(this);
    lblDragInfo->setObjectName(QStringLiteral("lblDragInfo"));
    lblDragInfo->setContentsMargins(6, 2, 6, 2);

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    const auto button = [this](const char *name) {
        auto *b = new TQzpPngButton(pnBottom);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumSize(88, 26);
        return b;
    };
    btnOk = button("btnOk");
    btnCancel = button("btnCancel");
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout(pnBottom);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbList);
    layout->addWidget(ng, 1);
    layout->addWidget(lblDragInfo);
    layout->addWidget(pnBottom);

    // Default dialogs; each can be replaced before use, and an empty answer counts as a cancel.
    AskOpenListFile = [](TFormListFileEdit *w) { return w->DefaultListFileName(false); };
    AskSaveListFile = [](TFormListFileEdit *w) { return w->DefaultListFileName(true); };
    AskFolder = [](TFormListFileEdit *w) {
        return BrowseForFolder(AppStrings.DirectoryList.actAddNewFolder, w->FolderDialogStart(), w);
    };
    ShowMessage = [](TFormListFileEdit *w, const QString &text) {
        MsgBox(text, QStringLiteral("Kelvara"), w, MB_ICONERROR);
    };

    SetLang();
    // Wide enough for the toolbar's captions in every language.
    resize(std::max(560, tbList->sizeHint().width() + 8), 400);
    // The window's font for the grid, its headers and the buttons.
    SetGridFont(ng, font().family(), font().pointSize());
    for (TQzpPngButton *b : {btnOk, btnCancel})
        SetPngButtonFonts(b, font().family(), font().pointSize());
    // With no rows yet, this disables remove, select-all and unselect-all.
    InitControls();
    SetStyleColors(AppParams.StyleName);
}

TFormListFileEdit::~TFormListFileEdit() = default;

void TFormListFileEdit::LoadGridData(const QVector<TListFileRec> &Arr, const QString &CurrentValue)
{
    FModel->SetRows(LoadGridRows(Arr, CurrentValue));
    InitControls();
}

void TFormListFileEdit::SaveGridData(QVector<TListFileRec> &Arr) const
{
    // Rows with an empty folder are dropped on the way out.
    Arr = SaveGridRows(FModel->Rows());
}

bool TFormListFileEdit::AddDirectoryToList(const QString &Dir)
{
    const bool added = FModel->AddDirectory(Dir);
    // New rows are always appended, so the bottom shows the one just added.
    if (added)
        ng->scrollToBottom();
    return added;
}

int TFormListFileEdit::AddDroppedUrls(const QList<QUrl> &Urls)
{
    int added = 0;
    // Duplicates and non-folders add nothing, so the count can be lower than the number of URLs.
    for (const QString &folder : DroppedFolders(Urls))
        added += AddDirectoryToList(folder) ? 1 : 0;
    InitControls();
    return added;
}

int TFormListFileEdit::ngGetSelectedCount() const
{
    // Row selection mode makes each selected row one entry here.
    return int(ng->selectionModel()->selectedRows().size());
}

int TFormListFileEdit::ngGetUnselectedCount() const
{
    return FModel->rowCount() - ngGetSelectedCount();
}

void TFormListFileEdit::InitControls()
{
    // A nested call while the actions are being updated returns at once.
    if (FUpdatingControls)
        return;
    FUpdatingControls = true;
    const TListEditEnabling e = ListEditEnabling(FModel->rowCount(), ngGetSelectedCount());
    actRemoveSelected->setEnabled(e.RemoveSelected);
    actSelectAll->setEnabled(e.SelectAll);
    actUnselectAll->setEnabled(e.UnselectAll);
    FUpdatingControls = false;
}

void TFormListFileEdit::SetLang()
{
    const TDirectoryListModuleStrings &s = AppStrings.DirectoryList;
    setWindowTitle(s.Caption);
    SetActionCaption(actAddNewRow, s.actAddNewRow, true);
    SetActionCaption(actAddNewFolder, s.actAddNewFolder, true);
    SetActionCaption(actRemoveSelected, s.actRemoveSelected, true);
    SetActionCaption(actLoadList, s.actLoadList, true);
    SetActionCaption(actSaveList, s.actSaveList, true);
    SetActionCaption(actSelectAll, s.actSelectAll, true);
    SetActionCaption(actUnselectAll, s.actUnselectAll, true);
    SetPngButtonText(btnOk, s.actOk);
    SetPngButtonText(btnCancel, s.actCancel);
    SetLabelCaption(lblDragInfo, s.lblDragInfo);
    // Header captions come from the model, so they are refreshed together with the actions.
    FModel->HeadersChanged();
}

void TFormListFileEdit::SetStyleColors(const QString &StyleName)
{
    // The bottom panel draws its border only in the Windows look.
    const bool windows = IsWindowsStyle(AppParams.StyleName);
    pnBottom->Appearance().SetDrawBorder(windows);
    // Under the Windows style they copy the main window's template button.
    SetWindowButtonsStyle({btnOk, btnCancel}, AppParams.StyleName);
    TStyleColors colors = GetStyleColors(StyleName, VisualStyleColors);
    // The designed grid colours, also before the main window has put them into the table.
    if (IsWindowsStyle(StyleName))
        FillGridWindowsColors(colors);
    SetGridStyleColors(ng, colors);
}

QString TFormListFileEdit::FolderDialogStart() const
{
    // OutDirCombo is a guarded pointer and may be unset or gone; in that case, or when its text
    // names no folder, the last used folder is the start.
    const QString text = OutDirCombo ? OutDirCombo->currentText().trimmed() : QString();
    if (!text.isEmpty() && platform::ProbePath(text) == platform::PathState::Directory)
        return text;
    return AppParams.LastDir;
}

void TFormListFileEdit::CommitPendingEdit()
{
    // The constructor creates ng as a TListEditView, which this cast relies on.
    static_cast<TListEditView *>(ng)->CommitEdit();
}

void TFormListFileEdit::actAddNewRowExecute()
{
    // An open editor is committed first, so its text is not lost when the new row's editor opens.
    CommitPendingEdit();
    // The new row starts empty and active; if it stays empty, SaveGridRows leaves it out.
    const int row = FModel->AppendRow(QString());
    const QModelIndex cell = FModel->index(row, lecItemValue);
    ng->scrollTo(cell);
    ng->setCurrentIndex(cell);
    // Scrolling and setting the current index come first, so the editor opens on a visible,
    // current cell.
    ng->edit(cell);
}

void TFormListFileEdit::actAddNewFolderExecute()
{
    // Without an AskFolder function the action does nothing.
    const QString dir = AskFolder ? AskFolder(this) : QString();
    if (!dir.isEmpty())
        AddDirectoryToList(dir);
}

void TFormListFileEdit::actRemoveSelectedExecute()
{
    // Committed before the selection is read, so no editor stays open on a row being removed.
    CommitPendingEdit();
    QVector<int> rows;
    for (const QModelIndex &i : ng->selectionModel()->selectedRows())
        rows.append(i.row());
    FModel->RemoveRowList(rows);
    InitControls();
}

void TFormListFileEdit::actLoadListExecute()
{
    const QString fileName = AskOpenListFile ? AskOpenListFile(this) : QString();
    if (fileName.isEmpty())
        return;
    // Only a regular file is read (a FIFO or a device could block or have effects), and only a
    // whole, readable list replaces the rows.
    QVector<TListFileRec> list;
    if (!platform::IsRegularFile(fileName) || !ReadDirListFile(fileName, list, true)) {
        if (ShowMessage)
            ShowMessage(this, FormatLangStr(AppStrings.Main.CannotReadFile, fileName));
        return;
    }
    // An empty CurrentValue adds no extra row: the grid shows exactly the file's list.
    LoadGridData(list, QString());
}

void TFormListFileEdit::actSaveListExecute()
{
    const QString fileName = AskSaveListFile ? AskSaveListFile(this) : QString();
    if (fileName.isEmpty())
        return;
    // Committed after the file name is known but before the rows are read, so text still being
    // typed is saved too.
    CommitPendingEdit();
    QVector<TListFileRec> list;
    SaveGridData(list);
    // A folder, FIFO or device of that name is never replaced.
    const bool target = !platform::EntryExists(fileName) || platform::IsRegularFile(fileName);
    if (!target || !WriteDirListFile(fileName, list, true, true, QString())) {
        if (ShowMessage)
            ShowMessage(this, FormatLangStr(AppStrings.Main.CannotSaveFile, fileName));
    }
}

void TFormListFileEdit::actSelectAllExecute()
{
    ng->selectAll();
    InitControls();
}

void TFormListFileEdit::actUnselectAllExecute()
{
    ng->clearSelection();
    InitControls();
}

QString TFormListFileEdit::DefaultListFileName(bool Save)
{
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("DIRLIST files (*.dirlist *.DIRLIST)"));
    dialog.setDefaultSuffix(QStringLiteral("dirlist"));
    dialog.setDirectory(AppParams.DataDir);
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The save dialog asks before it replaces a file (its default).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The first chosen path; a cancel or an empty choice has already returned an empty name.
    return dialog.selectedFiles().constFirst();
}

void TFormListFileEdit::showEvent(QShowEvent *Event)
{
    // The base handler runs first; the colours are applied after it.
    QDialog::showEvent(Event);
    // The first showing polishes the grid, and polishing a view with a sheet puts back the
    // palette it had before: the style's colours go on again.
    SetStyleColors(AppParams.StyleName);
}

void TFormListFileEdit::dragEnterEvent(QDragEnterEvent *Event)
{
    // Window-level handling for URL drags that land outside the grid; other drags are left
    // unaccepted.
    if (Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TFormListFileEdit::dragMoveEvent(QDragMoveEvent *Event)
{
    if (Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TFormListFileEdit::dropEvent(QDropEvent *Event)
{
    if (!Event->mimeData()->hasUrls())
        return;
    // Rows are added before the drop is accepted, and the drop counts as accepted even when every
    // URL was skipped.
    AddDroppedUrls(Event->mimeData()->urls());
    Event->acceptProposedAction();
}

} // namespace kelvara
