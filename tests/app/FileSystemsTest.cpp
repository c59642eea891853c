// The built program on the file systems users write to: FAT and exFAT sticks through FUSE (names
// fold case and each spelling has its own inode), a small disk that fills while the tags are
// written, and a folder without locks. Each test mounts what it needs where it may and skips
// where it cannot.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Mounts.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace kelvara::test;

namespace
{

class FileSystemsRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A copy of the program whose settings accept every media type (FLAC, WAV, MP3 inputs).
        program = copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
        ASSERT_FALSE(program.isEmpty());
        extract = dir.filePath("extract.ini");
        writeFile(extract,
                  "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=extract\n");
    }
    TRunResult run(const QStringList &args, const QProcessEnvironment &extra = {}) const
    {
        return runAutoConvert(program, args, extra);
    }

    QTemporaryDir dir;
    QString program, extract;
};

// On a stick whose names fold case, under "Overwrite", outputs beside their inputs: a.MP3 is
// the output name a.mp3 of a.flac, a.wav that of a stream copied from a.webm ("a.WAV"), and S.mp3
// and s.mp3 are one output. No input is replaced, and every row gets its own output.
TEST_F(FileSystemsRealTool, NoInputOrOutputIsReplacedOnASticksFoldedNames)
{
    int mounted = 0;
    QStringList why;
    onEachStick(dir.path(), mounted, why, [&](const std::string &fs, const QString &stick) {
        ASSERT_TRUE(makeMedia(stick + "/a.flac", 1, {"-c:a", "flac"})) << fs;
        ASSERT_TRUE(makeMedia(stick + "/a.MP3", 3, {"-c:a", "libmp3lame"})) << fs;
        ASSERT_TRUE(makeMedia(stick + "/S.webm", 2, {"-c:a", "libopus"})) << fs;
        ASSERT_TRUE(makeMedia(stick + "/s.mp4", 1, {"-c:a", "aac"})) << fs;
        const QByteArray mp3 = readFile(stick + "/a.MP3");

        TRunResult r = run({"-OVERWRITE=OVERWRITE", stick + "/a.flac", stick + "/a.MP3",
                            stick + "/S.webm", stick + "/s.mp4"});
        ASSERT_TRUE(r.Finished) << fs;
        EXPECT_EQ(r.ExitCode, 0) << fs << r.StdErr.toStdString();
        EXPECT_TRUE(readFile(stick + "/a.MP3") == mp3) << fs << ": the input a.MP3 was replaced";
        EXPECT_EQ(filesIn(stick), QStringList({"S.mp3", "S.webm", "a.MP3", "a.flac", "a_001.mp3",
                                               "a_002.mp3", "s.mp4", "s_001.mp3"}))
            << fs << r.StdErr.toStdString();
        EXPECT_NEAR(probeDuration(stick + "/a_001.mp3"), 1, 0.3) << fs;
        EXPECT_NEAR(probeDuration(stick + "/a_002.mp3"), 3, 0.3) << fs;
        EXPECT_NEAR(probeDuration(stick + "/S.mp3"), 2, 0.3) << fs;
        EXPECT_NEAR(probeDuration(stick + "/s_001.mp3"), 1, 0.3) << fs;
        for (const char *renamed : {"/a_001.mp3", "/s_001.mp3"})
            EXPECT_TRUE(r.StdErr.contains(stick + renamed)) << fs << r.StdErr.toStdString();

        // The stream copied from a.webm is "a.WAV", the name of the input a.wav.
        for (const QString &f : filesIn(stick))
            QFile::remove(stick + '/' + f);
        ASSERT_TRUE(makeMedia(stick + "/a.webm", 1, {"-c:a", "libopus"})) << fs;
        ASSERT_TRUE(makeMedia(stick + "/a.wav", 2, {"-c:a", "pcm_s16le"})) << fs;
        const QByteArray wav = readFile(stick + "/a.wav");
        r = run(
            {"-OVERWRITE=OVERWRITE", "-PROFILE=" + extract, stick + "/a.webm", stick + "/a.wav"});
        ASSERT_TRUE(r.Finished) << fs;
        EXPECT_EQ(r.ExitCode, 0) << fs << r.StdErr.toStdString();
        EXPECT_TRUE(readFile(stick + "/a.wav") == wav) << fs << ": the input a.wav was replaced";
        EXPECT_EQ(filesIn(stick).size(), 4) << fs << filesIn(stick).join(' ').toStdString();
    });
    if (mounted == 0)
        GTEST_SKIP() << why.join("; ").toStdString();
}

