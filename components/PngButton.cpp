/*
 * A push button that paints a PNG glyph and a caption in one of three ways, chosen on every paint:
 * the style hook when the style services are styled and seClient is set, the Qt style's bevel when
 * the appearance asks for default drawing, and otherwise an owner-drawn look built from per-state
 * colours, gradients and borders. Each TQzpItemStateParams forwards its font's, border's and
 * gradients' changes through its OnChange. TQzpButtonAppearance owns five of them and forwards any
 * change to the button, which then repaints. The owner-drawn path picks one state through
 * ChoosePngButtonState, and an attached QAction feeds caption, hint, enabling and icon into the
 * button. Free procedures map a style name to a colour map and set every state's font.
 */
#include "components/PngButton.h"

#include "components/CommonProcs.h"
#include "components/Gradient.h"
#include "components/Graphics.h"
#include "foundation/Strings.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <algorithm>
#include <cmath>

namespace kelvara
{

namespace
{

void DrawGradient(TCanvas &canvas, const TRect &rect, const TQzpGradientEx &g)
{
    RenderGradient(canvas, rect, g.ColorFrom(), g.ColorTo(), g.Orientation(), g.Balance(),
                   g.AngleDegree(), g.BalanceMode(), g.MaxDegrade(), g.SpeedPercent(), true,
                   nullptr);
}

// The system's dotted focus ring: every other pixel of the rectangle's border.
void DottedRing(TCanvas &canvas, const TRect &r, TColor color)
{
    // A rectangle less than one pixel wide or tall has no border to walk.
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1)
        return;
    // One counter runs across all four sides, so the dots keep alternating around each corner
    // rather than restarting on every side.
    int i = 0;
    const auto dot = [&](int x, int y) {
        if (i++ % 2 == 0)
            canvas.SetPixel(x, y, color);
    };
    // Each side stops one pixel short of its end, so no corner is visited twice. A 4 by 3
    // rectangle gives 3 + 2 + 3 + 2 = 10 border pixels, of which the 5 at even counts are set.
    for (int x = r.Left; x < r.Right - 1; ++x)
        dot(x, r.Top);
    for (int y = r.Top; y < r.Bottom - 1; ++y)
        dot(r.Right - 1, y);
    for (int x = r.Right - 1; x > r.Left; --x)
        dot(x, r.Bottom - 1);
    for (int y = r.Bottom - 1; y > r.Top; --y)
        dot(r.Left, y);
}

// The glyph as the owner-drawn and the speed button's painting shows it.
QImage HotGlyph(const QImage &glyph, std::uint8_t gammaFactor)
{
    QImage copy;
    // If the copy fails, the glyph is shown unchanged rather than not at all.
    if (!PngCopy(glyph, copy))
        return glyph;
    // The factor is in hundredths, so 120 gives a gamma of 1.2.
    PngSetGamma(copy, float(gammaFactor) / 100.0f);
    return copy;
}

QStyleOptionButton ButtonOption(const TQzpPngButton &b, const TPngButtonPaintFlags &f)
{
    QStyleOptionButton opt;
    // initFrom seeds the state from the widget. The bits cleared next are then rebuilt from the
    // paint flags alone, so the widget's own hover or focus state cannot leak in.
    opt.initFrom(&b);
    opt.text.clear(); // the caption is drawn by the layout, not by the style
    opt.icon = QIcon();
    opt.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver | QStyle::State_Enabled |
                   QStyle::State_HasFocus | QStyle::State_Raised);
    if (f.Enabled)
        opt.state |= QStyle::State_Enabled;
    if (f.Pressed)
        opt.state |= QStyle::State_Sunken;
    else
        opt.state |= QStyle::State_Raised;
    if (f.Over)
        opt.state |= QStyle::State_MouseOver;
    // Either flag makes the style draw the default-button face, which is how the focus is shown on
    // the bevel.
    if (f.IsFocused || f.Focus)
        opt.features |= QStyleOptionButton::DefaultButton;
    opt.rect = b.rect();
    return opt;
}

