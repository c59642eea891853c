/*
 * Declares a collapsible container widget: a painted header with captions, a glyph and a flip
 * button sits above a separate body widget that holds the children. Nearly all state is plain
 * fields with getters, setters and defaults set in the class. The enums choose the header,
 * background and colour styles, the flip behaviour and the draw direction, and TNxMargins holds
 * the body's inner margins. Geometry helpers work in client coordinates, which are offset from
 * widget coordinates by BorderWidth on each side. The paint, mouse and enter/leave overrides plus
 * the read-only hot-tracking flags carry the mouse-dependent header state.
 */
#pragma once
// A container with a painted header that collapses to the header alone and expands again.
// The header shows a caption, an optional right caption, a glyph and an expand/collapse button
// (a triangle or a plus/minus box) in one of several styles, and can track the mouse.
//
// The children go into Body() (laid out by BodyLayout()): the widget less BorderWidth on every
// side, HeaderHeight on top and InnerMargins. The body is hidden while the panel is collapsed.
// The panel's height is fixed (setFixedHeight), so a column's layout stacks the panels; the
// owner sets the expanded height before anything collapses the panel.
#include "components/Canvas.h"
#include "components/Labels.h"
#include "foundation/Colors.h"
#include "foundation/Rects.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QShortcut;
class QVBoxLayout;

namespace kelvara
{

// A scoped enum, so its values are written qualified (TFlipBackgroundStyle::bsSolid, as in
// FBackgroundStyle's default); the other enums here are unscoped, so their values sit directly in
// kelvara.
enum class TFlipBackgroundStyle : std::uint8_t { bsSolid, bsVertGradient, bsTransparent };
enum TFlipKind : std::uint8_t { fkNone, fkButton, fkHeaderAndButton };
enum THeaderStyle : std::uint8_t {
    hsAuto,
    hsFadeAway,
    hsGradient,
    hsInverseGradient,
    hsOffice2007, // drawn as hsGradient
    hsSolid,
    hsTopGradient,
    hsTransparent,
    hsVista,      // drawn as hsGradient
    hsWindowsLive // drawn as hsGradient
};
enum TColorScheme : std::uint8_t {
    csDefault,
    csBlack,
    csBlue,
    csSilver,
    csBlue2010,
    csSilver2010,
    csBlack2010
};
enum TDrawDirection : std::uint8_t { diLeftToRight, diRightToLeft };

// Four signed offsets, all zero by default; the defaulted == compares them member by member, so
// two margins are equal only when all four match.
struct TNxMargins {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TNxMargins &) const = default;
};

class TQZNxFlipPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit TQZNxFlipPanel(QWidget *Parent = nullptr);
    // A panel with its caption (the main window's form).
    explicit TQZNxFlipPanel(const QString &Caption, QWidget *Parent = nullptr);
    ~TQZNxFlipPanel() override;

    // Both accessors return the stored pointers as they are; neither creates anything.
    QWidget *Body() const { return FBody; }
    QVBoxLayout *BodyLayout() const { return FBodyLayout; }

    // --- Flipping
    bool Expanded() const { return FExpanded; }
    // Nothing when unchanged or AllowFlip is off; else resizes, fires OnChange, and on
    // expanding collapses the AutoCollapse siblings.
    void SetExpanded(bool Value);
    // Flip goes through SetExpanded, so it obeys AllowFlip and gets the same resize, OnChange and
    // AutoCollapse handling as a direct call.
    void Flip() { SetExpanded(!FExpanded); }
    bool AllowFlip() const { return FAllowFlip; }
    // SetAllowFlip, SetAutoCollapse and SetFlipKind only assign the field; no repaint, resize or
    // notification follows.
    void SetAllowFlip(bool Value) { FAllowFlip = Value; }
    bool AutoCollapse() const { return FAutoCollapse; }
    void SetAutoCollapse(bool Value) { FAutoCollapse = Value; }
    TFlipKind FlipKind() const { return FFlipKind; }
    void SetFlipKind(TFlipKind Value) { FFlipKind = Value; }
    // The expanded height, remembered while collapsed.
    std::int32_t FullHeight() const { return FFullHeight; }
    // Stores only: unlike SetHeight, it leaves the widget's current height as it is.
    void SetFullHeight(std::int32_t Value) { FFullHeight = Value; }
    // Reads the live QWidget height, not FFullHeight, so the two can differ.
    std::int32_t Height() const { return height(); }
    // The panel's fixed height.
    void SetHeight(std::int32_t Value);
    // Receives the panel that changed; being a plain std::function, assigning it replaces any
    // earlier handler.
    std::function<void(TQZNxFlipPanel *Sender)> OnChange;

    // --- Captions
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    QString CaptionCollapsed() const { return FCaptionCollapsed; }
    void SetCaptionCollapsed(const QString &Value);
    QString RightCaption() const { return FRightCaption; }
    void SetRightCaption(const QString &Value);
    bool RightCaptionVisible() const { return FRightCaptionVisible; }
    void SetRightCaptionVisible(bool Value);
    TEllipsisPosition RightCaptionEllipsis() const { return FRightCaptionEllipsis; }
    void SetRightCaptionEllipsis(TEllipsisPosition Value);
    std::int32_t CaptionDeltaX() const { return FCaptionDeltaX; }
    void SetCaptionDeltaX(std::int32_t Value);
    std::int32_t CaptionDeltaY() const { return FCaptionDeltaY; }
    void SetCaptionDeltaY(std::int32_t Value);
    // Changing either font (not through ParentHeaderFont) turns ParentHeaderFont off.
    TFont &HeaderFont() { return FHeaderFont; }
    void SetHeaderFont(const TFont &Value) { FHeaderFont.Assign(Value); }
    TFont &RightCaptionFont() { return FRightCaptionFont; }
    void SetRightCaptionFont(const TFont &Value) { FRightCaptionFont.Assign(Value); }
    bool ParentHeaderFont() const { return FParentHeaderFont; }
    void SetParentHeaderFont(bool Value);

    // --- Header
    THeaderStyle HeaderStyle() const { return FHeaderStyle; }
    void SetHeaderStyle(THeaderStyle Value);
    std::int32_t HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(std::int32_t Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor Value);
    TColor HeaderHotColor() const { return FHeaderHotColor; }
    void SetHeaderHotColor(TColor Value);
    TColor HeaderHotColorTo() const { return FHeaderHotColorTo; }
    void SetHeaderHotColorTo(TColor Value);
    bool HeaderHotTrack() const { return FHeaderHotTrack; }
    void SetHeaderHotTrack(bool Value);
    TColor HeaderHotBorderColor() const { return FHeaderHotBorderColor; }
    void SetHeaderHotBorderColor(TColor Value);
    std::int32_t HeaderHotBorderSize() const { return FHeaderHotBorderSize; }
    void SetHeaderHotBorderSize(std::int32_t Value);
    std::int32_t HeaderTopGradientSize() const { return FHeaderTopGradientSize; }
    void SetHeaderTopGradientSize(std::int32_t Value);
    TColor HeaderExpandedBottomLineColor() const { return FHeaderExpandedBottomLineColor; }
    void SetHeaderExpandedBottomLineColor(TColor Value);
    bool AdaptiveColors() const { return FAdaptiveColors; }
    void SetAdaptiveColors(bool Value);
    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme Value);
    std::int32_t Indent() const { return FIndent; }
    void SetIndent(std::int32_t Value);
    TDrawDirection DrawDirection() const { return FDrawDirection; }
    void SetDrawDirection(TDrawDirection Value);

    // --- Button and glyph
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool TransparentButtons() const { return FTransparentButtons; }
    void SetTransparentButtons(bool Value);
    // Default 9 x 9 (null images): the panel's own plus and minus boxes.
    const QImage &ExpandGlyph() const { return FExpandGlyph; }
    void SetExpandGlyph(const QImage &Value);
    const QImage &CollapseGlyph() const { return FCollapseGlyph; }
    void SetCollapseGlyph(const QImage &Value);
    const QImage &Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &Value);
    bool ShowGlyph() const { return FShowGlyph; }
    void SetShowGlyph(bool Value);
    bool TransparentGlyph() const { return FTransparentGlyph; }
    void SetTransparentGlyph(bool Value);
    bool ToggleTriangle() const { return FToggleTriangle; }
    void SetToggleTriangle(bool Value);
    TColor ToggleTriangleColor() const { return FToggleTriangleColor; }
    void SetToggleTriangleColor(TColor Value);
    TColor ToggleTriangleHotColor() const { return FToggleTriangleHotColor; }
    void SetToggleTriangleHotColor(TColor Value);
    std::int32_t ToggleTriangleSize() const { return FToggleTriangleSize; }
    void SetToggleTriangleSize(std::int32_t Value);
    // The four toggle-triangle offsets have no getters; they are set together here, one X/Y pair
    // for the collapsed state and one for the expanded state.
    void SetToggleTriangleDeltas(std::int32_t CollapsedX, std::int32_t CollapsedY,
                                 std::int32_t ExpandedX, std::int32_t ExpandedY);

    // --- Body and border
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    TFlipBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(TFlipBackgroundStyle Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    std::int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(std::int32_t Value);
    const TNxMargins &InnerMargins() const { return FInnerMargins; }
    void SetInnerMargins(const TNxMargins &Value);

    // --- Hot tracking
    bool HotPainted() const { return FHotPainted; }
    // No setters exist for HotPainted, MouseInHeader or MouseInControl, so only the panel itself
    // changes them.
    bool MouseInHeader() const { return FMouseInHeader; }
    bool MouseInControl() const { return FMouseInControl; }

    // --- Geometry in client coordinates (the widget less BorderWidth on each side)
    std::int32_t ClientWidth() const { return width() - 2 * FBorderWidth; }
    std::int32_t ClientHeight() const { return height() - 2 * FBorderWidth; }
    TRect HeaderRect() const { return TRect{0, 0, ClientWidth(), FHeaderHeight}; }
    TRect ButtonRect() const;
    // Where the caption and the right caption are drawn.
    TRect CaptionRect() const;
    TRect RightCaptionRect() const;
    // The enclosing panel: the one whose body holds this one (or a panel as direct parent).
    static TQZNxFlipPanel *ParentFlipPanel(const QWidget *W);

    void RepaintHeader();
    void RefreshBody();

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    // Takes QEnterEvent, the Qt 6 signature of QWidget::enterEvent.
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

  private:
    void Init();
    void LayoutBody();
    void UpdateShortcut();
    void HeaderFontChanged();
    void ChangeEnclosingPanels(std::int32_t Delta);
    bool IsInHeader(QPoint WidgetPos) const;
    std::int32_t ButtonX() const;
    std::int32_t GlyphWidth() const;
    std::int32_t GlyphHeight() const;
    void DrawHeader(TCanvas &Canvas);
    void DrawBackground(TCanvas &Canvas);
    void DrawBorder(TCanvas &Canvas);
    void DrawFlipButton(TCanvas &Canvas, std::int32_t X, std::int32_t Y);
    void DrawGradient(TCanvas &Canvas, const TRect &R, TColor From, TColor To, bool Vertical);
    template <typename T> void Store(T &Field, T Value);
    template <typename T> void StoreHeader(T &Field, T Value);

    // All three start null until the panel sets them.
    QWidget *FBody = nullptr;
    QVBoxLayout *FBodyLayout = nullptr;
    QShortcut *FShortcut = nullptr;

    // With these defaults a new panel is expanded, flippable from header and button
    // (fkHeaderAndButton), has an 18-pixel solid header, FullHeight 200, no border and zero inner
    // margins.
    bool FAdaptiveColors = true, FAllowFlip = true, FAutoCollapse = false;
    TColor FBackgroundColor = clBtnFace;
    TFlipBackgroundStyle FBackgroundStyle = TFlipBackgroundStyle::bsSolid;
    TColor FBorderColor = 0x000000;
    std::int32_t FBorderWidth = 0;
    QString FCaption, FCaptionCollapsed;
    QImage FCollapseGlyph, FExpandGlyph, FGlyph;
    TColorScheme FColorScheme = csDefault;
    TColor FColor = clWindow;
    TDrawDirection FDrawDirection = diLeftToRight;
    bool FExpanded = true, FExpanding = false;
    TFlipKind FFlipKind = fkHeaderAndButton;
    std::int32_t FFullHeight = 200;
    TColor FHeaderColor = GrayColor(192), FHeaderColorTo = GrayColor(128);
    TFont FHeaderFont;
    bool FHeaderFontUpdating = false;
    std::int32_t FHeaderHeight = 18;
    THeaderStyle FHeaderStyle = hsSolid;
    std::int32_t FIndent = 4;
    TNxMargins FInnerMargins;
    bool FMouseDown = false;
    std::int32_t FOldX = 0, FOldY = 0;
    bool FParentHeaderFont = true, FShowButtons = true, FShowGlyph = true;
    bool FTransparentButtons = false, FTransparentGlyph = false;
    TColor FHeaderHotColor = GrayColor(178), FHeaderHotColorTo = GrayColor(158);
    bool FHeaderHotTrack = false;
    TColor FHeaderHotBorderColor = GrayColor(128);
    std::int32_t FHeaderHotBorderSize = 1, FHeaderTopGradientSize = 4;
    std::int32_t FCaptionDeltaY = 0, FCaptionDeltaX = 0;
    bool FToggleTriangle = true;
    TColor FToggleTriangleColor = GrayColor(68), FToggleTriangleHotColor = RGBToColor(0, 114, 198);
    std::int32_t FToggleTriangleCollapsedDeltaY = 0, FToggleTriangleExpandedDeltaY = 0,
                 FToggleTriangleSize = 9, FToggleTriangleCollapsedDeltaX = 0,
                 FToggleTriangleExpandedDeltaX = 0;
    QString FRightCaption;
    bool FRightCaptionVisible = true;
    TFont FRightCaptionFont;
    TEllipsisPosition FRightCaptionEllipsis = epEndEllipsis;
    TColor FHeaderExpandedBottomLineColor = clNone;
    bool FHotPainted = false, FMouseInHeader = false, FMouseInControl = false;
};

} // namespace kelvara
