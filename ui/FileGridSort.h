#pragma once
// The order of the file grid's rows sorted by one column: names and texts in the locale's
// order without regard to letter case, numbers and check marks by value; equal values keep
// their order.
#include "engine/FileRows.h"

#include <QVector>
#include <Qt>
#include <vector>

namespace kelvara
{

// New position i holds old row result[i]; col must be a valid column.
std::vector<int> GridSortOrder(const QVector<TFileRow> &rows, int col, Qt::SortOrder order);

} // namespace kelvara
