/*
 * Tests the file helpers of Files.h on real files made in a per-test temporary folder. It covers
 * sizes, forced deletion, file times and their conversion to and from local day-based date values,
 * and the records filled with a file's name parts, attributes and times. Links, link loops,
 * missing names, folders and paths that run through a file are made on purpose, so each helper's
 * failure value is checked next to its normal result. Times are set with platform::SetFileTimes,
 * so expected values can be computed instead of read from the clock.
 */
#include <gtest/gtest.h>

#include "foundation/Files.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvara;

namespace
{

// Creates or truncates the file. bytes is empty by default, which gives an empty file, and the
// data is flushed when f is destroyed.
void Write(const QString &path, const QByteArray &bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class FilesTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // Builds a path inside the temporary folder. The name does not need to exist.
    QString P(const QString &name) const { return tmp.path() + "/" + name; }
    QTemporaryDir tmp;
};

} // namespace

// loop1 and loop2 point at each other, and dangling points at a name that does not exist.
// GetFileSize64 gives 0 for anything that is not a reachable file: a missing name, a folder, a
// path through a file, a dangling link and an empty name. It gives -1 only for the loop.
// GetFileSizeViaHandle instead gives -1 for a missing file.
TEST_F(FilesTest, FileSize64)
{
    Write(P("five"), "12345");
    QDir().mkdir(P("folder"));
    ASSERT_TRUE(QFile::link(P("loop1"), P("loop2")));
    ASSERT_TRUE(QFile::link(P("loop2"), P("loop1")));
    ASSERT_TRUE(QFile::link(P("gone"), P("dangling")));
    struct Case {
        QString name;
        std::int64_t size;
    };
    const Case cases[] = {
        {P("five"), 5},     {P("missing"), 0}, {P("folder"), 0}, {P("five/below"), 0},
        {P("dangling"), 0}, {P("loop1"), -1},  {QString(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetFileSize64(c.name), c.size) << c.name.toStdString();
    EXPECT_EQ(GetFileSizeViaHandle(P("missing")), -1);
    EXPECT_EQ(GetFileSizeViaHandle(P("five")), 5);
}

TEST_F(FilesTest, ForceDeleteFile)
{
    Write(P("ro"), "x");
    // Only the owner read bit is left, so the owner cannot write the file, yet ForceDeleteFile
    // must still remove it.
    QFile::setPermissions(P("ro"), QFileDevice::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(P("ro")));
    EXPECT_FALSE(QFileInfo::exists(P("ro")));
    // A file that is already gone counts as deleted.
    EXPECT_TRUE(ForceDeleteFile(P("missing")));
    // A link goes, its target stays.
    Write(P("target"), "t");
    ASSERT_TRUE(QFile::link(P("target"), P("link")));
    EXPECT_TRUE(ForceDeleteFile(P("link")));
    EXPECT_TRUE(QFileInfo::exists(P("target")));
    // A folder is never removed and the failure is reported.
    QDir().mkdir(P("folder"));
    EXPECT_FALSE(ForceDeleteFile(P("folder")));
    EXPECT_TRUE(QFileInfo(P("folder")).isDir());
}

TEST_F(FilesTest, FileTimesComeFromTheExactPath)
{
    // "*" and "?" are ordinary name characters here: no pattern search may pick another file.
    Write(P("a*"));
    Write(P("ab"));
    // The two files get different times, so a lookup that landed on "ab" instead of "a*" would
    // give a wrong value.
    const platform::FileStamp star{1'500'000'000, 0}, other{1'600'000'000, 0};
    ASSERT_TRUE(platform::SetFileTimes(P("a*"), star, star));
    ASSERT_TRUE(platform::SetFileTimes(P("ab"), other, other));

    TDateTime c = 0, a = 0, w = 0;
    ASSERT_TRUE(GetLocalFileTimes(P("a*"), c, a, w));
    EXPECT_DOUBLE_EQ(w, LocalDateTimeFromFileStamp(star));
    EXPECT_DOUBLE_EQ(a, LocalDateTimeFromFileStamp(star));
    // As a pattern, "a?" would match both files and "[ab]" would match as a set. Both must fail
    // because no file has these exact names. A path through the file "ab" must fail too.
    EXPECT_FALSE(GetLocalFileTimes(P("a?"), c, a, w));
    EXPECT_FALSE(GetLocalFileTimes(P("[ab]"), c, a, w));
    EXPECT_FALSE(GetLocalFileTimes(P("ab/below"), c, a, w));
}

// The epoch stamp becomes 25569 plus that moment's local UTC offset expressed in days. For
// example, at UTC+1 it is 25569 + 3600/86400 ≈ 25569.0417. The loop checks that converting a stamp
// there and back is exact for a stamp with a non-zero second field, a whole-second stamp and a
// stamp one year before the epoch.
TEST(FileTimes, LocalDateTimeConversions)
{
    const platform::FileStamp epoch{0, 0};
    const int offset = QDateTime::fromSecsSinceEpoch(0).offsetFromUtc();
    EXPECT_DOUBLE_EQ(LocalDateTimeFromFileStamp(epoch), 25569.0 + offset / 86400.0);
    for (const platform::FileStamp s :
         {platform::FileStamp{1'700'000'000, 250'000'000}, platform::FileStamp{946'684'800, 0},
          platform::FileStamp{-86'400 * 365, 0}})
        EXPECT_EQ(FileStampFromLocalDateTime(LocalDateTimeFromFileStamp(s)), s) << s.seconds;
}

// A failed call still resets the record: Exists becomes false, Size goes from 9 back to 0, and all
// three times get the same fixed value. A folder is refused. For a file, the record carries its
// size, short name and write time in the same local form, and ReadOnly is set once no write bit
// remains.
TEST_F(FilesTest, FileInfoRec)
{
    TFileInfoRec rec;
    rec.Size = 9;
    EXPECT_FALSE(GetFileInfoRec(rec, P("missing")));
    EXPECT_FALSE(rec.Exists);
    EXPECT_EQ(rec.Size, 0);
    EXPECT_EQ(rec.CreationTime, -127552.0);
    EXPECT_EQ(rec.LastWriteTime, -127552.0);
    EXPECT_EQ(rec.LastAccessTime, -127552.0);

    QDir().mkdir(P("folder"));
    EXPECT_FALSE(GetFileInfoRec(rec, P("folder")));

    Write(P("song.webm"), "abc");
    const platform::FileStamp when{1'650'000'000, 0};
    ASSERT_TRUE(platform::SetFileTimes(P("song.webm"), when, when));
    QFile::setPermissions(P("song.webm"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(GetFileInfoRec(rec, P("song.webm")));
    EXPECT_TRUE(rec.Exists);
    EXPECT_EQ(rec.Size, 3);
    EXPECT_EQ(rec.FileNameRec.ShortFileName, "song.webm");
    EXPECT_DOUBLE_EQ(rec.LastWriteTime, LocalDateTimeFromFileStamp(when));
    EXPECT_TRUE(rec.ReadOnly);
    EXPECT_TRUE(rec.Attributes.ValidAttributes);
    EXPECT_TRUE(rec.Attributes.AnyFile);
}

// Hidden follows a leading dot. AnyFile is false for the plain file and true for the hidden file,
// the folder and the link. A link to a folder is both Directory and SymLink. Archive, Normal,
// SysFile and Temporary stay false in all four cases.
TEST_F(FilesTest, FileAttributesRec)
{
    Write(P(".hidden"));
    Write(P("plain"));
    QDir().mkdir(P("folder"));
    ASSERT_TRUE(QFile::link(P("folder"), P("dirlink")));
    struct Case {
        QString name;
        bool hidden, directory, symLink, any;
    };
    const Case cases[] = {
        {P(".hidden"), true, false, false, true},
        {P("plain"), false, false, false, false},
        {P("folder"), false, true, false, true},
        {P("dirlink"), false, true, true, true},
    };
    for (const Case &c : cases) {
        TFileAttributesRec rec;
        ASSERT_TRUE(GetFileAttributesRec(rec, c.name)) << c.name.toStdString();
        EXPECT_TRUE(rec.ValidAttributes);
        EXPECT_EQ(rec.Hidden, c.hidden) << c.name.toStdString();
        EXPECT_EQ(rec.Directory, c.directory) << c.name.toStdString();
        EXPECT_EQ(rec.SymLink, c.symLink) << c.name.toStdString();
        EXPECT_EQ(rec.AnyFile, c.any) << c.name.toStdString();
        EXPECT_FALSE(rec.Archive || rec.Normal || rec.SysFile || rec.Temporary);
    }
    TFileAttributesRec rec;
    rec.ReadOnly = true;
    // A failed call clears the record, including the ReadOnly flag that was set before it, and
    // leaves ValidAttributes false.
    EXPECT_FALSE(GetFileAttributesRec(rec, P("plain/below")));
    EXPECT_FALSE(rec.ValidAttributes || rec.ReadOnly);
}

// FillFileNameRec makes the path absolute against the current folder and removes "." and "..". The
// extension is the part after the last dot, so x.tar.gz gives gz and base x.tar, and a name ending
// in a dot has an empty extension. Path is Directory with exactly one trailing slash, which for
// the root is just "/".
TEST(FileNameRec, Fill)
{
    struct Case {
        QString in, full, shortName, base, dir, path, extDot, ext;
    };
    const QString cwd = QDir::currentPath();
    const Case cases[] = {
        {"/m/a b.webm", "/m/a b.webm", "a b.webm", "a b", "/m", "/m/", ".webm", "webm"},
        {"/m/noext", "/m/noext", "noext", "noext", "/m", "/m/", "", ""},
        {"/m/x.tar.gz", "/m/x.tar.gz", "x.tar.gz", "x.tar", "/m", "/m/", ".gz", "gz"},
        {"/song.mp3", "/song.mp3", "song.mp3", "song", "/", "/", ".mp3", "mp3"},
        {"/m/../n/./t.", "/n/t.", "t.", "t", "/n", "/n/", "", ""},
        {"rel.mp4", cwd + "/rel.mp4", "rel.mp4", "rel", cwd, cwd + "/", ".mp4", "mp4"},
    };
    for (const Case &c : cases) {
        TFileNameRec r;
        FillFileNameRec(r, c.in);
        EXPECT_EQ(r.FullFileName, c.full) << c.in.toStdString();
        EXPECT_EQ(r.ShortFileName, c.shortName) << c.in.toStdString();
        EXPECT_EQ(r.BaseFileName, c.base) << c.in.toStdString();
        EXPECT_EQ(r.Directory, c.dir) << c.in.toStdString();
        EXPECT_EQ(r.Path, c.path) << c.in.toStdString();
        EXPECT_EQ(r.ExtensionWithDot, c.extDot) << c.in.toStdString();
        EXPECT_EQ(r.ExtensionWithoutDot, c.ext) << c.in.toStdString();
    }
}
