/*
 * Builds the main window's file grid: a QTableView over TFileGridModel, with a custom header,
 * delegate, footer and file adder, plus the cell-colour rule used when cells are drawn. Most row
 * edits take the same path: an action wraps a model change in BeginUpdate/EndUpdate, then
 * InitControls enables the actions, recomputes the footer and emits initControlsRequested for the
 * window. FUpdateLevel is shared by every update bracket, so nested brackets repaint only once.
 * Cell selection restarts a 400 ms timer that reports LastSelectedRow.
 */
#include "ui/FileGrid.h"

#include "components/Canvas.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/tools/Progress.h"
#include "engine/settings/SettingsIni.h"
#include "foundation/Colors.h"
#include "foundation/Dialogs.h"
#include "platform/Shell.h"
#include "ui/AccessLetters.h"
#include "ui/FileGridDelegate.h"
#include "ui/FileGridDrop.h"
#include "ui/FileGridFooter.h"
#include "ui/FileGridHeader.h"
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

namespace kelvara
{

namespace
{
// Bound once to the column table, so the code below indexes it by column number; every index used
// here is first checked with ValidColumn or comes from a loop below GridColumnCount.
const auto &ColumnDefs = GridColumns();
} // namespace

// --- Cells ------------------------------------------------------------------------------------

TCellColors CellColors(const TGridPalette &palette, const TFileRow &row, int col, bool selected,
                       bool gridFocused, int selectedCount)
{
    TCellColors c;
    // The step handed to ChangeColorBrightness when deriving grid-line colours from the selection
    // colours; a dark palette needs the larger step.
    const int amount = palette.Dark ? 26 : 10;
    // Selection comes before the unchecked state, so a selected unchecked row gets no Unchecked
    // fill. A selected cell sets only its grid line and text. With focus and one selected row the
    // line is GridSelection as it stands; with two or more rows it is derived from Selection;
    // without focus it is derived from InactiveSelection.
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
        // Unselected unchecked rows get the Unchecked fill and greyed text: a fixed grey on a dark
        // palette, the system's inactive-caption text colour otherwise.
        c.HasCell = true;
        c.Cell = palette.Unchecked;
        c.Text = palette.Dark ? RGBToColor(130, 130, 130) : ColorToRGB(clInactiveCaptionText);
    } else {
        c.Text = palette.Font;
    }
    // Bold applies only to columns the table marks bold, and never to rows whose FileType is 1;
    // ValidColumn keeps an out-of-range column from indexing the table.
    c.Bold = ValidColumn(col) && ColumnDefs[std::size_t(col)].Bold && row.FileType != 1;
    return c;
}

QString RowInfoCaption(const QString &fullFileName)
{
    // Joins the title and the name with " - ", for example the title, then " - ", then
    // "/music/a.flac".
    return AppTitleText() + QStringLiteral(" - ") + fullFileName;
}

// --- The widget -------------------------------------------------------------------------------

