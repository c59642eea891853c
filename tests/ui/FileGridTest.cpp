/*
 * Tests the file grid at three levels: the column table and the pure helpers for cell texts,
 * colours and footer sums; TFileGridModel, which holds the rows, their checks and order, and takes
 * drags and drops; and the TFileGrid widget with its actions, header, selection timer and adder.
 * The model keeps a checked count that each check-changing call must update, and the widget reads
 * it for its footer and for enabling actions. Widget tests share a fixture of five rows, row 1
 * unchecked, that saves AppParams and resets Closing and the event pump; several show windows or
 * wait on timers.
 */
#include "ui/FileGrid.h"

#include "engine/adding/AddFiles.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/tools/Progress.h"
#include "foundation/Colors.h"
#include "foundation/Strings.h"
#include "ui/AddFilesDialogs.h"
#include "ui/FileGridHeader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// FullFileName is joined from the two parts; no media values are set, so they keep their defaults.
TFileRow fileRow(const QString &dir, const QString &name, bool active = true)
{
    TFileRow r;
    r.Directory = dir;
    r.FileName = name;
    r.FullFileName = JoinPath(dir, name);
    r.Active = active;
    return r;
}

// A chapter row is a file row with FileType 1 and its chapter number.
TFileRow chapterRow(const QString &dir, const QString &name, int no)
{
    TFileRow r = fileRow(dir, name);
    r.FileType = 1;
    r.ChapterNo = no;
    return r;
}

// File names in the model's current row order.
QStringList names(const TFileGridModel &m)
{
    QStringList n;
    for (int i = 0; i < m.RowCount(); ++i)
        n << m.Row(i).FileName;
    return n;
}

} // namespace

TEST(FileGridColumns, TableAndHeaders)
{
    const auto &cols = GridColumns();
    ASSERT_EQ(cols.size(), 31u);
    // Lookup by name is exact: the lower-case spelling gives -1.
    EXPECT_EQ(GridColumnByName("colFileName"), colFileName);
    EXPECT_EQ(GridColumnByName("colFileType"), colFileType);
    EXPECT_EQ(GridColumnByName("colfilename"), -1);
    EXPECT_EQ(cols[colFileName].Width, 220);
    EXPECT_EQ(cols[colFileType].Tag, 100);
    EXPECT_FALSE(cols[colFullFileName].Visible);
    EXPECT_TRUE(cols[colStatus].Visible);
    EXPECT_EQ(cols[colFileName].Sort, TSortType::Alphabetic);
    EXPECT_EQ(cols[colActive].Sort, TSortType::Boolean);
    // Text columns start with a blank; the check and icon columns have no caption, and an index
    // past the table, such as 99, gives an empty one.
    EXPECT_EQ(ColumnHeaderText(colFileName), " File");
    EXPECT_EQ(ColumnHeaderText(colDirectory), " Directory");
    EXPECT_EQ(ColumnHeaderText(colAudioBitrate), "Audio bitrate [kbit/s]");
    EXPECT_EQ(ColumnHeaderText(colAudioSampling), "Sampling [Hz]");
    EXPECT_EQ(ColumnHeaderText(colActive), "");
    EXPECT_EQ(ColumnHeaderText(colIcon), "");
    EXPECT_EQ(ColumnHeaderText(colNo), "No");
    EXPECT_EQ(ColumnHeaderText(99), "");
}