TColor ButtonTextColor(const QWidget &w, bool enabled)
{
    // A disabled button takes the palette's Disabled group, and any other the Active group.
    return ToTColor(
        w.palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}

// Relative luminance contrast of two colours (1 to 21).
double InkContrast(const QColor &A, const QColor &B)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const QColor &c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double a = luminance(A), b = luminance(B);
    // Equal colours give exactly 1, and black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A disabled glyph's ink standing this near the enabled glyph's strength on its face reads as
// enabled; it is then faded to this share of that strength, as most styles' disabled inks are.
constexpr double DisabledInkMostShare = 0.75;
constexpr double DisabledInkShare = 0.5;

// The disabled ink: the disabled caption's colour, unless a style's disabled caption is dark
// enough to make the glyph look as strong as when enabled.
QColor DisabledInk(const QColor &Caption, const QImage &Glyph, const QColor &OnFace,
                   const QColor &OffFace)
{
    // Contrast never falls below 1, so that is the starting floor. Only pixels more than half
    // opaque count as the glyph's ink, measured against the enabled face.
    double strongest = 1.0;
    for (int y = 0; y < Glyph.height(); ++y)
        for (int x = 0; x < Glyph.width(); ++x)
            if (const QRgb p = Glyph.pixel(x, y); qAlpha(p) > 128)
                strongest = std::max(strongest, InkContrast(QColor(p), OnFace));
    // The caption is kept when its contrast on the disabled face is at most three quarters of the
    // glyph's strongest. With a strongest of 12, any caption up to 9 is kept. With no opaque
    // pixels, the strongest stays 1 and no caption qualifies.
    if (InkContrast(Caption, OffFace) <= DisabledInkMostShare * strongest)
        return Caption;
    // The target is half the strongest contrast, never below 1. A strongest of 12 asks for at most
    // 6.
    const double wanted = std::max(1.0, DisabledInkShare * strongest);
    constexpr int Steps = 64;
    // The caption is walked toward the disabled face in 64 equal steps, and the first step whose
    // contrast is at or below the target is used. At the last step the colour equals the face,
    // whose contrast with itself is 1.
    for (int i = 1; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        const QColor c(mix(Caption.red(), OffFace.red()), mix(Caption.green(), OffFace.green()),
                       mix(Caption.blue(), OffFace.blue()));
        if (InkContrast(c, OffFace) <= wanted)
            return c;
    }
    return OffFace;
}

} // namespace

// --- TQzpItemStateParams -------------------------------------------------------------------

TQzpItemStateParams::TQzpItemStateParams()
    : FUpperGradient(std::make_unique<TQzpGradientEx>()),
      FBottomGradient(std::make_unique<TQzpGradientEx>())
{
    // Any change to a sub-object is reported as a change of the whole state, so one OnChange
    // covers all of them.
    FFont.OnChange = [this](TPersistent *) { Changed(); };
    FBorder.OnChange = [this](TPersistent *) { Changed(); };
    FUpperGradient->OnChange = [this](TPersistent *) { Changed(); };
    FBottomGradient->OnChange = [this](TPersistent *) { Changed(); };
}

void TQzpItemStateParams::Changed()
{
    // With no listener attached, changes are silently absorbed.
    if (OnChange)
        OnChange(this);
}

void TQzpItemStateParams::SetColor(TColor Value)
{
    // Each setter reports a change even when the value is the same.
    FColor = Value;
    Changed();
}

void TQzpItemStateParams::SetGradientEnabled(bool Value)
{
    FGradientEnabled = Value;
    Changed();
}

void TQzpItemStateParams::SetUpperGradientPercent(int Value)
{
    // The value is clamped to a byte here. The owner-drawn painting later caps it at 100 percent.
    FUpperGradientPercent = std::uint8_t(std::clamp(Value, 0, 255));
    Changed();
}

void TQzpItemStateParams::SetBorderToGradientMargin(int Value)
{
    FBorderToGradientMargin = Value;
    Changed();
}

void TQzpItemStateParams::SetTransparentBackground(bool Value)
{
    FTransparentBackground = Value;
    Changed();
}

void TQzpItemStateParams::SetTransparentFrame(bool Value)
{
    FTransparentFrame = Value;
    Changed();
}

// --- TQzpButtonAppearance ------------------------------------------------------------------

