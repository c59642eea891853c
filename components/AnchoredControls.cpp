/*
 * Places up to four glued controls around an owner widget and keeps each side's settings.
 * AnchoredControlPos turns a place, the owner's geometry, the control's size, the spacing and the
 * deltas into a point in the owner's parent. Each side's setters store a changed value and notify
 * through PropsChanged. The collection's constructor points each side's OnChange at that side's
 * UpdateControlPos, so a change moves only that control. Assign copies without notifying, so
 * SetTop and its siblings move the control themselves before notifying.
 */
#include "components/AnchoredControls.h"

namespace kelvara
{

// Example: owner (100, 50, 200×40), control 60×20, spacing 3. cpTopCenter (2) gives x = 100 + 100
// − 30 = 170 and y = 50 − 20 − 3 = 27. cpRightBottomCorner (19) gives x = 100 + 200 + 3 = 303 and
// y = alongY[4] = 90.
QPoint AnchoredControlPos(TQzpControlPos Place, const QRect &Owner, const QSize &ControlSize,
                          int Spacing, int DeltaX, int DeltaY)
{
    const int L = Owner.x(), T = Owner.y(), W = Owner.width(), H = Owner.height();
    const int cw = ControlSize.width(), ch = ControlSize.height(), s = Spacing;
    // Along each side: the corner outside, the near end, the middle, the far end, the far
    // corner outside.
    const int alongX[5] = {L - cw, L, L + W / 2 - cw / 2, L + W - cw, L + W};
    const int alongY[5] = {T - ch, T, T + H / 2 - ch / 2, T + H - ch, T + H};
    const int p = int(Place);
    QPoint at;
    // The enum runs in bands of five. The band picks the side and the fixed coordinate across it;
    // the offset within the band picks the entry of alongX or alongY.
    if (p >= 0 && p < 5)
        at = {alongX[p], T - ch - s};
    else if (p >= 5 && p < 10)
        at = {alongX[p - 5], T + H + s};
    else if (p >= 10 && p < 15)
        at = {L - cw - s, alongY[p - 10]};
    else if (p >= 15 && p < 20)
        at = {L + W + s, alongY[p - 15]};
    else
        return {0, 0};
    // The deltas shift only a valid place; the out-of-range result stays (0, 0).
    return at + QPoint(DeltaX, DeltaY);
}

// --- TQzpAnchoredControl ------------------------------------------------------------------

TQzpAnchoredControl::TQzpAnchoredControl(QWidget *Owner) : FOwner(Owner) {}

void TQzpAnchoredControl::SetIfChanged(int &Field, int Value)
{
    if (Value == Field)
        return;
    Field = Value;
    PropsChanged(this);
}

// Unlike the other setters this one has no equality check, so setting the same control, or null,
// still notifies.
void TQzpAnchoredControl::SetControl(QWidget *Value)
{
    if (Value && Value == FOwner)
        return; // a control cannot be glued to itself
    FControl = Value;
    // Re-parenting puts the control in the coordinate space of FOwner->geometry(), which
    // UpdateControlPos uses. While the owner has no parent, the control keeps its own.
    if (Value && FOwner && FOwner->parentWidget() &&
        Value->parentWidget() != FOwner->parentWidget()) {
        // Qt hides a re-parented widget: show it again when it was shown.
        const bool shown = !Value->isHidden();
        Value->setParent(FOwner->parentWidget());
        if (shown)
            Value->show();
    }
    PropsChanged(this);
}

void TQzpAnchoredControl::SetSpacing(int Value)
{
    SetIfChanged(FSpacing, Value);
}

void TQzpAnchoredControl::SetDeltaPosX(int Value)
{
    SetIfChanged(FDeltaPosX, Value);
}

void TQzpAnchoredControl::SetDeltaPosY(int Value)
{
    SetIfChanged(FDeltaPosY, Value);
}

void TQzpAnchoredControl::SetControlPositionMode(TQzpControlPositionMode Value)
{
    if (Value == FControlPositionMode)
        return;
    FControlPositionMode = Value;
    PropsChanged(this);
}

void TQzpAnchoredControl::SetCustomPosition(TQzpControlPos Value)
{
    if (Value == FCustomPosition)
        return;
    FCustomPosition = Value;
    PropsChanged(this);
}

void TQzpAnchoredControl::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    PropsChanged(this);
}

void TQzpAnchoredControl::Assign(const TQzpAnchoredControl &Source)
{
    // FOwner is not copied, so the target stays glued to its own owner, and nothing is notified.
    if (&Source == this)
        return;
    FControl = Source.FControl;
    FSpacing = Source.FSpacing;
    FDeltaPosX = Source.FDeltaPosX;
    FDeltaPosY = Source.FDeltaPosY;
    FControlPositionMode = Source.FControlPositionMode;
    FCustomPosition = Source.FCustomPosition;
    FEnabled = Source.FEnabled;
}

TQzpControlPos TQzpAnchoredControl::Place() const
{
    return FControlPositionMode == cpmCustom ? FCustomPosition : DefaultPlace();
}

void TQzpAnchoredControl::UpdateControlPos()
{
    QWidget *control = FControl.data();
    if (!control || !FEnabled || !FOwner)
        return;
    const QPoint at = AnchoredControlPos(Place(), FOwner->geometry(), control->size(), FSpacing,
                                         FDeltaPosX, FDeltaPosY);
    if (at != control->pos())
        control->move(at);
}

// --- TQzpAnchoredControls -----------------------------------------------------------------

TQzpAnchoredControls::TQzpAnchoredControls(QWidget *Owner)
    : FOwner(Owner), FTop(Owner), FBottom(Owner), FLeft(Owner), FRight(Owner)
{
    // The lambdas capture this, so each side's notification reaches this collection and moves only
    // that side's control.
    FTop.OnChange = [this](TPersistent *) { UpdateTopControlPos(); };
    FBottom.OnChange = [this](TPersistent *) { UpdateBottomControlPos(); };
    FLeft.OnChange = [this](TPersistent *) { UpdateLeftControlPos(); };
    FRight.OnChange = [this](TPersistent *) { UpdateRightControlPos(); };
}

void TQzpAnchoredControls::SetTop(const TQzpTopAnchoredControl *Value)
{
    if (!Value)
        return;
    // Assign does not notify, so the control is moved here before the collection notifies its own
    // listeners.
    FTop.Assign(*Value);
    UpdateTopControlPos();
    PropsChanged(this);
}

void TQzpAnchoredControls::SetBottom(const TQzpBottomAnchoredControl *Value)
{
    if (!Value)
        return;
    FBottom.Assign(*Value);
    UpdateBottomControlPos();
    PropsChanged(this);
}

void TQzpAnchoredControls::SetLeft(const TQzpLeftAnchoredControl *Value)
{
    if (!Value)
        return;
    FLeft.Assign(*Value);
    UpdateLeftControlPos();
    PropsChanged(this);
}

void TQzpAnchoredControls::SetRight(const TQzpRightAnchoredControl *Value)
{
    if (!Value)
        return;
    FRight.Assign(*Value);
    UpdateRightControlPos();
    PropsChanged(this);
}

void TQzpAnchoredControls::UpdateAllControlsPos()
{
    UpdateTopControlPos();
    UpdateBottomControlPos();
    UpdateLeftControlPos();
    UpdateRightControlPos();
}

} // namespace kelvara
