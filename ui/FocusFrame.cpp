#include "ui/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace kelvara
{

namespace
{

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
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FControl) {
            switch (Event->type()) {
            case QEvent::Resize:
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::EnabledChange:
            case QEvent::PaletteChange:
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
        QPainter p(this);
        p.setPen(QPen(FControl->palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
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
