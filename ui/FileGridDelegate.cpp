#include "ui/FileGridDelegate.h"

#include "components/Canvas.h"
#include "foundation/Colors.h"
#include "ui/DesktopFileIcons.h"
#include "ui/FileGrid.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace kelvara
{

TGridDelegate::TGridDelegate(TFileGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    const QTableView *view = FGrid->ng();
    const bool focused = view->hasFocus() && view->isActiveWindow();
    const TGridPalette &pal = FGrid->Palette();
    const TCellColors c = CellColors(pal, FGrid->Model().Row(index.row()), index.column(), selected,
                                     focused, int(FGrid->SelectedRows().size()));
    TColor fill = pal.Window;
    if (selected)
        fill = focused ? pal.Selection : pal.InactiveSelection;
    else if (c.HasCell)
        fill = c.Cell;
    opt.backgroundBrush = ToQColor(fill);
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    opt.palette.setColor(QPalette::Text, ToQColor(c.Text));
    opt.font.setBold(c.Bold);
    if (index.column() == colIcon) {
        opt.decorationAlignment = Qt::AlignCenter;
        opt.decorationSize = QSize(GridIconSize, GridIconSize);
    }
    if (opt.displayAlignment & Qt::AlignLeft)
        opt.rect.adjust(3, 0, 0, 0); // the text inset of the name columns
    painter->fillRect(option.rect, ToQColor(fill));
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (c.HasGridLine) {
        painter->save();
        painter->setPen(ToQColor(c.GridLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

} // namespace kelvara
