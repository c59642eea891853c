/*
 * Declares a markup label widget and the small settings objects that shape its layout, namely link
 * styles, rules, headers, margins, list items, border and sub/superscript. The widget holds one
 * instance of each settings object by value and hands out references or copies into them with
 * Assign. It keeps the word and link lists and the line, width and height counts of its last
 * layout, which the mouse handlers and painting read. Mouse handling tracks the hovered link in
 * FIsLinkHover and FSelectedLinkID and reports it through the std::function events. BeginUpdate
 * and EndUpdate bracket batches of changes.
 */
#pragma once
// The markup label: one text in the tag language of HTMLText2Tokens, laid out by
// HTMLText2Layout, with fonts, colours, tab stops, lists, headers, lines, pictures and links
// that light up under the mouse and open in the browser.
//
// Usage:
//   auto *label = new TVwHTMLText2(parent);
//   label->BeginUpdate();
//   label->SetText("<H1>Kelvara</H1><BR><A:https://example.org>Home page</A>");
//   label->SetAutoHeight(true);
//   label->EndUpdate(); // one layout for all the changes

#include "components/Canvas.h"
#include "components/HTMLText2Layout.h"
#include "components/PngCollection.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvara
{

class TVwHTMLText2;

// Selects which of the label's two link styles an instance is: FStyleLinkNormal is built with
// tslpNormal and FStyleLinkHover with tslpHover.
enum TVHKindStyleLinkProp { tslpNormal, tslpHover };
enum TVHVerticalAlignment { vaTop, vaCenter, vaBottom };
// btCustomString is the type under which TVHTagLIParams::CustomString matters, as its setter
// shows.
enum TVHBulletType { btLongDash, btDash, btBullet, btCircle, btCustomString };

// --- Settings objects: each setter stores a changed value, then calls OnChange --------------

// How links look, normally or under the mouse.
class TVHStyleLinkProp : public TPersistent
{
  public:
    // The kind is fixed here; there is no setter for it.
    explicit TVHStyleLinkProp(TVHKindStyleLinkProp Kind);
    TColor FontColor() const { return FFontColor; }
    TColor BackColor() const { return FBackColor; }
    bool Underline() const { return FUnderline; }
    void SetFontColor(TColor Value);
    void SetBackColor(TColor Value);
    void SetUnderline(bool Value);
    void Assign(const TVHStyleLinkProp &Source);
    TVHKindStyleLinkProp Kind() const { return FKind; }
    TChangeEvent OnChange;

  private:
    void Changed();
    TVHKindStyleLinkProp FKind;
    TColor FFontColor;
    // clNone by default.
    TColor FBackColor = clNone;
    bool FUnderline = false;
};

// Pen style and height of a horizontal rule; solid and 1 by default.
class TVHTagHRParams : public TPersistent
{
  public:
    TPenStyle Style() const { return FStyle; }
    int LineHeight() const { return FLineHeight; }
    void SetStyle(TPenStyle Value);
    void SetLineHeight(int Value);
    void Assign(const TVHTagHRParams &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    TPenStyle FStyle = psSolid;
    int FLineHeight = 1;
};

class TVHTagHeaderParams : public TPersistent
{
  public:
    // Points is the header's starting font size; the three subclasses pass 18, 15 and 12.
    explicit TVHTagHeaderParams(int Points);
    // A mutable reference, so the font is edited in place rather than through a setter of this
    // class.
    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    Qt::AlignmentFlag Alignment() const { return FAlignment; }
    bool Transparent() const { return FTransparent; }
    void SetBackgroundColor(TColor Value);
    // Left, right or Qt::AlignHCenter; anything else counts as left.
    void SetAlignment(Qt::AlignmentFlag Value);
    void SetTransparent(bool Value);
    void Assign(const TVHTagHeaderParams &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    TFont FFont;
    // Only read when the header is not transparent, and transparent is the default.
    TColor FBackgroundColor = clBtnFace;
    Qt::AlignmentFlag FAlignment = Qt::AlignLeft;
    bool FTransparent = true;
};

class TVHTagH1Params : public TVHTagHeaderParams
{
  public:
    TVHTagH1Params() : TVHTagHeaderParams(18) {}
};
class TVHTagH2Params : public TVHTagHeaderParams
{
  public:
    TVHTagH2Params() : TVHTagHeaderParams(15) {}
};
class TVHTagH3Params : public TVHTagHeaderParams
{
  public:
    TVHTagH3Params() : TVHTagHeaderParams(12) {}
};

// Left and right insets of 8, switched off by default.
class TVHInternalMargins : public TPersistent
{
  public:
    int Left() const { return FLeft; }
    int Right() const { return FRight; }
    bool Enabled() const { return FEnabled; }
    void SetLeft(int Value);
    void SetRight(int Value);
    void SetEnabled(bool Value);
    void Assign(const TVHInternalMargins &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    int FLeft = 8;
    int FRight = 8;
    bool FEnabled = false;
};

class TVHTagLIParams : public TPersistent
{
  public:
    // Margin and bullet come from the subclass: 20 with a bullet for the first level, 35 with a
    // dash for the second.
    TVHTagLIParams(int Margin, TVHBulletType BulletType);
    int Margin() const { return FMargin; }
    TVHBulletType BulletType() const { return FBulletType; }
    QString CustomString() const { return FCustomString; }
    int Spacing() const { return FSpacing; }
    void SetMargin(int Value);
    void SetBulletType(TVHBulletType Value);
    // Calls OnChange only while the bullet type is btCustomString.
    void SetCustomString(const QString &Value);
    void SetSpacing(int Value); // 0..255
    void Assign(const TVHTagLIParams &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    // No in-class default; the constructor supplies both this and FBulletType.
    int FMargin;
    TVHBulletType FBulletType;
    QString FCustomString;
    int FSpacing = 5;
};

class TVHTagLI1Params : public TVHTagLIParams
{
  public:
    TVHTagLI1Params() : TVHTagLIParams(20, btBullet) {}
};
class TVHTagLI2Params : public TVHTagLIParams
{
  public:
    TVHTagLI2Params() : TVHTagLIParams(35, btDash) {}
};

class TVHBorder : public TPersistent
{
  public:
    TVHBorder();
    // Edited in place through the reference; the border is hidden until SetVisible(true).
    TPen &Pen() { return FPen; }
    const TPen &Pen() const { return FPen; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Assign(const TVHBorder &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    TPen FPen;
    bool FVisible = false;
};

// Sub- and superscript: signed bytes, -128..127.
class TVHTagSubSupParams : public TPersistent
{
  public:
    int PosYDelta() const { return FPosYDelta; }
    int FontSizeDelta() const { return FFontSizeDelta; }
    void SetPosYDelta(int Value);
    void SetFontSizeDelta(int Value);
    void Assign(const TVHTagSubSupParams &Source);
    TChangeEvent OnChange;

  private:
    void Changed();
    int FPosYDelta = 0;
    int FFontSizeDelta = 0;
};
// Empty subclasses give the label a distinct member for each, while the setters accept the common
// base.
class TVHTagSubParams : public TVHTagSubSupParams
{
};
class TVHTagSupParams : public TVHTagSubSupParams
{
};

// --- Events -------------------------------------------------------------------------------

using TVHEvLink = std::function<void(TVwHTMLText2 *Sender, int LinkID, const TVHLinkData &)>;
using TVHEvLinkClick =
    std::function<void(TVwHTMLText2 *Sender, int LinkID, const TVHLinkData &, bool &Handled)>;

// --- The label ----------------------------------------------------------------------------

class TVwHTMLText2 : public QWidget
{
    Q_OBJECT

  public:
    explicit TVwHTMLText2(QWidget *parent = nullptr);
    ~TVwHTMLText2() override;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    bool AutoWidth() const { return FAutoWidth; }
    // Width and height follow the text only when these flags are set; both are off by default.
    void SetAutoWidth(bool Value);
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    bool AutoOpenLink() const { return FAutoOpenLink; }
    // Stored inline, with no layout or repaint.
    void SetAutoOpenLink(bool Value) { FAutoOpenLink = Value; }
    TVHVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVHVerticalAlignment Value);
    int ExtraLineSpacing() const { return FExtraLineSpacing; }
    void SetExtraLineSpacing(int Value); // -5..10
    int ExtraWordSpacing() const { return FExtraWordSpacing; }
    void SetExtraWordSpacing(int Value); // 0..5
    // The background; clBtnFace by default.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The colour of the widget's font; clWindowText by default.
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    QString TagStr() const { return FTagStr; }
    // Stored inline, with no layout or repaint.
    void SetTagStr(const QString &Value) { FTagStr = Value; }
    // Read-only: there is no setter.
    QString About() const { return FAbout; }

    // Measured by the last layout.
    int Lines() const { return FLines; }
    int TextWidth() const { return FTextWidth; }
    int TextHeight() const { return FTextHeight; }

    // Mutable references into the label's own members, so changes go through each object's setters
    // and OnChange.
    TVHStyleLinkProp &StyleLinkNormal() { return FStyleLinkNormal; }
    TVHStyleLinkProp &StyleLinkHover() { return FStyleLinkHover; }
    void SetStyleLinkNormal(const TVHStyleLinkProp &Value) { FStyleLinkNormal.Assign(Value); }
    void SetStyleLinkHover(const TVHStyleLinkProp &Value) { FStyleLinkHover.Assign(Value); }
    TVHTagHRParams &TagHRParams() { return FTagHRParams; }
    TVHTagH1Params &TagH1Params() { return FTagH1Params; }
    TVHTagH2Params &TagH2Params() { return FTagH2Params; }
    TVHTagH3Params &TagH3Params() { return FTagH3Params; }
    TVHInternalMargins &InternalMargins() { return FInternalMargins; }
    TVHTagLI1Params &TagLIParams() { return FTagLIParams; }
    TVHTagLI2Params &TagLI2Params() { return FTagLI2Params; }
    TVHBorder &Border() { return FBorder; }
    TVHTagSubParams &TagSUBParams() { return FTagSUBParams; }
    TVHTagSupParams &TagSUPParams() { return FTagSUPParams; }
    // Copies of whole settings objects; each copy lays the label out once.
    void SetTagHRParams(const TVHTagHRParams &Value) { FTagHRParams.Assign(Value); }
    void SetTagH1Params(const TVHTagHeaderParams &Value) { FTagH1Params.Assign(Value); }
    void SetTagH2Params(const TVHTagHeaderParams &Value) { FTagH2Params.Assign(Value); }
    void SetTagH3Params(const TVHTagHeaderParams &Value) { FTagH3Params.Assign(Value); }
    void SetInternalMargins(const TVHInternalMargins &Value) { FInternalMargins.Assign(Value); }
    void SetTagLIParams(const TVHTagLIParams &Value) { FTagLIParams.Assign(Value); }
    void SetTagLI2Params(const TVHTagLIParams &Value) { FTagLI2Params.Assign(Value); }
    void SetBorder(const TVHBorder &Value) { FBorder.Assign(Value); }
    void SetTagSUBParams(const TVHTagSubSupParams &Value) { FTagSUBParams.Assign(Value); }
    void SetTagSUPParams(const TVHTagSubSupParams &Value) { FTagSUPParams.Assign(Value); }

    // Not owned; forgotten when the collection is freed. Stored without a repaint.
    TVwPngCollection *PngCollection() const { return FPngCollection; }
    void SetPngCollection(TVwPngCollection *Value) { FPngCollection = Value; }

    bool IsLinkHover() const { return FIsLinkHover; }
    int SelectedLinkID() const { return FSelectedLinkID; }
    // Const views of the label's own lists from the last layout.
    const TVHWordList &Words() const { return LWords; }
    const TVHLinkDataList &LinkData() const { return LLinkData; }
    // The cursor to return to when the mouse leaves a link.
    QCursor DefaultCursor() const { return FDefaultCursor; }

    // Enter and leave report the link's index into LinkData() and its data.
    TVHEvLink OnLinkEnter;
    TVHEvLink OnLinkLeave;
    // Click events add Handled, a flag the handler may set through the reference.
    TVHEvLinkClick OnLinkClick;
    TVHEvLinkClick OnLinkRightClick;

    // No layout between them; one when the outermost EndUpdate ends.
    void BeginUpdate();
    void EndUpdate();

    // Rebuilds the layout alone; RebuildAndRepaint also repaints.
    void RebuildLayout();
    void RebuildAndRepaint();
    // Static, so it needs only the list parameters and no label.
    static QString GetBulletText(const TVHTagLIParams &Params);
    QImage GetPngImage(int Index) const;
    // Null when the file does not exist or is no PNG.
    static QImage GetPngImageFromFile(const QString &FileName);
    // The font the label draws a layout font with: its point size at 96 pixels an inch.
    static QFont ToQFont(const TVHFont &Font);

    QSize sizeHint() const override;

  signals:
    // A left press and release inside the label.
    void clicked();

  protected:
    // Each mouse override feeds the hover and click state kept in the fields below.
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

  private:
    // Shared reaction of the label to a change in any of its settings objects.
    void ParamsChanged();
    void PaintContent(QPainter &Painter, const QRect &Area);
    void PaintWords(TCanvas &Canvas, QPainter &Painter);
    // Takes a pointer, so the position is optional.
    void CheckMouse(const QPoint *Pos);
    void EndHover();
    void Click();
    // Paired with the NoCursorChange flag.
    void SetCursorQuietly(const QCursor &Cursor);
    bool ManagedByLayout() const;
    void ApplyAutoSize();
    TVHLayoutSettings LayoutSettings() const;
    // Works with FBitmapWidth, the width the layout is given.
    int BitmapWidth() const;

    QString FAbout;
    // Word and link lists produced by the last layout; Words() and LinkData() expose them.
    TVHWordList LWords;
    TVHLinkDataList LLinkData;
    // Top and width of the drawing area used by the layout and painting.
    int FBitmapTop = 0;
    int FBitmapWidth = 0;
    QString FText;
    bool FAutoWidth = false;
    bool FAutoHeight = false;
    int FMaxWidth = 0;
    bool FAutoOpenLink = true;
    int FLines = 0;
    int FTextWidth = 0;
    int FTextHeight = 0;
    TVHStyleLinkProp FStyleLinkNormal{tslpNormal};
    TVHStyleLinkProp FStyleLinkHover{tslpHover};
    bool FIsLinkHover = false;
    // -1 while no link is selected.
    int FSelectedLinkID = -1;
    // Set while the label changes its own cursor.
    bool NoCursorChange = false;
    // The cursor DefaultCursor() returns to.
    QCursor FDefaultCursor;
    TVHTagHRParams FTagHRParams;
    TVHTagH1Params FTagH1Params;
    TVHTagH2Params FTagH2Params;
    TVHTagH3Params FTagH3Params;
    TVHVerticalAlignment FVerticalAlignment = vaTop;
    TVHInternalMargins FInternalMargins;
    int FExtraLineSpacing = 0;
    int FExtraWordSpacing = 0;
    TVHTagLI1Params FTagLIParams;
    TVHTagLI2Params FTagLI2Params;
    TVHBorder FBorder;
    TVHTagSubParams FTagSUBParams;
    TVHTagSupParams FTagSUPParams;
    // QPointer is what clears the pointer when the collection is destroyed.
    QPointer<TVwPngCollection> FPngCollection;
    QString FTagStr;
    // Background and text colours, clBtnFace and clWindowText by default.
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;

    // Depth of nested BeginUpdate calls; the layout waits until it returns to 0.
    int FUpdateCount = 0;
    // Flags around a rebuild, so that a rebuild requested during another one can be run again
    // afterwards.
    bool FInRebuild = false;
    bool FRebuildAgain = false;
    // Set on a left press and read on release, pairing the two for clicked().
    bool FLeftPressed = false;
};

} // namespace kelvara
