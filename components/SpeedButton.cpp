/*
 * Implements a focusless glyph-and-caption button whose look comes from four per-state parameter
 * sets gathered in one appearance object. A setter on a state set or on the appearance fires
 * OnChange up that chain, and the button reacts by recomputing its automatic width and repainting.
 * Enter, leave, press, release and enable changes move FButtonState among normal, hot, down and
 * disabled. PaintButton then picks the matching set and fills, frames, and draws the glyph and the
 * caption. An attached QAction supplies caption, tooltip, enabled state and glyph, and it receives
 * clicks whenever OnClick is unset.
 */
#include "components/SpeedButton.h"

#include "components/CommonProcs.h"

#include <QAction>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvara
{

// --- State sets ----------------------------------------------------------------------------

void TQzpBasicSpeedButtonStateParams::Changed()
{
    // Shared by every state-set setter; none of them compares with the old value, so assigning the
    // same value still notifies.
    if (OnChange)
        OnChange(this);
}

void TQzpBasicSpeedButtonStateParams::SetColor(TColor Value)
{
    FColor = Value;
    Changed();
}

void TQzpBasicSpeedButtonStateParams::SetFontColor(TColor Value)
{
    FFontColor = Value;
    Changed();
}

void TQzpBasicSpeedButtonStateParams::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    Changed();
}

void TQzpBasicSpeedButtonStateParams::SetBorderWidth(int Value)
{
    FBorderWidth = Value;
    Changed();
}

void TQzpBasicSpeedButtonStateParams::SetTransparentBorder(bool Value)
{
    FTransparentBorder = Value;
    Changed();
}

void TQzpBasicSpeedButtonStateParams::SetTransparentBackground(bool Value)
{
    FTransparentBackground = Value;
    Changed();
}

// --- Appearance ----------------------------------------------------------------------------

TQzpBasicSpeedButtonAppearance::TQzpBasicSpeedButtonAppearance()
{
    // System colours come from the fixed Windows 10 table, so the look never follows the
    // desktop theme.
    FNormal.SetColor(clBtnFace);
    FNormal.SetFontColor(clWindowText);
    FNormal.SetBorderColor(clWindowFrame);
    FHot.SetColor(clHighlight);
    FHot.SetFontColor(clHighlightText);
    FHot.SetBorderColor(clHighlight);
    // The pressed face and border share one colour: the highlight, resolved to RGB, passed through
    // ChangeColorBrightness with 30.
    const TColor down = ChangeColorBrightness(ColorToRGB(clHighlight), 30, false);
    FDown.SetColor(down);
    FDown.SetFontColor(clHighlightText);
    FDown.SetBorderColor(down);
    FDisabled.SetColor(ChangeColorBrightness(ColorToRGB(clBtnFace), 3, true));
    FDisabled.SetFontColor(clBtnShadow);
    FDisabled.SetBorderColor(clBtnShadow);
    // Hooked only after the defaults are set, so construction raises no notifications; afterwards
    // any state-set change is forwarded to this object's OnChange and on to the owning button.
    for (TQzpBasicSpeedButtonStateParams *s : {&FNormal, &FHot, &FDown, &FDisabled})
        s->OnChange = [this](TPersistent *) { Changed(); };
}

void TQzpBasicSpeedButtonAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQzpBasicSpeedButtonAppearance::SetGlyphDisabledBlendIntensity(TQzpBlendIntensity Value)
{
    // Only the two glyph-intensity setters skip unchanged values; the other appearance setters
    // always notify.
    if (Value == FGlyphDisabledBlendIntensity)
        return;
    FGlyphDisabledBlendIntensity = Value;
    Changed();
}

void TQzpBasicSpeedButtonAppearance::SetGlyphDisabledGrayscaleIntensity(
    TQzpGrayscaleIntensity Value)
{
    if (Value == FGlyphDisabledGrayscaleIntensity)
        return;
    FGlyphDisabledGrayscaleIntensity = Value;
    Changed();
}

void TQzpBasicSpeedButtonAppearance::SetGlyphHotGammaFactor(std::uint8_t Value)
{
    FGlyphHotGammaFactor = Value;
    Changed();
}

