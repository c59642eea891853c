/*
 * Reads the process ids a fake tool wrote and checks each one against /proc to see whether it
 * still runs.
 */
#include "tests/support/Pids.h"

#include <QFile>

namespace kelvara::test
{

QList<qint64> notedPids(const QString &file)
{
    QList<qint64> pids;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
    return pids;
}

bool stillRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state follows the last ')', because the command name in parentheses may itself hold
    // spaces or brackets. For example, "1234 (tool) Z ..." reads as a zombie.
    const qsizetype at = text.lastIndexOf(')');
    return at >= 0 && text.mid(at + 2, 1) != "Z";
}

} // namespace kelvara::test
