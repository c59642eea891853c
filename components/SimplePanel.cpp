#include "components/SimplePanel.h"

#include "components/CommonProcs.h"
#include "components/Gradient.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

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
    Changed();
}

// --- TQzpSimplePanel ----------------------------------------------------------------------

TQzpSimplePanel::TQzpSimplePanel(QWidget *Parent) : QWidget(Parent)
{
    setAutoFillBackground(false);
    FAppearance.OnChange = [this](TPersistent *) { PropsChanged(); };
    FAnchoredControls = std::make_unique<TQzpAnchoredControls>(this);
    SyncColor();
}

TQzpSimplePanel::~TQzpSimplePanel() = default;

void TQzpSimplePanel::SyncColor()
{
    const TColor c = FAppearance.BackgroundColor();
    const QColor q = ToQColor(c);
    FColor = c;
    if (palette().color(QPalette::Window) != q) {
        QPalette p = palette();
        p.setColor(QPalette::Window, q);
        setPalette(p);
    }
}

void TQzpSimplePanel::PropsChanged()
{
    update();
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

void TQzpSimplePanel::SetParentBackground(bool Value)
{
    FParentBackground = Value;
    update();
}

void TQzpSimplePanel::setVisible(bool Visible)
{
    if (Visible == isHidden() && OnVisibleChanging)
        OnVisibleChanging(this);
    QWidget::setVisible(Visible);
}

void TQzpSimplePanel::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    FCanvas = &canvas;
    const TRect r{0, 0, width(), height()};
    DrawBackground(canvas, r);
    if (OnAfterDrawBackground)
        OnAfterDrawBackground(this);
    if (FShowCaption && !FCaption.isEmpty())
        DrawCaption(canvas, r);
    if (OnPaint)
        OnPaint(this);
    FCanvas = nullptr;
}

void TQzpSimplePanel::DrawBackground(TCanvas &Canvas, const TRect &R)
{
    SyncColor();
    const TQzpSimplePanelAppearance &a = FAppearance;
    // The canvas brush starts as the control's colour, and the gradient painter gives back
    // the brush it found: without borders the caption's cell shows that colour.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(a.BackgroundColor());
    if (!FParentBackground) {
        if (a.BackroundColorTo() == clNone) {
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(a.BackgroundColor());
            Canvas.FillRect(R);
        } else {
            RenderGradientPreset(Canvas, R, a.BackgroundColor(), a.BackroundColorTo(), 0, 255);
        }
    }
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
        x = RectWidth(R) - W - CaptionMargin;
        break;
    case taCenter:
        x = RectWidth(R) / 2 - W / 2;
        break;
    }
    return {x, RectHeight(R) / 2 - H / 2};
}

void TQzpSimplePanel::DrawCaption(TCanvas &Canvas, const TRect &R)
{
    Canvas.Font().SetFont(font());
    Canvas.Font().SetColor(ToTColor(palette().color(QPalette::WindowText)));
    const TPoint p = CaptionPos(FAlignment, FCaptionMargin, R, Canvas.TextWidth(FCaption),
                                Canvas.TextHeight(FCaption));
    Canvas.TextOut(p.X, p.Y, FCaption);
}

void TQzpSimplePanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQzpSimplePanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQzpSimplePanel::mousePressEvent(QMouseEvent *Event)
{
    FPressed = Event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpSimplePanel::mouseMoveEvent(QMouseEvent *Event)
{
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpSimplePanel::mouseReleaseEvent(QMouseEvent *Event)
{
    const bool click = FPressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    FPressed = false;
    if (click && OnClick)
        OnClick(this);
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), Event->modifiers(), int(Event->position().x()),
                  int(Event->position().y()));
}

void TQzpSimplePanel::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    mousePressEvent(Event);
}

void TQzpSimplePanel::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
}

void TQzpSimplePanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
    if (OnResize)
        OnResize(this);
}

void TQzpSimplePanel::dragEnterEvent(QDragEnterEvent *Event)
{
    if (Event->mimeData() && Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TQzpSimplePanel::dropEvent(QDropEvent *Event)
{
    if (OnDragDropFiles)
        OnDragDropFiles(this, DroppedFiles(*Event));
    Event->acceptProposedAction();
}

} // namespace kelvara
