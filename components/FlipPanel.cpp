/*
 * A collapsible panel with a painted header. Clicking the button or the header (as FlipKind says),
 * or pressing the caption's mnemonic, flips the panel between expanded and collapsed. Child
 * controls live in a body widget laid out below the header, inside the border and the inner
 * margins. Collapsing remembers the full height, shrinks the panel to the header plus the top
 * margin, hides the body and moves every enclosing flip panel by the same amount. Setters store a
 * value and repaint either the whole panel or only the header strip. paintEvent draws the border,
 * then, in client coordinates, the header, focus frame, background, button, glyph and captions.
 */
#include "components/FlipPanel.h"

#include "foundation/Math.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvara
{

namespace
{

// Our colour scheme: one light-grey row for every scheme, since the desktop's visual themes
// are never asked for. Border (item 2) and header (item 18).
struct TSchemeColors {
    TColor Border;
    TColor Header;
};
// Only Border is read in this file, by DrawBorder when AdaptiveColors is on.
constexpr TSchemeColors SchemeColors = {GrayColor(0xA0), GrayColor(0xE5)};

// This size stands in for the glyph size whenever no expand glyph is set.
constexpr std::int32_t DefaultGlyphSize = 9; // the panel's own plus and minus boxes

QString ShownCaptionText(const QString &Caption, const QString &Collapsed, bool Expanded)
{
    // The collapsed caption replaces the caption only while collapsed, and only when it is not
    // empty.
    return !Expanded && !Collapsed.isEmpty() ? Collapsed : Caption;
}

// The text as drawn with "&" marking the accelerator: "&&" is "&", a lone "&" disappears.
QString WithoutMnemonic(const QString &Text)
{
    // Example: "&Save && Exit" becomes "Save & Exit". A trailing lone "&" is dropped because
    // nothing follows it.
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'&' && i + 1 < Text.size())
            ++i;
        else if (Text[i] == u'&')
            continue;
        out += Text[i];
    }
    return out;
}

} // namespace

TQZNxFlipPanel::TQZNxFlipPanel(QWidget *Parent) : QWidget(Parent)
{
    Init();
}

TQZNxFlipPanel::TQZNxFlipPanel(const QString &Caption, QWidget *Parent) : QWidget(Parent)
{
    Init();
    // The caption is set after Init, so the mnemonic shortcut already exists when UpdateShortcut
    // runs.
    SetCaption(Caption);
}

TQZNxFlipPanel::~TQZNxFlipPanel() = default;

void TQZNxFlipPanel::Init()
{
    setMouseTracking(true); // hot tracking reads the moves
    FBody = new QWidget(this);
    FBody->setObjectName(QStringLiteral("FlipPanelBody"));
    FBodyLayout = new QVBoxLayout(FBody);
    FBodyLayout->setContentsMargins(0, 0, 0, 0);
    // The shortcut works anywhere in the panel's window, and activating it flips the panel like a
    // click does.
    FShortcut = new QShortcut(this);
    FShortcut->setContext(Qt::WindowShortcut);
    connect(FShortcut, &QShortcut::activated, this, [this] { Flip(); });
    // Both fonts start as the widget's font. Their OnChange handlers are attached afterwards, so
    // this first copy does not switch ParentHeaderFont off.
    FHeaderFontUpdating = true;
    FHeaderFont.SetFont(font());
    FRightCaptionFont.SetFont(font());
    FHeaderFontUpdating = false;
    FHeaderFont.OnChange = [this](TPersistent *) { HeaderFontChanged(); };
    FRightCaptionFont.OnChange = [this](TPersistent *) { HeaderFontChanged(); };
    // LayoutBody places the body for the initial 200 x 200 size.
    resize(200, 200);
    LayoutBody();
}

template <typename T> void TQZNxFlipPanel::Store(T &Field, T Value)
{
    // An equal value is ignored; a new one repaints the whole panel, while StoreHeader below
    // repaints only the header strip.
    if (Field == Value)
        return;
    Field = Value;
    update();
}

