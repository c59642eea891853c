// The built program publishing its outputs: into a folder that refuses a change of rights,
// beside leftovers of a killed run (its own user's and others'), next to another input of the
// same name or one that looks like a leftover, and over a read-only or a private older output,
// as root and as an ordinary user.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara::test;

namespace
{

QStringList autoRun(const QString &policy)
{
    return {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=" + policy};
}

// A run for which a part unwritten for a second is old enough to be a leftover, after the
// second has passed for the parts just made.
TRunSetup agedParts(TRunSetup setup = {})
{
    setup.Extra.insert("KELVARA_LEFTOVER_AGE_MS", "1000");
    QThread::msleep(1100);
    return setup;
}

// program (the built one when empty) as user uid (when this test may switch to it), with a limit
// on the size of any file it writes (0: none).
TRunResult runAs(uid_t uid, const QStringList &args, const QString &home, rlim_t fileSize = 0,
                 const QString &program = QString(), TRunSetup setup = {})
{
    setup.Program = program;
    setup.Extra.insert("HOME", home);
    setup.Extra.insert("XDG_CONFIG_HOME", home + "/.config");
    setup.InChild = [uid, fileSize] {
        if (fileSize > 0) {
            const rlimit limit{fileSize, fileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (uid != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
    };
    return runKelvara(args, setup);
}

class OutputPublishRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        good = dir.filePath("song.webm");
        ASSERT_TRUE(makeMedia(good, 2, {"-c:a", "libopus"}));
        broken = dir.filePath("broken/song.webm");
        ASSERT_TRUE(QDir(dir.path()).mkdir("broken"));
        writeFile(broken, readFile(good).left(200)); // the encoder fails on it
        out = dir.filePath("out");
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    }

    QTemporaryDir dir;
    QString good, broken, out;
};

// A folder that refuses every change of rights (a FUSE mount like a phone's or a network
// share): rows convert, an older file is replaced, and a failed row leaves no temporary file.
TEST_F(OutputPublishRealTool, AFolderThatRefusesAChangeOfRightsTakesOutputs)
{
    const QString bindfs = QStandardPaths::findExecutable("bindfs");
    if (bindfs.isEmpty() || !QFileInfo::exists("/dev/fuse"))
        GTEST_SKIP() << "no FUSE or no bindfs here";
    const QString mount = dir.filePath("mount");
    ASSERT_TRUE(QDir(dir.path()).mkdir("mount"));
    if (QProcess::execute(bindfs, {"--chmod-deny", out, mount}) != 0)
        GTEST_SKIP() << "bindfs could not mount";
    struct TUnmount {
        QString at;
        ~TUnmount() { QProcess::execute("fusermount", {"-u", at}); }
    } unmount{mount};
    ASSERT_NE(::chmod(QFile::encodeName(mount).constData(), 0700), 0); // it does refuse

    const struct {
        const char *what;
        QString input;
        const char *policy;
        const char *older; // song.mp3 before the run, or none
        int exitCode;
    } cases[] = {
        {"new file", good, "RENAME", nullptr, 0},
        {"older file replaced", good, "OVERWRITE", "older", 0},
        {"broken input, older file", broken, "OVERWRITE", "older", 1},
        {"broken input, new file", broken, "RENAME", nullptr, 1},
    };
    const QString mp3 = out + "/song.mp3";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto &c : cases) {
        QFile::remove(mp3);
        if (c.older)
            writeFile(mp3, c.older);
        const TRunResult r = runKelvara(autoRun(c.policy) << "-OUTDIR=" + mount << c.input);
        ASSERT_TRUE(r.Finished) << c.what;
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.what << r.StdErr.toStdString();
        EXPECT_FALSE(r.StdErr.contains("Cannot save")) << c.what << r.StdErr.toStdString();
        EXPECT_FALSE(r.StdErr.contains(".kelvara-")) << c.what << r.StdErr.toStdString();
        EXPECT_EQ(filesIn(out),
                  c.exitCode == 0 || c.older ? QStringList{"song.mp3"} : QStringList())
            << c.what;
        if (c.exitCode == 0) {
            EXPECT_EQ(probeAudioCodec(mp3), "mp3") << c.what;
            EXPECT_EQ(modeOf(mp3), 0666 & ~mask) << c.what << ": not a new file's rights";
        } else if (c.older) {
            EXPECT_EQ(readFile(mp3), c.older) << c.what;
        }
    }
}

// A run killed mid-encode leaves its hidden part; the next run into that folder removes it (but
// not the file of a run still going, which holds it locked), and it is never taken as an input.
TEST_F(OutputPublishRealTool, ALeftoverOfAKilledRunIsRemovedAndNeverAdded)
{
    const QString leftover = out + "/.kelvara-part-Kill01Kill01.mp3";
    const QString running = out + "/.kelvara-part-Runs01Runs01.mp3";
    writeFile(leftover, readFile(good).left(4000));
    writeFile(running, "a part another run is still writing");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Named as an input, alone or in a list: refused, saying why.
    const QString list = dir.filePath("inputs.lst");
    writeFile(list, (leftover + "\n").toUtf8());
    for (const QString &input : {leftover, list}) {
        const TRunResult r =
            runKelvara(autoRun("RENAME") << "-OUTDIR=" + dir.filePath("other") << input);
        ASSERT_TRUE(r.Finished);
        EXPECT_NE(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_TRUE(r.StdErr.contains("an unfinished output Kelvara leaves while converting"))
            << r.StdErr.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("other/.kelvara-part-Kill01Kill01.mp3")));
    }

    const TRunResult r = runKelvara(autoRun("RENAME") << "-OUTDIR=" + out << good, agedParts());
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(out), QStringList({".kelvara-part-Runs01Runs01.mp3", "song.mp3"}));
    EXPECT_EQ(readFile(running), "a part another run is still writing");
    ::close(held);
}

