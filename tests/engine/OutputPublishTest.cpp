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
        {".kelvara-part-AbC123dEf456.mp3", true},
        {".kelvara-part-000000000000.WAV", true},
        {".kelvara-part-AbC123dEf456.m4a", true},
        {".kelvara-part-AbC123dEf456.flac", true},
        // The user's own files that merely begin like the program's.
        {".kelvara-AbC123.mp3", false},
        {".kelvara-abc123.mp3", false},
        {".kelvara-README.md", false},
        {".kelvara-backup", false},
        {".kelvara-config.ini", false},
        {".kelvara-summer.mp3", false},
        {".kelvara-part-AbC123dEf456", false},      // no extension
        {".kelvara-part-AbC123dEf456.webm", false}, // none the program writes
        {".kelvara-part-AbC123dEf45.mp3", false},   // eleven
        {".kelvara-part-AbC123dEf4567.mp3", false}, // thirteen
        {".kelvara-part-AbC123_Ef456.mp3", false},
        {".kelvara-part-AbC123dEf456.tar.mp3", false},
        {"kelvara-part-AbC123dEf456.mp3", false},
        {"song.mp3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTemporaryOutputName(c.name), c.own) << c.name;
}

// A folder with every kind of entry of the program's pattern, and the user's files that begin
// like it: the sweep takes the leftover only; the file another run holds, the one the batch
// names as an input, and everything else stay as they were.
TEST(OutputPublish, TheSweepRemovesOnlyLeftoversNobodyHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    test::writeFile(at(".kelvara-part-Left01Left01.mp3"), "a killed run's part");
    test::writeFile(at(".kelvara-part-Held01Held01.mp3"), "a running batch's part");
    test::writeFile(at(".kelvara-part-Inpt01Inpt01.mp3"), "named as an input");
    const QStringList users = {".kelvara-AbC123.mp3", ".kelvara-README.md", ".kelvara-backup",
                               ".kelvara-part-Note01Note01.txt", "song.mp3"};
    for (const QString &name : users)
        test::writeFile(dir.filePath(name), name.toUtf8());
    test::writeFile(at("target.mp3"), "a link's target");
    ASSERT_TRUE(QFile::link(at("target.mp3"), at(".kelvara-part-Link01Link01.mp3")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(".kelvara-part-Fifo01Fifo01.mp3")).constData(), 0600),
              0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".kelvara-part-Fold01Fold01.mp3"));

    const int held =
        ::open(QFile::encodeName(at(".kelvara-part-Held01Held01.mp3")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const TKeepFile input = [&](const QString &path) {
        return path == at(".kelvara-part-Inpt01Inpt01.mp3");
    };

    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), input), 1);
    QStringList left = users;
    left << ".kelvara-part-Fifo01Fifo01.mp3"
         << ".kelvara-part-Fold01Fold01.mp3"
         << ".kelvara-part-Held01Held01.mp3"
         << ".kelvara-part-Inpt01Inpt01.mp3"
         << ".kelvara-part-Link01Link01.mp3"
         << "target.mp3";
    left.sort();
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name),
              left);
    EXPECT_EQ(test::readFile(at("target.mp3")), "a link's target");
    for (const QString &name : users)
        EXPECT_EQ(test::readFile(dir.filePath(name)), name.toUtf8()) << name.toStdString();
    ::close(held);

    // Once its run let go of it, it is a leftover like any.
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), input), 1);
    EXPECT_FALSE(QFile::exists(at(".kelvara-part-Held01Held01.mp3")));
    EXPECT_TRUE(QFile::exists(at(".kelvara-part-Inpt01Inpt01.mp3")));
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

// Only a file still under its name with bytes in it is a written output: empty, removed, or
// replaced by another file of that name, it is not.
TEST(OutputPublish, ATemporaryOutputIsWrittenOnlyWithItsBytesUnderItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTemporaryOutput temp;
    ASSERT_TRUE(temp.Create(dir.filePath("song.mp3")));
    EXPECT_FALSE(temp.Written());
    test::writeFile(temp.FileName(), "audio");
    EXPECT_TRUE(temp.Written());
    ASSERT_TRUE(QFile::remove(temp.FileName()));
    test::writeFile(temp.FileName(), "someone else's");
    EXPECT_FALSE(temp.Written());
    ASSERT_TRUE(QFile::remove(temp.FileName()));
    EXPECT_FALSE(temp.Written());
    EXPECT_TRUE(temp.Remove());
}

// A publishing that fails says why and keeps nothing of its own: here the name to replace became
// a folder with a file in it, and the folder the file is to be moved to is gone.
TEST(OutputPublish, APublishingThatFailsSaysWhyAndRemovesTheTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath("song.mp3");
    ASSERT_TRUE(QDir(dir.path()).mkdir("song.mp3"));
    test::writeFile(output + "/inside", "the user's");
    const struct {
        const char *what;
        bool replace;
        QString name;
        int error;
    } cases[] = {
        {"over a folder", true, output, EISDIR},
        {"into a folder that is gone", false, dir.filePath("gone/song.mp3"), ENOENT},
    };
    for (const auto &c : cases) {
        TTemporaryOutput temp;
        ASSERT_TRUE(temp.Create(output)) << c.what;
        test::writeFile(temp.FileName(), "audio");
        const QString name = temp.FileName();
        TPublishRules rules;
        rules.Policy = opOverwrite;
        rules.Replace = c.replace;
        rules.Base = c.name;
        QString published = c.name;
        const TPublishResult r = PublishTemporaryOutput(temp, published, rules);
        EXPECT_EQ(r.End, TPublishEnd::Refused) << c.what;
        EXPECT_EQ(r.Error, c.error) << c.what;
        EXPECT_EQ(r.ReplaceRefused, c.replace) << c.what;
        EXPECT_FALSE(QFile::exists(name)) << c.what;
    }
    EXPECT_EQ(test::readFile(output + "/inside"), "the user's");
}

} // namespace
