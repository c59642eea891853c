/*
 * Implements a horizontal slider widget plus three free functions that convert between a value in
 * [Min, Max] and an x on the track. Every rectangle (content, sign boxes, track, thumb, progress)
 * is recomputed from the current size and fields on each call, so nothing is cached. Setters store
 * a field and schedule a repaint only when it changed. Clicks, drags and keys all end in
 * SetPosition, which clamps the value, repaints the old and new thumb and progress areas, and
 * fires OnChange. paintEvent hands a canvas to PaintTo, which draws the background, sign boxes,
 * ticks and pictures, then the track, progress and thumb in the chosen style, and last the
 * keyboard focus ring.
 */
#include "components/TrackBar.h"

#include "components/Canvas.h"
#include "foundation/Math.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace kelvara
{

// --- Geometry -------------------------------------------------------------------------------

std::int32_t TrackValueX(std::int32_t TrackLeft, std::int32_t TrackWidth, double Value, double Min,
                         double Max)
{
    const double range = Max - Min;
    // !(range > 0) also catches NaN bounds. The guard keeps the division below from producing
    // infinity or NaN.
    if (!(range > 0) || TrackWidth <= 0)
        return TrackLeft;
    // Example: left 18, width 114, Value 3, Min 1, Max 5: 114 x 2 / 4 = 57, so x = 75. Value 2
    // gives 28.5, which rounds to 28 (half to even), so x = 46.
    return TrackLeft + std::int32_t(RoundHalfEven(TrackWidth * (Value - Min) / range));
}

// Example for Precision 1: 153 / 10 = 15.3, rounded to 15, then times 10 gives 150.
double RoundToPrecision(double Value, std::int32_t Precision)
{
    // Dividing by a power of ten that is exact keeps 150.5 at 150.5 (10^-1 is not exact).
    if (Precision >= 0)
        return std::nearbyint(Value / std::pow(10.0, Precision)) * std::pow(10.0, Precision);
    // Precision -1: scale 10, 150.46 x 10 = 1504.6, rounded to 1505, then / 10 gives 150.5. In the
    // default rounding mode std::nearbyint sends 2.5 to 2.
    const double scale = std::pow(10.0, -Precision);
    return std::nearbyint(Value * scale) / scale;
}

double TrackPositionAtX(std::int32_t X, std::int32_t TrackLeft, std::int32_t TrackWidth, double Min,
                        double Max, std::int32_t Precision)
{
    const double range = Max - Min;
    // This also returns Min for NaN bounds and prevents a division by a zero TrackWidth.
    if (!(range > 0) || TrackWidth <= 0)
        return Min;
    // Example: X 75, left 18, width 114, Min 1, Max 5: 1 + 57/114 x 4 = 3.
    double v = Min + double(X - TrackLeft) / TrackWidth * range;
    // Rounding comes before the clamps, so rounding can never push the result past a bound. X 200
    // gives 1 + 182/114 x 4 ≈ 7.4, which rounds to 7 and is clamped to 5.
    v = RoundToPrecision(v, Precision);
    if (v > Max)
        v = Max;
    if (v < Min)
        v = Min;
    return v;
}

// --- TQZNxTrackBar6 -------------------------------------------------------------------------

TQZNxTrackBar6::TQZNxTrackBar6(QWidget *Parent) : QWidget(Parent)
{
    // Focus comes from both Tab and clicks, so keyPressEvent receives the arrow, Home and End
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // Without this, mouseMoveEvent arrives only while a button is held.
    setMouseTracking(true); // the thumb's hover look
}

// Used by most setters. The equality test keeps an unchanged value from scheduling a repaint. T
// needs operator==.
template <typename T> void TQZNxTrackBar6::Store(T &Field, T Value)
{
    if (Field == Value)
        return;
    Field = Value;
    update();
}

void TQZNxTrackBar6::SetMax(double Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    // A NaN or a Max not above Min is replaced by Min + Step. Example: Min 1, Step 1, SetMax(0)
    // stores 2.
    if (!(FMax > FMin))
        FMax = FMin + FStep;
    update();
}

void TQZNxTrackBar6::SetMin(double Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    // This mirrors SetMax. Example: Max 5, Step 1, SetMin(6) stores 4.
    if (!(FMin < FMax))
        FMin = FMax - FStep;
    update();
}

void TQZNxTrackBar6::SetPosition(double Value)
{
    // NaN would fail both comparisons below and be stored, so it is dropped first.
    if (std::isnan(Value))
        return;
    // Max is applied first, then Min. Example: Min 1, Max 5: 7 becomes 5 and -2 becomes 1.
    if (Value > FMax)
        Value = FMax;
    if (Value < FMin)
        Value = FMin;
    if (Value == FPosition)
        return;
    // The thumb and progress rects derive from FPosition, so the old areas must be invalidated
    // before the value changes. The second pair below covers the new spot. Only these strips are
    // repainted, not the whole bar.
    RepaintRect(ThumbRect());
    if (FProgressLocation != tpHidden)
        RepaintRect(ProgressRect());
    FPosition = Value;
    // OnChange runs after FPosition is stored, so Position() inside the handler already returns
    // the new value.
    if (OnChange)
        OnChange(this);
    RepaintRect(ThumbRect());
    if (FProgressLocation != tpHidden)
        RepaintRect(ProgressRect());
}

void TQZNxTrackBar6::SetPrecision(std::int32_t Value)
{
    // The clamp keeps std::pow(10, Precision) in RoundToPrecision well within double's range.
    Store(FPrecision, std::clamp(Value, -20, 20));
}

void TQZNxTrackBar6::SetStyle(TNxAppearanceStyle Value)
{
    Store(FStyle, Value);
}
void TQZNxTrackBar6::SetColor(TColor Value)
{
    Store(FColor, Value);
}
void TQZNxTrackBar6::SetImages(const QVector<QImage> &Value)
{
    // There is no equality test here, so every call repaints.
    FImages = Value;
    update();
}
void TQZNxTrackBar6::SetImagesDistance(std::int32_t Value)
{
    Store(FImagesDistance, Value);
}

void TQZNxTrackBar6::SetProgressColor(TColor Value)
{
    if (FProgressColor == Value)
        return;
    FProgressColor = Value;
    // Only the progress area is invalidated, not the whole bar.
    RepaintRect(ProgressRect());
}
void TQZNxTrackBar6::SetProgressColorTo(TColor Value)
{
    Store(FProgressColorTo, Value);
}
void TQZNxTrackBar6::SetProgressLocation(TQZNxTrackProgress Value)
{
    Store(FProgressLocation, Value);
}
void TQZNxTrackBar6::SetProgressFillMode(TQZNxTrackBarProgressFillMode Value)
{
    Store(FProgressFillMode, Value);
}
void TQZNxTrackBar6::SetProgressGradientDirection(TGradientDirection Value)
{
    if (FProgressGradientDirection == Value)
        return;
    FProgressGradientDirection = Value;
    // The direction only shows when a second progress colour is set, so otherwise no repaint is
    // needed.
    if (FProgressColorTo != clNone)
        update();
}
void TQZNxTrackBar6::SetProgressDisabledColor(TColor Value)
{
    Store(FProgressDisabledColor, Value);
}
void TQZNxTrackBar6::SetProgressDisabledBorderColor(TColor Value)
{
    Store(FProgressDisabledBorderColor, Value);
}

void TQZNxTrackBar6::SetSignsColor(TColor Value)
{
    Store(FSignsColor, Value);
}
void TQZNxTrackBar6::SetSignsRectColor(TColor Value)
{
    Store(FSignsRectColor, Value);
}
void TQZNxTrackBar6::SetSignsRectBackgroundColor(TColor Value)
{
    Store(FSignsRectBackgroundColor, Value);
}
void TQZNxTrackBar6::SetSignsDisabledColor(TColor Value)
{
    Store(FSignsDisabledColor, Value);
}
void TQZNxTrackBar6::SetSignsRectDisabledColor(TColor Value)
{
    Store(FSignsRectDisabledColor, Value);
}
void TQZNxTrackBar6::SetSignsRectWidth(std::int32_t Value)
{
    Store(FSignsRectWidth, Value);
}
void TQZNxTrackBar6::SetSignsRectHeight(std::int32_t Value)
{
    Store(FSignsRectHeight, Value);
}
void TQZNxTrackBar6::SetSignsWidth(std::int32_t Value)
{
    Store(FSignsWidth, Value);
}
void TQZNxTrackBar6::SetSignsHeight(std::int32_t Value)
{
    Store(FSignsHeight, Value);
}
void TQZNxTrackBar6::SetSignMinusVisible(bool Value)
{
    Store(FSignMinusVisible, Value);
}
void TQZNxTrackBar6::SetSignPlusVisible(bool Value)
{
    Store(FSignPlusVisible, Value);
}
void TQZNxTrackBar6::SetSignsRectTransparent(bool Value)
{
    Store(FSignsRectTransparent, Value);
}
void TQZNxTrackBar6::SetSignsTransparentBackground(bool Value)
{
    Store(FSignsTransparentBackground, Value);
}

void TQZNxTrackBar6::SetTickMarks(bool Value)
{
    Store(FTickMarks, Value);
}
void TQZNxTrackBar6::SetTickMarkColor(TColor Value)
{
    Store(FTickMarkColor, Value);
}
void TQZNxTrackBar6::SetTickFrequency(std::int32_t Value)
{
    Store(FTickFrequency, Value);
}
void TQZNxTrackBar6::SetTickTopMargin(std::int32_t Value)
{
    Store(FTickTopMargin, Value);
}
void TQZNxTrackBar6::SetTickSize(std::int32_t Value)
{
    Store(FTickSize, Value);
}

void TQZNxTrackBar6::SetThumbColor(TColor Value)
{
    Store(FThumbColor, Value);
}
void TQZNxTrackBar6::SetThumbBorderColor(TColor Value)
{
    Store(FThumbBorderColor, Value);
}
void TQZNxTrackBar6::SetThumbHotColor(TColor Value)
{
    Store(FThumbHotColor, Value);
}
void TQZNxTrackBar6::SetThumbHotBorderColor(TColor Value)
{
    Store(FThumbHotBorderColor, Value);
}
void TQZNxTrackBar6::SetThumbDisabledColor(TColor Value)
{
    Store(FThumbDisabledColor, Value);
}
void TQZNxTrackBar6::SetThumbDisabledBorderColor(TColor Value)
{
    Store(FThumbDisabledBorderColor, Value);
}
void TQZNxTrackBar6::SetThumbWidth(std::int32_t Value)
{
    Store(FThumbWidth, Value);
}
void TQZNxTrackBar6::SetThumbHeight(std::int32_t Value)
{
    Store(FThumbHeight, Value);
}

void TQZNxTrackBar6::SetTrackColor(TColor Value)
{
    Store(FTrackColor, Value);
}
void TQZNxTrackBar6::SetTrackColorTo(TColor Value)
{
    Store(FTrackColorTo, Value);
}
void TQZNxTrackBar6::SetTrackBorderColor(TColor Value)
{
    Store(FTrackBorderColor, Value);
}
void TQZNxTrackBar6::SetTrackGradientDirection(TGradientDirection Value)
{
    if (FTrackGradientDirection == Value)
        return;
    FTrackGradientDirection = Value;
    if (FTrackColorTo != clNone)
        update();
}
// The disabled colours show only while the bar is disabled.
void TQZNxTrackBar6::SetTrackDisabledColor(TColor Value)
{
    if (FTrackDisabledColor == Value)
        return;
    FTrackDisabledColor = Value;
    if (!isEnabled())
        update();
}
void TQZNxTrackBar6::SetTrackDisabledColorTo(TColor Value)
{
    if (FTrackDisabledColorTo == Value)
        return;
    FTrackDisabledColorTo = Value;
    if (!isEnabled())
        update();
}
void TQZNxTrackBar6::SetTrackDisabledBorderColor(TColor Value)
{
    if (FTrackDisabledBorderColor == Value)
        return;
    FTrackDisabledBorderColor = Value;
    if (!isEnabled())
        update();
}
void TQZNxTrackBar6::SetTrackHeight(std::int32_t Value)
{
    Store(FTrackHeight, std::max(Value, 1));
}

// --- Geometry of the bar --------------------------------------------------------------------

TRect TQZNxTrackBar6::ContentRect() const
{
    // The first picture's height is reserved at the bottom, so the sign boxes and track centre in
    // the remaining height.
    TRect r{0, 0, width(), height()};
    if (!FImages.isEmpty())
        r.Bottom -= FImages.first().height();
    return r;
}

TRect TQZNxTrackBar6::MinusRect() const
{
    // A hidden minus box is an empty rect whose Right is 0, so TrackRect starts at x 4.
    if (!FSignMinusVisible)
        return TRect{};
    const TRect c = ContentRect();
    // Example: content height 30, box height 14: top = 15 - 7 = 8, so the box spans 8..22.
    const std::int32_t top = c.Top + RectHeight(c) / 2 - FSignsRectHeight / 2;
    return TRect{c.Left, top, c.Left + FSignsRectWidth, top + FSignsRectHeight};
}

TRect TQZNxTrackBar6::PlusRect() const
{
    const TRect c = ContentRect();
    // A hidden plus box is a zero-width rect at the right edge, so the track ends 4 pixels before
    // it.
    if (!FSignPlusVisible)
        return TRect{c.Right, 0, c.Right, 0};
    const std::int32_t top = c.Top + RectHeight(c) / 2 - FSignsRectHeight / 2;
    return TRect{c.Right - FSignsRectWidth, top, c.Right, top + FSignsRectHeight};
}

TRect TQZNxTrackBar6::TrackRect() const
{
    const TRect c = ContentRect();
    const std::int32_t top = RectHeight(c) / 2 - FTrackHeight / 2;
    // Example with the defaults in a 150 x 30 bar: minus box 0..14 and plus box 136..150 give a
    // track from 18 to 132; track height 6 gives top 12 and bottom 18.
    return TRect{MinusRect().Right + 4, top, PlusRect().Left - 4, top + FTrackHeight};
}

QSize TQZNxTrackBar6::ThumbSize() const
{
    // The Native and Modern styles ignore ThumbWidth and ThumbHeight.
    switch (FStyle) {
    case stNative:
        return QSize(8, 13);
    case stModern:
        return QSize(4, 11);
    case stUserDefined:
        break;
    }
    return QSize(FThumbWidth, FThumbHeight);
}

TRect TQZNxTrackBar6::ThumbRect() const
{
    const TRect t = TrackRect();
    const QSize s = ThumbSize();
    // The thumb is centred on the value's x. Example: track 18..132 at Position 1 gives cx 18, so
    // an 8 x 13 thumb spans 14..22 across and 9..22 down.
    const std::int32_t cx = TrackValueX(t.Left, RectWidth(t), FPosition, FMin, FMax);
    const std::int32_t left = cx - s.width() / 2;
    const std::int32_t top = t.Top + RectHeight(t) / 2 - s.height() / 2;
    return TRect{left, top, left + s.width(), top + s.height()};
}

TRect TQZNxTrackBar6::TrackTouchRect() const
{
    // This is the click target: the thin track grown to the thumb's height, so clicks just above
    // or below the track still hit.
    TRect t = TrackRect();
    const TRect th = ThumbRect();
    t.Top = th.Top;
    t.Bottom = th.Bottom;
    return t;
}

TRect TQZNxTrackBar6::ProgressRect() const
{
    const TRect t = TrackRect();
    // The fill sits 2 pixels inside the track on every side.
    TRect p{t.Left + 2, t.Top + 2, t.Right - 2, t.Bottom - 2};
    const TRect th = ThumbRect();
    // This equals the thumb's cx, because cx - w/2 + w/2 gives cx back. At Position = Min with
    // tpLeftToPosition, Right ends 2 pixels left of Left.
    const std::int32_t x = th.Left + RectWidth(th) / 2;
    if (FProgressLocation == tpLeftToPosition)
        p.Right = x;
    else if (FProgressLocation == tpRightToPosition)
        p.Left = x;
    return p;
}

double TQZNxTrackBar6::GetPositionAtPos(std::int32_t X, std::int32_t) const
{
    const TRect t = TrackRect();
    // Only X matters; Y is ignored.
    return TrackPositionAtX(X, t.Left, RectWidth(t), FMin, FMax, FPrecision);
}

QSize TQZNxTrackBar6::sizeHint() const
{
    return QSize(150, 30);
}

void TQZNxTrackBar6::RepaintRect(const TRect &R)
{
    // Grown by one pixel: a full progress fill covers the track's outline.
    update(QRect(R.Left - 2, R.Top - 2, RectWidth(R) + 4, RectHeight(R) + 4));
}

// --- Input ----------------------------------------------------------------------------------

void TQZNxTrackBar6::SetHoverPressed(bool Hover, bool Pressed)
{
    // Both flags are set in one call, so changing either costs a single update.
    if (Hover == FHover && Pressed == FPressed)
        return;
    FHover = Hover;
    FPressed = Pressed;
    update();
}

void TQZNxTrackBar6::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    // Other buttons return here, before the focus step below.
    if (Event->button() != Qt::LeftButton)
        return;
    const TPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    // Minus is tested first, then plus, then the track or thumb, and only the last case starts a
    // drag. Steps are not rounded to Precision; SetPosition only clamps them.
    if (PointInRect(p, MinusRect(), false))
        SetPosition(FPosition - FStep);
    else if (PointInRect(p, PlusRect(), false))
        SetPosition(FPosition + FStep);
    else if (PointInRect(p, TrackTouchRect(), false) || PointInRect(p, ThumbRect(), false)) {
        SetPosition(GetPositionAtPos(p.X, p.Y));
        SetHoverPressed(FHover, true);
    }
    // Focus is taken only while the bar's window is active.
    if (window()->isActiveWindow())
        setFocus(Qt::MouseFocusReason);
    Event->accept();
}

