/*
 * Starts the program under test, or another binary, as a child process without any display
 * variables. It waits for the child with a timeout and returns whether it finished, its exit code
 * and its standard error. The runKelvara overloads and runKelvaraIn only choose the binary,
 * arguments, extra environment, timeout, child hook or working folder before calling the same run.
 * copyProgram and settingsIniState serve tests of where the program keeps its settings file.
 */
#include "tests/support/RunProgram.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace kelvara::test
{

namespace
{
TRunResult run(const QString &program, const QStringList &args,
               const QProcessEnvironment &extra = {}, int timeoutMs = 240000,
               const std::function<void()> &inChild = {}, const QString &workingDir = {})
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables are removed so the program has no display server to reach.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("XDG_RUNTIME_DIR"); // as under cron or a service
    // Inserted after the removals, so a test can put any of those variables back through extra.
    env.insert(extra);
    p.setProcessEnvironment(env);
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(program, args);
    TRunResult r;
    r.Finished = p.waitForFinished(timeoutMs);
    // A run past the timeout is killed and reported with Finished false.
    if (!r.Finished)
        p.kill();
    // Gives -1 for anything but a normal exit, so a crash never looks like an exit code.
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Only standard error is returned; nothing reads standard output.
    r.StdErr = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

TRunResult runKelvara(const QStringList &args)
{
    return run(QStringLiteral(KELVARA_BINARY), args);
}

TRunResult runKelvara(const QStringList &args, int timeoutMs, const QProcessEnvironment &extra)
{
    return run(QStringLiteral(KELVARA_BINARY), args, extra, timeoutMs);
}

TRunResult runKelvara(const QStringList &args, const TRunSetup &setup)
{
    // An empty Program means the built binary. The working folder stays the test's own.
    return run(setup.Program.isEmpty() ? QStringLiteral(KELVARA_BINARY) : setup.Program, args,
               setup.Extra, setup.TimeoutMs, setup.InChild);
}

TRunResult runKelvaraIn(const QString &workingDir, const QStringList &args)
{
    return run(QStringLiteral(KELVARA_BINARY), args, {}, 240000, {}, workingDir);
}

TRunResult runKelvara(const QStringList &args, const QByteArray &rawLastArg)
{
    // The shell's printf makes the bytes from octal escapes (\0ddd), which are plain ASCII.
    QString escaped;
    for (const char c : rawLastArg)
        escaped += QStringLiteral("\\0%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    QProcessEnvironment extra;
    extra.insert("KELVARA_RAW_ARG", escaped);
    // The bytes travel through the environment as ASCII and only become raw in the shell, so
    // QProcess never turns them into text. $0 is the binary and "$@" holds the other arguments,
    // with the raw one last.
    return run("/bin/sh",
               QStringList{"-c", "exec \"$0\" \"$@\" \"$(printf '%b' \"$KELVARA_RAW_ARG\")\"",
                           QStringLiteral(KELVARA_BINARY)} +
                   args,
               extra);
}

TRunResult runAutoConvert(const QString &program, const QStringList &args,
                          const QProcessEnvironment &extra)
{
    TRunSetup setup;
    setup.Program = program;
    setup.Extra = extra;
    // The three fixed switches come before the test's own arguments.
    return runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2"} + args, setup);
}

QString copyProgram(const QString &folder, const QByteArray &settings)
{
    const QString program = folder + "/kelvara";
    QFile ini(folder + "/Kelvara.ini");
    // Any failed step (the folder, the copy or the settings write) gives an empty path.
    // QFile::copy also fails when the target already exists.
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(KELVARA_BINARY), program) ||
        !ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size())
        return {};
    return program;
}

QString settingsIniState()
{
    const QFileInfo ini(QFileInfo(QStringLiteral(KELVARA_BINARY)).dir().filePath("Kelvara.ini"));
    // Combines the modification time to the millisecond with the size, so comparing two calls
    // shows whether a run touched the settings file beside the built binary.
    return ini.exists()
               ? ini.lastModified().toString(Qt::ISODateWithMs) + QString::number(ini.size())
               : QStringLiteral("missing");
}

} // namespace kelvara::test
