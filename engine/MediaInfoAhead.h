#pragma once
// The media library's readings of an adding loop, done ahead on worker threads while the
// window's thread adds the rows in order. A worker runs only the jobs it is given (a file read
// with a library handle of the job's own, MediaInfoLib.h) and touches nothing else of the
// program's; the window's thread learns of finished jobs through WakeFd, which the loop watches
// beside the encoder's reports (ToolRuns.h), and takes their answers itself. Stopping drops
// the jobs not begun and waits for the files being read.
#include "engine/MediaInfoLib.h"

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
    // Jobs queued or being read and not yet taken.
    int Unfinished() const { return FUnfinished; }

    // Readable once a job has finished since the last ClearWake.
    int WakeFd() const { return FWakeFd; }
    void ClearWake();

  private:
    struct TJob;
    void work();
    void finished(TJob &job, TMediaInfoAnswers answers);

    int FWorkerCount;
    int FWakeFd = -1;
    int FUnfinished = 0; // the window's thread's own count
    // On the heap, so that a loop's lock never sits where an earlier loop's stood.
    std::unique_ptr<std::mutex> FLock = std::make_unique<std::mutex>();
    std::unique_ptr<std::condition_variable> FWork = std::make_unique<std::condition_variable>();
    bool FStop = false;
    std::deque<TJob *> FQueue;
    std::vector<std::unique_ptr<TJob>> FJobs; // by ticket
    std::vector<std::thread> FWorkers;
};

} // namespace kelvara