// A run killed while it converts to -OUTFILE=talk.mka leaves its part, named by the same rule
// as every output's; named as an input it is refused (and kept), and a later run into that
// folder removes it once nobody has written it for a while.
TEST_F(OutputPublishRealTool, ALeftoverOfAnyExtensionIsSweptAfterAKill)
{
    const QString input = dir.filePath("long.flv");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=11025:cl=mono", "-t", "1800", "-c:a",
                           "pcm_s16le", input}));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVARA_BINARY),
            autoRun("RENAME") << "-OUTDIR=" + out << "-OUTFILE=talk.mka" << input);
    QString part;
    for (int i = 0; i < 2400 && part.isEmpty(); ++i) {
        QThread::msleep(50);
        const QStringList parts =
            QDir(out).entryList({".kelvara-part-*"}, QDir::Files | QDir::Hidden);
        if (!parts.isEmpty() && QFileInfo(out + '/' + parts[0]).size() > 0)
            part = out + '/' + parts[0];
    }
    ASSERT_FALSE(part.isEmpty()) << "no part was written";
    EXPECT_TRUE(part.endsWith(".mka")) << part.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_TRUE(QFileInfo::exists(part));

    TRunResult r = runKelvara(autoRun("RENAME") << "-OUTDIR=" + out << part << good);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("an unfinished output Kelvara leaves while converting"))
        << r.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(part)) << "a named input was swept";

    r = runKelvara(autoRun("RENAME") << "-OUTDIR=" + out << "-OUTFILE=talk.mka" << good,
                   agedParts());
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(filesIn(out), QStringList({"song.mp3", "talk.mka"}));
}

// A file of the temporary files' form that the user names as an input, beside another input
// whose output goes into its folder: refused with its message, and kept byte for byte however
// old it is; the other input converts.
TEST_F(OutputPublishRealTool, ANamedInputThatLooksLikeALeftoverIsKept)
{
    const QString media = dir.filePath("media");
    ASSERT_TRUE(QDir().mkpath(media));
    const QString named = media + "/.kelvara-part-AbCdEf123456.mp3";
    const QByteArray users = readFile(good).left(5000);
    writeFile(named, users);
    ASSERT_TRUE(QFile::copy(good, media + "/song.webm"));
    const TRunResult r =
        runKelvara(autoRun("RENAME") << named << media + "/song.webm", agedParts());
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(
        r.StdErr.contains(named + "\": an unfinished output Kelvara leaves while converting"))
        << r.StdErr.toStdString();
    EXPECT_EQ(readFile(named), users);
    EXPECT_EQ(probeAudioCodec(media + "/song.mp3"), "mp3");
}

// A run by an ordinary user in a folder of its own sweeps only its own leftovers: those of root
// and of another user stay, though the folder would let it remove them.
TEST_F(OutputPublishRealTool, OnlyTheUsersOwnLeftoversAreSwept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the program as another user here";
    const uid_t nobody = 65534, other = 12345;
    const QString home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(good).constData(), 0644), 0);
    const struct {
        const char *name;
        uid_t owner;
        bool stays;
    } parts[] = {{".kelvara-part-Mine01Mine01.mp3", nobody, false},
                 {".kelvara-part-Root01Root01.mp3", 0, true},
                 {".kelvara-part-Othr01Othr01.mp3", other, true}};
    for (const auto &part : parts) {
        writeFile(out + '/' + part.name, "a killed run's part");
        ASSERT_EQ(
            ::chown(QFile::encodeName(out + '/' + part.name).constData(), part.owner, part.owner),
            0);
        ASSERT_EQ(::chmod(QFile::encodeName(out + '/' + part.name).constData(), 0644), 0);
    }
    for (const QString &path : {out, home})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    const TRunResult r =
        runAs(nobody, autoRun("RENAME") << "-OUTDIR=" + out << good, home, 0, {}, agedParts());
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    for (const auto &part : parts)
        EXPECT_EQ(QFileInfo::exists(out + '/' + part.name), part.stays) << part.name;
    EXPECT_EQ(probeAudioCodec(out + "/song.mp3"), "mp3");
}

