/*
 * Tests for the engine's shared helpers: the error log and its optional view, unique output names,
 * media extensions, file times, time and volume texts, small text and grid helpers, profile
 * sorting, and the output-directory list files. The error-log tests share global state (the
 * built-in list, the view pointer and Batch.ErrorCount), so each clears the log before it checks
 * anything and unsets the view before it ends. The file-local helpers read and write whole files
 * and pull values out of list records, so expectations compare exact bytes and ordered strings.
 */
#include <gtest/gtest.h>

#include "engine/PROCS.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

using namespace kelvara;

namespace
{

// Yields an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Keeps record order, so one comparison checks both the content and the order.
QStringList Values(const QVector<TListFileRec> &list)
{
    QStringList v;
    for (const auto &r : list)
        v << r.ItemValue;
    return v;
}

} // namespace

// --- Error log ---

TEST(ErrorLog, EntryWithNumberAndParameters)
{
    // A fixed moment makes the time part predictable: 9:05:04 must appear zero-padded as 09:05:04.
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QLocale c = QLocale::c();
    const QStringList lines =
        ErrorLogEntryLines("ExitCode: 1\r\n[aac] bad frame\r\nConversion failed!\r\n",
                           "/in/a b.webm", "/out/a b.mp3", "-y -i x", 2, when, c);
    // The date follows the locale's short format, so the expectation is built with the same locale
    // instead of spelling it out.
    const QString date =
        "Date & Time: " + c.toString(when.date(), QLocale::ShortFormat) + " / " + "09:05:04";
    // The trailing "\r\n" of the message gives no empty last line, and CRLF is split like a plain
    // line break.
    const QStringList expected = {"//" + QString(60, '-'),
                                  "",
                                  "Error # 2",
                                  "",
                                  date,
                                  "Input file: \"/in/a b.webm\"",
                                  "Output file: \"/out/a b.mp3\"",
                                  "Parameters: -y -i x",
                                  "",
                                  "ExitCode: 1",
                                  "[aac] bad frame",
                                  "Conversion failed!"};
    EXPECT_EQ(lines, expected);
}

TEST(ErrorLog, EntryWithoutNumberOrParameters)
{
    // With number 0 and empty parameters, the separator, the "Error #" block and the Parameters
    // line are all left out, which leaves 6 lines: date, input, output, a blank line and the two
    // message lines.
    const QStringList lines = ErrorLogEntryLines("text\nsecond", "i", "o", "", 0,
                                                 QDateTime::currentDateTime(), QLocale::c());
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("Date & Time: "));
    EXPECT_FALSE(lines[0].contains("UTC")) << "the time carries no zone";
    EXPECT_EQ(lines.mid(1),
              QStringList({"Input file: \"i\"", "Output file: \"o\"", "", "text", "second"}));
}

TEST(ErrorLog, AddAndClearGoToTheViewAndResetTheCount)
{
    // Records what reaches it and counts clears, so the test can see whether an entry went to the
    // view or to the built-in list.
    struct View : TErrorLogView {
        QStringList lines;
        int clears = 0;
        void AppendLines(const QStringList &l) override { lines += l; }
        void Clear() override
        {
            lines.clear();
            ++clears;
        }
    } view;

    // The log is global, so earlier tests may have left entries in it; clearing first makes the
    // counts below exact.
    ClearErrorLog();
    AddErrorLogEntry("e1", "i", "o", "p", 1);
    // 10 lines: separator, blank, "Error # 1", blank, date, input, output, Parameters, blank, and
    // the one message line.
    EXPECT_EQ(ErrorLogLines().size(), 10);
    EXPECT_EQ(ErrorLogLines()[2], "Error # 1");

    SetErrorLogView(&view);
    // A non-zero count makes the reset done by ClearErrorLog visible.
    Batch.ErrorCount = 3;
    AddErrorLogEntry("e2", "i", "o", "", 2);
    // 9 lines, because empty parameters drop the Parameters line; the entry goes only to the view.
    EXPECT_EQ(view.lines.size(), 9);
    EXPECT_EQ(ErrorLogLines().size(), 10) << "the built-in list is not written while a view is set";
    ClearErrorLog();
    EXPECT_EQ(Batch.ErrorCount, 0);
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_EQ(view.clears, 1);
    // Unsetting the view sends the last clear to the built-in list, so later tests start empty.
    SetErrorLogView(nullptr);
    ClearErrorLog();
    EXPECT_TRUE(ErrorLogLines().isEmpty());
}

