#pragma once
// The output-folder list editor: a modal window over a small grid of rows (number, active,
// folder) that edits the output-folder history, loads and saves it as a ".dirlist" file and
// takes folders dropped from a file manager. The rules work on plain row lists, so they are
// tested without a window; the window only shows them.
#include "engine/Types.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QVector>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class QUrl;

namespace kelvara
{

class TQzpPanel;

// --- The rules -----------------------------------------------------------------------------

// One grid row: the number given when it was added (1-based), the active flag, the folder.
struct TListEditRow {
    int No = 0;
    TListFileRec Rec;
};
using TListEditRows = QVector<TListEditRow>;

// One row per entry in list order; then CurrentValue, when not empty and not listed (each side
// compared exactly with one trailing "/"), as an active row with its "/". The root stays "/".
TListEditRows LoadGridRows(const QVector<TListFileRec> &Arr, const QString &CurrentValue);
// The rows with a folder, in grid order.
QVector<TListFileRec> SaveGridRows(const TListEditRows &Rows);
// Appends Dir as an active row unless a row names the same folder; a trailing "/." or "/" is
// ignored on both sides. Names are compared exactly: Linux folders differ by letter case.
bool AddDirectoryToRows(TListEditRows &Rows, const QString &Dir);
// Appends a row numbered after the row count; answers its index.
int AppendListEditRow(TListEditRows &Rows, bool Active, const QString &Folder);

struct TListEditEnabling {
    bool RemoveSelected = false;
    bool SelectAll = false;
    bool UnselectAll = false;
    friend bool operator==(const TListEditEnabling &, const TListEditEnabling &) = default;
};
TListEditEnabling ListEditEnabling(int RowCount, int SelectedCount);

// The local folders among dropped URLs, in their order: files, missing paths and remote URLs
// are left out.
QStringList DroppedFolders(const QList<QUrl> &Urls);

// --- The grid's model ----------------------------------------------------------------------

enum TListEditColumn : int { lecNo, lecActive, lecItemValue, ListEditColumnCount };

class TListFileEditModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit TListFileEditModel(QObject *Parent = nullptr);

    const TListEditRows &Rows() const { return FRows; }
    void SetRows(const TListEditRows &Rows);
    // Appends an active row with Folder; answers its index.
    int AppendRow(const QString &Folder);
    bool AddDirectory(const QString &Dir);
    // Removes the rows (any order), the last first.
    void RemoveRowList(QVector<int> Rows);
    // Moves the rows so that they stand, in grid order, before the row now at Dest (RowCount()
    // for the end); answers the new index of the first moved row, -1 when nothing moved.
    int MoveRowList(QVector<int> Rows, int Dest);
    // Re-reads the header texts (after a change of language).
    void HeadersChanged();

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &Indexes) const override;
    bool canDropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                         const QModelIndex &Parent) const override;
    bool dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                      const QModelIndex &Parent) override;

  Q_SIGNALS:
    // Folders or files were dropped from outside (local paths).
    void pathsDropped(const QList<QUrl> &Urls);
    // Any change of the rows: the window's enabling follows.
    void rowsChanged();

  private:
    TListEditRows FRows;
    // The drag this model started: only its row numbers are trusted for a move.
    mutable QPointer<QMimeData> FOwnDrag;
};

// --- The window ----------------------------------------------------------------------------

class TFormListFileEdit : public QDialog
{
    Q_OBJECT
  public:
    explicit TFormListFileEdit(QWidget *Parent = nullptr);
    ~TFormListFileEdit() override;

    void LoadGridData(const QVector<TListFileRec> &Arr, const QString &CurrentValue);
    void SaveGridData(QVector<TListFileRec> &Arr) const;
    bool AddDirectoryToList(const QString &Dir);
    // Adds the dropped URLs that name existing folders; answers how many rows were added.
    int AddDroppedUrls(const QList<QUrl> &Urls);
    void InitControls();
    int ngGetSelectedCount() const;
    int ngGetUnselectedCount() const;
    void SetLang();
    void SetStyleColors(const QString &StyleName);

    // The actions' handlers.
    void actAddNewRowExecute();
    void actAddNewFolderExecute();
    void actRemoveSelectedExecute();
    void actLoadListExecute();
    void actSaveListExecute();
    void actSelectAllExecute();
    void actUnselectAllExecute();

    // The folder the folder dialog opens at: the trimmed text of OutDirCombo when it names a
    // folder, else AppParams.LastDir.
    QString FolderDialogStart() const;

    // The dialogs; tests replace them. An empty answer is a cancel.
    std::function<QString(TFormListFileEdit *)> AskOpenListFile;
    std::function<QString(TFormListFileEdit *)> AskSaveListFile;
    std::function<QString(TFormListFileEdit *)> AskFolder;
    // The message shown when a list cannot be saved; tests replace it.
    std::function<void(TFormListFileEdit *, const QString &)> ShowMessage;

    // The main window's output-folder combo box, where the folder dialog starts.
    QPointer<QComboBox> OutDirCombo;
    // The main window's template button under the Windows style (copied by SetStyleColors).
    QPointer<QPushButton> TemplateButton;

    TListFileEditModel *Model() const { return FModel; }

    QTableView *ng = nullptr;
    QToolBar *tbList = nullptr;
    QMenu *pmList = nullptr;
    QLabel *lblDragInfo = nullptr;
    TQzpPanel *pnBottom = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    QAction *actAddNewRow = nullptr, *actAddNewFolder = nullptr, *actRemoveSelected = nullptr,
            *actLoadList = nullptr, *actSaveList = nullptr, *actSelectAll = nullptr,
            *actUnselectAll = nullptr;

  protected:
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

  private:
    QString DefaultListFileName(bool Save);
    // Ends an edit in progress, so its text is in the rows.
    void CommitPendingEdit();

    TListFileEditModel *FModel = nullptr;
    bool FUpdatingControls = false;
};

} // namespace kelvara