TQzpButtonAppearance::TQzpButtonAppearance()
{
    // One row per state holds its default border, font, face and gradient colours, and the
    // percentage of height taken by the upper gradient.
    struct Defaults {
        TQzpItemStateParams *state;
        TColor border, font, face, upperFrom, upperTo, bottomFrom, bottomTo;
        int percent;
    };
    const TColor hotBorder = RGBToColor(60, 127, 177);
    const Defaults defaults[] = {
        {&FNormal, RGBToColor(112, 112, 112), 0, GrayColor(243), GrayColor(241), GrayColor(235),
         GrayColor(221), GrayColor(207), 46},
        {&FHot, hotBorder, 0, RGBToColor(232, 245, 252), RGBToColor(234, 246, 253),
         RGBToColor(217, 240, 252), RGBToColor(190, 230, 253), RGBToColor(167, 217, 245), 46},
        {&FFocused, RGBToColor(36, 170, 208), 0, GrayColor(243), GrayColor(241), GrayColor(235),
         GrayColor(221), GrayColor(207), 46},
        {&FDown, ChangeColorBrightness(hotBorder, 50, false), 0, RGBToColor(197, 226, 241),
         RGBToColor(229, 244, 252), RGBToColor(196, 229, 246), RGBToColor(152, 209, 239),
         RGBToColor(114, 185, 223), 52},
        {&FDisabled, RGBToColor(173, 178, 181), GrayColor(160), GrayColor(244), GrayColor(244),
         GrayColor(244), GrayColor(244), GrayColor(244), 46},
    };
    for (const Defaults &d : defaults) {
        d.state->Border().SetColor(d.border);
        d.state->Font().SetColor(d.font);
        d.state->SetColor(d.face);
        d.state->UpperGradient().SetColorFrom(d.upperFrom);
        d.state->UpperGradient().SetColorTo(d.upperTo);
        d.state->BottomGradient().SetColorFrom(d.bottomFrom);
        d.state->BottomGradient().SetColorTo(d.bottomTo);
        d.state->SetUpperGradientPercent(d.percent);
        // The listener is hooked only after the defaults are set. While the setters above run, the
        // state's OnChange is still empty, so building the defaults triggers no repaint.
        d.state->OnChange = [this](TPersistent *) { PropsChanged(); };
    }
    // The focus pen and default border are likewise set before their listeners are attached.
    FFocusRect.Pen().SetColor(RGBToColor(36, 170, 208));
    FFocusRect.OnChange = [this](TPersistent *) { PropsChanged(); };
    FBorderWhenDefault.SetColor(RGBToColor(36, 170, 208));
    FBorderWhenDefault.SetWidth(1);
    FBorderWhenDefault.OnChange = [this](TPersistent *) { PropsChanged(); };
}

void TQzpButtonAppearance::PropsChanged()
{
    if (OnChange)
        OnChange(this);
}

void TQzpButtonAppearance::SetDefaultDrawing(bool Value)
{
    FDefaultDrawing = Value;
    PropsChanged();
}

void TQzpButtonAppearance::SetGlyphDisabledGrayscaleFactor(std::uint8_t Value)
{
    FGlyphDisabledGrayscaleFactor = Value;
    PropsChanged();
}

void TQzpButtonAppearance::SetGlyphDisabledBlendFactor(std::uint8_t Value)
{
    FGlyphDisabledBlendFactor = Value;
    PropsChanged();
}

void TQzpButtonAppearance::SetGlyphHotGammaFactor(std::uint8_t Value)
{
    FGlyphHotGammaFactor = Value;
    PropsChanged();
}

void TQzpButtonAppearance::SetMoveWhenDown(bool Value)
{
    FMoveWhenDown = Value;
    PropsChanged();
}

void TQzpButtonAppearance::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    PropsChanged();
}

void TQzpButtonAppearance::Assign(const TQzpButtonAppearance &Source)
{
    // Plain fields are copied directly without notifications. The single PropsChanged at the end
    // reports them.
    FDefaultDrawing = Source.FDefaultDrawing;
    FGlyphDisabledGrayscaleFactor = Source.FGlyphDisabledGrayscaleFactor;
    FGlyphDisabledBlendFactor = Source.FGlyphDisabledBlendFactor;
    FGlyphHotGammaFactor = Source.FGlyphHotGammaFactor;
    FMoveWhenDown = Source.FMoveWhenDown;
    FBorderWhenDefault.Assign(Source.FBorderWhenDefault);
    FFocusRect.SetFocusType(Source.FFocusRect.FocusType());
    FFocusRect.SetSpacing(Source.FFocusRect.Spacing());
    FFocusRect.Pen().Assign(Source.FFocusRect.Pen());
    FShowCaption = Source.FShowCaption;
    const std::pair<TQzpItemStateParams *, const TQzpItemStateParams *> states[] = {
        {&FNormal, &Source.FNormal},
        {&FHot, &Source.FHot},
        {&FDown, &Source.FDown},
        {&FFocused, &Source.FFocused},
        {&FDisabled, &Source.FDisabled}};
    // The states are copied through their setters, so each property fires its own change on the
    // way. This repaints several times per Assign.
    for (const auto &[to, from] : states) {
        to->Font().Assign(from->Font());
        to->Border().Assign(from->Border());
        to->SetColor(from->Color());
        to->SetGradientEnabled(from->GradientEnabled());
        to->UpperGradient().Assign(from->UpperGradient());
        to->BottomGradient().Assign(from->BottomGradient());
        to->SetUpperGradientPercent(from->UpperGradientPercent());
        to->SetBorderToGradientMargin(from->BorderToGradientMargin());
        to->SetTransparentBackground(from->TransparentBackground());
        to->SetTransparentFrame(from->TransparentFrame());
    }
    PropsChanged();
}

