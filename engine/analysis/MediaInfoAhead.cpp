/*
 * Reads media files ahead on a small pool of worker threads, started one per queued job up to the
 * worker count, while the owning thread keeps the ticket list and the unfinished count without
 * locking. Each job sits both in FJobs, by ticket, and in the shared queue. A worker pops it under
 * the lock, runs it outside the lock, then stores the answers, sets Done and signals the wake
 * descriptor. The owner checks Finished and then calls Take or Abandon once per ticket. Because
 * the workers hold TShared and their job through shared_ptr, a detached worker can outlive this
 * object.
 */
#include "engine/analysis/MediaInfoAhead.h"

#include "foundation/TimeLogger.h"
#include "platform/StopSignals.h"
#include "platform/Wake.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace kelvara
{

// One per ticket; FJobs holds it, and so does the queue or the worker running it.
struct TMediaInfoAhead::TJob {
    TMediaInfoJob Run;
    bool Done = false;  // guarded by the shared lock
    bool Taken = false; // the window's thread's own
    // Written by finished under the lock and moved out by Take.
    TMediaInfoAnswers Answers;
};

// Queue holds only jobs no worker has begun; Stop makes every waiting worker return.
struct TMediaInfoAhead::TShared {
    std::mutex Lock;
    std::condition_variable Work;
    bool Stop = false;
    std::deque<std::shared_ptr<TJob>> Queue;
    platform::WakeSignal Wake;
};

// A count of zero or below still allows one worker.
TMediaInfoAhead::TMediaInfoAhead(int workerCount)
    : FWorkerCount(std::max(workerCount, 1)), FShared(std::make_shared<TShared>())
{
}

TMediaInfoAhead::~TMediaInfoAhead()
{
    {
        std::lock_guard<std::mutex> lock(FShared->Lock);
        // Setting Stop and clearing the queue under the lock drops the jobs not begun; a worker in
        // mid-job finishes it, sees Stop at its next wait and returns.
        FShared->Stop = true;
        FShared->Queue.clear();
    }
    FShared->Work.notify_all();
    // When FLeaveBusy is set, all workers are detached, idle ones included, so no join waits on a
    // library call that may never return.
    for (std::thread &worker : FWorkers)
        if (FLeaveBusy)
            worker.detach(); // it holds the shared state and its job until it is done
        else
            worker.join();
}

int TMediaInfoAhead::WakeFd() const
{
    return FShared->Wake.Fd();
}

int TMediaInfoAhead::Queue(TMediaInfoJob job)
{
    auto queued = std::make_shared<TJob>();
    queued->Run = std::move(job);
    ++FUnfinished;
    {
        std::lock_guard<std::mutex> lock(FShared->Lock);
        FJobs.push_back(queued);
        FShared->Queue.push_back(queued);
    }
    // The ticket is the job's index in FJobs: the third job queued gets 2.
    const int ticket = int(FJobs.size()) - 1;
    // No worker is started without a valid wake descriptor; the job then runs on this thread
    // below.
    if (int(FWorkers.size()) < FWorkerCount && FShared->Wake.Fd() >= 0) {
        try {
            // Counted before the thread exists, so its own decrement can never come first; the
            // catch undoes it when std::thread cannot start.
            ++AsideReadersAlive;
            FWorkers.emplace_back([shared = FShared] {
                work(shared);
                --AsideReadersAlive;
            });
        } catch (const std::system_error &) {
            --AsideReadersAlive;
            // No thread to be had: the workers there are take the job, or this thread does.
        }
    }
    // Workers are never removed, so an empty list means every earlier job ran here too, and the
    // queue holds only this one.
    if (FWorkers.empty()) {
        {
            std::lock_guard<std::mutex> lock(FShared->Lock);
            FShared->Queue.clear();
        }
        finished(*FShared, *queued, queued->Run());
    } else {
        FShared->Work.notify_one();
    }
    return ticket;
}

void TMediaInfoAhead::work(const std::shared_ptr<TShared> &shared)
{
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::unique_lock<std::mutex> lock(shared->Lock);
            // Stop is tested before the queue, so a worker never begins a job after the
            // destructor's stop.
            shared->Work.wait(lock, [&] { return shared->Stop || !shared->Queue.empty(); });
            if (shared->Stop)
                return;
            job = shared->Queue.front();
            shared->Queue.pop_front();
        }
        finished(*shared, *job, job->Run());
    }
}

