// What a new user sees in each of the ten styles, read from the pixels the windows draw: the
// progress bar reads full and empty, unchecked boxes stand out from their cells, disabled
// controls look disabled and enabled ones enabled, the prober tree's rows read, and a switch
// to another style and back leaves the Metadata panel where it was.
#include "components/ComboBox.h"
#include "components/Memo.h"
#include "components/PngButton.h"
#include "components/TrackBar.h"
#include "engine/analysis/Analysis.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "tests/support/Media.h"
#include "tests/support/Pixels.h"
#include "tests/ui/StyleWindows.h"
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
#include <QStyleOption>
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

std::string Name(const QColor &c)
{
    return c.name().toStdString();
}

// Pictures to look at: KELVARA_RENDER_DIR=/some/folder.
void Save(const QImage &image, const QString &what, const char *style)
{
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        image.save(qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/' + what + u'-' +
                   QString::fromLatin1(style).remove(u' ') + QStringLiteral(".png"));
}

} // namespace

class StyleLooks : public TStyleWindows
{
  protected:
    // Every settings panel open, so each control is in sight.
    std::unique_ptr<TFormMain> Start(const QString &Style, const QByteArray &Settings = {})
    {
        return StartIn(Style, Settings, 900, true);
    }
};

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

// The status line in the colours a batch gives it (the window text for "Please wait...", the
// settings' colours of a file that converted and of one that failed) reads at 4.5:1 on the
// panel, and an abort's red stays red.
TEST_F(StyleLooks, TheProgressStatusReadsInEveryColourItTakes)
{
    TAppParams params;
    InitAppParams(params);
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        TFormProgress &progress = *form->FormProgress();
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        QLabel &status = *progress.lblStatus;
        QFont large = status.font();
        large.setPointSize(16); // strokes wide enough to read their colour from
        large.setBold(true);
        status.setFont(large);
        const struct {
            const char *Text;
            TColor Colour;
        } cases[] = {{"Please wait...", clWindowText},
                     {"Done", params.ColorOK},
                     {"Error", params.ColorError},
                     {"Aborted", params.ColorError}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Text);
            progress.SetStatusColor(c.Colour);
            progress.SetStatus(QLatin1String(c.Text));
            const QImage shot = InWindow(progress, status);
            Save(shot, QStringLiteral("status-%1").arg(QLatin1String(c.Text).left(4)), style);
            // The text begins at the label's left edge: its colour is the pixel that stands out
            // most from the ground most of the label shows.
            const QColor ground = GroundIn(shot, shot.rect());
            QColor text = ground;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < std::min(shot.width(), 200); ++x)
                    if (Contrast(shot.pixelColor(x, y), ground) > Contrast(text, ground))
                        text = shot.pixelColor(x, y);
            EXPECT_GE(Contrast(text, ground), 4.5) << Name(text) << " on " << Name(ground);
            if (c.Colour == params.ColorError) {
                EXPECT_GT(text.red(), text.green() + 40) << Name(text);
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

// An unchecked box on the settings panels: its edge against the panel beside it.
TEST_F(StyleLooks, TheCheckBoxesOnThePanelsStandOutFromThem)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        const struct {
            const char *Name;
            QCheckBox *Box;
        } boxes[] = {{"dates", form->chKeepDates},
                     {"lowpass", form->chAudioLowpass},
                     {"start", form->chTimeStart},
                     {"end", form->chTimeEnd}};
        for (const auto &b : boxes) {
            SCOPED_TRACE(b.Name);
            QCheckBox *box = b.Box;
            box->setChecked(false);
            const QImage shot = InWindow(*form, *box);
            Save(shot, QStringLiteral("box-%1").arg(QLatin1String(b.Name)), style);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect mark =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const int y = mark.center().y();
            const QColor ground = shot.pixelColor(mark.right() + 2, y);
            QColor edge = ground;
            for (int x = mark.left(); x <= mark.left() + 1; ++x)
                if (Contrast(shot.pixelColor(x, y), ground) > Contrast(edge, ground))
                    edge = shot.pixelColor(x, y);
            EXPECT_GE(Contrast(edge, ground), 3.0) << Name(edge) << " on " << Name(ground);
        }
    }
}

