/*
 * Paints a panel with a solid or two-colour background, chosen per-side borders and one centred or
 * justified caption line. The appearance object holds the colours, border flags and pen style, and
 * reports changes through OnChange. The panel routes that report to PropsChanged, which repaints
 * and copies the background colour into the widget palette. Caption setters repaint directly,
 * because the caption is not part of the appearance.
 */
#include "components/SimplePanel.h"

#include "components/CommonProcs.h"
#include "components/Gradient.h"

namespace kelvara
{

// --- TQzpSimplePanelAppearance ------------------------------------------------------------

void TQzpSimplePanelAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQzpSimplePanelAppearance::SetBackgroundColor(TColor Value)
{
    // Unlike the other setters, this one notifies even when the value is unchanged.
    FBackgroundColor = Value;
    Changed();
}

void TQzpSimplePanelAppearance::SetBackroundColorTo(TColor Value)
{
    Set(FBackroundColorTo, Value);
}

void TQzpSimplePanelAppearance::SetBorderColor(TColor Value)
{
    Set(FBorderColor, Value);
}

void TQzpSimplePanelAppearance::SetDrawTopBorder(bool Value)
{
    Set(FDrawTopBorder, Value);
}

void TQzpSimplePanelAppearance::SetDrawBottomBorder(bool Value)
{
    Set(FDrawBottomBorder, Value);
}

void TQzpSimplePanelAppearance::SetDrawLeftBorder(bool Value)
{
    Set(FDrawLeftBorder, Value);
}

void TQzpSimplePanelAppearance::SetDrawRightBorder(bool Value)
{
    Set(FDrawRightBorder, Value);
}

void TQzpSimplePanelAppearance::SetBorderStyle(TPenStyle Value)
{
    Set(FBorderStyle, Value);
}

void TQzpSimplePanelAppearance::Assign(const TQzpSimplePanelAppearance &Source)
{
    FBackgroundColor = Source.FBackgroundColor;
    FBackroundColorTo = Source.FBackroundColorTo;
    FBorderColor = Source.FBorderColor;
    FDrawTopBorder = Source.FDrawTopBorder;
    FDrawBottomBorder = Source.FDrawBottomBorder;
    FDrawLeftBorder = Source.FDrawLeftBorder;
    FDrawRightBorder = Source.FDrawRightBorder;
    FBorderStyle = Source.FBorderStyle;
    // All eight fields are copied before one notification, so a listener sees the finished copy
    // and repaints once.
    Changed();
}

// --- TQzpSimplePanel ----------------------------------------------------------------------

TQzpSimplePanel::TQzpSimplePanel(QWidget *Parent) : TQzpBasePanel(Parent)
{
    // Any appearance change ends in a repaint and a palette sync.
    FAppearance.OnChange = [this](TPersistent *) { PropsChanged(); };
    SyncColor();
}

TQzpSimplePanel::~TQzpSimplePanel() = default;

void TQzpSimplePanel::SyncColor()
{
    const TColor c = FAppearance.BackgroundColor();
    const QColor q = ToQColor(c);
    FColor = c;
    // setPalette is called only on a real difference, so repeated syncs from painting do not
    // restart palette change handling.
    if (palette().color(QPalette::Window) != q) {
        QPalette p = palette();
        p.setColor(QPalette::Window, q);
        setPalette(p);
    }
}

void TQzpSimplePanel::PropsChanged()
{
    update();
    // The palette sync runs after update(), but its effect is seen by the paint that update() only
    // schedules.
    SyncColor();
}

void TQzpSimplePanel::SetCaption(const QString &Value)
{
    FCaption = Value;
    update();
}

void TQzpSimplePanel::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    update();
}

void TQzpSimplePanel::SetCaptionMargin(int Value)
{
    // An equal margin skips the repaint; the other caption setters always repaint.
    if (FCaptionMargin == Value)
        return;
    FCaptionMargin = Value;
    update();
}

void TQzpSimplePanel::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    update();
}

void TQzpSimplePanel::DrawBackground(TCanvas &Canvas, const TRect &R)
{
    // Syncing on each paint keeps the palette and FColor matched to the appearance, even if a
    // change arrived without notification.
    SyncColor();
    const TQzpSimplePanelAppearance &a = FAppearance;
    // The canvas brush starts as the control's colour, and the gradient painter gives back
    // the brush it found: without borders the caption's cell shows that colour.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(a.BackgroundColor());
    // With ParentBackground the panel fills nothing, and the parent's background shows through.
    if (!ParentBackground()) {
        // clNone as the second colour means a flat fill; any other colour gives a gradient from
        // BackgroundColor to it.
        if (a.BackroundColorTo() == clNone) {
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(a.BackgroundColor());
            Canvas.FillRect(R);
        } else {
            RenderGradientPreset(Canvas, R, a.BackgroundColor(), a.BackroundColorTo(), 0, 255);
        }
    }
    // clNone as the border colour skips every edge, whatever the four flags say, and the brush
    // keeps its solid state.
    if (a.BorderColor() == clNone)
        return;
    // The brush stays clear for the caption: its text is then transparent.
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Pen().SetStyle(a.BorderStyle());
    Canvas.Pen().SetColor(a.BorderColor());
    if (a.DrawLeftBorder())
        DrawLeftEdge(Canvas, R, Canvas.Pen(), false);
    if (a.DrawRightBorder())
        DrawRightEdge(Canvas, R, Canvas.Pen(), false);
    if (a.DrawTopBorder())
        DrawTopEdge(Canvas, R, Canvas.Pen(), false);
    if (a.DrawBottomBorder())
        DrawBottomEdge(Canvas, R, Canvas.Pen(), false);
}

TPoint TQzpSimplePanel::CaptionPos(TAlignment Alignment, int CaptionMargin, const TRect &R, int W,
                                   int H)
{
    int x = 0;
    switch (Alignment) {
    case taLeftJustify:
        x = CaptionMargin;
        break;
    case taRightJustify:
        // Example: width 200, text 50 wide, margin 5 gives x = 145; left gives 5, and centre gives
        // 100 - 25 = 75. CaptionMargin is not used for centring.
        x = RectWidth(R) - W - CaptionMargin;
        break;
    case taCenter:
        x = RectWidth(R) / 2 - W / 2;
        break;
    }
    // The position uses only R's size, not its corner, so it is relative to R's top-left. Example:
    // height 30 and text height 14 give y = 8.
    return {x, RectHeight(R) / 2 - H / 2};
}

void TQzpSimplePanel::DrawCaption(TCanvas &Canvas, const TRect &R)
{
    if (!FShowCaption || FCaption.isEmpty())
        return;
    // The caption uses the widget's own font and WindowText colour, not a colour from the
    // appearance.
    Canvas.Font().SetFont(font());
    Canvas.Font().SetColor(ToTColor(palette().color(QPalette::WindowText)));
    const TPoint p = CaptionPos(FAlignment, FCaptionMargin, R, Canvas.TextWidth(FCaption),
                                Canvas.TextHeight(FCaption));
    Canvas.TextOut(p.X, p.Y, FCaption);
}

} // namespace kelvara
