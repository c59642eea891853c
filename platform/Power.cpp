/*
 * Powers the computer off through systemctl behind the PowerControl interface. A single
 * process-wide slot holds the control in use. CurrentPowerControl fills that slot with a
 * SystemctlPowerControl on first use, and SetPowerControl swaps it, so a test can install a fake
 * first. PowerOff finds systemctl in fixed folders, then passes that path and {"poweroff"} to its
 * runner, and succeeds only on exit code 0.
 */
#include "platform/Power.h"

#include <QFileInfo>
#include <QProcess>

namespace kelvara::platform
{

namespace
{

// Waits 5 s for the start and 60 s for the end. A timeout kills the child and gives -1, and so
// does a crash, so only a normal exit's code reaches the caller.
int RunProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The child's output goes straight to this program's own standard output and error, so no pipe
    // fills up unread.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::unique_ptr<PowerControl> &Installed()
{
    // A function-local static is made on first use, so no other static's initialisation order
    // matters.
    static std::unique_ptr<PowerControl> control;
    return control;
}

} // namespace

SystemctlPowerControl::SystemctlPowerControl() : runner_(RunProcess) {}

SystemctlPowerControl::SystemctlPowerControl(Runner runner) : runner_(std::move(runner)) {}

QString SystemctlPowerControl::Program()
{
    // A fixed place, not the PATH: what runs here must not depend on the environment.
    for (const char *candidate : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

QStringList SystemctlPowerControl::Arguments()
{
    return {QStringLiteral("poweroff")};
}

bool SystemctlPowerControl::PowerOff()
{
    const QString program = Program();
    // With no systemctl, or a runner built empty, nothing runs and the result is false.
    if (program.isEmpty() || !runner_)
        return false;
    return runner_(program, Arguments()) == 0;
}

PowerControl &CurrentPowerControl()
{
    auto &control = Installed();
    // Also taken after SetPowerControl(nullptr) emptied the slot.
    if (!control)
        control = std::make_unique<SystemctlPowerControl>();
    return *control;
}

std::unique_ptr<PowerControl> SetPowerControl(std::unique_ptr<PowerControl> control)
{
    // The caller may get nullptr here when no control has been made yet.
    auto previous = std::move(Installed());
    Installed() = std::move(control);
    return previous;
}

} // namespace kelvara::platform
