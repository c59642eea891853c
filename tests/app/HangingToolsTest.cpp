// The built program with tools that do not answer: an unattended run ends all the same, with
// the media library's workers reading beside the encoder's reports, fails each file it could
// not analyse with a message that names the tool and the wait, fails no other file for it, and
// leaves no tool behind. The conversion itself has no limit.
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// An encoder that notes each start (its process id in <tool>.pids, its arguments in
// <tool>.calls) and runs action (a shell command: "exec sleep 1000" hangs) when the call
// matches when (a shell test of "$@"). A report it does not hang on is the real encoder's
// report, kept in <tool>.report (so that a busy machine never makes it miss the short limit);
// the conversion is the real encoder's.
QString makeFakeEncoder(const QTemporaryDir &dir, const QString &when,
                        const QString &action = "exec sleep 1000")
{
    const QString path = dir.filePath("fake ffmpeg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray script = "#!/bin/sh\n"
                              "echo $$ >> \"$0.pids\"\n"
                              "printf '%s\\n' \"$*\" >> \"$0.calls\"\n"
                              "if " +
                              when.toUtf8() + "; then " + action.toUtf8() +
                              "; fi\n"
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

QStringList calls(const QString &tool)
{
    QFile f(tool + ".calls");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Files that each need the encoder's report (video without a bit rate the media library
// knows), all copies of one, and the real encoder's report of it.
class HangingToolsRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        first = dir.filePath("clip 01.webm");
        ASSERT_TRUE(makeMedia(first, 1.0, {"-c:v", "libvpx", "-c:a", "libopus"}, true));
        QProcess report;
        report.setProcessChannelMode(QProcess::MergedChannels);
        report.start(ffmpegPath(), {"-i", first});
        ASSERT_TRUE(report.waitForFinished(60000));
        reportText = report.readAll();
        ASSERT_TRUE(reportText.contains("Duration:")) << reportText.toStdString();
    }

    QStringList inputs(int count)
    {
        QStringList names{first};
        for (int i = 2; i <= count; ++i) {
            names << dir.filePath(QString("clip %1.webm").arg(i, 2, 10, QChar('0')));
            if (!QFileInfo::exists(names.last())) {
                EXPECT_TRUE(QFile::copy(first, names.last()));
            }
        }
        return names;
    }

    // The fake encoder with the real report kept beside it, and no calls noted yet.
    QString encoder(const QString &when, const QString &action = "exec sleep 1000")
    {
        const QString tool = makeFakeEncoder(dir, when, action);
        QFile kept(tool + ".report");
        EXPECT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(reportText);
        for (const char *log : {".pids", ".calls"})
            QFile::remove(tool + log);
        return tool;
    }

    TRunResult run(const QString &tool, const QString &out, const QStringList &files,
                   const QString &limitMs = "1000", const QString &program = {})
    {
        TRunSetup setup;
        setup.Program = program;
        setup.Extra.insert("KELVARA_SHORT_RUN_LIMIT_MS", limitMs);
        setup.TimeoutMs = 180000;
        return runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-FFMPEG=" + tool,
                                      "-OUTDIR=" + out} +
                              files,
                          setup);
    }

    // run, by the program as it is (every file analysed while it is added) or by a copy whose
    // settings analyse nothing then (the batch asks every report itself, in the rows' order),
    // with no calls of the tool noted before.
    TRunResult runAnalysed(bool whileAdding, const QString &tool, const QString &out,
                           const QStringList &files, const QString &limitMs = "1000")
    {
        for (const char *log : {".pids", ".calls"})
            QFile::remove(tool + log);
        const QString folder = dir.filePath("prog");
        const QString program = folder + "/kelvara";
        if (!whileAdding && !QFileInfo::exists(program)) {
            EXPECT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(QFile::copy(QStringLiteral(KELVARA_BINARY), program));
            writeFile(folder + "/Kelvara.ini", "[MAIN]\r\nFileAnalysis=None\r\n");
        }
        return run(tool, out, files, limitMs, whileAdding ? QString() : program);
    }

    QString output(const QString &out, const QString &input) const
    {
        return QDir(out).filePath(QFileInfo(input).completeBaseName() + ".mp3");
    }

    QTemporaryDir dir;
    QString first;
    QByteArray reportText;
};

const struct {
    const char *what;
    bool whileAdding;
} AnalysisCases[] = {{"analysed while added", true}, {"analysed by the batch", false}};

} // namespace

