// The side-by-side runs watch one more descriptor while they wait (the media library's
// workers): its handler runs on the waiting thread, may queue runs, and wakes a wait that has
// no tool running.
#include "engine/tools/ToolRuns.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace kelvara;

namespace
{

class ToolRunsWake : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
    void TearDown() override
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void signal() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
    void drain()
    {
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
    }
    int fds[2] = {-1, -1};
};

} // namespace

TEST_F(ToolRunsWake, TheHandlerQueuesRunsWhileAReportIsAwaited)
{
    TToolRuns runs(2);
    int wakes = 0, queued = -1;
    runs.SetWake(fds[0], [&] {
        drain();
        ++wakes;
        queued = runs.Queue("/bin/sh", {"-c", "echo second"});
    });
    const int first = runs.Queue("/bin/sh", {"-c", "sleep 0.5; echo first"});
    signal();
    const TToolOutput a = runs.Wait(first);
    EXPECT_EQ(a.Lines.value(0), "first");
    EXPECT_EQ(wakes, 1);
    ASSERT_GE(queued, 0);
    const TToolOutput b = runs.Wait(queued);
    EXPECT_EQ(b.ExitCode, 0);
    EXPECT_EQ(b.Lines.value(0), "second");
    EXPECT_EQ(runs.Unfinished(), 0);
}

TEST_F(ToolRunsWake, AWaitWithNoToolRunningEndsWhenWoken)
{
    TToolRuns runs(2);
    bool woken = false;
    runs.SetWake(fds[0], [&] {
        drain();
        woken = true;
    });
    std::thread late([this] {
        QThread::msleep(100);
        signal();
    });
    runs.WaitUntil([&] { return woken; });
    late.join();
    EXPECT_TRUE(woken);

    // Nothing running and nothing watched: the wait cannot be met and ends at once.
    runs.SetWake(-1, {});
    runs.WaitUntil([] { return false; });
}
