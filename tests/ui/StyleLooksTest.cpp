// What a new user sees in each of the ten styles, read from the pixels the windows draw: the
// progress bar reads full and empty, unchecked boxes stand out from their cells, disabled
// controls look disabled and enabled ones enabled, the prober tree's rows read, and a switch
// to another style and back leaves the Metadata panel where it was.
#include "components/ComboBox.h"
#include "components/Memo.h"
#include "components/PngButton.h"
#include "components/TrackBar.h"
#include "engine/Analysis.h"
#include "engine/ToolPaths.h"
#include "engine/Types.h"
#include "tests/support/Media.h"
#include "tests/support/Pixels.h"
#include "ui/FileGrid.h"
#include "ui/FileGridColumns.h"
#include "ui/FileInfo.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/Progress.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

const char *const TenStyles[] = {
    "Windows",          "Auric Mod", "Carbon", "Charcoal Dark Slate Mod", "Cobalt XEMedia",
    "Iceberg Classico", "Luna Mod",  "Silver", "Slate Classico Mod",      "TabletDark"};

std::string Name(const QColor &c)
{
    return c.name().toStdString();
}

QImage Shot(QWidget &w)
{
    QApplication::processEvents();
    return w.grab().toImage();
}

// Pictures to look at: KELVARA_RENDER_DIR=/some/folder.
void Save(const QImage &image, const QString &what, const char *style)
{
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        image.save(qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/' + what + u'-' +
                   QString::fromLatin1(style).remove(u' ') + QStringLiteral(".png"));
}

class StyleLooks : public ::testing::Test
{
  protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QDir source(QStringLiteral(KELVARA_SOURCE_DIR "/app/styles"));
        QDir().mkpath(dir.filePath(QStringLiteral("styles")));
        for (const QString &name : source.entryList({QStringLiteral("*.vsf")}, QDir::Files))
            ASSERT_TRUE(
                QFile::copy(source.filePath(name), dir.filePath(QStringLiteral("styles/") + name)));
    }
    void TearDown() override { TStyleManager::Instance().Reset(); }

    // A start in the settings' style, the main window shown with three rows (the last one
    // unchecked, the second selected) and every settings panel open.
    std::unique_ptr<TFormMain> Start(const QString &Style, const QByteArray &Settings = {})
    {
        TStyleManager::Instance().Reset();
        QFile ini(dir.filePath(QStringLiteral("Kelvara.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[MAIN]\r\nStyleName=" + Style.toUtf8() + "\r\n" + Settings);
        ini.close();
        auto form = std::make_unique<TFormMain>(dir.path());
        form->CreateSecondaryForms();
        QVector<TFileRow> rows;
        for (int i = 0; i < 3; ++i) {
            TFileRow r;
            r.Directory = QStringLiteral("/home/user/Music");
            r.FileName = QStringLiteral("%1 - a concert recording.mkv").arg(i + 1);
            r.FullFileName = r.Directory + u'/' + r.FileName;
            r.Active = i != 2;
            rows << r;
        }
        form->Grid()->Model().AppendRows(rows);
        form->ng->selectRow(1);
        for (TQZNxFlipPanel *p :
             {form->fpOutput, form->fpProfile, form->fpAudio, form->fpAdditional, form->fpTag})
            p->SetExpanded(true);
        form->resize(1024, 900);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        return form;
    }
};

// The control as the window shows it, on the ground its parents paint, scrolled into view.
QImage InWindow(QWidget &form, QWidget &w)
{
    for (QWidget *p = w.parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p))
            scroll->ensureWidgetVisible(&w, 0, 0);
    QApplication::processEvents();
    return form.grab(QRect(w.mapTo(&form, QPoint(0, 0)), w.size())).toImage();
}

// A switch as the user makes it: the style picked in the options window's list.
void PickStyle(TFormMain &Form, const QString &Style)
{
    QComboBox *list = Form.FormOptions()->cbVisualStyles;
    const int index = list->findText(Style);
    ASSERT_GE(index, 0) << Style.toStdString();
    list->setCurrentIndex(index);
    QApplication::processEvents();
}

} // namespace

// The fill against the track at 3:1 in every row of its gradient and at each of its three
// levels, and the percentage at 4.5:1 on the track (at 0 % and while the fill is short of it)
// and on the fill (once the fill runs under it).
TEST_F(StyleLooks, TheProgressBarReadsFullAndEmptyAndItsPercentageReadsOnBoth)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        TFormProgress &progress = *form->FormProgress();
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        TProgressLevelBar &bar = *progress.pbFile;
        const int w = bar.width(), h = bar.height();
        ASSERT_GE(w, 300);
        const QRect text(w / 2 - 24, 2, 48, h - 4);
        const struct {
            int Position;
            bool TextOnFill;
        } cases[] = {{0, false}, {40, false}, {69, true}, {85, true}, {99, true}, {100, true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Position);
            bar.SetPosition(c.Position);
            const QImage shot = Shot(bar);
            Save(shot, QStringLiteral("progress%1").arg(c.Position), style);
            const QColor percent = TextColourIn(shot, text);
            for (int y = 2; y < h - 2; ++y) {
                SCOPED_TRACE(y);
                const QColor fill = shot.pixelColor(3, y), track = shot.pixelColor(w - 4, y);
                if (c.Position > 0 && c.Position < 100) {
                    EXPECT_GE(Contrast(fill, track), 3.0) << Name(fill) << " " << Name(track);
                }
                const QColor under = c.TextOnFill ? fill : track;
                EXPECT_GE(Contrast(percent, under), 4.5) << Name(percent) << " " << Name(under);
            }
        }
        progress.hide();
    }
}

// The edge of an unchecked row's box against its cell, and of a checked row's.
TEST_F(StyleLooks, TheGridsCheckBoxesStandOutFromTheirCells)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        QTableView &view = *form->ng;
        const QImage shot = Shot(*view.viewport());
        Save(shot.copy(0, 0, 300, 80), QStringLiteral("gridboxes"), style);
        for (const int row : {2, 0}) {
            SCOPED_TRACE(row);
            const QRect cell = view.visualRect(view.model()->index(row, colActive));
            const int y = cell.center().y();
            const QColor ground = shot.pixelColor(cell.left() + 2, y);
            int x = cell.left() + 2;
            while (x < cell.right() && shot.pixelColor(x, y) == ground)
                ++x;
            ASSERT_LT(x, cell.right()) << "no box";
            QColor edge = shot.pixelColor(x, y);
            if (Contrast(shot.pixelColor(x + 1, y), ground) > Contrast(edge, ground))
                edge = shot.pixelColor(x + 1, y);
            EXPECT_GE(Contrast(edge, ground), 3.0) << Name(edge) << " on " << Name(ground);
        }
    }
}