// --- Painting rules ------------------------------------------------------------------------

TPngButtonDrawState ChoosePngButtonState(bool Enabled, bool Over, bool Pressed, bool Focused)
{
    // Precedence is disabled, then hot (over but not pressed), then down, then focused, then
    // normal. A pressed button under the mouse is therefore Down, not Hot.
    if (!Enabled)
        return TPngButtonDrawState::Disabled;
    if (Over && !Pressed)
        return TPngButtonDrawState::Hot;
    if (Pressed)
        return TPngButtonDrawState::Down;
    if (Focused)
        return TPngButtonDrawState::Focused;
    return TPngButtonDrawState::Normal;
}

// --- TQzpPngButton -------------------------------------------------------------------------

TQzpPngButton::TQzpPngButton(QWidget *Parent)
    : QPushButton(Parent), FTagExt(std::make_unique<TQzpTagExt>()),
      FAppearance(std::make_unique<TQzpButtonAppearance>()),
      FAnchoredControls(std::make_unique<TQzpAnchoredControls>(this))
{
    // Any appearance change schedules a repaint. Qt merges repeated update() calls into one paint
    // event.
    FAppearance->OnChange = [this](TPersistent *) { update(); };
    // Hover attributes make Qt deliver enter and leave events and hover states to the style.
    setAttribute(Qt::WA_Hover, true);
}

TQzpPngButton::~TQzpPngButton() = default;

void TQzpPngButton::SetPngImage(const QImage &Value)
{
    FPngImage = ToGlyphImage(Value);
    // A glyph set here is no longer marked as coming from the action, so later action changes will
    // not replace it.
    FImageFromAction = false;
    update();
}

void TQzpPngButton::SetPngOptions(TPngOptions Value)
{
    // Setting the same options again is a no-op and causes no repaint.
    if (Value == FPngOptions)
        return;
    FPngOptions = Value;
    update();
}

void TQzpPngButton::SetLayout(TButtonLayout Value)
{
    FLayout = Value;
    update();
}

void TQzpPngButton::SetMargin(int Value)
{
    FMargin = Value;
    update();
}

void TQzpPngButton::SetSpacing(int Value)
{
    FSpacing = Value;
    update();
}

void TQzpPngButton::SetStyleElements(TStyleElements Value)
{
    FStyleElements = Value;
    update();
}

void TQzpPngButton::SetColorMapType(TQzpPngButtonColorMapType Value)
{
    FColorMapType = Value;
    // Choosing the custom map keeps whatever colours are set now.
    if (Value == cmtCustom)
        return;
    TQzpPngButtonColorMap map;
    GetPngButtonColorMap(Value, map);
    ApplyColorMap(map);
}

void TQzpPngButton::ApplyColorMap(const TQzpPngButtonColorMap &ColorMap)
{
    TQzpButtonAppearance &a = *FAppearance;
    a.BorderWhenDefault().SetColor(ColorMap.BorderWhenDefaultColor);
    a.FocusRect().Pen().SetColor(ColorMap.FocusRectColor);
    const std::pair<TQzpItemStateParams *, const TQzpPngButtonStateColors *> states[] = {
        {&a.Normal(), &ColorMap.Normal},
        {&a.Hot(), &ColorMap.Hot},
        {&a.Down(), &ColorMap.Down},
        {&a.Focused(), &ColorMap.Focused},
        {&a.Disabled(), &ColorMap.Disabled}};
    // Only colours are replaced. Gradient enabling, percentages, margins and transparency keep
    // their current values.
    for (const auto &[state, colors] : states) {
        state->Border().SetColor(colors->BorderColor);
        state->Font().SetColor(colors->FontColor);
        state->SetColor(colors->Color);
        state->UpperGradient().SetColorFrom(colors->UpperGradientColorFrom);
        state->UpperGradient().SetColorTo(colors->UpperGradientColorTo);
        state->BottomGradient().SetColorFrom(colors->BottomGradientColorFrom);
        state->BottomGradient().SetColorTo(colors->BottomGradientColorTo);
    }
}

