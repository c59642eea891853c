#include "engine/HungTools.h"

#include "engine/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"

#include <QHash>

namespace kelvara
{

namespace
{

// The program and what it is asked: the arguments with the input file's name left out.
QString callKind(const QString &exe, const QStringList &args)
{
    QStringList kind{exe};
    for (qsizetype i = 0; i < args.size(); ++i) {
        kind << args[i];
        if (args[i] == QLatin1String("-i"))
            ++i;
    }
    return kind.join(QChar(0));
}

QString inputOf(const QStringList &args)
{
    const qsizetype at = args.indexOf(QLatin1String("-i"));
    return at >= 0 ? args.value(at + 1) : QString();
}

// A call that hung: the program and its input as they were then.
struct THungCall {
    TFileStamp Tool, Input;
};

// A kind of call: its hangs since its last answer, on the program as it is now.
struct TKind {
    TFileStamp Tool;
    int HangsInARow = 0;
    bool Said = false;
};

struct THung {
    QHash<QString, THungCall> Calls; // by the whole call
    QHash<QString, TKind> Kinds;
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
    const TFileStamp tool = StampOfFile(exe);
    TKind &kind = Hung().Kinds[callKind(exe, args)];
    if (!(kind.Tool == tool))
        kind = TKind{tool};
    return kind;
}

} // namespace

THungBefore ToolHungBefore(const QString &exe, const QStringList &args)
{
    const auto found = Hung().Calls.constFind(wholeCall(exe, args));
    if (found != Hung().Calls.constEnd() && found->Tool == StampOfFile(exe) &&
        found->Input == StampOfFile(inputOf(args)))
        return THungBefore::ThisCall;
    if (kindOf(exe, args).HangsInARow >= HangsInARow)
        return THungBefore::EveryCall;
    return THungBefore::No;
}

void NoteToolHung(const QString &exe, const QStringList &args)
{
    Hung().Calls.insert(wholeCall(exe, args),
                        THungCall{StampOfFile(exe), StampOfFile(inputOf(args))});
    TKind &kind = kindOf(exe, args);
    if (++kind.HangsInARow == HangsInARow && !kind.Said) {
        kind.Said = true;
        ReportLine(ConsoleText(AppStrings.Console.ToolHangsEveryCall,
                               {exe, QString::number(HangsInARow)}));
    }
}

void NoteToolAnswered(const QString &exe, const QStringList &args)
{
    kindOf(exe, args).HangsInARow = 0;
}

void ForgetHungTools()
{
    Hung().Calls.clear();
    Hung().Kinds.clear();
}

} // namespace kelvara