template <typename T> void TQZNxFlipPanel::StoreHeader(T &Field, T Value)
{
    if (Field == Value)
        return;
    Field = Value;
    RepaintHeader();
}

// --- Flipping -------------------------------------------------------------------------------

TQZNxFlipPanel *TQZNxFlipPanel::ParentFlipPanel(const QWidget *W)
{
    // Children placed in a panel have the body as their parent, so the search also looks one level
    // higher and accepts that panel only if p really is its body. Any other parent gives nullptr.
    QWidget *p = W ? W->parentWidget() : nullptr;
    if (!p)
        return nullptr;
    if (auto *panel = qobject_cast<TQZNxFlipPanel *>(p))
        return panel;
    auto *panel = qobject_cast<TQZNxFlipPanel *>(p->parentWidget());
    return panel && panel->Body() == p ? panel : nullptr;
}

void TQZNxFlipPanel::SetHeight(std::int32_t Value)
{
    // A fixed height pins the panel's size against layouts, and a negative value becomes 0.
    setFixedHeight(std::max(Value, 0));
}

void TQZNxFlipPanel::ChangeEnclosingPanels(std::int32_t Delta)
{
    // The panel walks up the whole chain, so each enclosing panel grows or shrinks by the same
    // Delta. Example: an inner panel collapsing from 300 to 25 passes -275, and an outer panel of
    // 500 becomes 225.
    for (TQZNxFlipPanel *p = ParentFlipPanel(this); p; p = ParentFlipPanel(p))
        p->SetHeight(p->Height() + Delta);
}

void TQZNxFlipPanel::SetExpanded(bool Value)
{
    // With AllowFlip off, every change is refused, including calls from code.
    if (Value == FExpanded || !FAllowFlip)
        return;
    FExpanding = true;
    // Example: a header of 22 and a top margin of 3 give a collapsed height of 25. Collapsing from
    // 200 stores FFullHeight = 200, sets the height to 25 and passes -175 to the enclosing panels.
    const std::int32_t collapsedHeight = FHeaderHeight + FInnerMargins.Top;
    if (Value) {
        ChangeEnclosingPanels(FFullHeight - Height());
        SetHeight(FFullHeight);
    } else {
        // The stored height is at least the collapsed height, so expanding later never shrinks the
        // panel.
        FFullHeight = std::max(Height(), collapsedHeight);
        SetHeight(collapsedHeight);
        ChangeEnclosingPanels(Height() - FFullHeight);
    }
    FExpanded = Value;
    // Hidden while collapsed, so Tab never reaches controls nobody can see.
    FBody->setVisible(Value);
    if (OnChange)
        OnChange(this);
    const TRect b = ButtonRect();
    // ButtonRect is in client coordinates, so the border width is added to get widget coordinates.
    update(QRect(b.Left + FBorderWidth, b.Top + FBorderWidth, RectWidth(b), RectHeight(b)));
    update();
    if (Value) {
        // Expanding collapses every other flip panel under the same parent. Collapsing never
        // triggers this loop, so the siblings' calls cannot come back here.
        if (FAutoCollapse && parentWidget()) {
            for (QObject *o : parentWidget()->children()) {
                auto *sibling = qobject_cast<TQZNxFlipPanel *>(o);
                if (sibling && sibling != this)
                    sibling->SetExpanded(false);
            }
        }
        // The body's height depends on the panel's new height, so it is laid out again.
        LayoutBody();
    }
    FExpanding = false;
}

void TQZNxFlipPanel::LayoutBody()
{
    const std::int32_t bw = FBorderWidth;
    const TNxMargins &m = FInnerMargins;
    // Example: a 200 x 200 panel with border 1, header 22 and margins of 2 places the body at (3,
    // 25) with size 194 x 172. Sizes never go below 0.
    FBody->setGeometry(bw + m.Left, bw + FHeaderHeight + m.Top,
                       std::max(0, width() - 2 * bw - m.Left - m.Right),
                       std::max(0, height() - 2 * bw - FHeaderHeight - m.Top - m.Bottom));
}

void TQZNxFlipPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    LayoutBody();
    // A vertical gradient stretches over the body's height, so a resize must repaint all of it.
    if (FBackgroundStyle == TFlipBackgroundStyle::bsVertGradient)
        RefreshBody();
}

// --- Captions and fonts ---------------------------------------------------------------------

void TQZNxFlipPanel::UpdateShortcut()
{
    // Example: "&Options" gives Alt+O. A caption without a mnemonic gives an empty key, and the
    // shortcut is then disabled.
    const QKeySequence key = QKeySequence::mnemonic(FCaption);
    FShortcut->setKey(key);
    FShortcut->setEnabled(!key.isEmpty());
}

void TQZNxFlipPanel::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    UpdateShortcut();
    update();
}

void TQZNxFlipPanel::SetCaptionCollapsed(const QString &Value)
{
    if (FCaptionCollapsed == Value)
        return;
    FCaptionCollapsed = Value;
    // The collapsed caption is visible only while collapsed, so an expanded panel has nothing to
    // repaint.
    if (!FExpanded)
        update();
}

void TQZNxFlipPanel::SetRightCaption(const QString &Value)
{
    StoreHeader(FRightCaption, Value);
}
void TQZNxFlipPanel::SetRightCaptionVisible(bool Value)
{
    StoreHeader(FRightCaptionVisible, Value);
}
void TQZNxFlipPanel::SetRightCaptionEllipsis(TEllipsisPosition Value)
{
    StoreHeader(FRightCaptionEllipsis, Value);
}
void TQZNxFlipPanel::SetCaptionDeltaX(std::int32_t Value)
{
    StoreHeader(FCaptionDeltaX, Value);
}
void TQZNxFlipPanel::SetCaptionDeltaY(std::int32_t Value)
{
    StoreHeader(FCaptionDeltaY, Value);
}

void TQZNxFlipPanel::HeaderFontChanged()
{
    // The guard skips the copies the panel makes itself. A change from anyone else to either font,
    // including the right caption font, stops the header from following the widget's font.
    if (FHeaderFontUpdating)
        return;
    FParentHeaderFont = false;
    update();
}

void TQZNxFlipPanel::SetParentHeaderFont(bool Value)
{
    if (FParentHeaderFont == Value)
        return;
    FParentHeaderFont = Value;
    if (Value) {
        // The guard keeps this copy from switching ParentHeaderFont straight back off.
        FHeaderFontUpdating = true;
        FHeaderFont.SetFont(font());
        FHeaderFontUpdating = false;
    }
    update();
}

void TQZNxFlipPanel::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // The header font follows the widget's font only while ParentHeaderFont is on.
    if (Event->type() == QEvent::FontChange && FParentHeaderFont) {
        FHeaderFontUpdating = true;
        FHeaderFont.SetFont(font());
        FHeaderFontUpdating = false;
        update();
    }
}

// --- Header, button and body settings -------------------------------------------------------