void TQzpPngButton::SetAction(QAction *Action)
{
    if (FAction == Action)
        return;
    // Every connection from the old action to this button is cut, as is the clicked-to-action
    // link, so the old action neither drives nor is driven by the button.
    if (FAction) {
        disconnect(FAction, nullptr, this, nullptr);
        disconnect(this, &QPushButton::clicked, FAction, nullptr);
    }
    FAction = Action;
    // Clearing this makes the next ActionChange copy the new action's caption and hint
    // unconditionally.
    FActionTextsCopied = false;
    // A null action only detaches the old one. The button keeps its current text and glyph.
    if (!Action)
        return;
    connect(this, &QPushButton::clicked, Action, &QAction::trigger);
    connect(Action, &QAction::changed, this, [this] { ActionChange(); });
    // The button is synced with the new action at once, not only on its next change.
    ActionChange();
}

void TQzpPngButton::ActionChange()
{
    if (!FAction)
        return;
    // Qt reports all of an action's changes at once. Caption and hint are copied only when they
    // changed, so a text the window gave the button itself survives an enabling change.
    if (!FActionTextsCopied || FAction->text() != FActionText)
        setText(FAction->text());
    if (!FActionTextsCopied || FAction->toolTip() != FActionHint)
        setToolTip(FAction->toolTip());
    FActionText = FAction->text();
    FActionHint = FAction->toolTip();
    FActionTextsCopied = true;
    setEnabled(FAction->isEnabled());
    // The action's icon is taken only when the button has no glyph or its glyph came from the
    // action. An icon that yields no glyph leaves the current glyph in place.
    if (FPngImage.isNull() || FImageFromAction) {
        const QImage glyph = GlyphFromIcon(FAction->icon());
        if (!glyph.isNull()) {
            FPngImage = glyph;
            FImageFromAction = true;
        }
    }
    update();
}

TPngButtonPaintFlags TQzpPngButton::PaintFlags() const
{
    TPngButtonPaintFlags f;
    f.Enabled = isEnabled();
    f.Over = bOver;
    f.Pressed = isDown();
    // Focus holds keyboard focus and IsFocused holds default-button status. The painters combine
    // the two differently.
    f.Focus = hasFocus();
    f.IsFocused = isDefault();
    return f;
}

void TQzpPngButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TPngButtonPaintFlags flags = PaintFlags();
    // The style hook takes priority over default drawing, and owner drawing is the fallback.
    if (StyleServices().IsStyled() && (FStyleElements & seClient)) {
        PaintStyleHook(painter, flags);
    } else if (FAppearance->DefaultDrawing()) {
        PaintSystemLook(painter, flags);
    } else {
        TCanvas canvas(painter);
        PaintOwnerDrawn(canvas, flags);
    }
}

