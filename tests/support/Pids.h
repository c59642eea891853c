#pragma once
// The processes a fake tool started: for tests that no tool outlives its run.
#include <QList>
#include <QString>

namespace kelvara::test
{

// The process ids a fake tool noted in file, one a line; none when it wrote nothing yet.
QList<qint64> notedPids(const QString &file);
// Gone, or a zombie waiting for whoever adopted it: nothing that runs.
bool stillRunning(qint64 pid);

} // namespace kelvara::test
