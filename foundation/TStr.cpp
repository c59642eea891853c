/*
 * Each TStr static member forwards unchanged to the free helper of the same name.
 */
#include "foundation/TStr.h"

#include "foundation/Strings.h"

namespace kelvara
{

QString TStr::PadLeft(const QString &S, int Length, QChar PadChar)
{
    // The qualified name is needed, since an unqualified PadLeft here would find this member and
    // call itself.
    return kelvara::PadLeft(S, Length, PadChar);
}

QString TStr::PadRight(const QString &S, int Length, QChar PadChar)
{
    return kelvara::PadRight(S, Length, PadChar);
}

QString TStr::RemoveAll(const QString &S, const QString &SubStr, bool IgnoreCase)
{
    return kelvara::RemoveAll(S, SubStr, IgnoreCase);
}

} // namespace kelvara
