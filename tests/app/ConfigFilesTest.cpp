// The built program and its configuration files: an automatic run writes none, a list that
// cannot be read is never overwritten, a FIFO never blocks the start, and a program folder
// that cannot be written keeps the settings in the XDG configuration folder.
#include "foundation/MemIniFile.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara::test;

namespace
{

struct TRun {
    bool Finished = false;
    int ExitCode = -1;
    QString StdErr;
};

// A copy of the program in its own folder, so its data/ and settings are the test's alone.
class ConfigFilesRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::setPermissions(
            dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        program = dir.filePath("prog/kelvara");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("prog/data")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_BINARY), program));
        input = dir.filePath("clip.webm");
        ASSERT_TRUE(makeMedia(input, 1, {"-c:a", "libopus"}));
    }

    // Runs the copy; with stopAfterMs it is an interactive start closed by SIGTERM (which
    // closes the main window the normal way). asUser: run as that uid (0: as we are).
    TRun run(const QStringList &args, int stopAfterMs = 0, uid_t asUser = 0,
             const QString &configHome = QString()) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen"); // the interactive runs have no display
        if (!configHome.isEmpty()) {
            env.insert("XDG_CONFIG_HOME", configHome);
            env.insert("HOME", configHome);
        }
        for (const QString &name : unsetEnv)
            env.remove(name);
        p.setProcessEnvironment(env);
        if (asUser != 0)
            p.setChildProcessModifier([asUser] {
                if (::setgid(asUser) != 0 || ::setuid(asUser) != 0)
                    ::_exit(99);
            });
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        TRun r;
        if (!p.waitForStarted())
            return r;
        if (stopAfterMs > 0) {
            QThread::msleep(stopAfterMs);
            ::kill(pid_t(p.processId()), SIGTERM);
        }
        r.Finished = p.waitForFinished(120000);
        if (!r.Finished)
            p.kill();
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.StdErr = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QStringList autoRun() const
    {
        return {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + dir.filePath("out"), input};
    }

    QTemporaryDir dir;
    QString program, input;
    QStringList unsetEnv; // taken out of the program's environment
};

// UTF-16 with comments and three folders, and a file of garbage: an automatic run leaves
// both byte for byte, and an interactive close never overwrites the one it cannot read.
TEST_F(ConfigFilesRealTool, TheOutputFolderListIsNeverDamaged)
{
    const QString list = dir.filePath("prog/data/directories.ini");
    const QString text = ";my own comment\r\n[Item_01]\r\nActive=1\r\nValue=[/music/a]\r\n"
                         "[Item_02]\r\nActive=0\r\nValue=[/music/b]\r\nExtra=mine\r\n"
                         "[Item_03]\r\nValue=[/music/caf\u00E9]\r\n";
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    const QByteArray garbage =
        QByteArray("\x01\x02 not an ini\n") + QByteArray("\xFF\xFE\0 line\n", 9);

    for (const QByteArray &bytes : {utf16, garbage}) {
        ASSERT_TRUE(writeAll(list, bytes));
        const TRun r = run(autoRun());
        ASSERT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_EQ(readAll(list), bytes);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("prog/Kelvara.ini")));
    }

    // The garbage stays through an interactive close that saves the settings.
    const TRun r = run({}, 4000);
    ASSERT_TRUE(r.Finished);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("prog/Kelvara.ini"))) << r.StdErr.toStdString();
    EXPECT_EQ(readAll(list), garbage);
    EXPECT_TRUE(r.StdErr.contains(list)) << r.StdErr.toStdString();
}

// A FIFO where the list should be would block a plain open for ever.
TEST_F(ConfigFilesRealTool, AFifoAsTheFolderListDoesNotBlockTheStart)
{
    const QString list = dir.filePath("prog/data/directories.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    const TRun r = run(autoRun());
    ASSERT_TRUE(r.Finished) << "the start blocked on the FIFO";
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains(list)) << r.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/clip.mp3")));
}

