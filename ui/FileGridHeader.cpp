#include "ui/FileGridHeader.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <algorithm>

namespace kelvara
{

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setFixedHeight(22);
    // The style's minimum follows the font and lies above the icon column's 24 pixels; a
    // stored width would be widened each time it is set back.
    setMinimumSectionSize(12);
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setTextElideMode(Qt::ElideRight);
}

void TGridHeader::ShowSortMark()
{
    setSortIndicatorShown(true);
    // The rows stand in the order of their numbers when the grid starts.
    setSortIndicator(0, Qt::AscendingOrder);
}

bool TGridHeader::HasSortMark(int logicalIndex) const
{
    return isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
}

void TGridHeader::FitCaption(QStyleOptionHeader &opt, int logicalIndex, int sectionWidth) const
{
    if (opt.text.isEmpty())
        return;
    QStyleOptionHeader probe = opt;
    probe.sortIndicator = QStyleOptionHeader::None;
    probe.rect = QRect(0, 0, sectionWidth, height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &probe, this);
    const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
    int room = label.width();
    if (HasSortMark(logicalIndex)) {
        // The caption keeps clear of the mark: centred while it fits so, else from the left.
        const int markLeft = sectionWidth - SortMarkRoom;
        room = markLeft - label.left();
        if (!(opt.textAlignment & Qt::AlignLeft)) {
            if (textWidth <= 2 * (markLeft - label.center().x()))
                return;
            opt.textAlignment = (opt.textAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        }
    }
    if (textWidth > room)
        opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, std::max(room, 0));
}

QString TGridHeader::ElidedCaption(int logicalIndex, int sectionWidth) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    QHeaderView::initStyleOptionForIndex(&opt, logicalIndex);
    FitCaption(opt, logicalIndex, sectionWidth);
    return opt.text;
}

void TGridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The style would draw its own mark, whose direction differs between styles.
    option->sortIndicator = QStyleOptionHeader::None;
    FitCaption(*option, logicalIndex, sectionSize(logicalIndex));
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!HasSortMark(logicalIndex) || rect.width() < SortMarkRoom + 4)
        return;
    // A small triangle, mid-grey so it reads on light and dark headers.
    const qreal w = 7, h = 4;
    const qreal x = rect.left() + rect.width() - 4 - w;
    const qreal y = rect.top() + (rect.height() - h) / 2.0;
    QPainterPath mark;
    if (sortIndicatorOrder() == Qt::AscendingOrder) {
        mark.moveTo(x, y + h);
        mark.lineTo(x + w, y + h);
        mark.lineTo(x + w / 2, y);
    } else {
        mark.moveTo(x, y);
        mark.lineTo(x + w, y);
        mark.lineTo(x + w / 2, y + h);
    }
    mark.closeSubpath();
    painter->save();
    // The base painting leaves a clip that may take in nothing.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(128, 128, 128));
    painter->drawPath(mark);
    painter->restore();
}

} // namespace kelvara
