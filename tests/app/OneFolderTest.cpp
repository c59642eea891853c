// The built program on one folder by any path, where the file system numbers files as it
// likes: a bind mount, a bindfs mirror, an overlay's upper layer and merged folder, and a FUSE
// mirror that gives files numbers of its own, as a network file system does. An input is never
// replaced by its own output; one file named twice is one row; a folder that keeps no file
// numbers keeps nothing of the program's; a name held for a publish that a kill cut short is
// never taken for an output. Each test mounts what it can and skips where nothing mounts.
#include "platform/FileSystem.h"
#include "platform/OpenFile.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Mounts.h"
#include "tests/support/Printers.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

class OneFolderRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
        ASSERT_FALSE(program.isEmpty());
    }
    TRunResult run(const QStringList &args) const { return runAutoConvert(program, args); }
    // Runs body with a new folder real shown at a second path by each kind that mounts; the
    // kinds that did not mount, and why, are added to why.
    int onEach(std::initializer_list<TMountKind> kinds, QStringList &why,
               const std::function<void(const std::string &fs, const QString &real,
                                        const QString &second)> &body)
    {
        int tried = 0;
        for (const TMountKind kind : kinds) {
            const QString real = dir.filePath(QString("real%1").arg(int(kind)));
            const QString second = dir.filePath(QString("second%1").arg(int(kind)));
            if (!QDir().mkpath(real) || !QDir().mkpath(second))
                continue;
            const TTestMount mount(kind, real, second);
            if (!mount.Mounted()) {
                why << QString(MountKindName(kind)) + ": " + mount.Why();
                continue;
            }
            ++tried;
            body(MountKindName(kind), real, second);
        }
        return tried;
    }

    QTemporaryDir dir;
    QString program;
};

bool HiddenIn(const QString &folder)
{
    for (const QString &f : filesIn(folder))
        if (f.startsWith('.'))
            return true;
    return false;
}

// song.mp3 converted to MP3 under "Overwrite" into its own folder by the other path, both ways
// round: the output's name is the input, which stays byte for byte and by inode; the output
// goes to a free name beside it.
TEST_F(OneFolderRealTool, AnInputIsNeverReplacedByItsOutputThroughAnotherPath)
{
    const QString made = dir.filePath("song.mp3");
    ASSERT_TRUE(makeMedia(made, 1, {"-c:a", "libmp3lame"}));
    const QByteArray original = readFile(made);
    QStringList why;
    const int tried =
        onEach({TMountKind::Bind, TMountKind::Bindfs, TMountKind::Overlay, TMountKind::Numbering},
               why, [&](const std::string &fs, const QString &real, const QString &second) {
                   for (const bool inputBySecond : {false, true}) {
                       const std::string what =
                           fs + (inputBySecond ? ", input by the second path"
                                               : ", output by the second path");
                       // Written through the second path: an overlay's upper layer is not changed
                       // beneath it while it is mounted.
                       for (const QString &f : filesIn(second))
                           QFile::remove(second + '/' + f);
                       ASSERT_TRUE(writeAll(second + "/song.mp3", original)) << what;
                       const auto before = platform::ReadFileFacts(real + "/song.mp3");
                       ASSERT_TRUE(before) << what;
                       const QString in = inputBySecond ? second : real,
                                     out = inputBySecond ? real : second;
                       const TRunResult r = run({"-OVERWRITE=OVERWRITE", "-OUTDIR=" + out,
                                                 "-OUTFILE=song.mp3", in + "/song.mp3"});
                       ASSERT_TRUE(r.Finished) << what;
                       EXPECT_EQ(r.ExitCode, 0) << what << ": " << r.StdErr.toStdString();
                       const auto after = platform::ReadFileFacts(real + "/song.mp3");
                       EXPECT_TRUE(readFile(real + "/song.mp3") == original && after &&
                                   after->id == before->id)
                           << what << ": the input was replaced";
                       EXPECT_EQ(filesIn(real), QStringList({"song.mp3", "song_001.mp3"}))
                           << what << ": " << r.StdErr.toStdString();
                       EXPECT_NEAR(probeDuration(real + "/song_001.mp3"), 1.0, 0.2) << what;
                   }
               });
    if (tried == 0)
        GTEST_SKIP() << why.join("; ").toStdString();
}

