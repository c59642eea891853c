#pragma once
// The file grid's rows as a model: typed rows in grid order with their check states, the
// duplicate lookup of their files, moving, sorting and the drops, and the texts of their cells
// and footer sums. It knows no widget, so it is tested and timed without a window.
#include "engine/adding/AddFiles.h"
#include "engine/FileRows.h"
#include "engine/batch/SameFiles.h"
#include "ui/FileGridColumns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>

class QMimeData;

namespace kelvara
{

class TImageList;

// --- Cells ------------------------------------------------------------------------------------

// The text a cell shows (the get-draw-text rules; chapter rows' names indented by eight
// blanks).
QString CellText(const TFileRow &row, int col);

// Footer captions by column (empty where there is none), over the checked rows.
std::array<QString, GridColumnCount> CalcFooterTexts(const IFileRows &rows, int checkedCount);

// --- The model --------------------------------------------------------------------------------

class TFileGridModel : public QAbstractTableModel, public IFileRows, public IFileRowTarget
{
    Q_OBJECT
  public:
    explicit TFileGridModel(QObject *parent = nullptr);

    // IFileRows
    int RowCount() const override { return int(FRows.size()); }
    const TFileRow &Row(int index) const override;
    void SetStatus(int index, const QString &status) override;
    // IFileRowTarget
    bool IsFileOnList(const QString &fName) const override;
    void AppendRows(const QVector<TFileRow> &rows) override;
    void AddingStarts() override { FSame.ForgetAsked(); }

    int GetNgCheckedCount() const { return FCheckedCount; }
    QString GetNgDirectory(int row) const;
    // The folder and the file name with one "/" between them; the path of its file for a
    // chapter row; empty for an invalid index.
    QString GetNgFullFileName(int row) const;
    void RenumNg();

    bool IsChecked(int row) const { return IsValidRowIndex(row) && FRows[row].Active; }
    void SetChecked(int row, bool checked);
    void CheckAll(bool checked);
    void InvertChecks();
    void CheckRows(const QVector<int> &rows, bool checked);
    // Every checked row goes; a split file's row stays while its chapters go.
    void RemoveChecked();
    void Clear();
    // Moves the rows (any order) so that they stand, in grid order, before the row that is
    // now at dest (RowCount() for the end). Answers the new index of the first moved row.
    int MoveRows(QVector<int> rows, int dest);
    // The rows reordered by the column's sort type; equal values keep their order.
    void SortByColumn(int col, Qt::SortOrder order);

    void SetImageList(const TImageList *images) { FImages = images; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override { SortByColumn(column, order); }
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Re-reads the header texts (after a change of language).
    void HeadersChanged();

  Q_SIGNALS:
    // A check box was clicked (the grid's after-edit).
    void checksEdited();
    // Files, folders or lists were dropped on the grid.
    void filesDropped(const QStringList &names);
    // Rows were moved by dragging.
    void rowsDragged();

  private:
    void AddPath(const TFileRow &row);
    void RemovePath(const TFileRow &row);
    void RecountChecked();

    QVector<TFileRow> FRows;
    int FCheckedCount = 0;
    // How many rows carry each full file name, so duplicates are found without a walk.
    QHash<QString, int> FPaths;
    // The rows' files by inode number and by the case fold of their full names: a file named by
    // a second path (a linked folder, a bind mount, a mirror) or in another spelling where the
    // folder folds case is the same row.
    QMultiHash<std::uint64_t, QString> FByInode;
    QHash<QString, std::uint64_t> FInodeOf;
    QMultiHash<QString, QString> FByFolded;
    // The rows' files by the case fold of the name alone: where device and inode cannot tell
    // (a mirror that numbers files itself, an overlay, a share), a row of the name, size and
    // time may be the file by another path, and the file system is asked whether the two
    // folders are one (which adds no row, so the model stays as it is to its viewers).
    QMultiHash<QString, QString> FByName;
    mutable TSameFiles FSame;
    const TImageList *FImages = nullptr;
};

} // namespace kelvara
