/*
 * Implements the panels' appearance objects, their shared painting and the three panel classes.
 * Setters on the border, gradient and decoration objects fire an OnChange. Each panel class points
 * its objects' OnChange at update(), so a change repaints it. paintEvent in TQzpBasePanel calls
 * DrawBackground; TQzpCustomPanel routes that through DrawPanelBackground with a DrawDecorations
 * callback, and TQzpPanel fills that callback with its four decoration lists. Mouse, wheel,
 * resize, move and drop events become the panels' std::function callbacks, and moves and resizes
 * also reposition the anchored controls.
 */
#include "components/Panel.h"

#include "components/CommonProcs.h"
#include "foundation/Math.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>

namespace kelvara
{

// --- Appearance ---------------------------------------------------------------------------

TQzpPanelBorder::TQzpPanelBorder()
{
    // A change of the pen, such as its colour or width, is reported as a change of this side.
    FPen.OnChange = [this](TPersistent *) { Changed(); };
}

void TQzpPanelBorder::Changed()
{
    if (OnChange)
        OnChange(this);
}

// No comparison with the old value, so setting the same value still fires OnChange.
void TQzpPanelBorder::SetVisible(bool Value)
{
    FVisible = Value;
    Changed();
}

void TQzpPanelBorder::SetBorder3D(bool Value)
{
    FBorder3D = Value;
    Changed();
}

void TQzpPanelBorder::Assign(const TQzpPanelBorder &Source)
{
    FPen.Assign(Source.FPen); // fires once through the pen
    FVisible = Source.FVisible;
    FBorder3D = Source.FBorder3D;
    // The second notification of an Assign; the pen's one came before FVisible and FBorder3D were
    // copied, so a handler run then still sees the old flags.
    Changed();
}

// For example, a visible side with a 2-pixel pen gives 2; a hidden side, or a pen of width 0 or
// less, gives 0.
int TQzpPanelBorder::Width() const
{
    return FVisible && FPen.Width() > 0 ? FPen.Width() : 0;
}

TQzpPanelBorders::TQzpPanelBorders()
{
    // Highlight on the left and top and shadow on the right and bottom give a raised edge by
    // default.
    FLeft.Pen().SetColor(clBtnHighlight);
    FTop.Pen().SetColor(clBtnHighlight);
    FRight.Pen().SetColor(clBtnShadow);
    FBottom.Pen().SetColor(clBtnShadow);
    // Each side reports with the borders object as the sender, not the side that changed.
    for (TQzpPanelBorder *side : {&FLeft, &FRight, &FTop, &FBottom})
        side->OnChange = [this](TPersistent *) {
            if (OnChange)
                OnChange(this);
        };
}

// Each side's Assign reports twice (pen, then flags), so copying all four borders fires OnChange
// eight times.
void TQzpPanelBorders::Assign(const TQzpPanelBorders &Source)
{
    FLeft.Assign(Source.FLeft);
    FRight.Assign(Source.FRight);
    FTop.Assign(Source.FTop);
    FBottom.Assign(Source.FBottom);
}

TQzpPanelAppearance::TQzpPanelAppearance()
{
    // The creation colours follow the button face as the system gives it now.
    const TColor face = ColorToRGB(clBtnFace);
    // The upper gradient runs from the face lightened by 5 to the face darkened by 5, and the
    // lower one starts at that same darker colour, so the two meet without a visible seam.
    const TColor darker = ChangeColorBrightness(face, 5, false);
    FUpperGradient.SetColorFrom(ChangeColorBrightness(face, 5, true));
    FUpperGradient.SetColorTo(darker);
    FBottomGradient.SetColorFrom(darker);
    FBottomGradient.SetColorTo(ChangeColorBrightness(face, 10, false));
    // A change anywhere in the four sides comes back as a change of the whole appearance.
    FBorders.OnChange = [this](TPersistent *) { Changed(); };
}

void TQzpPanelAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Both gradients' handlers are called with the appearance as the sender, then OnChange. In
// TQzpCustomPanel all three call update(), which Qt merges into one paint.
void TQzpPanelAppearance::SetUpperGradientPercent(std::uint8_t Value)
{
    FUpperGradientPercent = Value;
    if (FBottomGradient.OnChange)
        FBottomGradient.OnChange(this);
    if (FUpperGradient.OnChange)
        FUpperGradient.OnChange(this);
    Changed();
}

void TQzpPanelAppearance::SetBorderToGradientMargin(int Value)
{
    FBorderToGradientMargin = Value;
    Changed();
}

void TQzpPanelAppearance::SetBackgroundColor(TColor Value)
{
    FBackgroundColor = Value;
    Changed();
}

void TQzpPanelAppearance::SetDrawGradient(bool Value)
{
    FDrawGradient = Value;
    Changed();
}

void TQzpPanelAppearance::SetDrawBorder(bool Value)
{
    FDrawBorder = Value;
    Changed();
}

// The background colour and both draw switches are always copied; FBorders.Assign fires its own
// notifications before the final Changed.
void TQzpPanelAppearance::Assign(const TQzpPanelAppearance &Source, bool Gradients, bool BordersToo)
{
    if (Gradients) {
        FUpperGradient.Assign(Source.FUpperGradient);
        FBottomGradient.Assign(Source.FBottomGradient);
        FUpperGradientPercent = Source.FUpperGradientPercent;
        FBorderToGradientMargin = Source.FBorderToGradientMargin;
    }
    if (BordersToo)
        FBorders.Assign(Source.FBorders);
    FBackgroundColor = Source.FBackgroundColor;
    FDrawGradient = Source.FDrawGradient;
    FDrawBorder = Source.FDrawBorder;
    Changed();
}

// --- Painting shared by the panels --------------------------------------------------------

TPanelBorderWidths GetBorderWidths(const TQzpPanelAppearance &Appearance)
{
    const TQzpPanelBorders &b = Appearance.Borders();
    // Order L, R, T, B, matching TPanelBorderWidths.
    return {b.Left().Width(), b.Right().Width(), b.Top().Width(), b.Bottom().Width()};
}

bool PanelStyled(TStyleElements Elements)
{
    const IStyleServices &s = StyleServices();
    // All three conditions must hold: a style is active, it is not the one named Windows, and
    // Elements includes seClient.
    return s.IsStyled() && s.ActiveStyleName() != QLatin1String("Windows") &&
           (Elements & seClient) != 0;
}

namespace
{

void DrawGradientBackground(TCanvas &Canvas, const TRect &R, TQzpPanelAppearance &A)
{
    TRect r2 = R;
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(A.BackgroundColor());
    // With gradients off, the whole rectangle gets the flat background colour and the margin is
    // not used.
    if (!A.DrawGradient()) {
        Canvas.FillRect(r2);
        return;
    }
    if (A.BorderToGradientMargin() > 0) {
        const TPanelBorderWidths w = GetBorderWidths(A);
        const int m = A.BorderToGradientMargin();
        // For example, 1-pixel sides and a margin of 2 shrink a 100x40 rectangle by 3 on each
        // side, to 94x34.
        r2.Left += w.L + m;
        r2.Right -= w.R + m;
        r2.Top += w.T + m;
        r2.Bottom -= w.B + m;
    }
    // A byte above 100 would put the split below the rectangle.
    const int percent = std::min(A.UpperGradientPercent(), 100);
    // For example, a 40-pixel-high area at 30 percent splits 12 pixels below the top: the upper
    // gradient fills those 12 rows and the lower one the remaining 28.
    const int split = r2.Top + int(RoundHalfEven(RectHeight(r2) * percent / 100.0));
    A.UpperGradient().Draw(Canvas, {r2.Left, r2.Top, r2.Right, split});
    A.BottomGradient().Draw(Canvas, {r2.Left, split, r2.Right, r2.Bottom});
}

void DrawBorders(TCanvas &Canvas, const TRect &R, const TQzpPanelAppearance &A)
{
    if (!A.DrawBorder())
        return;
    // A clear brush, so drawing an edge fills nothing behind it.
    Canvas.Brush().SetStyle(bsClear);
    const TQzpPanelBorders &b = A.Borders();
    // Sides are drawn one by one, in the order left, right, top, bottom, so where they meet a
    // later side paints over an earlier one.
    if (b.Left().Visible())
        DrawLeftEdge(Canvas, R, b.Left().Pen(), b.Left().Border3D());
    if (b.Right().Visible())
        DrawRightEdge(Canvas, R, b.Right().Pen(), b.Right().Border3D());
    if (b.Top().Visible())
        DrawTopEdge(Canvas, R, b.Top().Pen(), b.Top().Border3D());
    if (b.Bottom().Visible())
        DrawBottomEdge(Canvas, R, b.Bottom().Pen(), b.Bottom().Border3D());
}

} // namespace

void DrawPanelBackground(TCanvas &Canvas, const TRect &R, TQzpPanelAppearance &Appearance,
                         const TPanelPaintState &State, const std::function<void()> &Decorations)
{
    // Nothing is painted for the background here, but decorations and borders below are still
    // drawn.
    if (State.ParentBackground) {
        // The parent shows through.
    } else if (PanelStyled(State.StyleElements)) {
        // The program sets no bevels and no border width, so the styled panel is one fill.
        Canvas.Brush().SetStyle(bsSolid);
        // Uses the style's panel colour when it gives one, else the panel's own Color.
        Canvas.Brush().SetColor(StyleServices().StyleColor(scPanel).value_or(State.Color));
        Canvas.FillRect(R);
    } else {
        DrawGradientBackground(Canvas, R, Appearance);
    }
    // Decorations come after the background and before the borders, so the borders are drawn over
    // any decoration that reaches them.
    if (Decorations)
        Decorations();
    DrawBorders(Canvas, R, Appearance);
}

QStringList DroppedFiles(const QDropEvent &Event)
{
    QStringList files;
    // Null mime data gives an empty list; URLs that are not local files are skipped.
    if (const QMimeData *data = Event.mimeData())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    return files;
}

// --- Decorations --------------------------------------------------------------------------

TQzpPanelVerticalLine::TQzpPanelVerticalLine()
{
    FPen.OnChange = [this](TPersistent *) {
        if (OnChange)
            OnChange(this);
    };
}

void TQzpPanelVerticalLine::Assign(const TQzpPanelVerticalLine &Source)
{
    // The pen's change reaches the handler OnChange holds before this Assign, and the final call
    // reaches the source's handler, which is copied in just below.
    FPen.Assign(Source.FPen);
    FTopMargin = Source.FTopMargin;
    FBottomMargin = Source.FBottomMargin;
    FVisible = Source.FVisible;
    // After this line the copy notifies the source's listener, not its own former one.
    OnChange = Source.OnChange;
    FPosX = Source.FPosX;
    FLinePosition = Source.FLinePosition;
    if (OnChange)
        OnChange(this);
}

TQzpPanelHorizontalLine::TQzpPanelHorizontalLine()
{
    FPen.OnChange = [this](TPersistent *) {
        if (OnChange)
            OnChange(this);
    };
}

void TQzpPanelHorizontalLine::Assign(const TQzpPanelHorizontalLine &Source)
{
    // As in the vertical line, the pen's change goes to the old handler and the final call to the
    // one copied from Source.
    FPen.Assign(Source.FPen);
    FLeftMargin = Source.FLeftMargin;
    FRightMargin = Source.FRightMargin;
    FVisible = Source.FVisible;
    OnChange = Source.OnChange;
    FPosY = Source.FPosY;
    FLinePosition = Source.FLinePosition;
    if (OnChange)
        OnChange(this);
}

TQzpPanelCaption::TQzpPanelCaption()
{
    FFont.OnChange = [this](TPersistent *) {
        if (OnChange)
            OnChange(this);
    };
}

void TQzpPanelCaption::Assign(const TQzpPanelCaption &Source)
{
    // The font's change handler stays this caption's; nothing is fired.
    const TChangeEvent fontChange = std::move(FFont.OnChange);
    FFont.OnChange = nullptr;
    FFont.Assign(Source.FFont);
    FFont.OnChange = fontChange;
    FPosX = Source.FPosX;
    FPosY = Source.FPosY;
    FMarginX = Source.FMarginX;
    FMarginY = Source.FMarginY;
    FVerticalPosition = Source.FVerticalPosition;
    FHorizontalPosition = Source.FHorizontalPosition;
}

TQzpPanelHorizontalBar::TQzpPanelHorizontalBar()
{
    // The same handler is copied into both, so a border or gradient change reports the bar itself
    // as sender.
    const auto changed = [this](TPersistent *) {
        if (OnChange)
            OnChange(this);
    };
    FBorder.OnChange = changed;
    FGradient.OnChange = changed;
}

// --- TQzpBasePanel ------------------------------------------------------------------------

TQzpBasePanel::TQzpBasePanel(QWidget *Parent) : QWidget(Parent)
{
    // Qt then paints no background of its own before paintEvent, so DrawBackground alone decides
    // what shows, and with ParentBackground that is the parent.
    setAutoFillBackground(false);
    FAnchoredControls = std::make_unique<TQzpAnchoredControls>(this);
}

TQzpBasePanel::~TQzpBasePanel() = default;

void TQzpBasePanel::SetParentBackground(bool Value)
{
    FParentBackground = Value;
    update();
}

void TQzpBasePanel::setVisible(bool Visible)
{
    // The visibility is about to change only when Visible equals isHidden(): showing a hidden
    // panel, or hiding a shown one. The handler runs before the change.
    if (Visible == isHidden() && OnVisibleChanging)
        OnVisibleChanging(this);
    QWidget::setVisible(Visible);
}

void TQzpBasePanel::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    // Canvas() is only valid between this line and the reset at the end; the canvas is a local of
    // this call.
    FCanvas = &canvas;
    const TRect r{0, 0, width(), height()};
    DrawBackground(canvas, r);
    if (OnAfterDrawBackground)
        OnAfterDrawBackground(this);
    DrawCaption(canvas, r);
    if (OnPaint)
        OnPaint(this);
    FCanvas = nullptr;
}