void TQZNxTrackBar6::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    const TPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    // While pressed, each move sets the position from X. Qt keeps sending moves to the pressed
    // widget outside its area, and TrackPositionAtX clamps those to the range.
    if (FPressed)
        SetPosition(GetPositionAtPos(p.X, p.Y));
    // Hover is tested against the thumb at its new place, after the move.
    SetHoverPressed(PointInRect(p, ThumbRect(), false), FPressed);
}

void TQZNxTrackBar6::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    // Releasing any button ends the drag.
    SetHoverPressed(FHover, false);
}

void TQZNxTrackBar6::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    // During a drag the hover look stays even when the pointer leaves.
    if (!FPressed)
        SetHoverPressed(false, false);
}

void TQZNxTrackBar6::keyPressEvent(QKeyEvent *Event)
{
    // Right and Left step by FStep. SetPosition clamps the value at the ends and fires nothing if
    // it is already there.
    switch (Event->key()) {
    case Qt::Key_Right:
        SetPosition(FPosition + FStep);
        break;
    case Qt::Key_Left:
        SetPosition(FPosition - FStep);
        break;
    case Qt::Key_Home:
        SetPosition(FMin);
        break;
    case Qt::Key_End:
        SetPosition(FMax);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break; // the bar is horizontal: nothing, and the keys are not passed on
    default:
        QWidget::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TQZNxTrackBar6::wheelEvent(QWheelEvent *Event)
{
    // The wheel never moves the position; the handlers decide whether the wheel is used up
    // here (so the scrolled column behind the bar stays put) or passed on.
    const int delta =
        Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
    // The vertical delta is preferred, and the horizontal one is used only when it is 0. A delta
    // of 0 calls no handler, and the event is left unaccepted.
    bool allow = delta != 0;
    // A negative delta selects OnMouseWheelDown; any other selects OnMouseWheelUp.
    const TQZNxWheelEvent &handler = delta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (delta != 0 && handler)
        handler(this, Event->modifiers(), FPosition, Event->position().toPoint(), allow);
    // A handler that clears Allow leaves the event unaccepted, so it goes on to the parent.
    Event->setAccepted(allow);
    // OnMouseWheel always runs last, with acceptance already set, and can still change it.
    if (OnMouseWheel)
        OnMouseWheel(this, Event);
}

void TQZNxTrackBar6::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Painting chooses its colours from isEnabled(), so an enabled change needs a full repaint.
    if (Event->type() == QEvent::EnabledChange)
        update();
}

void TQZNxTrackBar6::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TCanvas canvas(painter);
    // PaintTo accepts any canvas, so the bar can also be drawn outside paintEvent.
    PaintTo(canvas);
}

