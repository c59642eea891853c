#pragma once
// The basic panel: the gradient panel's background, borders and events without its lists of
// decorations. Its wheel events are the platform's (no second notification). The main
// window's settings column stands on it.
// Its appearance is the gradient panel's, and it paints through the same function.
#include "components/Panel.h"

namespace kelvara
{

using TQzpBasicPanelAppearance = TQzpPanelAppearance;
using TQzpBasicPanelBorders = TQzpPanelBorders;
using TQzpBasicPanelBorder = TQzpPanelBorder;

class TQzpBasicPanel : public QWidget
{
    Q_OBJECT
  public:
    explicit TQzpBasicPanel(QWidget *Parent = nullptr);
    ~TQzpBasicPanel() override;

    TQzpBasicPanelAppearance &Appearance() { return FAppearance; }
    TQzpTagExt &TagExt() { return FTagExt; }
    TQzpAnchoredControls &AnchoredControls() { return *FAnchoredControls; }

    // On: only the borders are painted and the parent shows through.
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);
    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

    // The canvas of the paint in progress; null outside a paint.
    TCanvas *Canvas() const { return FCanvas; }

    TNotifyEvent OnMouseEnter, OnMouseLeave, OnVisibleChanging, OnAfterDrawBackground, OnPaint;
    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;
    TDragDropFilesEvent OnDragDropFiles;

    void setVisible(bool Visible) override;

  protected:
    // A new application palette: a system colour as Color has another value now.
    void changeEvent(QEvent *Event) override;

  public:
  protected:
    void paintEvent(QPaintEvent *Event) override;
    void DrawBackground(TCanvas &Canvas, const TRect &R);
    void GradientChanged();

    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

  private:
    TQzpBasicPanelAppearance FAppearance;
    TQzpTagExt FTagExt;
    std::unique_ptr<TQzpAnchoredControls> FAnchoredControls;
    bool FParentBackground = false;
    TStyleElements FStyleElements = DefaultStyleElements;
    TColor FColor = clBtnFace;
    int FBorderWidth = 0;
    TTextLayout FLayout = tlCenter;
    TAlignment FAlignment = taCenter;
    TCanvas *FCanvas = nullptr;
    bool FPressed = false;
};

} // namespace kelvara
