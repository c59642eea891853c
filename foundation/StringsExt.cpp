/*
 * Splits text at a separator and appends the trimmed pieces to the caller's list.
 */
#include "foundation/StringsExt.h"

#include "foundation/Strings.h"

namespace kelvara
{

void SplitAndTrim(const QString &S, QStringList *List, const QString &Separator)
{
    if (!List)
        return;
    QString rest = S;
    if (!Separator.isEmpty()) {
        qsizetype at;
        while ((at = rest.indexOf(Separator)) >= 0) {
            List->append(TrimLow(rest.left(at)));
            // Trimming the rest also strips blanks before the next piece: "a , b ," with "," gives
            // "a", then "b", and the empty rest is not added.
            rest = TrimLow(rest.mid(at + Separator.size()));
        }
    }
    rest = TrimLow(rest);
    if (!rest.isEmpty())
        List->append(rest);
}

} // namespace kelvara
