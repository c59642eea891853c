/*
 * Tests the functions that push a style's colour table into widgets: the file grid, a plain
 * QTableView, the progress bar and progress window, the header panel, the flip panel, the link
 * label and the track bar. Style state belongs to the whole application, so the fixture saves
 * AppParams, resets TStyleManager and builds its own filled colour table. Colors sets
 * AppParams.StyleName and returns that style's palette. The grid tests show a real window, give
 * the view focus, select row 2 and compare grabbed pixels at points clear of any text. Several
 * tests switch to another style and back to Windows, and require the designed look to return
 * unchanged.
 */
#include "ui/StyleAppliers.h"

#include "components/Canvas.h"
#include "components/FlipPanel.h"
#include "components/LinkLabel.h"
#include "components/TrackBar.h"
#include "engine/CloseGuard.h"
#include "engine/Types.h"
#include "foundation/Strings.h"
#include "ui/FileGrid.h"
#include "ui/HeaderPanel.h"
#include "ui/Progress.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace kelvara;

namespace
{

// Rows live under the directory /m; Active false marks a row as unchecked.
TFileRow appliersRow(const QString &name, bool active)
{
    TFileRow r;
    r.Directory = QStringLiteral("/m");
    r.FileName = name;
    r.FullFileName = JoinPath(r.Directory, name);
    r.Active = active;
    return r;
}

// Turns a TColor into the same QRgb form as a grabbed pixel, so table entries can be compared with
// images.
QRgb RgbOf(TColor c)
{
    return ToQColor(c).rgb();
}

// The palettes as the program has them after start-up: the nine fixed ones and the grid's,
// the progress bar's and the header panel's designed colours in WINDOWS.
TVisualStyleColors FilledTable()
{
    // The table starts value-initialised. InitStyleColors fills the palettes, and the three Fill
    // calls write the Windows entries of the grid, the progress bar and the header panel.
    TVisualStyleColors t{};
    InitStyleColors(t);
    FillGridWindowsColors(t[spWindows]);
    FillProgressWindowsColors(t[spWindows], TProgressLevelBar::DesignedColors);
    FillHeaderPanelWindowsColors(t[spWindows]);
    return t;
}

// The style state is the whole application's: every test returns to the Windows look.
class StyleAppliers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved = AppParams;
        Closing = false;
        TStyleManager::Instance().Reset();
        // Each test works on this copy, not on the global VisualStyleColors.
        table = FilledTable();
    }
    void TearDown() override
    {
        AppParams = saved;
        TStyleManager::Instance().Reset();
    }
    TStyleColors Colors(const QString &name)
    {
        // StyleName is set together with the palette, so appliers that read AppParams see the same
        // style; TearDown restores it.
        AppParams.StyleName = name;
        return GetStyleColors(name, table);
    }
    TAppParams saved;
    TVisualStyleColors table;
};

