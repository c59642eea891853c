/*
 * Drag and drop for the file grid. Dragged rows are packed as a sorted, distinct list of indexes
 * in the program's own MIME format. A drop is then told apart as either the grid's own rows or a
 * list of URLs. For a move, the new row order is computed as a permutation the model applies. File
 * drops reach the adder through a queued call. The model's mimeData uses GridRowsMimeData, and its
 * dropMimeData uses DraggedGridRows, GridDropDestination and MovedRowsOrder in that order.
 */
#include "ui/FileGridDrop.h"

#include "engine/adding/AddFiles.h"
#include "ui/FileGridModel.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QIODevice>
#include <QMetaObject>
#include <QMimeData>
#include <QTableView>
#include <algorithm>

namespace kelvara
{

namespace
{
const QString RowsMime = QStringLiteral("application/x-kelvara-grid-rows");
} // namespace

QStringList GridDropMimeTypes()
{
    return {RowsMime, QStringLiteral("text/uri-list")};
}

QMimeData *GridRowsMimeData(const QModelIndexList &indexes)
{
    // A selected row gives one index per column, so the same row number comes in many times.
    QVector<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid())
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written as a QVector<int> through QDataStream; DraggedGridRows reads it back with the same
    // stream type.
    out << rows;
    auto *mime = new QMimeData;
    mime->setData(RowsMime, bytes);
    return mime;
}

bool CanDropOnGrid(const QMimeData *data)
{
    return data && (data->hasFormat(RowsMime) || data->hasUrls());
}

bool HoldsGridRows(const QMimeData *data)
{
    return data && data->hasFormat(RowsMime);
}

QVector<int> DraggedGridRows(const QMimeData *data)
{
    QVector<int> rows;
    if (!HoldsGridRows(data))
        return rows;
    QDataStream in(data->data(RowsMime));
    in >> rows;
    return rows;
}

int GridDropDestination(int row, int parentRow, int rowCount)
{
    // A drop between rows gives row; a drop onto a row gives row -1 and parentRow, e.g. (-1, 4,
    // 10) gives 4; a drop on empty space gives (-1, -1, 10), which is 10, the end.
    return row >= 0 ? row : (parentRow >= 0 ? parentRow : rowCount);
}

std::vector<int> MovedRowsOrder(QVector<int> rows, int dest, int rowCount, int &firstNew)
{
    firstNew = -1;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [rowCount](int r) { return r < 0 || r >= rowCount; }),
               rows.end());
    // Out-of-range and repeated rows are dropped first, so a stale or hand-made drag cannot index
    // past moved.
    dest = std::clamp(dest, 0, rowCount);
    if (rows.isEmpty())
        return {};
    std::vector<bool> moved(std::size_t(rowCount), false);
    for (int r : rows)
        moved[std::size_t(r)] = true;
    std::vector<int> order;
    order.reserve(std::size_t(rowCount));
    // The loop runs one past the last row so that dest == rowCount puts the moved rows at the end.
    // Example: 5 rows, rows {3,1}, dest 2 gives order {0,1,3,2,4} and firstNew 1.
    for (int i = 0; i <= rowCount; ++i) {
        if (i == dest) {
            firstNew = int(order.size());
            for (int r : rows)
                order.push_back(r);
        }
        if (i < rowCount && !moved[std::size_t(i)])
            order.push_back(i);
    }
    return order;
}

void SetUpGridDragAndDrop(QTableView *view)
{
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDragDropOverwriteMode(false);
    // A copy as far as the view knows, so it never deletes the dragged rows itself: the model
    // has moved them already.
    view->setDefaultDropAction(Qt::CopyAction);
    view->setDropIndicatorShown(true);
}

void AddDroppedFilesQueued(TFileGridModel &model, TFileAdder &adder, QObject *context)
{
    QObject::connect(&model, &TFileGridModel::filesDropped, context,
                     [&adder, context](const QStringList &names) {
                         // The queued call lets dropMimeData return before AddDropped runs. The
                         // lambda holds adder by reference, so adder must outlive context.
                         QMetaObject::invokeMethod(
                             context, [&adder, names] { adder.AddDropped(names); },
                             Qt::QueuedConnection);
                     });
}

} // namespace kelvara
