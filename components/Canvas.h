#pragma once
// The pack's drawing surface: a canvas over QPainter that keeps the platform's pen, brush,
// font and pen position and its pixel rules, so every drawing algorithm of the pack is written
// with the coordinates it states.
//
// Usage:
//   void TMyControl::paintEvent(QPaintEvent *) {
//       QPainter painter(this);
//       TCanvas canvas(painter);            // or TCanvas canvas(&image) for a QImage
//       canvas.Brush().SetColor(clBtnFace);
//       canvas.FillRect({0, 0, width(), height()});
//       canvas.Pen().SetColor(clGray);
//       canvas.MoveTo(0, 0);
//       canvas.LineTo(width(), 0);          // paints x 0..width-1: the end point is left out
//   }
//
// Pixel rules (logical pixels; antialiasing is always off):
// - MoveTo/LineTo leave out the end point in every direction; width-1 solid pens are exact,
//   diagonals too. Wider and dashed pens go to QPainter and are not pixel-exact. psClear and a
//   clNone colour draw nothing.
// - FillRect, Rectangle, Ellipse and the text rectangle cover [Left, Right-1] x [Top, Bottom-1];
//   an empty or inverted rectangle paints nothing. The rectangle's pen ring lies on that area's
//   border pixels, and an ellipse's painted pixels have exactly that bounding box.
// - Polygon fills the pixels whose centres lie inside (even-odd; a pixel's centre is its integer
//   point, left and top edges inside); its outline follows the line rule as a closed polyline,
//   so an outlined polygon covers its vertices.
// - Pen modes other than pmCopy map to QPainter's raster operations where one matches, else copy.
//   They apply to lines and to the pen and brush of Rectangle, Ellipse and Polygon; FillRect,
//   Pixels, Draw and text always copy.
#include "foundation/Colors.h"
#include "foundation/Rects.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kelvara
{

// --- Colours ------------------------------------------------------------------------------

// The program's only conversion from TColor: system colours are resolved (ColorToRGB), clNone
// gives a fully transparent colour; any other high byte is ignored.
QColor ToQColor(TColor color);
// Back to $00BBGGRR, the alpha dropped; an invalid or fully transparent colour gives clNone.
TColor ToTColor(const QColor &color);

// --- Settings objects ---------------------------------------------------------------------

// The platform's persistent base: settings objects are owned by one control and never copied,
// because a copy would carry an OnChange bound to that owner.
class TPersistent
{
  public:
    TPersistent() = default;
    virtual ~TPersistent() = default;
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;
};

// Change notification of settings objects; the owner usually answers it with update().
using TChangeEvent = std::function<void(TPersistent *Sender)>;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The platform's sixteen binary raster operations of the pen.
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TBrushStyle { bsSolid, bsClear };

// Setters fire OnChange only for a different value; Assign copies all settings and fires once.
class TPen : public TPersistent
{
  public:
    TColor Color() const { return FColor; }
    int Width() const { return FWidth; }
    TPenStyle Style() const { return FStyle; }
    TPenMode Mode() const { return FMode; }
    void SetColor(TColor Value);
    void SetWidth(int Value); // values below 1 become 1, as on the platform
    void SetStyle(TPenStyle Value);
    void SetMode(TPenMode Value);
    void Assign(const TPen &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    TColor FColor = 0x000000; // black
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush : public TPersistent
{
  public:
    TColor Color() const { return FColor; }
    TBrushStyle Style() const { return FStyle; }
    void SetColor(TColor Value);
    void SetStyle(TBrushStyle Value);
    void Assign(const TBrush &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    TColor FColor = 0xFFFFFF; // white
    TBrushStyle FStyle = bsSolid;
};

// Font styles as a bit set.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A QFont and the colour its text is drawn in.
class TFont : public TPersistent
{
  public:
    const QFont &Font() const { return FFont; }
    TColor Color() const { return FColor; }
    QString Name() const { return FFont.family(); }
    int Size() const { return FFont.pointSize(); } // points
    TFontStyles Style() const;
    void SetFont(const QFont &Value);
    void SetColor(TColor Value);
    void SetName(const QString &Value);
    void SetSize(int Points);
    void SetStyle(TFontStyles Value);
    void Assign(const TFont &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    QFont FFont;
    TColor FColor = clWindowText;
};

// --- Text flags (the platform's DrawText) -------------------------------------------------

enum TDrawTextFlag : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4, // with DT_SINGLELINE
    DT_BOTTOM = 0x8,  // with DT_SINGLELINE
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400, // only measures: Right and Bottom grow or shrink to the text
    DT_NOPREFIX = 0x800, // "&" is plain text; otherwise "&x" underlines x and "&&" is "&"
    DT_END_ELLIPSIS = 0x8000,
    DT_HIDEPREFIX = 0x100000, // mnemonics are consumed but not underlined
};

// --- The canvas ---------------------------------------------------------------------------

class TCanvas
{
  public:
    // Draws through an active painter the caller owns (e.g. in paintEvent).
    explicit TCanvas(QPainter &Painter);
    // Opens its own painter on Device (a QImage or a widget inside its paint event).
    explicit TCanvas(QPaintDevice *Device);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen &Pen() { return FPen; }
    TBrush &Brush() { return FBrush; }
    TFont &Font() { return FFont; }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint P) { FPenPos = P; }
    QPainter &Painter() { return *FPainter; }

    void MoveTo(int X, int Y);
    // A line from the pen position to (X, Y), leaving out (X, Y); the pen position moves there.
    void LineTo(int X, int Y);
    // Lines from the first point through the others (MoveTo, then LineTo for each).
    void Polyline(const std::vector<TPoint> &Points);

    void FillRect(const TRect &R); // brush only
    void Rectangle(const TRect &R);
    void Rectangle(int Left, int Top, int Right, int Bottom)
    {
        Rectangle({Left, Top, Right, Bottom});
    }
    void Ellipse(const TRect &R);
    void Ellipse(int Left, int Top, int Right, int Bottom) { Ellipse({Left, Top, Right, Bottom}); }
    void Polygon(const std::vector<TPoint> &Points);

    // Reading works on a QImage only (clNone elsewhere and outside the image).
    TColor Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);

    // At 1:1 with its top-left at (X, Y). Transparent: an image with alpha uses it; one without
    // takes its bottom-left pixel's colour as transparent.
    void Draw(int X, int Y, const QImage &Image, bool Transparent = false);

    // The text cell's top-left at (X, Y); a solid brush fills the cell first. The pen position
    // moves to (X + TextWidth, Y).
    void TextOut(int X, int Y, const QString &Text);
    int TextWidth(const QString &Text) const;
    int TextHeight(const QString &Text) const;
    // Text in R with DT_ flags; returns the height of the text. With DT_CALCRECT nothing is drawn
    // and R is fitted to the text. A solid brush fills the text's bounding box first.
    int DrawText(const QString &Text, TRect &R, unsigned Flags);

  private:
    friend class TCanvasClip;
    bool PenDraws() const;
    bool BrushDraws() const;
    bool PenExact() const;
    void ApplyPenMode();
    void ResetMode();
    QPen QtPen() const;
    void PlotLine(int X0, int Y0, int X1, int Y1, std::vector<QRect> &Out) const;
    void FillRects(const std::vector<QRect> &Rects, TColor Color);

    std::unique_ptr<QPainter> FOwnPainter;
    QPainter *FPainter;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FPenPos;
};

// Narrows the canvas's clip to R (intersected with any clip already set) for its lifetime, then
// restores the clip that was there before.
class TCanvasClip
{
  public:
    TCanvasClip(TCanvas &Canvas, const TRect &R);
    ~TCanvasClip();
    TCanvasClip(const TCanvasClip &) = delete;
    TCanvasClip &operator=(const TCanvasClip &) = delete;

  private:
    QPainter &FPainter;
    bool FHadClip;
    QRegion FClip;
};

// The platform's parallelogram transfer of a whole image onto itself: the affine map that takes
// the image's top-left, top-right and bottom-left corners to Points[0], [1] and [2], sampled
// nearest-neighbour; pixels outside the parallelogram keep their colour.
void ParallelogramTransfer(QImage &Image, const TPoint (&Points)[3]);

} // namespace kelvara