void TQzpPngButton::PaintOwnerDrawn(TCanvas &Canvas, const TPngButtonPaintFlags &Flags)
{
    TQzpButtonAppearance &a = *FAppearance;
    TRect R{0, 0, width(), height()};
    const bool pressed = Flags.Pressed;
    const bool defaultFlag = Flags.Focus;

    // The array is indexed by the chosen state's enum value, so its order must match the enum's
    // order.
    TQzpItemStateParams *states[] = {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()};
    const TQzpItemStateParams &S =
        *states[int(ChoosePngButtonState(Flags.Enabled, Flags.Over, pressed, Flags.Focus))];

    if (!S.TransparentBackground()) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(S.Color());
        Canvas.FillRect(R);
    }

    // The upper band runs from the top margin to the split, and the lower band from the split to
    // the bottom margin. The margin is applied only at the outer edges. At a height of 30 and 46
    // percent, the split is the nearest integer to 13.8, which is 14.
    if (S.GradientEnabled() && !S.TransparentBackground()) {
        const int M = std::max(0, S.BorderToGradientMargin());
        const int P = std::min(100, S.UpperGradientPercent());
        const int split = int(std::nearbyint(double(R.Bottom - R.Top) * P / 100.0));
        DrawGradient(Canvas, TRect{R.Left + M, R.Top + M, R.Right - M, split}, S.UpperGradient());
        DrawGradient(Canvas, TRect{R.Left + M, split, R.Right - M, R.Bottom - M},
                     S.BottomGradient());
    }

    Canvas.Brush().SetStyle(bsClear);
    if (!S.TransparentFrame()) {
        // The default-border pen asks for the focus flag without the focus, which a literal
        // reading of the flags never gives; kept as designed.
        const TPen &pen = defaultFlag && Flags.Enabled && !pressed && !Flags.Focus
                              ? a.BorderWhenDefault()
                              : S.Border();
        DrawRectFrame(Canvas, R, pen.Color(), pen.Width());
    }

    const TQzpFocusRectParams &focus = a.FocusRect();
    if (Flags.Focus && !S.TransparentFrame() && focus.FocusType() != frtNone) {
        // The focus ring is inset from the button's edge by the focus spacing on every side.
        TRect F{R.Left + focus.Spacing(), R.Top + focus.Spacing(), R.Right - focus.Spacing(),
                R.Bottom - focus.Spacing()};
        if (focus.FocusType() == frtCustom) {
            Canvas.Brush().SetStyle(bsClear);
            DrawRectFrame(Canvas, F, focus.Pen().Color(), focus.Pen().Width());
        } else {
            // The non-custom ring is drawn dotted in the state's font colour.
            DottedRing(Canvas, F, S.Font().Color());
        }
    }

    Canvas.Font().Assign(S.Font());
    const QString caption = a.ShowCaption() ? text() : QString();
    const TPngButtonLayout layout = CalcButtonLayout(
        rect(), FPngImage.size(), ButtonTextSize(S.Font().Font(), caption), FLayout, FMargin,
        FSpacing, layoutDirection() == Qt::RightToLeft, pressed && a.MoveWhenDown());

    if (!FPngImage.isNull()) {
        const QPoint g = layout.GlyphPos;
        // The hot gamma applies while the button is pressed or hovered, but never when it is
        // disabled.
        if (Flags.Enabled && (pressed || Flags.Over)) {
            Canvas.Draw(g.x(), g.y(), HotGlyph(FPngImage, a.GlyphHotGammaFactor()), true);
        } else if (Flags.Enabled) {
            Canvas.Draw(g.x(), g.y(), FPngImage, true);
        } else {
            QImage copy;
            // The disabled glyph is a grayscaled and blended copy. If the copy fails, no glyph is
            // drawn.
            if (PngCopy(FPngImage, copy)) {
                PngGrayscale(copy, a.GlyphDisabledGrayscaleFactor());
                PngBlend(copy, a.GlyphDisabledBlendFactor());
                Canvas.Draw(g.x(), g.y(), copy, true);
            }
        }
    }

    if (a.ShowCaption() && !caption.isEmpty()) {
        Canvas.Brush().SetStyle(bsClear);
        // The text area starts at the layout's text position and extends to the widget's right and
        // bottom edges.
        TRect textRect{layout.TextPos.x(), layout.TextPos.y(), width(), height()};
        // One line, mnemonics shown; the text's direction is the painter's (the widget's).
        const unsigned flags = DT_SINGLELINE;
        Canvas.DrawText(caption, textRect, flags);
    }
}

void TQzpPngButton::DrawGlyphAndCaptionClassic(QPainter &Painter, const QRect &Content,
                                               const TPngButtonPaintFlags &Flags)
{
    const bool showCaption = FAppearance->ShowCaption();
    const QString caption = showCaption ? text() : QString();
    const TPngButtonLayout layout = CalcButtonLayout(
        Content, FPngImage.size(), ButtonTextSize(font(), caption), FLayout, FMargin, FSpacing,
        layoutDirection() == Qt::RightToLeft, Flags.Pressed && FAppearance->MoveWhenDown());
    // Kind is always custom here, so the glyph is always ours to draw.
    if (!FPngImage.isNull())
        PngDraw(Painter, layout.GlyphPos, FPngImage, Flags.Enabled ? TPngOptions() : FPngOptions);
    if (showCaption && !caption.isEmpty()) {
        TCanvas canvas(Painter);
        canvas.Font().SetFont(font());
        canvas.Font().SetColor(ButtonTextColor(*this, true));
        canvas.Brush().SetStyle(bsClear);
        const unsigned flags = DT_SINGLELINE | DT_NOCLIP;
        // A disabled caption is embossed: a highlight copy offset one pixel down and right, with
        // the shadow-coloured caption drawn over it.
        if (!Flags.Enabled) {
            TRect shadow{layout.TextPos.x() + 1, layout.TextPos.y() + 1, width(), height()};
            canvas.Font().SetColor(clBtnHighlight);
            canvas.DrawText(caption, shadow, flags);
            canvas.Font().SetColor(clBtnShadow);
        }
        TRect r{layout.TextPos.x(), layout.TextPos.y(), width(), height()};
        canvas.DrawText(caption, r, flags);
    }
}