TEST_F(HangingToolsRealTool, AnUnattendedRunEndsAndNamesTheToolThatHung)
{
    const QStringList files = inputs(3);
    const struct {
        const char *what;
        const char *when;
        const char *action;
        bool fails; // each row fails, naming the tool
    } cases[] = {
        {"every call", "true", "exec sleep 1000", true},
        {"the report alone", "[ \"$#\" -eq 2 ] && [ \"$1\" = -i ]", "exec sleep 1000", true},
        {"the version query alone", "[ \"$1\" = -version ]", "exec sleep 1000", false},
        // The conversion has no limit: one slower than the reports' limit is waited for.
        {"a slow conversion", "[ \"$#\" -gt 2 ]", "sleep 2.5", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tool = encoder(c.when, c.action);
        ASSERT_FALSE(tool.isEmpty());
        const QString out = dir.filePath(QString("out ") + c.what);
        const TRunResult r = run(tool, out, files);
        ASSERT_TRUE(r.Finished) << "the program hung";
        EXPECT_EQ(r.ExitCode, c.fails ? 1 : 0) << r.StdErr.toStdString();
        const QString message = "\"" + tool + "\" did not answer within 1 s and was ended";
        for (const QString &input : files) {
            const QString failed = "Kelvara: \"" + input + "\": not converted: " + message;
            EXPECT_EQ(r.StdErr.contains(failed), c.fails) << r.StdErr.toStdString();
            EXPECT_EQ(QFile::exists(output(out, input)), !c.fails);
        }
        expectNoToolLeft(tool);
    }
}

// One file whose report does not come (a slow disk, a share) fails alone: every other file's
// report is still asked of the encoder and each of them converts. More files than the reports
// run side by side and wait to be started, so some are asked only after the slow one hung.
TEST_F(HangingToolsRealTool, OneSlowFileFailsAlone)
{
    const QStringList files = inputs(24);
    const QString slow = files[0];
    const QString tool = encoder("[ \"$#\" -eq 2 ] && [ \"$2\" = '" + slow + "' ]");
    ASSERT_FALSE(tool.isEmpty());
    const QString out = dir.filePath("out");
    const TRunResult r = run(tool, out, files);
    ASSERT_TRUE(r.Finished) << "the program hung";
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("Kelvara: \"" + slow + "\": not converted: \"" + tool +
                                  "\" did not answer within 1 s and was ended"))
        << r.StdErr.toStdString();
    EXPECT_EQ(r.StdErr.count("not converted"), 1) << r.StdErr.toStdString();
    EXPECT_FALSE(QFile::exists(output(out, slow)));
    const QStringList asked = calls(tool);
    for (const QString &input : files.mid(1)) {
        EXPECT_TRUE(asked.contains("-i " + input)) << input.toStdString() << " was not asked";
        EXPECT_TRUE(QFile::exists(output(out, input))) << input.toStdString();
    }
    expectNoToolLeft(tool);
}

// A folder that stalls (a share) for its first three files fails those alone: the encoder
// answers its version, so the stalls were the files', and every file of another folder after
// them is still asked and converted. The same when the batch asks every report itself. The
// limit is far above what an answer takes on a busy machine (the encoder's version, a report)
// and far below the stall, so the load never decides which files fail.
TEST_F(HangingToolsRealTool, AStallingFolderDoesNotSinkTheFilesAfterIt)
{
    const QString share = dir.filePath("share"), local = dir.filePath("local");
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QDir().mkpath(local));
    QStringList stalling, good;
    for (int i = 1; i <= 3; ++i) {
        stalling << share + QString("/talk %1.webm").arg(i);
        ASSERT_TRUE(QFile::copy(first, stalling.last()));
    }
    for (int i = 1; i <= 10; ++i) {
        good << local + QString("/song %1.webm").arg(i);
        ASSERT_TRUE(QFile::copy(first, good.last()));
    }
    const QString tool = encoder("case \"$*\" in *'" + share + "/'*) true;; *) false;; esac");
    ASSERT_FALSE(tool.isEmpty());
    for (const auto &c : AnalysisCases) {
        SCOPED_TRACE(c.what);
        const QString out = dir.filePath(QString("out ") + c.what);
        const TRunResult r = runAnalysed(c.whileAdding, tool, out, stalling + good, "15000");
        ASSERT_TRUE(r.Finished) << "the program hung";
        EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
        for (const QString &input : stalling)
            EXPECT_TRUE(r.StdErr.contains("Kelvara: \"" + input + "\": not converted: \"" + tool +
                                          "\" did not answer within 15 s and was ended\n"))
                << r.StdErr.toStdString();
        EXPECT_EQ(r.StdErr.count("not converted"), 3) << r.StdErr.toStdString();
        EXPECT_FALSE(r.StdErr.contains("taken as hanging")) << r.StdErr.toStdString();
        const QStringList asked = calls(tool);
        for (const QString &input : good) {
            // Its conversion: the input among more arguments than a report has.
            const QStringList runs = asked.filter(input);
            EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                                    [&](const QString &call) { return call != "-i " + input; }))
                << input.toStdString() << " was not converted";
            EXPECT_TRUE(QFile::exists(output(out, input))) << input.toStdString();
        }
        // Asked the batch's way, the three hangs came in a row and the tool was asked whether
        // it answers at all.
        if (!c.whileAdding) {
            EXPECT_TRUE(asked.contains("-version")) << asked.join('\n').toStdString();
        }
        expectNoToolLeft(tool);
    }
}