// a.webm named by its folder, through a linked folder and through each second path that
// mounts (where the overlay and the numbering mirror number it otherwise, the folders are
// asked by a file of the program's own, which goes at once): one row, one output.
TEST_F(OneFolderRealTool, OneFileNamedTwiceIsOneRow)
{
    const QString made = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(made, 1, {"-c:a", "libopus"}));
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList why;
    const auto twice = [&](const std::string &fs, const QString &real, const QString &second) {
        for (const QString &f : filesIn(out))
            QFile::remove(out + '/' + f);
        // Through the second path: an overlay's upper layer is not changed beneath it.
        if (!QFileInfo::exists(real + "/a.webm")) {
            ASSERT_TRUE(QFile::copy(made, second + "/a.webm"));
        }
        const TRunResult r =
            run({"-OVERWRITE=RENAME", "-OUTDIR=" + out, real + "/a.webm", second + "/a.webm"});
        ASSERT_TRUE(r.Finished) << fs;
        EXPECT_EQ(r.ExitCode, 0) << fs << ": " << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(out), QStringList({"a.mp3"})) << fs << ": " << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(real), QStringList({"a.webm"})) << fs;
    };
    const QString linkedReal = dir.filePath("linked");
    ASSERT_TRUE(QDir().mkpath(linkedReal));
    ASSERT_TRUE(QFile::link(linkedReal, dir.filePath("link")));
    twice("a linked folder", linkedReal, dir.filePath("link"));
    onEach({TMountKind::Bind, TMountKind::Bindfs, TMountKind::Overlay, TMountKind::Numbering}, why,
           twice);
    // On a stick whose names fold case, a.webm and A.WEBM are one file.
    const QString stick = dir.filePath("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    const TTestMount mount(TMountKind::ExFatFuse, stick, 64 * 1024 * 1024);
    if (mount.Mounted()) {
        ASSERT_TRUE(QFile::copy(made, stick + "/a.webm"));
        for (const QString &f : filesIn(out))
            QFile::remove(out + '/' + f);
        const TRunResult r =
            run({"-OVERWRITE=RENAME", "-OUTDIR=" + out, stick + "/a.webm", stick + "/A.WEBM"});
        ASSERT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(out), QStringList({"a.mp3"})) << "exFAT: " << r.StdErr.toStdString();
    }
}

// Two files of one name, size and time, one in a plain folder and one in a folder shown by an
// overlay or a numbering mirror: the file system says their folders are two, so they are two
// rows and two outputs, and the file it was asked with is gone from both.
TEST_F(OneFolderRealTool, TwoFilesOfOneNameSizeAndTimeAreTwoRows)
{
    const QString made = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(made, 1, {"-c:a", "libopus"}));
    const QString out = dir.filePath("out"), plain = dir.filePath("plain");
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(plain));
    QStringList why;
    const int tried = onEach(
        {TMountKind::Overlay, TMountKind::Numbering}, why,
        [&](const std::string &fs, const QString &real, const QString &second) {
            for (const QString &folder : {out, plain})
                for (const QString &f : filesIn(folder))
                    QFile::remove(folder + '/' + f);
            ASSERT_TRUE(QFile::copy(made, second + "/a.webm")) << fs;
            ASSERT_TRUE(QFile::copy(made, plain + "/a.webm")) << fs;
            const auto times = platform::ReadFileTimes(second + "/a.webm");
            ASSERT_TRUE(times && platform::SetFileTimes(plain + "/a.webm", times->lastAccess,
                                                        times->lastWrite))
                << fs;
            const TRunResult r =
                run({"-OVERWRITE=RENAME", "-OUTDIR=" + out, plain + "/a.webm", second + "/a.webm"});
            ASSERT_TRUE(r.Finished) << fs;
            EXPECT_EQ(r.ExitCode, 0) << fs << ": " << r.StdErr.toStdString();
            EXPECT_EQ(filesIn(out), QStringList({"a.mp3", "a_001.mp3"}))
                << fs << ": " << r.StdErr.toStdString();
            EXPECT_EQ(filesIn(plain), QStringList({"a.webm"})) << fs;
            EXPECT_EQ(filesIn(real), QStringList({"a.webm"})) << fs;
        });
    if (tried == 0)
        GTEST_SKIP() << why.join("; ").toStdString();
}