void TQzpPngButton::PaintSystemLook(QPainter &Painter, const TPngButtonPaintFlags &Flags)
{
    // Qt always draws through a style, so the style services are always enabled: the classic
    // frame of an unthemed system is never drawn.
    TPngButtonPaintFlags f = Flags;
    // Hover counts only when both the enter/leave tracking and the paint flags agree.
    f.Over = FMouseInControl && Flags.Over;
    QStyleOptionButton opt = ButtonOption(*this, f);
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &Painter, this);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    DrawGlyphAndCaptionClassic(Painter, content, Flags);
    // The focus rectangle is drawn only for a default button that also holds focus, and it sits on
    // the style's content rectangle.
    if (Flags.IsFocused && Flags.Focus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = content;
        focus.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &Painter, this);
    }
}

void TQzpPngButton::PaintStyleHook(QPainter &Painter, const TPngButtonPaintFlags &Flags)
{
    TPngButtonPaintFlags f = Flags;
    f.Over = FMouseInControl && Flags.Over;
    // Focus alone also yields the default-button face in this path.
    f.IsFocused = Flags.Focus || Flags.IsFocused;
    QStyleOptionButton opt = ButtonOption(*this, f);
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &Painter, this);
    const QRect client = rect();
    // The default-button face alone hardly shows the focus in a dark style: the style's focus
    // ring as well, where the style shows one.
    if (Flags.Focus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The ring is inset 3 pixels from each edge of the whole widget.
        focus.rect = client.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &Painter, this);
    }

    // The hook draws the whole text, whatever ShowCaption says.
    const QString caption = text();
    // Here the content shifts whenever the button is pressed, regardless of MoveWhenDown.
    const TPngButtonLayout layout =
        CalcButtonLayout(client, FPngImage.size(), ButtonTextSize(font(), caption), FLayout,
                         FMargin, FSpacing, layoutDirection() == Qt::RightToLeft, Flags.Pressed);

    // The style colour element follows the precedence pressed, hot, defaulted, disabled, and
    // normal otherwise.
    TStyleColor element = scButtonTextNormal;
    if (Flags.Pressed)
        element = scButtonTextPressed;
    else if (f.Over)
        element = scButtonTextHot;
    else if (f.IsFocused)
        element = scButtonTextDefaulted;
    else if (!Flags.Enabled)
        element = scButtonTextDisabled;
    // Without a style colour of its own, a disabled caption takes the palette's disabled text.
    TColor color = ButtonTextColor(*this, Flags.Enabled);
    // The style's colour replaces the palette's only when it exists and is not clNone.
    if (!Flags.Enabled || (StyleServices().IsStyled() && (FStyleElements & seFont))) {
        const std::optional<TColor> styled = StyleServices().StyleColor(element);
        if (styled && *styled != clNone)
            color = *styled;
    }
    if (!FPngImage.isNull() && Flags.Enabled) {
        PngDraw(Painter, layout.GlyphPos, FPngImage, TPngOptions());
    } else if (!FPngImage.isNull()) {
        // A faded glyph keeps its hue and reads as enabled on a style's face: disabled, its ink
        // takes the disabled caption's colour, as a caption beside it does, and its lighter
        // fills go most of the way to the face, so its lines still draw its shape.
        QImage shape = ToGlyphImage(FPngImage).convertToFormat(QImage::Format_ARGB32);
        const QColor face = palette().color(QPalette::Disabled, QPalette::Button);
        // The ink is measured against the active button face and faded toward the disabled face,
        // as DisabledInk describes.
        const QColor ink = DisabledInk(ToQColor(color), shape,
                                       palette().color(QPalette::Active, QPalette::Button), face);
        // The gray range is taken over every pixel that is at all visible, not only the strongly
        // opaque ones that DisabledInk counts.
        int darkest = 255, lightest = 0;
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x)
                if (const QRgb p = shape.pixel(x, y); qAlpha(p) > 0) {
                    darkest = std::min(darkest, qGray(p));
                    lightest = std::max(lightest, qGray(p));
                }
        // A glyph of a single gray level would give a zero range. The floor of 1 keeps the
        // division defined and paints every pixel in pure ink.
        const double range = std::max(1, lightest - darkest);
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x) {
                const QRgb p = shape.pixel(x, y);
                if (qAlpha(p) == 0)
                    continue;
                // The darkest pixel gets the pure ink and the lightest goes 80 percent of the way
                // to the face. With darkest 40 and lightest 200, gray 120 gives t = 0.8 × 80 / 160
                // = 0.4. Each pixel's alpha is kept.
                const double t = 0.8 * (qGray(p) - darkest) / range;
                const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
                shape.setPixel(x, y,
                               qRgba(mix(ink.red(), face.red()), mix(ink.green(), face.green()),
                                     mix(ink.blue(), face.blue()), qAlpha(p)));
            }
        Painter.drawImage(layout.GlyphPos, shape);
    }
    if (caption.isEmpty())
        return;
    TCanvas canvas(Painter);
    canvas.Font().SetFont(font());
    canvas.Font().SetColor(color);
    canvas.Brush().SetStyle(bsClear);
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
    TRect r{0, 0, client.width(), 0};
    // The first call only measures the caption within the client width. Its size is then placed at
    // the layout's text position, offset by the client's origin.
    canvas.DrawText(caption, r, flags | DT_CALCRECT);
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    r.Left = client.left() + layout.TextPos.x();
    r.Top = client.top() + layout.TextPos.y();
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    canvas.DrawText(caption, r, flags);
}

