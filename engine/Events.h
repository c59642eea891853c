#pragma once
// Processing pending events from inside a running operation (a tool run's line handler, the
// loops that add files, the batch's pump). One counter tells how deep such processing is
// nested, so the main window can defer its close until the event loop has the control again
// and nothing below it still uses the objects a close frees.
#include <QString>

namespace kelvara
{

// How many nested event-processing calls are on the stack now; 0 in the event loop itself.
int EventNestingLevel();

// Counts a stretch of code that processes events (RAII): the level is one higher while it
// lives, also when the code leaves by an exception.
class TNestedEvents
{
  public:
    TNestedEvents();
    ~TNestedEvents();
    TNestedEvents(const TNestedEvents &) = delete;
    TNestedEvents &operator=(const TNestedEvents &) = delete;
};

// QCoreApplication::processEvents, counted. Every pump of a running operation uses it.
void ProcessPendingEvents();

} // namespace kelvara
