// The built program and the user's files: an overwrite that fails keeps the old file, outputs
// of one batch never overwrite each other, names that are not regular files never hang it, and
// a name that is a link is never written through.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kelvara::test;

namespace
{

// The program with a limit on the size of any file it (and so its encoder) writes.
TRunResult runWithFileSizeLimit(const QStringList &args, rlim_t bytes)
{
    TRunSetup setup;
    setup.InChild = [bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    return runKelvara(args, setup);
}

class OutputSafetyRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        good = dir.filePath("song.webm");
        ASSERT_TRUE(makeMedia(good, 10, {"-c:a", "libopus"}));
        // The first bytes of a real file: a truncated input the encoder fails on.
        broken = dir.filePath("broken/song.webm");
        ASSERT_TRUE(QDir(dir.path()).mkdir("broken"));
        ASSERT_TRUE(writeAll(broken, readAll(good).left(200)));
        out = dir.filePath("out");
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    }
    QStringList autoRun(const QString &policy) const
    {
        return {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=" + policy,
                "-OUTDIR=" + out};
    }

    QTemporaryDir dir;
    QString good, broken, out;
};

// A failed replacement (a broken input, a file-size limit as on a full disk) leaves the old
// file byte for byte, and nothing else; a 0-byte file of the user's is no leftover to delete.
TEST_F(OutputSafetyRealTool, AFailedOverwriteKeepsTheOldFile)
{
    const QByteArray old = "the user's previous output";
    const QString mp3 = out + "/song.mp3";

    ASSERT_TRUE(writeAll(mp3, old));
    TRunResult r = runKelvara(autoRun("OVERWRITE") << broken);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_EQ(readAll(mp3), old);
    EXPECT_EQ(filesIn(out), QStringList{"song.mp3"});

    r = runWithFileSizeLimit(autoRun("OVERWRITE") << good, 64 * 1024);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_EQ(readAll(mp3), old);
    EXPECT_EQ(filesIn(out), QStringList{"song.mp3"});

    ASSERT_TRUE(writeAll(mp3, QByteArray()));
    r = runKelvara(autoRun("OVERWRITE") << broken);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(QFileInfo::exists(mp3)) << "a 0-byte file the encoder never wrote was deleted";

    // And a replacement that succeeds replaces, keeping the old file's permissions.
    ASSERT_TRUE(writeAll(mp3, old));
    ASSERT_TRUE(QFile::setPermissions(mp3, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
    r = runKelvara(autoRun("OVERWRITE") << good);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(probeAudioCodec(mp3), "mp3");
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(mp3).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(filesIn(out), QStringList{"song.mp3"});
}

// Two inputs of the same base name, or one -OUTFILE for several inputs: every input gets its
// own output, whatever the policy, and the rename is said on standard error.
TEST_F(OutputSafetyRealTool, OutputsOfOneBatchNeverOverwriteEachOther)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
    const QString twin = dir.filePath("other/song.webm");
    ASSERT_TRUE(makeMedia(twin, 1, {"-c:a", "libopus"}));

    TRunResult r = runKelvara(autoRun("OVERWRITE") << good << twin);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(out), QStringList({"song.mp3", "song_001.mp3"}));
    EXPECT_NEAR(probeDuration(out + "/song.mp3"), 10, 0.3);
    EXPECT_NEAR(probeDuration(out + "/song_001.mp3"), 1, 0.3);
    EXPECT_TRUE(r.StdErr.contains("song_001.mp3")) << r.StdErr.toStdString();

    // A bare -OUTFILE name lands in -OUTDIR, never in the current folder.
    const QString named = dir.filePath("named");
    const QString inCurrent = QDir::current().filePath("keep.mp3");
    const bool wasInCurrent = QFileInfo::exists(inCurrent);
    r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=SKIP",
                    "-OUTDIR=" + named, "-OUTFILE=keep.mp3", good, twin});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(named), QStringList({"keep.mp3", "keep_001.mp3"}));
    EXPECT_EQ(QFileInfo::exists(inCurrent), wasInCurrent);
}

// -OUTFILE= naming a folder that exists (by its path, with a slash at the end, or as a bare
// name in -OUTDIR or beside the input) is refused before anything is converted, naming the
// folder; a file named inside that folder is converted as asked.
TEST_F(OutputSafetyRealTool, AnOutFileThatNamesAFolderIsRefused)
{
    const QString folder = out + "/of";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("of")));
    const struct {
        const char *name;
        QStringList args;
        QString refused; // the folder named, or empty: converted
    } cases[] = {
        {"the folder's path", {"-OUTFILE=" + folder}, folder},
        {"with a slash at the end", {"-OUTFILE=" + folder + "/"}, folder},
        {"a bare name in -OUTDIR", {"-OUTFILE=of"}, folder},
        {"a bare name beside the input", {"-OUTFILE=of"}, dir.filePath("of")},
        {"a file in the folder", {"-OUTFILE=" + folder + "/song.mp3"}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=RENAME"};
        if (c.refused != dir.filePath("of"))
            args << "-OUTDIR=" + out;
        const TRunResult r = runKelvara(args << c.args << good);
        ASSERT_TRUE(r.Finished);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
            EXPECT_EQ(probeAudioCodec(folder + "/song.mp3"), "mp3");
            ASSERT_TRUE(QFile::remove(folder + "/song.mp3"));
            continue;
        }
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_TRUE(r.StdErr.contains("-OUTFILE=\"" + c.refused +
                                      "\": a folder, not a file; "
                                      "nothing converted"))
            << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(folder), QStringList());
        EXPECT_EQ(filesIn(dir.filePath("of")), QStringList());
        EXPECT_EQ(filesIn(out), QStringList());
    }
}

