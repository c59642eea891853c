// The media library's readings done ahead on workers: each job runs once off the calling
// thread, its answers are taken once, and stopping does not read the files not begun.
#include "engine/analysis/MediaInfoAhead.h"
#include "engine/CloseGuard.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <system_error>
#include <thread>

using namespace kelvara;

namespace
{

bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

} // namespace

TEST(MediaInfoAhead, JobsRunOnWorkersAndAreTakenOnce)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onCaller{0};
    TMediaInfoAhead readings(3);
    constexpr int count = 12;
    int tickets[count];
    for (int i = 0; i < count; ++i)
        tickets[i] = readings.Queue([i, caller, &onCaller] {
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            TMediaInfoAnswers a;
            a.FileName = QString("file %1").arg(i);
            return a;
        });
    EXPECT_EQ(readings.Unfinished(), count);

    int taken = 0;
    bool seen[count] = {};
    while (taken < count) {
        ASSERT_TRUE(readable(readings.WakeFd(), 10000)) << "no word of a finished job";
        readings.ClearWake();
        for (int i = 0; i < count; ++i)
            if (!seen[i] && readings.Finished(tickets[i])) {
                seen[i] = true;
                ++taken;
                EXPECT_EQ(readings.Take(tickets[i]).FileName, QString("file %1").arg(i));
                EXPECT_TRUE(readings.Take(tickets[i]).FileName.isEmpty()); // once
            }
    }
    EXPECT_EQ(readings.Unfinished(), 0);
    EXPECT_EQ(onCaller, 0);
    readings.ClearWake();
    EXPECT_FALSE(readable(readings.WakeFd(), 0));
}

// A loop that stops (Esc, the window closing) waits only for the file being read.
TEST(MediaInfoAhead, StoppingDropsTheJobsNotBegun)
{
    std::atomic<int> begun{0};
    std::atomic<bool> firstRunning{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    constexpr int count = 20;
    std::thread releaser;
    {
        TMediaInfoAhead readings(1);
        for (int i = 0; i < count; ++i)
            readings.Queue([&, i] {
                ++begun;
                if (i == 0) {
                    firstRunning = true;
                    released.wait();
                }
                return TMediaInfoAnswers();
            });
        while (!firstRunning)
            QThread::msleep(1);
        // The worker is held in the first job until the loop has begun to stop.
        releaser = std::thread([&] {
            QThread::msleep(200);
            release.set_value();
        });
    }
    releaser.join();
    EXPECT_LT(begun, count);
}

// A stop leaves a reader that is busy behind: the end does not wait for it, and the reader
// finishes later on its own without touching what has gone.
TEST(MediaInfoAhead, AStopDoesNotWaitForABusyReader)
{
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::promise<void> ended;
    std::future<void> endedSeen = ended.get_future();
    std::thread loop([&] {
        {
            auto running = std::make_shared<std::atomic<bool>>(false);
            TMediaInfoAhead readings(2);
            readings.Queue([released, finished, running] {
                *running = true;
                released.wait(); // a library call that does not return
                finished->set_value();
                TMediaInfoAnswers a;
                a.FileName = "late";
                return a;
            });
            readings.Queue([] { return TMediaInfoAnswers(); });
            while (!*running)
                QThread::msleep(1);
            readings.LeaveBusyReaders();
        }
        ended.set_value();
    });
    EXPECT_EQ(endedSeen.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the end waited for the busy reader";
    release->set_value();
    loop.join();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// The window's thread waiting for a worker's read runs its timers meanwhile (the window
// repaints), counted as nested so that a close waits for the wait to end.
TEST(MediaInfoAhead, TimersRunWhileTheWindowsThreadWaitsForARead)
{
    const TEventPump previous = SetWaitEventPump(ProcessEventsButInput);
    auto fired = std::make_shared<std::atomic<bool>>(false);
    bool nested = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        nested = NestedEventLevel > 0;
        *fired = true;
    });
    timer.start();
    // The read ends once the timer has fired, or gives up after a generous while.
    const TAsideRead read = RunAside(
        [fired] {
            for (int i = 0; i < 2000 && !*fired; ++i)
                QThread::msleep(10);
        },
        120000);
    SetWaitEventPump(previous);
    EXPECT_EQ(read, TAsideRead::Read);
    EXPECT_TRUE(*fired) << "no timer ran while the read was waited for";
    EXPECT_TRUE(nested);
}

// A read done aside runs once whether a thread can be had or not: on a worker when one
// starts, on the calling thread when the machine has none to give, never lost with the
// thread that failed to start.
TEST(MediaInfoAhead, AReadAsideRunsOnTheCallingThreadWhenNoThreadStarts)
{
    const auto noThread = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    const struct {
        const char *name;
        void (*starter)(std::function<void()>);
        bool onCaller;
    } cases[] = {
        {"a thread starts", StartAsideThread, false},
        {"no thread to be had", noThread, true},
    };
    const auto previous = StartAsideThread;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StartAsideThread = c.starter;
        const int aliveBefore = MediaInfoReadersAlive();
        auto runs = std::make_shared<std::atomic<int>>(0);
        auto ranOn = std::make_shared<std::thread::id>();
        const TAsideRead read = RunAside(
            [runs, ranOn] {
                *ranOn = std::this_thread::get_id();
                ++*runs;
            },
            120000);
        StartAsideThread = previous;
        EXPECT_EQ(read, TAsideRead::Read);
        EXPECT_EQ(*runs, 1);
        EXPECT_EQ(*ranOn == std::this_thread::get_id(), c.onCaller);
        // A worker that never started is not left counted among the living.
        if (c.onCaller) {
            EXPECT_EQ(MediaInfoReadersAlive(), aliveBefore);
        }
    }
}