class StyleAppliersGrid : public StyleAppliers
{
  protected:
    void SetUp() override
    {
        StyleAppliers::SetUp();
        grid = std::make_unique<TFileGrid>();
        grid->resize(900, 300);
        QVector<TFileRow> rows;
        // Rows 0 to 3 are named 0.webm to 3.webm. Row 1 is the only unchecked row, row 2 is
        // selected below, row 0 is a plain cell and row 3 is the last row.
        for (int i = 0; i < 4; ++i)
            rows << appliersRow(QStringLiteral("%1.webm").arg(i), i != 1);
        grid->Model().AppendRows(rows);
        grid->SetFooterVisible(true);
        grid->show();
        grid->activateWindow();
        // The window must be active so the focused view paints its selection with the active
        // highlight, not the inactive one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->ng()->setFocus();
        grid->ng()->selectionModel()->select(
            grid->Model().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void TearDown() override
    {
        grid.reset();
        StyleAppliers::TearDown();
    }
    // A point inside a cell of the name-free directory column, clear of its text.
    QPoint Cell(int row) const
    {
        QTableView *ng = grid->ng();
        const QRect r = ng->visualRect(grid->Model().index(row, colDirectory));
        // The point lies 6 px left of the cell's right edge and 3 px below its top. It is mapped
        // from viewport to view coordinates because Grab captures the whole view, headers
        // included.
        return ng->viewport()->mapTo(ng, QPoint(r.right() - 6, r.top() + 3));
    }
    QPoint HeaderSection(int col) const
    {
        QHeaderView *h = grid->ng()->horizontalHeader();
        // The point lies 5 px into the section and 3 px down, mapped from the header's viewport
        // into the view.
        return h->viewport()->mapTo(grid->ng(), QPoint(h->sectionViewportPosition(col) + 5, 3));
    }
    QImage Grab() const { return grid->ng()->grab().toImage(); }
    std::unique_ptr<TFileGrid> grid;
};

} // namespace

TEST_F(StyleAppliersGrid, CarbonColoursTheCellsSelectionUncheckedRowsAndHeader)
{
    SetGridStyleColors(grid.get(), Colors("Carbon"));
    ASSERT_TRUE(grid->ng()->hasFocus());
    const QImage img = Grab();
    // The selected, unchecked and plain cells are each compared with their Carbon colours.
    EXPECT_EQ(img.pixel(Cell(2)), qRgb(0x26, 0x5F, 0x78)); // selected
    EXPECT_EQ(img.pixel(Cell(1)), qRgb(0x2C, 0x2C, 0x2C)); // unchecked
    EXPECT_EQ(img.pixel(Cell(0)), RgbOf(table[spCarbon][scGridCell]));
    EXPECT_EQ(img.pixel(HeaderSection(colDirectory)), qRgb(0x38, 0x38, 0x38));
    EXPECT_TRUE(grid->Palette().Dark);
    EXPECT_EQ(grid->ng()->palette().color(QPalette::Base), ToQColor(table[spCarbon][0]));
    // Below the last row the view's own background shows.
    EXPECT_EQ(img.pixel(Cell(3) + QPoint(0, 40)), qRgb(0x20, 0x20, 0x20));
    // The footer: background, border.
    const QImage whole = grid->grab().toImage();
    // The first pixel sits 10 rows above the grid's bottom edge, inside the footer; the second is
    // the bottom row, where the border is drawn.
    EXPECT_EQ(whole.pixel(4, whole.height() - 11), qRgb(0x3C, 0x3C, 0x3C));
    EXPECT_EQ(whole.pixel(4, whole.height() - 1), qRgb(0x2D, 0x2D, 0x2D));
}

TEST_F(StyleAppliersGrid, WindowsPaletteGivesTheDesignedLookBack)
{
    SetGridStyleColors(grid.get(), Colors("Windows"));
    const QImage before = Grab();
    // The WINDOWS selection is written $C7D6BA: it must paint as BA,D6,C7.
    EXPECT_EQ(before.pixel(Cell(2)), qRgb(0xBA, 0xD6, 0xC7));
    EXPECT_FALSE(grid->Palette().Dark);
    SetGridStyleColors(grid.get(), Colors("Carbon"));
    EXPECT_NE(Grab(), before);
    SetGridStyleColors(grid.get(), Colors("Windows"));
    const QImage after = Grab();
    // The image must match exactly, so the Carbon pass leaves nothing behind.
    EXPECT_TRUE(after == before);
}

TEST_F(StyleAppliers, GridWithoutColumnsIsLeftAlone)
{
    QStandardItemModel empty;
    QTableView noModel, noColumns;
    noColumns.setModel(&empty);
    // One view has no model and the other a model with zero columns; neither may get a sheet, a
    // palette change or a different look.
    for (QTableView *view : {&noModel, &noColumns}) {
        view->resize(200, 120);
        const QImage before = view->grab().toImage();
        const QPalette pal = view->palette();
        SetGridStyleColors(view, Colors("Carbon"));
        EXPECT_TRUE(view->styleSheet().isEmpty());
        EXPECT_EQ(view->palette(), pal);
        EXPECT_TRUE(view->grab().toImage() == before);
    }
}

TEST_F(StyleAppliers, PlainTableViewTakesThePalette)
{
    QStandardItemModel model(3, 2);
    QTableView view;
    view.setModel(&model);
    // The sheet is checked against lower-case hex colours such as "#bed1e0".
    const TStyleColors c = Colors("Iceberg Classico");
    SetGridStyleColors(&view, c);
    const QPalette &pal = view.palette();
    EXPECT_EQ(pal.color(QPalette::Base), ToQColor(c[scGridBackground]));
    EXPECT_EQ(pal.color(QPalette::Text), ToQColor(c[scGridFont]));
    EXPECT_EQ(pal.color(QPalette::Active, QPalette::Highlight), ToQColor(c[scGridSelection]));
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Highlight),
              ToQColor(c[scGridInactiveSelection]));
    EXPECT_EQ(pal.color(QPalette::HighlightedText), ToQColor(c[scGridHighlightedText]));
    const QString sheet = view.styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("gridline-color: #bed1e0")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("#d1dee9"))); // header sections
    EXPECT_TRUE(sheet.contains(QStringLiteral("#0c396b"))); // the selected row's indicator
}

