#pragma once
// The file grid's drag and drop: rows dragged to a new place carry their indexes in a format of
// the program's own; files, folders and lists dropped from the desktop are handed to the adder
// once the drop has been answered, so the file manager is not kept waiting by the analysis.
#include <QModelIndexList>
#include <QStringList>
#include <QVector>
#include <vector>

class QMimeData;
class QObject;
class QTableView;

namespace kelvara
{

class TFileAdder;
class TFileGridModel;

// The formats the grid takes: its own rows and a list of file addresses.
QStringList GridDropMimeTypes();
// The sorted, distinct rows of the indexes in the grid's own format.
QMimeData *GridRowsMimeData(const QModelIndexList &indexes);
bool CanDropOnGrid(const QMimeData *data);
bool HoldsGridRows(const QMimeData *data);
// The rows a drag of the grid's own carries.
QVector<int> DraggedGridRows(const QMimeData *data);
// The row the dragged rows go before: the row dropped on, else the end.
int GridDropDestination(int row, int parentRow, int rowCount);
// The new order of the rows when the given rows (any order, invalid ones ignored) move before
// dest: new position i holds old row result[i]. firstNew is the new index of the first moved
// row; empty and -1 when nothing moves.
std::vector<int> MovedRowsOrder(QVector<int> rows, int dest, int rowCount, int &firstNew);

// The view takes both kinds of drop and lets the model move the rows.
void SetUpGridDragAndDrop(QTableView *view);
// Each drop of files on the model becomes one add, queued behind the drop's answer.
void AddDroppedFilesQueued(TFileGridModel &model, TFileAdder &adder, QObject *context);

} // namespace kelvara