void TMediaInfoAhead::finished(TShared &shared, TJob &job, TMediaInfoAnswers answers)
{
    {
        // Answers and Done change together under the lock, so a ticket reads as finished only once
        // its answers are stored.
        std::lock_guard<std::mutex> lock(shared.Lock);
        job.Answers = std::move(answers);
        job.Done = true;
    }
    shared.Wake.Give();
}

bool TMediaInfoAhead::Finished(int ticket) const
{
    // FJobs belongs to the owning thread and needs no lock; a ticket out of range reads as
    // unfinished.
    if (ticket < 0 || std::size_t(ticket) >= FJobs.size())
        return false;
    std::lock_guard<std::mutex> lock(FShared->Lock);
    return FJobs[std::size_t(ticket)]->Done;
}

TMediaInfoAnswers TMediaInfoAhead::Take(int ticket)
{
    // An unfinished, out-of-range or already-taken ticket yields empty answers, so a second Take
    // gives nothing.
    if (!Finished(ticket) || FJobs[std::size_t(ticket)]->Taken)
        return {};
    TJob &job = *FJobs[std::size_t(ticket)];
    job.Taken = true;
    --FUnfinished;
    std::lock_guard<std::mutex> lock(FShared->Lock);
    job.Run = nullptr;
    return std::move(job.Answers);
}

void TMediaInfoAhead::Abandon(int ticket)
{
    // Setting Taken keeps FUnfinished from dropping twice for one ticket.
    if (ticket < 0 || std::size_t(ticket) >= FJobs.size() || FJobs[std::size_t(ticket)]->Taken)
        return;
    const std::shared_ptr<TJob> job = FJobs[std::size_t(ticket)];
    job->Taken = true;
    --FUnfinished;
    std::lock_guard<std::mutex> lock(FShared->Lock);
    const auto queued = std::find(FShared->Queue.begin(), FShared->Queue.end(), job);
    // A job still queued is erased so no worker runs it; one neither queued nor done is being
    // read, and the destructor will detach rather than join its worker.
    if (queued != FShared->Queue.end())
        FShared->Queue.erase(queued);
    else if (!job->Done)
        FLeaveBusy = true;
}

void TMediaInfoAhead::ClearWake()
{
    FShared->Wake.Clear();
}

TAsideRead ReadMediaInfoAside(const QString &fileName, const QString &libPath, int limitMs,
                              TVideoFileInfo &info)
{
    // The library is loaded and its option set on this thread before the worker reads.
    if (!LoadMediaInfo(libPath))
        return TAsideRead::NoLibrary;
    TMediaInfoAhead reader(1);
    const int ticket =
        reader.Queue([fileName, libPath] { return RecordMediaInfoAnswers(fileName, libPath); });
    const TDeadline deadline(limitMs);
    while (!reader.Finished(ticket)) {
        const std::int64_t left = deadline.LeftMs();
        const bool stopped = platform::StopSignalNumber() != 0;
        if (stopped || left <= 0) {
            // The reader's destructor then leaves the hung worker running instead of joining it.
            reader.LeaveBusyReaders();
            return stopped ? TAsideRead::Stopped : TAsideRead::TimedOut;
        }
        if (AsideWaitStep(reader.WakeFd(), left))
            reader.ClearWake();
    }
    // This fill skips the unchanged-file check, so answers count even if the file changed during
    // the read.
    FillFromRecordedAnswers(reader.Take(ticket), info);
    return TAsideRead::Read;
}

} // namespace kelvara
