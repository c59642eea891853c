/*
 * Tests the tool report. The first test checks how versions are read from a tool's first output
 * line and from the media library's answer. The rest check the text ToolsInfoText builds for
 * ffmpeg, ffplay, ffprobe, MediaInfo and the ffmpeg libraries, and the per-file lines of
 * ToolFileInfoText. The fixture copies the global ToolSettings, AppParams and current folder,
 * clears the four resolved tool paths, and points ToolsDir into an empty temporary folder.
 * TearDown restores all three. Report blocks are split on CR LF followed by 83 dashes, so each
 * tool's lines can be checked on their own.
 */
#include <gtest/gtest.h>

#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "engine/Types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kelvara;

namespace
{

// Runs the system sha1sum and keeps the first space-separated field of its output, the hex digest.
// This gives a value computed apart from the report. If the program cannot run, the output is
// empty and so is the result.
QString Sha1sum(const QString &path)
{
    QProcess p;
    p.start("sha1sum", {path});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
}

// The report reads and refreshes the global tool settings and parameters: each test gets them
// back as they were.
class ToolsReportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Copies are taken before anything changes, and gtest still runs TearDown when an ASSERT
        // stops the test body early.
        savedSettings = ToolSettings;
        savedParams = AppParams;
        // Cleared so that no path found by an earlier test, or held in the saved parameters,
        // carries into this test's report.
        AppParams.ffmpeg.clear();
        AppParams.ffplay.clear();
        AppParams.ffprobe.clear();
        AppParams.MediaInfoDll.clear();
        // Nothing exists below this folder until a test writes it, so the tools folder cannot
        // supply a tool by accident.
        AppParams.ToolsDir = tmp.path() + "/tools";
    }
    void TearDown() override
    {
        ToolSettings = savedSettings;
        AppParams = savedParams;
        // savedCwd was read when the fixture was constructed, before any test changed folders.
        // Restoring it keeps later code from resolving relative paths inside a removed temporary
        // folder.
        QDir::setCurrent(savedCwd);
    }
    void Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // QFile closes at the end of scope, so the bytes are on disk before the report reads the
        // file.
        f.write(bytes);
    }

    QTemporaryDir tmp;
    TToolSettings savedSettings;
    TAppParams savedParams;
    QString savedCwd = QDir::currentPath();
};

} // namespace

TEST(ToolVersionTest, FirstLinesAndLibraryAnswers)
{
    struct Case {
        QString firstLine;
        int exitCode;
        bool found;
        QString product;
    };
    const std::vector<Case> cases = {
        {"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers", 0, true,
         "5.1.9-0+deb12u1"},
        {"ffmpeg version N-109421-g9adf02247c Copyright (c) 2000-2023", 0, true,
         "N-109421-g9adf02247c"},
        {"ffmpeg version 6.0-static https://johnvansickle.com/ffmpeg/  Copyright", 0, true,
         "6.0-static"},
        {"", 0, false, ""},
        {"ffmpeg: command not found", 0, false, ""},
        {"ffmpeg version 5.1 Copyright", 1, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstLine.toStdString());
        TToolOutput out;
        out.ExitCode = c.exitCode;
        // The second line is never used; only the first line decides.
        out.Lines = {c.firstLine, "built with gcc 12"};
        const auto v = ToolVersionFromOutput(out);
        ASSERT_EQ(v.has_value(), c.found);
        if (v) {
            EXPECT_EQ(v->ProductVersion, c.product);
            EXPECT_EQ(v->FileVersion, c.product);
            EXPECT_EQ(v->FileDescription, c.firstLine.trimmed());
        }
    }
    // The text after " - v" becomes the product version, so "MediaInfoLib - v23.04" gives "23.04",
    // and the full answer is the description.
    const auto mi = MediaInfoVersionFromAnswer("MediaInfoLib - v23.04");
    ASSERT_TRUE(mi.has_value());
    EXPECT_EQ(mi->ProductVersion, "23.04");
    EXPECT_EQ(mi->FileDescription, "MediaInfoLib - v23.04");
    EXPECT_FALSE(MediaInfoVersionFromAnswer("").has_value());
}

