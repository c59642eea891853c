// Encoding profiles given on the command line of an automatic run, checked with the real
// ffprobe: the profile decides the output format; "-PROFILE=default" puts the defaults back; a
// source keeps its channels unless the profile asks for a count the list holds.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// A hand-made profile holding only the output format (every other key keeps its value).
bool writeProfile(const QString &path, const char *outputFormat, const char *more = "")
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=");
    f.write(outputFormat);
    f.write("\n");
    f.write(more);
    return true;
}

int probeChannels(const QString &path)
{
    return runFfprobe({"-select_streams", "a:0", "-show_entries", "stream=channels", "-of",
                       "default=nw=1:nk=1", path})
        .trimmed()
        .toInt();
}

TEST(ProfileRunRealTool, TheProfileChoosesWavOrTheCopiedStreamAndDefaultGivesMp3)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opus = dir.filePath("tone.webm");
    const QString aac = dir.filePath("clip.mp4");
    ASSERT_TRUE(makeMedia(opus, 1.2, {"-c:a", "libopus"}));
    ASSERT_TRUE(makeMedia(aac, 1.2, {"-c:a", "aac", "-c:v", "mpeg4"}, true));
    const QString wavProfile = dir.filePath("to wav.ini");
    const QString extractProfile = dir.filePath("extract.ini");
    ASSERT_TRUE(writeProfile(wavProfile, "WAV"));
    ASSERT_TRUE(writeProfile(extractProfile, "extract"));
    // A channels index the list does not hold asks the encoder for no channel count.
    const QString fiveProfile = dir.filePath("five.ini");
    ASSERT_TRUE(writeProfile(fiveProfile, "MP3", "AudioChannels=5\n"));
    const QString iniBefore = settingsIniState();

    const struct {
        const char *name;
        QStringList profiles;
        QString input;
        const char *extension;
        const char *codec;
    } cases[] = {
        {"wav", {wavProfile}, opus, ".wav", "pcm_s16le"},
        {"extract", {extractProfile}, aac, ".m4a", "aac"},
        {"default after wav", {wavProfile, "default"}, opus, ".mp3", "mp3"},
        {"channels beyond the list", {fiveProfile}, opus, ".mp3", "mp3"},
    };
    for (const auto &c : cases) {
        const QString out = dir.filePath(QString("out ") + c.name);
        QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out};
        for (const QString &p : c.profiles)
            args << "-PROFILE=" + p;
        args << c.input;
        const TRunResult r = runKelvara(args);
        ASSERT_TRUE(r.Finished) << c.name << ": the program did not end";
        EXPECT_EQ(r.ExitCode, 0) << c.name << ": " << r.StdErr.toStdString();
        const QString output = out + '/' + QFileInfo(c.input).completeBaseName() + c.extension;
        ASSERT_TRUE(QFileInfo::exists(output)) << c.name << ": " << output.toStdString();
        EXPECT_EQ(probeAudioCodec(output), c.codec) << c.name;
        EXPECT_EQ(probeChannels(output), 1) << c.name << ": the sources are mono";
        EXPECT_NEAR(probeDuration(output), probeDuration(c.input), 0.2) << c.name;
        EXPECT_EQ(settingsIniState(), iniBefore) << c.name;
    }
}

} // namespace