namespace
{

// A two-colour gradient over R, one band per row (vertical) or column: band i of n gets
// (1 - t) x From + t x To per channel, t = i / n, rounded.
void FillGradient(TCanvas &Canvas, const TRect &R, TColor From, TColor To,
                  TGradientDirection Direction)
{
    const bool vertical = Direction == gdVertical;
    // There is one band per row or column, with n bands in all.
    const std::int32_t n = vertical ? RectHeight(R) : RectWidth(R);
    if (RectWidth(R) <= 0 || RectHeight(R) <= 0)
        return;
    int r0, g0, b0, r1, g1, b1;
    ColorToRGBInts(ColorToRGB(From), r0, g0, b0);
    ColorToRGBInts(ColorToRGB(To), r1, g1, b1);
    auto mix = [n](int a, int b, int i) {
        // Example, black to white over n = 4: bands get 0, 63.75→64, 127.5→128 (half to even),
        // 191.25→191.
        return std::uint8_t(RoundHalfEven(a + double(b - a) * i / n));
    };
    // The last band is i = n-1, so To itself is never drawn exactly.
    for (std::int32_t i = 0; i < n; ++i) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(RGBToColor(mix(r0, r1, i), mix(g0, g1, i), mix(b0, b1, i)));
        Canvas.FillRect(vertical ? TRect{R.Left, R.Top + i, R.Right, R.Top + i + 1}
                                 : TRect{R.Left + i, R.Top, R.Left + i + 1, R.Bottom});
    }
}

