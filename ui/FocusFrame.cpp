/*
 * Draws a focus ring over a control by giving it a child widget that covers the control's whole
 * rect, lets mouse events through and paints a two-pixel frame. The child filters the control's
 * events and resizes, shows, hides and restacks itself when the control changes. It picks the ring
 * colour by a contrast test against the field's base colour. KeepFocusFrame attaches at most one
 * such child per control.
 */
#include "ui/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kelvara
{

namespace
{

// Relative luminance from 0 for black to 1 for white: each channel is linearised, then weighted,
// with green counting most.
double Luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Lighter luminance over darker, each plus 0.05, so the ratio runs from 1 for equal colours up to
// 21 for white on black (1.05 / 0.05).
double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class TFocusRing : public QWidget
{
  public:
    explicit TFocusRing(QWidget *Control) : QWidget(Control), FControl(Control)
    {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        Control->installEventFilter(this);
        Follow();
    }

  protected:
    // The base result is returned, so the control still receives every event watched here.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FControl) {
            switch (Event->type()) {
            case QEvent::Resize:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::EnabledChange:
            case QEvent::PaletteChange:
            // A child added later would stack above the ring; Follow raises the ring again.
            case QEvent::ChildAdded:
                Follow();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(Watched, Event);
    }

    void paintEvent(QPaintEvent *) override
    {
        // The style's highlight where it stands out from the field's ground, else its text.
        const QPalette &pal = FControl->palette();
        const QColor ground = pal.color(QPalette::Active, QPalette::Base);
        QColor ring = pal.color(QPalette::Active, QPalette::Highlight);
        if (Contrast(ring, ground) < 3.0)
            ring = pal.color(QPalette::Active, QPalette::Text);
        QPainter p(this);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on the path, so an inset of 1 keeps the whole stroke inside
        // the widget.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }

  private:
    void Follow()
    {
        if (!FControl)
            return;
        setGeometry(FControl->rect());
        setVisible(FControl->hasFocus() && FControl->isEnabled());
        raise(); // above the control's viewport and scroll bars
        update();
    }

    QPointer<QWidget> FControl;
};

} // namespace

void KeepFocusFrame(QWidget *Control)
{
    if (Control &&
        !Control->findChild<TFocusRing *>(QStringLiteral("FocusRing"), Qt::FindDirectChildrenOnly))
        new TFocusRing(Control);
}

} // namespace kelvara
