#include "ui/ColumnWheel.h"

#include "components/TrackBar.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace kelvara
{

namespace
{

class TColumnWheel : public QObject
{
  public:
    explicit TColumnWheel(QScrollArea &Column) : QObject(&Column), FColumn(Column) {}

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Wheel)
            return false;
        auto *control = static_cast<QWidget *>(Watched);
        if (control->hasFocus())
            return false;
        // The column's own bar scrolls as if the wheel were over an empty spot of it.
        QCoreApplication::sendEvent(FColumn.verticalScrollBar(), Event);
        Event->accept();
        return true;
    }

  private:
    QScrollArea &FColumn;
};

bool TakesTheWheel(const QWidget *W)
{
    return qobject_cast<const QComboBox *>(W) || qobject_cast<const QAbstractSpinBox *>(W) ||
           qobject_cast<const QAbstractSlider *>(W) || qobject_cast<const TQZNxTrackBar6 *>(W);
}

} // namespace

void ScrollColumnByWheel(QScrollArea &Column)
{
    if (!Column.widget())
        return;
    auto *filter = new TColumnWheel(Column);
    for (QWidget *w : Column.widget()->findChildren<QWidget *>()) {
        // A list's drop-down is a window of its own: its scroll bar keeps the wheel.
        if (!TakesTheWheel(w) || w->window() != Column.window())
            continue;
        // Qt would give the focus to a control the wheel is over before the filter sees it.
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(filter);
    }
}

} // namespace kelvara
