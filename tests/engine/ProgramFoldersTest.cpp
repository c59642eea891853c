// Where an installed program keeps its settings and finds what it ships.
#include "engine/settings/ProgramFolders.h"
#include "engine/tools/ToolPaths.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace kelvara;

namespace
{

TEST(ProgramFolders, ReadOnlyProgramFolderMovesTheWritableFilesToTheConfigFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath("usr/bin");
    const QString share = root.filePath("usr/share/kelvara");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(share + "/lang"));
    ASSERT_TRUE(QDir().mkpath(share + "/styles"));
    ASSERT_TRUE(QDir().mkpath(bin + "/styles")); // beside the executable wins
    // The shipped bit-rate text: installed under share, though the config folder has a data/.
    ASSERT_TRUE(QDir().mkpath(share + "/data"));
    ASSERT_TRUE(QDir().mkpath(bin + "/data"));
    QFile bitrates(share + "/data/audio_bitrates.txt");
    ASSERT_TRUE(bitrates.open(QIODevice::WriteOnly));
    bitrates.close();
    const QString config = root.filePath("home/.config/kelvara");

    // Installed: the settings folder, whether or not bin/ can be written (by root it can).
    const struct {
        const char *what;
        bool writable;
        QString expectedConfig;
    } cases[] = {{"installed, written by root", true, config}, {"installed", false, config}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TProgramFolders f =
            ResolveProgramFolders(bin, config, [&](const QString &) { return c.writable; });
        EXPECT_EQ(f.ConfigDir, c.expectedConfig);
        EXPECT_EQ(f.LangDir, share + "/lang");
        EXPECT_EQ(f.StylesDir, bin + "/styles");
        EXPECT_EQ(f.ToolsDir, bin + "/tools"); // shipped nowhere: the portable place

        TAppParams p;
        InitAppParams(p, bin);
        ApplyProgramFolders(p, f);
        const QString cd = c.expectedConfig;
        EXPECT_EQ(p.IniName, cd + "/Kelvara.ini");
        EXPECT_EQ(p.ProfilesDir, cd + "/profiles");
        EXPECT_EQ(p.LastProfileFile, cd + "/profiles/__Last.ini");
        EXPECT_EQ(p.DataDir, cd + "/data");
        EXPECT_EQ(p.ListFile_Directories, cd + "/data/directories.ini");
        EXPECT_EQ(p.LangDir, share + "/lang");
        EXPECT_EQ(p.AudioBitratesFile, share + "/data/audio_bitrates.txt");
        EXPECT_EQ(p.ffmpeg, bin + "/tools/FFmpeg/ffmpeg");
    }
    // A copy without ../share/kelvara (the build's own folder) is portable where it can write.
    const QString portable = root.filePath("build/app");
    ASSERT_TRUE(QDir().mkpath(portable));
    EXPECT_FALSE(IsInstalledProgram(portable));
    EXPECT_TRUE(IsInstalledProgram(bin));
    for (const bool writable : {true, false}) {
        const TProgramFolders f =
            ResolveProgramFolders(portable, config, [&](const QString &) { return writable; });
        EXPECT_EQ(f.ConfigDir, writable ? portable : config) << writable;
        EXPECT_EQ(f.LangDir, portable + "/lang") << writable;
    }
    // A real folder: the probe can create a file there, and leaves none behind.
    EXPECT_TRUE(FolderWritable(bin));
    EXPECT_TRUE(QDir(bin).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(FolderWritable(root.filePath("missing")));
}

TEST(ProgramFolders, XdgConfigHomeOrTheDefault)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/conf/");
    EXPECT_EQ(XdgConfigDir(), "/somewhere/conf/kelvara");
    qputenv("XDG_CONFIG_HOME", "relative/conf"); // not absolute: ignored
    EXPECT_EQ(XdgConfigDir(), QDir::homePath() + "/.config/kelvara");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(XdgConfigDir(), QDir::homePath() + "/.config/kelvara");
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}

// A start without HOME (a service, a cleared environment) takes the home from the user
// database: never /.config at the root of the file system. Without any home the settings
// stay beside the program.
TEST(ProgramFolders, WithoutHomeTheUserDatabaseNamesTheHome)
{
    const QByteArray savedHome = qgetenv("HOME"), savedXdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString home = QFile::decodeName(user->pw_dir);
    const struct {
        const char *what;
        std::optional<QByteArray> value;
        QString expected;
    } cases[] = {{"unset", std::nullopt, home},
                 {"empty", QByteArray(), home},
                 {"set", QByteArray("/somewhere/home"), "/somewhere/home"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.value)
            qputenv("HOME", *c.value);
        else
            qunsetenv("HOME");
        EXPECT_EQ(platform::HomeFolderPath(), c.expected);
        EXPECT_EQ(XdgConfigDir(), c.expected + "/.config/kelvara");
    }
    // A home of the root is none: no settings folder at /.config.
    for (const char *root : {"/", "//", "/."}) {
        qputenv("HOME", root);
        EXPECT_EQ(platform::HomeFolderPath(), QString()) << root;
        EXPECT_EQ(XdgConfigDir(), QString()) << root;
    }
    qputenv("HOME", savedHome);
    if (!savedXdg.isNull())
        qputenv("XDG_CONFIG_HOME", savedXdg);

    const TProgramFolders f =
        ResolveProgramFolders("/usr/bin", QString(), [](const QString &) { return false; });
    EXPECT_EQ(f.ConfigDir, "/usr/bin");
}

} // namespace
