#pragma once

#include <QChar>
#include <QString>

namespace kelvara
{

// Class-level forms of three text helpers of foundation/Strings.h, same arguments and results.
struct TStr {
    static QString PadLeft(const QString &S, int Length, QChar PadChar);
    static QString PadRight(const QString &S, int Length, QChar PadChar);
    static QString RemoveAll(const QString &S, const QString &SubStr, bool IgnoreCase);
};

} // namespace kelvara
