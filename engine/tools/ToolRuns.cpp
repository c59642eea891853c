#include "engine/tools/ToolRuns.h"

#include "engine/tools/ConRun.h"
#include "engine/tools/HungTools.h"
#include "foundation/TimeLogger.h"
#include "platform/StopSignals.h"
#include "platform/Wake.h"

#include <QThread>
#include <algorithm>
#include <optional>
#include <utility>

namespace kelvara
{

int DefaultToolRunSlots()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

struct TToolRuns::TRun {
    enum class TState { Queued, Running, Done, Taken };
    TState State = TState::Queued;
    QString Exe;
    QStringList Args;
    // The tool's question after the hangs of these arguments (HungTools.h): no ticket, no slot.
    std::optional<QStringList> AskedFor;
    std::unique_ptr<ChildProcess> Tool;
    TLineSplitter Splitter;
    TToolOutput Output;
};

TToolRuns::TToolRuns(int slotCount) : FSlots(std::max(slotCount, 1)) {}

TToolRuns::~TToolRuns()
{
    // All are killed before the first is reaped, so no tool waits on another's reaping.
    for (const auto &run : FRuns)
        if (run->Tool)
            run->Tool->Terminate(ExitCodeSignaled);
    // A question this loop did not see answered is asked again by the next hang.
    for (const auto &run : FRuns)
        if (run->AskedFor && run->State != TRun::TState::Done)
            NoteToolQuestion(run->Exe, *run->AskedFor, {}, false);
    for (const auto &[exe, args] : FQuestionsDue)
        NoteToolQuestion(exe, args, {}, false);
}

int TToolRuns::Queue(const QString &exe, const QStringList &args)
{
    auto run = std::make_unique<TRun>();
    run->Exe = exe;
    run->Args = args;
    FRuns.push_back(std::move(run));
    ++FUnfinished;
    startQueued();
    return int(FRuns.size()) - 1;
}

void TToolRuns::startQueued()
{
    // After a stop the loop that owns the runs is ending: no tool is started any more.
    const bool stopped = FStopSeen || platform::StopSignalNumber() != 0;
    askQuestions(stopped);
    while (FRunning < FSlots && FNextToStart < FRuns.size()) {
        TRun &run = *FRuns[FNextToStart];
        if (run.State != TRun::TState::Queued) { // a question, started when it was due
            ++FNextToStart;
            continue;
        }
        THungBefore hung = stopped ? THungBefore::No : ToolHungBefore(run.Exe, run.Args);
        if (hung == THungBefore::Asking) {
            if (asking(KindOfCall(run.Exe, run.Args)))
                return; // the calls after it wait for the tool's answer
            hung = THungBefore::No;
        }
        ++FNextToStart;
        if (stopped || hung != THungBefore::No) {
            run.Output = stopped ? TToolOutput() : HungAnswer(hung);
            run.State = TRun::TState::Done;
            continue;
        }
        if (start(run))
            ++FRunning;
    }
}

bool TToolRuns::start(TRun &run)
{
    auto tool = std::make_unique<ChildProcess>();
    try {
        StartTool(*tool, run.Exe, run.Args);
    } catch (const EOSError &) {
        // A tool that cannot be started yields nothing to analyse, as one that prints nothing.
        run.Output.ExitCode = -1;
        run.State = TRun::TState::Done;
        return false;
    }
    // Each run has the short-run limit of its own, from its start.
    tool->SetTimeLimit(ShortRunLimitMs);
    run.Tool = std::move(tool);
    run.State = TRun::TState::Running;
    return true;
}

void TToolRuns::askQuestions(bool stopped)
{
    for (auto &[exe, args] : std::exchange(FQuestionsDue, {})) {
        auto question = std::make_unique<TRun>();
        question->Exe = exe;
        question->Args = ToolQuestionArgs();
        question->AskedFor = args;
        if (stopped || !start(*question)) {
            NoteToolQuestion(exe, args, question->Output, !stopped);
            continue;
        }
        FRuns.push_back(std::move(question));
    }
}

bool TToolRuns::asking(const QString &kind) const
{
    for (const auto &run : FRuns)
        if (run->AskedFor && run->State == TRun::TState::Running &&
            KindOfCall(run->Exe, *run->AskedFor) == kind)
            return true;
    return false;
}

void TToolRuns::finish(TRun &run)
{
    run.Output.ExitCode = int(run.Tool->Finish(ToolExitWaitMs));
    if (run.Tool->TimedOut()) {
        run.Output.ExitCode = -1; // as RunToolDefault reports it
        run.Output.TimedOut = true;
    }
    run.Splitter.Finish([&run](const QString &line, bool append) {
        TLineSplitter::Store(run.Output.Lines, line, append);
    });
    run.Tool.reset(); // reaped; its pipes close now
    run.State = TRun::TState::Done;
    if (run.AskedFor) {
        NoteToolQuestion(run.Exe, *run.AskedFor, run.Output);
        return;
    }
    --FRunning;
    // Asked from the next start on: this may be called while the runs are walked.
    if (NoteShortRun(run.Exe, run.Args, run.Output))
        FQuestionsDue.emplace_back(run.Exe, run.Args);
}

void TToolRuns::SetWake(int fd, std::function<void()> onWake)
{
    FWakeFd = onWake ? fd : -1;
    FOnWake = std::move(onWake);
}

void TToolRuns::stopAll()
{
    FStopSeen = true;
    for (const auto &run : FRuns)
        if (run->State == TRun::TState::Running)
            run->Tool->Terminate(ExitCodeSignaled);
}

bool TToolRuns::poll()
{
    // A stop that came while no run was watched (between two waits, or before the first)
    // ends the runs as well.
    if (!FStopSeen && platform::StopSignalNumber() != 0)
        stopAll();
    std::vector<platform::Watched> fds;
    std::vector<TRun *> owners;
    int waitMs = -1; // until the nearest time limit
    bool ended = false;
    for (const auto &run : FRuns)
        if (run->State == TRun::TState::Running) {
            if (run->Tool->OverTime()) {
                finish(*run); // killed; what it printed so far is its output
                ended = true;
                continue;
            }
            fds.push_back({run->Tool->OutputFd()});
            owners.push_back(run.get());
            const int left = run->Tool->TimeLeftMs();
            if (left >= 0 && (waitMs < 0 || left < waitMs))
                waitMs = left;
        }
    if (ended || (owners.empty() && (FWakeFd < 0 || FStopSeen))) {
        // A run ended by its limit may be the one waited for: the caller looks before this
        // waits again, else only the wake descriptor might be left to wait on, for ever.
        // After a stop nothing is waited for once the tools have gone.
        startQueued();
        return ended;
    }
    if (FWaitEndsMs >= 0) {
        const int left = int(std::max<std::int64_t>(FWaitEndsMs - GetTimeMs(), 0));
        if (waitMs < 0 || left < waitMs)
            waitMs = left;
    }
    const std::size_t wakeAt = fds.size();
    if (FWakeFd >= 0)
        fds.push_back({FWakeFd});
    // A stopping signal ends every tool at once, as it ends a single run (ConRun).
    const int stopFd = FStopSeen ? -1 : platform::StopSignalFd();
    if (stopFd >= 0)
        fds.push_back({stopFd});
    const int ready = platform::WaitForInput(fds, waitMs);
    if (ready <= 0)
        return true; // EINTR or a time limit: the caller polls again
    if (stopFd >= 0 && fds.back().readable)
        stopAll();
    char buffer[ToolReadBlockSize];
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (!fds[i].readable && !fds[i].hungUp && !fds[i].failed)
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
    // Last, with every look at the runs done: it may queue more.
    if (FWakeFd >= 0 && (fds[wakeAt].readable || fds[wakeAt].failed))
        FOnWake();
    return true;
}

void TToolRuns::WaitUntil(const std::function<bool()> &done, int limitMs)
{
    FWaitEndsMs = limitMs >= 0 ? GetTimeMs() + limitMs : -1;
    while (!done()) {
        if (FWaitEndsMs >= 0 && GetTimeMs() >= FWaitEndsMs)
            break;
        startQueued();
        if (!poll())
            break;
    }
    FWaitEndsMs = -1;
}

TToolOutput TToolRuns::Wait(int ticket)
{
    if (ticket < 0 || std::size_t(ticket) >= FRuns.size())
        return {};
    TRun &run = *FRuns[std::size_t(ticket)];
    if (run.State == TRun::TState::Taken)
        return {};
    while (run.State != TRun::TState::Done) {
        startQueued();
        poll();
    }
    run.State = TRun::TState::Taken;
    --FUnfinished;
    return std::move(run.Output);
}

} // namespace kelvara