void TQzpBasePanel::DrawCaption(TCanvas &, const TRect &) {}

void TQzpBasePanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQzpBasePanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQzpBasePanel::mousePressEvent(QMouseEvent *Event)
{
    // A press of any other button clears FPressed, so left press, right press, then left release
    // gives no OnClick.
    FPressed = Event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpBasePanel::mouseMoveEvent(QMouseEvent *Event)
{
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpBasePanel::mouseReleaseEvent(QMouseEvent *Event)
{
    // A click needs a left press and a left release inside the panel; dragging out before release
    // cancels it.
    const bool click = FPressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    FPressed = false;
    if (click && OnClick)
        OnClick(this);
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), Event->modifiers(), int(Event->position().x()),
                  int(Event->position().y()));
}

void TQzpBasePanel::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    // Qt sends the second press of a double click as a double-click event; re-running the press
    // sets FPressed and fires OnMouseDown, so the release that follows also yields OnClick.
    mousePressEvent(Event);
}

void TQzpBasePanel::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
}

void TQzpBasePanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
    if (OnResize)
        OnResize(this);
}

void TQzpBasePanel::dragEnterEvent(QDragEnterEvent *Event)
{
    // Only drags carrying URLs are accepted; without that acceptance Qt never calls dropEvent.
    if (Event->mimeData() && Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TQzpBasePanel::dropEvent(QDropEvent *Event)
{
    if (OnDragDropFiles)
        OnDragDropFiles(this, DroppedFiles(*Event));
    // The drop is accepted whether or not OnDragDropFiles is set.
    Event->acceptProposedAction();
}

// --- TQzpCustomPanel ----------------------------------------------------------------------

TQzpCustomPanel::TQzpCustomPanel(QWidget *Parent) : TQzpBasePanel(Parent)
{
    FAppearance.OnChange = [this](TPersistent *) { update(); };
    // These replace the gradients' handlers, so a gradient change repaints the panel.
    FAppearance.UpperGradient().OnChange = [this](TPersistent *) { GradientChanged(); };
    FAppearance.BottomGradient().OnChange = [this](TPersistent *) { GradientChanged(); };
    // Sets the palette's Window colour as well as FColor.
    SetColor(clBtnFace);
}

TQzpCustomPanel::~TQzpCustomPanel() = default;

void TQzpCustomPanel::GradientChanged()
{
    update();
}

void TQzpCustomPanel::SetStyleElements(TStyleElements Value)
{
    FStyleElements = Value;
    update();
}

void TQzpCustomPanel::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Re-applying the colour calls setPalette, which raises another PaletteChange. By then the
    // Window colour already matches FColor, so the recursion stops there.
    if (Event->type() == QEvent::PaletteChange &&
        palette().color(QPalette::Window) != ToQColor(FColor))
        SetColor(FColor);
}

void TQzpCustomPanel::SetColor(TColor Value)
{
    FColor = Value;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(Value));
    setPalette(p);
    update();
}

