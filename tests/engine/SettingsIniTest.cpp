/*
 * Tests for reading and writing the settings INI: loading clamps window bounds to the screen,
 * limits indexes, matches value words in any case and parses column keys, while saving writes keys
 * in a fixed order, keeps keys it does not own and writes no tool keys. The SettingsIniTest
 * fixture keeps the four records in its members inside a temporary folder. SetUp fills the app
 * parameters for an app folder there and sets the designed columns, and load writes an INI text
 * and then calls LoadSettingsFromIni. Saved files are read back through TQzpMemIniFile, apart from
 * the loader, so a test sees the words actually on disk.
 */
#include "engine/settings/SettingsIni.h"

#include "foundation/MemIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Writes an INI text (LF lines) as UTF-8 with a mark.
void writeIniText(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These three bytes are the UTF-8 byte order mark, written before the text; later tests check
    // that a save keeps it at the start of the file.
    f.write("\xEF\xBB\xBF");
    f.write(text.toUtf8());
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the grid as designed: five stored columns whose Index and Position equal their place and
// whose widths 40 to 44 all differ, so a test can tell a designed width from one read from the
// file. The sixth column, colFileType, is the one the tests expect never to be applied from the
// file or written to it.
QVector<TColumnInfo> designedColumns()
{
    QVector<TColumnInfo> cols;
    const char *names[] = {"colNo", "colActive", "colIcon", "colFileName", "colStatus"};
    for (int i = 0; i < 5; ++i) {
        TColumnInfo c;
        c.Name = QString::fromLatin1(names[i]);
        c.Index = i;
        c.Position = i;
        c.Visible = true;
        c.Width = 40 + i;
        cols.append(c);
    }
    TColumnInfo internal; // never stored
    internal.Name = QStringLiteral("colFileType");
    internal.Index = 5;
    internal.Position = 5;
    internal.Tag = 100;
    internal.Width = 80;
    cols.append(internal);
    return cols;
}

class SettingsIniTest : public ::testing::Test
{
  public: // the table's checks read the records
    QTemporaryDir dir;
    QString ini;
    QString appDir;
    TAppParams app;
    TToolSettings tools;
    TMainSettings main;
    TSettingsWindowState win;
    // Screen size for the bound checks: as the table cases show, Left and Top values are judged
    // against 1920 by 1080.
    TScreenSize screen{1920, 1080};

    // Runs before each test and again for each table row; InitAppParams sets the app parameters
    // for the app folder, and later checks rely on it, such as the StylesDir default of appDir
    // plus /styles.
    void SetUp() override
    {
        ini = dir.filePath(QStringLiteral("Kelvara.ini"));
        appDir = dir.filePath(QStringLiteral("app"));
        InitAppParams(app, appDir);
        tools.UseSystemTools = false; // keep the resolvers inside the test folder
        win.Columns = designedColumns();
    }
    // Built anew on each call from the fixture members; the tests save from those members and read
    // the loaded values back from them.
    TSettingsRecords records() { return {app, tools, main, win}; }
    // Replaces the file with the given text and loads it; the result is LoadSettingsFromIni's,
    // which the missing-file test shows is false when there is no file.
    bool load(const QString &text)
    {
        writeIniText(ini, text);
        return LoadSettingsFromIni(ini, records(), screen, appDir);
    }
};

} // namespace

// CheckIniFile answers true (a first run) when the file is missing, and false only when [MAIN] has
// a Left that reads as the number 0; a non-number, or a Top of 0 without any Left, still counts as
// a first run.
TEST_F(SettingsIniTest, CheckIniFileIsFalseOnlyForAnExistingFileWithLeftZero)
{
    EXPECT_TRUE(CheckIniFile(ini)); // missing
    const struct {
        const char *text;
        bool firstRun;
    } cases[] = {
        {"[MAIN]\nLeft=0\n", false},
        {"[MAIN]\nLeft=5\n", true},
        {"[MAIN]\nLeft=abc\n", true},
        {"[MAIN]\nTop=0\n", true},
    };
    for (const auto &c : cases) {
        writeIniText(ini, QString::fromLatin1(c.text));
        EXPECT_EQ(CheckIniFile(ini), c.firstRun) << c.text;
    }
}