// --- Files ---

TEST(Procs, UniqueFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteBytes(dir.filePath("song_001.mp3"), "x"));
    // Only an existing name gets a counter: song.mp3 is still free here, so song_001.mp3 being
    // present does not matter.
    EXPECT_EQ(UniqueFileName(song, "_", 3), song) << "a free name stays as it is";

    ASSERT_TRUE(WriteBytes(song, "x"));
    ASSERT_TRUE(WriteBytes(dir.filePath("song_002.mp3"), "x"));
    // _001 and _002 are taken, so the counter, zero-padded to width 3, reaches 003; width 0 gives
    // an unpadded 1 behind the " - " separator.
    EXPECT_EQ(UniqueFileName(song, "_", 3), dir.filePath("song_003.mp3"));
    EXPECT_EQ(UniqueFileName(song, " - ", 0), dir.filePath("song - 1.mp3"));

    // A dangling link or a folder takes the name as well.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("song_003.mp3")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("song_004.mp3"));
    // song_003 is now a dangling link and song_004 a folder, so both count as taken and 005 is
    // next.
    EXPECT_EQ(UniqueFileName(song, "_", 3), dir.filePath("song_005.mp3"));

    // No extension; a dot in a folder name is not one.
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.b"));
    const QString plain = dir.filePath("a.b/plain");
    ASSERT_TRUE(WriteBytes(plain, "x"));
    // The dot belongs to the folder a.b, so plain has no extension and the counter goes at the
    // very end.
    EXPECT_EQ(UniqueFileName(plain, "_", 3), dir.filePath("a.b/plain_001"));
}

// A name at the file system's limit still gets its counter: the stem gives way, whole
// characters at a time (here 2-byte and 4-byte ones), and the result can really be created.
TEST(Procs, UniqueFileNameShortensALongStemSoTheCounterFits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each stem plus ".mp3" is exactly 255 bytes: 251 ASCII bytes, 125 two-byte characters plus
    // "x", and 62 four-byte characters plus "xyz".
    const struct {
        const char *what;
        QString stem;
    } cases[] = {
        {"ASCII", QString(251, u'a')},
        {"two-byte", QString(125, QChar(0x00E9)) + "x"},
        {"four-byte", QString::fromUcs4(U"\U0001F3B5").repeated(62) + "xyz"},
    };
    for (const auto &c : cases) {
        const QString name = dir.filePath(c.stem + ".mp3");
        ASSERT_EQ(QFile::encodeName(c.stem + ".mp3").size(), 255) << c.what;
        ASSERT_TRUE(WriteBytes(name, "x")) << c.what;
        // "_001" adds 4 bytes, so each stem must lose at least 4 bytes, in whole characters only.
        const QString unique = UniqueFileName(name, "_", 3);
        const QString entry = QFileInfo(unique).fileName();
        EXPECT_LE(QFile::encodeName(entry).size(), 255) << c.what;
        EXPECT_TRUE(entry.endsWith("_001.mp3")) << c.what;
        // chopped(8) removes "_001.mp3"; what is left must be a prefix of the original stem, so
        // the stem was only shortened at its end.
        EXPECT_TRUE(c.stem.startsWith(entry.chopped(8))) << c.what;
        // An identical round trip through the file-name encoding shows that no multi-byte
        // character was cut in half.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(entry)), entry) << c.what;
        EXPECT_TRUE(WriteBytes(unique, "y")) << c.what;
    }
    // Names the caller has given out already count as taken.
    const QString song = dir.filePath("song.mp3");
    // The predicate marks song.mp3 and every _001 name as taken although neither exists on disk,
    // so the result is _002.
    EXPECT_EQ(UniqueFileName(song, "_", 3,
                             [&](const QString &n) { return n == song || n.endsWith("_001.mp3"); }),
              dir.filePath("song_002.mp3"));
}

