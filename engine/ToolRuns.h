#pragma once
// Several short tool runs side by side (the encoder's reports of an adding loop), all watched
// from the calling thread: their pipes are polled from one loop, so no thread and no lock is
// involved and nothing of the window is touched. Each run stores its lines by the console
// runner's rules (ConRun.h) with no line handler and no run globals: these runs are no
// player, nothing writes to them, and a close of the window only has to end the loop that
// owns them. Runs start in the order they were queued, at most Slots() at once.
#include "engine/Analysis.h"
#include "platform/Process.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kelvara
{

// One run per core, at most 8: the encoder's start is mostly loading and probing, so more
// runs than cores only wait for one another.
int DefaultToolRunSlots();

class TToolRuns
{
  public:
    explicit TToolRuns(int slotCount = DefaultToolRunSlots());
    // Every tool still running is killed and reaped: a loop that stops leaves none behind.
    ~TToolRuns();
    TToolRuns(const TToolRuns &) = delete;
    TToolRuns &operator=(const TToolRuns &) = delete;

    int Slots() const { return FSlots; }
    // Runs queued or running and not yet waited for.
    int Unfinished() const { return FUnfinished; }

    // Queues exe with args (started at once when a slot is free); the ticket for Wait.
    int Queue(const QString &exe, const QStringList &args);
    // Waits until the ticket's run has ended, reading every running tool meanwhile, and hands
    // over its output, once: what RunToolDefault gives for the same run (no lines and the exit
    // code -1 for a tool that could not be started).
    TToolOutput Wait(int ticket);

  private:
    struct TRun;
    void startQueued();
    void poll();
    void finish(TRun &run);

    int FSlots;
    int FRunning = 0;
    int FUnfinished = 0;
    bool FStopSeen = false;
    std::size_t FNextToStart = 0;
    std::vector<std::unique_ptr<TRun>> FRuns; // by ticket
};

} // namespace kelvara