// A tool that hangs on every call costs the limit a few times, not once per file: after three
// reports in a row and its version it is taken as hanging, said once, and the other files fail
// at once. The same when the batch asks every report itself.
TEST_F(HangingToolsRealTool, AToolThatHangsOnEveryCallIsGivenUpOnce)
{
    const QStringList files = inputs(40);
    const QString tool = encoder("true");
    ASSERT_FALSE(tool.isEmpty());
    for (const auto &c : AnalysisCases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer t;
        t.start();
        const TRunResult r =
            runAnalysed(c.whileAdding, tool, dir.filePath(QString("out ") + c.what), files);
        ASSERT_TRUE(r.Finished) << "the program hung";
        EXPECT_LT(t.elapsed(), 120000) << "the limit was waited for file by file";
        EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
        EXPECT_EQ(r.StdErr.count("Kelvara: \"" + tool +
                                 "\" did not answer 3 times in a row, nor when asked for its "
                                 "version: it is taken as hanging for the rest of this batch and "
                                 "not started again\n"),
                  1)
            << r.StdErr.toStdString();
        const QString timedOut = "\"" + tool + "\" did not answer within 1 s and was ended\n";
        const QString notStarted = "\"" + tool + "\" is taken as hanging and was not started\n";
        for (const QString &input : files) {
            const QString failed = "Kelvara: \"" + input + "\": not converted: ";
            EXPECT_TRUE(r.StdErr.contains(failed + timedOut) ||
                        r.StdErr.contains(failed + notStarted))
                << input.toStdString() << "\n"
                << r.StdErr.toStdString();
        }
        // The reports running side by side when the third one hung are the only ones started,
        // and the tool was asked its version once.
        const QStringList asked = calls(tool);
        EXPECT_LE(asked.filter(QRegularExpression("^-i ")).size(), 20);
        EXPECT_EQ(asked.count("-version"), 1);
        expectNoToolLeft(tool);
    }
}

// A limit for tests left in a user's environment cannot fail the reports of real files.
TEST_F(HangingToolsRealTool, AStrayLimitInTheEnvironmentFailsNoFile)
{
    const QStringList files = inputs(2);
    // A report that takes a tenth of a second: far more than the 5 ms asked for.
    const QString tool = encoder("[ \"$#\" -eq 2 ]", "sleep 0.1");
    ASSERT_FALSE(tool.isEmpty());
    const QString out = dir.filePath("out");
    const TRunResult r = run(tool, out, files, "5");
    ASSERT_TRUE(r.Finished) << "the program hung";
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(r.StdErr, "");
    for (const QString &input : files)
        EXPECT_TRUE(QFile::exists(output(out, input))) << input.toStdString();
}

// A prober that hangs on a file's chapters: the file is converted whole, and the run says why
// it has no chapters.
TEST(HangingChaptersRealTool, AHangingChapterReadingIsSaidAndTheFileConvertedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString meta = dir.filePath("chapters.txt");
    QFile m(meta);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
    m.close();
    const QString input = dir.filePath("talk.webm");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=2", "-i", meta, "-map_metadata", "1",
                           "-map_chapters", "1", "-c:a", "libopus", input}));
    // A prober that never answers, found first on the PATH (the program ships none).
    const QString tools = dir.filePath("tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    const QString prober = tools + "/ffprobe";
    ASSERT_TRUE(writeScript(prober, "#!/bin/sh\necho $$ >> \"$0.pids\"\nexec sleep 1000\n"));

    QProcessEnvironment env;
    // The encoder here is the real one, whose own report must come within the limit even on a
    // loaded machine: a few seconds, not one.
    env.insert("KELVARA_SHORT_RUN_LIMIT_MS", "3000");
    env.insert("PATH", tools + ":" + qEnvironmentVariable("PATH"));
    const QString out = dir.filePath("out");
    const TRunResult r = runKelvara(
        {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input}, 180000, env);
    ASSERT_TRUE(r.Finished) << "the program hung";
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("Kelvara: \"" + input +
                                  "\": the chapters could not be read (\"" + prober +
                                  "\" did not answer within 3 s and was ended); the file is "
                                  "converted whole\n"))
        << r.StdErr.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"talk.mp3"});
    EXPECT_GT(probeDuration(out + "/talk.mp3"), 1.5);
    expectNoToolLeft(prober);
}
