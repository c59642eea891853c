#include "engine/tools/HungTools.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <QHash>

namespace kelvara
{

namespace
{

QString inputOf(const QStringList &args)
{
    const qsizetype at = args.indexOf(QLatin1String("-i"));
    return at >= 0 ? args.value(at + 1) : QString();
}

// A call that hung: the program and its input as they were then.
struct THungCall {
    std::optional<platform::FileFacts> Tool, Input;
};

// A kind of call: its hangs since its last answer, on the program as it is now.
struct TKind {
    std::optional<platform::FileFacts> Tool;
    int HangsInARow = 0;
    enum class TState { Counting, Asking, Hanging } State = TState::Counting;
    bool Said = false;
};

struct THung {
    QHash<QString, THungCall> Calls; // by the whole call
    QHash<QString, TKind> Kinds;
    bool KeepForNextBatch = false;
};

THung &Hung()
{
    static THung hung;
    return hung;
}

QString wholeCall(const QString &exe, const QStringList &args)
{
    return (QStringList{exe} + args).join(QChar(0));
}

// The kind's state, counted afresh once the program's file was replaced.
TKind &kindOf(const QString &exe, const QStringList &args)
{
    const auto tool = platform::ReadRegularFileFacts(exe);
    TKind &kind = Hung().Kinds[KindOfCall(exe, args)];
    if (!platform::SameFileState(kind.Tool, tool))
        kind = TKind{tool};
    return kind;
}

void giveUp(TKind &kind, const QString &exe)
{
    kind.State = TKind::TState::Hanging;
    if (kind.Said)
        return;
    kind.Said = true;
    ReportLine(
        ConsoleText(AppStrings.Console.ToolHangsEveryCall, {exe, QString::number(HangsInARow)}));
}

} // namespace

QString KindOfCall(const QString &exe, const QStringList &args)
{
    QStringList kind{exe};
    for (qsizetype i = 0; i < args.size(); ++i) {
        kind << args[i];
        if (args[i] == QLatin1String("-i"))
            ++i;
    }
    return kind.join(QChar(0));
}

THungBefore ToolHungBefore(const QString &exe, const QStringList &args)
{
    const auto found = Hung().Calls.constFind(wholeCall(exe, args));
    if (found != Hung().Calls.constEnd() &&
        platform::SameFileState(found->Tool, platform::ReadRegularFileFacts(exe)) &&
        platform::SameFileState(found->Input, platform::ReadRegularFileFacts(inputOf(args))))
        return THungBefore::ThisCall;
    switch (kindOf(exe, args).State) {
    case TKind::TState::Hanging:
        return THungBefore::EveryCall;
    case TKind::TState::Asking:
        return THungBefore::Asking;
    default:
        return THungBefore::No;
    }
}

TToolOutput HungAnswer(THungBefore hung)
{
    TToolOutput out;
    out.TimedOut = true; // it would only hang again
    out.TakenAsHanging = hung == THungBefore::EveryCall;
    return out;
}

QStringList ToolQuestionArgs()
{
    return {QStringLiteral("-version")};
}

bool NoteShortRun(const QString &exe, const QStringList &args, const TToolOutput &out)
{
    if (platform::StopSignalNumber() != 0)
        return false; // a tool ended by the stop has neither answered nor hung
    TKind &kind = kindOf(exe, args);
    if (!out.TimedOut) {
        kind.HangsInARow = 0;
        kind.State = TKind::TState::Counting;
        return false;
    }
    Hung().Calls.insert(wholeCall(exe, args),
                        THungCall{platform::ReadRegularFileFacts(exe),
                                  platform::ReadRegularFileFacts(inputOf(args))});
    // While the tool is asked (the runs that were going on when the count was reached), or once
    // it is given up, a hang adds nothing.
    if (kind.State != TKind::TState::Counting || ++kind.HangsInARow < HangsInARow)
        return false;
    if (args == ToolQuestionArgs()) {
        giveUp(kind, exe); // the question itself did not answer
        return false;
    }
    kind.State = TKind::TState::Asking;
    return true;
}

void NoteToolQuestion(const QString &exe, const QStringList &args, const TToolOutput &answer,
                      bool asked)
{
    TKind &kind = kindOf(exe, args);
    if (kind.State != TKind::TState::Asking)
        return; // an answer of that kind came meanwhile
    if (!asked || platform::StopSignalNumber() != 0) {
        kind.State = TKind::TState::Counting;
        kind.HangsInARow = HangsInARow - 1;
        return;
    }
    if (answer.TimedOut) {
        giveUp(kind, exe);
        return;
    }
    // It answers (or cannot be started at all, which is no hang either): the files stalled.
    kind.State = TKind::TState::Counting;
    kind.HangsInARow = 0;
}

TToolOutput RunRemembered(const QString &exe, const QStringList &args, const TToolRunner &run)
{
    const THungBefore hung = ToolHungBefore(exe, args);
    if (hung == THungBefore::ThisCall || hung == THungBefore::EveryCall)
        return HungAnswer(hung);
    TToolOutput out = run(exe, args);
    if (NoteShortRun(exe, args, out))
        NoteToolQuestion(exe, args, run(exe, ToolQuestionArgs()));
    return out;
}

void BeginBatchHangMemory()
{
    if (!Hung().KeepForNextBatch)
        EndBatchHangMemory();
    Hung().KeepForNextBatch = false;
}

void KeepHangsForNextBatch()
{
    Hung().KeepForNextBatch = true;
}

void EndBatchHangMemory()
{
    Hung().Calls.clear();
    Hung().Kinds.clear();
}

void ForgetHungTools()
{
    EndBatchHangMemory();
    Hung().KeepForNextBatch = false;
}

} // namespace kelvara
