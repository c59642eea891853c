/*
 * Runs the hyperlink label's state fonts and click handling. Init copies the widget font into all
 * five TFont objects and sets their defaults. ShowFont is the one place that applies a TFont to
 * the widget: it records the font in FShown and sets the font and the window-text colour. Enter,
 * leave, SetEnabled and SetVisited pick the font from FEnabled and FVisited, and a left press
 * followed by a left release inside the label calls Click.
 */
#include "components/LinkLabel.h"

#include "platform/Shell.h"

#include <QAction>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>

namespace kelvara
{

namespace
{

constexpr TColor clBlue = 0xFF0000; // $00BBGGRR
constexpr TColor clPurple = 0x800080;

} // namespace

TQzpLinkLabel::TQzpLinkLabel(QWidget *Parent) : TQzpLabel(Parent)
{
    Init();
}

TQzpLinkLabel::TQzpLinkLabel(const QString &Caption, QWidget *Parent) : TQzpLabel(Caption, Parent)
{
    Init();
}

TQzpLinkLabel::~TQzpLinkLabel() = default;

void TQzpLinkLabel::Init()
{
    const QFont base = font();
    for (TFont *f :
         {&FFontNormal, &FFontHot, &FFontDisabled, &FFontVisitedNormal, &FFontVisitedHot})
        f->SetFont(base);
    FFontNormal.SetColor(clBlue);
    FFontHot.SetColor(clBlue);
    FFontHot.SetStyle(fsUnderline);
    FFontDisabled.SetColor(clBtnShadow);
    FFontDisabled.SetStyle(fsUnderline);
    FFontVisitedNormal.SetColor(clPurple);
    FFontVisitedNormal.SetStyle(FFontNormal.Style());
    FFontVisitedHot.SetColor(FFontVisitedNormal.Color());
    FFontVisitedHot.SetStyle(FFontHot.Style());
    ShowFont(FFontNormal);
    // Only these two fonts react to changes at once; changes to the hot or disabled font show on
    // the next enter, leave or state change.
    FFontNormal.OnChange = [this](TPersistent *) {
        if (FEnabled)
            ShowFont(FVisited ? FFontVisitedNormal : FFontNormal);
    };
    FFontVisitedNormal.OnChange = [this](TPersistent *) {
        if (FEnabled && FVisited)
            ShowFont(FFontVisitedNormal);
    };
    // The hot cursor is set for the whole label at the start, since the label begins enabled.
    setCursor(FCursorHot);
}

void TQzpLinkLabel::ShowFont(const TFont &Font)
{
    // FShown always points at one of this object's own font fields.
    FShown = &Font;
    setFont(Font.Font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(Font.Color()));
    setPalette(p);
}

void TQzpLinkLabel::ShowRestingFont()
{
    if (FEnabled)
        ShowFont(FVisited ? FFontVisitedNormal : FFontNormal);
    else
        ShowFont(FFontDisabled);
}

void TQzpLinkLabel::SetEnabled(bool Value)
{
    // The resting font shows at once even while the pointer is over the label; the hot font comes
    // back on the next enter.
    FEnabled = Value;
    ShowRestingFont();
    setCursor(FEnabled ? FCursorHot : FCursorDisabled);
}

void TQzpLinkLabel::SetVisited(bool Value)
{
    FVisited = Value;
    // While disabled only the flag changes, and the visited font appears after SetEnabled(true).
    if (FEnabled)
        ShowFont(FVisited ? FFontVisitedNormal : FFontNormal);
}

void TQzpLinkLabel::enterEvent(QEnterEvent *Event)
{
    TQzpLabel::enterEvent(Event);
    // OnMouseEnter runs before the font changes, and it fires in the disabled state too.
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (FEnabled) {
        ShowFont(FVisited ? FFontVisitedHot : FFontHot);
        setCursor(FCursorHot);
    } else {
        ShowFont(FFontDisabled);
        setCursor(FCursorDisabled);
    }
}

void TQzpLinkLabel::leaveEvent(QEvent *Event)
{
    TQzpLabel::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave(this);
    ShowRestingFont();
    setCursor(FEnabled ? FCursorHot : FCursorDisabled);
}

void TQzpLinkLabel::mousePressEvent(QMouseEvent *Event)
{
    TQzpLabel::mousePressEvent(Event);
    // Only a left press arms a click; any other press clears it.
    FPressed = Event->button() == Qt::LeftButton;
    Event->accept();
}

void TQzpLinkLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    TQzpLabel::mouseReleaseEvent(Event);
    // Releasing outside the label cancels the click.
    const bool click = FPressed && Event->button() == Qt::LeftButton &&
                       rect().contains(Event->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void TQzpLinkLabel::Click()
{
    // OnClick fires before the enabled check, so a disabled label still reports clicks and skips
    // only the URL or action step.
    if (OnClick)
        OnClick(this);
    if (!FEnabled)
        return;
    // An empty URL, or an action that is missing or already deleted (the QPointer is then null),
    // does nothing and leaves the visited state unchanged.
    if (FClickActionType == catGoToURL && !FURL.isEmpty()) {
        FVisited = true;
        // The visited hot font is shown because the pointer is still over the label at release.
        ShowFont(FFontVisitedHot);
        // Only an existing absolute path is a file or folder; anything else is an address.
        const QFileInfo info(FURL);
        if (info.isAbsolute() && info.exists())
            platform::OpenPath(FURL);
        else
            platform::OpenAddress(FURL);
    } else if (FClickActionType == catExecuteAction && FAction) {
        FVisited = true;
        ShowFont(FFontVisitedHot);
        FAction->trigger();
    }
}

void SetLinkLabelFontColors(TQzpLinkLabel *Label, TColor Normal, TColor Hot, TColor Disabled,
                            TColor VisitedNormal, TColor VisitedHot)
{
    Label->FontNormal().SetColor(Normal);
    Label->FontHot().SetColor(Hot);
    Label->FontDisabled().SetColor(Disabled);
    Label->FontVisitedNormal().SetColor(VisitedNormal);
    Label->FontVisitedHot().SetColor(VisitedHot);
}

// Colours and styles are left as they are.
void SetLinkLabelFonts(TQzpLinkLabel *Label, const QString &FontName, int FontSize)
{
    for (TFont *f : {&Label->FontNormal(), &Label->FontHot(), &Label->FontDisabled(),
                     &Label->FontVisitedNormal(), &Label->FontVisitedHot()}) {
        f->SetName(FontName);
        f->SetSize(FontSize);
    }
}

} // namespace kelvara