// Runs with the system's real tools, at two widths. Labels are right-aligned so their colon ends
// at the given width. At width 18, "File name:" (10 characters) gets 8 leading spaces and "Product
// version:" (16 characters) gets 2.
TEST_F(ToolsReportTest, RealToolsBlockByBlock)
{
    ToolSettings.UseSystemTools = true;
    for (const int width : {18, 20}) {
        SCOPED_TRACE(width);
        const QString text = ToolsInfoText(width);
        // At least five pieces are needed: four tool blocks and the libraries block. Every block
        // after the first begins with the CR LF that follows the dash line.
        const QStringList blocks = text.split("\r\n" + QString(83, '-'));
        ASSERT_GE(blocks.size(), 5);
        const QString pad(width - 10, ' ');
        const QStringList ffmpeg = blocks[0].split("\r\n");
        ASSERT_GE(ffmpeg.size(), 7) << blocks[0].toStdString();
        EXPECT_EQ(ffmpeg[0], "FFmpeg");
        EXPECT_EQ(ffmpeg[1], pad + "File name: " + AppParams.ffmpeg);
        const qint64 size = QFileInfo(AppParams.ffmpeg).size();
        EXPECT_TRUE(ffmpeg[2].startsWith(pad + "File size: ")) << ffmpeg[2].toStdString();
        EXPECT_TRUE(ffmpeg[2].contains(" bytes (")) << size;
        EXPECT_TRUE(ffmpeg[3].contains("File CRC32: $"));
        EXPECT_TRUE(ffmpeg[4].endsWith("File SHA-1: " + Sha1sum(AppParams.ffmpeg)));
        EXPECT_TRUE(ffmpeg[5].contains("Binary type: 64-bit Executable / ELF64") ||
                    ffmpeg[5].contains("Binary type: 32-bit Executable / ELF32"));
        ASSERT_GE(ffmpeg.size(), 9) << blocks[0].toStdString();
        EXPECT_TRUE(ffmpeg[6].startsWith(QString(width - 16, ' ') + "Product version: "));
        EXPECT_EQ(ffmpeg[7], QString(width - 13, ' ') + "File version: " +
                                 ffmpeg[6].section("Product version: ", 1));
        EXPECT_TRUE(ffmpeg[8].contains("File description: ffmpeg version "));
        EXPECT_TRUE(blocks[1].startsWith("\r\nFFplay\r\n"));
        EXPECT_TRUE(blocks[2].startsWith("\r\nFFprobe\r\n"));
        EXPECT_TRUE(blocks[3].startsWith("\r\nMediaInfo\r\n"));
        // The MediaInfo block is checked in detail only when the resolved value is a path, not a
        // bare library name.
        if (!AppParams.MediaInfoDll.isEmpty() && AppParams.MediaInfoDll.contains('/')) {
            EXPECT_TRUE(blocks[3].contains("Binary type: ")) << blocks[3].toStdString();
            EXPECT_TRUE(blocks[3].contains("File description: MediaInfoLib - v"))
                << blocks[3].toStdString();
            // An empty file version means none could be found, and then no such line is required.
            const QString fileVersion = SharedLibraryFileVersion(AppParams.MediaInfoDll);
            if (!fileVersion.isEmpty()) {
                EXPECT_TRUE(blocks[3].contains("File version: " + fileVersion + "\r\n"))
                    << blocks[3].toStdString();
            }
        }
        // Debian's tools live in /usr/bin, which holds no ffmpeg libraries.
        if (QFileInfo(AppParams.ffmpeg).path() == "/usr/bin") {
            // Only the heading remains. With no separator after it, the split yields exactly five
            // pieces.
            EXPECT_EQ(blocks.size(), 5);
            EXPECT_EQ(blocks[4], "\r\nFFMPEG LIBRARIES\r\n");
        }
    }
}

// With default settings and system tools off, nothing resolves, and each block is just its heading
// followed by the separator. The libavcodec file in the current folder must not produce a
// libraries block, so libraries are not looked for there.
TEST_F(ToolsReportTest, NothingFoundAndNoLibrariesFromTheCurrentFolder)
{
    ToolSettings = TToolSettings();
    ToolSettings.UseSystemTools = false;
    Write(tmp.path() + "/cwd/libavcodec.so.59", "x");
    QDir::setCurrent(tmp.path() + "/cwd");
    const QString sep = "\r\n" + QString(83, '-');
    EXPECT_EQ(ToolsInfoText(18), "FFmpeg\r\n" + sep + "\r\nFFplay\r\n" + sep + "\r\nFFprobe\r\n" +
                                     sep + "\r\nMediaInfo\r\n" + sep);
}