// Installed where its user cannot write: the settings and the last session go to the XDG
// folder on the first close, and are read from there at the next start.
TEST_F(ConfigFilesRealTool, AProgramFolderThatCannotBeWrittenKeepsTheSettingsInXdg)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody to run a copy nobody can't write to";
    const QString home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // nobody reaches the copy (the folders are 0755) but cannot write beside it.
    for (const QString &d : {dir.path(), dir.filePath("prog"), dir.filePath("prog/data")})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);

    TRun r = run({}, 4000, nobody->pw_uid, home);
    ASSERT_TRUE(r.Finished);
    ASSERT_NE(r.ExitCode, 99) << "could not become nobody";
    const QString ini = home + "/kelvara/Kelvara.ini";
    ASSERT_TRUE(QFileInfo::exists(ini)) << r.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home + "/kelvara/profiles/__Last.ini"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("prog/Kelvara.ini")));
    EXPECT_FALSE(r.StdErr.contains("Cannot save")) << r.StdErr.toStdString();

    // A setting changed there comes back: read at the start, written again at the close.
    QByteArray bytes = readAll(ini);
    const qsizetype at = bytes.indexOf("\nOutDir=");
    ASSERT_GE(at, 0);
    bytes.replace(at, bytes.indexOf('\r', at + 1) - at, "\nOutDir=/kept/in/xdg");
    ASSERT_TRUE(writeAll(ini, bytes));
    r = run({}, 4000, nobody->pw_uid, home);
    ASSERT_TRUE(r.Finished);
    EXPECT_TRUE(readAll(ini).contains("\nOutDir=/kept/in/xdg")) << readAll(ini).toStdString();
}

// Installed (its shipped files in ../share/kelvara) and run by root, who could write beside
// it: the settings, the profiles folder and the last session still go to the XDG folder, so
// nothing of a user's lands in bin/.
TEST_F(ConfigFilesRealTool, AnInstalledProgramNeverWritesBesideItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, for whom the bin folder can be written";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("share/kelvara/lang")));
    const QString home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    for (const QStringList &args : {autoRun(), QStringList()}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun r = run(args, args.isEmpty() ? 4000 : 0, 0, home);
        ASSERT_TRUE(r.Finished);
        EXPECT_TRUE(QDir(home + "/kelvara/profiles").exists()) << r.StdErr.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("prog/profiles")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("prog/Kelvara.ini")));
    }
    EXPECT_TRUE(QFileInfo::exists(home + "/kelvara/Kelvara.ini"));
    EXPECT_TRUE(QFileInfo::exists(home + "/kelvara/profiles/__Last.ini"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/clip.mp3")));
}

// Started without HOME (a service, a cleared environment): the home comes from the user
// database, never the root of the file system.
TEST_F(ConfigFilesRealTool, WithoutHomeTheSettingsGoToTheUsersHome)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody to run a copy nobody can't write to";
    for (const QString &d : {dir.path(), dir.filePath("prog"), dir.filePath("prog/data")})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    unsetEnv = {"HOME", "XDG_CONFIG_HOME"};
    const TRun r = run({}, 4000, nobody->pw_uid);
    ASSERT_TRUE(r.Finished);
    ASSERT_NE(r.ExitCode, 99) << "could not become nobody";
    const QString ini = QFile::decodeName(nobody->pw_dir) + "/.config/kelvara/Kelvara.ini";
    EXPECT_TRUE(QFileInfo::exists(ini) || r.StdErr.contains("Cannot save file: " + ini))
        << r.StdErr.toStdString();
    EXPECT_FALSE(r.StdErr.contains(" /.config/")) << r.StdErr.toStdString();
}

// Started without HOME, a run whose output setting is the desktop, the music or the documents
// folder writes into the user's own folder of that name (or the XDG user folder where one is
// set), never into one at the root of the file system.
TEST_F(ConfigFilesRealTool, WithoutHomeTheKnownFoldersAreTheUsersToo)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the user nobody to run without a home of its own";
    for (const QString &d : {dir.path(), dir.filePath("prog/data")})
        ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    // The settings stay beside the program, which nobody may write to.
    ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("prog")).constData(), nobody->pw_uid,
                      nobody->pw_gid),
              0);
    const QString home = QFile::decodeName(nobody->pw_dir);
    const QString config = dir.filePath("config");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile userDirs(config + "/user-dirs.dirs");
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    for (const char *key : {"DESKTOP", "MUSIC", "DOCUMENTS"}) {
        const QString folder = dir.filePath(QString("xdg ") + key);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid),
                  0);
        userDirs.write("XDG_" + QByteArray(key) + "_DIR=\"" + QFile::encodeName(folder) + "\"\n");
    }
    userDirs.close();
    const struct {
        const char *mode, *key, *name;
    } modes[] = {
        {"DESKTOP", "DESKTOP", "Desktop"},
        {"MYMUSIC", "MUSIC", "Music"},
        {"MYDOCUMENTS", "DOCUMENTS", "Documents"},
    };
    unsetEnv = {"HOME", "XDG_CONFIG_HOME"};
    for (const bool xdg : {false, true}) {
        for (const auto &m : modes) {
            SCOPED_TRACE(std::string(m.mode) + (xdg ? " with XDG user folders" : ""));
            const bool atRootBefore = QFileInfo::exists(QString("/") + m.name);
            ASSERT_TRUE(writeAll(dir.filePath("prog/Kelvara.ini"),
                                 QByteArray("[MAIN]\r\nOutDirMode=") + m.mode + "\r\n"));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString &name : unsetEnv)
                env.remove(name);
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            if (xdg)
                env.insert("XDG_CONFIG_HOME", config);
            p.setProcessEnvironment(env);
            const uid_t uid = nobody->pw_uid;
            const gid_t gid = nobody->pw_gid;
            p.setChildProcessModifier([uid, gid] {
                if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(99);
            });
            p.start(program, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", input});
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_NE(p.exitCode(), 99) << "could not become nobody";
            const QString stdErr = QString::fromUtf8(p.readAllStandardError());
            const QString folder =
                xdg ? dir.filePath(QString("xdg ") + m.key) : home + "/" + m.name;
            if (xdg) {
                EXPECT_EQ(p.exitCode(), 0) << stdErr.toStdString();
                EXPECT_TRUE(QFileInfo::exists(folder + "/clip.mp3")) << stdErr.toStdString();
            } else {
                // nobody's home is seldom there: the run then names the folder it could not make.
                EXPECT_TRUE(QFileInfo::exists(folder + "/clip.mp3") || stdErr.contains(folder))
                    << stdErr.toStdString();
            }
            EXPECT_FALSE(stdErr.contains("//")) << stdErr.toStdString();
            if (!atRootBefore) {
                EXPECT_FALSE(QFileInfo::exists(QString("/") + m.name)) << "made at the root";
            }
        }
    }
}

