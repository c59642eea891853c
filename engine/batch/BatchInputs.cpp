/*
 * Answers whether a path is one of the batch's inputs, telling the asking row's own input apart
 * from the others, and keeps one lock-guarded list of refused input names for the whole process.
 */
#include "engine/batch/BatchInputs.h"

#include <QMutex>

namespace kelvara
{

TInputMatch TBatchInputs::Match(const QString &path, const QString &rowInput) const
{
    // The row's own input is checked first, so a path that is also in the set still reports
    // RowInput.
    if (FSame.Same(path, rowInput))
        return TInputMatch::RowInput;
    return FFiles.Holds(path) ? TInputMatch::OtherInput : TInputMatch::None;
}

TIsInput TBatchInputs::Rule(const QString &rowInput) const
{
    return [this, rowInput](const QString &path) { return Holds(path, rowInput); };
}

namespace
{
QMutex RefusedLock;
QStringList &Refused()
{
    static QStringList refused;
    return refused;
}
} // namespace

void NoteRefusedInput(const QString &path)
{
    const QMutexLocker lock(&RefusedLock);
    // Empty paths and repeats are dropped, so each name is listed once.
    if (!path.isEmpty() && !Refused().contains(path))
        Refused() << path;
}

QStringList RefusedInputs()
{
    const QMutexLocker lock(&RefusedLock);
    // Returns a copy taken under the lock, so callers read it without holding the lock.
    return Refused();
}

} // namespace kelvara