// An older output only its owner may read (mode 600), replaced under "Overwrite" on an ordinary
// disk and in a folder that refuses a change of rights: the new file is 600, and so is the
// temporary file from the moment the encoder opens it (a wrapper notes its mode).
TEST_F(OutputPublishRealTool, APrivateOlderOutputStaysPrivateWhileItIsReplaced)
{
    const QString bindfs = QStandardPaths::findExecutable("bindfs");
    const QString mount = dir.filePath("mount");
    ASSERT_TRUE(QDir(dir.path()).mkdir("mount"));
    const bool mirrored = !bindfs.isEmpty() && QFileInfo::exists("/dev/fuse") &&
                          QProcess::execute(bindfs, {"--chmod-deny", out, mount}) == 0;
    struct TUnmount {
        QString at;
        bool mounted;
        ~TUnmount()
        {
            if (mounted)
                QProcess::execute("fusermount", {"-u", at});
        }
    } unmount{mount, mirrored};
    const QString tool = dir.filePath("noting ffmpeg");
    ASSERT_TRUE(writeScript(tool, "#!/bin/sh\nfor last; do :; done\n"
                                  "[ \"$#\" -gt 2 ] && stat -c %a \"$last\" >> \"$0.modes\"\n"
                                  "exec '" +
                                      QFile::encodeName(ffmpegPath()) + "' \"$@\"\n"));
    QStringList folders{out};
    if (mirrored)
        folders << mount;
    for (const QString &folder : folders) {
        const std::string what = folder == out ? "ordinary disk" : "chmod refused";
        QFile::remove(tool + ".modes");
        const QString mp3 = out + "/song.mp3";
        writeFile(mp3, "the user's private output");
        ASSERT_EQ(::chmod(QFile::encodeName(mp3).constData(), 0600), 0);
        const TRunResult r =
            runKelvara(autoRun("OVERWRITE") << "-FFMPEG=" + tool << "-OUTDIR=" + folder << good);
        ASSERT_TRUE(r.Finished) << what;
        EXPECT_EQ(r.ExitCode, 0) << what << r.StdErr.toStdString();
        EXPECT_EQ(probeAudioCodec(mp3), "mp3") << what;
        EXPECT_EQ(modeOf(mp3), 0600u) << what;
        EXPECT_EQ(readFile(tool + ".modes"), "600\n") << what;
    }
    if (!mirrored)
        GTEST_SKIP() << "no FUSE or no bindfs here: only the ordinary disk was tried";
}

// The user's own files whose names begin like the program's, in the input's own folder (where
// "The same as input file" writes), one of them the input itself, beside a true leftover of a
// killed run: the leftover goes, every file of the user's stays byte for byte, and the input is
// converted under a free name beside them.
TEST_F(OutputPublishRealTool, TheUsersFilesThatLookLikeOursAreNeverTouched)
{
    const QString media = dir.filePath("media");
    ASSERT_TRUE(QDir().mkpath(media));
    const QStringList users = {".kelvara-README.md",  ".kelvara-backup",
                               ".kelvara-config.ini", ".kelvara-summer.mp3",
                               ".kelvara-abc123.mp3", ".kelvara-part-notes.mp3"};
    for (const QString &name : users)
        writeFile(media + '/' + name, "the user's " + name.toUtf8());
    const QString input = media + "/.kelvara-abc123.webm";
    ASSERT_TRUE(QFile::copy(good, input));
    const QByteArray original = readFile(input);
    writeFile(media + "/.kelvara-part-Kill01Kill01.mp3", readFile(good).left(4000));

    const TRunResult r = runKelvara(autoRun("RENAME") << input, agedParts());
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    // Renamed because a file of its name exists: said, with the name taken.
    EXPECT_TRUE(r.StdErr.contains(media + "/.kelvara-abc123_001.mp3")) << r.StdErr.toStdString();
    QStringList expected = users;
    expected << ".kelvara-abc123.webm"
             << ".kelvara-abc123_001.mp3";
    expected.sort();
    EXPECT_EQ(filesIn(media), expected);
    for (const QString &name : users)
        EXPECT_EQ(readFile(media + '/' + name), "the user's " + name.toUtf8())
            << name.toStdString();
    EXPECT_EQ(readFile(input), original);
    EXPECT_EQ(probeAudioCodec(media + "/.kelvara-abc123_001.mp3"), "mp3");
}

