/*
 * Runs queued reading jobs on up to a set number of worker threads and hands their answers back by
 * ticket. Queue stores each job in FJobs, whose index is its ticket, and in FQueue, which workers
 * pop under FLock. A worker runs the job outside the lock; finished then stores the answers, sets
 * Done and adds one to the eventfd. The window's thread checks Finished, takes the answers once
 * with Take, and drains the eventfd with ClearWake. With no worker running, Queue runs the job
 * itself before returning.
 */
#include "engine/MediaInfoAhead.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace kelvara
{

struct TMediaInfoAhead::TJob {
    TMediaInfoJob Run;
    bool Done = false;  // guarded by FLock
    bool Taken = false; // the window's thread's own
    TMediaInfoAnswers Answers;
};

TMediaInfoAhead::TMediaInfoAhead(int workerCount)
    : FWorkerCount(std::max(workerCount, 1)), FWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

TMediaInfoAhead::~TMediaInfoAhead()
{
    {
        std::lock_guard<std::mutex> lock(*FLock);
        FStop = true;
        FQueue.clear();
    }
    FWork->notify_all();
    for (std::thread &worker : FWorkers)
        worker.join();
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

int TMediaInfoAhead::Queue(TMediaInfoJob job)
{
    auto owned = std::make_unique<TJob>();
    owned->Run = std::move(job);
    TJob &queued = *owned;
    ++FUnfinished;
    {
        std::lock_guard<std::mutex> lock(*FLock);
        FJobs.push_back(std::move(owned));
        FQueue.push_back(&queued);
    }
    const int ticket = int(FJobs.size()) - 1;
    // One thread is added per queued job until FWorkerCount are running; without an eventfd none
    // is started, so the job runs here at once.
    if (int(FWorkers.size()) < FWorkerCount && FWakeFd >= 0) {
        try {
            FWorkers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // No thread to be had: the workers there are take the job, or this thread does.
        }
    }
    if (FWorkers.empty()) {
        {
            std::lock_guard<std::mutex> lock(*FLock);
            // This thread runs the job now, so its queue entry is dropped.
            FQueue.clear();
        }
        finished(queued, queued.Run());
    } else {
        FWork->notify_one();
    }
    return ticket;
}

void TMediaInfoAhead::work()
{
    for (;;) {
        TJob *job = nullptr;
        {
            std::unique_lock<std::mutex> lock(*FLock);
            FWork->wait(lock, [this] { return FStop || !FQueue.empty(); });
            // Stopping wins over a nonempty queue, and the destructor empties it too, so jobs not
            // begun are dropped.
            if (FStop)
                return;
            job = FQueue.front();
            FQueue.pop_front();
        }
        finished(*job, job->Run());
    }
}

void TMediaInfoAhead::finished(TJob &job, TMediaInfoAnswers answers)
{
    {
        std::lock_guard<std::mutex> lock(*FLock);
        job.Answers = std::move(answers);
        job.Done = true;
    }
    // The counter cannot overflow with one write per job, so the write does not fail.
    const std::uint64_t one = 1;
    if (FWakeFd >= 0 && ::write(FWakeFd, &one, sizeof one) < 0)
        return;
}

bool TMediaInfoAhead::Finished(int ticket) const
{
    if (ticket < 0 || std::size_t(ticket) >= FJobs.size())
        return false;
    std::lock_guard<std::mutex> lock(*FLock);
    return FJobs[std::size_t(ticket)]->Done;
}

TMediaInfoAnswers TMediaInfoAhead::Take(int ticket)
{
    // Answers are given once: a second Take, or one before the job is done, returns empty answers.
    if (!Finished(ticket) || FJobs[std::size_t(ticket)]->Taken)
        return {};
    TJob &job = *FJobs[std::size_t(ticket)];
    job.Taken = true;
    --FUnfinished;
    std::lock_guard<std::mutex> lock(*FLock);
    // Dropping the job's function frees what it captured, while the record stays in place for its
    // ticket.
    job.Run = nullptr;
    return std::move(job.Answers);
}

void TMediaInfoAhead::ClearWake()
{
    std::uint64_t count = 0;
    if (FWakeFd >= 0 && ::read(FWakeFd, &count, sizeof count) < 0)
        count = 0; // nothing to clear
}

} // namespace kelvara