TFileGrid::TFileGrid(QWidget *parent) : QWidget(parent)
{
    // The model, view, header and footer are Qt children of this widget and are deleted with it.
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
    // Rows start at a fixed 22 px; SetRowHeight changes this later within its limits.
    FView->verticalHeader()->setDefaultSectionSize(22);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setFixedWidth(12); // the row indicator
    auto *header = new TGridHeader(FView);
    FView->setHorizontalHeader(header);
    header->ShowSortMark();
    SetUpGridDragAndDrop(FView);
    // Each section takes its width from the table and FWidths keeps a copy. A column starts hidden
    // when the table says so or when it has a non-zero Tag; tagged columns can never be shown,
    // because SetColumnVisible and ngSetColumnInfo refuse them.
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

    // The adder is a member, so it is destroyed in the member teardown, before the QWidget base
    // deletes child objects such as the model it refers to.
    FAdder = std::make_unique<TFileAdder>(*FModel, this);

    // The timer starts disabled, with a 400 ms interval and a repeat limit of one; ngSelectCell
    // restarts it.
    tmUpdateLastSelectedRow = new TQzpTimer(this);
    tmUpdateLastSelectedRow->SetEnabled(false);
    tmUpdateLastSelectedRow->SetInterval(400);
    tmUpdateLastSelectedRow->SetRepeatCountLimit(1);
    tmUpdateLastSelectedRow->OnTimer = [this](QObject *) { TimerFired(); };

    popColumns = new QMenu(this);
    // CreateActions must run before FillColumnsMenu, which adds the FColActions entries to the
    // menu; these are still null before it.
    CreateActions();
    FillColumnsMenu(popColumns);
    KeepAccessLetters(popColumns);

    // Every change of the current cell passes its row to ngSelectCell; invalid indexes are
    // ignored.
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    ngSelectCell(current.column(), current.row());
            });
    connect(FView, &QTableView::clicked, this, [this](const QModelIndex &i) {
        ngCellClick(i);
        Q_EMIT initControlsRequested(); // ngClick
    });
    // The model sorts itself in the order the header's sort indicator shows.
    connect(header, &QHeaderView::sectionClicked, this, [this](int col) {
        const QHeaderView *h = FView->horizontalHeader();
        FModel->SortByColumn(col, h->sortIndicatorOrder());
        Q_EMIT initControlsRequested(); // ngAfterSort
    });
    // Hiding a section reports a size of 0; skipping it keeps the last real width in FWidths, so
    // it can be saved and restored.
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
    // Both calls need the actions created above; EnableActions starts from the empty model, so
    // most actions begin disabled.
    SetLang();
    EnableActions();
}

TFileGrid::~TFileGrid() = default;