void TQZNxFlipPanel::SetHeaderStyle(THeaderStyle Value)
{
    StoreHeader(FHeaderStyle, Value);
}
void TQZNxFlipPanel::SetHeaderHeight(std::int32_t Value)
{
    if (FHeaderHeight == Value)
        return;
    FHeaderHeight = Value;
    // The body sits below the header, so a new header height moves it.
    LayoutBody();
    update();
}
void TQZNxFlipPanel::SetHeaderColor(TColor Value)
{
    StoreHeader(FHeaderColor, Value);
}
void TQZNxFlipPanel::SetHeaderColorTo(TColor Value)
{
    StoreHeader(FHeaderColorTo, Value);
}
void TQZNxFlipPanel::SetHeaderHotColor(TColor Value)
{
    StoreHeader(FHeaderHotColor, Value);
}
void TQZNxFlipPanel::SetHeaderHotColorTo(TColor Value)
{
    StoreHeader(FHeaderHotColorTo, Value);
}
void TQZNxFlipPanel::SetHeaderHotTrack(bool Value)
{
    StoreHeader(FHeaderHotTrack, Value);
}
void TQZNxFlipPanel::SetHeaderHotBorderColor(TColor Value)
{
    StoreHeader(FHeaderHotBorderColor, Value);
}
void TQZNxFlipPanel::SetHeaderHotBorderSize(std::int32_t Value)
{
    StoreHeader(FHeaderHotBorderSize, Value);
}
void TQZNxFlipPanel::SetHeaderTopGradientSize(std::int32_t Value)
{
    StoreHeader(FHeaderTopGradientSize, Value);
}
void TQZNxFlipPanel::SetHeaderExpandedBottomLineColor(TColor Value)
{
    StoreHeader(FHeaderExpandedBottomLineColor, Value);
}
void TQZNxFlipPanel::SetAdaptiveColors(bool Value)
{
    Store(FAdaptiveColors, Value);
}
void TQZNxFlipPanel::SetColorScheme(TColorScheme Value)
{
    Store(FColorScheme, Value);
}
void TQZNxFlipPanel::SetIndent(std::int32_t Value)
{
    Store(FIndent, Value);
}
void TQZNxFlipPanel::SetDrawDirection(TDrawDirection Value)
{
    Store(FDrawDirection, Value);
}
void TQZNxFlipPanel::SetShowButtons(bool Value)
{
    Store(FShowButtons, Value);
}
void TQZNxFlipPanel::SetTransparentButtons(bool Value)
{
    Store(FTransparentButtons, Value);
}
void TQZNxFlipPanel::SetExpandGlyph(const QImage &Value)
{
    FExpandGlyph = Value;
    RepaintHeader();
}
void TQZNxFlipPanel::SetCollapseGlyph(const QImage &Value)
{
    FCollapseGlyph = Value;
    update();
}
void TQZNxFlipPanel::SetGlyph(const QImage &Value)
{
    FGlyph = Value;
    update();
}
void TQZNxFlipPanel::SetShowGlyph(bool Value)
{
    Store(FShowGlyph, Value);
}
void TQZNxFlipPanel::SetTransparentGlyph(bool Value)
{
    FTransparentGlyph = Value;
    update();
}
void TQZNxFlipPanel::SetToggleTriangle(bool Value)
{
    StoreHeader(FToggleTriangle, Value);
}
void TQZNxFlipPanel::SetToggleTriangleColor(TColor Value)
{
    StoreHeader(FToggleTriangleColor, Value);
}
void TQZNxFlipPanel::SetToggleTriangleHotColor(TColor Value)
{
    StoreHeader(FToggleTriangleHotColor, Value);
}
void TQZNxFlipPanel::SetToggleTriangleSize(std::int32_t Value)
{
    StoreHeader(FToggleTriangleSize, Value);
}
void TQZNxFlipPanel::SetToggleTriangleDeltas(std::int32_t CollapsedX, std::int32_t CollapsedY,
                                             std::int32_t ExpandedX, std::int32_t ExpandedY)
{
    FToggleTriangleCollapsedDeltaX = CollapsedX;
    FToggleTriangleCollapsedDeltaY = CollapsedY;
    FToggleTriangleExpandedDeltaX = ExpandedX;
    FToggleTriangleExpandedDeltaY = ExpandedY;
    RepaintHeader();
}
void TQZNxFlipPanel::SetColor(TColor Value)
{
    Store(FColor, Value);
}
void TQZNxFlipPanel::SetBackgroundColor(TColor Value)
{
    Store(FBackgroundColor, Value);
}
void TQZNxFlipPanel::SetBackgroundStyle(TFlipBackgroundStyle Value)
{
    Store(FBackgroundStyle, Value);
}
void TQZNxFlipPanel::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    update();
}
void TQZNxFlipPanel::SetBorderWidth(std::int32_t Value)
{
    // A negative width is stored as 0, and the equality test compares against that clamped value.
    if (FBorderWidth == std::max(Value, 0))
        return;
    FBorderWidth = std::max(Value, 0);
    LayoutBody();
    update();
}
void TQZNxFlipPanel::SetInnerMargins(const TNxMargins &Value)
{
    if (FInnerMargins == Value)
        return;
    FInnerMargins = Value;
    LayoutBody();
    update();
}

