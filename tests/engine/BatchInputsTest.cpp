// Which names of a batch are one file: through links, and in a folder that folds case by what
// the folder answers (a stand-in here; a real FAT or exFAT stick in the end-to-end tests).
#include "engine/BatchInputs.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// On an ordinary folder each spelling is its own file; an empty folder cannot tell.
TEST(BatchInputs, AFolderThatDoesNotFoldCaseSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(FolderFoldsCase(dir.path()), std::nullopt);
    test::writeFile(dir.filePath("a.MP3"), "the user's");
    EXPECT_EQ(FolderFoldsCase(dir.path()), false);
    test::writeFile(dir.filePath("A.mp3"), "another file");
    EXPECT_EQ(FolderFoldsCase(dir.path()), false);
    EXPECT_EQ(FolderFoldsCase(dir.filePath("missing")), std::nullopt);
}

// The inputs a.MP3 (in folder "stick", which folds case as the stand-in says) and b.mp3 (in
// folder "disk", which does not): which output names are inputs.
TEST(BatchInputs, AnOutputNameIsAnInputByWhatItsFolderDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *folder : {"stick", "disk"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    test::writeFile(dir.filePath("stick/a.MP3"), "a");
    test::writeFile(dir.filePath("disk/b.mp3"), "b");
    ASSERT_TRUE(QFile::link(dir.filePath("stick"), dir.filePath("linked")));
    const QString stick = QDir(dir.filePath("stick")).canonicalPath();
    int asked = 0;
    TBatchInputs inputs([&](const QString &folder) -> std::optional<bool> {
        ++asked;
        return folder == stick;
    });
    inputs.Add(dir.filePath("stick/a.MP3"));
    inputs.Add(dir.filePath("disk/b.mp3"));

    const struct {
        const char *name;
        bool input;
    } cases[] = {
        {"stick/a.MP3", true},  {"stick/a.mp3", true},          {"stick/A.Mp3", true},
        {"linked/a.mp3", true}, {"stick/../stick/A.MP3", true}, {"stick/a.wav", false},
        {"stick/b.mp3", false}, {"disk/b.mp3", true},           {"disk/B.mp3", false},
        {"disk/a.mp3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inputs.Holds(dir.filePath(c.name)), c.input) << c.name;
    EXPECT_TRUE(inputs.Same(dir.filePath("linked/A.MP3"), dir.filePath("stick/a.mp3")));
    EXPECT_FALSE(inputs.Same(dir.filePath("disk/B.mp3"), dir.filePath("disk/b.mp3")));
    EXPECT_EQ(asked, 2) << "each folder is asked once in a batch";
}

// Outputs of one batch compared as files: a folder and a link to it are one folder, and a
// second name of one file through a hard link is an input.
TEST(BatchInputs, LinksLeadToOneFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("A"));
    ASSERT_TRUE(QFile::link(dir.filePath("A"), dir.filePath("L")));
    const TSameFiles files;
    EXPECT_EQ(files.Key(dir.filePath("A/s.mp3")), files.Key(dir.filePath("L/s.mp3")));
    EXPECT_NE(files.Key(dir.filePath("A/s.mp3")), files.Key(dir.filePath("A/S.mp3")));

    test::writeFile(dir.filePath("A/c.mp3"), "c");
    ASSERT_TRUE(QFile::link(dir.filePath("A/c.mp3"), dir.filePath("A/link.mp3")));
    TBatchInputs inputs;
    inputs.Add(dir.filePath("A/c.mp3"));
    EXPECT_TRUE(inputs.Holds(dir.filePath("A/link.mp3")));
    EXPECT_TRUE(inputs.Holds(dir.filePath("L/c.mp3")));
}

} // namespace