TColor PaletteColor(const QWidget *W, QPalette::ColorRole Role)
{
    // The colour comes from this widget's own palette.
    return ToTColor(W->palette().color(Role));
}

} // namespace

void TQZNxTrackBar6::PaintTo(TCanvas &Canvas)
{
    const TRect client{0, 0, width(), height()};
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(FColor);
    // The whole client is filled first, including the strip reserved for pictures.
    Canvas.FillRect(client);

    // Disabled, the signs cannot step the position: they look it.
    const TColor signs = isEnabled() ? FSignsColor : FSignsDisabledColor;
    auto signBox = [&](const TRect &Box) {
        // The box outline and background can each be made transparent on their own.
        Canvas.Pen().SetStyle(FSignsRectTransparent ? psClear : psSolid);
        Canvas.Pen().SetColor(isEnabled() ? FSignsRectColor : FSignsRectDisabledColor);
        Canvas.Brush().SetStyle(FSignsTransparentBackground ? bsClear : bsSolid);
        Canvas.Brush().SetColor(FSignsRectBackgroundColor);
        Canvas.Rectangle(Box);
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(signs);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(signs);
        // The minus bar is centred in its box. With the defaults (box 14 x 14, sign 8 x 2) it sits
        // 3 pixels in from the left and 6 down.
        const std::int32_t l = Box.Left + RectWidth(Box) / 2 - FSignsWidth / 2;
        const std::int32_t t = Box.Top + RectHeight(Box) / 2 - FSignsHeight / 2;
        Canvas.Rectangle(l, t, l + FSignsWidth, t + FSignsHeight);
    };
    if (FSignMinusVisible)
        signBox(MinusRect());
    if (FSignPlusVisible) {
        const TRect box = PlusRect();
        signBox(box);
        // The plus sign adds a crossbar with width and height swapped, so the defaults draw a 2 x
        // 8 bar over the 8 x 2 one.
        const std::int32_t l = box.Left + RectWidth(box) / 2 - FSignsHeight / 2;
        const std::int32_t t = box.Top + RectHeight(box) / 2 - FSignsWidth / 2;
        Canvas.Rectangle(l, t, l + FSignsHeight, t + FSignsWidth);
    }

    const TRect track = TrackRect();
    const double range = FMax - FMin;
    // Each value is Min + k x step, so no sum drifts; a step below 1 tick (or of no images)
    // would never end the loop and draws nothing.
    if (FTickMarks && FTickFrequency >= 1 && std::isfinite(range)) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(FTickMarkColor);
        for (std::int64_t k = 0;; ++k) {
            // Example: Min 1, Max 5, frequency 1 gives five ticks at values 1 to 5; on the 18..132
            // track they fall at x 18, 46, 75, 104 and 132.
            const double v = FMin + double(k) * FTickFrequency;
            // Written as !(v <= Max), so a NaN value also ends the loop.
            if (!(v <= FMax))
                break;
            const std::int32_t x = TrackValueX(track.Left, RectWidth(track), v, FMin, FMax);
            Canvas.MoveTo(x, track.Bottom + FTickTopMargin);
            Canvas.LineTo(x, track.Bottom + FTickTopMargin + FTickSize);
        }
    }
    if (!FImages.isEmpty() && FStep > 0 && range > 0) {
        // d is pixels per unit of value. Example: 114 / 4 = 28.5, which rounds to 28.
        const std::int32_t d = std::int32_t(RoundHalfEven(RectWidth(track) / range));
        const std::int32_t w = FImages.first().width();
        for (qsizetype i = 0; i < FImages.size(); ++i) {
            // The loop stops at the end of the list or at the first picture whose value Min + i x
            // Step exceeds Max.
            if (!(FMin + double(i) * FStep <= FMax))
                break;
            // Picture i is centred horizontally on track.Left + i x d, and its top sits
            // ImagesDistance pixels below the track.
            Canvas.Draw(track.Left - w / 2 + std::int32_t(i) * d, track.Bottom + FImagesDistance,
                        FImages[i]);
        }
    }

    const TRect thumb = ThumbRect();
    const bool enabled = isEnabled();
    switch (FStyle) {
    case stNative: {
        // The Native style lets the platform style draw the track as a sunken frame and the thumb
        // as a bevel button.
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = QRect(track.Left, track.Top, RectWidth(track), RectHeight(track));
        frame.state |= QStyle::State_Sunken;
        frame.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &Canvas.Painter(), this);
        PaintProgress(Canvas);
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = QRect(thumb.Left, thumb.Top, RectWidth(thumb), RectHeight(thumb));
        if (FHover)
            button.state |= QStyle::State_MouseOver;
        if (FPressed)
            button.state |= QStyle::State_Sunken;
        else
            button.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &Canvas.Painter(), this);
        break;
    }
    case stModern:
        // The track in the control's colour, whatever the signs left in the brush.
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(FColor);
        Canvas.FillRect(track);
        if (FHover || FPressed)
            Canvas.Brush().SetColor(PaletteColor(this, QPalette::Mid));
        PaintProgress(Canvas);
        Canvas.FillRect(thumb);
        break;
    case stUserDefined: {
        // While disabled, the disabled track colours replace the normal ones.
        const TColor from = enabled ? FTrackColor : FTrackDisabledColor;
        const TColor to = enabled ? FTrackColorTo : FTrackDisabledColorTo;
        if (to != clNone)
            FillGradient(Canvas, track, from, to, FTrackGradientDirection);
        else {
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(from);
            Canvas.FillRect(track);
        }
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(enabled ? FTrackBorderColor : FTrackDisabledBorderColor);
        // A clear brush keeps the border from painting over the fill just drawn.
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Rectangle(track);
        // The progress is painted after the border, so its grown fill modes can cover the border.
        PaintProgress(Canvas);
        Canvas.Brush().SetStyle(bsSolid);
        // Disabled wins over hot, and hot wins over the normal colours.
        if (!enabled) {
            Canvas.Brush().SetColor(FThumbDisabledColor);
            Canvas.Pen().SetColor(FThumbDisabledBorderColor);
        } else if (FHover || FPressed) {
            Canvas.Brush().SetColor(FThumbHotColor);
            Canvas.Pen().SetColor(FThumbHotBorderColor);
        } else {
            Canvas.Brush().SetColor(FThumbColor);
            Canvas.Pen().SetColor(FThumbBorderColor);
        }
        Canvas.Rectangle(thumb);
        break;
    }
    }

    // The keyboard's focus as the style marks it on its own controls: once the keyboard moved
    // it. A dotted ring along the edge, in the signs' colour, which reads on the bar's ground.
    QStyleOption focus;
    focus.initFrom(this);
    if ((focus.state & QStyle::State_HasFocus) &&
        (focus.state & QStyle::State_KeyboardFocusChange) && width() > 1 && height() > 1) {
        // The counter i runs across all four edges, so the alternation continues around the
        // corners. Each loop stops one short of the next corner, so each corner is visited once.
        int i = 0;
        const auto dot = [&](int x, int y) {
            if (i++ % 2 == 0)
                Canvas.SetPixel(x, y, FSignsColor);
        };
        const int r = width() - 1, b = height() - 1;
        for (int x = 0; x < r; ++x)
            dot(x, 0);
        for (int y = 0; y < b; ++y)
            dot(r, y);
        for (int x = r; x > 0; --x)
            dot(x, b);
        for (int y = b; y > 0; --y)
            dot(0, y);
    }
}

