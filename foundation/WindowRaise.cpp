#include "foundation/WindowRaise.h"

#include <QGuiApplication>
#include <QWidget>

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

} // namespace kelvara
