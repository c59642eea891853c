#include "ui/FileGridHeader.h"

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
    setSortIndicatorShown(true);
    setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

} // namespace kelvara
