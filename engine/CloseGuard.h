#pragma once
// The close guard of the one-thread design. Long loops (adding files, the folder search) let
// the event loop run inside them; one of those events may be the main window's close. The
// close then only sets Closing, so the loops stop, and the window closes for real once no
// loop processes events any more: shared objects live until the event loop has returned.
#include <functional>

namespace kelvara
{

// The main window is closing: searches and adding loops stop.
extern bool Closing;
// How many event processings are running inside one another (0: none, the close may go on).
extern int NestedEventLevel;

// Counts one nested event processing for its lifetime.
class TNestedEvents
{
  public:
    TNestedEvents() { ++NestedEventLevel; }
    ~TNestedEvents() { --NestedEventLevel; }
    TNestedEvents(const TNestedEvents &) = delete;
    TNestedEvents &operator=(const TNestedEvents &) = delete;
};

// Lets the application process pending events, counted as nested.
void ProcessPendingEvents();

// What ProcessPendingEvents runs (QCoreApplication::processEvents by default); tests and the
// benchmark replace it. An empty function restores the default. Returns the previous pump.
using TEventPump = std::function<void()>;
TEventPump SetEventPump(TEventPump pump);

// Lets paint and timer events run while the window's thread waits for a worker's read of a
// user's file (within the short-call limit), so the window repaints meanwhile. Counted as
// nested, as the tool runner's line handler is (a close waits for the wait to end). Only on
// the application's thread, and only once a pump is set (the interactive program sets
// ProcessEventsButInput): a console run or a test waits as before.
void ProcessWaitEvents();
// Whether ProcessWaitEvents does anything here: a wait then polls in short steps.
bool WaitEventsWanted();
// Sets ProcessWaitEvents' pump (empty: none); returns the previous one.
TEventPump SetWaitEventPump(TEventPump pump);
// Paint, timer and other posted events, never user input: nothing the user does inside a wait
// can start a second batch or adding.
void ProcessEventsButInput();

// Called by a window's close request: sets Closing and answers whether the window may close
// now. False while events are processed inside a loop: the caller refuses this close and asks
// again from a timer.
bool RequestClose();

} // namespace kelvara