// Inputs a.flac and a.mp3 in one folder, each output beside its input, "Overwrite": the user's
// a.mp3 is the second row's input, so the first row's output takes the next free name (and
// says so), and the original stays byte for byte. The same for a name that is another input
// under a second name (a hard link).
TEST_F(OutputPublishRealTool, OverwriteNeverReplacesAnotherInputOfTheBatch)
{
    // A copy of the program whose settings accept FLAC and MP3 inputs.
    const QString program = copyProgram(dir.filePath("prog"), "[MAIN]\nAcceptAllMediaFiles=1\n");
    ASSERT_FALSE(program.isEmpty());
    const auto run = [&](const QStringList &args) {
        return runAs(::geteuid(), args, dir.filePath("prog"), 0, program);
    };

    const QString flac = dir.filePath("a.flac"), mp3 = dir.filePath("a.mp3");
    ASSERT_TRUE(makeMedia(flac, 1, {"-c:a", "flac"}));
    ASSERT_TRUE(makeMedia(mp3, 3, {"-c:a", "libmp3lame"}));
    const QByteArray original = readFile(mp3);
    TRunResult r = run(autoRun("OVERWRITE") << flac << mp3);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(readFile(mp3), original);
    EXPECT_NEAR(probeDuration(dir.filePath("a_001.mp3")), 1, 0.3);
    EXPECT_NEAR(probeDuration(dir.filePath("a_002.mp3")), 3, 0.3);
    EXPECT_TRUE(r.StdErr.contains("a_001.mp3")) << r.StdErr.toStdString();

    // b.mp3 is a second name of c.mp3, an input of the batch.
    const QString b = dir.filePath("b.flac"), c = dir.filePath("c.mp3");
    ASSERT_TRUE(QFile::copy(flac, b));
    ASSERT_TRUE(QFile::copy(mp3, c));
    ASSERT_EQ(::link(QFile::encodeName(c).constData(),
                     QFile::encodeName(dir.filePath("b.mp3")).constData()),
              0);
    r = run(autoRun("OVERWRITE") << b << c);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_EQ(readFile(c), original);
    EXPECT_NEAR(probeDuration(dir.filePath("b_001.mp3")), 1, 0.3);
}

// A folder the user may not write to: the row fails saying why, in the system's words, and names
// the output (never the hidden temporary file).
TEST_F(OutputPublishRealTool, AFolderThatCannotBeWrittenSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the program as another user here";
    const uid_t nobody = 65534;
    const QString home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(good).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0755), 0); // root's
    const TRunResult r = runAs(nobody, autoRun("RENAME") << "-OUTDIR=" + out << good, home);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains("Cannot save file (Permission denied): " + out + "/song.mp3"))
        << r.StdErr.toStdString();
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// A read-only (0444) older output replaced under "Overwrite", as root and as an ordinary user:
// the new file has mode 0444, and no message names the hidden temporary file, also when the
// replacement fails (a file-size limit, as on a full disk) and the old file is kept.
TEST_F(OutputPublishRealTool, AReadOnlyOlderOutputKeepsItsModeAndNoMessageNamesTheTemporary)
{
    const uid_t nobody = 65534;
    std::vector<uid_t> users = {::geteuid()};
    if (::geteuid() == 0)
        users.push_back(nobody);
    // The ordinary user owns the output folder and its own settings folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(good).constData(), 0644), 0);
    for (const uid_t uid : users) {
        const std::string who = uid == 0 ? "root" : "user " + std::to_string(uid);
        const QString home = dir.filePath("home" + QString::number(uid));
        ASSERT_TRUE(QDir().mkpath(home));
        const QString mp3 = out + "/song.mp3";
        QFile::remove(mp3);
        writeFile(mp3, "the user's older output");
        for (const QString &path : {out, home, mp3})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, uid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(mp3).constData(), 0444), 0);

        TRunResult r = runAs(uid, autoRun("OVERWRITE") << "-OUTDIR=" + out << good, home, 8 * 1024);
        ASSERT_TRUE(r.Finished) << who;
        EXPECT_EQ(r.ExitCode, 1) << who << r.StdErr.toStdString();
        EXPECT_EQ(readFile(mp3), "the user's older output") << who;
        EXPECT_FALSE(r.StdErr.contains(".kelvara-")) << who << r.StdErr.toStdString();

        r = runAs(uid, autoRun("OVERWRITE") << "-OUTDIR=" + out << good, home);
        ASSERT_TRUE(r.Finished) << who;
        EXPECT_EQ(r.ExitCode, 0) << who << r.StdErr.toStdString();
        EXPECT_FALSE(r.StdErr.contains(".kelvara-")) << who << r.StdErr.toStdString();
        EXPECT_EQ(probeAudioCodec(mp3), "mp3") << who;
        EXPECT_EQ(modeOf(mp3), 0444u) << who;
        EXPECT_EQ(filesIn(out), QStringList{"song.mp3"}) << who;
    }
}

} // namespace