void TQzpPngButton::enterEvent(QEnterEvent *Event)
{
    QPushButton::enterEvent(Event);
    bOver = true;
    // The style services are always enabled in Qt, so the mouse events are never fired.
    if (!FMouseInControl) {
        FMouseInControl = true;
        update();
    }
}

void TQzpPngButton::leaveEvent(QEvent *Event)
{
    QPushButton::leaveEvent(Event);
    bOver = false;
    if (FMouseInControl) {
        FMouseInControl = false;
        update();
    }
}

void TQzpPngButton::moveEvent(QMoveEvent *Event)
{
    QPushButton::moveEvent(Event);
    // Anchored controls are repositioned after the base class has handled the move, so they follow
    // the new geometry.
    FAnchoredControls->UpdateAllControlsPos();
}

void TQzpPngButton::resizeEvent(QResizeEvent *Event)
{
    QPushButton::resizeEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
}

// --- Procedures ----------------------------------------------------------------------------

void SetPngButtonColorMapForStyle(TQzpPngButton *Button, const QString &StyleName)
{
    if (!Button)
        return;
    // The name is upper-cased, trimmed and stripped of spaces before matching, so "Aqua Light"
    // matches "AQUALIGHT".
    const QString name = RemoveSpaces(UpperTrim(StyleName));
    // An empty or plain Windows style uses every style element and the system look.
    if (name.isEmpty() || name == QLatin1String("WINDOWS")) {
        Button->SetStyleElements(seFont | seClient | seBorder);
        Button->Appearance().SetDefaultDrawing(true);
        return;
    }
    // Any other style turns the style elements off and switches to owner drawing, even when no
    // prefix below matches. In that case the current colours stay.
    Button->SetStyleElements(0);
    Button->Appearance().SetDefaultDrawing(false);
    static const std::pair<const char *, TQzpPngButtonColorMapType> prefixes[] = {
        {"AQUALIGHT", cmtVclAquaLightSlate},
        {"AURIC", cmtVclAuric},
        {"CARBON", cmtVclCarbon},
        {"CHARCOALDARK", cmtVclCharcoalDarkSlate},
        {"ICEBERG", cmtVclIcebergClassico},
        {"LUNA", cmtVclLuna},
        {"SLATECLASSICO", cmtVclSlateClassico},
        {"COBALTXEMEDIA", cmtVclCobaltXEMedia},
        {"GLOSSY", cmtVclGlossy},
        {"JET", cmtVclJet}};
    // The first matching prefix wins, so entries sharing a start must be listed longest first.
    for (const auto &[prefix, map] : prefixes)
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            Button->SetColorMapType(map);
            return;
        }
}

void SetPngButtonFonts(TQzpPngButton *Button, const QString &FontName, int FontSize)
{
    if (!Button)
        return;
    QFont f = Button->font();
    f.setFamily(FontName);
    // A size of zero or less keeps the widget font's current point size.
    if (FontSize > 0)
        f.setPointSize(FontSize);
    Button->setFont(f);
    TQzpButtonAppearance &a = Button->Appearance();
    for (TQzpItemStateParams *s : {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()}) {
        s->Font().SetName(FontName);
        s->Font().SetSize(FontSize);
    }
}

} // namespace kelvara
