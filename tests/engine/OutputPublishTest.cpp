// The hidden temporary outputs: which names are the program's own, and which of them the next
// run removes (only this user's files nobody holds or has written for a while; never a link, a
// FIFO, a folder or a user's file).
#include "engine/batch/OutputPublish.h"
#include "tests/support/Files.h"
#include "tests/support/Mounts.h"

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
        {".kelvara-part-AbC123dEf456.mka", true},
        {".kelvara-part-AbC123dEf456", true}, // an output without an extension
        // The user's own files that merely begin like the program's.
        {".kelvara-AbC123.mp3", false},
        {".kelvara-abc123.mp3", false},
        {".kelvara-README.md", false},
        {".kelvara-backup", false},
        {".kelvara-config.ini", false},
        {".kelvara-summer.mp3", false},
        {".kelvara-part-AbC123dEf456.", false},
        {".kelvara-part-AbC123dEf45.mp3", false},   // eleven
        {".kelvara-part-AbC123dEf4567.mp3", false}, // thirteen
        {".kelvara-part-AbC123_Ef456.mp3", false},
        {".kelvara-part-AbC123dEf456.tar.mp3", false},
        {"kelvara-part-AbC123dEf456.mp3", false},
        {"song.mp3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTemporaryOutputName(c.name), c.own) << c.name;

    // Every name the rule makes, for any output -OUTFILE may name, it recognises, and the
    // encoder finds the output's extension on it.
    const struct {
        const char *output, *ext;
    } outputs[] = {
        {"/m/talk.mka", ".mka"}, {"/m/talk.mp4", ".mp4"},
        {"/m/talk.aac", ".aac"}, {"/m/talk.opus", ".opus"},
        {"/m/a b.M4A", ".M4A"},  {"/m/x.tar.gz", ".gz"},
        {"/m/talk", ""},         {"/m/talk.", ""},
        {"/m/.mka", ".mka"},     {"/m/t\u00e4l.\u00fc", ".\u00fc"},
        {"song.mp3", ".mp3"},
    };
    for (const auto &o : outputs) {
        const QString made = TemporaryOutputName(QString::fromUtf8(o.output), "AbC123dEf456");
        EXPECT_TRUE(IsTemporaryOutputName(made)) << o.output << " " << made.toStdString();
        EXPECT_EQ(made, ".kelvara-part-AbC123dEf456" + QString::fromUtf8(o.ext)) << o.output;
    }
}

// A folder with every kind of entry of the program's pattern, and the user's files that begin
// like it: the sweep takes the leftovers only; the file another run holds, the one the batch
// names as an input, one written a moment ago, another user's, and everything else stay.
TEST(OutputPublish, TheSweepRemovesOnlyLeftoversNobodyHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    test::writeFile(at(".kelvara-part-Left01Left01.mp3"), "a killed run's part");
    test::writeFile(at(".kelvara-part-Left02Left02.mka"), "a killed run's part, -OUTFILE=x.mka");
    test::writeFile(at(".kelvara-part-Held01Held01.mp3"), "a running batch's part");
    test::writeFile(at(".kelvara-part-Inpt01Inpt01.mp3"), "named as an input");
    const bool root = ::geteuid() == 0;
    if (root) {
        test::writeFile(at(".kelvara-part-Othr01Othr01.mp3"), "another user's");
        ASSERT_EQ(::chown(QFile::encodeName(at(".kelvara-part-Othr01Othr01.mp3")).constData(),
                          12345, 12345),
                  0);
    }
    const QStringList users = {".kelvara-AbC123.mp3", ".kelvara-README.md", ".kelvara-backup",
                               ".kelvara-part-Note01.txt", "song.mp3"};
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
    const TIsInput input = [&](const QString &path) {
        return path == at(".kelvara-part-Inpt01Inpt01.mp3");
    };

    // Written a moment ago, a part may be another run's through a path its lock does not reach.
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), input, 60000), 0);
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), input, 0), 2);
    QStringList left = users;
    left << ".kelvara-part-Fifo01Fifo01.mp3"
         << ".kelvara-part-Fold01Fold01.mp3"
         << ".kelvara-part-Held01Held01.mp3"
         << ".kelvara-part-Inpt01Inpt01.mp3"
         << ".kelvara-part-Link01Link01.mp3"
         << "target.mp3";
    if (root)
        left << ".kelvara-part-Othr01Othr01.mp3";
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
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), input, 0), 1);
    EXPECT_FALSE(QFile::exists(at(".kelvara-part-Held01Held01.mp3")));
    EXPECT_TRUE(QFile::exists(at(".kelvara-part-Inpt01Inpt01.mp3")));
}

