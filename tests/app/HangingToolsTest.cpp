// The built program with an encoder that never answers: an unattended run ends all the same,
// with the media library's workers reading beside the encoder's reports, fails each file it
// could not analyse with a message that names the tool and the wait, and leaves no tool behind.
#include "tests/support/Media.h"
#include "tests/support/Pids.h"
#include "tests/support/RunProgram.h"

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

// An encoder that notes each start (its process id) and sleeps for ever when the call matches
// hangWhen (a shell test of "$@"). A report it does not hang on is the real encoder's report,
// kept in <tool>.report (so that a busy machine never makes it miss the short limit); the
// conversion is the real encoder's.
QString makeFakeEncoder(const QTemporaryDir &dir, const QString &hangWhen)
{
    const QString path = dir.filePath("fake ffmpeg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray script = "#!/bin/sh\n"
                              "echo $$ >> \"$0.pids\"\n"
                              "if " +
                              hangWhen.toUtf8() +
                              "; then exec sleep 1000; fi\n"
                              "if [ \"$#\" -eq 2 ]; then cat \"$0.report\"; exit 1; fi\n"
                              "exec '" +
                              QFile::encodeName(ffmpegPath()) + "' \"$@\"\n";
    f.write(script);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void expectNoToolLeft(const QString &tool)
{
    for (const qint64 pid : notedPids(tool + ".pids")) {
        QElapsedTimer t;
        t.start();
        while (stillRunning(pid) && t.elapsed() < 5000)
            QThread::msleep(20);
        EXPECT_FALSE(stillRunning(pid)) << "a tool was left running: " << pid;
    }
}

} // namespace

TEST(HangingToolsRealTool, AnUnattendedRunEndsAndNamesTheToolThatHung)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Video without a bit rate the media library knows: every file needs the encoder's report.
    const QString first = dir.filePath("clip one.webm");
    ASSERT_TRUE(makeMedia(first, 1.0, {"-c:v", "libvpx", "-c:a", "libopus"}, true));
    const QStringList inputs{first, dir.filePath("clip two.webm"), dir.filePath("clip three.webm")};
    for (const QString &copy : inputs.mid(1))
        ASSERT_TRUE(QFile::copy(first, copy));
    QProcess report;
    report.setProcessChannelMode(QProcess::MergedChannels);
    report.start(ffmpegPath(), {"-i", first});
    ASSERT_TRUE(report.waitForFinished(60000));
    const QByteArray reportText = report.readAll();
    ASSERT_TRUE(reportText.contains("Duration:")) << reportText.toStdString();

    const struct {
        const char *what;
        const char *hangWhen;
        bool fails; // each row fails, naming the tool
    } cases[] = {
        {"every call", "true", true},
        {"the report alone", "[ \"$#\" -eq 2 ] && [ \"$1\" = -i ]", true},
        {"the version query alone", "[ \"$1\" = -version ]", false},
    };
    QProcessEnvironment limit;
    limit.insert("KELVARA_SHORT_RUN_LIMIT_MS", "1000");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tool = makeFakeEncoder(dir, c.hangWhen);
        ASSERT_FALSE(tool.isEmpty());
        QFile kept(tool + ".report");
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(reportText);
        kept.close();
        const QString out = dir.filePath(QString("out ") + c.what);
        const QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-FFMPEG=" + tool,
                               "-OUTDIR=" + out};
        const TRunResult r = runKelvara(args + inputs, 180000, limit);
        ASSERT_TRUE(r.Finished) << "the program hung";
        EXPECT_EQ(r.ExitCode, c.fails ? 1 : 0) << r.StdErr.toStdString();
        const QString message = "\"" + tool + "\" did not answer within 1 s and was ended";
        for (const QString &input : inputs) {
            const QString failed = "Kelvara: \"" + input + "\": not converted: " + message;
            EXPECT_EQ(r.StdErr.contains(failed), c.fails) << r.StdErr.toStdString();
            EXPECT_EQ(
                QFile::exists(QDir(out).filePath(QFileInfo(input).completeBaseName() + ".mp3")),
                !c.fails);
        }
        expectNoToolLeft(tool);
        QFile::remove(tool + ".pids");
    }
}
