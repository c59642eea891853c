#include <gtest/gtest.h>

#include "engine/tools/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara;

namespace {

const QString kVersion = "N-100739-gda607832b5";

void writeToolFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QByteArray verFile(const char *tool, const QString &bits, const QString &version)
{
    return "[MAIN]\r\ntool=" + QByteArray(tool) + "\r\nbits=" + bits.toUtf8() +
           "\r\nver=" + version.toUtf8() + "\r\n";
}

// <root>/app is the program folder; shared tools go to <root>/_common and below <root>.
class ToolPathsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QFileInfo(tmp.path()).canonicalFilePath();
        app = root + "/app";
        ASSERT_TRUE(QDir().mkpath(app));
        InitAppParams(params, app);
        settings.UseSystemTools = false;
    }
    QString resolve(TTool tool) { return ResolveTool(tool, params, settings, app); }
    // A shared ffmpeg: its version file and, unless told otherwise, the tool beside it.
    void shareFfmpeg(const QString &dir, bool withTool = true, const QByteArray &ver = QByteArray())
    {
        writeToolFile(dir + "/ffmpeg.ver",
                  ver.isEmpty() ? verFile("FFmpeg", settings.ExpectedBits, kVersion.toUpper())
                                : ver);
        if (withTool)
            writeToolFile(dir + "/ffmpeg", "#!/bin/sh\n", 0755);
    }

    QTemporaryDir tmp;
    QString root, app;
    TAppParams params;
    TToolSettings settings;
};

} // namespace