TEST(Procs, UniqueFileNameGrowsPast999)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteBytes(dir.filePath("s.mp3"), ""));
    for (int i = 1; i <= 999; ++i)
        ASSERT_TRUE(WriteBytes(dir.filePath(QString("s_%1.mp3").arg(i, 3, 10, QChar('0'))), ""));
    // With s_001 to s_999 taken, the counter grows beyond its width to 1000 instead of failing.
    EXPECT_EQ(UniqueFileName(dir.filePath("s.mp3"), "_", 3), dir.filePath("s_1000.mp3"));
}

// Extensions match in any case and may contain a hyphen; only the last extension counts (".part"),
// and a dotted folder name gives a file no extension.
TEST(Procs, MediaExtensionTests)
{
    const struct {
        const char *name;
        bool supported;
    } files[] = {{"clip.Mkv", true},     {"/x/a.dvr-ms", true},    {"a.TRUE-HD", true},
                 {"/m/song.flac", true}, {"a.txt", false},         {"noext", false},
                 {"a.", false},          {"/dir.mkv/file", false}, {"", false},
                 {"a.mkv.part", false}};
    for (const auto &f : files)
        EXPECT_EQ(IsSupportedMediaFile(f.name), f.supported) << f.name;

    // A default input extension may have a leading dot, any case and surrounding blanks; an empty
    // text, a lone dot, a double dot, a trailing comma or a list is refused, and MKV is a
    // supported file yet not in the default set.
    const struct {
        const char *ext;
        bool isDefault;
    } exts[] = {{".webm", true},  {"MP4", true},     {" flv ", true}, {"3gp", true},
                {"", false},      {".", false},      {"MKV", false},  {"..mp4", false},
                {"webm,", false}, {"MP4,FLV", false}};
    for (const auto &e : exts)
        EXPECT_EQ(IsDefaultInputExt(e.ext), e.isDefault) << e.ext;
}

TEST(Procs, BatPreviewFileNameIsAShellScriptInTheTemporaryFolder)
{
    // TMPDIR is saved so it can be restored; a trailing slash in it gives no doubled slash in the
    // result, as "/" shows.
    const QByteArray old = qgetenv("TMPDIR");
    const bool had = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", "/var/tmp/");
    EXPECT_EQ(GetBatPreviewFileName(), "/var/tmp/kelvara_preview.sh");
    qputenv("TMPDIR", "/");
    EXPECT_EQ(GetBatPreviewFileName(), "/kelvara_preview.sh");
    // Restoring or unsetting keeps later tests from seeing the changed folder.
    if (had)
        qputenv("TMPDIR", old);
    else
        qunsetenv("TMPDIR");
}

TEST(Procs, FileTimesRoundTripWithoutTouchingTheCreationTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.mp3");
    ASSERT_TRUE(WriteBytes(path, "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    TFileTimes before;
    ASSERT_TRUE(GetFileTimes(path, before));

    // Both a file and a folder are set, with milliseconds and a moment before 1970, so sub-second
    // precision and times before the epoch survive the round trip.
    for (const QString &target : {path, dir.filePath("folder")}) {
        TFileTimes t;
        t.CreationTime = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
        t.LastAccessTime = QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9, 250));
        t.LastWriteTime = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 58, 500));
        ASSERT_TRUE(SetFileTimes(target, t)) << qPrintable(target);
        TFileTimes back;
        ASSERT_TRUE(GetFileTimes(target, back));
        EXPECT_EQ(back.LastAccessTime, t.LastAccessTime);
        EXPECT_EQ(back.LastWriteTime, t.LastWriteTime);
        EXPECT_NE(back.CreationTime, t.CreationTime) << "creation is never set";
    }

    // An invalid time leaves that time as the file has it.
    TFileTimes only;
    only.LastWriteTime = QDateTime(QDate(2020, 2, 2), QTime(2, 2, 2));
    TFileTimes now;
    ASSERT_TRUE(GetFileTimes(path, now));
    ASSERT_TRUE(SetFileTimes(path, only));
    TFileTimes back;
    ASSERT_TRUE(GetFileTimes(path, back));
    EXPECT_EQ(back.LastWriteTime, only.LastWriteTime);
    EXPECT_EQ(back.LastAccessTime, now.LastAccessTime);

    // A failing read leaves the record as it was, and an empty path fails too.
    TFileTimes untouched;
    untouched.LastWriteTime = only.LastWriteTime;
    EXPECT_FALSE(GetFileTimes(dir.filePath("missing"), untouched));
    EXPECT_EQ(untouched.LastWriteTime, only.LastWriteTime);
    EXPECT_FALSE(SetFileTimes(dir.filePath("missing"), only));
    EXPECT_FALSE(GetFileTimes("", untouched));
}

