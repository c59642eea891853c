// The built program stopped by a signal in the middle of a conversion: it ends with status 1,
// no encoder goes on writing after it, and no half-written output stays behind.
#include "foundation/MemIniFile.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Pids.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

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

void startKelvara(QProcess &p, const QStringList &args,
                  const QString &program = QStringLiteral(KELVARA_BINARY),
                  const QProcessEnvironment &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(program, args);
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
                                    "Kelvara: stopped by " +
                                    c.name + ": 0 of 1 files converted\n"))
            << stdErr.toStdString();
        EXPECT_FALSE(stdErr.contains("exit code")) << stdErr.toStdString();
    }
}

// A stop while a big picture goes into the tags, on a share where each mebibyte takes most of a
// second (a shim stands in): the run ends about at once, not after the whole picture, with
// status 1, saying the row stopped, and leaves neither output nor temporary file.
TEST(StopSignalsRealTool, AStopWhileTheTagsAreWrittenEndsAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cover = dir.filePath("cover.png"), input = dir.filePath("song.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i",
                           "nullsrc=s=2400x2400,geq=random(1)*255:random(2)*255:random(3)*255",
                           "-frames:v", "1", cover}));
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "sine=d=5", "-i", cover, "-map", "0:a", "-map", "1", "-c:a",
                   "aac", "-c:v", "copy", "-disposition:v:0", "attached_pic", input}));
    ASSERT_GT(QFileInfo(cover).size(), 12 << 20);
    const QString out = dir.filePath("out");
    QProcessEnvironment slow;
    slow.insert("LD_PRELOAD", QStringLiteral(KELVARA_SLOWIOSHIM));
    slow.insert("KELVARA_TEST_SLOW_IO_MS", "800");
    // A preloaded library comes before the sanitizers' runtime in a test build.
    slow.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    QProcess p;
    startKelvara(p, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input},
                 QStringLiteral(KELVARA_BINARY), slow);
    ASSERT_TRUE(p.waitForStarted());
    const pid_t encoder = waitForEncoder(out, 120000);
    ASSERT_NE(encoder, 0) << "the encoder never started";
    QElapsedTimer converting;
    converting.start();
    while (alive(encoder) && converting.elapsed() < 120000)
        QThread::msleep(20);
    QThread::msleep(500); // into the picture
    ASSERT_EQ(p.state(), QProcess::Running) << "the tags were written before the stop";
    QElapsedTimer stop;
    stop.start();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    // Ten seconds and more of the picture were left to write.
    EXPECT_LT(stop.elapsed(), 5000) << "the stop waited for the tags";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(out).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(stdErr.contains("Kelvara: \"" + input + "\": stopped, not converted"))
        << stdErr.toStdString();
    EXPECT_TRUE(stdErr.contains("stopped by SIGINT: 0 of 1 files converted"))
        << stdErr.toStdString();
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

namespace
{

// A shell script as a fake encoder.
QString writeTool(const QTemporaryDir &dir, const char *name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body) < 0)
        return {};
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QThread::msleep(20);
    return done();
}

// A copy of the program in folder whose settings analyse nothing while files are added: the
// batch reads each file itself, the media library among it.
QString programAnalysingNothing(const QString &folder)
{
    const QString program = folder + "/kelvara";
    if (!QFileInfo::exists(program) &&
        (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(KELVARA_BINARY), program)))
        return {};
    writeFile(folder + "/Kelvara.ini", "[MAIN]\r\nFileAnalysis=None\r\n");
    return program;
}

} // namespace

