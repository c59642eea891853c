/*
 * Runs several tool processes with at most FSlots of them alive at once, all read from the calling
 * thread. Queue adds a run and starts as many queued runs as there are free slots. Wait then
 * alternates startQueued and poll until its run is Done, and takes its output once. poll waits on
 * the pipes of the running tools and the stop-signal descriptor, feeds each block it reads to that
 * run's line splitter, and calls finish when a pipe gives no more data; finish reaps the tool and
 * frees its slot. A run goes Queued, Running, Done, Taken, or straight from Queued to Done when
 * its tool cannot be started.
 */
#include "engine/ToolRuns.h"

#include "engine/ConRun.h"
#include "platform/StopSignals.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace kelvara
{

int DefaultToolRunSlots()
{
    // Example: 16 cores give 8 slots; any count below 1 gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

struct TToolRuns::TRun {
    enum class TState { Queued, Running, Done, Taken };
    TState State = TState::Queued;
    QString Exe;
    QStringList Args;
    std::unique_ptr<ChildProcess> Tool;
    TLineSplitter Splitter;
    TToolOutput Output;
};

// A count of 0 or less still gives one slot, so queued runs can always start.
TToolRuns::TToolRuns(int slotCount) : FSlots(std::max(slotCount, 1)) {}

TToolRuns::~TToolRuns()
{
    // All are killed before the first is reaped, so no tool waits on another's reaping.
    for (const auto &run : FRuns)
        if (run->Tool)
            run->Tool->Terminate(ExitCodeSignaled);
}

int TToolRuns::Queue(const QString &exe, const QStringList &args)
{
    auto run = std::make_unique<TRun>();
    run->Exe = exe;
    run->Args = args;
    FRuns.push_back(std::move(run));
    ++FUnfinished;
    startQueued();
    // Runs are never removed from FRuns, so the ticket is the run's index there.
    return int(FRuns.size()) - 1;
}

void TToolRuns::startQueued()
{
    // FNextToStart only moves forward, so runs start in the order they were queued.
    while (FRunning < FSlots && FNextToStart < FRuns.size()) {
        TRun &run = *FRuns[FNextToStart++];
        auto tool = std::make_unique<ChildProcess>();
        try {
            StartTool(*tool, run.Exe, run.Args);
        } catch (const EOSError &) {
            // A tool that cannot be started yields nothing to analyse, as one that prints nothing.
            run.Output.ExitCode = -1;
            // FRunning is not raised, so the loop goes on and gives the free slot to the next
            // queued run.
            run.State = TRun::TState::Done;
            continue;
        }
        run.Tool = std::move(tool);
        run.State = TRun::TState::Running;
        ++FRunning;
    }
}

void TToolRuns::finish(TRun &run)
{
    run.Output.ExitCode = int(run.Tool->Finish(ToolExitWaitMs));
    run.Splitter.Finish([&run](const QString &line, bool append) {
        TLineSplitter::Store(run.Output.Lines, line, append);
    });
    run.Tool.reset(); // reaped; its pipes close now
    run.State = TRun::TState::Done;
    // The freed slot is filled by the startQueued call at the end of poll.
    --FRunning;
}

void TToolRuns::poll()
{
    std::vector<pollfd> fds;
    std::vector<TRun *> owners;
    for (const auto &run : FRuns)
        if (run->State == TRun::TState::Running) {
            fds.push_back({run->Tool->OutputFd(), POLLIN, 0});
            owners.push_back(run.get());
        }
    // A stopping signal ends every tool at once, as it ends a single run (ConRun).
    const int stopFd = FStopSeen ? -1 : platform::StopSignalFd();
    if (stopFd >= 0)
        fds.push_back({stopFd, POLLIN, 0});
    if (fds.empty())
        return;
    // A timeout of -1 blocks until some descriptor is ready.
    if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
        return; // EINTR: the caller polls again
    if (stopFd >= 0 && (fds.back().revents & POLLIN)) {
        FStopSeen = true;
        for (TRun *run : owners)
            run->Tool->Terminate(ExitCodeSignaled);
    }
    char buffer[ToolReadBlockSize];
    for (std::size_t i = 0; i < owners.size(); ++i) {
        // A hang-up or error also leads to a read, so that a read giving no data ends the run
        // through finish.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        TRun &run = *owners[i];
        const qsizetype n = run.Tool->ReadReady(buffer, qsizetype(sizeof buffer));
        if (n > 0)
            run.Splitter.Feed(buffer, n, [&run](const QString &line, bool append) {
                TLineSplitter::Store(run.Output.Lines, line, append);
            });
        else
            finish(run);
    }
    startQueued();
}

TToolOutput TToolRuns::Wait(int ticket)
{
    if (ticket < 0 || std::size_t(ticket) >= FRuns.size())
        return {};
    TRun &run = *FRuns[std::size_t(ticket)];
    // A ticket whose output was already taken gives an empty output.
    if (run.State == TRun::TState::Taken)
        return {};
    // Each pass reads every running tool, not only this ticket's.
    while (run.State != TRun::TState::Done) {
        startQueued();
        poll();
    }
    run.State = TRun::TState::Taken;
    --FUnfinished;
    return std::move(run.Output);
}

} // namespace kelvara
