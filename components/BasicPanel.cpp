#include "components/BasicPanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace kelvara
{

TQzpBasicPanel::TQzpBasicPanel(QWidget *Parent) : QWidget(Parent)
{
    setAutoFillBackground(false);
    FAppearance.OnChange = [this](TPersistent *) { update(); };
    FAppearance.UpperGradient().OnChange = [this](TPersistent *) { GradientChanged(); };
    FAppearance.BottomGradient().OnChange = [this](TPersistent *) { GradientChanged(); };
    FAnchoredControls = std::make_unique<TQzpAnchoredControls>(this);
    SetColor(clBtnFace);
}

TQzpBasicPanel::~TQzpBasicPanel() = default;

void TQzpBasicPanel::GradientChanged()
{
    update();
}

void TQzpBasicPanel::SetParentBackground(bool Value)
{
    FParentBackground = Value;
    update();
}

void TQzpBasicPanel::SetStyleElements(TStyleElements Value)
{
    FStyleElements = Value;
    update();
}

void TQzpBasicPanel::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange &&
        palette().color(QPalette::Window) != ToQColor(FColor))
        SetColor(FColor);
}

void TQzpBasicPanel::SetColor(TColor Value)
{
    FColor = Value;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(Value));
    setPalette(p);
    update();
}

void TQzpBasicPanel::SetBorderWidth(int Value)
{
    FBorderWidth = std::max(0, Value);
    setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TQzpBasicPanel::SetLayout(TTextLayout Value)
{
    FLayout = Value;
    update();
}

void TQzpBasicPanel::setVisible(bool Visible)
{
    if (Visible == isHidden() && OnVisibleChanging)
        OnVisibleChanging(this);
    QWidget::setVisible(Visible);
}

void TQzpBasicPanel::paintEvent(QPaintEvent *)
{
    TCanvas canvas(this);
    FCanvas = &canvas;
    const TRect r{0, 0, width(), height()};
    DrawBackground(canvas, r);
    if (OnAfterDrawBackground)
        OnAfterDrawBackground(this);
    // The panel's own caption is never painted; text comes through Captions.
    if (OnPaint)
        OnPaint(this);
    FCanvas = nullptr;
}

void TQzpBasicPanel::DrawBackground(TCanvas &Canvas, const TRect &R)
{
    DrawPanelBackground(Canvas, R, FAppearance, {FParentBackground, FStyleElements, FColor});
}

void TQzpBasicPanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQzpBasicPanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQzpBasicPanel::mousePressEvent(QMouseEvent *Event)
{
    FPressed = Event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpBasicPanel::mouseMoveEvent(QMouseEvent *Event)
{
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), int(Event->position().x()),
                    int(Event->position().y()));
}

void TQzpBasicPanel::mouseReleaseEvent(QMouseEvent *Event)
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

void TQzpBasicPanel::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    mousePressEvent(Event);
}

void TQzpBasicPanel::wheelEvent(QWheelEvent *Event)
{
    DoPanelMouseWheel(this, Event, OnMouseWheel, OnMouseWheelDown, OnMouseWheelUp);
}

void TQzpBasicPanel::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
}

void TQzpBasicPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FAnchoredControls->UpdateAllControlsPos();
    if (OnResize)
        OnResize(this);
}

void TQzpBasicPanel::dragEnterEvent(QDragEnterEvent *Event)
{
    if (Event->mimeData() && Event->mimeData()->hasUrls())
        Event->acceptProposedAction();
}

void TQzpBasicPanel::dropEvent(QDropEvent *Event)
{
    if (OnDragDropFiles)
        OnDragDropFiles(this, DroppedFiles(*Event));
    Event->acceptProposedAction();
}

} // namespace kelvara