// The grid's row height comes back from the settings as it was saved, also below the height
// the list's font needs, and one outside the limits comes back at the nearest limit.
TEST_F(ConfigFilesRealTool, TheRowHeightSurvivesARestart)
{
    const QString ini = dir.filePath("prog/Kelvara.ini");
    const struct {
        int saved, back;
    } cases[] = {{12, 12}, {16, 16}, {17, 17}, {50, 50}, {11, 12}, {51, 50}, {0, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_TRUE(writeAll(ini, "[MAIN]\r\nRowHeight=" + QByteArray::number(c.saved) + "\r\n"));
        const TRun r = run({}, 3000);
        ASSERT_TRUE(r.Finished);
        const kelvara::TQzpMemIniFile back(ini, kelvara::TIniEncoding::Utf8);
        EXPECT_EQ(back.ReadInteger("MAIN", "RowHeight", -1), c.back) << r.StdErr.toStdString();
    }
}

// A home of "/" (a service's, a container's) names no home of the user's own: a run whose output
// setting is the desktop, the music or the documents folder writes beside its input, as where
// no home exists, and makes nothing at the root. Run in a mount namespace of its own whose root
// is read-only, so a folder made there would fail the run instead of staying behind.
TEST_F(ConfigFilesRealTool, AHomeOfTheRootMakesNoFoldersThere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a mount namespace with a read-only root";
    const QByteArray keep = QFile::encodeName(dir.path());
    TRunSetup setup;
    setup.Program = program;
    setup.Extra.insert("HOME", "/");
    setup.Extra.insert("XDG_CONFIG_HOME", "");
    setup.InChild = [keep] {
        // The test's folder stays writable: a bind mount of its own, not remounted.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(keep.constData(), keep.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(125);
    };
    for (const char *mode : {"MYMUSIC", "DESKTOP", "MYDOCUMENTS"}) {
        SCOPED_TRACE(mode);
        QFile::remove(dir.filePath("clip.mp3"));
        ASSERT_TRUE(writeAll(dir.filePath("prog/Kelvara.ini"),
                             QByteArray("[MAIN]\r\nOutDirMode=") + mode + "\r\n"));
        const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", input}, setup);
        ASSERT_TRUE(r.Finished);
        if (r.ExitCode == 125)
            GTEST_SKIP() << "no mount namespace with a read-only root could be made";
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_EQ(probeAudioCodec(dir.filePath("clip.mp3")), "mp3") << r.StdErr.toStdString();
    }
}

} // namespace

namespace
{

} // namespace