// On an exFAT stick the names are one only where its own case table makes them one: the Kelvin
// sign's "Kelvin" and "kelvin" stay two names (Unicode would fold them), "ä" and
// "Ä" are one. Under "Overwrite", outputs beside their inputs: no needless rename, and no
// output over another.
TEST_F(FileSystemsRealTool, OnExFatOnlyWhatItsOwnTableFoldsIsOneName)
{
    const QString stick = dir.filePath("exfat");
    ASSERT_TRUE(QDir().mkpath(stick));
    TTestMount mount(TMountKind::ExFatFuse, stick, 64 * 1024 * 1024);
    if (!mount.Mounted())
        GTEST_SKIP() << "exFAT: " << mount.Why().toStdString();
    const QString kelvin = QString::fromUtf8("Kelvin"), ae = QString::fromUtf8("ä"),
                  bigAe = QString::fromUtf8("Ä");
    ASSERT_TRUE(makeMedia(stick + '/' + kelvin + ".flac", 1, {"-c:a", "flac"}));
    ASSERT_TRUE(makeMedia(stick + "/kelvin.wav", 2, {"-c:a", "pcm_s16le"}));
    ASSERT_TRUE(makeMedia(stick + '/' + ae + ".flac", 3, {"-c:a", "flac"}));
    ASSERT_TRUE(makeMedia(stick + '/' + bigAe + ".wav", 4, {"-c:a", "pcm_s16le"}));
    const TRunResult r =
        run({"-OVERWRITE=OVERWRITE", stick + '/' + kelvin + ".flac", stick + "/kelvin.wav",
             stick + '/' + ae + ".flac", stick + '/' + bigAe + ".wav"});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    QStringList expected{kelvin + ".flac", kelvin + ".mp3", "kelvin.mp3",   "kelvin.wav",
                         ae + ".flac",     ae + ".mp3",     bigAe + ".wav", bigAe + "_001.mp3"};
    QStringList files = filesIn(stick);
    expected.sort();
    files.sort();
    EXPECT_EQ(files, expected) << r.StdErr.toStdString();
    EXPECT_NEAR(probeDuration(stick + "/kelvin.mp3"), 2, 0.3);
    EXPECT_NEAR(probeDuration(stick + '/' + kelvin + ".mp3"), 1, 0.3);
    EXPECT_NEAR(probeDuration(stick + '/' + bigAe + "_001.mp3"), 4, 0.3);
}

// A disk that fills while the tags are written (a 1.6 MB cover copied into an MP3 in a 1 MB
// folder, "Overwrite"): the row fails with the system's reason, the older output stays byte for
// byte, no part is left, and the run ends with status 1. With room, the same file converts
// with its cover.
TEST_F(FileSystemsRealTool, ADiskThatFillsWhileTheTagsAreWrittenKeepsTheOlderOutput)
{
    const QString cover = dir.filePath("cover.png"), input = dir.filePath("song.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i",
                           "nullsrc=s=820x820,geq=random(1)*255:random(2)*255:random(3)*255",
                           "-frames:v", "1", cover}));
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "sine=d=10", "-i", cover, "-map", "0:a", "-map", "1",
                   "-c:a", "aac", "-c:v", "copy", "-disposition:v:0", "attached_pic", input}));
    const QString small = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(small));
    const TTestMount mount(TMountKind::SmallTmpfs, small, 1024 * 1024);
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Why().toStdString();
    const QByteArray older = "the user's older output";
    writeFile(small + "/song.mp3", older);

    TRunResult r = run({"-OVERWRITE=OVERWRITE", "-OUTDIR=" + small, input});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("No space left on device")) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains(small + "/song.mp3")) << r.StdErr.toStdString();
    EXPECT_FALSE(r.StdErr.contains(".kelvara-")) << r.StdErr.toStdString();
    EXPECT_EQ(readFile(small + "/song.mp3"), older);
    EXPECT_EQ(filesIn(small), QStringList{"song.mp3"});

    const QString roomy = dir.filePath("roomy");
    r = run({"-OVERWRITE=OVERWRITE", "-OUTDIR=" + roomy, input});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_NEAR(probeDuration(roomy + "/song.mp3"), 10, 0.3);
    EXPECT_GT(QFileInfo(roomy + "/song.mp3").size(), QFileInfo(cover).size());
}

// Folders whose locks are not the local kind (a shim stands in): without locks at all (flock
// fails with ENOLCK, as on an NFS mount whose lock service is gone) every row converts, no
// hidden file is left, and a leftover the sweep cannot lock is left as it is; with locks
// emulated as byte-range locks (ordinary NFS, which needs the file open for writing) the
// leftover of a killed run is removed as on a local disk.
TEST_F(FileSystemsRealTool, FoldersWithoutLocalLocksStillTakeOutputs)
{
    const QString a = dir.filePath("a.webm"), b = dir.filePath("b.webm");
    ASSERT_TRUE(makeMedia(a, 1, {"-c:a", "libopus"}));
    ASSERT_TRUE(QFile::copy(a, b));
    const struct {
        const char *locks;
        bool leftoverStays;
    } cases[] = {{"none", true}, {"nfs", false}};
    for (const auto &c : cases) {
        const QString out = dir.filePath(QString("out-") + c.locks);
        ASSERT_TRUE(QDir().mkpath(out));
        const QString leftover = out + "/.kelvara-part-Kill01Kill01.mp3";
        writeFile(leftover, "a killed run's part");
        QProcessEnvironment extra;
        // A part unwritten for a second is a leftover here, and the second has passed.
        extra.insert("KELVARA_LEFTOVER_AGE_MS", "1000");
        QThread::msleep(1100);
        extra.insert("LD_PRELOAD", QStringLiteral(KELVARA_LOCKSHIM));
        extra.insert("KELVARA_TEST_LOCKS", c.locks);
        // A preloaded library comes before the sanitizers' runtime in a test build.
        extra.insert("ASAN_OPTIONS",
                     qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        const TRunResult r = run({"-OVERWRITE=RENAME", "-OUTDIR=" + out, a, b}, extra);
        ASSERT_TRUE(r.Finished) << c.locks;
        EXPECT_EQ(r.ExitCode, 0) << c.locks << r.StdErr.toStdString();
        QStringList files{"a.mp3", "b.mp3"};
        if (c.leftoverStays)
            files.prepend(".kelvara-part-Kill01Kill01.mp3");
        EXPECT_EQ(filesIn(out), files) << c.locks;
        if (c.leftoverStays) {
            EXPECT_EQ(readFile(leftover), "a killed run's part");
        }
        EXPECT_EQ(probeAudioCodec(out + "/a.mp3"), "mp3") << c.locks;
        EXPECT_EQ(probeAudioCodec(out + "/b.mp3"), "mp3") << c.locks;
    }
}

} // namespace
