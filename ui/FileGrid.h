#pragma once
// The file grid of the main window: a table view over the model of its rows (FileGridModel.h),
// its 31 columns, the footer sums, the cell colours, the check and remove actions, the
// column-visibility actions, the stored column layout and the delayed refresh of the selected
// row's information. What is not drawing is kept in plain functions and in the model, so it is
// tested without a window.
#include "components/Timer.h"
#include "engine/adding/AddFiles.h"
#include "engine/FileRows.h"
#include "engine/Types.h"
#include "ui/FileGridColumns.h"
#include "ui/FileGridModel.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QMenu;
class QTableView;

namespace kelvara
{

class TImageList;
struct TMainModuleStrings;

// --- Columns --------------------------------------------------------------------------------

// The stored layout of one column: TColumnInfo and its settings text (engine/Types.h).

// --- Cells ------------------------------------------------------------------------------------

// The colours the grid draws with, from the active visual style.
struct TGridPalette {
    TColor Window = 0xFFFFFF;
    TColor Font = 0x000000;
    TColor GridSelection = 0xD77800;     // the grid's own selection colour
    TColor Selection = 0xD77800;         // palette entry 8
    TColor InactiveSelection = 0xD9D9D9; // palette entry 9
    TColor SelectionText = 0xFFFFFF;
    TColor InactiveSelectionText = 0x000000; // on InactiveSelection
    TColor Unchecked = 0xF0F0F0; // palette entry 12: cells of unchecked rows
    TColor GridLine = 0xE3E3E3;
    bool Dark = false;
};

struct TCellColors {
    bool HasCell = false;
    TColor Cell = 0;
    bool HasGridLine = false;
    TColor GridLine = 0;
    TColor Text = 0;
    bool Bold = false;
};

// The colouring and formatting rules of one cell.
TCellColors CellColors(const TGridPalette &palette, const TFileRow &row, int col, bool selected,
                       bool gridFocused, int selectedCount);

// "Kelvara 1.5  [64-bit] - " and the file name: the window caption for a selected row.
QString RowInfoCaption(const QString &fullFileName);

// --- The widget -------------------------------------------------------------------------------

class TGridFooter;

// The grid view, its footer and its actions. Adding files goes through Adder(), whose loops
// call the grid back for update brackets, scrolling and footer sums.
class TFileGrid : public QWidget, public IAddFilesView
{
    Q_OBJECT
  public:
    explicit TFileGrid(QWidget *parent = nullptr);
    ~TFileGrid() override;

    TFileGridModel &Model() { return *FModel; }
    QTableView *ng() const { return FView; }
    TFileAdder &Adder() { return *FAdder; }
    bool Adding() const { return FAdder->Adding(); }

    // Counts of rows, checks and the selection.
    void GetGridInfo(TGridInfo &GridInfo) const;
    int GetNgCheckedCount() const { return FModel->GetNgCheckedCount(); }
    QString GetNgDirectory(int row) const { return FModel->GetNgDirectory(row); }
    QString GetNgFullFileName(int row) const { return FModel->GetNgFullFileName(row); }
    bool IsFileOnList(const QString &fName) const { return FModel->IsFileOnList(fName); }
    bool IsValidRowIndex(int row) const { return FModel->IsValidRowIndex(row); }
    bool IsChapterRow(int row) const { return FModel->IsChapterRow(row); }
    QVector<int> SelectedRows() const;
    // The footer caption of a column (tests and the options window).
    QString FooterText(int col) const;

    // Column layout.
    void ngGetColumnInfo(int col, TColumnInfo &ci) const;
    QString ngColumnToIniStr(int col) const;
    // Applies Position, Width and Visible; internal columns stay hidden.
    void ngSetColumnInfo(int col, const TColumnInfo &ci);
    bool IsColumnVisible(int col) const;
    void SetColumnVisible(int col, bool visible);
    // Sets each visibility action's check mark from its column; nothing while the window
    // fills its controls.
    void InitColVisibleActions(bool updatingControls = false);
    // The visibility action of a column, null for the internal column.
    QAction *ColVisibleAction(int col) const;
    // The visibility actions in menu order with their separators.
    void FillColumnsMenu(QMenu *menu);

    // The icons of the icon column (not owned; null: none shown).
    void SetImageList(const TImageList *images);

    // Header texts, action captions.
    void SetLang();
    void SetPalette(const TGridPalette &palette);
    const TGridPalette &Palette() const { return FPalette; }
    // The footer's background, column separators and border (clNone: none drawn).
    void SetFooterColors(TColor color, TColor splitter, TColor border);
    // The footers of the number columns (No, check, size, duration, stream size, bit rate);
    // clNone: the footer's colour.
    void SetNumberFooterColor(TColor color);

    // The check and remove actions; their enabling belongs to the window's InitControls,
    // through EnableActions.
    QAction *actCheckAll, *actUncheckAll, *actInvertSelection, *actCheckSelected,
        *actUncheckSelected, *actRemoveChecked, *actClearFileList;
    // Enables the grid's actions after the row count; the row-changing ones stay off while
    // files are being added.
    void EnableActions();

    // The footer row under the grid (goFooter).
    bool FooterVisible() const;
    void SetFooterVisible(bool visible);
    // The grid options as the settings and the options window name them: rows dragged to a
    // new place (goRowMoving), columns moved by their headers (goDisableColumnMoving,
    // inverted), grid lines (goGrid) and the row indicator (goIndicator).
    bool AllowRowMoving() const;
    void SetAllowRowMoving(bool allow);
    bool AllowColumnMoving() const;
    void SetAllowColumnMoving(bool allow);
    bool GridLines() const;
    void SetGridLines(bool show);
    bool RowIndicator() const;
    void SetRowIndicator(bool show);
    // Every row's height, held within the settings' limits even below what the font needs.
    int RowHeight() const;
    void SetRowHeight(int height);
    // The footer sums.
    void CalcFooter() override;
    void ClearFooter();
    // IAddFilesView
    void BeginUpdate() override;
    void EndUpdate() override;
    void ScrollToLastRow() override;
    void RenumNg() override { FModel->RenumNg(); }
    void InitControls() override;
    void UpdateInitialFolders(const QString &dir) override;
    void ShowMessage(const QString &text) override;

    // The row of the last cell selection and the refresh that follows it 400 ms later.
    int LastSelectedRow = -1;
    TQzpTimer *tmUpdateLastSelectedRow;
    void ngSelectCell(int col, int row);

  Q_SIGNALS:
    // The window's InitControls should run (after edits, sorts, clicks, keys, row changes).
    void initControlsRequested();
    // A column-visibility action showed or hid its column.
    void columnVisibilityChanged();
    // The refresh of a valid row's information is due (caption, audio tracks, file info).
    void updateRowFileInfo(int row);
    // A folder became the starting folder of the dialogs.
    void initialFolderChanged(const QString &dir);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void CreateActions();
    void ngCellClick(const QModelIndex &index);
    void HeaderContextMenu(const QPoint &pos);
    void TimerFired();

    TFileGridModel *FModel;
    QTableView *FView;
    TGridFooter *FFooter;
    std::unique_ptr<TFileAdder> FAdder;
    std::array<QAction *, GridColumnCount> FColActions{};
    QMenu *popColumns;
    TGridPalette FPalette;
    int FUpdateLevel = 0;
    // The widths of the columns, also of hidden ones (the header reports 0 for those).
    std::array<int, GridColumnCount> FWidths{};
};

} // namespace kelvara
