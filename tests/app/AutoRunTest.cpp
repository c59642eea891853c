// The built program run as a person runs it from a script: an automatic conversion that closes
// by itself, checked with the real ffprobe.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

TEST(AutoRunRealTool, ConvertsEveryInputKindAndFailsOnABrokenOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QStringList codec;
        bool video;
    } inputs[] = {
        {"clip one.webm", {"-c:a", "libopus"}, false},
        {"clip.mp4", {"-c:a", "aac", "-c:v", "mpeg4"}, true},
        {"clip.flv", {"-c:a", "libmp3lame"}, false},
        {"clip.3gp", {"-c:a", "aac", "-ar", "16000"}, false},
    };
    QStringList files;
    for (const auto &in : inputs) {
        const QString path = dir.filePath(in.name);
        ASSERT_TRUE(makeMedia(path, 1.5, in.codec, in.video)) << in.name;
        files << path;
    }
    const QString broken = dir.filePath("broken.webm");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString out = dir.filePath("out");
    const QString iniBefore = settingsIniState();

    const TRunResult r =
        runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out,
                               files[0], files[1], broken, files[2], files[3]});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    for (const QString &file : files) {
        const QString mp3 = out + '/' + QFileInfo(file).completeBaseName() + ".mp3";
        ASSERT_TRUE(QFileInfo::exists(mp3)) << mp3.toStdString();
        EXPECT_EQ(probeAudioCodec(mp3), "mp3") << mp3.toStdString();
        EXPECT_NEAR(probeDuration(mp3), probeDuration(file), 0.2) << mp3.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out + "/broken.mp3")); // a failed output is deleted
    EXPECT_EQ(settingsIniState(), iniBefore);

    // The same run without the broken file succeeds, and says so.
    const QString out2 = dir.filePath("out2");
    const TRunResult ok = runKelvara(
        QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out2, files[0]});
    ASSERT_TRUE(ok.Finished);
    EXPECT_EQ(ok.ExitCode, 0) << ok.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out2 + "/clip one.mp3"));
    EXPECT_EQ(settingsIniState(), iniBefore);
}

TEST(AutoRun, AProfileThatNamesNoFileIsReportedOnStandardError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TRunResult r = runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                                "-PROFILE=" + dir.filePath("nothing-here"),
                                                "-OUTDIR=" + dir.path()});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_TRUE(r.StdErr.contains("nothing-here")) << r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 0); // nothing was checked, so nothing failed
}

} // namespace

namespace
{

TEST(AutoRunRealTool, AnInputThatIsNotThereFailsTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = dir.filePath("here.webm");
    ASSERT_TRUE(makeMedia(present, 1.0, {"-c:a", "libopus"}));
    const QString gone = dir.filePath("gone.webm");
    const TRunResult r = runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                                "-OUTDIR=" + dir.path(), present, gone});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains(gone)) << r.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("here.mp3"))); // the rest is still converted
}

} // namespace
