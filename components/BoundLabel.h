#pragma once
// The caption label bound to one side of a control: made once, kept beside the control as it
// moves, resizes, hides or changes parent. The combo box and the memo each hold one.
#include "components/Common.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace kelvara
{

enum TLabelPosition : std::uint8_t { lpAbove, lpBelow, lpLeft, lpRight };

// Where a bound label of LabelSize goes beside a control at Control (parent coordinates).
QPoint BoundLabelPos(const QRect &Control, const QSize &LabelSize, TLabelPosition Position,
                     int Spacing);

class TBoundLabelLink
{
  public:
    explicit TBoundLabelLink(QWidget &Control) : FControl(Control) {}
    ~TBoundLabelLink();
    TBoundLabelLink(const TBoundLabelLink &) = delete;
    TBoundLabelLink &operator=(const TBoundLabelLink &) = delete;

    // Makes the label once, a sibling of the control with the control as its buddy.
    void Setup();
    TQzpControlBoundLabel *Label() const { return FLabel; }
    TLabelPosition Position() const { return FPosition; }
    void SetPosition(TLabelPosition Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool Show() const { return FShow; }
    void SetShow(bool Value);
    // Moves the label beside the control and shows it with it.
    void Adjust();
    // After the control's own setVisible.
    void ControlVisibilityChanged(bool Visible);
    // After the control's own event handling; follows a change of parent.
    void ControlEvent(const QEvent *Event);

  private:
    QWidget &FControl;
    QPointer<TQzpControlBoundLabel> FLabel;
    TLabelPosition FPosition = lpLeft;
    int FSpacing = 4;
    bool FShow = true;
};

} // namespace kelvara