TEST_F(ToolPathsTest, InitAppParamsBuiltInValues)
{
    params.LanguageIni = "left over";
    params.ArrListOutputDirectories.append(TListFileRec{true, "x"});
    InitAppParams(params, "/opt/kelvara");
    const struct {
        const QString &field;
        const char *value;
    } cases[] = {
        {params.ToolsDir, "/opt/kelvara/tools"},
        {params.LangDir, "/opt/kelvara/lang"},
        {params.DataDir, "/opt/kelvara/data"},
        {params.StylesDir, "/opt/kelvara/styles"},
        {params.ffmpeg, "/opt/kelvara/tools/FFmpeg/ffmpeg"},
        {params.ffplay, "/opt/kelvara/tools/FFmpeg/ffplay"},
        {params.ffprobe, "/opt/kelvara/tools/FFmpeg/ffprobe"},
        {params.MediaInfoDll, "/opt/kelvara/tools/MediaInfo/libmediainfo.so.0"},
        {params.ListFile_Directories, "/opt/kelvara/data/directories.ini"},
        {params.DirListFile, "/opt/kelvara/directories.txt"},
        {params.LastDir, "/opt/kelvara"},
        {params.IniName, "/opt/kelvara/Kelvara.ini"},
        {params.AudioBitratesFile, "/opt/kelvara/data/audio_bitrates.txt"},
        {params.ProfilesDir, "/opt/kelvara/profiles"},
        {params.LastProfileFile, "/opt/kelvara/profiles/__Last.ini"},
        {params.StyleName, "Windows"},
        {params.LanguageIni, ""},
        {params.LnkShortName, ""},
        {params.LogDir, ""},
        {params.BatPreview, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.field, QString(c.value)) << c.value;
    EXPECT_EQ(params.ColorProgressDark, 0x683F2Du);
    EXPECT_EQ(params.ColorProgressLight, 0xFF0000u);
    EXPECT_EQ(params.ColorOK, 0xE78E54u);
    EXPECT_EQ(params.ColorError, 0x4B5FE7u);
    EXPECT_TRUE(params.DragAcceptDirectories);
    EXPECT_TRUE(params.OpenFileAfterIconClick);
    EXPECT_TRUE(params.SplitChapters);
    EXPECT_EQ(params.FileAnalysis, faFull);
    EXPECT_FALSE(params.DeleteIncomplete || params.AcceptAllMediaFiles || params.KeepFileDates ||
                 params.DarkStyle);
    EXPECT_EQ(params.RunParams.Overwrite, opRename);
    EXPECT_TRUE(params.RunParams.bSaveHtml);
    EXPECT_FALSE(params.RunParams.bAutoConvert || params.RunParams.bAutoClose ||
                 params.RunParams.bOverwriteParams);
    EXPECT_EQ(params.RunParams.Silent, 0);
    EXPECT_TRUE(params.ArrListOutputDirectories.isEmpty());
    EXPECT_TRUE(params.MonospaceFont.Name.isEmpty());
    EXPECT_EQ(params.MonospaceFont.Size, 0);

    InitAppParams(params, "/");
    EXPECT_EQ(params.ToolsDir, "/tools");
    EXPECT_EQ(params.LastDir, "/");
    EXPECT_EQ(TToolSettings().ExpectedBits, QString::number(QSysInfo::WordSize));
}

// On a machine with Debian's ffmpeg and libmediainfo packages and nothing else, the system's
// own tools are found.
TEST_F(ToolPathsTest, SystemToolsAreTheLastResort)
{
    settings.UseSystemTools = true;
    EXPECT_EQ(resolve(TTool::ffmpeg), "/usr/bin/ffmpeg");
    EXPECT_EQ(resolve(TTool::ffprobe), "/usr/bin/ffprobe");
    EXPECT_EQ(resolve(TTool::ffplay), "/usr/bin/ffplay");
    const QString lib = resolve(TTool::MediaInfo);
    EXPECT_TRUE(lib.endsWith("/libmediainfo.so.0")) << lib.toStdString();
    EXPECT_TRUE(QFileInfo(lib).isFile());
    EXPECT_EQ(params.MediaInfoDll, lib);
    EXPECT_EQ(params.ffmpeg, "/usr/bin/ffmpeg");
}

TEST_F(ToolPathsTest, ConfiguredPathWinsAndIsNeverErased)
{
    writeToolFile(params.ToolsDir + "/FFmpeg/ffmpeg", "tools", 0755);
    writeToolFile(root + "/elsewhere/my-ffmpeg", "mine",
              0775); // the user's own: no shared-folder rules
    settings.ffmpeg = root + "/elsewhere/my-ffmpeg";
    EXPECT_EQ(resolve(TTool::ffmpeg), settings.ffmpeg);
    EXPECT_EQ(params.ffmpeg, settings.ffmpeg);

    // Gone for a moment: the tools folder serves, the setting stays, and it wins again later.
    ASSERT_TRUE(QFile::rename(settings.ffmpeg, settings.ffmpeg + ".away"));
    EXPECT_EQ(resolve(TTool::ffmpeg), params.ToolsDir + "/FFmpeg/ffmpeg");
    EXPECT_EQ(settings.ffmpeg, root + "/elsewhere/my-ffmpeg");
    ASSERT_TRUE(QFile::rename(settings.ffmpeg + ".away", settings.ffmpeg));
    EXPECT_EQ(resolve(TTool::ffmpeg), settings.ffmpeg);

    // A relative configured path counts from the current folder.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    settings.ffprobe = "elsewhere/my-ffmpeg";
    EXPECT_EQ(resolve(TTool::ffprobe), root + "/elsewhere/my-ffmpeg");
    QDir::setCurrent(cwd);
}

TEST_F(ToolPathsTest, ToolsFolderThenNothing)
{
    writeToolFile(params.ToolsDir + "/MediaInfo/libmediainfo.so.0", "lib");
    EXPECT_EQ(resolve(TTool::MediaInfo), params.ToolsDir + "/MediaInfo/libmediainfo.so.0");
    EXPECT_EQ(resolve(TTool::ffplay), "");
    EXPECT_EQ(params.ffplay, "");

    // Deleted while the program runs: the next use finds nothing and says so.
    ASSERT_TRUE(QFile::remove(params.ToolsDir + "/MediaInfo/libmediainfo.so.0"));
    EXPECT_EQ(resolve(TTool::MediaInfo), "");
    EXPECT_EQ(params.MediaInfoDll, "");
}

TEST_F(ToolPathsTest, SharedToolThroughVersionFile)
{
    shareFfmpeg(root + "/_common/a/b");
    const QString found = root + "/_common/a/b/ffmpeg";
    EXPECT_EQ(FindSharedTool(app, "ffmpeg", settings.ExpectedBits, kVersion), found);
    EXPECT_EQ(FindSharedTool(app + "/.", "FFMPEG", settings.ExpectedBits, kVersion), found);
    EXPECT_EQ(FindSharedTool(app + "/", "ffmpeg", settings.ExpectedBits, kVersion), found);
    EXPECT_EQ(FindSharedTool(app, "ffmpeg", "32", kVersion), "");
    EXPECT_EQ(FindSharedTool(app, "ffmpeg", settings.ExpectedBits, "other"), "");
    EXPECT_EQ(FindSharedTool(app, "lame", settings.ExpectedBits, kVersion), "");
    EXPECT_EQ(resolve(TTool::ffmpeg), found);
    EXPECT_EQ(params.ffmpeg, found);
    EXPECT_EQ(resolve(TTool::ffprobe), ""); // its own version file is needed
}

TEST_F(ToolPathsTest, SharedSearchDepthAndOrder)
{
    // Four levels below _common is too deep for the first search, but three below the parent.
    shareFfmpeg(root + "/_common/a/b/c/d");
    EXPECT_EQ(resolve(TTool::ffmpeg), "");

    // The first matching version file in sorted order decides for its folder, tool or not;
    // the parent folder itself comes first in the second search.
    shareFfmpeg(root + "/_common/a", false);
    shareFfmpeg(root + "/_common/b");
    shareFfmpeg(root + "/zz");
    EXPECT_EQ(resolve(TTool::ffmpeg), "");
    shareFfmpeg(root);
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/ffmpeg");
    ASSERT_TRUE(QFile::remove(root + "/ffmpeg.ver"));
    params.ffmpeg.clear();

    // A version file for other bits is skipped, and so is one without the section MAIN.
    shareFfmpeg(root + "/_common/a", false, verFile("ffmpeg", "16", kVersion));
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/_common/b/ffmpeg");
    shareFfmpeg(root + "/_common/a", true, "[OTHER]\ntool=ffmpeg\n");
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/_common/b/ffmpeg");
}

TEST_F(ToolPathsTest, VersionFileEncodingsAndBlanks)
{
    const QString text =
        "[main]\n  TOOL = mediainfo \nBits=" + settings.ExpectedBits + "\nVer = 20.09.0.0\n";
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeToolFile(root + "/_common/mi/MediaInfo.ver", utf16);
    writeToolFile(root + "/_common/mi/libmediainfo.so.0", "lib");
    EXPECT_EQ(resolve(TTool::MediaInfo), root + "/_common/mi/libmediainfo.so.0");
}

// No one else can plant a tool: version files and tools in shared folders must be owned by
// the user or root and writable by no one else.
TEST_F(ToolPathsTest, SharedFilesOfOthersAreNotTaken)
{
    shareFfmpeg(root + "/_common/a");
    shareFfmpeg(root + "/_common/b");
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/a/ffmpeg.ver").constData(), 0664), 0);
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/_common/b/ffmpeg");

    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 0757), 0);
    params.ffmpeg.clear();
    EXPECT_EQ(resolve(TTool::ffmpeg), "");
    EXPECT_FALSE(IsTrustedFile(root + "/_common/b/ffmpeg"));

    // A path found once is not taken again once it has become writable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 0755), 0);
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/_common/b/ffmpeg");
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 0775), 0);
    EXPECT_EQ(resolve(TTool::ffmpeg), "");

    if (::getuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/a/ffmpeg.ver").constData(), 0644), 0);
    ASSERT_EQ(::chown(QFile::encodeName(root + "/_common/a/ffmpeg.ver").constData(), 4321, 4321),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 0755), 0);
    EXPECT_FALSE(IsTrustedFile(root + "/_common/a/ffmpeg.ver"));
    EXPECT_EQ(resolve(TTool::ffmpeg), root + "/_common/b/ffmpeg");
    ASSERT_EQ(::chown(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 4321, 4321), 0);
    EXPECT_EQ(resolve(TTool::ffmpeg), "");

    // A link owned by someone else is not followed, whatever it points to.
    ASSERT_EQ(::chown(QFile::encodeName(root + "/_common/b/ffmpeg").constData(), 0, 0), 0);
    ASSERT_TRUE(QFile::link(root + "/_common/b/ffmpeg", root + "/link"));
    EXPECT_TRUE(IsTrustedFile(root + "/link"));
    ASSERT_EQ(::lchown(QFile::encodeName(root + "/link").constData(), 4321, 4321), 0);
    EXPECT_FALSE(IsTrustedFile(root + "/link"));
}