void TQZNxFlipPanel::RepaintHeader()
{
    // The header strip begins inside the border, so this rectangle is in widget coordinates.
    update(QRect(FBorderWidth, FBorderWidth, ClientWidth(), FHeaderHeight));
}

void TQZNxFlipPanel::RefreshBody()
{
    update(QRect(FBorderWidth, FBorderWidth + FHeaderHeight, ClientWidth(),
                 ClientHeight() - FHeaderHeight));
}

// --- Geometry -------------------------------------------------------------------------------

std::int32_t TQZNxFlipPanel::GlyphWidth() const
{
    return FExpandGlyph.isNull() ? DefaultGlyphSize : FExpandGlyph.width();
}

std::int32_t TQZNxFlipPanel::GlyphHeight() const
{
    return FExpandGlyph.isNull() ? DefaultGlyphSize : FExpandGlyph.height();
}

std::int32_t TQZNxFlipPanel::ButtonX() const
{
    // Example: a client width of 198 with the 9-pixel default glyph puts a right-to-left button at
    // x = 185.
    return FDrawDirection == diLeftToRight ? FIndent : ClientWidth() - GlyphWidth() - 4;
}

TRect TQZNxFlipPanel::ButtonRect() const
{
    // The desktop's visual themes are never used: the box is always 9 x 9.
    const std::int32_t x = ButtonX();
    // Example: a header of 22 gives top = 6, so the box spans rows 6 to 15.
    const std::int32_t top = FHeaderHeight / 2 - 5;
    return TRect{x, top, x + 9, top + 9};
}

TRect TQZNxFlipPanel::CaptionRect() const
{
    // Left to right with buttons shown, the caption starts 4 pixels after the button: an indent of
    // 4 and a 9-pixel glyph give x = 17. Right to left, a shown glyph pushes it a further glyph
    // width plus 2.
    std::int32_t x = FIndent;
    if (FShowButtons && FDrawDirection == diLeftToRight)
        x = FIndent + GlyphWidth() + 4;
    if (!FGlyph.isNull() && FShowGlyph && FDrawDirection == diRightToLeft)
        x += FGlyph.width() + 2;
    TRect c{x + FCaptionDeltaX, FCaptionDeltaY, ClientWidth(), FHeaderHeight};
    if (FBorderWidth > 0)
        --c.Bottom;
    return c;
}

TRect TQZNxFlipPanel::RightCaptionRect() const
{
    TRect r = CaptionRect();
    const QString text = WithoutMnemonic(ShownCaptionText(FCaption, FCaptionCollapsed, FExpanded));
    // The right caption starts 8 pixels after the caption as actually drawn: the width is measured
    // without the mnemonic "&" and in the header font that paints the caption.
    r.Left += QFontMetrics(FHeaderFont.Font()).horizontalAdvance(text) + 8;
    r.Right -= 4;
    return r;
}

bool TQZNxFlipPanel::IsInHeader(QPoint WidgetPos) const
{
    // The point is moved into client coordinates, where HeaderRect lies.
    const TPoint p{WidgetPos.x() - FBorderWidth, WidgetPos.y() - FBorderWidth};
    return PointInRect(p, HeaderRect(), false);
}

