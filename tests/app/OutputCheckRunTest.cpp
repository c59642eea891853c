// The program run as a script runs it, with an encoder that ends well but leaves its output
// cut or with the sizes its header rewrite should have put there lost (a share or a FUSE
// folder that drops writes, a wrapper): nothing is published, the older output stays byte for
// byte, the row says which file and what is missing, and the run ends with 1. The same
// encoder leaving the output as it wrote it publishes it.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// The real encoder, then the damage done to its output (its last argument) after exit 0.
QByteArray wrapper(const QByteArray &damage)
{
    return "#!/bin/sh\n\"" + ffmpegPath().toUtf8() +
           "\" \"$@\" || exit $?\n"
           "for last; do :; done\n"
           "case \"$last\" in *.mp3|*.wav|*.ac3) ;; *) exit 0 ;; esac\n"
           "[ -f \"$last\" ] || exit 0\n"
           "size=$(stat -c %s \"$last\")\n" +
           damage + "\nexit 0\n";
}

TEST(OutputCheckRunRealTool, AnOutputCutAfterTheEncoderEndedWellIsNotPublished)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath("talk.wav");
    ASSERT_TRUE(makeMedia(wav, 3, {"-c:a", "pcm_s16le"}));
    // AC-3 declares no length: cut at a frame's edge (its frames are 384 bytes at 48 kHz),
    // only the bytes show the loss; cut inside a frame, its framing does.
    const QString ac3 = dir.filePath("talk.mkv");
    ASSERT_TRUE(makeMedia(ac3, 3, {"-c:a", "ac3", "-ar", "48000"}));
    const QString copyProfile = dir.filePath("extract.ini");
    writeFile(copyProfile,
              "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=extract\n");
    const QString program =
        copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QByteArray older = "the user's older output";
    const struct {
        const char *what;
        QByteArray damage;
        bool copy;
        const char *said;
        const char *ext = ".mp3"; // the output's
    } cases[] = {
        {"shortened mp3", "truncate -s $((size * 7 / 10 | 1)) \"$last\"", false,
         "the file ends inside its last frame"},
        {"shortened wav", "truncate -s $((size * 7 / 10 | 1)) \"$last\"", true, "", ".wav"},
        {"shortened ac3", "truncate -s $((size * 7 / 10 / 1536 * 1536)) \"$last\"", true,
         "it holds ", ".ac3"},
        {"shortened ac3 inside a frame",
         "truncate -s $((size * 7 / 10 / 1536 * 1536 + 100)) \"$last\"", true,
         "the file ends inside its last frame", ".ac3"},
        // The sizes a WAV writer leaves until its last rewrite, which was lost.
        {"wav header not rewritten",
         "at=$(grep -obUa data \"$last\" | head -n 1 | cut -d: -f1)\n"
         "for seek in 4 $((at + 4)); do\n"
         "  printf '\\377\\377\\377\\377' | dd of=\"$last\" bs=1 seek=$seek conv=notrunc\n"
         "done 2>/dev/null",
         true, "its header's length was never written", ".wav"},
        // Lost to zeros with the size kept, as a share or a stick that drops its writes
        // leaves it: what no unit shows is no pass for the program's own file.
        {"mp3 all zeros", "dd if=/dev/zero of=\"$last\" bs=$size count=1 conv=notrunc 2>&-", false,
         "the file ends in "},
        {"mp3 zeros from the half",
         "truncate -s $((size / 2)) \"$last\" && truncate -s $size \"$last\"", false,
         "the file ends in "},
        {"mp3 zeros over the last quarter",
         "truncate -s $((size * 3 / 4)) \"$last\" && truncate -s $size \"$last\"", false, ""},
        {"mp3 head zeroed", "dd if=/dev/zero of=\"$last\" bs=512 count=1 conv=notrunc 2>&-", false,
         "its header's length was never written"},
        {"copied wav all zeros", "dd if=/dev/zero of=\"$last\" bs=$size count=1 conv=notrunc 2>&-",
         true, "no whole unit of its format is found in it", ".wav"},
        {"copied wav head zeroed", "dd if=/dev/zero of=\"$last\" bs=512 count=1 conv=notrunc 2>&-",
         true, "no whole unit of its format is found in it", ".wav"},
        {"left as written", ": nothing", false, nullptr},
        {"left as written copied", ": nothing", true, nullptr, ".wav"},
        {"left as written ac3", ": nothing", true, nullptr, ".ac3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString encoder = dir.filePath(QString("encoder %1").arg(c.what));
        ASSERT_TRUE(writeScript(encoder, wrapper(c.damage)));
        const QString out = dir.filePath(QString("out %1").arg(c.what));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString input = QString(c.ext) == ".ac3" ? ac3 : wav;
        const QString output = out + "/talk" + c.ext;
        writeFile(output, older);
        QStringList args{"-AUTOCONVERT",         "-AUTOCLOSE",     "-SILENT=2",
                         "-OVERWRITE=OVERWRITE", "-OUTDIR=" + out, "-FFMPEG=" + encoder};
        if (c.copy)
            args << "-PROFILE=" + copyProfile;
        const TRunResult r = runKelvara(args << input, TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(output).fileName()})
            << err;
        if (!c.said) {
            EXPECT_EQ(r.ExitCode, 0) << err;
            EXPECT_NEAR(probeDuration(output), 3.0, 0.1) << err;
            continue;
        }
        EXPECT_EQ(r.ExitCode, 1) << err;
        EXPECT_EQ(readFile(output), older);
        EXPECT_TRUE(r.StdErr.contains("not converted: the written file \"" + output +
                                      "\" does not read back whole: " + c.said))
            << err;
    }
}

} // namespace