TEST_F(StyleAppliers, ProgressBarTakesThePaletteAndTheWindowsOneRestoresIt)
{
    const TStyleColors c = Colors("Carbon");
    TProgressLevelBar bar;
    bar.resize(200, 18);
    SetProgressBarStyleColors(&bar, c);
    const TProgressLevelBar::TColors &k = bar.Colors();
    EXPECT_EQ(k.Background, c[scProgressBackground]);
    EXPECT_EQ(k.Border, c[scProgressBorder]);
    EXPECT_EQ(k.PercentFont, c[scProgressPercentFont]);
    EXPECT_EQ(k.Levels[0].Color, c[scProgressLevel0Color]);
    EXPECT_EQ(k.Levels[0].ColorTo, c[scProgressLevel0ColorTo]);
    EXPECT_EQ(k.Levels[1].Color, c[scProgressLevel1Color]);
    EXPECT_EQ(k.Levels[2].ColorTo, c[scProgressLevel2ColorTo]);
    // Level1Perc is not a colour, so it keeps the designed value.
    EXPECT_EQ(k.Level1Perc, TProgressLevelBar::DesignedColors.Level1Perc);
    // Nothing is drawn as progress, so the point at x=150 of the 200 px bar shows the empty track.
    EXPECT_EQ(bar.grab().toImage().pixel(150, 9), qRgb(0x1A, 0x1A, 0x1A)); // the empty track

    SetProgressBarStyleColors(&bar, Colors("Windows"));
    const TProgressLevelBar::TColors &d = TProgressLevelBar::DesignedColors;
    EXPECT_EQ(bar.Colors().Background, d.Background);
    EXPECT_EQ(bar.Colors().Border, d.Border);
    EXPECT_EQ(bar.Colors().PercentFont, d.PercentFont);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.Colors().Levels[i].Color, d.Levels[i].Color);
        EXPECT_EQ(bar.Colors().Levels[i].ColorTo, d.Levels[i].ColorTo);
    }
}

TEST_F(StyleAppliers, ProgressWindowFillsTheWindowsEntriesAndFollowsTheStyle)
{
    // This test changes the global VisualStyleColors, so it saves and restores it. Clearing the
    // Windows palette shows what the progress window fills in by itself.
    const TVisualStyleColors savedTable = VisualStyleColors;
    InitStyleColors(VisualStyleColors);
    VisualStyleColors[spWindows] = TStyleColors{};
    AppParams.StyleName = QStringLiteral("Windows");
    {
        // Building the form writes the designed progress colours into the Windows palette, while
        // entries of other widgets stay zero.
        TFormProgress f;
        const TStyleColors &w = VisualStyleColors[spWindows];
        EXPECT_EQ(w[scProgressBackground], TProgressLevelBar::DesignedColors.Background);
        EXPECT_EQ(w[scProgressLevel2ColorTo], TProgressLevelBar::DesignedColors.Levels[2].ColorTo);
        EXPECT_EQ(w[scProgressPercentFont], 0u);
        EXPECT_EQ(w[scGridBackground], 0u); // not the progress window's
        // "Slate Classico Mod" takes its colours from the spSlate palette.
        f.SetStyleColors(QStringLiteral("Slate Classico Mod"));
        EXPECT_EQ(f.pbFile->Colors().Background, VisualStyleColors[spSlate][scProgressBackground]);
        f.SetStyleColors(QStringLiteral("Windows"));
        EXPECT_EQ(f.pbFile->Colors().Background, TProgressLevelBar::DesignedColors.Background);
    }
    VisualStyleColors = savedTable;
}

TEST_F(StyleAppliers, HeaderPanelDesignedAndStyled)
{
    THeaderPanel panel;
    panel.resize(160, 80);
    panel.SetCaption(QStringLiteral("Output"));
    struct {
        const char *Style;
        QRgb Body, Header, Border;
    } cases[] = {
        {"Windows", qRgb(0xF0, 0xF0, 0xF0), qRgb(0xE8, 0xE8, 0xE8), qRgb(0xD2, 0xD2, 0xD2)},
        {"Carbon", qRgb(0x3A, 0x3A, 0x3A), qRgb(0x23, 0x23, 0x23), qRgb(0x19, 0x19, 0x19)},
        {"Cobalt XEMedia", qRgb(0x05, 0x05, 0x05), qRgb(0x15, 0x1A, 0x24), qRgb(0x18, 0x31, 0x53)},
    };
    const QImage designed = panel.grab().toImage();
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.Style);
        SetHeaderPanelStyleColors(&panel, Colors(QString::fromLatin1(tc.Style)));
        // The line under the header strip uses the border colour under every style.
        EXPECT_EQ(panel.HeaderLineColor(), panel.BorderColor());
        const QImage img = panel.grab().toImage();
        const int strip = panel.HeaderHeight();
        EXPECT_EQ(img.pixel(80, 60), tc.Body);
        EXPECT_EQ(img.pixel(150, 5), tc.Header);
        // The point at strip - 1 is the last row of the header strip. The contents begin one pixel
        // lower, as the final check shows.
        EXPECT_EQ(img.pixel(150, strip - 1), tc.Border); // the line under the strip
        // These are a pixel on the left edge and the bottom-right corner, both in the border
        // colour.
        EXPECT_EQ(img.pixel(0, 40), tc.Border);
        EXPECT_EQ(img.pixel(159, 79), tc.Border);
        if (QString::fromLatin1(tc.Style) == QLatin1String("Windows")) {
            // Under Windows the panel must draw exactly as it did before any style was applied.
            EXPECT_TRUE(img == designed);
        }
    }
    EXPECT_EQ(panel.contentsRect().top(), panel.HeaderHeight() + 1);
}