// --- Mouse ----------------------------------------------------------------------------------

void TQZNxFlipPanel::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    FMouseDown = true;
    FOldX = Event->position().toPoint().x();
    FOldY = Event->position().toPoint().y();
    // Accepting the press keeps it from reaching the parent, so this panel also receives the
    // release.
    Event->accept();
}

void TQZNxFlipPanel::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    FMouseDown = false;
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint w = Event->position().toPoint();
    const TPoint p{w.x() - FBorderWidth, w.y() - FBorderWidth};
    bool flip = false;
    // fkButton needs the buttons shown and a hit inside the box; fkHeaderAndButton accepts the
    // whole header. Any other kind never flips on a click.
    if (FFlipKind == fkButton)
        flip = FShowButtons && PointInRect(p, ButtonRect(), false);
    else if (FFlipKind == fkHeaderAndButton)
        flip = PointInRect(p, HeaderRect(), false);
    if (flip)
        SetExpanded(!FExpanded);
}

void TQZNxFlipPanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    FMouseInControl = true;
    FMouseInHeader = IsInHeader(Event->position().toPoint());
}

void TQZNxFlipPanel::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    FMouseInHeader = IsInHeader(Event->position().toPoint());
    // The header repaints only when the hot state differs from what DrawHeader last painted, not
    // on every move.
    if (FMouseInHeader != FHotPainted)
        RepaintHeader();
}

void TQZNxFlipPanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    FMouseInControl = false;
    FMouseInHeader = false;
    if (FHotPainted)
        RepaintHeader();
}

// --- Painting -------------------------------------------------------------------------------

void TQZNxFlipPanel::DrawGradient(TCanvas &Canvas, const TRect &R, TColor From, TColor To,
                                  bool Vertical)
{
    // Band i of n: (1 - t) x From + t x To per channel, t = i / n, rounded.
    const std::int32_t n = Vertical ? RectHeight(R) : RectWidth(R);
    // Example: black to white over 4 bands gives 0, 64, 128 and 191. At i = 2 the exact 127.5
    // rounds to the even 128, and the last band stops short of To.
    if (RectWidth(R) <= 0 || RectHeight(R) <= 0)
        return;
    int r0, g0, b0, r1, g1, b1;
    ColorToRGBInts(ColorToRGB(From), r0, g0, b0);
    ColorToRGBInts(ColorToRGB(To), r1, g1, b1);
    auto mix = [n](int a, int b, int i) {
        return std::uint8_t(RoundHalfEven(a + double(b - a) * i / n));
    };
    Canvas.Brush().SetStyle(bsSolid);
    for (std::int32_t i = 0; i < n; ++i) {
        Canvas.Brush().SetColor(RGBToColor(mix(r0, r1, i), mix(g0, g1, i), mix(b0, b1, i)));
        Canvas.FillRect(Vertical ? TRect{R.Left, R.Top + i, R.Right, R.Top + i + 1}
                                 : TRect{R.Left + i, R.Top, R.Left + i + 1, R.Bottom});
    }
}

