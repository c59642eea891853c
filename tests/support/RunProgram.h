#pragma once
// The built program run as a script runs it: no display, no chosen platform.
#include <QString>
#include <QStringList>

namespace kelvara::test
{

struct TRunResult {
    int ExitCode = -1; // -1 when the program crashed or was killed
    bool Finished = false;
    QString StdErr;
};

// Runs KELVARA_BINARY with args and waits up to four minutes for it to end.
TRunResult runKelvara(const QStringList &args);

// The settings INI beside the program: its time and size, or "missing", to see that a run did
// not write it.
QString settingsIniState();

} // namespace kelvara::test
