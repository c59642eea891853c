/*
 * Implements change notification for the shared settings objects. Setters store a checked value
 * and call PropsChanged, which forwards to OnChange; BeginUpdate and EndUpdate only decide whether
 * EndUpdate itself fires a final OnChange. The bound label re-fits itself whenever its caption,
 * AutoSize or font changes, then reports through OnAdjustBounds so its owner can place it. The
 * gradient keeps an angle picture only for dgdAngle: every setting change marks it stale, and Draw
 * rebuilds it when it is stale or when its width differs from the target's diagonal. The focus
 * settings forward edits of their pen as their own change.
 */
#include "components/Common.h"

#include <QEvent>
#include <QImage>

namespace kelvara
{

// --- TQzpPersistent -----------------------------------------------------------------------

void TQzpPersistent::EndUpdate(bool CallOnChangeAfterUpdate, bool ResetUpdatingState)
{
    // Reset forces 0 whatever the nesting. Otherwise the counter drops by one and is clamped, so
    // an unmatched EndUpdate does no harm. Example: two BeginUpdate calls, then EndUpdate leaves 1
    // and fires nothing; the second EndUpdate reaches 0 and fires OnChange.
    if (ResetUpdatingState)
        FUpdateCounter = 0;
    else if (--FUpdateCounter < 0)
        FUpdateCounter = 0;
    // PropsChanged never looks at the counter, so only this final notification depends on the
    // update state.
    if (FUpdateCounter == 0 && CallOnChangeAfterUpdate)
        PropsChanged(this);
}

void TQzpPersistent::PropsChanged(TPersistent *Sender)
{
    if (OnChange)
        OnChange(Sender);
}

// --- TQzpControlBoundLabel ----------------------------------------------------------------

TQzpControlBoundLabel::TQzpControlBoundLabel(QWidget *Owner, const QString &Name) : QLabel(nullptr)
{
    setObjectName(Name);
    if (Owner)
        setText(Owner->objectName());
    AdjustBounds();
}

void TQzpControlBoundLabel::SetCaption(const QString &Value)
{
    // An unchanged caption neither resizes nor calls OnAdjustBounds.
    if (Value == text())
        return;
    setText(Value);
    AdjustBounds();
}

void TQzpControlBoundLabel::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustBounds();
}

void TQzpControlBoundLabel::AdjustBounds()
{
    if (FAutoSize) {
        // A word-wrapped label that already has a width keeps that width and takes the height its
        // text needs; any other label takes its size hint.
        if (wordWrap() && width() > 0)
            resize(width(), heightForWidth(width()));
        else
            resize(sizeHint());
    }
    // This fires even with AutoSize off, so the owner can still re-place the label.
    if (OnAdjustBounds)
        OnAdjustBounds(this);
}

void TQzpControlBoundLabel::changeEvent(QEvent *Event)
{
    QLabel::changeEvent(Event);
    // A new font changes the text's size, so the label re-fits itself after the base class has
    // applied the font.
    if (Event->type() == QEvent::FontChange)
        AdjustBounds();
}

// --- TQzpGradientEx -----------------------------------------------------------------------

TQzpGradientEx::TQzpGradientEx() = default;

void TQzpGradientEx::Changed()
{
    // Every accepted setter ends here, so any setting change forces the next angle Draw to render
    // again instead of reusing the cache.
    FAngleViewModified = true;
    PropsChanged(this);
}

void TQzpGradientEx::SyncCache()
{
    if (FOrientation == dgdAngle) {
        if (!FAngleViewCache)
            FAngleViewCache = std::make_unique<QImage>();
    } else {
        FAngleViewCache.reset();
    }
}

void TQzpGradientEx::SetAngleDegree(int Value)
{
    // The range is checked before the narrowing cast, so a value such as 360 or -1 is dropped
    // rather than wrapped.
    if (Value < 0 || Value > 359 || Value == FAngleDegree)
        return;
    FAngleDegree = quint16(Value);
    Changed();
}

void TQzpGradientEx::SetBalance(int Value)
{
    if (Value < 0 || Value > 100 || Value == FBalance)
        return;
    FBalance = quint16(Value);
    Changed();
}

void TQzpGradientEx::SetBalanceMode(TDgradBalanceMode Value)
{
    if (Value == FBalanceMode)
        return;
    FBalanceMode = Value;
    Changed();
}

void TQzpGradientEx::SetMaxDegrade(int Value)
{
    if (Value < 1 || Value > 255 || Value == FMaxDegrade)
        return;
    FMaxDegrade = quint8(Value);
    Changed();
}