// A failed load must leave every record as it was and must not create the file.
TEST_F(SettingsIniTest, MissingFileChangesNothing)
{
    win.Left = 77;
    main.OutputExists = 1;
    EXPECT_FALSE(LoadSettingsFromIni(ini, records(), screen, appDir));
    EXPECT_EQ(win.Left, 77);
    EXPECT_EQ(main.OutputExists, 1);
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(SettingsIniTest, BoundsAndClampsAsTable)
{
    using Check = std::function<void(const SettingsIniTest &)>;
    // Each row loads one [MAIN] section holding only its keys, then runs its check against the
    // fixture. With a 1920-wide screen, Left=5000 and Left=-5000 become 0 while -100 and 1920 are
    // kept, and Top=1081 against a height of 1080 becomes 0. RowHeight is held to 12..50 and
    // ListFontSize to 6..20, so 5 reads as 12, 99 as 50, 30 as 20 and 1 as 6.
    const struct {
        const char *keys;
        Check check;
    } cases[] = {
        {"Left=5000", [](auto &t) { EXPECT_EQ(t.win.Left, 0); }},
        {"Left=-5000", [](auto &t) { EXPECT_EQ(t.win.Left, 0); }},
        {"Left=-100", [](auto &t) { EXPECT_EQ(t.win.Left, -100); }},
        {"Left=1920", [](auto &t) { EXPECT_EQ(t.win.Left, 1920); }},
        {"Top=-1", [](auto &t) { EXPECT_EQ(t.win.Top, 0); }},
        {"Top=1081", [](auto &t) { EXPECT_EQ(t.win.Top, 0); }},
        {"Top=500", [](auto &t) { EXPECT_EQ(t.win.Top, 500); }},
        {"Width=100\nHeight=50",
         [](auto &t) {
             // A size that is too small is raised to the minimums, not dropped.
             EXPECT_EQ(t.win.Width, MainMinWidth);
             EXPECT_EQ(t.win.Height, MainMinHeight);
         }},
        {"Width=1300\nHeight=900\nMaximized=1",
         [](auto &t) {
             EXPECT_EQ(t.win.Width, 1300);
             EXPECT_EQ(t.win.Height, 900);
             EXPECT_TRUE(t.win.Maximized);
         }},
        {"RowHeight=5", [](auto &t) { EXPECT_EQ(t.win.RowHeight, 12); }},
        {"RowHeight=99", [](auto &t) { EXPECT_EQ(t.win.RowHeight, 50); }},
        {"ListFontSize=30",
         [](auto &t) {
             EXPECT_EQ(t.win.ListFontSize, 20);
             // At font size 20 the header is 34 and at size 8 it is 22, in both rows 14 more than
             // the size.
             EXPECT_EQ(GridHeaderHeight(t.win.ListFontSize), 34);
         }},
        {"ListFontSize=8",
         [](auto &t) {
             EXPECT_EQ(t.win.ListFontSize, 8);
             EXPECT_EQ(GridHeaderHeight(t.win.ListFontSize), 22);
         }},
        {"ListFontSize=1", [](auto &t) { EXPECT_EQ(t.win.ListFontSize, 6); }},
        // Indexes are limited to their lists.
        {"cbOutputExists=7\ncbAfterConversion=-3",
         [](auto &t) {
             // cbOutputExists 7 is cut to 2 and cbAfterConversion -3 is raised to 0, the ends of
             // their lists.
             EXPECT_EQ(t.main.OutputExists, 2);
             EXPECT_EQ(t.main.AfterConversion, 0);
         }},
        {"cbOutputExists=1\ncbAfterConversion=2",
         [](auto &t) {
             EXPECT_EQ(t.main.OutputExists, 1);
             EXPECT_EQ(t.main.AfterConversion, 2);
         }},
        // A missing GridLines switches grid lines on; other options keep the current state.
        {"RowIndicator=0",
         [](auto &t) {
             // GridLines is missing from the file and turns on, although the row starts with it
             // off; GridFooter, also missing, keeps its false.
             EXPECT_TRUE(t.win.GridLines);
             EXPECT_FALSE(t.win.RowIndicator);
             EXPECT_FALSE(t.win.GridFooter);
         }},
        {"EscExit=1\nAcceptAllMediaFiles=1",
         [](auto &t) {
             EXPECT_TRUE(t.win.EscExit);
             EXPECT_TRUE(t.app.AcceptAllMediaFiles);
         }},
    };
    // Each row starts from fresh records so that no row sees another's values; Left 33 and Top 44
    // differ from the clamped 0, so a row that expects 0 cannot pass if the key is ignored.
    for (const auto &c : cases) {
        SetUp();
        win = TSettingsWindowState{};
        win.Columns = designedColumns();
        win.Left = 33;
        win.Top = 44;
        win.GridLines = false;
        win.GridFooter = false;
        main = TMainSettings{};
        app.AcceptAllMediaFiles = true; // the keys only read default to false, not current
        ASSERT_TRUE(load(QStringLiteral("[MAIN]\n") + QString::fromLatin1(c.keys) + u'\n'));
        SCOPED_TRACE(c.keys);
        c.check(*this);
    }
}

// Words are matched ignoring case and surrounding blanks, as " Desktop " shows. An unknown or
// empty word gives the first choice (mode 0, copy, both tag kinds), except for FileAnalysis, where
// an unknown word such as fast gives faFull.
TEST_F(SettingsIniTest, ValueWordsInAnyCase)
{
    const struct {
        const char *outDirMode, *fileAnalysis, *tagSettings, *mp3Tags;
        int mode;
        TFileAnalysis analysis;
        int tags, mp3;
    } cases[] = {
        {"custom", "quick", "add", "id3V2", 4, faQuick, 1, 1},
        {" Desktop ", "NoNe", "NONE", "Id3v1", 1, faNone, 2, 2},
        {"MyMusic", "fast", "copy", "ID3v1+ID3v2", 2, faFull, 0, 0},
        {"mydocuments", "Full", "whatever", "id3", 3, faFull, 0, 0},
        {"elsewhere", "", "", "", 0, faFull, 0, 0},
    };
    for (const auto &c : cases) {
        main = TMainSettings{};
        // Starting at 3 proves that an unknown word sets 0 rather than keeping the current mode.
        main.OutDirMode = 3;
        ASSERT_TRUE(
            load(QStringLiteral("[MAIN]\nOutDirMode=%1\nFileAnalysis=%2\n"
                                "[MetaData]\nTagSettings=%3\nMP3TagsToWrite=%4\n")
                     .arg(QString::fromLatin1(c.outDirMode), QString::fromLatin1(c.fileAnalysis),
                          QString::fromLatin1(c.tagSettings), QString::fromLatin1(c.mp3Tags))));
        SCOPED_TRACE(c.outDirMode);
        EXPECT_EQ(main.OutDirMode, c.mode);
        EXPECT_EQ(app.FileAnalysis, c.analysis);
        EXPECT_EQ(main.TagSettings, c.tags);
        EXPECT_EQ(main.MP3TagsToWrite, c.mp3);
    }
    // Missing keys: mode 0, full analysis, copy, both tag kinds.
    main.TagSettings = 2;
    // Both start away from their defaults, so the load of an empty [MAIN] must overwrite them even
    // though there is no MetaData section.
    app.FileAnalysis = faNone;
    ASSERT_TRUE(load(QStringLiteral("[MAIN]\n")));
    EXPECT_EQ(main.OutDirMode, 0);
    EXPECT_EQ(app.FileAnalysis, faFull);
    EXPECT_EQ(main.TagSettings, 0);

    // Writing gives the words of the file.
    const struct {
        int mode;
        TFileAnalysis analysis;
        int tags, mp3;
        const char *words[4];
    } out[] = {
        {0, faNone, 0, 0, {"THESAME", "None", "Copy", "ID3v1+ID3v2"}},
        {1, faQuick, 1, 1, {"DESKTOP", "Quick", "Add", "ID3v2"}},
        {4, faFull, 2, 2, {"CUSTOM", "Full", "None", "ID3v1"}},
        {9, faFull, 7, 7, {"THESAME", "Full", "Copy", "ID3v1+ID3v2"}},
    };
    // Out-of-range indexes such as 9 and 7 are written as the words of the first choice: THESAME,
    // Copy and ID3v1+ID3v2.
    for (const auto &o : out) {
        main.OutDirMode = o.mode;
        app.FileAnalysis = o.analysis;
        main.TagSettings = o.tags;
        main.MP3TagsToWrite = o.mp3;
        ASSERT_TRUE(SaveSettingsToIni(ini, records()));
        // Reads the saved file back apart from the loader, so the words checked are the ones on
        // disk.
        const TQzpMemIniFile f(ini, TIniEncoding::Utf8);
        EXPECT_EQ(f.ReadString("MAIN", "OutDirMode", ""), QString::fromLatin1(o.words[0]));
        EXPECT_EQ(f.ReadString("MAIN", "FileAnalysis", ""), QString::fromLatin1(o.words[1]));
        EXPECT_EQ(f.ReadString("MetaData", "TagSettings", ""), QString::fromLatin1(o.words[2]));
        EXPECT_EQ(f.ReadString("MetaData", "MP3TagsToWrite", ""), QString::fromLatin1(o.words[3]));
    }
}

// Each column key reads as position, width and visible, with blanks allowed around the numbers. A
// key with a bad piece is not taken at all, so that column keeps its designed values and its
// ColumnsApplied flag stays false.
TEST_F(SettingsIniTest, OneBadColumnKeyAmongGoodOnes)
{
    ASSERT_TRUE(load(QStringLiteral("[MAIN]\n"
                                    "colNo=4,220\n"            // two numbers: left as designed
                                    "colActive=3, 50, 0\n"     // blanks allowed
                                    "colIcon=a,24,1\n"         // not a number
                                    "colFileName=0,300,1,\n"   // a comma at the end is no piece
                                    "colStatus=99,90,1\n"      // beyond the list: the last place
                                    "colFileType=0,10,1\n"))); // internal: never applied
    const QVector<TColumnInfo> d = designedColumns();
    // ColumnsApplied has one flag per column, the internal sixth included; only colActive,
    // colFileName and colStatus were taken.
    EXPECT_EQ(win.ColumnsApplied, (QVector<bool>{false, true, false, true, true, false}));
    EXPECT_EQ(win.Columns[0].Position, d[0].Position);
    EXPECT_EQ(win.Columns[0].Width, d[0].Width);
    EXPECT_EQ(win.Columns[1].Position, 3);
    EXPECT_EQ(win.Columns[1].Width, 50);
    EXPECT_FALSE(win.Columns[1].Visible);
    EXPECT_EQ(win.Columns[2].Width, d[2].Width);
    EXPECT_EQ(win.Columns[3].Position, 0);
    EXPECT_EQ(win.Columns[3].Width, 300);
    // colStatus asked for place 99, beyond the six columns, and lands on the last place, 5.
    EXPECT_EQ(win.Columns[4].Position, 5);
    EXPECT_EQ(win.Columns[5].Width, d[5].Width);

    // Keys of columns that no longer exist stay in the file; internal columns are not written.
    writeIniText(ini, QStringLiteral("[MAIN]\ncolGone=1,2,1\n"));
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    const TQzpMemIniFile f(ini, TIniEncoding::Utf8);
    EXPECT_EQ(f.ReadString("MAIN", "colGone", ""), "1,2,1");
    EXPECT_EQ(f.ReadString("MAIN", "colActive", ""), "3,50,0");
    EXPECT_FALSE(f.ValueExists("MAIN", "colFileType"));
}

TEST_F(SettingsIniTest, EverySavedColumnOrderComesBack)
{
    // Every order of the five stored columns: saved, then read into the designed grid and
    // applied as a header applies moves. Applying in list order scrambles some of them.
    QVector<int> order = {0, 1, 2, 3, 4};
    int scrambledByListOrder = 0;
    do {
        win.Columns = designedColumns();
        for (int v = 0; v < 5; ++v)
            win.Columns[order[v]].Position = v;
        ASSERT_TRUE(SaveSettingsToIni(ini, records()));

        win.Columns = designedColumns();
        ASSERT_TRUE(LoadSettingsFromIni(ini, records(), screen, appDir));
        QVector<int> visual = {0, 1, 2, 3, 4, 5};
        // visual holds logical indexes in shown order; after applying, its first five must equal
        // order and the internal column must stay last.
        ApplyColumnPositions(visual, win.Columns, win.ColumnsApplied);
        EXPECT_EQ(visual.mid(0, 5), order);
        EXPECT_EQ(visual[5], 5);

        // The naive way moves each column to its Position in index order; the test needs at least
        // one of the 120 orders where that result differs, which is why ApplyColumnPositions is
        // used.
        QVector<int> naive = {0, 1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i)
            naive.move(naive.indexOf(i), win.Columns[i].Position);
        scrambledByListOrder += naive.mid(0, 5) != order;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_GT(scrambledByListOrder, 0);
}

TEST_F(SettingsIniTest, CommentOf250LinesKeepsTheFirst200)
{
    // 250 comment lines are saved as keys Line_001 to Line_200 of MetaData_Comment, each value
    // wrapped in brackets even when the line holds brackets itself, and the lines after 200 are
    // dropped.
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines << QStringLiteral("line %1 [x]").arg(i);
    main.TagComment = lines.join(u'\n');
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    {
        const TQzpMemIniFile f(ini, TIniEncoding::Utf8);
        EXPECT_EQ(f.ReadString("MetaData_Comment", "Line_001", ""), "[line 1 [x]]");
        EXPECT_TRUE(f.ValueExists("MetaData_Comment", "Line_200"));
        EXPECT_FALSE(f.ValueExists("MetaData_Comment", "Line_201"));
    }
    main.TagComment.clear();
    ASSERT_TRUE(LoadSettingsFromIni(ini, records(), screen, appDir));
    EXPECT_EQ(main.TagComment, lines.mid(0, 200).join(u'\n'));

    // A shorter comment replaces the whole section.
    main.TagComment = QStringLiteral("one\r\ntwo");
    // The second save must clear Line_003 to Line_200, or the load would bring them back after one
    // and two; the CR LF pair comes back as a single newline.
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    main.TagComment.clear();
    ASSERT_TRUE(LoadSettingsFromIni(ini, records(), screen, appDir));
    EXPECT_EQ(main.TagComment, "one\ntwo");
}

TEST_F(SettingsIniTest, SaveWritesKeysInOrderAndKeepsWhatItDoesNotTouch)
{
    // Keys the save does not own (ffmpeg, ToolsDir, EscExit and the whole FileInfo section) must
    // still be in the file afterwards.
    writeIniText(ini, QStringLiteral("[MAIN]\nLeft=10\nTop=20\nWidth=800\nHeight=600\nEscExit=1\n"
                                     "ffmpeg=/opt/my/ffmpeg\nToolsDir=/opt/tools\n"
                                     "[FileInfo]\nWidth=5\nActiveTab=2\n"));
    win.Maximized = true;
    win.Left = 1;
    win.ActiveStyleName.clear(); // no visual-styles object: no StyleName
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    const TQzpMemIniFile f(ini, TIniEncoding::Utf8);
    EXPECT_TRUE(f.ReadBool("MAIN", "Maximized", false));
    EXPECT_EQ(f.ReadInteger("MAIN", "Left", -1), 10); // bounds of the previous file stay
    EXPECT_EQ(f.ReadInteger("MAIN", "Width", -1), 800);
    EXPECT_EQ(f.ReadString("MAIN", "ffmpeg", ""), "/opt/my/ffmpeg");
    EXPECT_EQ(f.ReadString("MAIN", "ToolsDir", ""), "/opt/tools");
    EXPECT_TRUE(f.ReadBool("MAIN", "EscExit", false));
    EXPECT_EQ(f.ReadInteger("FileInfo", "ActiveTab", -1), 2);
    EXPECT_FALSE(f.ValueExists("MAIN", "StyleName"));
    // The default progress state writes no PROGRESS section; the second part sets one and expects
    // it.
    EXPECT_FALSE(f.Ini().SectionExists("PROGRESS"));
    EXPECT_TRUE(readBytes(ini).startsWith("\xEF\xBB\xBF"));

    // A new file: the keys in their order, the progress window's section when it exists.
    QFile::remove(ini);
    win.Maximized = false;
    win.ActiveStyleName = QStringLiteral("Carbon");
    // With a progress state set, the PROGRESS section appears, between MAIN and MetaData.
    win.Progress = TProgressWindowState{true, 1, 2, 3, 4};
    main.TagComment = QStringLiteral("c");
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    const TQzpMemIniFile g(ini, TIniEncoding::Utf8);
    // A fresh file holds exactly these MAIN keys, in this order; the tool keys, EscExit and
    // AcceptAllMediaFiles are absent.
    const QStringList expected = {"LanguageIni",
                                  "Maximized",
                                  "Left",
                                  "Top",
                                  "Width",
                                  "Height",
                                  "RightPanelCollapsed",
                                  "cbOutputExists",
                                  "cbAfterConversion",
                                  "OutDirMode",
                                  "OutDir",
                                  "KeepFileDates",
                                  "GridLines",
                                  "RowIndicator",
                                  "GridFooter",
                                  "RowHeight",
                                  "AllowRowMoving",
                                  "AllowColumnMoving",
                                  "ListFontName",
                                  "ListFontSize",
                                  "FileAnalysis",
                                  "OpenFileAfterIconClick",
                                  "LastDir",
                                  "DragAcceptDirectories",
                                  "StylesDir",
                                  "StyleName",
                                  "fpOutputExpanded",
                                  "fpProfileExpanded",
                                  "fpAudioExpanded",
                                  "fpAdditionalExpanded",
                                  "fpTagExpanded",
                                  "SplitChapters",
                                  "colNo",
                                  "colActive",
                                  "colIcon",
                                  "colFileName",
                                  "colStatus"};
    EXPECT_EQ(g.Ini().ReadSection("MAIN"), expected);
    EXPECT_EQ(g.Ini().ReadSection("PROGRESS"),
              (QStringList{"CloseAfterConversion", "Left", "Top", "Width", "Height"}));
    EXPECT_EQ(g.Ini().ReadSection("MetaData"),
              (QStringList{"Artist", "Album", "Title", "Year", "Genre", "TrackNo", "TrackNo2",
                           "AutoNumbering", "AddEncoderInfo", "TagSettings", "MP3TagsToWrite"}));
    EXPECT_EQ(g.Ini().ReadSections(),
              (QStringList{"MAIN", "PROGRESS", "MetaData", "MetaData_Comment"}));
}

// Saves the state, resets the records and loads again; each value must come back, and the window's
// ActiveStyleName returns as the app's StyleName.
TEST_F(SettingsIniTest, RoundTripOfTheWindowAndTagState)
{
    main.OutDir = QStringLiteral("/music/out");
    main.OutDirMode = 4;
    main.KeepDates = true;
    main.TagArtist = QStringLiteral("Ärtist");
    main.TagTrackCount = QStringLiteral("12");
    main.TagAutoNumbering = false;
    win.Left = -100;
    win.Top = 50;
    win.Width = 900;
    win.Height = 700;
    win.RightPanelCollapsed = true;
    win.fpTagExpanded = true;
    win.RowHeight = 30;
    win.ListFontName = QStringLiteral("DejaVu Sans");
    win.ListFontSize = 14;
    win.AllowColumnMoving = false;
    win.LastDir = dir.path();
    win.ActiveStyleName = QStringLiteral("Auric");
    app.LanguageIni = QStringLiteral("German.ini");
    app.SplitChapters = true;
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));

    const TSettingsWindowState saved = win;
    const TMainSettings savedMain = main;
    win = TSettingsWindowState{};
    win.Columns = designedColumns();
    main = TMainSettings{};
    app.LanguageIni.clear();
    app.SplitChapters = false;
    ASSERT_TRUE(LoadSettingsFromIni(ini, records(), screen, appDir));
    EXPECT_EQ(main.OutDir, savedMain.OutDir);
    EXPECT_EQ(main.OutDirMode, 4);
    EXPECT_TRUE(main.KeepDates);
    EXPECT_EQ(main.TagArtist, savedMain.TagArtist);
    EXPECT_EQ(main.TagTrackCount, "12");
    EXPECT_FALSE(main.TagAutoNumbering);
    EXPECT_EQ(win.Left, -100);
    EXPECT_EQ(win.Top, 50);
    EXPECT_EQ(win.Width, 900);
    EXPECT_TRUE(win.RightPanelCollapsed);
    EXPECT_TRUE(win.fpTagExpanded);
    EXPECT_EQ(win.RowHeight, 30);
    EXPECT_EQ(win.ListFontName, "DejaVu Sans");
    EXPECT_EQ(win.ListFontSize, 14);
    EXPECT_FALSE(win.AllowColumnMoving);
    // LastDir names the existing temporary folder, so the load takes it and marks it changed.
    EXPECT_TRUE(win.LastDirChanged);
    EXPECT_EQ(win.LastDir, saved.LastDir);
    EXPECT_EQ(app.StyleName, "Auric");
    EXPECT_EQ(app.LanguageIni, "German.ini");
    EXPECT_TRUE(app.SplitChapters);

    // A LastDir that names no folder is not taken.
    writeIniText(ini, QStringLiteral("[MAIN]\nLastDir=/no/such/folder\n"));
    win.LastDir = QStringLiteral("/start");
    ASSERT_TRUE(LoadSettingsFromIni(ini, records(), screen, appDir));
    EXPECT_FALSE(win.LastDirChanged);
    EXPECT_EQ(win.LastDir, "/start");
}

