/*
 * A frameless QFrame that paints its own background, caption strip, strip line and one-pixel
 * border, and reserves space so its child widgets sit inside the border and below the strip. Each
 * setter stores a value only when it differs and then schedules a repaint; SetHeaderHeight also
 * moves the contents margins.
 */
#include "ui/HeaderPanel.h"

#include "components/Canvas.h"

#include <QPaintEvent>
#include <algorithm>

namespace kelvara
{

THeaderPanel::THeaderPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The margins are set right away, because the default strip height already needs a top margin
    // of 23.
    UpdateMargins();
}

void THeaderPanel::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    update();
}

void THeaderPanel::SetColorField(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    update();
}

void THeaderPanel::SetColor(TColor Value)
{
    SetColorField(FColor, Value);
}

void THeaderPanel::SetHeaderColor(TColor Value)
{
    SetColorField(FHeaderColor, Value);
}

void THeaderPanel::SetBorderColor(TColor Value)
{
    SetColorField(FBorderColor, Value);
}

void THeaderPanel::SetHeaderLineColor(TColor Value)
{
    SetColorField(FHeaderLineColor, Value);
}

void THeaderPanel::SetHeaderHeight(int Value)
{
    // At least 1, so the strip line's row, stripBottom - 1, is never negative; 0 or a negative
    // height becomes 1.
    Value = std::max(Value, 1);
    if (Value == FHeaderHeight)
        return;
    FHeaderHeight = Value;
    UpdateMargins();
    update();
}

// The children lie inside the frame and below the strip.
void THeaderPanel::UpdateMargins()
{
    // For a 22 px strip the top margin is 23: the strip plus the border row; the other sides keep
    // just the border.
    setContentsMargins(1, FHeaderHeight + 1, 1, 1);
}

QSize THeaderPanel::sizeHint() const
{
    const QSize inner = QFrame::sizeHint();
    // At least 100 px wide and tall enough for the strip plus the top and bottom border rows.
    return inner.expandedTo(QSize(100, FHeaderHeight + 2));
}

void THeaderPanel::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    const int w = width();
    const int h = height();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(FColor);
    canvas.FillRect({0, 0, w, h});
    // Limited to the widget's height, so a panel shorter than its strip fills only what it has.
    const int stripBottom = std::min(FHeaderHeight, h); // the line lies on the strip's last row
    canvas.Brush().SetColor(FHeaderColor);
    canvas.FillRect({0, 0, w, stripBottom});
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(FHeaderLineColor);
    canvas.MoveTo(0, stripBottom - 1);
    canvas.LineTo(w, stripBottom - 1);
    if (!FCaption.isEmpty()) {
        canvas.Font().SetFont(font());
        canvas.Font().SetColor(clWindowText);
        canvas.Brush().SetStyle(bsClear);
        // The caption keeps clear of the border row and the strip line; the flags ask for one
        // line, vertical centring, an ellipsis on a caption too long, and no prefix handling.
        TRect r{6, 1, w - 6, stripBottom - 1};
        canvas.DrawText(FCaption, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // The border comes last, over the strip and the caption, and with a clear brush only its
    // outline is painted.
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetColor(FBorderColor);
    canvas.Rectangle(0, 0, w, h);
}

} // namespace kelvara
