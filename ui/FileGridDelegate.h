#pragma once
// The file grid's cells: each is painted with the colours and fonts of the cell rules (the
// selection follows the focus, unchecked rows are greyed); the style draws the rest.
#include <QStyledItemDelegate>

namespace kelvara
{

class TFileGrid;

class TGridDelegate : public QStyledItemDelegate
{
  public:
    explicit TGridDelegate(TFileGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

  private:
    TFileGrid *FGrid;
};

} // namespace kelvara
