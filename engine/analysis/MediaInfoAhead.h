#pragma once
// The media library's readings of an adding loop, done ahead on worker threads while the
// window's thread adds the rows in order. A worker runs only the jobs it is given (a file read
// with a library handle of the job's own, MediaInfoLib.h) and touches nothing else of the
// program's; the window's thread learns of finished jobs through WakeFd, which the loop watches
// beside the encoder's reports (ToolRuns.h), and takes their answers itself. Stopping drops
// the jobs not begun and waits for the files being read, unless told to leave them.
#include "engine/analysis/MediaInfoLib.h"
#include "engine/RunAside.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvara
{

// Runs on a worker: reads one file and gives the library's answers.
using TMediaInfoJob = std::function<TMediaInfoAnswers()>;

// Reads fileName with the library at libPath on a worker of its own, as adding does, and fills
// info from the answers as AnalyzeWithMediaInfo would. The calling thread waits for it at most
// limitMs and not past a stopping signal: a library call may never return (a stalled share, a
// file the library loops on), and neither may hold the program.
TAsideRead ReadMediaInfoAside(const QString &fileName, const QString &libPath, int limitMs,
                              TVideoFileInfo &info);

class TMediaInfoAhead
{
  public:
    // Up to workerCount threads, started as jobs come.
    explicit TMediaInfoAhead(int workerCount);
    ~TMediaInfoAhead();
    TMediaInfoAhead(const TMediaInfoAhead &) = delete;
    TMediaInfoAhead &operator=(const TMediaInfoAhead &) = delete;

    // Queues a job; the ticket for Finished and Take.
    int Queue(TMediaInfoJob job);
    bool Finished(int ticket) const;
    // The answers of a finished job, once.
    TMediaInfoAnswers Take(int ticket);
    // A job given up (not done within the caller's limit): it is never taken, a job not begun
    // is dropped, and one being read is left to finish on its own, its worker left at the end.
    void Abandon(int ticket);
    // Jobs queued or being read and not yet taken.
    int Unfinished() const { return FUnfinished; }

    // Readable once a job has finished since the last ClearWake.
    int WakeFd() const;
    void ClearWake();

    // The end does not wait for the files being read: their workers finish on their own and
    // their answers go unread. For a stop, which must not wait for a library call that may
    // never return.
    void LeaveBusyReaders() { FLeaveBusy = true; }

  private:
    struct TJob;
    // What the workers share with this object; it lives as long as the last of them.
    struct TShared;
    static void work(const std::shared_ptr<TShared> &shared);
    static void finished(TShared &shared, TJob &job, TMediaInfoAnswers answers);

    int FWorkerCount;
    int FUnfinished = 0; // the window's thread's own count
    bool FLeaveBusy = false;
    std::shared_ptr<TShared> FShared;
    std::vector<std::shared_ptr<TJob>> FJobs; // by ticket
    std::vector<std::thread> FWorkers;
};

} // namespace kelvara