void TQzpBasicSpeedButtonAppearance::SetMoveWhenDown(bool Value)
{
    FMoveWhenDown = Value;
    Changed();
}

void TQzpBasicSpeedButtonAppearance::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    Changed();
}

QImage SpeedButtonDisabledGlyph(const QImage &Glyph, TPngOptions Options,
                                TQzpGrayscaleIntensity Grayscale, TQzpBlendIntensity Blend)
{
    static constexpr std::uint8_t grayAmounts[] = {0,   25,  51,  77,  102, 128,
                                                   153, 179, 204, 230, 255};
    static constexpr std::uint8_t blendAmounts[] = {0, 200, 160, 127, 100, 80};
    // When neither effect is requested, the original is returned without a copy.
    if (!(Options & (pngGrayscaleOnDisabled | pngBlendOnDisabled)))
        return Glyph;
    QImage copy;
    if (!PngCopy(Glyph, copy))
        return Glyph;
    // Each effect runs only when its option is set and its intensity lies between none and the top
    // value; the intensity then indexes its amount table directly.
    if ((Options & pngGrayscaleOnDisabled) && Grayscale != giNone && Grayscale <= gi100Percent)
        PngGrayscale(copy, grayAmounts[Grayscale]);
    if ((Options & pngBlendOnDisabled) && Blend != biNone && Blend <= biMax)
        PngBlend(copy, blendAmounts[Blend]);
    return copy;
}

// --- The button ----------------------------------------------------------------------------

TQzpBasicSpeedButton::TQzpBasicSpeedButton(QWidget *Parent)
    : QWidget(Parent), FTagExt(std::make_unique<TQzpTagExt>()),
      FAppearance(std::make_unique<TQzpBasicSpeedButtonAppearance>()),
      FAnchoredControls(std::make_unique<TQzpAnchoredControls>(this))
{
    // A graphic control: it takes the focus only where its owner lets Tab reach it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(75, 25);
    // Every appearance change, nested state-set changes included, ends here; the width comes first
    // because ShowCaption changes CalcAutoWidth's result.
    FAppearance->OnChange = [this](TPersistent *) {
        ApplyAutoWidth(); // ShowCaption may have changed
        update();
    };
    FButtonState = isEnabled() ? bssNormal : bssDisabled;
}

TQzpBasicSpeedButton::~TQzpBasicSpeedButton() = default;