// A temporary file this program holds, reached through a mirror of its folder whose locks are
// its own (bindfs): no sweep of the program's own removes it, however old it looks; once let
// go, as a killed run leaves it, it is swept through the mirror too.
TEST(OutputPublish, AHeldFileIsNeverSweptThroughAnotherPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real"), mirror = dir.filePath("mirror");
    ASSERT_TRUE(QDir().mkpath(real) && QDir().mkpath(mirror));
    const test::TTestMount mount(test::TMountKind::Bindfs, real, mirror);
    if (!mount.Mounted())
        GTEST_SKIP() << "no bindfs mirror: " << mount.Why().toStdString();
    TTemporaryOutput temp;
    ASSERT_TRUE(temp.Create(real + "/song.mp3"));
    test::writeFile(temp.FileName(), "audio");
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(mirror, {}, 0), 0);
    EXPECT_TRUE(temp.Written());
    const QString name = temp.FileName();
    temp.Release();
    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(mirror, {}, 0), 1);
    EXPECT_FALSE(QFile::exists(name));
}

// The age a test sets is bounded: a value left in a user's environment never sweeps a part
// written within the last second, nor waits longer than a real run.
// A name held for a publish that a kill cut short takes the complete part it names; a file that
// only looks so (a user's text, a part of another extension, an empty part) stays as it is,
// and a holder whose part is gone goes.
TEST(OutputPublish, OnlyANameHeldForTheProgramsOwnPartIsCompleted)
{
    const QByteArray whole = "the complete part a killed run left";
    const struct {
        const char *what;
        QByteArray holder;
        const char *part; // written with whole, or empty when nullptr
        bool emptyPart;
        bool completed;
        bool holderStays;
    } cases[] = {
        {"the program's holder", "kelvara name holder for .kelvara-part-Abcdef123456.mp3\n",
         ".kelvara-part-Abcdef123456.mp3", false, true, false},
        {"a user's file", "notes of mine\n", ".kelvara-part-Abcdef123456.mp3", false, false, true},
        {"another extension's part", "kelvara name holder for .kelvara-part-Abcdef123456.flac\n",
         ".kelvara-part-Abcdef123456.flac", false, false, true},
        {"no name of the program's", "kelvara name holder for song.flac\n", "song.flac", false,
         false, true},
        {"an empty part", "kelvara name holder for .kelvara-part-Abcdef123456.mp3\n",
         ".kelvara-part-Abcdef123456.mp3", true, false, true},
        {"a part swept since", "kelvara name holder for .kelvara-part-Abcdef123456.mp3\n", nullptr,
         false, false, false},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString output = dir.filePath("song.mp3");
        test::writeFile(output, c.holder);
        if (c.part)
            test::writeFile(dir.filePath(c.part), c.emptyPart ? QByteArray() : whole);
        EXPECT_EQ(CompleteHeldPublish(output), c.completed) << c.what;
        const QByteArray left = c.completed ? whole : c.holderStays ? c.holder : QByteArray();
        EXPECT_EQ(QFile::exists(output), c.completed || c.holderStays) << c.what;
        EXPECT_EQ(test::readFile(output), left) << c.what;
        EXPECT_EQ(c.part && QFile::exists(dir.filePath(c.part)), c.part && !c.completed) << c.what;
    }
}

TEST(OutputPublish, TheLeftoverAgeATestSetsIsBounded)
{
    const struct {
        const char *value;
        int ms;
    } cases[] = {{"", DefaultLeftoverAgeMs},
                 {"x", DefaultLeftoverAgeMs},
                 {"0", 1000},
                 {"-5", 1000},
                 {"2500", 2500},
                 {"99999999", DefaultLeftoverAgeMs}};
    for (const auto &c : cases)
        EXPECT_EQ(LeftoverAgeFromSetting(c.value), c.ms) << c.value;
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
    EXPECT_EQ(temp.FoldsCase(), false);

    EXPECT_EQ(RemoveLeftoverTemporaryOutputs(dir.path(), {}, 0), 0);
    EXPECT_TRUE(QFile::exists(temp.FileName()));
    const QString name = temp.FileName();
    EXPECT_TRUE(temp.Remove());
    EXPECT_FALSE(QFile::exists(name));
}

// A temporary file has the rights of the file it will replace from its creation, less the
// umask (so nothing is readable for a moment that the older file kept private), with reading
// and writing for its owner; for a new name, a new file's.
TEST(OutputPublish, ATemporaryOutputHasTheReplacedFilesRightsFromItsCreation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const mode_t mask = ::umask(022);
    const struct {
        mode_t older; // 0: no older file
        bool replace;
        mode_t made;
    } cases[] = {{0600, true, 0600}, {0640, true, 0640},  {0444, true, 0644},
                 {0666, true, 0644}, {0600, false, 0644}, {0, false, 0644}};
    for (const auto &c : cases) {
        const QString output = dir.filePath("song.mp3");
        QFile::remove(output);
        if (c.older) {
            test::writeFile(output, "older");
            ASSERT_EQ(::chmod(QFile::encodeName(output).constData(), c.older), 0);
        }
        TTemporaryOutput temp;
        ASSERT_TRUE(temp.Create(output, c.replace));
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(temp.FileName()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.made) << std::oct << c.older << " " << c.replace;
        EXPECT_TRUE(temp.Remove());
    }
    ::umask(mask);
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
