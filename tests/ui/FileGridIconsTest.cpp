/*
 * Tests the main window's file grid through its icons, its drop handling and its Tab order. A
 * temporary icon theme holding one solid-coloured video picture lets a theme icon be told apart
 * from the program's own glyphs in both the icon list and the screen. The fixture saves AppParams
 * and resets Closing around each test. Rows come from generated media added through the grid's
 * adder, then are checked by the model's icon indices and by a grab of the rendered view.
 */
#include "ui/FileGridIcons.h"

#include "engine/CloseGuard.h"
#include "engine/Types.h"
#include "tests/support/Media.h"
#include "ui/FileGrid.h"
#include "ui/Glyphs.h"
#include "ui/Main.h"
#include "ui/SettingsColumn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// The colour the theme's picture is filled with, easy to find among a rendered cell's pixels.
const QColor ThemeVideo(255, 0, 255);

// An icon theme of the test's own with one picture, the generic video icon, so the theme's
// path and the fallback are both met.
class TTestTheme
{
  public:
    // The current theme settings are recorded so the destructor can put them back for later tests
    // in the same process.
    TTestTheme()
        : FOldName(QIcon::themeName()), FOldPaths(QIcon::themeSearchPaths()),
          FOldFallback(QIcon::fallbackThemeName())
    {
        // index.theme declares the one fixed 16-pixel MimeTypes directory where the picture is
        // saved.
        QDir(FDir.path()).mkpath("KelvaraTest/16x16/mimetypes");
        QFile index(FDir.filePath("KelvaraTest/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=KelvaraTest\nDirectories=16x16/mimetypes\n\n"
                        "[16x16/mimetypes]\nSize=16\nType=Fixed\nContext=MimeTypes\n");
        index.close();
        QImage video(16, 16, QImage::Format_ARGB32);
        video.fill(ThemeVideo);
        video.save(FDir.filePath("KelvaraTest/16x16/mimetypes/video-x-generic.png"));
        QIcon::setThemeSearchPaths({FDir.path()});
        // Made both the current and the fallback theme so the generic video name resolves to the
        // test picture.
        QIcon::setFallbackThemeName("KelvaraTest");
        QIcon::setThemeName("KelvaraTest");
    }
    ~TTestTheme()
    {
        QIcon::setThemeSearchPaths(FOldPaths);
        QIcon::setFallbackThemeName(FOldFallback);
        QIcon::setThemeName(FOldName);
    }

  private:
    QTemporaryDir FDir;
    QString FOldName;
    QStringList FOldPaths;
    QString FOldFallback;
};

// Both sides are compared at 16 by 16, device ratio 1 and one pixel format, so differing internal
// formats cannot make equal pictures unequal.
bool SameImage(const QIcon &icon, const QImage &image)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32) ==
           image.convertToFormat(QImage::Format_ARGB32);
}

// Pixels of the cell that are not the cell's background.
int InkedPixels(const QImage &shot, const QRect &cell)
{
    // The background is sampled just inside the cell's corner; the two-pixel margin keeps grid
    // lines and borders out of the count.
    const QRgb back = shot.pixel(cell.left() + 1, cell.top() + 1);
    int inked = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            inked += shot.pixel(x, y) != back;
    return inked;
}

class FileGridIcons : public ::testing::Test
{
  protected:
    void SetUp() override { saved = AppParams; }
    void TearDown() override
    {
        AppParams = saved;
        // Closing is process-wide and may be left set by a test, so it is reset for the next one.
        Closing = false;
    }
    QTemporaryDir dir;
    TAppParams saved;
};