// A folder whose files get a new number at every call: every row fails, saying why, and no
// hidden file is left there, run after run.
TEST_F(OneFolderRealTool, AFolderThatKeepsNoFileNumbersKeepsNothing)
{
    const QString input = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(input, 1, {"-c:a", "libopus"}));
    QStringList why;
    const int tried =
        onEach({TMountKind::Renumbering}, why,
               [&](const std::string &fs, const QString &real, const QString &second) {
                   for (int runs = 0; runs < 2; ++runs) {
                       const TRunResult r = run({"-OVERWRITE=RENAME", "-OUTDIR=" + second, input});
                       ASSERT_TRUE(r.Finished) << fs;
                       EXPECT_NE(r.ExitCode, 0) << fs;
                       EXPECT_TRUE(r.StdErr.contains("does not keep its files' numbers"))
                           << fs << ": " << r.StdErr.toStdString();
                       EXPECT_EQ(filesIn(real), QStringList()) << fs;
                   }
               });
    if (tried == 0)
        GTEST_SKIP() << why.join("; ").toStdString();
}

// What a run killed while publishing on a stick leaves (where the name is held by a file of its
// own before the complete file takes it): the holder under the output's name beside the
// complete hidden file. While a run holds that file, the next one leaves both; once nobody
// does, it completes the publish, and "Skip" meets a whole output, not the holder.
TEST_F(OneFolderRealTool, ANameHeldForAPublishCutShortIsNeverTakenForAnOutput)
{
    const QString input = dir.filePath("song.webm");
    ASSERT_TRUE(makeMedia(input, 1, {"-c:a", "libopus"}));
    int mounted = 0;
    QStringList why;
    onEachStick(dir.path(), mounted, why, [&](const std::string &fs, const QString &stick) {
        // A whole output, published as the killed run would have left it.
        TRunResult r = run({"-OVERWRITE=SKIP", "-OUTDIR=" + stick, input});
        ASSERT_TRUE(r.Finished && r.ExitCode == 0) << fs << ": " << r.StdErr.toStdString();
        const QString output = stick + "/song.mp3",
                      part = stick + "/.kelvara-part-Ab3dE6gH9jK2.mp3";
        const QByteArray whole = readFile(output);
        ASSERT_FALSE(whole.isEmpty()) << fs;
        ASSERT_TRUE(QFile::rename(output, part)) << fs;
        ASSERT_TRUE(writeAll(output, "kelvara name holder for .kelvara-part-Ab3dE6gH9jK2.mp3\n"));
        const QByteArray holder = readFile(output);
        {
            platform::OpenFile held = platform::OpenFile::OpenToLock(QFile::encodeName(part));
            ASSERT_TRUE(held.IsOpen()) << fs;
            const bool locked = held.TryLock() == platform::LockResult::Locked;
            EXPECT_TRUE(locked) << fs << ": the test cannot hold the part as a run does";
            if (locked) {
                r = run({"-OVERWRITE=SKIP", "-OUTDIR=" + stick, input});
                ASSERT_TRUE(r.Finished) << fs;
                EXPECT_TRUE(readFile(output) == holder && readFile(part) == whole)
                    << fs << ": a publish still going was disturbed";
            }
        }
        r = run({"-OVERWRITE=SKIP", "-OUTDIR=" + stick, input});
        ASSERT_TRUE(r.Finished) << fs;
        EXPECT_EQ(r.ExitCode, 0) << fs << ": " << r.StdErr.toStdString();
        EXPECT_TRUE(readFile(output) == whole) << fs << ": the holder was taken for the output";
        EXPECT_FALSE(HiddenIn(stick)) << fs << ": " << filesIn(stick).join(' ').toStdString();
    });
    if (mounted == 0)
        GTEST_SKIP() << why.join("; ").toStdString();
}

} // namespace
