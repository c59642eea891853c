/*
 * Keeps a caption label beside its control. Setup makes the label once as the control's sibling
 * and buddy. Adjust moves it to BoundLabelPos and shows it only while FShow is set and the control
 * is not hidden. The control forwards its visibility changes and events; on a parent change the
 * label follows to the new parent and is placed again. The link deletes the label when destroyed.
 */
#include "components/BoundLabel.h"

#include <QEvent>

namespace kelvara
{

TBoundLabelLink::~TBoundLabelLink()
{
    delete FLabel.data();
}

void TBoundLabelLink::Setup()
{
    if (FLabel)
        return;
    FLabel = new TQzpControlBoundLabel(&FControl);
    FLabel->setParent(FControl.parentWidget());
    FLabel->OnAdjustBounds = [this](QObject *) { Adjust(); };
    FLabel->setBuddy(&FControl);
}

void TBoundLabelLink::SetPosition(TLabelPosition Value)
{
    if (!FLabel)
        return;
    FPosition = Value;
    Adjust();
}

void TBoundLabelLink::SetSpacing(int Value)
{
    FSpacing = Value;
    Adjust();
}

void TBoundLabelLink::SetShow(bool Value)
{
    // Returns without touching FShow when the label already has the requested visibility.
    if (!FLabel || Value == !FLabel->isHidden())
        return;
    FShow = Value;
    FLabel->setVisible(Value);
}

void TBoundLabelLink::Adjust()
{
    // A label without a parent would become a window of its own.
    if (!FLabel || !FLabel->parentWidget())
        return;
    FLabel->move(BoundLabelPos(FControl.geometry(), FLabel->size(), FPosition, FSpacing));
    FLabel->setVisible(FShow && !FControl.isHidden());
}

void TBoundLabelLink::ControlVisibilityChanged(bool Visible)
{
    if (FLabel && FLabel->parentWidget())
        FLabel->setVisible(Visible);
}

void TBoundLabelLink::ControlEvent(const QEvent *Event)
{
    if (Event->type() != QEvent::ParentChange || !FLabel)
        return;
    FLabel->setParent(FControl.parentWidget());
    if (FControl.parentWidget())
        FLabel->setVisible(true);
    Adjust();
}

} // namespace kelvara
