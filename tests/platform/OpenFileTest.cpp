// The open file the publishing and the tags hold: a name taken is said, a second lock on one
// file is refused while the first holds, and a file knows whether its name still leads to it.
#include "platform/OpenFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::platform;

TEST(PlatformOpenFile, CreatesOnlyANewNameAndLocksOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.filePath("part"));
    OpenFile made = OpenFile::CreateNew(name, 0600);
    ASSERT_TRUE(made.IsOpen());
    const OpenFile again = OpenFile::CreateNew(name, 0600);
    EXPECT_FALSE(again.IsOpen());
    EXPECT_TRUE(again.NameTaken());

    EXPECT_EQ(made.TryLock(), LockResult::Locked);
    OpenFile other = OpenFile::OpenToLock(name);
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(other.TryLock(), LockResult::HeldElsewhere);
    made.Close();
    EXPECT_EQ(other.TryLock(), LockResult::Locked) << "the lock goes with the file";

    OpenFile file = OpenFile::Open(name, false);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.WriteAt(0, "abc", 3), 3);
    char back[4] = {};
    EXPECT_EQ(file.ReadAt(1, back, 3), 2);
    EXPECT_STREQ(back, "bc");
    EXPECT_EQ(file.Size().value_or(-1), 3);
    EXPECT_TRUE(file.Truncate(1));
    EXPECT_EQ(file.Size().value_or(-1), 1);
    EXPECT_TRUE(file.Close());
}

TEST(PlatformOpenFile, KnowsWhetherItsNameStillLeadsToIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("f");
    const QByteArray name = QFile::encodeName(path);
    OpenFile file = OpenFile::CreateNew(name, 0644);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.IsNamedBy(name));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(file.IsNamedBy(name));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)) << "another file of the name";
    EXPECT_FALSE(file.IsNamedBy(name));

    // A link in the file's place is never followed when it is opened to be locked.
    ASSERT_TRUE(QFile::link(path, dir.filePath("link")));
    EXPECT_FALSE(OpenFile::OpenToLock(QFile::encodeName(dir.filePath("link"))).IsOpen());
    EXPECT_FALSE(OpenFile::Open(QFile::encodeName(dir.filePath("missing")), true).IsOpen());
}
