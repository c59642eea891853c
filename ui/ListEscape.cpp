#include "ui/ListEscape.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace kelvara
{

TListEscape::TListEscape(QWidget *Window) : QObject(Window), FWindow(Window)
{
    for (QComboBox *list : Window->findChildren<QComboBox *>())
        list->view()->window()->installEventFilter(this); // the list's popup
    Window->installEventFilter(this);
}

bool TListEscape::TakeEscape()
{
    if (FListClosed)
        return true;
    // Where the window's shortcut comes first, the list is still open.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    return false;
}

bool TListEscape::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FWindow) {
        // The key that closed a list, handed on to the window (a dialog's own Esc).
        if (FListClosed && Event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(Event)->matches(QKeySequence::Cancel)) {
            Event->accept();
            return true;
        }
        return false;
    }
    if (Event->type() == QEvent::Hide && !FListClosed) {
        // Until the events of this key have been handled.
        FListClosed = true;
        QTimer::singleShot(0, this, [this] { FListClosed = false; });
    }
    return false;
}

} // namespace kelvara