void TQzpBasicSpeedButton::SetCaption(const QString &Value)
{
    FCaption = Value;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetPngImage(const QImage &Value)
{
    // An explicit image clears FImageFromAction, so later action changes no longer replace it.
    FPngImage = ToGlyphImage(Value);
    FImageFromAction = false;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetPngOptions(TPngOptions Value)
{
    if (Value == FPngOptions)
        return;
    FPngOptions = Value;
    update();
}

void TQzpBasicSpeedButton::SetLayout(TButtonLayout Value)
{
    FLayout = Value;
    update();
}

void TQzpBasicSpeedButton::SetMargin(int Value)
{
    FMargin = Value;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetSpacing(int Value)
{
    FSpacing = Value;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetAutoWidth(bool Value)
{
    if (Value == FAutoWidth)
        return;
    FAutoWidth = Value;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetAutoWidthMargin(std::int8_t Value)
{
    if (Value == FAutoWidthMargin)
        return;
    FAutoWidthMargin = Value;
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::SetAutoWidthRightJustify(bool Value)
{
    if (Value == FAutoWidthRightJustify)
        return;
    FAutoWidthRightJustify = Value;
    // Only records which edge stays fixed; the width is not recomputed until the next
    // ApplyAutoWidth.
    update();
}

void TQzpBasicSpeedButton::SetAlign(TQzpAlign Value)
{
    FAlign = Value;
    // No repaint: only the width may change, and for client, top and bottom CalcAutoWidth returns
    // 0, leaving the width alone.
    ApplyAutoWidth();
}

int TQzpBasicSpeedButton::CalcAutoWidth() const
{
    // Zero means no automatic width: the caption is hidden or empty, the feature is off, or the
    // alignment gives the width to the parent.
    if (!FAppearance->ShowCaption() || FCaption.isEmpty() || !FAutoWidth || FAlign == alClient ||
        FAlign == alTop || FAlign == alBottom)
        return 0;
    int w = 0;
    if (!FPngImage.isNull())
        w += FPngImage.width();
    w += FSpacing;
    // Example: no glyph, Spacing 4, a 40-pixel text and AutoWidthMargin 6 give 4 + 40 + 12 = 56;
    // the default Margin of -1 adds nothing, and the result never drops below 16.
    w += QFontMetrics(font()).horizontalAdvance(FCaption) + 2 * FAutoWidthMargin;
    if (FMargin > 0)
        w += FMargin;
    return std::max(w, 16);
}

void TQzpBasicSpeedButton::ApplyAutoWidth()
{
    const int w = CalcAutoWidth();
    if (w == 0 || w == width())
        return;
    const int oldWidth = width();
    // Right-justified, the right edge stays put: at x 100 with width 75, a new width of 56 moves x
    // to 119, so the edge stays at 175.
    if (FAutoWidthRightJustify)
        setGeometry(x() + oldWidth - w, y(), w, height());
    else
        resize(w, height());
    updateGeometry();
}

QSize TQzpBasicSpeedButton::sizeHint() const
{
    const int w = CalcAutoWidth();
    // The height hint is always the current height.
    return {w > 0 ? w : width(), height()};
}

void TQzpBasicSpeedButton::SetAction(QAction *Action)
{
    if (FAction == Action)
        return;
    // Drops every connection from the old action to this button, so its changes no longer reach
    // ActionChange.
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    // FAction is a QPointer, so it turns null if the action is destroyed, and ActionChange and
    // Click then ignore it.
    FAction = Action;
    if (!Action)
        return;
    connect(Action, &QAction::changed, this, [this] { ActionChange(); });
    ActionChange();
}

void TQzpBasicSpeedButton::ActionChange()
{
    if (!FAction)
        return;
    FCaption = FAction->text();
    setToolTip(FAction->toolTip());
    setEnabled(FAction->isEnabled());
    // The action's icon replaces only an empty glyph or one the action set itself; an icon giving
    // a null image leaves the current glyph.
    if (FPngImage.isNull() || FImageFromAction) {
        const QImage glyph = GlyphFromIcon(FAction->icon());
        if (!glyph.isNull()) {
            FPngImage = glyph;
            FImageFromAction = true;
        }
    }
    ApplyAutoWidth();
    update();
}

void TQzpBasicSpeedButton::Click()
{
    // OnClick takes precedence; the action is triggered only when no handler is set.
    if (OnClick)
        OnClick(this);
    else if (FAction)
        FAction->trigger();
}

void TQzpBasicSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    {
        // Scoped so the canvas wrapper ends before the painter is used directly for the focus
        // ring.
        TCanvas canvas(painter);
        PaintButton(canvas, FButtonState);
    }
    if (hasFocus()) {
        // A button its owner lets Tab reach shows the dotted ring of the other buttons.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen ring(palette().color(QPalette::WindowText), 1, Qt::CustomDashLine);
        ring.setDashPattern({1, 1});
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The inset keeps the one-pixel dotted ring one pixel inside every edge.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void TQzpBasicSpeedButton::keyPressEvent(QKeyEvent *Event)
{
    const int key = Event->key();
    // Only an unmodified Space, Return or Enter on an enabled button clicks; every other key goes
    // to QWidget's handling.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        Event->modifiers() == Qt::NoModifier && isEnabled()) {
        Click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TQzpBasicSpeedButton::PaintButton(TCanvas &Canvas, TQzpBasicSpeedButtonState State)
{
    TRect R{0, 0, width(), height()};
    Canvas.Font().SetFont(font());
    TQzpBasicSpeedButtonAppearance &a = *FAppearance;
    // bssNormal and any other value fall through to the normal set.
    TQzpBasicSpeedButtonStateParams &S = State == bssOver       ? a.Hot()
                                         : State == bssDown     ? a.Down()
                                         : State == bssDisabled ? a.Disabled()
                                                                : a.Normal();
    if (!S.TransparentBackground()) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(S.Color());
        Canvas.FillRect(R);
    }
    if (!S.TransparentBorder()) {
        Canvas.Brush().SetStyle(bsClear);
        TRect frame = R;
        DrawRectFrame(Canvas, frame, S.BorderColor(), S.BorderWidth());
    }

    // With ShowCaption off, the layout is computed for an empty text, so the glyph is placed as if
    // alone.
    const QString caption = a.ShowCaption() ? FCaption : QString();
    // Right-to-left widgets mirror the layout, and glyph and text shift only in the down state
    // with MoveWhenDown on.
    const TPngButtonLayout layout = CalcButtonLayout(
        rect(), FPngImage.size(), ButtonTextSize(font(), caption), FLayout, FMargin, FSpacing,
        layoutDirection() == Qt::RightToLeft, State == bssDown && a.MoveWhenDown());

    if (!FPngImage.isNull()) {
        const QPoint g = layout.GlyphPos;
        if (isEnabled() && (State == bssDown || State == bssOver)) {
            QImage copy;
            if (PngCopy(FPngImage, copy)) {
                // A gamma factor of 130 becomes 1.3; if the copy fails, no glyph is drawn in this
                // state.
                PngSetGamma(copy, float(a.GlyphHotGammaFactor()) / 100.0f);
                Canvas.Draw(g.x(), g.y(), copy, true);
            }
        } else if (isEnabled()) {
            Canvas.Draw(g.x(), g.y(), FPngImage, true);
        } else {
            // The faded copy is rebuilt on every paint of a disabled button.
            Canvas.Draw(g.x(), g.y(),
                        SpeedButtonDisabledGlyph(FPngImage, FPngOptions,
                                                 a.GlyphDisabledGrayscaleIntensity(),
                                                 a.GlyphDisabledBlendIntensity()),
                        true);
        }
    }

    if (a.ShowCaption() && !FCaption.isEmpty()) {
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Font().SetColor(S.FontColor());
        TRect textRect{layout.TextPos.x(), layout.TextPos.y(), width(), height()};
        // One line, mnemonics shown; the text's direction is the painter's (the widget's).
        const unsigned flags = DT_SINGLELINE;
        Canvas.DrawText(FCaption, textRect, flags);
    }
}

void TQzpBasicSpeedButton::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    FMouseInControl = true;
    // Entering a disabled button keeps it disabled and raises no OnMouseEnter.
    FButtonState = isEnabled() ? bssOver : bssDisabled;
    if (isEnabled() && OnMouseEnter)
        OnMouseEnter(this);
    update();
}

void TQzpBasicSpeedButton::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    FMouseInControl = false;
    FButtonState = isEnabled() ? bssNormal : bssDisabled;
    if (isEnabled() && OnMouseLeave)
        OnMouseLeave(this);
    update();
}

void TQzpBasicSpeedButton::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    // Only an enabled left press enters the down state.
    if (Event->button() == Qt::LeftButton && isEnabled() && FButtonState != bssDown) {
        FButtonState = bssDown;
        update();
    }
}

void TQzpBasicSpeedButton::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    if (!isEnabled())
        return;
    // The state is hot even when released outside, until the next leave.
    FButtonState = bssOver;
    const QPoint p = Event->position().toPoint();
    // A release counts as a click only when it lands inside the widget; the mouse button is not
    // checked here.
    if (p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height())
        Click();
    update();
}

void TQzpBasicSpeedButton::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        // Enabling returns to normal even with the pointer over the button; hot returns only on
        // the next enter.
        FButtonState = isEnabled() ? bssNormal : bssDisabled;
        update();
    } else if (Event->type() == QEvent::FontChange) {
        // The caption's pixel width depends on the font, so the automatic width is recomputed.
        ApplyAutoWidth();
    }
}

void TQzpBasicSpeedButton::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    // Moves and resizes both reposition the controls anchored to this button.
    FAnchoredControls->UpdateAllControlsPos();
}

void TQzpBasicSpeedButton::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
}

} // namespace kelvara