TEST_F(FileGridIcons, EveryRowOfTheWindowShowsItsIconRealTool)
{
    TTestTheme theme;
    const QString mkv = kelvara::test::sampleMedia(kelvara::test::Sample::MkvChapters);
    ASSERT_FALSE(mkv.isEmpty());
    const QString webm = dir.filePath("a.webm");
    const QString wav = dir.filePath("c.wav"); // audio: the test theme has no picture for it
    ASSERT_TRUE(kelvara::test::makeMedia(webm, 1, {"-c:a", "libopus"}));
    ASSERT_TRUE(kelvara::test::makeMedia(wav, 1, {"-c:a", "pcm_s16le"}));

    TFormMain form(dir.path());
    AppParams.SplitChapters = true;
    AppParams.FileAnalysis = faFull;
    AppParams.AcceptAllMediaFiles = true;
    TFileGrid &grid = *form.Grid();
    // With SplitChapters and full analysis the mkv adds its file row, its split row and three
    // chapter rows.
    grid.Adder().AddFiles({webm, mkv, wav});
    ASSERT_EQ(grid.Model().RowCount(), 6); // the file, the split file and its three chapters

    const TFileGridIcons &icons = form.GridIcons();
    ASSERT_GE(icons.ChapterIconIndex, 0);
    EXPECT_TRUE(
        SameImage(icons.ilIcons.Icon(icons.ChapterIconIndex), ProgramGlyph(TGlyphKind::Chapter)));
    for (int r = 0; r < 6; ++r) {
        const TFileRow &row = grid.Model().Row(r);
        EXPECT_GE(row.Icon, 0) << r;
        // Chapter rows, those with FileType 1, and only they use the chapter glyph's index.
        EXPECT_EQ(row.Icon == icons.ChapterIconIndex, row.FileType == 1) << r;
    }
    const auto iconOf = [&](int r) { return icons.ilIcons.Icon(grid.Model().Row(r).Icon); };
    // The webm's row and the mkv's first row show the theme's video picture; row 5, the wav, has
    // no theme picture and gets the program's generic glyph.
    EXPECT_EQ(iconOf(0).pixmap(QSize(16, 16), 1.0).toImage().pixelColor(8, 8), ThemeVideo);
    EXPECT_EQ(iconOf(1).pixmap(QSize(16, 16), 1.0).toImage().pixelColor(8, 8), ThemeVideo);
    EXPECT_TRUE(SameImage(iconOf(5), ProgramGlyph(TGlyphKind::FileGeneric)));

    // The icon cells paint their pictures.
    form.resize(1024, 722);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView *view = grid.ng();
    const QImage shot = view->viewport()->grab().toImage();
    for (int r = 0; r < 6; ++r) {
        const QRect cell = view->visualRect(grid.Model().index(r, colIcon));
        ASSERT_TRUE(cell.isValid()) << r;
        // More than 30 non-background pixels means a picture was painted, not an empty cell.
        EXPECT_GT(InkedPixels(shot, cell), 30) << r;
    }
    const QRect first = view->visualRect(grid.Model().index(0, colIcon));
    EXPECT_EQ(shot.pixelColor(first.center()), ThemeVideo);
    // When the variable is set, a picture of the window is saved there for inspection.
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        form.grab().save(qEnvironmentVariable("KELVARA_RENDER_DIR") + "/grid-icons.png");
}

TEST_F(FileGridIcons, ADropIsAddedOnceAfterItIsAnswered)
{
    const QString webm = dir.filePath("a.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(webm, 1, {"-c:a", "libopus"}));
    TFormMain form(dir.path());
    TFileGridModel &model = form.Grid()->Model();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(webm)});
    // The drop is accepted at once while the adding waits for the event loop.
    ASSERT_TRUE(model.dropMimeData(&mime, Qt::CopyAction, -1, -1, {}));
    EXPECT_EQ(model.RowCount(), 0); // nothing is analysed inside the drop
    QCoreApplication::processEvents();
    EXPECT_EQ(model.RowCount(), 1);
}

TEST_F(FileGridIcons, TabLeavesTheGridForTheSettingsColumn)
{
    TFormMain form(dir.path());
    TFileGridModel &model = form.Grid()->Model();
    // Bare rows without media are enough for focus and navigation.
    QVector<TFileRow> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[i].Directory = "/m";
        rows[i].FileName = QStringLiteral("%1.webm").arg(i);
        rows[i].FullFileName = "/m/" + rows[i].FileName;
    }
    model.AppendRows(rows);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView *view = form.Grid()->ng();
    view->setFocus();
    view->setCurrentIndex(model.index(0, colFileName));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1); // arrows move in the grid
    EXPECT_TRUE(view->hasFocus());

    // Tab leaves the grid for a control of the settings column; Shift+Tab returns to the grid with
    // the current row unchanged.
    QTest::keyClick(view, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, view);
    EXPECT_TRUE(form.SettingsColumn()->isAncestorOf(next)) << next->objectName().toStdString();
    QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->currentIndex().row(), 1);
}

} // namespace