// A stop while the command line's files are still being added (in the main window's
// constructor, the encoder's reports running side by side) ends the adding at once: no
// further report starts, none is left running, and the run says what stopped it.
TEST(StopSignalsRealTool, AStopWhileFilesAreAddedEndsTheAddingAndIsSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("clip 1.webm");
    ASSERT_TRUE(makeMedia(first, 1.0, {"-c:v", "libvpx", "-c:a", "libopus"}, true));
    QStringList inputs{first};
    for (int i = 2; i <= 40; ++i) {
        inputs << dir.filePath(QString("clip %1.webm").arg(i));
        ASSERT_TRUE(QFile::copy(first, inputs.last()));
    }
    // A slow report: each file takes seconds, so the stop comes while they are being read.
    const QString tool = writeTool(dir, "slow ffmpeg",
                                   "echo $$ >> \"$0.pids\"\nsleep 3\nexec '" +
                                       QFile::encodeName(ffmpegPath()) + "' \"$@\"\n");
    ASSERT_FALSE(tool.isEmpty());
    const struct {
        int signo;
        const char *name;
    } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tool + ".pids");
        QProcess p;
        startKelvara(p, QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-FFMPEG=" + tool,
                                    "-OUTDIR=" + dir.filePath("out")} +
                            inputs);
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return !notedPids(tool + ".pids").isEmpty(); }))
            << "no report started";
        ::kill(pid_t(p.processId()), c.signo);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
                  QString("Kelvara: stopped by ") + c.name +
                      ": 0 of 40 files converted, the rest were not started\n");
        const QList<qint64> started = notedPids(tool + ".pids");
        EXPECT_LT(started.size(), 40) << "every file was still analysed";
        for (const pid_t pid : started)
            EXPECT_TRUE(waitFor([pid] { return !stillRunning(pid); }, 5000)) << pid;
    }
}

// A run left open after its batch (no -AUTOCLOSE) and stopped then still says the stop, with
// the file it converted counted and kept.
TEST(StopSignalsRealTool, AStopAfterTheBatchIsSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    const QString out = dir.filePath("out");
    // Closed by the stop from its window, the program saves its settings: a copy of its own
    // keeps them out of the folder the other runs share.
    const QString program = dir.filePath("prog/kelvara");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("prog")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_BINARY), program));
    QProcess p;
    // Left open, the program shows its window: offscreen, as no display is there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, {"-AUTOCONVERT", "-SILENT=2", "-OUTDIR=" + out, input});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(out + "/clip.mp3"); })) << "no output";
    QThread::msleep(1500); // the batch is over and the window waits
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "Kelvara: stopped by SIGTERM: 1 of 1 files converted\n");
    EXPECT_GT(QFileInfo(out + "/clip.mp3").size(), 0);
}