// --- Texts and numbers ---

TEST(Procs, TimeStrToSeconds)
{
    // Blanks are dropped and a field that does not parse (including nan and inf) counts as 0;
    // "12.3" without a colon gives 0, "5:30" gives only 5 × 3600 = 18000, and in "1:2:3:4" the
    // seconds text "3:4" fails, leaving 3600 + 120 = 3720.
    const struct {
        const char *text;
        double seconds;
    } cases[] = {
        {"00:01:23.45", 83.45},
        {"1:02:03,5", 3723.5},
        {"12.3", 0},
        {"01:00:00.00", 3600},
        {"", 0},
        {"5:30", 18000},
        {"x:01:02", 62},
        {"1:y:2", 3602},
        {"1:2:z", 3720},
        {"1:2:nan", 3720},
        {"1:2:inf", 3720},
        {"1:2:3:4", 3720},
        {" 0 0:0 1:0 2 . 5", 62.5},
        {"00:00:00.04", 0.04},
        {"10:00:00,000", 36000},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TimeStrToSeconds(c.text), c.seconds) << c.text;
}

// German uses a comma for decimals, yet both the dot and the comma must still read as 1.5; the old
// default is put back afterwards.
TEST(Procs, TimeStrToSecondsIgnoresTheLocale)
{
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(TimeStrToSeconds("00:00:01.5"), 1.5);
    EXPECT_DOUBLE_EQ(TimeStrToSeconds("00:00:01,5"), 1.5);
    QLocale::setDefault(old);
}

// The volume is a percentage written as a factor with two decimals, so 150 gives "1.50"; the sign
// is kept, and even INT32_MIN gives -21474836.48 without overflow.
TEST(Procs, VolumeToFactorStr)
{
    const struct {
        int volume;
        const char *text;
    } cases[] = {{150, "1.50"}, {100, "1.00"},   {5, "0.05"},
                 {0, "0.00"},   {99, "0.99"},    {1000, "10.00"},
                 {-5, "-0.05"}, {-250, "-2.50"}, {INT32_MIN, "-21474836.48"}};
    for (const auto &c : cases)
        EXPECT_EQ(VolumeToFactorStr(c.volume), c.text) << c.volume;
}

TEST(Procs, SmallTextHelpers)
{
    const struct {
        const char *text;
        const char *word;
    } words[] = {{"  Windows10 ", "Windows10"},
                 {"Aqua Light Slate", "Aqua"},
                 {"Carbon.vsf", "Carbon"},
                 {",Auric", ""},
                 {"Luna:dark", "Luna"},
                 {"a,b,c", "a"},
                 {"", ""},
                 {"Tablet Dark", "Tablet"}};
    // The first word ends at a blank, dot, colon or comma after outer blanks are trimmed, so a
    // leading comma gives an empty word.
    for (const auto &w : words)
        EXPECT_EQ(GetFirstWord(w.text), w.word) << w.text;

    // ASCII stays as it is, and a character outside the target code page becomes '?'.
    EXPECT_EQ(StrToOem("q"), QByteArray("\x71"));
    EXPECT_EQ(StrToOem(QString::fromUtf8("aé")), QByteArray("a?"));

    // Leading blanks are skipped; only ASCII digits count, so the Arabic-Indic three does not.
    EXPECT_TRUE(StartsWithDigits(" 1. Intro"));
    EXPECT_TRUE(StartsWithDigits("09"));
    EXPECT_FALSE(StartsWithDigits("Intro 1"));
    EXPECT_FALSE(StartsWithDigits(""));
    EXPECT_FALSE(StartsWithDigits(QString::fromUtf8("\u0663 arabic three")));
}

// --- Grid ---