TEST_F(StyleAppliers, FlipPanelUnderAStyleAndUnderWindows)
{
    struct {
        const char *Style;
        bool NotWindows;
    } cases[] = {{"Carbon", true}, {"Iceberg Classico", true}, {"Windows", false}};
    TQZNxFlipPanel panel;
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.Style);
        const TStyleColors c = Colors(QString::fromLatin1(tc.Style));
        // The third argument tells whether the style is not Windows. If so, the header gets a
        // gradient, a 1 px border and a lightened hot end colour. Under Windows it gets a top
        // gradient and no border, and the hot end and hot border colours both equal the hot
        // colour.
        SetFlipPanelStyleColors(&panel, c, tc.NotWindows);
        EXPECT_EQ(panel.Color(), c[scFlipPanelColor]);
        EXPECT_EQ(panel.HeaderColor(), c[scFlipHeaderColor]);
        EXPECT_EQ(panel.HeaderColorTo(), c[scFlipHeaderColorTo]);
        EXPECT_EQ(panel.HeaderFont().Color(), c[scFlipHeaderFont]);
        EXPECT_EQ(panel.HeaderHotColor(), c[scFlipHeaderHotColor]);
        EXPECT_EQ(panel.ToggleTriangleColor(), c[scFlipTriangleColor]);
        EXPECT_EQ(panel.ToggleTriangleHotColor(), c[scFlipTriangleHotColor]);
        if (tc.NotWindows) {
            EXPECT_EQ(panel.HeaderStyle(), hsGradient);
            EXPECT_EQ(panel.BorderWidth(), 1);
            EXPECT_EQ(panel.BorderColor(), c[scFlipBorderColor]);
            EXPECT_EQ(panel.HeaderHotColorTo(),
                      LightenColor(c[scFlipHeaderHotColor], c.FlipHeaderHotLighten()));
            EXPECT_NE(panel.HeaderHotColorTo(), c[scFlipHeaderHotColor]); // darkened
            EXPECT_EQ(panel.HeaderHotBorderColor(), c[scFlipHeaderHotBorderColor]);
        } else {
            EXPECT_EQ(panel.HeaderStyle(), hsTopGradient);
            EXPECT_EQ(panel.BorderWidth(), 0);
            EXPECT_EQ(panel.HeaderHotColorTo(), c[scFlipHeaderHotColor]);
            EXPECT_EQ(panel.HeaderHotBorderColor(), c[scFlipHeaderHotColor]);
        }
    }
}

TEST_F(StyleAppliers, LinkLabelAndTrackBar)
{
    const TStyleColors c = Colors("Auric Mod");
    TQzpLinkLabel label;
    SetLinkLabelStyleColors(&label, c);
    EXPECT_EQ(label.FontNormal().Color(), c[scLinkNormal]);
    EXPECT_EQ(label.FontHot().Color(), c[scLinkHot]);
    EXPECT_EQ(label.FontDisabled().Color(), 0u); // entry 41 is black under every style
    EXPECT_EQ(label.FontVisitedNormal().Color(), c[scLinkVisitedNormal]);
    EXPECT_EQ(label.FontVisitedHot().Color(), c[scLinkVisitedHot]);

    TQZNxTrackBar6 bar;
    SetTrackBarStyleColors(&bar, c);
    // Each track bar colour is taken one to one from its palette entry.
    EXPECT_EQ(bar.ProgressColor(), c[scTrackProgress]);
    EXPECT_EQ(bar.TrackColor(), c[scTrackColor]);
    EXPECT_EQ(bar.TrackBorderColor(), c[scTrackBorder]);
    EXPECT_EQ(bar.ThumbColor(), c[scTrackThumb]);
    EXPECT_EQ(bar.ThumbBorderColor(), c[scTrackThumbBorder]);
    EXPECT_EQ(bar.ThumbHotColor(), c[scTrackThumbHot]);
    EXPECT_EQ(bar.ThumbHotBorderColor(), c[scTrackThumbHotBorder]);
    EXPECT_EQ(bar.TickMarkColor(), c[scTrackTickMark]);
    EXPECT_EQ(bar.SignsColor(), c[scTrackSigns]);
}
