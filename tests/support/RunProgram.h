#pragma once
// The built program run as a script runs it: no display, no chosen platform.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvara::test
{

struct TRunResult {
    int ExitCode = -1; // -1 when the program crashed or was killed
    bool Finished = false;
    QString StdErr;
};

// Runs KELVARA_BINARY with args and waits up to four minutes for it to end. The environment is
// a script's: no display and no XDG runtime folder.
TRunResult runKelvara(const QStringList &args);
// The same, given up (and killed) after timeoutMs, with extra set in the environment: for a run
// that might hang, so the hang fails the test instead of holding it.
TRunResult runKelvara(const QStringList &args, int timeoutMs, const QProcessEnvironment &extra);
// The same with one more parameter of exactly these bytes at the end (a name that is not valid
// UTF-8, which a QString cannot carry).
TRunResult runKelvara(const QStringList &args, const QByteArray &rawLastArg);

// What a run may change: the program (a copy of the built one), the environment, the time it
// is given, and a step in the child before the program starts (a file-size limit, a user).
struct TRunSetup {
    QString Program; // empty: the built program
    QProcessEnvironment Extra;
    int TimeoutMs = 240000;
    std::function<void()> InChild;
};
TRunResult runKelvara(const QStringList &args, const TRunSetup &setup);
// The built program started in workingDir, as a user starts it from a folder of theirs.
TRunResult runKelvaraIn(const QString &workingDir, const QStringList &args);

// A copy of the built program in folder (made where missing), its settings file beside it
// holding settings; empty when it could not be made.
QString copyProgram(const QString &folder, const QByteArray &settings);
// program (a copy, or empty: the built one) run as a batch that converts and closes without a
// window or a message ("-AUTOCONVERT -AUTOCLOSE -SILENT=2" before args), extra set in its
// environment.
TRunResult runAutoConvert(const QString &program, const QStringList &args,
                          const QProcessEnvironment &extra = {});

// The settings INI beside the program: its time and size, or "missing", to see that a run did
// not write it.
QString settingsIniState();

} // namespace kelvara::test