// The volume bar disabled: its signs, thumb and fill fade towards its ground (never brighter
// on a dark one), its signs 2:1 apart from the enabled ones and still seen on the ground.
TEST_F(StyleLooks, TheDisabledVolumeBarLooksDisabled)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        TQZNxTrackBar6 &bar = *form->tbAudioVolume;
        bar.setEnabled(true);
        const QImage on = InWindow(*form, bar);
        bar.setEnabled(false);
        const QImage off = InWindow(*form, bar);
        bar.setEnabled(true);
        Save(on, QStringLiteral("volume-on"), style);
        Save(off, QStringLiteral("volume-off"), style);
        const auto centre = [](const TRect &r) {
            return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        };
        const TRect thumb = bar.ThumbRect(), fill = bar.ProgressRect();
        const QColor groundOn = on.pixelColor(bar.width() / 2, 1),
                     groundOff = off.pixelColor(bar.width() / 2, 1);
        EXPECT_EQ(groundOn, groundOff);
        const struct {
            const char *Part;
            QPoint At;
        } parts[] = {{"minus", centre(bar.MinusRect())},
                     {"plus", centre(bar.PlusRect())},
                     {"thumb", centre(thumb)},
                     {"fill", QPoint((fill.Left + thumb.Left) / 2, centre(fill).y())}};
        for (const auto &p : parts) {
            SCOPED_TRACE(p.Part);
            const QColor a = on.pixelColor(p.At), b = off.pixelColor(p.At);
            EXPECT_LT(Contrast(b, groundOff), Contrast(a, groundOn))
                << Name(a) << " " << Name(b) << " on " << Name(groundOn);
            if (QLatin1String(p.Part) == QLatin1String("minus") ||
                QLatin1String(p.Part) == QLatin1String("plus")) {
                EXPECT_GE(Contrast(a, b), 2.0) << Name(a) << " " << Name(b);
                EXPECT_GE(Contrast(b, groundOff), 1.5) << Name(b) << " on " << Name(groundOff);
            }
        }
    }
}

// Every row of the prober tree, the streams' root among them, at 4.5:1 on its cell.
TEST_F(StyleLooks, RealTool_TheProberTreesRowsReadInEveryStyle)
{
    const QString media = sampleMedia(Sample::Mp4H264Aac);
    ASSERT_FALSE(media.isEmpty());
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        TFormFileInfo &info = *form->FormFileInfo();
        TVideoFileInfo analysed;
        AnalyzeWithFFmpeg(media, GetFFmpegExe(AppParams), analysed);
        info.UpdateList(analysed, 1);
        info.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
        info.pc->setCurrentWidget(info.tsFFprobe);
        QTreeView &tree = *info.ngDetails;
        const QImage shot = Shot(*tree.viewport());
        Save(shot, QStringLiteral("probertree"), style);
        bool streams = false;
        for (QModelIndex i = tree.model()->index(0, 0); i.isValid(); i = tree.indexBelow(i)) {
            const QString text = i.data().toString();
            SCOPED_TRACE(text.toStdString());
            streams = streams || text.startsWith(QLatin1String("STREAMS ("));
            const QRect row = tree.visualRect(i).intersected(shot.rect());
            if (row.height() < 4)
                break;
            const QRect inside = row.adjusted(2, 1, -2, -1);
            const QColor ground = GroundIn(shot, inside);
            QImage area = shot.copy(inside);
            area.setPixelColor(0, 0, ground); // the corner is the cell's, not its frame's
            const QColor ink = TextColourIn(area, area.rect());
            EXPECT_GE(Contrast(ink, ground), 4.5) << Name(ink) << " on " << Name(ground);
        }
        EXPECT_TRUE(streams);
        info.hide();
    }
}