// The program itself stopped (SIGSTOP) while the encoder finishes, then SIGTERM and SIGCONT:
// the finished but unpublished file goes like any stopped row's, and the row says so.
TEST(StopSignalsRealTool, AStopSeenOnlyAfterTheEncoderEndedStillNamesTheRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    // The conversion waits for a go, so it can end while the program is stopped.
    const QString tool = writeTool(dir, "waiting ffmpeg",
                                   "if [ \"$#\" -gt 2 ]; then\n"
                                   "  echo $$ > \"$0.pids\"\n"
                                   "  while [ ! -e \"$0.go\" ]; do sleep 0.05; done\n"
                                   "fi\n"
                                   "exec '" +
                                       QFile::encodeName(ffmpegPath()) + "' \"$@\"\n");
    ASSERT_FALSE(tool.isEmpty());
    const QString out = dir.filePath("out");
    QProcess p;
    startKelvara(
        p, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-FFMPEG=" + tool, "-OUTDIR=" + out, input});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !notedPids(tool + ".pids").isEmpty(); }));
    const qint64 encoder = notedPids(tool + ".pids").first();
    const pid_t program = pid_t(p.processId());
    ::kill(program, SIGSTOP);
    QFile go(tool + ".go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(waitFor([&] { return !stillRunning(encoder); })) << "the encoder did not end";
    ::kill(program, SIGTERM);
    ::kill(program, SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "Kelvara: \"" + input +
                  "\": stopped, not converted, its unfinished output deleted\n"
                  "Kelvara: stopped by SIGTERM: 0 of 1 files converted\n");
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// An encoder killed by a signal of someone else's (the out-of-memory killer, a user) is told
// as that signal, not as an exit code.
TEST(StopSignalsRealTool, AnEncoderEndedByASignalIsToldSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    const QString tool = writeTool(dir, "killed ffmpeg",
                                   "[ \"$#\" -gt 2 ] && kill -KILL $$\nexec '" +
                                       QFile::encodeName(ffmpegPath()) + "' \"$@\"\n");
    ASSERT_FALSE(tool.isEmpty());
    QProcess p;
    startKelvara(p, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-FFMPEG=" + tool,
                     "-OUTDIR=" + dir.filePath("out"), input});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(stdErr.startsWith("Kelvara: \"" + input +
                                  "\": not converted: the encoder was ended by the signal "
                                  "SIGKILL (9)\n"))
        << stdErr.toStdString();
}

// A stop while the media library reads a file never waits for the library: the run ends within
// about a second, whether the reading would take 8 s or never end, and says what stopped it. The
// same for the batch's own reading (nothing was read while the files were added).
TEST(StopSignalsRealTool, AStopDoesNotWaitForABusyMediaLibraryReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(clip, 1.0, {"-c:a", "libopus"}));
    const QString analysingNothing = programAnalysingNothing(dir.filePath("prog"));
    ASSERT_FALSE(analysingNothing.isEmpty());
    const struct {
        const char *what;
        const char *name;
        bool whileAdding;
    } cases[] = {{"a reading of 8 s while added", "slow read.webm", true},
                 {"a reading that never ends while added", "never read.webm", true},
                 {"the batch's reading of 8 s", "slow read 2.webm", false},
                 {"the batch's reading that never ends", "never read 2.webm", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString reading = dir.filePath(c.name);
        ASSERT_TRUE(QFile::copy(clip, reading));
        QStringList inputs{reading};
        for (int i = 1; i <= 4; ++i) {
            inputs << dir.filePath(QString("clip %1.webm").arg(i));
            if (!QFileInfo::exists(inputs.last())) {
                ASSERT_TRUE(QFile::copy(clip, inputs.last()));
            }
        }
        QProcess p;
        startKelvara(p,
                     QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                 "-MEDIAINFO=" + QStringLiteral(KELVARA_SLOW_MEDIAINFO),
                                 "-OUTDIR=" + dir.filePath("out")} +
                         inputs,
                     c.whileAdding ? QStringLiteral(KELVARA_BINARY) : analysingNothing);
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(reading + ".reading"); }))
            << "the reading never began";
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        // About a second; the bound leaves room for a loaded machine.
        EXPECT_LT(t.elapsed(), 5000) << "the stop waited for the library";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
                  "Kelvara: stopped by SIGTERM: 0 of 5 files converted, the rest were not "
                  "started\n");
        EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Without a stop a slow reading is waited for: the file is converted once the library is done.
TEST(StopSignalsRealTool, WithoutAStopASlowMediaLibraryReaderIsWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("slow read.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    const QString out = dir.filePath("out");
    QProcess p;
    startKelvara(p,
                 {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                  "-MEDIAINFO=" + QStringLiteral(KELVARA_SLOW_MEDIAINFO), "-OUTDIR=" + out, input});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(input + ".reading")) << "the library did not read it";
    EXPECT_GT(QFileInfo(out + "/slow read.mp3").size(), 0);
}

