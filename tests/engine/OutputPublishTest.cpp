// The hidden temporary outputs: which names are the program's own, and which of them the next
// run removes (only files nobody holds locked; never a link, a FIFO, a folder or a user's file).
#include "engine/OutputPublish.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara;

namespace
{

TEST(OutputPublish, TheProgramsTemporaryNames)
{
    const struct {
        const char *name;
        bool own;
    } cases[] = {
        {".kelvara-AbC123.mp3", true},  {".kelvara-AbC123", true},
        {".kelvara-000000.opus", true}, {"kelvara-AbC123.mp3", false},
        {".kelvara-AbC12.mp3", false},  {".kelvara-AbC1234.mp3", false},
        {".kelvara-AbC_23.mp3", false}, {".kelvara-AbC123.tar.gz", false},
        {".kelvara-AbC123.", false},    {"song.mp3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTemporaryOutputName(c.name), c.own) << c.name;
}

// A folder with every kind of entry of the program's pattern: the sweep takes the leftover
// only, and the file another run holds, and everything else, stays as it was.
TEST(OutputPublish, TheSweepRemovesOnlyLeftoversNobodyHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    test::writeFile(at(".kelvara-Left01.mp3"), "a killed run's part");
    test::writeFile(at(".kelvara-Held01.mp3"), "a running batch's part");
    test::writeFile(at("song.mp3"), "the user's");
    test::writeFile(at("target.mp3"), "a link's target");
    ASSERT_TRUE(QFile::link(at("target.mp3"), at(".kelvara-Link01.mp3")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(".kelvara-Fifo01.mp3")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".kelvara-Fold01.mp3"));

    const int held = ::open(QFile::encodeName(at(".kelvara-Held01.mp3")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path()), 1);
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name),
              QStringList({".kelvara-Fifo01.mp3", ".kelvara-Fold01.mp3", ".kelvara-Held01.mp3",
                           ".kelvara-Link01.mp3", "song.mp3", "target.mp3"}));
    EXPECT_EQ(test::readFile(at("target.mp3")), "a link's target");
    ::close(held);

    // Once its run let go of it, it is a leftover like any.
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path()), 1);
    EXPECT_FALSE(QFile::exists(at(".kelvara-Held01.mp3")));
}

// A batch's own temporary file is locked while it holds it: a sweep of the same folder (another
// run's, or its own next row's) leaves it, and it is writable for the encoder.
TEST(OutputPublish, ATemporaryOutputIsLockedWhileHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath("song.mp3");
    TTemporaryOutput temp;
    ASSERT_TRUE(temp.Create(output));
    EXPECT_TRUE(IsTemporaryOutputName(QFileInfo(temp.FileName()).fileName()))
        << temp.FileName().toStdString();
    EXPECT_TRUE(temp.FileName().endsWith(".mp3"));
    EXPECT_EQ(QFileInfo(temp.FileName()).path(), dir.path());
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(temp.FileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0200, 0200u);

    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path()), 0);
    EXPECT_TRUE(QFile::exists(temp.FileName()));
    const QString name = temp.FileName();
    EXPECT_TRUE(temp.Remove());
    EXPECT_FALSE(QFile::exists(name));
}

} // namespace
