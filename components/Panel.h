#pragma once
// The gradient panel: the container under every dialog's buttons and behind the progress
// window. It paints a flat colour or two stacked gradients, four border sides, and four lists
// of decorations (bars, vertical lines, horizontal lines, captions); under an active style
// other than the system look it paints the style's panel colour instead. Its appearance
// classes are shared with the basic panel, and so is the one function that paints the
// background and the borders; the paint skeleton and the events are shared by every panel.
#include "components/AnchoredControls.h"
#include "components/Canvas.h"
#include "components/Common.h"
#include "components/StyleServices.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kelvara
{

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// --- Appearance ---------------------------------------------------------------------------

// One side: its pen, whether it is drawn, and whether a wide pen steps in at both ends.
class TQzpPanelBorder : public TPersistent
{
  public:
    TQzpPanelBorder();
    TPen &Pen() { return FPen; }
    const TPen &Pen() const { return FPen; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Border3D() const { return FBorder3D; }
    void SetBorder3D(bool Value);
    void Assign(const TQzpPanelBorder &Source);
    // The pen's width when the side is visible and the pen is wider than 0, else 0.
    int Width() const;
    TChangeEvent OnChange;

  private:
    void Changed();
    TPen FPen;
    bool FVisible = true;
    bool FBorder3D = true;
};

class TQzpPanelBorders : public TPersistent
{
  public:
    TQzpPanelBorders();
    TQzpPanelBorder &Left() { return FLeft; }
    TQzpPanelBorder &Right() { return FRight; }
    TQzpPanelBorder &Top() { return FTop; }
    TQzpPanelBorder &Bottom() { return FBottom; }
    const TQzpPanelBorder &Left() const { return FLeft; }
    const TQzpPanelBorder &Right() const { return FRight; }
    const TQzpPanelBorder &Top() const { return FTop; }
    const TQzpPanelBorder &Bottom() const { return FBottom; }
    void Assign(const TQzpPanelBorders &Source);
    TChangeEvent OnChange;

  private:
    TQzpPanelBorder FLeft, FRight, FTop, FBottom;
};

class TQzpPanelAppearance : public TPersistent
{
  public:
    TQzpPanelAppearance();
    TQzpGradientEx &UpperGradient() { return FUpperGradient; }
    TQzpGradientEx &BottomGradient() { return FBottomGradient; }
    const TQzpGradientEx &UpperGradient() const { return FUpperGradient; }
    const TQzpGradientEx &BottomGradient() const { return FBottomGradient; }
    // A byte: values above 100 paint as 100.
    int UpperGradientPercent() const { return FUpperGradientPercent; }
    void SetUpperGradientPercent(std::uint8_t Value);
    TQzpPanelBorders &Borders() { return FBorders; }
    const TQzpPanelBorders &Borders() const { return FBorders; }
    int BorderToGradientMargin() const { return FBorderToGradientMargin; }
    void SetBorderToGradientMargin(int Value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    bool DrawGradient() const { return FDrawGradient; }
    void SetDrawGradient(bool Value);
    bool DrawBorder() const { return FDrawBorder; }
    void SetDrawBorder(bool Value);
    // Copies the colours and switches, with the gradients' and the borders' settings when
    // asked; one OnChange follows.
    void Assign(const TQzpPanelAppearance &Source, bool Gradients = true, bool BordersToo = true);
    TChangeEvent OnChange;

  private:
    void Changed();
    TQzpGradientEx FUpperGradient;
    TQzpGradientEx FBottomGradient;
    std::uint8_t FUpperGradientPercent = 50;
    TQzpPanelBorders FBorders;
    int FBorderToGradientMargin = 0;
    TColor FBackgroundColor = clBtnFace;
    bool FDrawGradient = true;
    bool FDrawBorder = true;
};

// What paints a panel's background: the widget's state that the appearance does not hold.
struct TPanelPaintState {
    bool ParentBackground = false;
    TStyleElements StyleElements = DefaultStyleElements;
    TColor Color = clBtnFace; // the styled background's colour when the style gives none
};

// The border widths that decorations keep clear of: WL, WR, WT, WB.
struct TPanelBorderWidths {
    int L = 0, R = 0, T = 0, B = 0;
};
TPanelBorderWidths GetBorderWidths(const TQzpPanelAppearance &Appearance);

// A style other than the system look colours the panel's client area.
bool PanelStyled(TStyleElements Elements);

// Paints a panel into R: the background (none with ParentBackground, the style's panel colour
// when styled, else the flat colour or the two gradients), then Decorations when given, then
// the borders when DrawBorder is on. Both panels paint through it.
void DrawPanelBackground(TCanvas &Canvas, const TRect &R, TQzpPanelAppearance &Appearance,
                         const TPanelPaintState &State,
                         const std::function<void()> &Decorations = {});

// --- Decorations --------------------------------------------------------------------------

enum TQzpVerticalLinePosition { vlpFromLeft, vlpCenter, vlpFromRight };
enum TQzpHorizontalLinePosition { hlpFromTop, hlpCenter, hlpFromBottom };
enum TQzpTextHorizontalPosition { thpFromLeft, thpCenter, thpFromRight };
enum TQzpTextVerticalPosition { tvpFromTop, tvpCenter, tvpFromBottom };
enum TQzpHorizontalBarPosition {
    hbpFromTop,
    hbpCenter,
    hbpFromBottom,
    hbpPercentFromTop,
    hbpPercentFromBottom
};

// Every setter stores and fires OnChange; a change of an owned pen, font or gradient fires it
// too. The panel sets no item's OnChange: after changing items, repaint the panel.
class TQzpPanelVerticalLine : public TPersistent
{
  public:
    TQzpPanelVerticalLine();
    TPen &Pen() { return FPen; }
    const TPen &Pen() const { return FPen; }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int Value) { Set(FTopMargin, Value); }
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int Value) { Set(FBottomMargin, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    int PosX() const { return FPosX; }
    void SetPosX(int Value) { Set(FPosX, Value); }
    TQzpVerticalLinePosition LinePosition() const { return FLinePosition; }
    void SetLinePosition(TQzpVerticalLinePosition Value) { Set(FLinePosition, Value); }
    // Copies the pen, margins, Visible, OnChange, PosX and LinePosition, then fires OnChange.
    void Assign(const TQzpPanelVerticalLine &Source);
    TChangeEvent OnChange;

  private:
    template <class T> void Set(T &Field, T Value)
    {
        Field = Value;
        if (OnChange)
            OnChange(this);
    }
    TPen FPen;
    int FTopMargin = 0, FBottomMargin = 0;
    bool FVisible = true;
    int FPosX = 10;
    TQzpVerticalLinePosition FLinePosition = vlpFromLeft;
};

class TQzpPanelHorizontalLine : public TPersistent
{
  public:
    TQzpPanelHorizontalLine();
    TPen &Pen() { return FPen; }
    const TPen &Pen() const { return FPen; }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value) { Set(FLeftMargin, Value); }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value) { Set(FRightMargin, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    int PosY() const { return FPosY; }
    void SetPosY(int Value) { Set(FPosY, Value); }
    TQzpHorizontalLinePosition LinePosition() const { return FLinePosition; }
    void SetLinePosition(TQzpHorizontalLinePosition Value) { Set(FLinePosition, Value); }
    // Copies the pen, margins, Visible, OnChange, PosY and LinePosition, then fires OnChange.
    void Assign(const TQzpPanelHorizontalLine &Source);
    TChangeEvent OnChange;

  private:
    template <class T> void Set(T &Field, T Value)
    {
        Field = Value;
        if (OnChange)
            OnChange(this);
    }
    TPen FPen;
    int FLeftMargin = 0, FRightMargin = 0;
    bool FVisible = true;
    int FPosY = 10;
    TQzpHorizontalLinePosition FLinePosition = hlpFromTop;
};

class TQzpPanelCaption : public TPersistent
{
  public:
    TQzpPanelCaption();
    const QString &Text() const { return FText; }
    void SetText(const QString &Value) { Set(FText, Value); }
    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    int PosX() const { return FPosX; }
    void SetPosX(int Value) { Set(FPosX, Value); }
    int PosY() const { return FPosY; }
    void SetPosY(int Value) { Set(FPosY, Value); }
    int MarginX() const { return FMarginX; }
    void SetMarginX(int Value) { Set(FMarginX, Value); }
    int MarginY() const { return FMarginY; }
    void SetMarginY(int Value) { Set(FMarginY, Value); }
    TQzpTextHorizontalPosition HorizontalPosition() const { return FHorizontalPosition; }
    void SetHorizontalPosition(TQzpTextHorizontalPosition Value)
    {
        Set(FHorizontalPosition, Value);
    }
    TQzpTextVerticalPosition VerticalPosition() const { return FVerticalPosition; }
    void SetVerticalPosition(TQzpTextVerticalPosition Value) { Set(FVerticalPosition, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    // Copies the font, positions and margins; not Text, not Visible, and fires nothing.
    void Assign(const TQzpPanelCaption &Source);
    TChangeEvent OnChange;

  private:
    template <class T> void Set(T &Field, T Value)
    {
        Field = Value;
        if (OnChange)
            OnChange(this);
    }
    QString FText;
    TFont FFont;
    int FPosX = 10, FPosY = 10, FMarginX = 0, FMarginY = 0;
    TQzpTextHorizontalPosition FHorizontalPosition = thpFromLeft;
    TQzpTextVerticalPosition FVerticalPosition = tvpFromTop;
    bool FVisible = true;
};

class TQzpPanelHorizontalBar : public TPersistent
{
  public:
    TQzpPanelHorizontalBar();
    TPen &Border() { return FBorder; }
    const TPen &Border() const { return FBorder; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { Set(FHeight, Value); }
    int PosY() const { return FPosY; }
    void SetPosY(int Value) { Set(FPosY, Value); }
    TQzpHorizontalBarPosition BarPosition() const { return FBarPosition; }
    void SetBarPosition(TQzpHorizontalBarPosition Value) { Set(FBarPosition, Value); }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { Set(FBackgroundColor, Value); }
    TQzpGradientEx &Gradient() { return FGradient; }
    const TQzpGradientEx &Gradient() const { return FGradient; }
    bool DrawGradient() const { return FDrawGradient; }
    void SetDrawGradient(bool Value) { Set(FDrawGradient, Value); }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value) { Set(FLeftMargin, Value); }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value) { Set(FRightMargin, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    TChangeEvent OnChange;

  private:
    template <class T> void Set(T &Field, T Value)
    {
        Field = Value;
        if (OnChange)
            OnChange(this);
    }
    TPen FBorder;
    int FHeight = 20, FPosY = 20;
    TQzpHorizontalBarPosition FBarPosition = hbpFromTop;
    TColor FBackgroundColor = clBtnFace;
    TQzpGradientEx FGradient;
    bool FDrawGradient = true;
    int FLeftMargin = 0, FRightMargin = 0;
    bool FVisible = true;
};

// A list of owned items in paint order.
template <class TItem> class TQzpPanelCollection
{
  public:
    TItem &Add()
    {
        FItems.push_back(std::make_unique<TItem>());
        return *FItems.back();
    }
    // Null when Index is out of range.
    TItem *GetItem(int Index) const
    {
        return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].get() : nullptr;
    }
    void Delete(int Index)
    {
        if (Index >= 0 && Index < Count())
            FItems.erase(FItems.begin() + Index);
    }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    // The panel's repaint; the collection never fires it (changing items repaints nothing).
    std::function<void()> OnChange;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

  private:
    std::vector<std::unique_ptr<TItem>> FItems;
};

using TQzpPanelVerticalLines = TQzpPanelCollection<TQzpPanelVerticalLine>;
using TQzpPanelHorizontalLines = TQzpPanelCollection<TQzpPanelHorizontalLine>;
using TQzpPanelCaptions = TQzpPanelCollection<TQzpPanelCaption>;
using TQzpPanelHorizontalBars = TQzpPanelCollection<TQzpPanelHorizontalBar>;

// --- The panel ----------------------------------------------------------------------------

using TMouseWheelEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift,
                                            int WheelDelta, QPoint MousePos, bool &Handled)>;
using TMouseWheelUpDownEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift,
                                                  QPoint MousePos, bool &Handled)>;
// The platform's wheel handling of a panel: OnMouseWheel, then, unless it handled the event,
// OnMouseWheelDown or OnMouseWheelUp by the direction. An event left unhandled is ignored,
// so the application passes it on to the parent.
void DoPanelMouseWheel(QObject *Sender, QWheelEvent *Event, const TMouseWheelEvent &OnMouseWheel,
                       const TMouseWheelUpDownEvent &OnMouseWheelDown,
                       const TMouseWheelUpDownEvent &OnMouseWheelUp);

using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent =
    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Local paths of the files dropped on the control.
using TDragDropFilesEvent = std::function<void(QObject *Sender, const QStringList &Files)>;

// The paint skeleton and the events every panel of the pack shares (the gradient panel, the
// basic panel and the simple panel): background, OnAfterDrawBackground, caption, OnPaint; the
// mouse, visibility, resize and drop events; the tag values and the anchored controls.
class TQzpBasePanel : public QWidget
{
    Q_OBJECT
  public:
    explicit TQzpBasePanel(QWidget *Parent = nullptr);
    ~TQzpBasePanel() override;

    TQzpTagExt &TagExt() { return FTagExt; }
    TQzpAnchoredControls &AnchoredControls() { return *FAnchoredControls; }

    // Off: the panel paints its background. On: the parent shows through.
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool Value);

    // The canvas of the paint in progress, for OnAfterDrawBackground and OnPaint; null
    // outside a paint.
    TCanvas *Canvas() const { return FCanvas; }

    TNotifyEvent OnMouseEnter, OnMouseLeave, OnVisibleChanging, OnAfterDrawBackground, OnPaint;
    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragDropFilesEvent OnDragDropFiles;

    void setVisible(bool Visible) override;

  protected:
    void paintEvent(QPaintEvent *Event) override;
    virtual void DrawBackground(TCanvas &Canvas, const TRect &R) = 0;
    // The panel's own caption; the gradient panels paint none (text comes through Captions).
    virtual void DrawCaption(TCanvas &Canvas, const TRect &R);

    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

  private:
    TQzpTagExt FTagExt;
    std::unique_ptr<TQzpAnchoredControls> FAnchoredControls;
    bool FParentBackground = false;
    TCanvas *FCanvas = nullptr;
    bool FPressed = false;
};

// The gradient panels' appearance (shared by the basic panel): the flat colour or two
// gradients and the four borders, the styled background, the contents margins and the
// platform's wheel events. Decorations of a subclass are painted between the background and
// the borders.
class TQzpCustomPanel : public TQzpBasePanel
{
    Q_OBJECT
  public:
    explicit TQzpCustomPanel(QWidget *Parent = nullptr);
    ~TQzpCustomPanel() override;

    TQzpPanelAppearance &Appearance() { return FAppearance; }

    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);
    // The colour of the styled background when the style gives none (the palette's Window).
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The contents margins of the panel.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown, OnMouseWheelUp;

  protected:
    // A new application palette: a system colour as Color has another value now.
    void changeEvent(QEvent *Event) override;
    void DrawBackground(TCanvas &Canvas, const TRect &R) override;
    // Painted over the background, inside borders of widths W; none here.
    virtual void DrawDecorations(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W);
    void GradientChanged();
    void wheelEvent(QWheelEvent *Event) override;

  private:
    TQzpPanelAppearance FAppearance;
    TStyleElements FStyleElements = DefaultStyleElements;
    TColor FColor = clBtnFace;
    int FBorderWidth = 0;
    TTextLayout FLayout = tlCenter;
    TAlignment FAlignment = taCenter;
};

class TQzpPanel : public TQzpCustomPanel
{
    Q_OBJECT
  public:
    explicit TQzpPanel(QWidget *Parent = nullptr);
    ~TQzpPanel() override;

    TQzpPanelVerticalLines &VerticalLines() { return FVerticalLines; }
    TQzpPanelHorizontalLines &HorizontalLines() { return FHorizontalLines; }
    TQzpPanelCaptions &Captions() { return FCaptions; }
    TQzpPanelHorizontalBars &HorizontalBars() { return FHorizontalBars; }

  protected:
    void DrawDecorations(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W) override;

  private:
    void DrawHorizontalBars(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W);
    void DrawVerticalLines(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W);
    void DrawHorizontalLines(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W);
    void DrawCaptions(TCanvas &Canvas, const TRect &R, const TPanelBorderWidths &W);

    TQzpPanelVerticalLines FVerticalLines;
    TQzpPanelHorizontalLines FHorizontalLines;
    TQzpPanelCaptions FCaptions;
    TQzpPanelHorizontalBars FHorizontalBars;
};

// The local paths of the files in a drop (the pack's panels pass them to OnDragDropFiles).
QStringList DroppedFiles(const QDropEvent &Event);

} // namespace kelvara