// Without a stop, the batch's reading has the reports' limit: a slow one within it is waited
// for, one that never ends is left after it, and either file converts.
TEST(StopSignalsRealTool, TheBatchsLibraryReadingHasTheReportsLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programAnalysingNothing(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const struct {
        const char *name;
        const char *limitMs;
        bool said; // the reading was left
    } cases[] = {{"slow read.webm", "30000", false}, {"never read.webm", "1000", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = dir.filePath(c.name);
        ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
        const QString out = dir.filePath("out");
        TRunSetup setup;
        setup.Program = program;
        setup.Extra.insert("KELVARA_SHORT_RUN_LIMIT_MS", c.limitMs);
        setup.TimeoutMs = 120000;
        const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                         "-MEDIAINFO=" + QStringLiteral(KELVARA_SLOW_MEDIAINFO),
                                         "-OUTDIR=" + out, input},
                                        setup);
        ASSERT_TRUE(r.Finished) << "the program hung";
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_TRUE(QFileInfo::exists(input + ".reading")) << "the library did not read it";
        EXPECT_EQ(r.StdErr, c.said ? "Kelvara: \"" + input +
                                         "\": the media library did not read the file within 1 s; "
                                         "it is converted by what the encoder reports\n"
                                   : QString());
        EXPECT_GT(QFileInfo(out + "/" + QFileInfo(input).completeBaseName() + ".mp3").size(), 0);
    }
}

namespace
{

// An X server of the test's own, on a free display, with no window manager: the program's
// windows are shown on it and driven by xdotool. Not there when Xvfb or xdotool is missing.
class TXScreen
{
  public:
    TXScreen()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // The server names its display on the descriptor given once it takes connections.
        FServer.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!FServer.waitForStarted())
            return;
        QByteArray number;
        QElapsedTimer t;
        t.start();
        while (!number.endsWith('\n') && FServer.state() == QProcess::Running &&
               t.elapsed() < 60000) {
            FServer.waitForReadyRead(1000);
            number += FServer.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            return;
        Display = ":" + QString::fromLatin1(number.trimmed());
    }
    ~TXScreen()
    {
        if (FServer.state() == QProcess::NotRunning)
            return;
        FServer.terminate();
        if (!FServer.waitForFinished(10000))
            FServer.kill();
        FServer.waitForFinished(10000);
    }
    bool Ready() const { return !Display.isEmpty(); }

    // xdotool's output, trimmed; nothing when it failed.
    std::optional<QString> Tool(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", Display);
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The first shown window whose title matches pattern, waited for up to a minute.
    QString Window(const QString &pattern) const
    {
        QString found;
        waitFor(
            [&] {
                found = Tool({"search", "--onlyvisible", "--name", pattern})
                            .value_or(QString())
                            .section('\n', 0, 0);
                return !found.isEmpty();
            },
            60000);
        return found;
    }
    QString Display;

  private:
    QProcess FServer;
};

} // namespace

// File info open when a stop comes is closed as its Close closes it: its tab and its size are
// saved, as File > Exit saves them. The settings give a size below the window's least and the
// tab in another case, so what is saved differs from what was read.
TEST(StopSignalsRealTool, AStopWithFileInfoOpenKeepsItsState)
{
    TXScreen screen;
    if (!screen.Ready())
        GTEST_SKIP() << "no Xvfb or xdotool";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    const QString program = copyProgram(
        dir.filePath("prog"), "[FileInfo]\r\nWidth=100\r\nHeight=100\r\nActiveTab=ffprobe\r\n");
    ASSERT_FALSE(program.isEmpty());
    QProcess p;
    QProcessEnvironment env;
    env.insert("DISPLAY", screen.Display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    startKelvara(p, {input}, program, env);
    ASSERT_TRUE(p.waitForStarted());
    const QString main = screen.Window("^Kelvara");
    ASSERT_FALSE(main.isEmpty()) << "the main window was not shown";
    ASSERT_TRUE(screen.Tool({"windowfocus", "--sync", main, "key", "F10"}));
    ASSERT_FALSE(screen.Window("^File properties$").isEmpty()) << "File info was not shown";

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(p.exitCode(), 1);
    const kelvara::TQzpMemIniFile ini(dir.filePath("prog/Kelvara.ini"),
                                      kelvara::TIniEncoding::Utf8);
    EXPECT_GT(ini.ReadInteger("FileInfo", "Width", 0), 100);
    EXPECT_GT(ini.ReadInteger("FileInfo", "Height", 0), 100);
    EXPECT_EQ(ini.ReadString("FileInfo", "ActiveTab", ""), "FFprobe");
}
