#pragma once
// Several short tool runs side by side (the encoder's reports of an adding loop), all watched
// from the calling thread: their pipes are polled from one loop, so no thread and no lock is
// involved and nothing of the window is touched. Each run stores its lines by the console
// runner's rules (ConRun.h) with no line handler and no run globals: these runs are no
// player, nothing writes to them, and a close of the window only has to end the loop that
// owns them. Runs start in the order they were queued, at most Slots() at once.
#include "engine/tools/ShortRuns.h"
#include "platform/Process.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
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
    // code -1 for a tool that could not be started, or was not started after a stopping
    // signal or because it would hang again, HungTools.h). When the hangs of a kind of call
    // make the tool's question due, it is asked beside the runs (in no slot), and the calls of
    // that kind queued behind it wait for its answer.
    TToolOutput Wait(int ticket);
    // Reads every running tool until done() holds, or until nothing is left running or
    // watched that could change it. A stopping signal ends the wait once the tools are ended:
    // what else is watched (a busy media-library reader) is not waited for. With limitMs at
    // 0 or above, the wait ends after that long too (done() may still not hold then).
    void WaitUntil(const std::function<bool()> &done, int limitMs = -1);

    // Watches fd too while waiting: each time it has become readable, onWake runs on this
    // thread between two looks at the tools; it may queue runs. A negative fd watches nothing.
    void SetWake(int fd, std::function<void()> onWake);

  private:
    struct TRun;
    void startQueued();
    // False when the tool could not be started (run is done then).
    bool start(TRun &run);
    // Starts the questions that became due (none after a stop: they are dropped).
    void askQuestions(bool stopped);
    // Whether a question of this loop's about that kind of call is running.
    bool asking(const QString &kind) const;
    // Ends every running tool for a stopping signal; no tool starts after it.
    void stopAll();
    // False when there was nothing to wait for.
    bool poll();
    void finish(TRun &run);

    int FSlots;
    int FRunning = 0;
    int FUnfinished = 0;
    bool FStopSeen = false;
    std::size_t FNextToStart = 0;
    int FWakeFd = -1;
    std::int64_t FWaitEndsMs = -1; // on the steady clock: the end of a limited WaitUntil
    std::function<void()> FOnWake;
    std::vector<std::unique_ptr<TRun>> FRuns; // by ticket, the questions after them
    std::vector<std::pair<QString, QStringList>> FQuestionsDue; // the program, the hung call
};

} // namespace kelvara