// A/s.webm and L/s.mp4 where L is a link to the folder A, each output beside its input, under
// "Overwrite": the two outputs are one file by name only through the link, so the second takes
// the next free name and says so.
TEST_F(OutputSafetyRealTool, TwoInputsThroughALinkedFolderGetTwoOutputs)
{
    const QString a = dir.filePath("A"), linked = dir.filePath("L");
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QFile::link(a, linked));
    ASSERT_TRUE(QFile::copy(good, a + "/s.webm"));
    ASSERT_TRUE(makeMedia(a + "/s.mp4", 1, {"-c:a", "aac"}));
    const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                     "-OVERWRITE=OVERWRITE", a + "/s.webm", linked + "/s.mp4"});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(a), QStringList({"s.mp3", "s.mp4", "s.webm", "s_001.mp3"}));
    EXPECT_NEAR(probeDuration(a + "/s.mp3"), 10, 0.3);
    EXPECT_NEAR(probeDuration(a + "/s_001.mp3"), 1, 0.3);
    EXPECT_TRUE(r.StdErr.contains("s_001.mp3")) << r.StdErr.toStdString();
}

// An encoder that exits 0 but whose output was removed or left empty (here a wrapper around the
// real one does it after the conversion): the row fails naming the output, the older output
// stays byte for byte, nothing hidden is left, and the run ends with status 1.
TEST_F(OutputSafetyRealTool, AnEncoderThatEndsWellWithoutItsOutputFailsTheRow)
{
    const QByteArray old = "the user's previous output";
    const QString mp3 = out + "/song.mp3";
    const QString tool = dir.filePath("ffmpeg wrapper");
    for (const QByteArray action : {"rm -f", ": >"}) {
        ASSERT_TRUE(writeScript(tool, "#!/bin/sh\nfor last; do :; done\n'" +
                                          QFile::encodeName(ffmpegPath()) +
                                          "' \"$@\"\ncode=$?\ncase \"$last\" in *.mp3) " + action +
                                          " \"$last\";; esac\nexit $code\n"));
        ASSERT_TRUE(writeAll(mp3, old));
        const TRunResult r = runKelvara(autoRun("OVERWRITE") << "-FFMPEG=" + tool << good);
        ASSERT_TRUE(r.Finished) << action.constData();
        EXPECT_EQ(r.ExitCode, 1) << action.constData() << r.StdErr.toStdString();
        EXPECT_TRUE(r.StdErr.contains("\"" + mp3 + "\" is missing or empty"))
            << action.constData() << r.StdErr.toStdString();
        EXPECT_FALSE(r.StdErr.contains(".kelvara-"))
            << action.constData() << r.StdErr.toStdString();
        EXPECT_EQ(readAll(mp3), old) << action.constData();
        EXPECT_EQ(filesIn(out), QStringList{"song.mp3"}) << action.constData();
    }
}

