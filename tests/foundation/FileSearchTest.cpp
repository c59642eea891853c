/*
 * Checks the Windows-style mask matcher and the recursive folder search against a small tree that
 * each test builds fresh in a temporary folder. SetUp creates seven empty files on three levels.
 * Search wraps SearchFiles with both link flags on and starts at the tree root unless another
 * start is given. Where the search promises no order, results are compared as sets. Where it does
 * promise one, they are compared as lists: the start folder's files first, then each subfolder's
 * files in a depth-first order that ignores letter case. The callback tests record each call as a
 * string, so the order and arguments of all three callbacks can be checked in one list.
 */
#include <gtest/gtest.h>

#include "foundation/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

using namespace kelvara;

namespace
{

// Makes the parent folders first, because QFile::open does not create them. The file stays empty
// and is closed when f goes out of scope. ASSERT_TRUE in a void helper only returns from the
// helper, so a failed create does not stop the calling test by itself.
void Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// root: a.txt B.TXT c.dat noext; sub1/x.txt; sub1/deep/z.txt; Sub2/y.TXT
class FileSearchTest : public ::testing::Test
{
  protected:
    // Each test gets its own temporary folder, which is removed when tmp is destroyed. The tree
    // sits one level below it in "root", so tests can also name paths beside the tree, such as
    // tmp.path() + "/missing".
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/root";
        for (const char *name :
             {"a.txt", "B.TXT", "c.dat", "noext", "sub1/x.txt", "sub1/deep/z.txt", "Sub2/y.TXT"})
            Touch(root + "/" + name);
    }
    // An empty start means the tree root. The two trues let the search follow folder links and
    // file links; LinksFollowedOrRefused shows what turning each of them off does.
    QStringList Search(const QString &mask, int depth, const QString &start = {})
    {
        QStringList results;
        SearchFiles(mask, start.isEmpty() ? root : start, results, depth, true, true);
        return results;
    }
    // Used where the files of one folder come in no promised order. Duplicates collapse in the
    // set, so tests that care about duplicates also compare sizes.
    static std::set<QString> AsSet(const QStringList &l) { return {l.begin(), l.end()}; }

    QTemporaryDir tmp;
    QString root;
};

} // namespace

