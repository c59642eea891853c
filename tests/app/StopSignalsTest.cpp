// The built program stopped by a signal in the middle of a conversion: it ends with status 1,
// no encoder goes on writing after it, and no half-written output stays behind.
#include "tests/support/Media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// The processes (not zombies) whose executable is exe, with their parent ids.
struct TProc {
    pid_t Pid;
    pid_t Parent;
    QByteArray CmdLine;
};

QList<TProc> processesOf(const QString &exe)
{
    QList<TProc> found;
    const QString canonical = QFileInfo(exe).canonicalFilePath();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QString target = QFile::symLinkTarget("/proc/" + entry + "/exe");
        if (target.endsWith(" (deleted)"))
            target.chop(10);
        if (target != canonical)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z")
            continue;
        QFile cmd("/proc/" + entry + "/cmdline");
        cmd.open(QIODevice::ReadOnly);
        found.append({pid, pid_t(fields[1].toInt()), cmd.readAll()});
    }
    return found;
}

// The encoder converting into outDir (not the analysis run), or 0 after timeoutMs.
pid_t waitForEncoder(const QString &outDir, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        for (const TProc &p : processesOf(ffmpegPath()))
            if (p.CmdLine.contains(QFile::encodeName(outDir)))
                return p.Pid;
        QThread::msleep(50);
    }
    return 0;
}

bool alive(pid_t pid)
{
    for (const TProc &p : processesOf(ffmpegPath()))
        if (p.Pid == pid)
            return true;
    return false;
}

void startKelvara(QProcess &p, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARA_BINARY), args);
}

// Half an hour of plain PCM: made in a second, and its conversion runs long enough to be
// stopped in the middle.
QString makeLongInput(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("long talk.flv");
    if (!runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=11025:cl=mono", "-t", "1800", "-c:a",
                    "pcm_s16le", path}))
        return {};
    return path;
}

TEST(StopSignalsRealTool, ASignalStopsTheEncoderDeletesTheOutputAndEndsWithStatus1)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = makeLongInput(dir);
    ASSERT_FALSE(input.isEmpty());

    const struct {
        int signo;
        const char *name;
    } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString("out-") + c.name);
        QProcess p;
        startKelvara(p, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input});
        ASSERT_TRUE(p.waitForStarted());
        const pid_t encoder = waitForEncoder(out, 120000);
        ASSERT_NE(encoder, 0) << "the encoder never started";
        QThread::msleep(300); // let it write a part of the output
        ::kill(pid_t(p.processId()), c.signo);
        ASSERT_TRUE(p.waitForFinished(20000)) << "the program did not end";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_FALSE(alive(encoder)) << "the encoder outlived the program";
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(out).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        // The report says what stopped the run, not that a file failed.
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(stdErr.contains("Kelvara: \"" + input +
                                    "\": stopped, not converted, its unfinished output deleted\n"
                                    "Kelvara: stopped by " + c.name +
                                    ": 0 of 1 files converted, the rest were not started\n"))
            << stdErr.toStdString();
        EXPECT_FALSE(stdErr.contains("exit code")) << stdErr.toStdString();
    }
}

// Nothing can catch SIGKILL: the encoder must still not outlive the program.
TEST(StopSignalsRealTool, TheEncoderDiesWithAKilledProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = makeLongInput(dir);
    ASSERT_FALSE(input.isEmpty());
    const QString out = dir.filePath("out");
    QProcess p;
    startKelvara(p, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input});
    ASSERT_TRUE(p.waitForStarted());
    const pid_t encoder = waitForEncoder(out, 120000);
    ASSERT_NE(encoder, 0) << "the encoder never started";
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(20000));
    QElapsedTimer t;
    t.start();
    while (alive(encoder) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(alive(encoder)) << "the encoder outlived the killed program";
}

} // namespace