void TQzpGradientEx::SetOrientation(TDgradOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // The cache is made or freed before OnChange runs, so a handler that draws at once finds a
    // cache that matches the new orientation.
    SyncCache();
    Changed();
}

void TQzpGradientEx::SetSpeedPercent(int Value)
{
    if (Value < 0 || Value > 100 || Value == FSpeedPercent)
        return;
    FSpeedPercent = Value;
    Changed();
}

void TQzpGradientEx::SetColorFrom(TColor Value)
{
    if (Value == FColorFrom)
        return;
    FColorFrom = Value;
    Changed();
}

void TQzpGradientEx::SetColorTo(TColor Value)
{
    if (Value == FColorTo)
        return;
    FColorTo = Value;
    Changed();
}

void TQzpGradientEx::Assign(const TQzpGradientEx &Source)
{
    if (&Source == this)
        return;
    // Fields are written directly rather than through the setters, so no per-field OnChange fires,
    // and the values need no range check because Source's fields could only be set through its
    // checked setters.
    BeginUpdate();
    FAngleDegree = Source.FAngleDegree;
    FBalance = Source.FBalance;
    FBalanceMode = Source.FBalanceMode;
    FMaxDegrade = Source.FMaxDegrade;
    FOrientation = Source.FOrientation;
    FSpeedPercent = Source.FSpeedPercent;
    FColorFrom = Source.FColorFrom;
    FColorTo = Source.FColorTo;
    // A fresh cache of our own, so the picture is kept from the next draw on.
    SyncCache();
    // Whether the cache was kept or newly made, it does not yet hold a picture for the copied
    // settings.
    FAngleViewModified = true;
    EndUpdate(true, false);
}

void TQzpGradientEx::Draw(TCanvas &Canvas, const TRect &Rect)
{
    // With equal colours no gradient is needed: the rectangle is filled plainly, the caller's
    // brush colour and style are put back, and the angle cache is left as it is.
    if (FColorFrom == FColorTo) {
        const TColor brushColor = Canvas.Brush().Color();
        const TBrushStyle style = Canvas.Brush().Style();
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(FColorFrom);
        Canvas.FillRect(Rect);
        Canvas.Brush().SetColor(brushColor);
        Canvas.Brush().SetStyle(style);
        return;
    }
    if (FOrientation == dgdAngle) {
        const int D = GradientDiagonal(Rect);
        // The cached picture is reused only when no setting has changed since it was made and its
        // width equals the diagonal D. An empty target then draws nothing but still counts as
        // served by the cache.
        if (!FAngleViewModified && FAngleViewCache && FAngleViewCache->width() == D) {
            if (RectWidth(Rect) > 0 && RectHeight(Rect) > 0)
                DrawAnglePicture(Canvas, Rect, *FAngleViewCache);
            return;
        }
        // The cache is passed so the render can store its picture there; its width afterwards
        // decides whether the next Draw may reuse it.
        RenderGradient(Canvas, Rect, FColorFrom, FColorTo, FOrientation, FBalance, FAngleDegree,
                       FBalanceMode, FMaxDegrade, FSpeedPercent, AngleClipRect,
                       FAngleViewCache.get());
        // An empty rectangle renders no picture: keep it marked so the next one is made.
        FAngleViewModified = !FAngleViewCache || FAngleViewCache->width() != D || D == 0;
        return;
    }
    // Other orientations render straight to the canvas each time, with no cache and always
    // clipped.
    RenderGradient(Canvas, Rect, FColorFrom, FColorTo, FOrientation, FBalance, FAngleDegree,
                   FBalanceMode, FMaxDegrade, FSpeedPercent, true, nullptr);
}

// --- TQzpFocusRectParams ------------------------------------------------------------------

TQzpFocusRectParams::TQzpFocusRectParams()
{
    // The pen's own changes, including an Assign through SetPen, are reported as changes of these
    // settings. The lambda captures this, which is safe to use because the pen is a member and is
    // destroyed with its owner.
    FPen.OnChange = [this](TPersistent *) { PropsChanged(this); };
}

void TQzpFocusRectParams::SetSpacing(int Value)
{
    // There is no equality check: setting the same spacing still notifies.
    FSpacing = Value;
    PropsChanged(this);
}

void TQzpFocusRectParams::SetFocusType(TQzpFocusRectType Value)
{
    FFocusType = Value;
    PropsChanged(this);
}

} // namespace kelvara