// Year, genre and track number stand where a fresh start in the style puts them after a
// switch to another style and back.
TEST_F(StyleLooks, ASwitchAndBackLeavesTheMetadataBlockInPlace)
{
    for (size_t s = 0; s < std::size(TenStyles); ++s) {
        const QString style = QLatin1String(TenStyles[s]);
        SCOPED_TRACE(style.toStdString());
        auto form = Start(style);
        const auto places = [&form] {
            QList<QRect> r;
            for (QWidget *w : std::initializer_list<QWidget *>{
                     form->cbTagYear, form->cbTagGenres, form->edTagTrackNo, form->edTagTrackNo2,
                     form->chTagAutoNumbering, static_cast<QWidget *>(form->meTagComment)})
                r << QRect(w->mapTo(form->fpTag, QPoint(0, 0)), w->size());
            return r;
        };
        const QList<QRect> fresh = places();
        for (const QString other : {QLatin1String(TenStyles[(s + 1) % std::size(TenStyles)]),
                                    QLatin1String(s == 0 ? "Carbon" : "Windows")}) {
            SCOPED_TRACE(other.toStdString());
            PickStyle(*form, other);
            PickStyle(*form, style);
            EXPECT_EQ(places(), fresh);
        }
    }
}

// The tags' Paste button disabled keeps its glyph's shape: the glyph's ink and its lighter
// fills stay apart instead of one grey blob, and the ink reads apart from the enabled look.
TEST_F(StyleLooks, TheDisabledPasteButtonKeepsItsGlyphsShape)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        form->cbTagSettings->setCurrentIndex(1);
        TQzpPngButton &paste = *form->btnTagPaste;
        form->actTagPaste->setEnabled(true);
        const QImage on = InWindow(*form, paste);
        form->actTagPaste->setEnabled(false);
        ASSERT_FALSE(paste.isEnabled());
        const QImage off = InWindow(*form, paste);
        Save(on, QStringLiteral("paste-on"), style);
        Save(off, QStringLiteral("paste-off"), style);
        // The glyph's pixels as the enabled button shows them: its darkest third is the ink,
        // its lightest third the fills.
        const QPoint c(on.width() / 2, on.height() / 2);
        const QRect glyph(c.x() - 8, c.y() - 8, 16, 16);
        const QColor face = on.pixelColor(3, on.height() / 2);
        QList<QPoint> points;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x)
                if (Contrast(on.pixelColor(x, y), face) > 1.3)
                    points << QPoint(x, y);
        ASSERT_GT(points.size(), 20);
        std::sort(points.begin(), points.end(), [&on](const QPoint &a, const QPoint &b) {
            return qGray(on.pixel(a)) < qGray(on.pixel(b));
        });
        const auto mean = [&off](const QList<QPoint> &part) {
            long r = 0, g = 0, b = 0;
            for (const QPoint &p : part) {
                const QColor q = off.pixelColor(p);
                r += q.red();
                g += q.green();
                b += q.blue();
            }
            const long n = std::max<long>(1, part.size());
            return QColor(int(r / n), int(g / n), int(b / n));
        };
        const qsizetype third = points.size() / 3;
        const QColor ink = mean(points.mid(0, third)), fill = mean(points.mid(2 * third));
        EXPECT_GE(Contrast(ink, fill), 1.3) << Name(ink) << " " << Name(fill);
        // And it looks fainter than the enabled glyph: its strongest pixel stands well below
        // the enabled one's against each face.
        const QColor offFace = off.pixelColor(3, off.height() / 2);
        double strongestOn = 1.0, strongestOff = 1.0;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x) {
                strongestOn = std::max(strongestOn, Contrast(on.pixelColor(x, y), face));
                strongestOff = std::max(strongestOff, Contrast(off.pixelColor(x, y), offFace));
            }
        EXPECT_LE(strongestOff, 0.75 * strongestOn) << strongestOff << " vs " << strongestOn;
    }
}

