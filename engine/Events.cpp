/*
 * Keeps one process-wide count of how deeply event processing is nested, raised by each
 * TNestedEvents while it lives.
 */
#include "engine/Events.h"

#include <QCoreApplication>

namespace kelvara
{

namespace
{
int nestingLevel = 0;
}

int EventNestingLevel()
{
    return nestingLevel;
}

TNestedEvents::TNestedEvents()
{
    ++nestingLevel;
}

TNestedEvents::~TNestedEvents()
{
    --nestingLevel;
}

void ProcessPendingEvents()
{
    const TNestedEvents nested;
    QCoreApplication::processEvents();
}

} // namespace kelvara