void TQZNxTrackBar6::PaintProgress(TCanvas &Canvas)
{
    // Only pfmHidden skips the progress entirely.
    if (FProgressFillMode == pfmHidden)
        return;
    TRect r = ProgressRect();
    Canvas.Brush().SetStyle(bsSolid);
    if (FStyle == stModern) {
        // The Modern style fills the progress rect in the highlight colour right away, before it
        // is grown.
        Canvas.Brush().SetColor(PaletteColor(this, QPalette::Highlight));
        Canvas.FillRect(r);
    } else
        Canvas.Brush().SetColor(FProgressColor);
    Canvas.Pen().SetStyle(psSolid);
    // When enabled, the pen matches the brush, so the outline merges with the fill.
    if (isEnabled())
        Canvas.Pen().SetColor(Canvas.Brush().Color());
    else {
        Canvas.Pen().SetColor(FProgressDisabledBorderColor);
        Canvas.Brush().SetColor(FProgressDisabledColor);
    }
    // The progress rect sits 2 pixels inside the track. A grow of 1 (pfmFull) leaves a 1-pixel
    // gap, and 2 (pfmFullWithBorder) reaches the track's own edge.
    const std::int32_t grow = FProgressFillMode == pfmFull             ? 1
                              : FProgressFillMode == pfmFullWithBorder ? 2
                                                                       : 0;
    r = TRect{r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow};
    // With a second colour set, the gradient replaces the Rectangle call, so no pen outline is
    // drawn.
    if (FProgressColorTo != clNone) {
        // An inverted rectangle (the position at the far end) shows no progress.
        if (RectWidth(r) > 0 && RectHeight(r) > 0)
            FillGradient(Canvas, r, FProgressColor, FProgressColorTo, FProgressGradientDirection);
    } else
        Canvas.Rectangle(r);
}

} // namespace kelvara