void TQZNxFlipPanel::DrawHeader(TCanvas &Canvas)
{
    const TRect h = HeaderRect();
    // Hot painting needs the mouse in the header, inside the control, and HotTrack on. The result
    // is recorded in FHotPainted for mouseMoveEvent.
    const bool hot = FMouseInHeader && FMouseInControl && FHeaderHotTrack;
    const TColor from = hot ? FHeaderHotColor : FHeaderColor;
    const TColor to = hot ? FHeaderHotColorTo : FHeaderColorTo;
    FHotPainted = hot;
    TColor brush = FHeaderColor;
    // The adaptive colour applies only to hsAuto: a nested panel uses its own Color, and any other
    // panel uses clBtnFace.
    if (FAdaptiveColors)
        brush = ParentFlipPanel(this) ? FColor : clBtnFace; // no visual themes
    Canvas.Brush().SetStyle(bsSolid);
    switch (FHeaderStyle) {
    case hsAuto:
        Canvas.Brush().SetColor(brush);
        Canvas.FillRect(h);
        break;
    case hsFadeAway:
        // Fade-away runs horizontally from the To colour to the From colour.
        DrawGradient(Canvas, h, to, from, false);
        break;
    case hsGradient:
    case hsOffice2007:
    case hsVista:
    case hsWindowsLive:
        DrawGradient(Canvas, h, from, to, true);
        break;
    case hsInverseGradient:
        DrawGradient(Canvas, h, to, from, true);
        break;
    case hsSolid:
        Canvas.Brush().SetColor(from);
        Canvas.FillRect(h);
        break;
    case hsTopGradient: {
        const std::int32_t size = std::max(0, FHeaderTopGradientSize);
        DrawGradient(Canvas, TRect{h.Left, h.Top, h.Right, h.Top + size}, from, to, true);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(to);
        // This fill reaches the bottom of the client area; DrawBackground later paints over the
        // body part unless the background is transparent.
        Canvas.FillRect(TRect{h.Left, h.Top + size, h.Right, ClientHeight()});
        break;
    }
    case hsTransparent:
        break; // a child shows its parent where it does not paint
    }
    if (FExpanded && FHeaderExpandedBottomLineColor != clNone) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetColor(FHeaderExpandedBottomLineColor);
        Canvas.MoveTo(h.Left, h.Bottom - 1);
        Canvas.LineTo(h.Right, h.Bottom - 1);
    }
    if (hot && FHeaderHotBorderSize > 0) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetWidth(FHeaderHotBorderSize);
        Canvas.Pen().SetColor(FHeaderHotBorderColor);
        Canvas.Brush().SetStyle(bsClear);
        TRect r = h;
        // While collapsed, the hot frame's bottom is raised by twice the border width.
        if (!FExpanded)
            r.Bottom -= 2 * FBorderWidth;
        Canvas.Rectangle(r);
        Canvas.Pen().SetWidth(1);
    }
}

void TQZNxFlipPanel::DrawBackground(TCanvas &Canvas)
{
    // The background starts below the header, in client coordinates.
    const TRect b{0, FHeaderHeight, ClientWidth(), ClientHeight()};
    switch (FBackgroundStyle) {
    case TFlipBackgroundStyle::bsSolid:
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(FColor);
        Canvas.FillRect(b);
        break;
    case TFlipBackgroundStyle::bsVertGradient:
        DrawGradient(Canvas, b, FColor, FBackgroundColor, true);
        break;
    case TFlipBackgroundStyle::bsTransparent:
        break;
    }
}

void TQZNxFlipPanel::DrawBorder(TCanvas &Canvas)
{
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(FAdaptiveColors ? SchemeColors.Border : FBorderColor);
    Canvas.Brush().SetStyle(bsClear);
    // Each pass draws one nested 1-pixel rectangle, one for each pixel of border width.
    for (std::int32_t i = 0; i < FBorderWidth; ++i)
        Canvas.Rectangle(i, i, width() - i, height() - i);
}

