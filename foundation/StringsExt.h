#pragma once

#include <QString>
#include <QStringList>

namespace kelvara
{

// Appends to List (not cleared) every piece of S before each Separator, trimmed (empty inner
// pieces kept), and the trimmed rest when it is not empty. Nothing happens when List is null.
void SplitAndTrim(const QString &S, QStringList *List, const QString &Separator);

} // namespace kelvara
