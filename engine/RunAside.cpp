/*
 * Runs a job on a detached worker thread while the caller waits for it, with a time limit, on a
 * wake descriptor and the stop-signal descriptor. The state the worker and the waiter share (a
 * done flag under a mutex and a wake signal) lives in a shared_ptr. A worker that outlives a
 * timed-out or stopped wait therefore still writes to live memory. AsideReadersAlive counts each
 * worker from just before its start until its job has returned and the wake has been given.
 */
#include "engine/RunAside.h"

#include "engine/CloseGuard.h"

#include "foundation/TimeLogger.h"

#include "platform/StopSignals.h"
#include "platform/Wake.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvara
{

std::atomic<int> AsideReadersAlive{0};

int MediaInfoReadersAlive()
{
    return AsideReadersAlive.load();
}

bool AsideWaitStep(int wakeFd, long long leftMs)
{
    const bool pumping = WaitEventsWanted();
    std::vector<platform::Watched> watched{{wakeFd}};
    if (platform::StopSignalFd() >= 0)
        watched.push_back({platform::StopSignalFd()});
    // On a pumping thread each step lasts at most 50 ms so events run between steps; otherwise one
    // step may wait up to a minute. A ready stop descriptor also returns true.
    const bool woken =
        platform::WaitForInput(watched, int(std::min<long long>(leftMs, pumping ? 50 : 60000))) >
        0;
    if (pumping)
        ProcessWaitEvents();
    return woken;
}

void StartDetachedThread(std::function<void()> body)
{
    std::thread(std::move(body)).detach();
}

void (*StartAsideThread)(std::function<void()> body) = StartDetachedThread;

TAsideRead RunAside(std::function<void()> job, int limitMs)
{
    struct TState {
        std::mutex Lock;
        bool Done = false;
        platform::WakeSignal Wake;
    };
    if (platform::StopSignalNumber() != 0)
        return TAsideRead::Stopped;
    auto state = std::make_shared<TState>();
    // Without a wake descriptor there is nothing to wait on, so the job runs on the calling thread
    // with no limit.
    if (state->Wake.Fd() < 0) {
        job();
        return TAsideRead::Read;
    }
    // The job stays here until the thread has it: when no thread can be had, it runs here.
    auto held = std::make_shared<std::function<void()>>(std::move(job));
    try {
        // Counted before the thread starts so that the worker's own decrement can never come
        // first; the catch undoes the count.
        ++AsideReadersAlive;
        StartAsideThread([state, held] {
            (*held)();
            {
                std::lock_guard<std::mutex> lock(state->Lock);
                state->Done = true;
            }
            state->Wake.Give();
            --AsideReadersAlive;
        });
    } catch (const std::system_error &) {
        --AsideReadersAlive;
        (*held)(); // no thread to be had: read here, as before
        return TAsideRead::Read;
    }
    const auto done = [&] {
        std::lock_guard<std::mutex> lock(state->Lock);
        return state->Done;
    };
    const TDeadline deadline(limitMs);
    while (!done()) {
        const std::int64_t left = deadline.LeftMs();
        if (platform::StopSignalNumber() != 0)
            return TAsideRead::Stopped;
        if (left <= 0)
            return TAsideRead::TimedOut;
        if (AsideWaitStep(state->Wake.Fd(), left))
            state->Wake.Clear();
    }
    return TAsideRead::Read;
}

} // namespace kelvara