TEST(Procs, GridHelpers)
{
    // A row is valid from 0 to rowCount - 1, and a null model makes every row invalid.
    QStringListModel model({"a", "b"});
    EXPECT_TRUE(IsValidGridRow(&model, 0));
    EXPECT_TRUE(IsValidGridRow(&model, 1));
    EXPECT_FALSE(IsValidGridRow(&model, 2));
    EXPECT_FALSE(IsValidGridRow(&model, -1));
    EXPECT_FALSE(IsValidGridRow(nullptr, 0));

    // All six counters start non-zero, so a sum of 0 shows that each of them was cleared.
    TGridInfo info{1, 2, 3, 4, 5, 6};
    ClearGridInfo(info);
    EXPECT_EQ(info.Rows + info.Checked + info.Unchecked + info.Selected + info.SelectedChecked +
                  info.SelectedUnchecked,
              0);
}

TEST(Procs, SortProfiles)
{
    struct Profile {
        QString Name;
        double SortIndex = 0;
    };
    std::vector<Profile> p = {{"c", 3}, {"a", -1}, {"b", 2}};
    // Sorting ascending by SortIndex up to index 2 turns c(3), a(-1), b(2) into a, b, c.
    SortProfiles(p, 2);
    EXPECT_EQ(p[0].Name + p[1].Name + p[2].Name, "abc");

    QVector<Profile> none;
    SortProfiles(none, -1);
    SortProfiles(p, 7); // a wrong highest index is ignored

    // Quarter steps from 0 to 9.75 over 300 rows give many ties as well as order to restore.
    QVector<Profile> many;
    for (int i = 0; i < 300; ++i)
        many.append({QString::number(i), double(QRandomGenerator::global()->bounded(40)) / 4});
    SortProfiles(many, int(many.size()) - 1);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(),
                               [](auto &a, auto &b) { return a.SortIndex < b.SortIndex; }));

    std::vector<Profile> prefix = {{"b", 2}, {"a", 1}, {"z", 0}};
    // Highest index 1 sorts only the first two rows; z stays last even though its key 0 is the
    // lowest.
    SortProfiles(prefix, 1);
    EXPECT_EQ(prefix[0].Name + prefix[1].Name + prefix[2].Name, "abz");

    // Equal keys (no SortIndex: -1) keep the name order they came in, around the others.
    QVector<Profile> unsorted;
    QString names, expected;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // Rows 05, 13, 21, 29 and 37 get key 1.0 and all others -1, so a stable sort puts the -1
        // rows first in their original order, followed by those five.
        unsorted.append({name, i % 8 == 5 ? 1.0 : -1.0});
        if (i % 8 != 5)
            expected += name;
    }
    for (int i = 5; i < 40; i += 8)
        expected += QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    SortProfiles(unsorted, int(unsorted.size()) - 1);
    for (const Profile &profile : unsorted)
        names += profile.Name;
    EXPECT_EQ(names, expected);
}

// --- Output-directory lists ---

TEST(DirList, HistoryFileBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<TListFileRec> list;
    // A trailing slash is stripped while blanks are kept, "/" stays the root, and the return value
    // is the new record's index, 2 for the third.
    AddListFileRec(true, "/media/music/", list);
    AddListFileRec(false, QString::fromUtf8(" /a b/Müsik /"), list);
    EXPECT_EQ(AddListFileRec(true, "/", list), 2);
    const QString path = dir.filePath("directories.ini");
    ASSERT_TRUE(WriteDirListFile(path, list, true, true, DirListHistoryComment));
    // The file starts with a UTF-8 BOM and the history header, uses CRLF throughout, numbers
    // sections with two digits, writes Active as 1 or 0, puts the value in brackets and follows
    // each section with a blank line.
    const QByteArray expected = "\xEF\xBB\xBF"
                                ";Encoding: UTF-8\r\n"
                                ";\r\n"
                                ";List of directories\r\n"
                                ";\r\n"
                                "[Item_01]\r\nActive=1\r\nValue=[/media/music]\r\n\r\n"
                                "[Item_02]\r\nActive=0\r\nValue=[ /a b/M\xC3\xBCsik ]\r\n\r\n"
                                "[Item_03]\r\nActive=1\r\nValue=[/]\r\n\r\n";
    EXPECT_EQ(ReadAll(path), expected);

    QVector<TListFileRec> back;
    AddListFileRec(true, "/kept", back);
    // Reading appends to the list, so "/kept" stays first.
    ReadDirListFile(path, back);
    EXPECT_EQ(Values(back),
              QStringList({"/kept", "/media/music", QString::fromUtf8(" /a b/Müsik "), "/"}));
    EXPECT_FALSE(back[2].Active);
    EXPECT_TRUE(back[3].Active);
}