// The real encoder is copied into a folder of fake libraries, and the owner's execute bit is set
// so it can be found as a tool. Libraries are listed in a fixed order (avcodec, avformat, avutil,
// swresample, swscale, postproc), not alphabetically. Names match without regard to case, and
// notes.txt is ignored. libavcodec appears once, under its full versioned name, even though a link
// also exists.
TEST_F(ToolsReportTest, LibrariesOfTheEncoderFolderInMaskOrder)
{
    const QString dir = tmp.path() + "/ff";
    QDir().mkpath(dir);
    ASSERT_TRUE(QFile::copy("/usr/bin/ffmpeg", dir + "/ffmpeg"));
    QFile::setPermissions(dir + "/ffmpeg",
                          QFile::permissions(dir + "/ffmpeg") | QFileDevice::ExeOwner);
    for (const char *name :
         {"libswscale.so.6", "libavformat.so.59", "libpostproc.so.56", "LIBAVutil.so.57",
          "libavcodec.so.59.37.100", "libswresample.so.4", "notes.txt"})
        Write(dir + "/" + name, QByteArray(name));
    ASSERT_TRUE(QFile::link(dir + "/libavcodec.so.59.37.100", dir + "/libavcodec.so.59"));
    ToolSettings.ffmpeg = dir + "/ffmpeg";
    ToolSettings.UseSystemTools = false;
    // The report calls this function to run a tool. Its fixed answer makes every version line read
    // 1.2.3.
    const QString text = ToolsInfoText(18, [](const QString &, const QStringList &) {
        return TToolOutput{{"ffmpeg version 1.2.3 test"}, 0};
    });
    const qsizetype at = text.indexOf("FFMPEG LIBRARIES");
    ASSERT_GE(at, 0);
    const QStringList blocks = text.mid(at).split("\r\n" + QString(83, '-'));
    QStringList names;
    // The last piece after the final separator holds no block and is skipped. The first piece
    // starts with the heading line, which mid(1) drops. The fakes are plain text, so each block
    // has only the name, size, CRC32 and SHA-1 lines.
    for (int i = 0; i + 1 < blocks.size(); ++i) {
        const QStringList lines = blocks[i].split("\r\n", Qt::SkipEmptyParts);
        const QStringList own = i == 0 ? lines.mid(1) : lines;
        ASSERT_EQ(own.size(), 4) << blocks[i].toStdString();
        names << QFileInfo(own[0].section("File name: ", 1)).fileName();
    }
    EXPECT_EQ(names, QStringList({"libavcodec.so.59.37.100", "libavformat.so.59", "LIBAVutil.so.57",
                                  "libswresample.so.4", "libswscale.so.6", "libpostproc.so.56"}));
    // At width 18 the labels get 2, 5 and 1 leading spaces (18−16, 18−13, 18−17).
    EXPECT_TRUE(
        text.contains("  Product version: 1.2.3\r\n     File version: 1.2.3\r\n File description: "
                      "ffmpeg version 1.2.3 test"));
    // For the link, the version is the suffix after ".so." of the versioned file, "59.37.100". A
    // name without such a suffix gives an empty string.
    EXPECT_EQ(SharedLibraryFileVersion(dir + "/libavcodec.so.59"), "59.37.100");
    EXPECT_EQ(SharedLibraryFileVersion(dir + "/notes.txt"), "");
}

TEST_F(ToolsReportTest, DataAndUnreadableFiles)
{
    const QString data = tmp.path() + "/data.bin";
    Write(data, "abc");
    // "abc" gives four lines: name, size, CRC32 and SHA-1. There is no binary type line because
    // the file is no executable. The CRC32 and SHA-1 values are the standard ones for those three
    // bytes.
    const QStringList lines = ToolFileInfoText(data, 18).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "       File CRC32: $352441C2");
    EXPECT_EQ(lines[3], "       File SHA-1: a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_TRUE(ToolFileInfoText(tmp.path() + "/missing", 18).isEmpty());
    // Root can read a file whatever its permission bits, so the unreadable case only works for
    // other users. Without read access, only the name and size lines remain.
    if (::geteuid() != 0) {
        QFile::setPermissions(data, QFileDevice::WriteOwner);
        EXPECT_EQ(ToolFileInfoText(data, 18).split("\r\n").size(), 2);
    }
}
