#include "tests/support/RunProgram.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace kelvara::test
{

TRunResult runKelvara(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARA_BINARY), args);
    TRunResult r;
    r.Finished = p.waitForFinished(240000);
    if (!r.Finished)
        p.kill();
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.StdErr = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString settingsIniState()
{
    const QFileInfo ini(QFileInfo(QStringLiteral(KELVARA_BINARY)).dir().filePath("Kelvara.ini"));
    return ini.exists()
               ? ini.lastModified().toString(Qt::ISODateWithMs) + QString::number(ini.size())
               : QStringLiteral("missing");
}

} // namespace kelvara::test