void TFileGrid::CreateActions()
{
    // Creates an action owned by this widget and adds it, so its shortcut is live in the window;
    // an empty key sets no shortcut.
    auto make = [this](const char *name, const QKeySequence &key = {}) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    // Wraps a model change in an update bracket and then runs InitControls; body is captured by
    // value and outlives this call.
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
    // Despite the name, this action inverts the rows' checks, not the selection.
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
    // Removing is refused while files are being added; the remaining rows are renumbered after the
    // controls are refreshed.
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

    // No action is made for tagged columns or the check column, so their FColActions entries stay
    // null. The name drops the "col" prefix: "colFileName" becomes "actColFileNameVisible".
    for (int col = 0; col < GridColumnCount; ++col) {
        if (ColumnDefs[std::size_t(col)].Tag != 0 || col == colActive)
            continue;
        const QString base = QLatin1String(ColumnDefs[std::size_t(col)].Name).mid(3);
        auto *a = new QAction(this);
        a->setObjectName(QStringLiteral("actCol") + base + QStringLiteral("Visible"));
        a->setCheckable(true);
        // The toggle reads the header's current state rather than the action's check mark.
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
    // Null for out-of-range columns as well as for columns without an action.
    return ValidColumn(col) ? FColActions[std::size_t(col)] : nullptr;
}

void TFileGrid::FillColumnsMenu(QMenu *menu)
{
    // Separators are marked by -1. The order never names the check column or the tagged column, so
    // no null action is added.
    for (int col : ColumnsMenuOrder()) {
        if (col < 0)
            menu->addSeparator();
        else
            menu->addAction(FColActions[std::size_t(col)]);
    }
    // The check marks are refreshed each time the menu opens, since columns can also change
    // through the options window or stored settings.
    connect(menu, &QMenu::aboutToShow, this, [this] { InitColVisibleActions(); });
}

void TFileGrid::InitColVisibleActions(bool updatingControls)
{
    // Skipped while the window fills its controls.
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
    // Columns without an action are skipped; these are also the columns with no string key, so no
    // null member pointer is used.
    for (int col = 0; col < GridColumnCount; ++col)
        if (QAction *a = FColActions[std::size_t(col)])
            a->setText(s.*ColumnDefs[std::size_t(col)].Key);
    // Asks the model to refresh the header captions from the new strings.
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
    // Tagged columns stay hidden. The footer is repainted because it follows the visible columns.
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

int TFileGrid::RowHeight() const
{
    return FView->verticalHeader()->defaultSectionSize();
}

void TFileGrid::SetRowHeight(int height)
{
    // The height is first held within MinRowHeight and MaxRowHeight.
    height = std::clamp(height, MinRowHeight, MaxRowHeight);
    QHeaderView *rows = FView->verticalHeader();
    // Painting is paused during the resize and put back to its earlier state, so a call inside an
    // update bracket leaves it paused.
    const bool updates = FView->updatesEnabled();
    FView->setUpdatesEnabled(false);
    // The header would hold rows at the height its font needs: the chosen height wins.
    if (rows->minimumSectionSize() > height)
        rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
    // Every existing row is sized explicitly, not only through the default size.
    for (int row = 0; row < rows->count(); ++row)
        rows->resizeSection(row, height);
    FView->setUpdatesEnabled(updates);
}

void TFileGrid::ngGetColumnInfo(int col, TColumnInfo &ci) const
{
    // An invalid column leaves ci untouched.
    if (!ValidColumn(col))
        return;
    const QHeaderView *h = FView->horizontalHeader();
    ci.Name = QLatin1String(ColumnDefs[std::size_t(col)].Name);
    ci.Index = col;
    // Position is the visual place of the column after any moves. Width comes from FWidths, so a
    // hidden column reports its last shown width rather than 0.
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
    // A position outside the column range leaves the column where it is.
    if (ci.Position >= 0 && ci.Position < GridColumnCount)
        h->moveSection(h->visualIndex(col), ci.Position);
    if (ci.Width > 0) {
        FWidths[std::size_t(col)] = ci.Width;
        // The section is shown for the resize and then returned to its earlier hidden state, so
        // the width is also stored for hidden columns.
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
    // selectedRows gives one index per fully selected row; the sort makes the result ascending.
    for (const QModelIndex &i : FView->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFileGrid::GetGridInfo(TGridInfo &GridInfo) const
{
    // Every count starts from a fresh TGridInfo. For example, with 10 rows, 7 of them checked, and
    // rows 2 and 5 selected where only row 2 is checked, the result is Unchecked 3,
    // SelectedChecked 1 and SelectedUnchecked 1.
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
    // Only the number columns carry footer sums, so only their texts are cleared.
    for (int col : {int(colNo), int(colActive), int(colSize), int(colDuration),
                    int(colAudioStreamSize), int(colAudioBitrate)})
        FFooter->Texts[std::size_t(col)].clear();
    FFooter->update();
}

void TFileGrid::CalcFooter()
{
    ClearFooter();
    // The whole text array is replaced with sums over the model and its checked count.
    FFooter->Texts = CalcFooterTexts(*FModel, FModel->GetNgCheckedCount());
    FFooter->update();
}

void TFileGrid::EnableActions()
{
    TGridInfo gi;
    GetGridInfo(gi);
    // For example, with R = 5 and C = 5, Check all is off, Uncheck all is on, and Remove checked
    // is on unless files are being added.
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
    // Only the outermost BeginUpdate stops painting. A Begin, Begin, End, End sequence repaints
    // once, at the last End; an End at level 0 is ignored.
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
    // Scrolls to the first cell of the last row; does nothing on an empty list.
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
    // The column is ignored. Each new selection restarts the wait, so only a row that stays
    // selected for 400 ms is reported.
    LastSelectedRow = row;
    tmUpdateLastSelectedRow->Restart(); // each selection pushes the refresh further
}

void TFileGrid::TimerFired()
{
    // The row may have been removed while the timer ran, so it is checked again here.
    if (FModel->IsValidRowIndex(LastSelectedRow))
        Q_EMIT updateRowFileInfo(LastSelectedRow);
}

void TFileGrid::ngCellClick(const QModelIndex &index)
{
    // Acts only on a valid row in the icon column when the option is on; the path is opened only
    // if it names an existing regular file.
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
            // The check is toggled through setData on the check column of the current row.
            // Returning true consumes the key, so the view does not also handle Space.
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
            // Every key release asks the window to refresh, including navigation keys.
            Q_EMIT initControlsRequested();
            break; // ngKeyUp
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The repaint is needed because CellColors picks different selection colours with and
            // without focus.
            FView->viewport()->update();
            break; // selection colours
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvara
