#include "engine/CloseGuard.h"

#include <QCoreApplication>

namespace kelvara
{

bool Closing = false;
int NestedEventLevel = 0;

namespace
{
TEventPump &Pump()
{
    static TEventPump pump;
    return pump;
}
} // namespace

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
    return NestedEventLevel == 0;
}

} // namespace kelvara
