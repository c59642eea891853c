#pragma once
// Up to four controls glued to the outside of a pack control (above, below, left, right), each
// at a place along its side, a spacing away, with an extra offset; they follow the owner.
//
// Usage (in the owning control):
//   TQzpAnchoredControls FAnchoredControls{this};           // a member
//   void moveEvent(QMoveEvent *e) override { QWidget::moveEvent(e);
//                                            FAnchoredControls.UpdateAllControlsPos(); }
//   void resizeEvent(QResizeEvent *e) override { ...; FAnchoredControls.UpdateAllControlsPos(); }
//   // a user of the control:
//   edit->AnchoredControls().Top().SetControl(label);       // moved to edit's parent if needed
//   edit->AnchoredControls().Top().SetPosition(tcpTopLeft);
// A glued control must not be put in a layout, which would move it back. A deleted control
// empties its slots by itself (QPointer).
#include "components/Common.h"

#include <QPointer>
#include <QWidget>

namespace kelvara
{

enum TQzpTopControlPos {
    tcpTopLeftCorner,
    tcpTopLeft,
    tcpTopCenter,
    tcpTopRight,
    tcpTopRightCorner
};
enum TQzpBottomControlPos {
    bcpBottomLeftCorner,
    bcpBottomLeft,
    bcpBottomCenter,
    bcpBottomRight,
    bcpBottomRightCorner
};
enum TQzpLeftControlPos {
    lcpLeftTopCorner,
    lcpLeftTop,
    lcpLeftCenter,
    lcpLeftBottom,
    lcpLeftBottomCorner
};
enum TQzpRightControlPos {
    rcpRightTopCorner,
    rcpRightTop,
    rcpRightCenter,
    rcpRightBottom,
    rcpRightBottomCorner
};
// All twenty places, in the order of the four sides above.
enum TQzpControlPos : int {
    cpTopLeftCorner,
    cpTopLeft,
    cpTopCenter,
    cpTopRight,
    cpTopRightCorner,
    cpBottomLeftCorner,
    cpBottomLeft,
    cpBottomCenter,
    cpBottomRight,
    cpBottomRightCorner,
    cpLeftTopCorner,
    cpLeftTop,
    cpLeftCenter,
    cpLeftBottom,
    cpLeftBottomCorner,
    cpRightTopCorner,
    cpRightTop,
    cpRightCenter,
    cpRightBottom,
    cpRightBottomCorner
};
enum TQzpControlPositionMode { cpmDefault, cpmCustom };

// Where a control of ControlSize goes at Place around the owner's geometry Owner (in the
// owner's parent): Spacing across the side, then the deltas. A place outside the list: (0, 0).
QPoint AnchoredControlPos(TQzpControlPos Place, const QRect &Owner, const QSize &ControlSize,
                          int Spacing, int DeltaX, int DeltaY);

// One side's settings. Setters store a different value and notify (the owner's collection
// answers by moving that side's control).
class TQzpAnchoredControl : public TQzpPersistent
{
  public:
    explicit TQzpAnchoredControl(QWidget *Owner);

    QWidget *Owner() const { return FOwner; }
    QWidget *Control() const { return FControl.data(); }
    // The owner itself is refused. A control with another parent moves to the owner's parent
    // (staying shown if it was). Notifies also for an empty value.
    void SetControl(QWidget *Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    int DeltaPosX() const { return FDeltaPosX; }
    void SetDeltaPosX(int Value);
    int DeltaPosY() const { return FDeltaPosY; }
    void SetDeltaPosY(int Value);
    TQzpControlPositionMode ControlPositionMode() const { return FControlPositionMode; }
    void SetControlPositionMode(TQzpControlPositionMode Value);
    TQzpControlPos CustomPosition() const { return FCustomPosition; }
    void SetCustomPosition(TQzpControlPos Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    // Copies the settings without notifying.
    void Assign(const TQzpAnchoredControl &Source);
    // The place used now: CustomPosition in cpmCustom, else the side's Position.
    TQzpControlPos Place() const;
    // Moves the control to its place; nothing without a control, when disabled, without an
    // owner, or when it is already there.
    void UpdateControlPos();

  protected:
    // The side's Position in the list of all places.
    virtual TQzpControlPos DefaultPlace() const = 0;
    void SetIfChanged(int &Field, int Value);

  private:
    QWidget *FOwner;
    QPointer<QWidget> FControl;
    int FSpacing = 3;
    int FDeltaPosX = 0;
    int FDeltaPosY = 0;
    TQzpControlPositionMode FControlPositionMode = cpmDefault;
    TQzpControlPos FCustomPosition = cpTopLeft;
    bool FEnabled = true;
};

// The four sides; each adds its Position (default: the second value).
template <typename TPos, int FirstPlace, TPos DefaultPos>
class TQzpSideAnchoredControl : public TQzpAnchoredControl
{
  public:
    using TQzpAnchoredControl::TQzpAnchoredControl;
    TPos Position() const { return FPosition; }
    void SetPosition(TPos Value)
    {
        if (Value == FPosition)
            return;
        FPosition = Value;
        PropsChanged(this);
    }
    void Assign(const TQzpSideAnchoredControl &Source)
    {
        TQzpAnchoredControl::Assign(Source);
        FPosition = Source.FPosition;
    }

  protected:
    TQzpControlPos DefaultPlace() const override
    {
        return TQzpControlPos(FirstPlace + int(FPosition));
    }

  private:
    TPos FPosition = DefaultPos;
};

using TQzpTopAnchoredControl = TQzpSideAnchoredControl<TQzpTopControlPos, 0, tcpTopLeft>;
using TQzpBottomAnchoredControl = TQzpSideAnchoredControl<TQzpBottomControlPos, 5, bcpBottomLeft>;
using TQzpLeftAnchoredControl = TQzpSideAnchoredControl<TQzpLeftControlPos, 10, lcpLeftTop>;
using TQzpRightAnchoredControl = TQzpSideAnchoredControl<TQzpRightControlPos, 15, rcpRightTop>;

// The owner's four sides; a change of one side's settings moves only that side's control.
class TQzpAnchoredControls : public TQzpPersistent
{
  public:
    explicit TQzpAnchoredControls(QWidget *Owner);

    QWidget *Owner() const { return FOwner; }
    TQzpTopAnchoredControl &Top() { return FTop; }
    TQzpBottomAnchoredControl &Bottom() { return FBottom; }
    TQzpLeftAnchoredControl &Left() { return FLeft; }
    TQzpRightAnchoredControl &Right() { return FRight; }
    // Copy Value's settings into the side (null: ignored), move that control, notify.
    void SetTop(const TQzpTopAnchoredControl *Value);
    void SetBottom(const TQzpBottomAnchoredControl *Value);
    void SetLeft(const TQzpLeftAnchoredControl *Value);
    void SetRight(const TQzpRightAnchoredControl *Value);

    // Top, bottom, left, right, in this order.
    void UpdateAllControlsPos();
    void UpdateTopControlPos() { FTop.UpdateControlPos(); }
    void UpdateBottomControlPos() { FBottom.UpdateControlPos(); }
    void UpdateLeftControlPos() { FLeft.UpdateControlPos(); }
    void UpdateRightControlPos() { FRight.UpdateControlPos(); }

  private:
    QWidget *FOwner;
    TQzpTopAnchoredControl FTop;
    TQzpBottomAnchoredControl FBottom;
    TQzpLeftAnchoredControl FLeft;
    TQzpRightAnchoredControl FRight;
};

} // namespace kelvara
