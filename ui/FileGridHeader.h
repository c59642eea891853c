#pragma once
// The file grid's header row: 22 pixels high, sections that can be moved and clicked for a
// sort, and a context menu of the columns (the grid opens it).
#include <QHeaderView>

namespace kelvara
{

class TGridHeader : public QHeaderView
{
    Q_OBJECT
  public:
    explicit TGridHeader(QWidget *parent = nullptr);
};

} // namespace kelvara