// The settings file keeps its owner's choices through an interactive close by SIGTERM: a
// read-only one is left alone (said once, no box waits), a replaced one keeps its mode.
TEST_F(ConfigFilesRealTool, TheSettingsFileKeepsItsOwnersChoices)
{
    const QString ini = dir.filePath("prog/Kelvara.ini");
    const QByteArray mine = "\xEF\xBB\xBF[MAIN]\r\nLeft=0\r\nOutDir=/my/music\r\n";
    ASSERT_TRUE(writeAll(ini, mine));
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
    TRun r = run({}, 4000);
    ASSERT_TRUE(r.Finished) << "the program waited for a box";
    EXPECT_EQ(readAll(ini), mine);
    EXPECT_EQ(modeOf(ini), mode_t(0444));
    EXPECT_EQ(r.StdErr.count("Kelvara: \"" + ini + "\" is read-only: the settings are not saved"),
              1)
        << r.StdErr.toStdString();

    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    r = run({}, 4000);
    ASSERT_TRUE(r.Finished);
    EXPECT_NE(readAll(ini), mine); // saved
    EXPECT_TRUE(readAll(ini).contains("\r\nOutDir=/my/music\r\n"));
    EXPECT_EQ(modeOf(ini), mode_t(0640));
}

// A file the reader could not use in full is kept as Kelvara.ini.bad before it is replaced,
// and the box that tells the user does not hold up SIGTERM. A header behind a byte-order mark
// (two files joined) or a control byte is a header: the keys below it stay in it for good.
TEST_F(ConfigFilesRealTool, AnUnreadableSettingsFileIsKeptAsBadBeforeItIsReplaced)
{
    const QString ini = dir.filePath("prog/Kelvara.ini");
    const struct {
        const char *name;
        QByteArray bytes;
        bool bad;                          // the reader could not use it all: a copy is kept
        const char *section, *key, *value; // read so, and saved so (no section: not read)
    } cases[] = {
        {"a header without its ]", "[MAIN\r\nLeft=0\r\nOutDir=/my/music\r\n", true, nullptr,
         nullptr, nullptr},
        {"bytes that are not text",
         QByteArray("[MAIN]\r\nLeft=0\r\nOutDir=/my/music\r\nLastDir=/x\xFF\x01\r\n"), true, "MAIN",
         "OutDir", "/my/music"},
        {"a control byte before [",
         QByteArray("[MAIN]\r\nLeft=0\r\n\x7f[PROGRESS]\r\nCloseAfterConversion=0\r\n"), true,
         "PROGRESS", "CloseAfterConversion", "0"},
        {"a byte-order mark before [",
         QByteArray("[MAIN]\r\nLeft=0\r\n\xEF\xBB\xBF[FileInfo]\r\nActiveTab=FFprobe\r\n"), false,
         "FileInfo", "ActiveTab", "FFprobe"},
        // Cleaned, the line may not turn into a header in the new file.
        {"a control byte after ]",
         QByteArray("[MAIN]\r\nLeft=0\r\n[AUDIO]\x7f\r\nOutDir=/my/music\r\n"), true, "MAIN",
         "OutDir", "/my/music"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The box is up when SIGTERM comes; a loaded machine may not have shown it by then,
        // and the run is made again with a longer wait.
        TRun r;
        for (const int stopAfterMs : {4000, 10000, 25000}) {
            ASSERT_TRUE(writeAll(ini, c.bytes));
            QFile::remove(ini + ".bad");
            r = run({}, stopAfterMs);
            ASSERT_TRUE(r.Finished) << "the program waited for a box";
            if (!c.bad || r.StdErr.contains("holds lines that cannot be read"))
                break;
        }
        EXPECT_EQ(QFileInfo::exists(ini + ".bad"), c.bad);
        if (c.bad) {
            EXPECT_EQ(readAll(ini + ".bad"), c.bytes);
            EXPECT_TRUE(r.StdErr.contains("holds lines that cannot be read"))
                << r.StdErr.toStdString();
            EXPECT_TRUE(r.StdErr.contains("a copy is kept as \"" + ini + ".bad\""))
                << r.StdErr.toStdString();
        }
        // The new file reads back whole: nothing more is kept at the next close.
        const QByteArray saved = readAll(ini);
        EXPECT_TRUE(saved.contains("\r\n[MAIN]\r\n") || saved.startsWith("\xEF\xBB\xBF[MAIN]\r\n"));
        // Every key reads back from the section it was read in, and from no other.
        if (c.section) {
            const kelvara::TQzpMemIniFile back(ini, kelvara::TIniEncoding::Utf8);
            EXPECT_EQ(back.ReadString(c.section, c.key, "-"), c.value) << saved.toStdString();
            if (QLatin1String(c.section) != QLatin1String("MAIN")) {
                EXPECT_EQ(back.ReadString("MAIN", c.key, "-"), "-") << saved.toStdString();
            }
        }
        QFile::remove(ini + ".bad");
        const TRun again = run({}, 4000);
        ASSERT_TRUE(again.Finished);
        EXPECT_FALSE(QFileInfo::exists(ini + ".bad")) << again.StdErr.toStdString();
    }
}