void TQZNxFlipPanel::DrawFlipButton(TCanvas &Canvas, std::int32_t X, std::int32_t Y)
{
    if (FToggleTriangle) {
        // The triangle's hot colour depends only on the mouse being in the header, not on
        // HeaderHotTrack.
        const TColor fill =
            FMouseInControl && FMouseInHeader ? FToggleTriangleHotColor : FToggleTriangleColor;
        const std::int32_t s = FToggleTriangleSize;
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(fill);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetColor(fill);
        if (FExpanded) {
            X += FToggleTriangleExpandedDeltaX;
            Y += FToggleTriangleExpandedDeltaY;
            Canvas.Pen().SetStyle(psSolid);
            Canvas.Polygon({{X, Y + s - 1}, {X + s - 1, Y + s - 1}, {X + s - 1, Y}});
        } else {
            X += FToggleTriangleCollapsedDeltaX;
            // Example: with s = 8, the collapsed triangle points right through (X, Y), (X + 6, Y +
            // 6) and (X, Y + 12), after Y moves up by s / 2 - 1. It is drawn with no outline.
            Y += FToggleTriangleCollapsedDeltaY - s / 2 + 1;
            Canvas.Pen().SetStyle(psClear);
            Canvas.Polygon({{X, Y}, {X + s - 2, Y + s - 2}, {X, Y + 2 * s - 4}});
            Canvas.Pen().SetStyle(psSolid);
        }
        return;
    }
    // Without visual themes: the plus/minus box.
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(clGrayText);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(X, Y, X + 9, Y + 9);
    Canvas.Pen().SetColor(0x000000);
    Canvas.MoveTo(X + 2, Y + 4);
    Canvas.LineTo(X + 7, Y + 4);
    // The horizontal bar is always drawn; the vertical bar is added only while collapsed, turning
    // the minus into a plus.
    if (!FExpanded) {
        Canvas.MoveTo(X + 4, Y + 2);
        Canvas.LineTo(X + 4, Y + 7);
    }
}

void TQZNxFlipPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TCanvas canvas(painter);
    // The border is drawn in widget coordinates, before the painter is translated.
    DrawBorder(canvas);
    // The header's coordinates are client coordinates, inside the border.
    painter.translate(FBorderWidth, FBorderWidth);
    // Drawing is clipped to the client area, so nothing later can cover the border.
    TCanvasClip clip(canvas, TRect{0, 0, ClientWidth(), ClientHeight()});

    canvas.Font().SetFont(font());
    DrawHeader(canvas);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(0, 0, ClientWidth(), FHeaderHeight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    DrawBackground(canvas);

    // The button and the caption use the header font; the widget font set above serves only the
    // header fill.
    canvas.Font().Assign(FHeaderFont);
    if (FShowButtons)
        DrawFlipButton(canvas, ButtonX(), FHeaderHeight / 2 - 5 + FCaptionDeltaY);
    if (!FGlyph.isNull() && FShowGlyph) {
        // Left to right, the glyph sits at the right edge; right to left, it sits just left of the
        // caption, with the caption's x offset taken out.
        const std::int32_t gx = FDrawDirection == diLeftToRight
                                    ? ClientWidth() - FGlyph.width() - 2
                                    : CaptionRect().Left - FCaptionDeltaX - FGlyph.width() - 2;
        canvas.Draw(gx, FHeaderHeight / 2 - FGlyph.height() / 2, FGlyph,
                    FGlyph.hasAlphaChannel() || FTransparentGlyph);
    }

    TRect c = CaptionRect();
    canvas.Brush().SetStyle(bsClear);
    // Without DT_NOPREFIX the caption's "&" marks the accelerator, while the right caption below
    // shows "&" literally.
    canvas.DrawText(ShownCaptionText(FCaption, FCaptionCollapsed, FExpanded), c,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

    if (FRightCaptionVisible && !FRightCaption.isEmpty()) {
        TRect r = RightCaptionRect();
        canvas.Font().Assign(FRightCaptionFont);
        canvas.Brush().SetStyle(bsClear);
        QString text = FRightCaption;
        // The right caption is elided to the rectangle's width in its own font: path ellipsis cuts
        // in the middle, any other style cuts at the end.
        if (FRightCaptionEllipsis != epNone && RectWidth(r) > 0) {
            const Qt::TextElideMode mode =
                FRightCaptionEllipsis == epPathEllipsis ? Qt::ElideMiddle : Qt::ElideRight;
            text = QFontMetrics(FRightCaptionFont.Font()).elidedText(text, mode, RectWidth(r));
        }
        if (RectWidth(r) > 0)
            canvas.DrawText(text, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

} // namespace kelvara
