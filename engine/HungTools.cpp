#include "engine/HungTools.h"

#include "engine/AnalysisCache.h"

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

QHash<QString, TFileStamp> &Hung()
{
    static QHash<QString, TFileStamp> hung;
    return hung;
}

} // namespace

bool ToolHungBefore(const QString &exe, const QStringList &args)
{
    const auto found = Hung().constFind(callKind(exe, args));
    return found != Hung().constEnd() && *found == StampOfFile(exe);
}

void NoteToolHung(const QString &exe, const QStringList &args)
{
    Hung().insert(callKind(exe, args), StampOfFile(exe));
}

void ForgetHungTools()
{
    Hung().clear();
}

} // namespace kelvara