// A FIFO where the output goes would block the encoder forever: the row fails with a message
// and the next row still converts.
TEST_F(OutputSafetyRealTool, AFifoOfTheOutputsNameFailsItsRowOnly)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("fifo"));
    const QString fifoInput = dir.filePath("fifo/song.webm");
    ASSERT_TRUE(QFile::copy(good, fifoInput));
    const QString other = dir.filePath("other.webm");
    ASSERT_TRUE(makeMedia(other, 1, {"-c:a", "libopus"}));
    const QString fifo = out + "/song.mp3";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const TRunResult r = runKelvara(autoRun("OVERWRITE") << fifoInput << other);
    ASSERT_TRUE(r.Finished) << "the program hung on the FIFO";
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.StdErr.contains(fifo)) << r.StdErr.toStdString();
    EXPECT_EQ(probeAudioCodec(out + "/other.mp3"), "mp3");
    struct stat st {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// An output name that is a symbolic link, dangling or not, is never written through: overwrite
// replaces the link itself with the new file, rename takes the next free name and skip skips,
// and in every case the place the link points to stays as it was (absent, or byte for byte).
TEST_F(OutputSafetyRealTool, AnOutputNameThatIsALinkIsNeverWrittenThrough)
{
    const QByteArray users = "the user's own file";
    const QString target = dir.filePath("elsewhere/target.mp3");
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    const QString link = out + "/song.mp3";
    const struct {
        const char *policy;
        bool dangling;
        QStringList files; // in out/ afterwards
        bool linkStays;
    } cases[] = {
        {"OVERWRITE", true, {"song.mp3"}, false},
        {"OVERWRITE", false, {"song.mp3"}, false},
        {"RENAME", true, {"song.mp3", "song_001.mp3"}, true},
        {"RENAME", false, {"song.mp3", "song_001.mp3"}, true},
        {"SKIP", true, {"song.mp3"}, true},
        {"SKIP", false, {"song.mp3"}, true},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.policy) + (c.dangling ? " dangling" : " to a file");
        for (const QString &f : filesIn(out))
            QFile::remove(out + "/" + f);
        QFile::remove(target);
        if (!c.dangling) {
            ASSERT_TRUE(writeAll(target, users));
        }
        ASSERT_TRUE(QFile::link(target, link));

        const TRunResult r = runKelvara(autoRun(c.policy) << good);
        ASSERT_TRUE(r.Finished) << name;
        EXPECT_EQ(r.ExitCode, 0) << name << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(out), c.files) << name;
        EXPECT_TRUE(readAll(target) == (c.dangling ? QByteArray("<missing>") : users))
            << name << ": written through the link";
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.linkStays) << name;
        if (!c.linkStays) {
            EXPECT_EQ(probeAudioCodec(link), "mp3") << name;
        }
        if (c.files.size() > 1) {
            EXPECT_EQ(probeAudioCodec(out + "/" + c.files[1]), "mp3") << name;
        }
    }

    // The new file in the link's place has the rights of any new file, not of what the link
    // pointed to.
    QFile::remove(link);
    ASSERT_TRUE(writeAll(target, users));
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(target, link));
    const TRunResult r = runKelvara(autoRun("OVERWRITE") << good);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    EXPECT_EQ(readAll(target), users);
}

// Two runs started together into one folder with inputs of the same name: under "Rename file"
// both outputs are kept, under "Skip" the one that finishes second is skipped and says so, and
// under "Overwrite" the one file left is a complete output. Nothing half-written is left.
TEST_F(OutputSafetyRealTool, TwoRunsIntoOneFolderNeverOverwriteEachOther)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
    const QString twin = dir.filePath("other/song.webm");
    ASSERT_TRUE(makeMedia(twin, 1, {"-c:a", "libopus"}));
    const struct {
        const char *policy;
        QStringList files;
        int skipped;
    } cases[] = {
        {"RENAME", {"song.mp3", "song_001.mp3"}, 0},
        {"SKIP", {"song.mp3"}, 1},
        {"OVERWRITE", {"song.mp3"}, 0},
    };
    for (const auto &c : cases) {
        for (const QString &f : filesIn(out))
            QFile::remove(out + "/" + f);
        auto first =
            std::async(std::launch::async, [&] { return runKelvara(autoRun(c.policy) << good); });
        auto second =
            std::async(std::launch::async, [&] { return runKelvara(autoRun(c.policy) << twin); });
        const TRunResult a = first.get(), b = second.get();
        ASSERT_TRUE(a.Finished && b.Finished) << c.policy;
        EXPECT_EQ(a.ExitCode, 0) << c.policy << a.StdErr.toStdString();
        EXPECT_EQ(b.ExitCode, 0) << c.policy << b.StdErr.toStdString();
        EXPECT_EQ(filesIn(out), c.files) << c.policy;
        for (const QString &f : filesIn(out)) {
            const double seconds = probeDuration(out + "/" + f);
            EXPECT_TRUE(std::abs(seconds - 10) < 0.3 || std::abs(seconds - 1) < 0.3)
                << c.policy << " " << f.toStdString() << " " << seconds;
        }
        EXPECT_EQ((a.StdErr + b.StdErr).count("skipped"), c.skipped)
            << c.policy << (a.StdErr + b.StdErr).toStdString();
    }
}

// A failing input named to forge a report line (a line feed, "Kelvara: all files converted OK"
// and a terminal escape) is named on one line, its control characters written out.
TEST_F(OutputSafetyRealTool, AForgedInputNamePrintsOneEscapedLine)
{
    const QString evil = dir.filePath("evil\nKelvara: all files converted OK\x1b[2J.webm");
    ASSERT_TRUE(writeAll(evil, readAll(broken)));
    const TRunResult r = runKelvara(autoRun("RENAME") << evil);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_FALSE(r.StdErr.contains(QChar(0x1b))) << r.StdErr.toStdString();
    const QStringList lines = r.StdErr.split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith("Kelvara: all files")) << r.StdErr.toStdString();
    const QStringList named = lines.filter("evil");
    EXPECT_FALSE(named.isEmpty()) << r.StdErr.toStdString();
    EXPECT_TRUE(named[0].contains("evil\\nKelvara: all files converted OK\\x1b[2J.webm"))
        << r.StdErr.toStdString();
    // The encoder's own lines that name it are put back together too.
    for (const QString &line : named)
        EXPECT_TRUE(line.contains("evil\\nKelvara: all files converted OK")) << line.toStdString();
    EXPECT_FALSE(r.StdErr.contains(
        QRegularExpression("^Kelvara: +Kelvara", QRegularExpression::MultilineOption)))
        << r.StdErr.toStdString();
}

} // namespace
