#include "ui/HintTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kelvara
{

namespace
{

// Gives a widget the program's hint time just before Qt shows its tool tip; Qt then shows it
// as usual, for the widget's time.
class THintTimeFilter : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::ToolTip && Watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(Watched);
            if (widget->toolTipDuration() < 0)
                widget->setToolTipDuration(HintHidePause);
        }
        return false;
    }
};

} // namespace

void InstallHintTime()
{
    static QPointer<QObject> installed; // owned by the application, gone with it
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new THintTimeFilter(app);
    app->installEventFilter(installed);
}

} // namespace kelvara