void TQzpCustomPanel::SetBorderWidth(int Value)
{
    // Negative values become 0, and the same margin is set on all four sides.
    FBorderWidth = std::max(0, Value);
    setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TQzpCustomPanel::SetLayout(TTextLayout Value)
{
    FLayout = Value;
    update();
}

void TQzpCustomPanel::DrawBackground(TCanvas &Canvas, const TRect &R)
{
    // The paint state is rebuilt on each paint from the widget's current values.
    DrawPanelBackground(Canvas, R, FAppearance, {ParentBackground(), FStyleElements, FColor},
                        [&] { DrawDecorations(Canvas, R, GetBorderWidths(FAppearance)); });
}

void TQzpCustomPanel::DrawDecorations(TCanvas &, const TRect &, const TPanelBorderWidths &) {}

void DoPanelMouseWheel(QObject *Sender, QWheelEvent *Event, const TMouseWheelEvent &OnMouseWheel,
                       const TMouseWheelUpDownEvent &OnMouseWheelDown,
                       const TMouseWheelUpDownEvent &OnMouseWheelUp)
{
    // One notification per wheel event; an unhandled one goes on to the parent.
    bool handled = false;
    // Only the vertical wheel counts; a purely horizontal scroll gives 0, which reaches neither
    // OnMouseWheelDown nor OnMouseWheelUp.
    const int delta = Event->angleDelta().y();
    const QPoint screen = Event->globalPosition().toPoint();
    if (OnMouseWheel)
        OnMouseWheel(Sender, Event->modifiers(), delta, screen, handled);
    if (!handled) {
        if (delta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(Sender, Event->modifiers(), screen, handled);
        else if (delta > 0 && OnMouseWheelUp)
            OnMouseWheelUp(Sender, Event->modifiers(), screen, handled);
    }
    // An ignored wheel event propagates to the parent widget.
    Event->setAccepted(handled);
}

void TQzpCustomPanel::wheelEvent(QWheelEvent *Event)
{
    DoPanelMouseWheel(this, Event, OnMouseWheel, OnMouseWheelDown, OnMouseWheelUp);
}

// --- TQzpPanel ----------------------------------------------------------------------------

TQzpPanel::TQzpPanel(QWidget *Parent) : TQzpCustomPanel(Parent)
{
    const auto repaint = [this] { update(); };
    FVerticalLines.OnChange = repaint;
    FHorizontalLines.OnChange = repaint;
    FCaptions.OnChange = repaint;
    FHorizontalBars.OnChange = repaint;
}

TQzpPanel::~TQzpPanel() = default;

// Later lists paint over earlier ones: bars lowest, captions on top.
void TQzpPanel::DrawDecorations(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W)
{
    DrawHorizontalBars(Canvas, R, W);
    DrawVerticalLines(Canvas, R, W);
    DrawHorizontalLines(Canvas, R, W);
    DrawCaptions(Canvas, R, W);
}

void TQzpPanel::DrawHorizontalBars(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W)
{
    for (const auto &bar : FHorizontalBars) {
        if (!bar->Visible() || bar->Height() <= 0)
            continue;
        const int x1 = R.Left + W.L + bar->LeftMargin();
        const int x2 = R.Right - W.R - bar->RightMargin();
        // The percentage of the height inside the borders, used only by the two percent positions.
        const int p = int(RoundPercentOfValue(RectHeight(R) - W.T - W.B, bar->PosY()));
        int y = 0;
        switch (bar->BarPosition()) {
        case hbpFromTop:
            y = R.Top + W.T + bar->PosY();
            break;
        case hbpCenter:
            // For example, R 0..100, a 20-pixel bar and 1-pixel top and bottom sides give 50 - 10
            // + 1 - 1 = 40.
            y = (R.Bottom - R.Top) / 2 - bar->Height() / 2 + W.T - W.B;
            break;
        case hbpFromBottom:
            y = R.Bottom - W.B - bar->PosY() - bar->Height();
            break;
        case hbpPercentFromTop:
            y = R.Top + W.T + p;
            break;
        case hbpPercentFromBottom:
            y = R.Bottom - W.B - p - bar->Height();
            break;
        }
        TRect r{x1, y, x2, y + bar->Height()};
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(bar->BackgroundColor());
        Canvas.FillRect(r);
        if (bar->DrawGradient())
            bar->Gradient().Draw(Canvas, r);
        // The frame is drawn only when the border pen has a width above 0.
        if (bar->Border().Width() > 0) {
            Canvas.Brush().SetStyle(bsClear);
            Canvas.Pen().Assign(bar->Border());
            DrawRectFrame(Canvas, r, bar->Border().Color(), bar->Border().Width());
        }
    }
}

void TQzpPanel::DrawVerticalLines(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W)
{
    for (const auto &line : FVerticalLines) {
        // Hidden lines, lines with a clear pen and lines whose pen is 0 or narrower are skipped.
        if (!line->Visible() || line->Pen().Style() == psClear || line->Pen().Width() <= 0)
            continue;
        Canvas.Pen().Assign(line->Pen());
        int x = 0;
        switch (line->LinePosition()) {
        case vlpFromLeft:
            x = line->PosX() + W.L;
            break;
        case vlpFromRight:
            // For example, a 200-pixel-wide panel, PosX 10 and a 1-pixel right side give x = 189.
            x = R.Right - line->PosX() - W.R;
            break;
        case vlpCenter:
            // For example, width 200 with 1-pixel sides on both left and right gives 100.
            x = RectWidth(R) / 2 + W.L - W.R;
            break;
        }
        Canvas.MoveTo(x, R.Top + W.T + line->TopMargin());
        Canvas.LineTo(x, R.Bottom - W.B - line->BottomMargin());
    }
}

void TQzpPanel::DrawHorizontalLines(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W)
{
    for (const auto &line : FHorizontalLines) {
        if (!line->Visible() || line->Pen().Style() == psClear || line->Pen().Width() <= 0)
            continue;
        Canvas.Pen().Assign(line->Pen());
        int y = 0;
        switch (line->LinePosition()) {
        case hlpFromTop:
            y = line->PosY() + W.T;
            break;
        case hlpFromBottom:
            y = R.Bottom - line->PosY() - W.B;
            break;
        case hlpCenter:
            y = RectHeight(R) / 2 + W.T - W.B;
            break;
        }
        Canvas.MoveTo(R.Left + W.L + line->LeftMargin(), y);
        Canvas.LineTo(R.Right - W.R - line->RightMargin(), y);
    }
}

void TQzpPanel::DrawCaptions(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W)
{
    Canvas.Brush().SetStyle(bsClear);
    for (const auto &caption : FCaptions) {
        // Captions that are empty or only whitespace are skipped.
        if (!caption->Visible() || caption->Text().trimmed().isEmpty())
            continue;
        Canvas.Font().Assign(caption->Font());
        const int w = Canvas.TextWidth(caption->Text());
        const int h = Canvas.TextHeight(caption->Text());
        int x = 0, y = 0;
        switch (caption->HorizontalPosition()) {
        case thpFromLeft:
            x = R.Left + caption->PosX() + W.L + caption->MarginX();
            break;
        case thpFromRight:
            // The text's width is subtracted so that its right end, not its start, sits PosX plus
            // MarginX inside the right border.
            x = R.Right - caption->PosX() - W.R - caption->MarginX() - w;
            break;
        case thpCenter:
            x = (R.Right - R.Left) / 2 - w / 2 + W.L - W.R;
            break;
        }
        switch (caption->VerticalPosition()) {
        case tvpFromTop:
            y = R.Top + caption->PosY() + W.T + caption->MarginY();
            break;
        case tvpFromBottom:
            y = R.Bottom - caption->PosY() - W.B - caption->MarginY() - h;
            break;
        case tvpCenter:
            // For example, a 100-pixel-high panel, text 14 high and no borders give y = 50 - 7 =
            // 43.
            y = (R.Bottom - R.Top) / 2 - h / 2 + W.T - W.B;
            break;
        }
        Canvas.TextOut(x, y, caption->Text());
    }
}

} // namespace kelvara