TEST(DirList, EditorFileAndNumbering)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<TListFileRec> list;
    for (int i = 1; i <= 100; ++i)
        AddListFileRec(true, QString("/d%1/.").arg(i), list);
    const QString path = dir.filePath("my.dirlist");
    ASSERT_TRUE(WriteDirListFile(path, list));
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF;Encoding: UTF-8\r\n[Item_01]\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n[Item_09]\r\nActive=1\r\nValue=[/d9]\r\n"));
    // Section numbers widen past two digits: Item_100.
    EXPECT_TRUE(bytes.endsWith("\r\n[Item_100]\r\nActive=1\r\nValue=[/d100]\r\n\r\n"));

    ClearListFileRecs(list);
    EXPECT_TRUE(list.isEmpty());
    // Passing false leaves out even the Encoding line, so an empty list writes the BOM alone.
    ASSERT_TRUE(WriteDirListFile(path, list, false));
    EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF"));

    EXPECT_FALSE(WriteDirListFile(dir.filePath("missing/x.dirlist"), list));
}

TEST(DirList, ReadingHandMadeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("hand.dirlist");
    // The hand-made sections test LF endings, any section name, a bare unbracketed value with
    // blanks around the "=", a lower-case key, an empty value, a missing value, an empty section
    // name, and a second Value line, of which only the first is read.
    ASSERT_TRUE(WriteBytes(path, "; a comment\n"
                                 "[Item_01]\nValue=[/no/active/line/]\n"
                                 "[ x ]\r\nActive=0\r\nValue = /bare \r\n"
                                 "[Item_03]\nActive=abc\nvalue=[/lower/key]\n"
                                 "[Item_04]\nActive=2\nValue=[]\n"
                                 "[Item_05]\nActive=1\n"
                                 "[]\nValue=[/empty/section]\n"
                                 "[Item_07]\nActive=0\nValue=[/a=b]]\nValue=[/second]\n"));
    QVector<TListFileRec> list;
    ReadDirListFile(path, list);
    // Sections with an empty or missing value are skipped, and only one pair of outer brackets is
    // removed from "[/a=b]]".
    EXPECT_EQ(Values(list), QStringList({"/no/active/line", "/bare", "/lower/key", "/a=b]"}));
    ASSERT_EQ(list.size(), 4);
    EXPECT_TRUE(list[0].Active) << "a missing Active line reads as active";
    EXPECT_FALSE(list[1].Active);
    EXPECT_TRUE(list[2].Active) << "not a number reads as active";
    EXPECT_FALSE(list[3].Active);

    // A missing file leaves the list unchanged.
    ReadDirListFile(dir.filePath("missing.dirlist"), list);
    EXPECT_EQ(list.size(), 4);
}

TEST(DirList, RemoveDuplicateDirsKeepsTheLastCopy)
{
    QVector<TListFileRec> list;
    for (const char *d : {"/A", "/a/", "/B", " /A/ ", "/", "/"})
        AddListFileRec(true, d, list);
    list[1].Active = false;
    RemoveDuplicateDirs(list);
    EXPECT_EQ(Values(list), QStringList({"/a/", "/B", " /A/ ", "/"}))
        << "case counts on Linux; blanks and a trailing / do not";
    EXPECT_FALSE(list[0].Active);

    QVector<TListFileRec> big;
    // With 1001 entries nothing is merged; with 1000 the last copies are /y at index 998 and /x at
    // 999, in that order.
    for (int i = 0; i < 1001; ++i)
        AddListFileRec(true, i % 2 ? "/x" : "/y", big);
    RemoveDuplicateDirs(big);
    EXPECT_EQ(big.size(), 1001) << "longer lists stay as they are";
    big.removeLast();
    RemoveDuplicateDirs(big);
    EXPECT_EQ(Values(big), QStringList({"/y", "/x"}));

    QVector<TListFileRec> empty;
    RemoveDuplicateDirs(empty);
    EXPECT_TRUE(empty.isEmpty());
}
