#pragma once
// The splitter bar: a thin painted bar between a neighbouring control and the area on its
// other side. It sits with its neighbour in the parent's box layout, where the neighbour has
// a fixed width (or height) and the area on the other side stretches; dragging the bar or
// double-clicking it changes that fixed size. A neighbour outside any layout is resized
// through its geometry. The neighbour's size can be kept in an INI file.
#include "foundation/Colors.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QRubberBand;

namespace kelvara
{

class TCanvas;

// Where the neighbour lies; left and right make a vertical bar, top and bottom a horizontal
// one. The others have no neighbour.
enum TSplitterAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TGradientDirection { gdHorizontal, gdVertical };
enum TDirectionType { dtFixed, dtAuto, dtAutoInvers };
enum TSplitterGripStyle { sgDots, sgSingleLine, sgDoubleLine, sgFlatDots, sgNone };
enum TDblClickAction { dbaDefault, dbaOpenClose };
enum TPersistenceLocation { plInifile, plRegistry };
// rsUpdate resizes while the mouse moves; the others at release, all but rsNone showing a
// line where the bar will be.
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// The bar's colours: a banded gradient, another pair while the mouse is over the bar, the
// border and the grip.
class TSplitterAppearance
{
  public:
    TSplitterAppearance() = default;
    TSplitterAppearance(const TSplitterAppearance &) = delete;
    TSplitterAppearance &operator=(const TSplitterAppearance &) = delete;

    // Copies the colours, the direction and the band count; no notification.
    void Assign(const TSplitterAppearance &Source);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor BorderColorHot() const { return FBorderColorHot; }
    void SetBorderColorHot(TColor Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);
    TColor ColorHot() const { return FColorHot; }
    void SetColorHot(TColor Value);
    TColor ColorHotTo() const { return FColorHotTo; }
    void SetColorHotTo(TColor Value);
    TGradientDirection Direction() const { return FDirection; }
    void SetDirection(TGradientDirection Value);
    // These three only store: the bar is not repainted.
    TDirectionType DirectionType() const { return FDirectionType; }
    void SetDirectionType(TDirectionType Value) { FDirectionType = Value; }
    TColor GripBrushColor() const { return FGripBrushColor; }
    void SetGripBrushColor(TColor Value) { FGripBrushColor = Value; }
    TColor GripPenColor() const { return FGripPenColor; }
    void SetGripPenColor(TColor Value) { FGripPenColor = Value; }
    int Steps() const { return FSteps; }

    std::function<void(TSplitterAppearance &Sender)> OnChange;

  private:
    void Changed(TColor &Field, TColor Value);

    int FSteps = 64;
    TColor FColor = 0x00FFFFFF;
    TColor FColorTo = 0x00C0C0C0;
    TGradientDirection FDirection = gdHorizontal;
    TColor FBorderColor = clNone;
    TColor FColorHotTo = 0x00808080;
    TColor FColorHot = 0x00FFFFFF;
    TColor FBorderColorHot = clNone;
    TDirectionType FDirectionType = dtAuto;
    TColor FGripBrushColor = 0x00A5A5A5;
    TColor FGripPenColor = 0x00A5A5A5;
};

// Where the neighbour's size is kept.
struct TPersistence {
    bool Enable = false;
    QString Key;     // the INI file; for plRegistry the key
    QString Section; // the section; for plRegistry the section below the key
    TPersistenceLocation Location = plInifile;
};

class TQZAdvSplitter : public QWidget
{
    Q_OBJECT
  public:
    explicit TQZAdvSplitter(QWidget *Parent = nullptr);
    ~TQZAdvSplitter() override;

    // --- Platform splitter properties
    TSplitterAlign Align() const { return FAlign; }
    // Also makes the bar a fixed-width column (left, right) or fixed-height row (top,
    // bottom) of Width pixels, with the matching cursor.
    void SetAlign(TSplitterAlign Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    bool AutoSnap = true;
    int MinSize = 30;
    TResizeStyle ResizeStyle = rsPattern;

    // --- Own properties
    TSplitterAppearance &Appearance() { return FAppearance; }
    const TSplitterAppearance &Appearance() const { return FAppearance; }
    const QImage &Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &Value);
    TSplitterGripStyle GripStyle() const { return FGripStyle; }
    void SetGripStyle(TSplitterGripStyle Value);
    TDblClickAction DblClickAction = dbaDefault;
    int DefaultSize = 0;
    TPersistence Persist;
    static int GetVersionNr() { return 0x01050000; }
    static QString Version(); // "1.5.0.0"

    // The remembered size of the neighbour (set by a drag's end and an open/close
    // double-click).
    int SplitterSize() const { return FSplitterSize; }

    // --- Events
    // May change the new size, or veto it by clearing Accept.
    std::function<void(QObject *Sender, int &NewSize, bool &Accept)> OnCanResize;
    std::function<void(QObject *Sender)> OnMoved;
    std::function<void(QObject *Sender)> OnDblClick;
    std::function<void(QObject *Sender)> OnClick;

    // --- Operations
    // The neighbour: the first visible, enabled sibling that holds the point just beyond the
    // bar's side; a zero-wide (or zero-high) sibling counts one pixel wide, so a collapsed
    // neighbour is still found.
    QWidget *FindControl() const;
    // The neighbour's width (left, right) or height (top, bottom); 0 without one.
    int GetControlSize() const;
    // Gives the neighbour the size NewSize when OnCanResize allows it.
    void SetControlSize(int NewSize);
    // What a double-click does (also after the mouse's double-click).
    void DblClick();
    // Reads the kept size: -1 when persistence is off or the store cannot be read.
    int LoadPersistedSize();
    // Writes the size; false when persistence is off or the store cannot be written.
    bool SavePersistedSize(int Size);
    // The owning window's steps: after building the splitter, and from its close handler.
    void LoadState();
    bool SaveState();

    // The INI file plRegistry stands in with: "<AppConfigLocation>/registry.ini".
    static QString RegistryFileName();

    // A collapsed neighbour without a layout is moved back in front of the bar, so the next
    // drag finds it.
    void RestoreSnappedControl();

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

  private:
    bool Vertical() const { return FAlign == alLeft || FAlign == alRight; }
    bool CanResize(int &NewSize);
    void ApplyControlSize(QWidget *Control, int NewSize);
    int SizeForMouse(const QPoint &GlobalPos) const;
    int MaxControlSize() const;
    void ShowLine(int NewSize);
    void StopSizing();
    void Paint(TCanvas &Canvas);
    // The INI file and section that plInifile and plRegistry use; empty when off.
    bool PersistTarget(QString &FileName, QString &Section);

    TSplitterAlign FAlign = alLeft;
    int FWidth = 3;
    TSplitterAppearance FAppearance;
    QImage FGlyph;
    bool FMouseInControl = false;
    TSplitterGripStyle FGripStyle = sgDots;
    int FSplitterSize = 0;
    int FOldSplitterSize = 0;

    // The drag in progress.
    QPointer<QWidget> FControl;
    QPoint FDownPos;
    int FDownSize = 0;
    int FMaxSize = 0;
    int FNewSize = 0;
    QRubberBand *FLine = nullptr;
};

} // namespace kelvara
