/*
 * Runs pending events through a replaceable pump, falling back to Qt's own processing, and keeps a
 * second pump used only while waiting. Each setter returns the pump it replaced so the caller can
 * restore it. RequestClose marks the program as closing.
 */
#include "engine/CloseGuard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace kelvara
{

bool Closing = false;
int NestedEventLevel = 0;

namespace
{
// Function-local statics are built on first call, so they do not depend on the order in which
// other files' globals are initialised.
TEventPump &Pump()
{
    static TEventPump pump;
    return pump;
}
TEventPump &WaitPump()
{
    static TEventPump pump;
    return pump;
}
} // namespace

bool WaitEventsWanted()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Runs only with a pump set, an application object present, and on the application's thread.
    // From any other thread the call does nothing.
    return WaitPump() && app && QThread::currentThread() == app->thread();
}

void ProcessWaitEvents()
{
    if (!WaitEventsWanted())
        return;
    TNestedEvents nested;
    WaitPump()();
}

TEventPump SetWaitEventPump(TEventPump pump)
{
    TEventPump previous = std::move(WaitPump());
    WaitPump() = std::move(pump);
    return previous;
}

void ProcessEventsButInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProcessPendingEvents()
{
    TNestedEvents nested;
    if (Pump())
        Pump()();
    else
        QCoreApplication::processEvents();
}

TEventPump SetEventPump(TEventPump pump)
{
    TEventPump previous = std::move(Pump());
    Pump() = std::move(pump);
    return previous;
}

bool RequestClose()
{
    Closing = true;
    // True only when no nested event processing is under way. Otherwise the flag stays set and the
    // caller gets false.
    return NestedEventLevel == 0;
}

} // namespace kelvara
