#pragma once
// A hyperlink label: its caption shows in one of five fonts by state (normal, hot, disabled,
// visited normal, visited hot) and a click opens URL (a file, a folder or an address) or runs
// an action, after which the label counts as visited.
#include "components/Canvas.h"
#include "components/Labels.h"

#include <QPointer>
#include <functional>

class QAction;

namespace kelvara
{

enum TQzpLinkLabelClickActionType : std::uint8_t { catGoToURL, catExecuteAction };

class TQzpLinkLabel : public TQzpLabel
{
    Q_OBJECT

  public:
    explicit TQzpLinkLabel(QWidget *Parent = nullptr);
    explicit TQzpLinkLabel(const QString &Caption, QWidget *Parent = nullptr);
    ~TQzpLinkLabel() override;

    // The state fonts (font and colour); changing FontNormal or FontVisitedNormal shows at once.
    TFont &FontNormal() { return FFontNormal; }
    TFont &FontHot() { return FFontHot; }
    TFont &FontDisabled() { return FFontDisabled; }
    TFont &FontVisitedNormal() { return FFontVisitedNormal; }
    TFont &FontVisitedHot() { return FFontVisitedHot; }

    // The label's own enabled state: QWidget::isEnabled stays true, so the mouse keeps coming.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visited() const { return FVisited; }
    void SetVisited(bool Value);
    QString URL() const { return FURL; }
    void SetURL(const QString &Value) { FURL = Value; }
    QAction *Action() const { return FAction; }
    void SetAction(QAction *Value) { FAction = Value; }
    TQzpLinkLabelClickActionType ClickActionType() const { return FClickActionType; }
    void SetClickActionType(TQzpLinkLabelClickActionType Value) { FClickActionType = Value; }
    Qt::CursorShape CursorHot() const { return FCursorHot; }
    void SetCursorHot(Qt::CursorShape Value) { FCursorHot = Value; }
    Qt::CursorShape CursorDisabled() const { return FCursorDisabled; }
    void SetCursorDisabled(Qt::CursorShape Value) { FCursorDisabled = Value; }

    // The font shown now (one of the five).
    const TFont &ShownFont() const { return *FShown; }

    std::function<void(TQzpLinkLabel *Sender)> OnClick, OnMouseEnter, OnMouseLeave;

    // A left press and release inside: OnClick, then the URL or the action.
    void Click();

  protected:
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

  private:
    void Init();
    void ShowFont(const TFont &Font);
    void ShowRestingFont();

    TFont FFontNormal, FFontHot, FFontDisabled, FFontVisitedNormal, FFontVisitedHot;
    const TFont *FShown = &FFontNormal;
    bool FEnabled = true, FVisited = false, FPressed = false;
    QString FURL;
    QPointer<QAction> FAction;
    TQzpLinkLabelClickActionType FClickActionType = catGoToURL;
    Qt::CursorShape FCursorHot = Qt::PointingHandCursor, FCursorDisabled = Qt::ArrowCursor;
};

// The colours of the five fonts, in the order normal, hot, disabled, visited normal, visited hot.
void SetLinkLabelFontColors(TQzpLinkLabel *Label, TColor Normal, TColor Hot, TColor Disabled,
                            TColor VisitedNormal, TColor VisitedHot);
// Name and size (points) of the five fonts.
void SetLinkLabelFonts(TQzpLinkLabel *Label, const QString &FontName, int FontSize);

} // namespace kelvara
