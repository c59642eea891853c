#include "ui/FileGridDelegate.h"

#include "components/Canvas.h"
#include "foundation/Colors.h"
#include "ui/DesktopFileIcons.h"
#include "ui/FileGrid.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace kelvara
{

namespace
{

// The box's frame: from the cell towards the grid's text, the first colour that stands 3:1
// out from the cell, so an unchecked box shows on every cell of every style.
QColor BoxFrameColor(const QColor &Cell, const QColor &Text)
{
    constexpr int Steps = 32;
    for (int i = Steps / 2; i < Steps; ++i) {
        const double t = double(i) / Steps;
        const QColor c =
            QColor::fromRgbF(float(Cell.redF() + (Text.redF() - Cell.redF()) * t),
                             float(Cell.greenF() + (Text.greenF() - Cell.greenF()) * t),
                             float(Cell.blueF() + (Text.blueF() - Cell.blueF()) * t));
        if (ContrastRatio(c, Cell) >= 3.0)
            return c;
    }
    return Text;
}

// The check box in the cell's own colours: a frame 3:1 on the cell and, when checked, a mark
// in the row's text colour, which reads on the cell.
void PaintCheckBox(QPainter *Painter, const QRect &Box, const QColor &Cell, const QColor &Frame,
                   const QColor &Mark, bool Checked)
{
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setPen(Frame);
    Painter->setBrush(Qt::NoBrush);
    Painter->fillRect(Box, Cell);
    Painter->drawRect(Box.adjusted(0, 0, -1, -1));
    if (Checked) {
        Painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(Mark);
        pen.setWidthF(std::max(1.5, Box.width() / 7.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        Painter->setPen(pen);
        const QRectF r = QRectF(Box).adjusted(3, 3, -3, -3);
        const QPointF mark[] = {{r.left(), r.top() + r.height() * 0.55},
                                {r.left() + r.width() * 0.38, r.bottom()},
                                {r.right(), r.top()}};
        Painter->drawPolyline(mark, 3);
    }
    Painter->restore();
}

} // namespace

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
    // The style's box takes the palette's field colours, which dark cells swallow: the grid
    // draws its own where the style would put it (so a click there still toggles it).
    const bool box = opt.features & QStyleOptionViewItem::HasCheckIndicator;
    const QRect boxRect =
        box ? style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w) : QRect();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (box)
        PaintCheckBox(painter, boxRect, ToQColor(fill),
                      BoxFrameColor(ToQColor(fill), ToQColor(selected ? c.Text : pal.Font)),
                      ToQColor(c.Text), opt.checkState == Qt::Checked);
    if (c.HasGridLine) {
        painter->save();
        painter->setPen(ToQColor(c.GridLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

} // namespace kelvara
