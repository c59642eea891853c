#include "foundation/StringsExt.h"

namespace kelvara
{

namespace
{

// Characters at or below the blank, as every trim of the program.
QString trimLow(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && S.at(first).unicode() <= u' ')
        ++first;
    while (last > first && S.at(last - 1).unicode() <= u' ')
        --last;
    return S.mid(first, last - first);
}

} // namespace

void SplitAndTrim(const QString &S, QStringList *List, const QString &Separator)
{
    if (!List)
        return;
    QString rest = S;
    if (!Separator.isEmpty()) {
        qsizetype at;
        while ((at = rest.indexOf(Separator)) >= 0) {
            List->append(trimLow(rest.left(at)));
            rest = trimLow(rest.mid(at + Separator.size()));
        }
    }
    rest = trimLow(rest);
    if (!rest.isEmpty())
        List->append(rest);
}

} // namespace kelvara
