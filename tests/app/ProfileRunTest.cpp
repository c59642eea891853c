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

namespace
{

// A profile value that is none of its list's falls back as the profile rules say; an unattended
// run says so on standard error, one line naming the profile, the key, the value read and the
// value used. A value of the list, in any case, is used and says nothing.
TEST(ProfileRunRealTool, AValueOutsideItsListFallsBackAndAnUnattendedRunSaysIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("tone.webm");
    ASSERT_TRUE(makeMedia(input, 1.2, {"-c:a", "libopus"}));
    const struct {
        const char *name, *format, *more;
        const char *said; // after the profile's name; empty: nothing said
        const char *codec;
    } cases[] = {
        {"flac", "FLAC", "", "OutputFormat=FLAC is not one of its values, MP3 is used", "mp3"},
        {"192k", "MP3", "AudioBitrate=192k\n",
         "AudioBitrate=192k is not one of its values, Auto is used", "mp3"},
        {"500", "MP3", "AudioBitrate=500\n",
         "AudioBitrate=500 is not one of its values, Auto is used", "mp3"},
        {"abc", "MP3", "AudioBitrate=abc\n",
         "AudioBitrate=abc is not one of its values, Auto is used", "mp3"},
        {"mode", "MP3", "AudioBitrateMode=7\n",
         "AudioBitrateMode=7 is not one of its values, 2 is used", "mp3"},
        {"lower-case wav", "wav", "", "", "pcm_s16le"},
        {"192", "MP3", "AudioBitrate=192\nAudioBitrateMode=0\n", "", "mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString profile = dir.filePath(QString(c.name) + ".ini");
        ASSERT_TRUE(writeProfile(profile, c.format, c.more));
        const QString out = dir.filePath(QString("out ") + c.name);
        const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                         "-OUTDIR=" + out, "-PROFILE=" + profile, input});
        ASSERT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        const QString said =
            *c.said ? "Kelvara: profile \"" + profile + "\": " + c.said + "\n" : QString();
        EXPECT_EQ(r.StdErr, said);
        const QString output =
            out + "/tone" + (QLatin1String(c.codec) == QLatin1String("mp3") ? ".mp3" : ".wav");
        EXPECT_EQ(probeAudioCodec(output), c.codec);
        // The rate of the list is the one used.
        if (QLatin1String(c.name) == QLatin1String("192")) {
            EXPECT_EQ(runFfprobe({"-select_streams", "a:0", "-show_entries", "stream=bit_rate",
                                  "-of", "default=nw=1:nk=1", output})
                          .trimmed(),
                      "192000");
        }
    }
}

} // namespace