// Each case gives whether the name must match the mask. Matching ignores letter case, also for
// non-ASCII letters. "*.*" matches a name without a dot, "?" stands for exactly one character, and
// square brackets are plain characters rather than a character set.
TEST(FileMask, WindowsRules)
{
    struct Case {
        const char *name, *mask;
        bool match;
    };
    const Case cases[] = {
        {"a.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"noext", "*.*", true},
        {"noext", "*", true},
        {"FILE.Ini", "file.ini", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"x.tar.gz", "*.gz", true},
        {"a[1].txt", "a[1].txt", true},
        {"a1.txt", "a[1].txt", false},
        {"abcb", "*b*", true},
        {"abc", "*d*", false},
        {"ffmpeg.ver", "ffmpeg.ver", true},
        {"avcodec-58.dll", "av*.dll", true},
        {"Ärger.MP3", "ä*.mp3", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesFileMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " ~ " << c.mask;
}

// At depth 0 only the start folder is read, so sub1, sub1/deep and Sub2 add nothing. "*.*" also
// takes "noext" and "c.dat".
TEST_F(FileSearchTest, DepthZeroListsOnlyStartFolder)
{
    const QStringList txt = Search("*.txt", 0);
    EXPECT_EQ(AsSet(txt), (std::set<QString>{root + "/a.txt", root + "/B.TXT"}));
    EXPECT_EQ(AsSet(Search("*.*", 0)), (std::set<QString>{root + "/a.txt", root + "/B.TXT",
                                                          root + "/c.dat", root + "/noext"}));
    // A trailing delimiter changes nothing, and no result carries a doubled "/".
    const QStringList withSlash = Search("*.txt", 0, root + "/");
    // This is compared as a list, so even the order of the two files must match the call made
    // without the slash.
    EXPECT_EQ(withSlash, txt);
    for (const QString &f : withSlash)
        EXPECT_FALSE(f.contains("//"));
}

// At depth 1 the four results are the two root files in either order, then sub1/x.txt and then
// Sub2/y.TXT. At depth 2, sub1/deep/z.txt comes right after its parent's file and before Sub2's,
// which shows the folders are walked depth first.
TEST_F(FileSearchTest, StartFolderFirstThenSubfoldersIgnoringCase)
{
    const QStringList one = Search("*.txt", 1);
    ASSERT_EQ(one.size(), 4);
    EXPECT_EQ(AsSet(one.mid(0, 2)), (std::set<QString>{root + "/a.txt", root + "/B.TXT"}));
    // "sub1" before "Sub2": letter case does not decide the order.
    EXPECT_EQ(one[2], root + "/sub1/x.txt");
    EXPECT_EQ(one[3], root + "/Sub2/y.TXT");

    const QStringList two = Search("*.txt", 2);
    ASSERT_EQ(two.size(), 5);
    EXPECT_EQ(two.mid(2),
              (QStringList{root + "/sub1/x.txt", root + "/sub1/deep/z.txt", root + "/Sub2/y.TXT"}));
}

// Two starts give nothing and leave results untouched: a missing folder, and a path that runs
// through a file. A successful search appends after the entries already there instead of clearing
// them.
TEST_F(FileSearchTest, ResultsAreAppendedAndMissingFolderGivesNothing)
{
    QStringList results{"kept"};
    SearchFiles("*.*", tmp.path() + "/missing", results, 20, true, true);
    SearchFiles("*.*", root + "/c.dat/below", results, 20, true, true);
    EXPECT_EQ(results, QStringList{"kept"});
    SearchFiles("*.dat", root, results, 0, true, true);
    EXPECT_EQ(results, (QStringList{"kept", root + "/c.dat"}));
}

TEST_F(FileSearchTest, CallbackOrderAndArguments)
{
    QStringList events;
    QStringList results{"pre"};
    SearchFiles(
        "*.txt", root, results, 1, true, true,
        [&](int count, const QString &dir) {
            events << QString("dir %1 %2").arg(count).arg(QDir(root).relativeFilePath(dir));
            return true;
        },
        [&](int folders, int files, int index, const QString &file) {
            events << QString("file %1 %2 %3 %4")
                          .arg(folders)
                          .arg(files)
                          .arg(index)
                          .arg(QFileInfo(file).fileName());
            return true;
        },
        [&](int n) {
            events << QString("enum %1").arg(n);
            return true;
        });
    // The start folder has six entries, eight with "." and "..": all are counted.
    EXPECT_EQ(events.filter("enum"), (QStringList{"enum 1", "enum 2", "enum 3", "enum 4", "enum 5",
                                                  "enum 6", "enum 7", "enum 8"}));
    // At depth 1 only the start folder is scanned for subfolders, so the entry counter runs from 1
    // to 8 just once. Each subfolder is reported with the folder count that includes it, the root
    // being 1, so the two calls report 2 and 3. Which of sub1 and Sub2 comes first is left open.
    const QStringList dirs = events.filter("dir ");
    ASSERT_EQ(dirs.size(), 2);
    EXPECT_TRUE(dirs[0].startsWith("dir 2 ")); // the start folder counts
    EXPECT_TRUE(dirs[1].startsWith("dir 3 "));
    EXPECT_EQ((std::set<QString>{dirs[0].mid(6), dirs[1].mid(6)}),
              (std::set<QString>{"sub1", "Sub2"}));
    // Folder discovery ends before the first file is collected.
    EXPECT_LT(events.lastIndexOf(QRegularExpression("dir .*")),
              events.indexOf(QRegularExpression("file .*")));
    // Files are collected in a second pass. Each call gets the final folder count 3, the size of
    // results just after this file was appended ("pre" plus 1, 2, 3, 4 files), and the 1-based
    // position of the file's folder, with the root as 1.
    const QStringList files = events.filter("file ");
    ASSERT_EQ(files.size(), 4);
    EXPECT_TRUE(files[0].startsWith("file 3 2 1 ")); // three folders, two entries in Results
    EXPECT_TRUE(files[1].startsWith("file 3 3 1 "));
    EXPECT_EQ(files[2], "file 3 4 2 x.txt");
    EXPECT_EQ(files[3], "file 3 5 3 y.TXT");
}

TEST_F(FileSearchTest, CallbacksThatStop)
{
    // OnDir false: nothing collected at all.
    QStringList results{"pre"};
    SearchFiles("*.*", root, results, 20, true, true, [](int, const QString &) { return false; });
    EXPECT_EQ(results, QStringList{"pre"});

    // OnFile false: what was appended stays.
    results.clear();
    // At the first file, files is 1 and the search goes on. At the second it is 2, so the callback
    // returns false and the file that was just appended stays, which leaves two.
    SearchFiles("*.*", root, results, 20, true, true, {},
                [](int, int files, int, const QString &) { return files < 2; });
    EXPECT_EQ(results.size(), 2);

    // OnEnum false at once: the start folder is abandoned, its files still collected.
    results.clear();
    // Stopping at the first entry means no subfolder is found at all, so only the four root files
    // match "*.*".
    SearchFiles("*.*", root, results, 20, true, true, {}, {}, [](int) { return false; });
    EXPECT_EQ(results.size(), 4);
    for (const QString &f : results)
        EXPECT_EQ(QFileInfo(f).path(), root);
}

TEST_F(FileSearchTest, AbandonedFoldersStillGiveTheirFiles)
{
    // Every folder after the start folder is abandoned at its first entry: "deep" is never
    // found, but the files of sub1 and Sub2 are still collected.
    int folderStarts = 0;
    QStringList results;
    // n restarts at 1 in each folder scanned, so folderStarts counts the scans. It stays 1 through
    // the whole root scan, which returns true, and becomes 2 and 3 at the first entries of sub1
    // and Sub2, which return false.
    SearchFiles("*.txt", root, results, 20, true, true, {}, {}, [&](int n) {
        if (n == 1)
            ++folderStarts;
        return folderStarts == 1;
    });
    EXPECT_EQ(folderStarts, 3);
    EXPECT_EQ(AsSet(results), (std::set<QString>{root + "/a.txt", root + "/B.TXT",
                                                 root + "/sub1/x.txt", root + "/Sub2/y.TXT"}));
}

// back points from sub1 up to the root, and again is a second name for sub1. The seven results are
// the tree's seven files, each exactly once, whichever name for sub1 the search uses. No result
// path runs through back.
TEST_F(FileSearchTest, LinkToAncestorIsNotEnteredTwice)
{
    ASSERT_TRUE(QFile::link(root, root + "/sub1/back"));
    ASSERT_TRUE(QFile::link(root + "/sub1", root + "/again"));
    const QStringList results = Search("*.*", 20);
    EXPECT_EQ(results.size(), 7);
    EXPECT_EQ(results.size(), static_cast<int>(AsSet(results).size()));
    EXPECT_EQ(results.filter("/back").size(), 0);
}

// Depth 1 is enough to reach far.txt, because the linked folder is one level down.
TEST_F(FileSearchTest, LinksFollowedOrRefused)
{
    QTemporaryDir other;
    Touch(other.path() + "/far.txt");
    Touch(other.path() + "/target.txt");
    ASSERT_TRUE(QFile::link(other.path(), root + "/linked"));
    ASSERT_TRUE(QFile::link(other.path() + "/target.txt", root + "/filelink.txt"));

    QStringList all;
    SearchFiles("*.txt", root, all, 1, true, true);
    EXPECT_TRUE(all.contains(root + "/linked/far.txt"));
    EXPECT_TRUE(all.contains(root + "/filelink.txt"));
    EXPECT_FALSE(all.contains(root + "/linked")); // a link to a folder is no file

    // With both flags false, neither link is followed, but ordinary subfolders still are.
    QStringList refused;
    SearchFiles("*.txt", root, refused, 1, false, false);
    EXPECT_TRUE(refused.filter("/linked/").isEmpty());
    EXPECT_FALSE(refused.contains(root + "/filelink.txt"));
    EXPECT_TRUE(refused.contains(root + "/sub1/x.txt"));

    // Folder links refused, file links taken: the folder link is still no file.
    QStringList filesOnly;
    SearchFiles("*.*", root, filesOnly, 1, false, true);
    EXPECT_TRUE(filesOnly.contains(root + "/filelink.txt"));
    EXPECT_FALSE(filesOnly.contains(root + "/linked"));
    EXPECT_TRUE(filesOnly.filter("/linked/").isEmpty());
}
