// Which names of a batch are one file: through links, and in a folder that folds case by what
// the folder answers (a stand-in here; a real FAT or exFAT stick, bind mounts and FUSE mirrors
// in the end-to-end tests).
#include "engine/batch/SameFiles.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// On an ordinary folder each spelling is its own file; an empty folder cannot tell, nor one
// whose entries vanish while it is asked (another run publishing): that answer is no answer.
TEST(SameFiles, AFolderThatDoesNotFoldCaseSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(FolderFoldsCase(dir.path()), std::nullopt);
    test::writeFile(dir.filePath("a.MP3"), "the user's");
    EXPECT_EQ(FolderFoldsCase(dir.path()), false);
    test::writeFile(dir.filePath("A.mp3"), "another file");
    EXPECT_EQ(FolderFoldsCase(dir.path()), false);
    EXPECT_EQ(FolderFoldsCase(dir.filePath("missing")), std::nullopt);

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    test::writeFile(other.filePath("x.mp3"), "published elsewhere meanwhile");
    const auto removeAsked = [&](const QString &entry) { QFile::remove(other.filePath(entry)); };
    EXPECT_EQ(FolderFoldsCase(other.path(), removeAsked), std::nullopt);
    test::writeFile(other.filePath("x.mp3"), "goes");
    test::writeFile(other.filePath("y.mp3"), "stays");
    int asked = 0;
    EXPECT_EQ(FolderFoldsCase(other.path(),
                              [&](const QString &entry) {
                                  if (asked++ == 0)
                                      QFile::remove(other.filePath(entry));
                              }),
              false);
    EXPECT_EQ(asked, 2) << "the second entry answers for the one that vanished";
}

// The inputs a.MP3 and the Kelvin sign's "\u212Aelvin.mp3" (in folder "stick", which folds case
// as the stand-in says) and b.mp3 (in folder "disk", which does not): which output names are
// inputs. Only ASCII letters fold on their own; others only where the folder opens the file
// under that spelling, which this one does not.
TEST(SameFiles, AnOutputNameIsAnInputByWhatItsFolderDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *folder : {"stick", "disk"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    test::writeFile(dir.filePath("stick/a.MP3"), "a");
    test::writeFile(dir.filePath(QString::fromUtf8("stick/\u212Aelvin.mp3")), "kelvin");
    test::writeFile(dir.filePath("disk/b.mp3"), "b");
    ASSERT_TRUE(QFile::link(dir.filePath("stick"), dir.filePath("linked")));
    const QString stick = QDir(dir.filePath("stick")).canonicalPath();
    QStringList asked;
    const TSameFiles same([&](const QString &folder) -> std::optional<bool> {
        asked << folder;
        return folder == stick;
    });
    TBatchFiles inputs(same);
    inputs.Add(dir.filePath("stick/a.MP3"));
    inputs.Add(dir.filePath(QString::fromUtf8("stick/\u212Aelvin.mp3")));
    inputs.Add(dir.filePath("disk/b.mp3"));

    const struct {
        const char *name;
        bool input;
    } cases[] = {
        {"stick/a.MP3", true},           {"stick/a.mp3", true},
        {"stick/A.Mp3", true},           {"linked/a.mp3", true},
        {"stick/../stick/A.MP3", true},  {"stick/a.wav", false},
        {"stick/b.mp3", false},          {"disk/b.mp3", true},
        {"disk/B.mp3", false},           {"disk/a.mp3", false},
        {"stick/kelvin.mp3", false},     {"stick/KELVIN.mp3", false},
        {"stick/\u212Aelvin.mp3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inputs.Holds(dir.filePath(QString::fromUtf8(c.name))), c.input) << c.name;
    EXPECT_TRUE(same.Same(dir.filePath("linked/A.MP3"), dir.filePath("stick/a.mp3")));
    EXPECT_FALSE(same.Same(dir.filePath("disk/B.mp3"), dir.filePath("disk/b.mp3")));
    EXPECT_EQ(asked.removeDuplicates(), 0) << "each folder is asked once in a batch";

    // What the run's own file showed is kept in place of the listing's answer.
    TSameFiles learnt([](const QString &) { return std::optional<bool>(false); });
    learnt.Learn(dir.filePath("linked"), true);
    EXPECT_TRUE(learnt.Same(dir.filePath("stick/A.mp3"), dir.filePath("stick/a.MP3")));
}

// Outputs of one batch compared as files: a folder and a link to it are one folder, also for a
// name that is no file yet, and a second name of one file through a hard or a symbolic link is
// that file.
TEST(SameFiles, LinksLeadToOneFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("A"));
    ASSERT_TRUE(QFile::link(dir.filePath("A"), dir.filePath("L")));
    const TSameFiles same;
    EXPECT_TRUE(same.Same(dir.filePath("A/s.mp3"), dir.filePath("L/s.mp3")));
    EXPECT_FALSE(same.Same(dir.filePath("A/s.mp3"), dir.filePath("A/S.mp3")));
    EXPECT_TRUE(same.Same(dir.filePath("new/s.mp3"), dir.filePath("A/../new/s.mp3")));
    EXPECT_FALSE(same.Same(dir.filePath("new/s.mp3"), dir.filePath("A/s.mp3")));

    test::writeFile(dir.filePath("A/c.mp3"), "c");
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("A/c.mp3")).constData(),
                     QFile::encodeName(dir.filePath("hard.mp3")).constData()),
              0);
    ASSERT_TRUE(QFile::link(dir.filePath("A/c.mp3"), dir.filePath("A/link.mp3")));
    TBatchFiles inputs(same);
    inputs.Add(dir.filePath("A/c.mp3"));
    for (const char *name : {"A/link.mp3", "L/c.mp3", "hard.mp3"})
        EXPECT_TRUE(inputs.Holds(dir.filePath(name))) << name;
    EXPECT_FALSE(inputs.Holds(dir.filePath("A/d.mp3")));

    // An output the batch put into a script only, in a folder not made yet.
    TBatchFiles outputs(same);
    outputs.Add(dir.filePath("later/x.mp3"));
    EXPECT_TRUE(outputs.Holds(dir.filePath("later/./x.mp3")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("later"));
    EXPECT_TRUE(outputs.Holds(dir.filePath("later/x.mp3")));
}

} // namespace