// ffmpeg, an existing executable, reaches both records, while ffprobe, which is missing, stays in
// the tool settings as written but leaves the app's path empty. ToolsDir loses its trailing /.,
// and a StylesDir that is no folder is ignored.
TEST_F(SettingsIniTest, ToolPathsAndFoldersAreOnlyRead)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("mytools"));
    const QString tool = dir.filePath("mytools/ffmpeg");
    writeIniText(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(load(QStringLiteral("[MAIN]\nffmpeg=%1\nffprobe=/no/such/ffprobe\n"
                                    "ToolsDir=%2/mytools/.\nStylesDir=/no/such/styles\n")
                         .arg(tool, dir.path())));
    EXPECT_EQ(tools.ffmpeg, tool);
    EXPECT_EQ(app.ffmpeg, tool);
    // The configured path is kept as the user wrote it; the resolver found nothing else.
    EXPECT_EQ(tools.ffprobe, "/no/such/ffprobe");
    EXPECT_EQ(app.ffprobe, "");
    EXPECT_EQ(app.ToolsDir, dir.filePath("mytools"));
    EXPECT_EQ(app.StylesDir, appDir + "/styles"); // not a folder: the current value stays

    // Tool keys are never written.
    QFile::remove(ini);
    // Saving to a new file shows which MAIN keys are read but never written; StylesDir, by
    // contrast, is written.
    ASSERT_TRUE(SaveSettingsToIni(ini, records()));
    const TQzpMemIniFile f(ini, TIniEncoding::Utf8);
    for (const char *k : {"ffmpeg", "ffplay", "ffprobe", "MediaInfoDll", "ToolsDir", "EscExit",
                          "AcceptAllMediaFiles"})
        EXPECT_FALSE(f.ValueExists("MAIN", k)) << k;
    EXPECT_TRUE(f.ValueExists("MAIN", "StylesDir"));
}