// A button's focus ring stands 3:1 apart from its focused face: the ring of its own colour, or
// the dotted one in the caption's.
TEST_F(StyleLooks, TheButtonsFocusRingIsSeenOnItsFace)
{
    const auto face = [](const TQzpItemStateParams &s) {
        if (!s.GradientEnabled())
            return ToQColor(s.Color());
        int r = 0, g = 0, b = 0;
        for (const TColor c : {s.UpperGradient().ColorFrom(), s.UpperGradient().ColorTo(),
                               s.BottomGradient().ColorFrom(), s.BottomGradient().ColorTo()}) {
            r += ToQColor(c).red();
            g += ToQColor(c).green();
            b += ToQColor(c).blue();
        }
        return QColor(r / 4, g / 4, b / 4);
    };
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        for (TQzpPngButton *button :
             {form->FormProgress()->btnAbort, form->FormOptions()->btnOK, form->btnTagCopy}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const TQzpButtonAppearance &a = button->Appearance();
            const QColor ring = a.FocusRect().FocusType() == frtCustom
                                    ? ToQColor(a.FocusRect().Pen().Color())
                                    : ToQColor(a.Focused().Font().Color());
            const QColor on = face(a.Focused());
            EXPECT_GE(Contrast(ring, on), 3.0) << Name(ring) << " on " << Name(on);
            // Without the dotted ring the focused face's border is what shows the focus: it
            // stands apart from every shade of that face.
            if (a.FocusRect().FocusType() != frtNone || button == form->btnTagCopy)
                continue;
            const TQzpItemStateParams &f = a.Focused();
            const QColor border = ToQColor(f.Border().Color());
            for (const TColor shade :
                 {f.UpperGradient().ColorFrom(), f.UpperGradient().ColorTo(),
                  f.BottomGradient().ColorFrom(), f.BottomGradient().ColorTo(), f.Color()}) {
                if (!f.GradientEnabled() && shade != f.Color())
                    continue;
                EXPECT_GE(Contrast(border, ToQColor(shade)), 3.0)
                    << Name(border) << " on " << Name(ToQColor(shade));
            }
        }
    }
}

// The buttons of the progress and options windows enabled: the caption reads at 4.5:1 on the
// face and stands 2:1 apart from the style's disabled text and from the button's own disabled
// look, so an enabled button never reads as a disabled one.
TEST_F(StyleLooks, EnabledButtonsReadAsEnabled)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        const QColor disabledText = form->palette().color(QPalette::Disabled, QPalette::ButtonText);
        TFormOptions &options = *form->FormOptions();
        TFormProgress &progress = *form->FormProgress();
        options.show();
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        const struct {
            const char *Name;
            TQzpPngButton *Button;
        } buttons[] = {{"abort", progress.btnAbort},
                       {"shortcut", options.btnCreateShortcutOnDesktop},
                       {"ok", options.btnOK}};
        for (const auto &b : buttons) {
            SCOPED_TRACE(b.Name);
            TQzpPngButton &button = *b.Button;
            // Captions of 8 points are too thin to read their colours from.
            for (TQzpItemStateParams *s :
                 {&button.Appearance().Normal(), &button.Appearance().Disabled()})
                s->Font().SetSize(14);
            QFont large = button.font();
            large.setPointSize(14);
            large.setBold(true);
            button.setFont(large);
            button.setText(QStringLiteral("HHHH"));
            button.setFixedSize(120, 34);
            ASSERT_TRUE(button.isEnabled());
            const QImage on = Shot(button);
            button.setEnabled(false);
            const QImage off = Shot(button);
            button.setEnabled(true);
            Save(on, QStringLiteral("button-%1-on").arg(QLatin1String(b.Name)), style);
            Save(off, QStringLiteral("button-%1-off").arg(QLatin1String(b.Name)), style);
            const QRect inside(30, 8, 60, 18);
            const QColor faceOn = on.pixelColor(inside.topLeft());
            const QColor captionOn = TextColourIn(on, inside),
                         captionOff = TextColourIn(off, inside);
            EXPECT_GE(Contrast(captionOn, faceOn), 4.5)
                << Name(captionOn) << " on " << Name(faceOn);
            EXPECT_GE(Contrast(captionOn, disabledText), 2.0)
                << Name(captionOn) << " " << Name(disabledText);
            EXPECT_GE(Contrast(captionOn, captionOff), 2.0)
                << Name(captionOn) << " " << Name(captionOff);
        }
        options.hide();
        progress.hide();
    }
}
