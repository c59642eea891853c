/*
 * Raises windows and sets window ownership through Qt. Raising is skipped on the offscreen and
 * minimal platforms. SetOwnerWindow works on top-level windows, and calls winId() first so that
 * windowHandle() exists before the transient parent is set.
 */
#include "foundation/WindowRaise.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace kelvara
{

bool PlatformRaisesWindows()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

void RaiseWindow(QWidget *Window)
{
    if (Window && PlatformRaisesWindows())
        Window->raise();
}

void SetOwnerWindow(QWidget *Window, QWidget *Owner)
{
    if (!Window)
        return;
    QWidget *top = Window->window();
    QWidget *owner = Owner ? Owner->window() : nullptr;
    // A window cannot own itself, so an owner with the same top-level window means no owner.
    if (owner == top)
        owner = nullptr;
    top->winId(); // the native window the window manager is told about
    QWindow *ownerHandle = nullptr;
    if (owner) {
        owner->winId();
        ownerHandle = owner->windowHandle();
    }
    top->windowHandle()->setTransientParent(ownerHandle);
}

} // namespace kelvara