TEST_F(SettingsIniTest, FailingSaveReportsAndLeavesTheFileAlone)
{
    // A save whose parent path is a plain file fails, reports once with the path in the message,
    // and leaves that file's bytes, mark included, as they were.
    const QString blocker = dir.filePath("plain");
    writeIniText(blocker, "keep me");
    const QString below = blocker + "/Kelvara.ini";
    QStringList messages;
    EXPECT_FALSE(
        SaveSettingsToIniReporting(below, records(), [&](const QString &m) { messages << m; }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(below));
    EXPECT_EQ(readBytes(blocker), QByteArray("\xEF\xBB\xBFkeep me"));

    // A file that exists but cannot be read is not replaced: its other keys would be lost.
    const QString unreadable = dir.filePath("folder.ini");
    // A folder at the INI path exists but cannot be read as a file, so the save must refuse and
    // leave it a folder.
    ASSERT_TRUE(QDir().mkpath(unreadable));
    messages.clear();
    EXPECT_FALSE(SaveSettingsToIniReporting(unreadable, records(),
                                            [&](const QString &m) { messages << m; }));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(QFileInfo(unreadable).isDir());

    // A good save reports nothing.
    messages.clear();
    EXPECT_TRUE(
        SaveSettingsToIniReporting(ini, records(), [&](const QString &m) { messages << m; }));
    EXPECT_TRUE(messages.isEmpty());
}

// Settings are saved on an ordinary close, but not when bAutoClose is set, nor when bAutoConvert
// is set as well.
TEST(SettingsOnClose, TheAutomaticCloseWritesNothing)
{
    TRunParams rp;
    EXPECT_TRUE(SaveSettingsOnClose(rp));
    rp.bAutoClose = true;
    EXPECT_FALSE(SaveSettingsOnClose(rp));
    rp.bAutoConvert = true;
    EXPECT_FALSE(SaveSettingsOnClose(rp));
}