TEST(FileGridCells, DrawTexts)
{
    // Worked values: 1234 gets a blank as thousands separator, 1536 bytes shows as 1.50 KB, 61500
    // ms rounds up to 00:01:02; zero or negative counts give blank cells, while a chapter start of
    // 0 still shows a time.
    TFileRow r = fileRow("/m", "a.mp4");
    r.No = 1234;
    r.Size = 1536;
    r.DurationMs = 61500;
    r.AudioBitrate = 1411;
    r.AudioChannels = 0;
    r.AudioSampling = -1;
    r.ChapterStart = 0;
    r.ChapterEnd = -1;
    r.Menu = 1;
    r.AudioStreamSize = 0;
    struct Case {
        int col;
        const char *text;
    } cases[] = {
        {colNo, "1 234"},
        {colSize, "1.50 KB"},
        {colDuration, "00:01:02"},
        {colAudioBitrate, "1 411"},
        {colAudioChannels, ""},
        {colAudioSampling, ""},
        {colChapterStart, "00:00:00"},
        {colChapterEnd, ""},
        {colMenu, "Yes"},
        {colAudioStreamSize, ""},
        {colFileName, "a.mp4"},
        {colDirectory, "/m"},
        {colChapterNo, ""},
        {colActive, ""},
        {colFileType, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellText(r, c.col), QString::fromUtf8(c.text)) << c.col;

    // A chapter row is shown indented; its name itself has no blanks.
    const TFileRow ch = chapterRow("/m", " a.mp4", 2);
    // The expected text is nine blanks followed by the name without its own leading blank.
    EXPECT_EQ(CellText(ch, colFileName), "         a.mp4");
    EXPECT_EQ(CellText(ch, colChapterNo), "2");
    r.Menu = 0;
    EXPECT_EQ(CellText(r, colMenu), "");
}

TEST(FileGridCells, ColoursAndFonts)
{
    TGridPalette pal;
    pal.Selection = RGBToColor(100, 100, 100);
    pal.InactiveSelection = RGBToColor(200, 200, 200);
    pal.GridSelection = RGBToColor(1, 2, 3);
    const TFileRow on = fileRow("/m", "a.mp4");
    const TFileRow off = fileRow("/m", "b.mp4", false);
    const TFileRow ch = chapterRow("/m", "a.mp4", 1);

    // Arguments after the column are, as the cases below use them: selected, focused, and the
    // count of selected rows. An unselected checked row has no cell fill, the palette's font
    // colour, and bold only in the file-name column of a file row, not a chapter.
    TCellColors c = CellColors(pal, on, colFileName, false, true, 0);
    EXPECT_FALSE(c.HasCell);
    EXPECT_EQ(c.Text, pal.Font);
    EXPECT_TRUE(c.Bold);
    EXPECT_FALSE(CellColors(pal, ch, colFileName, false, true, 0).Bold);
    EXPECT_FALSE(CellColors(pal, on, colDirectory, false, true, 0).Bold);

    // An unchecked row fills its cells with the Unchecked colour and uses the inactive caption
    // text colour, or a fixed grey 130,130,130 under a dark style.
    c = CellColors(pal, off, colSize, false, true, 0);
    EXPECT_TRUE(c.HasCell);
    EXPECT_EQ(c.Cell, pal.Unchecked);
    EXPECT_EQ(c.Text, ColorToRGB(clInactiveCaptionText));
    pal.Dark = true;
    EXPECT_EQ(CellColors(pal, off, colSize, false, true, 0).Text, RGBToColor(130, 130, 130));

    // Selected: the grid's colour for one row, the palette's darkened for more, the inactive
    // one darkened without the focus (26 % under a dark style, else 10 %).
    EXPECT_EQ(CellColors(pal, off, colSize, true, true, 1).GridLine, pal.GridSelection);
    EXPECT_FALSE(CellColors(pal, off, colSize, true, true, 1).HasCell);
    EXPECT_EQ(CellColors(pal, on, colSize, true, true, 2).GridLine,
              ChangeColorBrightness(pal.Selection, 26, false));
    pal.Dark = false;
    EXPECT_EQ(CellColors(pal, on, colSize, true, false, 1).GridLine,
              ChangeColorBrightness(pal.InactiveSelection, 10, false));
}

TEST(FileGridModel, EmptyGrid)
{
    // Every accessor tolerates an empty model and indices out of range: empty strings, false,
    // removal and sorting that do nothing, and -1 from MoveRows.
    TFileGridModel m;
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
    EXPECT_EQ(m.GetNgDirectory(0), "");
    EXPECT_EQ(m.GetNgFullFileName(0), "");
    EXPECT_EQ(m.GetNgFullFileName(-1), "");
    EXPECT_FALSE(m.IsChapterRow(0));
    EXPECT_FALSE(m.IsValidRowIndex(0));
    EXPECT_FALSE(m.IsFileOnList(""));
    EXPECT_FALSE(m.IsFileOnList("/m/a.mp4"));
    for (const QString &t : CalcFooterTexts(m, 0))
        EXPECT_TRUE(t.isEmpty());
    m.RemoveChecked();
    m.SortByColumn(colFileName, Qt::AscendingOrder);
    EXPECT_EQ(m.MoveRows({0}, 0), -1);
}

TEST(FileGridModel, RowsAccessorsAndDuplicates)
{
    TFileGridModel m;
    // Joining the root "/" with the name gives a single separator, and the name's blanks are kept.
    TFileRow root = fileRow("/", " a.mp4 ");
    m.AppendRows({root, fileRow("/m", "b.mp4", false), chapterRow("/m", "b.mp4", 1),
                  chapterRow("/m", "b.mp4", 2)});
    EXPECT_EQ(m.RowCount(), 4);
    // Rows are numbered from 1 in append order, so the fourth row gets 4.
    EXPECT_EQ(m.Row(3).No, 4);
    // Three are checked: the root file and the two chapters; the split file b.mp4 is not.
    EXPECT_EQ(m.GetNgCheckedCount(), 3);
    // One separator after the root; blanks of the name kept.
    EXPECT_EQ(m.GetNgFullFileName(0), "/ a.mp4 ");
    EXPECT_EQ(m.GetNgFullFileName(3), "/m/b.mp4");
    EXPECT_EQ(m.GetNgDirectory(2), "/m");
    EXPECT_TRUE(m.IsChapterRow(2));
    EXPECT_FALSE(m.IsChapterRow(1));
    EXPECT_TRUE(m.IsFileOnList("/ a.mp4 "));
    EXPECT_FALSE(m.IsFileOnList("/a.mp4"));
    EXPECT_FALSE(m.IsFileOnList("/M/B.MP4")); // exact comparison
    EXPECT_TRUE(m.IsFileOnList("/m/b.mp4"));

    // The split file stays when its checked chapters go; its path is still known.
    m.RemoveChecked();
    EXPECT_EQ(names(m), QStringList({"b.mp4"}));
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
    EXPECT_TRUE(m.IsFileOnList("/m/b.mp4"));
    EXPECT_FALSE(m.IsFileOnList("/ a.mp4 "));
    m.Clear();
    EXPECT_FALSE(m.IsFileOnList("/m/b.mp4"));
}

TEST(FileGridModel, CheckedCountIsKept)
{
    TFileGridModel m;
    QVector<TFileRow> rows;
    for (int i = 0; i < 6; ++i)
        rows << fileRow("/m", QStringLiteral("%1.mp4").arg(i), i % 2 == 0);
    m.AppendRows(rows);
    // Counts the checks afresh, to compare with the count the model keeps.
    auto recount = [&] {
        int n = 0;
        for (int i = 0; i < m.RowCount(); ++i)
            n += m.Row(i).Active ? 1 : 0;
        return n;
    };
    EXPECT_EQ(m.GetNgCheckedCount(), 3);
    m.SetChecked(1, true);
    // Checking an already checked row must not count it twice, and a row index past the end, 9,
    // changes nothing.
    m.SetChecked(1, true);
    m.SetChecked(9, false);
    EXPECT_EQ(m.GetNgCheckedCount(), recount());
    m.InvertChecks();
    EXPECT_EQ(m.GetNgCheckedCount(), recount());
    // Only the check column accepts the check-state role.
    EXPECT_TRUE(m.setData(m.index(5, colActive), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(m.setData(m.index(5, colFileName), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m.GetNgCheckedCount(), recount());
    m.CheckRows({0, 2, 4}, false);
    EXPECT_EQ(m.GetNgCheckedCount(), recount());
    // Trace: 0, 2, 4 checked; row 1 added; inverting leaves 3 and 5; row 5 is already checked;
    // rows 0, 2, 4 are already clear; so rows 3 and 5 are removed.
    m.RemoveChecked();
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
    EXPECT_EQ(names(m), QStringList({"0.mp4", "1.mp4", "2.mp4", "4.mp4"}));
    // RenumNg gives the remaining rows the numbers 1 to n again.
    m.RenumNg();
    for (int i = 0; i < m.RowCount(); ++i)
        EXPECT_EQ(m.Row(i).No, i + 1);
    m.CheckAll(true);
    EXPECT_EQ(m.GetNgCheckedCount(), 4);
    m.RemoveChecked(); // all checked: all go
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
}

TEST(FileGridModel, SortingAndMovingReorderTheRows)
{
    TFileGridModel m;
    TFileRow a = fileRow("/m", "b.mp4");
    a.Size = 30;
    TFileRow b = fileRow("/m", "A.mp4");
    b.Size = 10;
    TFileRow c = fileRow("/m", "c.mp4", false);
    c.Size = 30;
    TFileRow d = fileRow("/m", "a2.mp4");
    d.Size = 20;
    m.AppendRows({a, b, c, d});
    // A persistent index must follow c.mp4 through every sort and move below.
    QPersistentModelIndex held(m.index(2, colFileName)); // c.mp4

    // Case is ignored by name, so A.mp4 comes before a2.mp4.
    m.SortByColumn(colFileName, Qt::AscendingOrder);
    EXPECT_EQ(names(m), QStringList({"A.mp4", "a2.mp4", "b.mp4", "c.mp4"}));
    EXPECT_EQ(held.row(), 3);
    // b.mp4 and c.mp4 are both 30 bytes and keep their earlier order.
    m.SortByColumn(colSize, Qt::DescendingOrder);
    // Equal sizes keep their order.
    EXPECT_EQ(names(m), QStringList({"b.mp4", "c.mp4", "a2.mp4", "A.mp4"}));
    // Ascending by the check puts the unchecked row first; sorting leaves the checked count at 3.
    m.SortByColumn(colActive, Qt::AscendingOrder);
    EXPECT_EQ(names(m).first(), "c.mp4");
    EXPECT_EQ(m.GetNgCheckedCount(), 3);
    // The walk by index sees the new order.
    EXPECT_EQ(m.GetNgFullFileName(0), "/m/c.mp4");

    // Rows 2 and 0 moved before the row at 4 (the end), keeping their grid order.
    EXPECT_EQ(names(m), QStringList({"c.mp4", "b.mp4", "a2.mp4", "A.mp4"}));
    // Trace on c, b, a2, A: rows 2 (a2) and 0 (c) are taken out, b and A remain, and c then a2 go
    // at the end; 2 is the new index of the first moved row. Then a2 at 3 moves to 0, returning 0.
    EXPECT_EQ(m.MoveRows({2, 0}, 4), 2);
    EXPECT_EQ(names(m), QStringList({"b.mp4", "A.mp4", "c.mp4", "a2.mp4"}));
    EXPECT_EQ(m.MoveRows({3}, 0), 0);
    EXPECT_EQ(names(m), QStringList({"a2.mp4", "b.mp4", "A.mp4", "c.mp4"}));
    EXPECT_EQ(held.row(), 3);

    // A drag of rows through the model's own data.
    QSignalSpy dragged(&m, &TFileGridModel::rowsDragged);
    // Two indexes of row 0 count as one row, so rows 0 and 1 (a2, b) are dragged; a drop at -1, -1
    // puts them at the end and emits rowsDragged once.
    std::unique_ptr<QMimeData> mime(m.mimeData({m.index(0, 0), m.index(0, 3), m.index(1, 0)}));
    ASSERT_TRUE(m.canDropMimeData(mime.get(), Qt::CopyAction, 4, 0, {}));
    EXPECT_TRUE(m.dropMimeData(mime.get(), Qt::CopyAction, -1, -1, {}));
    EXPECT_EQ(names(m), QStringList({"A.mp4", "c.mp4", "a2.mp4", "b.mp4"}));
    EXPECT_EQ(dragged.count(), 1);
}

// By name the letter case counts for nothing, under the C locale as under a language's.
TEST(FileGridModel, SortingByNameIgnoresLetterCaseInEveryLocale)
{
    // The default locale is restored at the end so later tests sort as before.
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        TFileGridModel m;
        for (const char *name : {"Straße.mp4", "b clip.mp4", "Mike.mp4", "alpha.mp4"})
            m.AppendRows({fileRow("/m", QString::fromUtf8(name))});
        const QStringList ascending{"alpha.mp4", "b clip.mp4", "Mike.mp4",
                                    QString::fromUtf8("Straße.mp4")};
        m.SortByColumn(colFileName, Qt::AscendingOrder);
        EXPECT_EQ(names(m), ascending);
        m.SortByColumn(colFileName, Qt::DescendingOrder);
        EXPECT_EQ(names(m), QStringList(ascending.rbegin(), ascending.rend()));
    }
    QLocale::setDefault(before);
}

// Sorted by length, a file's chapters stay under it, in their order, both ways.
TEST(FileGridModel, SortingByDurationKeepsChaptersUnderTheirFile)
{
    // A chapter number above 0 makes a chapter row.
    const auto row = [](const char *name, std::int64_t ms, int chapter) {
        TFileRow r = fileRow("/m", name);
        r.DurationMs = ms;
        r.FileType = chapter > 0 ? 1 : 0;
        r.ChapterNo = chapter;
        return r;
    };
    TFileGridModel m;
    m.AppendRows({row("long.mkv", 9000, 0), row("long.mkv", 1000, 1), row("long.mkv", 8000, 2),
                  row("short.mp4", 2000, 0), row("mid.mp4", 5000, 0), row("mid.mp4", 4000, 1)});
    const auto order = [&] {
        QStringList out;
        for (int i = 0; i < m.RowCount(); ++i)
            out << QFileInfo(m.GetNgFullFileName(i)).fileName() + "#" +
                       QString::number(m.Row(i).ChapterNo);
        return out;
    };
    // Files order by their own duration (2000, 5000, 9000 ms); chapters follow their file by
    // number whatever their own durations, e.g. long.mkv#1 at 1000 ms stays after its file.
    // Descending reverses only the files.
    m.SortByColumn(colDuration, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringList({"short.mp4#0", "mid.mp4#0", "mid.mp4#1", "long.mkv#0",
                                    "long.mkv#1", "long.mkv#2"}));
    m.SortByColumn(colDuration, Qt::DescendingOrder);
    EXPECT_EQ(order(), QStringList({"long.mkv#0", "long.mkv#1", "long.mkv#2", "mid.mp4#0",
                                    "mid.mp4#1", "short.mp4#0"}));
}

TEST(FileGridModel, DroppedFilesAreHandedOn)
{
    TFileGridModel m;
    QSignalSpy dropped(&m, &TFileGridModel::filesDropped);
    QMimeData mime;
    // Only local file URLs are handed on; the web address is dropped.
    mime.setUrls({QUrl::fromLocalFile("/m/a b.webm"), QUrl("https://example.org/x.mp4")});
    EXPECT_TRUE(m.dropMimeData(&mime, Qt::CopyAction, -1, -1, {}));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(), QStringList({"/m/a b.webm"}));
    EXPECT_EQ(DroppedNames(&mime), QStringList({"/m/a b.webm"}));
}

// Footer sums over the rows: 2 of 3 checked, sizes 1024 + 1024 = 2.00 KB, durations 1500 + 1000 ms
// = 2500 ms, rounded to 00:00:03; the unchecked row c counts in neither sum.
TEST(FileGridFooter, SumsOfCheckedRows)
{
    TFileGridModel m;
    TFileRow a = fileRow("/m", "a.mp4");
    a.Size = 1024;
    a.DurationMs = 1500;
    a.AudioBitrate = 128;
    a.AudioStreamSize = 512;
    TFileRow b = fileRow("/m", "b.mp4");
    b.Size = 1024;
    b.DurationMs = 1000;
    b.AudioBitrate = 0; // does not lower the average
    TFileRow c = fileRow("/m", "c.mp4", false);
    c.Size = 100000;
    c.AudioBitrate = 64;
    m.AppendRows({a, b, c});
    auto t = CalcFooterTexts(m, m.GetNgCheckedCount());
    EXPECT_EQ(t[colNo], "3");
    EXPECT_EQ(t[colActive], "2");
    EXPECT_EQ(t[colSize], "2.00 KB");
    EXPECT_EQ(t[colDuration], "00:00:03");
    EXPECT_EQ(t[colAudioStreamSize], FileSizeToStr(512, " bytes"));
    // The bitrate average skips zero bitrates, so only a's 128 counts.
    EXPECT_EQ(t[colAudioBitrate], "AVG  128.00");

    // With a unchecked only b is left, with no bitrate and no stream size, so both footers go
    // blank.
    m.SetChecked(0, false);
    t = CalcFooterTexts(m, m.GetNgCheckedCount());
    EXPECT_EQ(t[colAudioBitrate], "");
    EXPECT_EQ(t[colAudioStreamSize], "");
    EXPECT_EQ(t[colActive], "1");
}

class FileGridWidget : public ::testing::Test
{
  protected:
    // Rows 0 to 4 are named 0.webm to 4.webm, row 1 unchecked; InitControls runs after the rows
    // exist.
    void SetUp() override
    {
        saved = AppParams;
        Closing = false;
        grid = std::make_unique<TFileGrid>();
        grid->resize(900, 400);
        QVector<TFileRow> rows;
        for (int i = 0; i < 5; ++i)
            rows << fileRow("/m", QStringLiteral("%1.webm").arg(i), i != 1);
        grid->Model().AppendRows(rows);
        grid->InitControls();
    }
    void TearDown() override
    {
        grid.reset();
        AppParams = saved;
        Closing = false;
        // Removes any event-pump hook a test installed.
        SetEventPump({});
    }
    // Selects whole rows in the view's selection model, clearing the earlier selection first.
    void select(const QVector<int> &rows)
    {
        auto *sel = grid->ng()->selectionModel();
        sel->clearSelection();
        for (int r : rows)
            sel->select(grid->Model().index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::unique_ptr<TFileGrid> grid;
    TAppParams saved;
};

TEST_F(FileGridWidget, GridInfoAndActions)
{
    select({0, 1});
    TGridInfo gi;
    // Rows is preset to 99 to show GetGridInfo overwrites it.
    gi.Rows = 99;
    grid->GetGridInfo(gi);
    EXPECT_EQ(gi.Rows, 5);
    EXPECT_EQ(gi.Checked, 4);
    EXPECT_EQ(gi.Unchecked, 1);
    EXPECT_EQ(gi.Selected, 2);
    // Of the two selected rows, 0 is checked and 1 unchecked.
    EXPECT_EQ(gi.SelectedChecked, 1);
    EXPECT_EQ(gi.SelectedUnchecked, 1);

    grid->EnableActions();
    EXPECT_TRUE(grid->actCheckAll->isEnabled());
    EXPECT_TRUE(grid->actCheckSelected->isEnabled());
    grid->actCheckSelected->trigger();
    EXPECT_EQ(grid->GetNgCheckedCount(), 5);
    // With all five checked there is nothing left to check, so Check all is off.
    EXPECT_FALSE(grid->actCheckAll->isEnabled());
    EXPECT_EQ(grid->FooterText(colActive), "5");
    grid->actUncheckSelected->trigger();
    grid->actInvertSelection->trigger();
    // Trace: unchecking the selection leaves 2, 3, 4 checked; inverting checks 0 and 1 only;
    // removing them leaves three rows renumbered 1 to 3.
    EXPECT_EQ(grid->GetNgCheckedCount(), 2);
    grid->actRemoveChecked->trigger();
    EXPECT_EQ(grid->Model().RowCount(), 3);
    EXPECT_EQ(grid->Model().Row(2).No, 3);
    EXPECT_EQ(grid->FooterText(colNo), "3");
    EXPECT_FALSE(grid->actRemoveChecked->isEnabled());
    grid->actClearFileList->trigger();
    EXPECT_EQ(grid->Model().RowCount(), 0);
    EXPECT_FALSE(grid->actClearFileList->isEnabled());
    EXPECT_EQ(grid->FooterText(colNo), "");
    EXPECT_EQ(grid->actCheckAll->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(grid->actCheckAll->text(), "Check all");
}

// Space toggles the box of the row the keyboard stands on, in whichever column; with Ctrl it
// is the view's own key, and the box stays.
TEST_F(FileGridWidget, SpaceTogglesTheFocusedRowsBox)
{
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QTableView *view = grid->ng();
    const struct {
        int Row, Column;
        Qt::KeyboardModifiers Modifiers;
        bool Checked; // the row's box afterwards
    } cases[] = {{1, colFileName, Qt::NoModifier, true},
                 {1, colSize, Qt::NoModifier, false},
                 {3, colActive, Qt::NoModifier, false},
                 {3, colFileName, Qt::ControlModifier, false}};
    for (const auto &c : cases) {
        // The trace value encodes row and column, e.g. 105 for row 1, column 5.
        SCOPED_TRACE(c.Row * 100 + c.Column);
        view->setCurrentIndex(grid->Model().index(c.Row, c.Column));
        QTest::keyClick(view, Qt::Key_Space, c.Modifiers);
        EXPECT_EQ(grid->Model().Row(c.Row).Active, c.Checked);
    }
    // Trace from four checked: row 1 on (5), row 1 off (4), row 3 off (3), Ctrl+Space no change.
    EXPECT_EQ(grid->GetNgCheckedCount(), 3);
}

TEST_F(FileGridWidget, ColumnVisibilityAndLayout)
{
    int actions = 0;
    for (int col = 0; col < GridColumnCount; ++col)
        actions += grid->ColVisibleAction(col) ? 1 : 0;
    // 29 of the 31 columns have a visibility action; the file type and check columns do not.
    EXPECT_EQ(actions, 29);
    EXPECT_EQ(grid->ColVisibleAction(colFileType), nullptr);
    EXPECT_EQ(grid->ColVisibleAction(colActive), nullptr);
    QAction *a = grid->ColVisibleAction(colAudioBitrate);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), "actColAudioBitrateVisible");
    EXPECT_EQ(a->text(), "Audio bitrate");

    grid->InitColVisibleActions();
    EXPECT_TRUE(a->isChecked());
    a->trigger();
    EXPECT_FALSE(grid->IsColumnVisible(colAudioBitrate));
    grid->SetColumnVisible(colAudioBitrate, true);
    // With the flag true the actions are not synced, so the hidden column's action stays unchecked
    // until the menu's aboutToShow syncs it.
    grid->InitColVisibleActions(true); // while the window fills its controls: untouched
    EXPECT_FALSE(a->isChecked());
    QMenu menu;
    grid->FillColumnsMenu(&menu);
    EXPECT_EQ(menu.actions().size(), 29 + 5);
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(grid->ColVisibleAction(colTagGenre), menu.actions()[31]);
    EXPECT_TRUE(menu.actions()[32]->isSeparator());

    TColumnInfo ci;
    grid->ngGetColumnInfo(colFileName, ci);
    EXPECT_EQ(ci.Name, "colFileName");
    EXPECT_EQ(ci.Index, colFileName);
    EXPECT_EQ(ci.Position, colFileName);
    EXPECT_EQ(ci.Width, 220);
    EXPECT_TRUE(ci.Visible);
    // A column is stored as three comma-separated numbers, the last 0 for a hidden column; blanks
    // around the numbers are accepted when parsing.
    EXPECT_EQ(grid->ngColumnToIniStr(colFullFileName), "3,280,0");
    ASSERT_TRUE(ngTryIniStrToColumnInfo("1, 150, 0", ci));
    grid->ngSetColumnInfo(colFileName, ci);
    EXPECT_EQ(grid->ngColumnToIniStr(colFileName), "1,150,0");
    EXPECT_FALSE(grid->IsColumnVisible(colFileType));
    ci.Visible = true;
    grid->ngSetColumnInfo(colFileType, ci);
    // The file type column stays hidden even when its info says visible.
    EXPECT_FALSE(grid->IsColumnVisible(colFileType));
}

// The widths of the sort mark's top and bottom rows, found as dark pixels where the mark stands
// at the right of the section.
std::pair<int, int> SortMarkRows(const QImage &shot, const QRect &section)
{
    std::vector<int> widths;
    for (int y = section.top() + 3; y <= section.bottom() - 3; ++y) { // inside the borders
        int n = 0;
        for (int x = section.right() - 11; x <= section.right() - 3; ++x)
            n += qGray(shot.pixel(x, y)) < 190;
        if (n > 0)
            widths.push_back(n);
    }
    if (widths.empty())
        return {0, 0};
    return {widths.front(), widths.back()};
}

TEST_F(FileGridWidget, HeaderCaptionsEndInAnEllipsisAndTheSortMarkHasOneMeaning)
{
    auto *header = qobject_cast<TGridHeader *>(grid->ng()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // Elided to 80 pixels the caption keeps its start, ends in an ellipsis and fits the width.
    const QString bitrate = header->ElidedCaption(colAudioBitrate, 80);
    EXPECT_TRUE(bitrate.startsWith("Audio")) << bitrate.toStdString();
    EXPECT_TRUE(bitrate.endsWith(QChar(0x2026))) << bitrate.toStdString();
    EXPECT_LE(header->fontMetrics().horizontalAdvance(bitrate), 80);
    EXPECT_EQ(header->ElidedCaption(colStatus, 90), "Status");
    // Short captions stay whole even at 40 pixels.
    EXPECT_EQ(header->ElidedCaption(colNo, 40), "No"); // beside the sort mark

    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    const auto section = [&](int col) {
        return QRect(header->sectionViewportPosition(col), 0, header->sectionSize(col),
                     header->height());
    };
    const auto mark = [&](int col) { return SortMarkRows(header->grab().toImage(), section(col)); };
    // At start the rows stand in number order, and the mark says ascending: pointing up.
    EXPECT_EQ(header->sortIndicatorSection(), int(colNo));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // When the variable is set, a picture of the grid is saved there for inspection.
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        grid->grab().save(qEnvironmentVariable("KELVARA_RENDER_DIR") + "/grid-header.png");
    auto [top, bottom] = mark(colNo);
    EXPECT_LT(top, bottom);

    // A click on No sorts descending and turns the mark down.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section(colNo).center());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Descending by number puts the last row, 4.webm, first.
    EXPECT_EQ(grid->Model().Row(0).FileName, "4.webm");
    std::tie(top, bottom) = mark(colNo);
    EXPECT_GT(top, bottom);
    // Another column starts ascending, with the same mark as at start.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section(colFileName).center());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(grid->Model().Row(0).FileName, "0.webm");
    std::tie(top, bottom) = mark(colFileName);
    EXPECT_LT(top, bottom);
    // The number column shows no mark once another column sorts.
    EXPECT_EQ(mark(colNo), std::make_pair(0, 0));
}

TEST_F(FileGridWidget, RowInformationFollowsTheLastSelection)
{
    // Each selection restarts a single-shot 400 ms timer; only when it fires is updateRowFileInfo
    // emitted, with the last selected row.
    QSignalSpy refresh(grid.get(), &TFileGrid::updateRowFileInfo);
    TQzpTimer *timer = grid->tmUpdateLastSelectedRow;
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 400);
    EXPECT_EQ(timer->RepeatCountLimit(), 1u);
    auto waitForTheRefresh = [&] {
        return QTest::qWaitFor([&] { return !timer->Enabled(); }, 30000);
    };

    // The thread sleeps past the first selection's refresh without running events, so that
    // refresh is overdue but cannot fire, however loaded the machine: the second selection must
    // push it back. Only a stall as long as the timer between the second selection and the
    // events after it leaves the attempt undecided; it is then made again.
    bool decided = false;
    for (int attempt = 0; attempt < 5 && !decided; ++attempt) {
        ASSERT_TRUE(waitForTheRefresh());
        refresh.clear();
        grid->ngSelectCell(colFileName, 0);
        // 450 ms exceeds the 400 ms interval, so the first refresh is due but cannot run without
        // events.
        QThread::msleep(450);
        EXPECT_TRUE(timer->Enabled());
        EXPECT_EQ(timer->RemainingTime(), 0); // overdue
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        grid->ngSelectCell(colFileName, 3);
        QCoreApplication::processEvents();
        const qsizetype fired = refresh.count();
        // Under 300 ms since the second selection, its restarted 400 ms timer cannot have expired,
        // so any emission would come from the first selection.
        if (sinceSecond.elapsed() < 300) {
            decided = true;
            EXPECT_EQ(fired, 0); // the second selection pushed the refresh back
        }
    }
    ASSERT_TRUE(decided);
    ASSERT_TRUE(waitForTheRefresh());
    // The extra wait shows no second emission follows.
    QTest::qWait(500);
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh[0][0].toInt(), 3);
    EXPECT_EQ(grid->LastSelectedRow, 3);

    // The timer still runs for a row that does not exist, but emits nothing.
    grid->ngSelectCell(colFileName, 77); // no such row: nothing to refresh
    ASSERT_TRUE(waitForTheRefresh());
    QTest::qWait(200);
    EXPECT_EQ(refresh.count(), 1);
    // The caption shows the build's pointer width in bits, e.g. 64 on a 64-bit build.
    EXPECT_EQ(RowInfoCaption("/m/a.webm"),
              QStringLiteral("Kelvara 1.5  [%1-bit] - /m/a.webm").arg(QT_POINTER_SIZE * 8));
}

TEST_F(FileGridWidget, RowChangingActionsAreOffWhileAdding)
{
    QTemporaryDir dir;
    for (int i = 0; i < 15; ++i) {
        QFile f(dir.path() + QStringLiteral("/f%1.webm").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool seen = false;
    // The hook runs when the adding loop pumps events; it checks the state once, on the first
    // call.
    SetEventPump([&] {
        if (seen)
            return;
        seen = true;
        EXPECT_TRUE(grid->Adding());
        EXPECT_FALSE(grid->actRemoveChecked->isEnabled());
        EXPECT_FALSE(grid->actClearFileList->isEnabled());
        grid->actClearFileList->trigger(); // a shortcut or a stale menu: still nothing
        // No row is added or removed at this point, so the five fixture rows remain.
        EXPECT_EQ(grid->Model().RowCount(), 5);
    });
    grid->Adder().AddFolder(dir.path());
    EXPECT_TRUE(seen);
    // The five fixture rows plus the fifteen files.
    EXPECT_EQ(grid->Model().RowCount(), 20);
    EXPECT_TRUE(grid->actRemoveChecked->isEnabled());
    EXPECT_TRUE(grid->actClearFileList->isEnabled());
    EXPECT_EQ(grid->FooterText(colNo), "20");
}

// A folder's files come in name order, letter case ignored, whatever order the file system
// keeps them in; the start folder's files before its subfolders'.
TEST_F(FileGridWidget, AFoldersFilesAreAddedInNameOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Sub"));
    // Mixed-case names, listed out of order, with files in a subfolder too.
    for (const char *name : {"row146.webm", "Row062.webm", "row171.webm", "beta.webm", "Alpha.webm",
                             "Sub/z.webm", "Sub/B.webm", "Sub/a.webm"}) {
        QFile f(QDir::cleanPath(dir.path() + '/' + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    const int before = grid->Model().RowCount();
    grid->Adder().AddFolder(dir.path());
    QStringList names;
    for (int row = before; row < grid->Model().RowCount(); ++row)
        names << grid->GetNgFullFileName(row).mid(dir.path().size() + 1);
    EXPECT_EQ(names, (QStringList{"Alpha.webm", "beta.webm", "Row062.webm", "row146.webm",
                                  "row171.webm", "Sub/a.webm", "Sub/B.webm", "Sub/z.webm"}));
}

namespace
{
// A main window in small: the grid, and a close that waits for the adding loop.
class THostWindow : public QWidget
{
  public:
    THostWindow()
    {
        // Deleting on close makes the QPointer in the test below turn null when the window goes.
        setAttribute(Qt::WA_DeleteOnClose);
        Grid = new TFileGrid(this);
    }
    TFileGrid *Grid;

  protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The event is accepted only when AcceptCloseOrDefer allows it; while the adding loop
        // runs, the close waits.
        if (AcceptCloseOrDefer(this, event, 10))
            event->accept();
    }
};
} // namespace

// Closing the window in the middle of a folder add: the loop stops, no row comes after the
// close, and the window goes only once the loop has returned (run under the sanitizers).
TEST(FileGridClose, ClosingWhileAddingNeitherCrashesNorAddsRows)
{
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i) {
        // Two-digit numbers make the name order the numeric order, f00 to f59.
        QFile f(dir.path() + QStringLiteral("/f%1.webm").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Closing = false;
    QPointer<THostWindow> host = new THostWindow;
    host->show();
    int rowsAtClose = -1;
    auto &tools = host->Grid->Adder().Tools();
    // The adder calls this hook for each file, so it marks the point where the close is posted; -1
    // means no icon.
    tools.FileIconIndex = [&](const QString &) {
        // At the 25th file the user closes the window; the close arrives with the next pump.
        if (rowsAtClose < 0 && host && host->Grid->Model().RowCount() == 24) {
            rowsAtClose = 25;
            // Queued, so the close arrives through the adding loop's own event pumping.
            QMetaObject::invokeMethod(host.data(), &QWidget::close, Qt::QueuedConnection);
        }
        return -1;
    };
    TFileGrid *grid = host->Grid;
    int rowsAfterLoop = -1;
    // AddFolder starts from the event loop, which the wait below keeps running.
    QMetaObject::invokeMethod(
        host.data(),
        [&] {
            grid->Adder().AddFolder(dir.path());
            rowsAfterLoop = grid->Model().RowCount();
            EXPECT_TRUE(Closing);
            EXPECT_FALSE(host.isNull()); // the window waited for the loop
        },
        Qt::QueuedConnection);
    // Generous: the adding loop runs under the sanitizers on a possibly loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.isNull(); }, 60000));
    EXPECT_EQ(rowsAtClose, 25);
    EXPECT_GE(rowsAfterLoop, 25);
    EXPECT_LE(rowsAfterLoop, 30); // the next multiple of ten saw the close
    // No nested event loop is left running once the window is gone.
    EXPECT_EQ(NestedEventLevel, 0);
    Closing = false;
}

// A dropped list too big to read says so in a warning box over the grid's window; the rows
// stay as they were.
TEST_F(FileGridWidget, ADroppedListThatIsNotReadIsSaidInABox)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("a list of every recording of the long winter concerts.lst");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over MaxListFileBytes.
        ASSERT_TRUE(f.resize(MaxListFileBytes + 1));
    }
    grid->show();
    QString text;
    QString title;
    // Fires inside the warning box's modal loop, records its text and title, then closes it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    });
    AppParams.RunParams.bAutoConvert = false;
    grid->Adder().AddDropped({list});
    EXPECT_EQ(text, FormatLangStr(AppStrings.Main.ListFileTooBig, list));
    EXPECT_EQ(title, AppTitleText());
    // The five fixture rows are unchanged.
    EXPECT_EQ(grid->Model().RowCount(), 5);
}
