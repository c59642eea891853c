/*
 * Reserves a layout slot as wide as a combo box's bound label. The room watches the label for
 * resizes and asks its layout to recompute, and its size hint reads the label's current width,
 * with the layout's own gap taken off.
 */
#include "ui/BoundLabelRoom.h"

#include "components/ComboBox.h"

#include <QEvent>
#include <algorithm>

namespace kelvara
{

TBoundLabelRoom::TBoundLabelRoom(TQzpComboBox *Combo, std::function<int()> LayoutGap,
                                 QWidget *Parent)
    : QWidget(Parent), FCombo(Combo), FLabel(Combo ? Combo->BoundLabel() : nullptr),
      FLayoutGap(std::move(LayoutGap))
{
    // Clicks pass through the empty room to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (FLabel)
        FLabel->installEventFilter(this);
}

QSize TBoundLabelRoom::sizeHint() const
{
    const auto *combo = qobject_cast<const TQzpComboBox *>(FCombo.data());
    if (!combo || !FLabel)
        return QSize(0, 0);
    const int gap = FLayoutGap ? FLayoutGap() : 0;
    // The layout adds its gap itself, so the gap is subtracted: a label 60 wide with spacing 6 and
    // gap 4 needs a room of 62. The result is 0 when the gap exceeds the rest.
    return QSize(std::max(0, FLabel->width() + combo->BoundLabelSpacing() - gap), 0);
}

QSize TBoundLabelRoom::minimumSizeHint() const
{
    return sizeHint();
}

bool TBoundLabelRoom::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FLabel.data() && Event->type() == QEvent::Resize)
        updateGeometry();
    return QWidget::eventFilter(Watched, Event);
}

} // namespace kelvara
