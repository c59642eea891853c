// The visual styles in every window and state: the pairs that carry text read in the active,
// unfocused and disabled states, disabled items look disabled, and a switch to a style gives
// the pixels of a fresh start in it.
#include "components/PngButton.h"
#include "components/TrackBar.h"
#include "engine/Types.h"
#include "tests/support/Pixels.h"
#include "tests/ui/StyleWindows.h"
#include "ui/CmdLine.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/StyleAppliers.h"
#include "ui/StyleManager.h"
#include "ui/ToolsInfo.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

QColor Q(TColor c)
{
    return ToQColor(c);
}

// The prober tree with a root and a child, drawn: the colour of its branch strip beside the
// child and of its empty part below.
std::pair<QColor, QColor> ProberTreeBackground(TFormFileInfo &Info)
{
    auto *root = new QStandardItem(QStringLiteral("STREAMS (1)"));
    root->appendRow(
        {new QStandardItem(QStringLiteral("Stream 1 - audio - vorbis")), new QStandardItem()});
    Info.ngDetailsModel->appendRow({root, new QStandardItem()});
    Info.ngDetails->expandAll();
    Info.ngDetails->resize(300, 120);
    QApplication::processEvents();
    const QImage tree = Info.ngDetails->viewport()->grab().toImage();
    const QRect child = Info.ngDetails->visualRect(Info.ngDetailsModel->index(0, 0, root->index()));
    return {tree.pixelColor(1, child.center().y()), tree.pixelColor(1, tree.height() - 2)};
}

class StyleStates : public TStyleWindows
{
  protected:
    std::unique_ptr<TFormMain> Start(const QString &Style)
    {
        return StartIn(Style, {}, 722, false);
    }
};

void SaveRender(QWidget &w, const QString &name)
{
    if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        Shot(w).save(qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/' + name + ".png");
}

TEST_F(StyleStates, TextReadsAndDisabledItemsLookDisabledInEveryWindow)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        ASSERT_EQ(TStyleManager::Instance().ActiveStyleName(), QLatin1String(style));
        QApplication::processEvents();

        // The standard controls of every window, in each state.
        QList<QWidget *> windows = form->SecondaryForms();
        windows.prepend(form.get());
        for (QWidget *w : windows) {
            SCOPED_TRACE(w->objectName().toStdString());
            const QPalette p = w->palette();
            // Disabled texts are exempt (they keep 2:1, tested below); a selection is not.
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (const auto &[text, back] :
                     {std::pair{QPalette::WindowText, QPalette::Window},
                      std::pair{QPalette::Text, QPalette::Base},
                      std::pair{QPalette::ButtonText, QPalette::Button},
                      std::pair{QPalette::HighlightedText, QPalette::Highlight}})
                    if (group != QPalette::Disabled || text == QPalette::HighlightedText) {
                        EXPECT_GE(Contrast(p.color(group, text), p.color(group, back)), 4.5)
                            << style << " " << w->objectName().toStdString() << " group " << group
                            << " role " << text;
                    }
            // On the style's backgrounds (the command-line and About windows keep their own),
            // a disabled text is not the enabled one.
            for (const auto &[text, back] : {std::pair{QPalette::WindowText, QPalette::Window},
                                             std::pair{QPalette::Text, QPalette::Base},
                                             std::pair{QPalette::ButtonText, QPalette::Button}}) {
                if (p.color(back) == QApplication::palette().color(back)) {
                    EXPECT_NE(p.color(QPalette::Disabled, text), p.color(QPalette::Active, text));
                }
            }
        }

        // The program-drawn texts of the palette table.
        const TStyleColors c = GetStyleColors(QLatin1String(style), VisualStyleColors);
        const std::pair<TStyleColorIndex, TStyleColorIndex> pairs[] = {
            {scGridHeaderFont, scGridHeader},
            {scGridFont, scGridBackground},
            {scGridFont, scGridCell},
            {scGridHighlightedText, scGridSelection},
            {scFlipHeaderFont, scFlipHeaderColor},
            {scFlipHeaderFont, scFlipHeaderColorTo},
            {scProgressPercentFont, scProgressBackground}};
        if (QLatin1String(style) != QLatin1String("Windows")) { // no designed percentage colour
            for (const auto &[text, back] : pairs)
                EXPECT_GE(Contrast(Q(c[text]), Q(c[back])), 4.5) << text << " on " << back;
        }
        // The selected row with the focus elsewhere, in the file grid and a table view.
        const TGridPalette &grid = form->Grid()->Palette();
        EXPECT_GE(Contrast(Q(grid.SelectionText), Q(grid.Selection)), 4.5);
        EXPECT_GE(Contrast(Q(grid.InactiveSelectionText), Q(grid.InactiveSelection)), 4.5);
        form->ng->clearFocus();
        const QImage rows = Shot(*form->ng->viewport());
        const QRect selected = form->ng->visualRect(form->ng->model()->index(1, colFileName));
        EXPECT_GE(Contrast(TextColourIn(rows, selected, 1),
                           rows.pixelColor(selected.topLeft() + QPoint(1, 1))),
                  3.0);
        const QPalette ng = form->ng->palette();
        EXPECT_GE(Contrast(ng.color(QPalette::Inactive, QPalette::HighlightedText),
                           ng.color(QPalette::Inactive, QPalette::Highlight)),
                  4.5);

        // The command-line memo: its dark text on its cream, whatever the style.
        const QPalette memo = form->FormCmdLine()->me->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(memo.color(group, QPalette::Base), QColor(253, 250, 225));
            EXPECT_GE(
                Contrast(memo.color(group, QPalette::Text), memo.color(group, QPalette::Base)),
                4.5);
        }

        // The prober tree: its branch strip in the grid's background like the rest.
        TFormFileInfo &info = *form->FormFileInfo();
        const auto [strip, below] = ProberTreeBackground(info);
        EXPECT_EQ(strip, Q(c[scGridBackground]));
        EXPECT_EQ(below, Q(c[scGridBackground]));

        const QString name = QString::fromLatin1(style).remove(u' ');
        const bool render = QLatin1String(style) == QLatin1String("Carbon") ||
                            QLatin1String(style) == QLatin1String("TabletDark") ||
                            QLatin1String(style) == QLatin1String("Iceberg Classico");
        if (render)
            SaveRender(*form, QStringLiteral("main-") + name); // the selection without focus

        // A disabled action's text differs from an enabled one's, on the toolbar and in a menu.
        form->Grid()->Model().Clear();
        QApplication::processEvents();
        ASSERT_FALSE(form->actConvert->isEnabled()); // no row checked
        ASSERT_TRUE(form->actAddFiles->isEnabled());
        const QImage bar = Shot(*form->tbMain);
        const auto area = [&](const QWidget *button) {
            return QRect(button->mapTo(form->tbMain, QPoint(0, 0)), button->size());
        };
        const QColor enabled = TextColourIn(bar, area(form->btnAdd), 1);
        const QColor disabled = TextColourIn(bar, area(form->btnConvert), 1);
        EXPECT_NE(enabled, disabled);
        // Legible, as disabled texts are: 2:1 on the bar.
        EXPECT_GE(
            Contrast(disabled, bar.pixelColor(area(form->btnConvert).topLeft() + QPoint(1, 1))),
            2.0);
        // A styled toolbar's separator is one thin line, not a bar.
        for (QAction *a : form->tbMain->actions()) {
            if (!a->isSeparator() || QLatin1String(style) == QLatin1String("Windows"))
                continue;
            const QRect room = form->tbMain->actionGeometry(a);
            const QColor face = bar.pixelColor(room.right(), room.center().y());
            int lines = 0;
            for (int x = room.left(); x <= room.right(); ++x)
                lines += bar.pixelColor(x, room.center().y()) != face;
            EXPECT_EQ(lines, 1) << room.width();
            break;
        }
        QMenu *menu = form->mnuFileList;
        QAction *on = nullptr, *off = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->menu())
                continue;
            QAction *&first = a->isEnabled() ? on : off;
            if (!first)
                first = a;
        }
        ASSERT_TRUE(on && off);
        menu->ensurePolished();
        menu->adjustSize();
        const QImage menuImage = Shot(*menu);
        EXPECT_NE(TextColourIn(menuImage, menu->actionGeometry(on), 1),
                  TextColourIn(menuImage, menu->actionGeometry(off), 1));

        if (render) {
            SaveRender(*form, QStringLiteral("toolbar-") + name);
            SaveRender(*menu, QStringLiteral("menu-") + name);
            form->FormOptions()->show();
            SaveRender(*form->FormOptions(), QStringLiteral("options-") + name);
            form->FormOptions()->hide();
            info.resize(700, 500);
            info.pc->setCurrentWidget(info.tsFFprobe);
            SaveRender(info, QStringLiteral("fileinfo-") + name);
            TFormCmdLine &cmd = *form->FormCmdLine();
            cmd.SetMemoText(QStringLiteral("/usr/bin/ffmpeg"),
                            QStringLiteral("-i \"/home/user/Music/1 - a concert recording.mkv\" "
                                           "-vn -c:a libmp3lame -b:a 192k"),
                            QStringLiteral("/home/user/Music/1 - a concert recording.mp3"));
            SaveRender(cmd, QStringLiteral("cmdline-") + name);
        }
    }
}

// The main window and every secondary window, each as it is drawn.
QList<QImage> Shots(TFormMain &Form)
{
    QList<QImage> shots{Shot(Form)};
    for (QWidget *w : Form.SecondaryForms())
        shots << Shot(*w);
    return shots;
}

TEST_F(StyleStates, ASwitchGivesThePixelsOfAFreshStart)
{
    QList<QImage> freshWindows;
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        QList<QImage> fresh, switched;
        {
            auto form = Start(QLatin1String(style));
            fresh = Shots(*form);
        }
        {
            auto form = Start(QStringLiteral("Carbon"));
            PickStyle(*form, QLatin1String(style));
            switched = Shots(*form);
            // The file information window follows the switch: no strip of the old colours.
            const TColor base =
                GetStyleColors(QLatin1String(style), VisualStyleColors)[scGridBackground];
            const auto [strip, below] = ProberTreeBackground(*form->FormFileInfo());
            EXPECT_EQ(strip, Q(base));
            EXPECT_EQ(below, Q(base));
        }
        ASSERT_EQ(fresh.size(), switched.size());
        for (int i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(fresh[i] == switched[i]) << "window " << i; // 0 the main window
        if (QLatin1String(style) == QLatin1String("Windows"))
            freshWindows = fresh;
    }
    // Back to Windows after every other style gives the designed look.
    auto form = Start(QStringLiteral("Windows"));
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        PickStyle(*form, QLatin1String(style));
        PickStyle(*form, QStringLiteral("Windows"));
        const QList<QImage> back = Shots(*form);
        for (int i = 0; i < back.size(); ++i)
            EXPECT_TRUE(back[i] == freshWindows[i]) << "window " << i;
    }
}

TEST_F(StyleStates, DisabledLooksDisabledAndReadOnlyLooksReadOnlyInEveryStyle)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        const QPalette p = form->palette();
        for (const auto &[text, back] : {std::pair{QPalette::WindowText, QPalette::Window},
                                         std::pair{QPalette::Text, QPalette::Base},
                                         std::pair{QPalette::ButtonText, QPalette::Button}}) {
            SCOPED_TRACE(text);
            const QColor disabled = p.color(QPalette::Disabled, text);
            EXPECT_GE(Contrast(disabled, p.color(QPalette::Active, text)), 2.0);
            EXPECT_GE(Contrast(disabled, p.color(QPalette::Disabled, back)), 2.0);
        }
        EXPECT_GE(Contrast(p.color(QPalette::Disabled, QPalette::Base),
                           p.color(QPalette::Active, QPalette::Base)),
                  1.1);

        // The fields and the browse button as drawn, disabled against enabled: the ground of a
        // field differs, the text of each stands apart.
        form->fpOutput->SetExpanded(true);
        form->fpAudio->SetExpanded(true);
        form->cbOutDir->setEditText(QStringLiteral("/home/user/Music/Converted"));
        // "..." in a small font is too thin to measure its colours.
        form->btnBrowseOutDir->setText(QStringLiteral("WWW"));
        QFont large = form->btnBrowseOutDir->font();
        large.setPointSize(11);
        large.setBold(true);
        form->btnBrowseOutDir->setFont(large);
        form->btnBrowseOutDir->Appearance().Disabled().Font().SetSize(11);
        form->btnBrowseOutDir->Appearance().Normal().Font().SetSize(11);
        form->btnBrowseOutDir->setFixedWidth(80);
        QApplication::processEvents();
        const struct {
            const char *Name;
            QWidget *Control;
        } controls[] = {
            {"lowpass", form->spedAudioLowpass},
            {"output folder", form->cbOutDir},
            {"browse", form->btnBrowseOutDir},
        };
        for (const auto &c : controls) {
            SCOPED_TRACE(c.Name);
            const bool was = c.Control->isEnabled();
            c.Control->setEnabled(true);
            const QImage on = Shot(*c.Control);
            c.Control->setEnabled(false);
            const QImage off = Shot(*c.Control);
            c.Control->setEnabled(was);
            const QRect inside = on.rect().adjusted(3, 3, -3, -3);
            // A button's caption fills its middle: its face shows left of the caption.
            const bool button = c.Control == form->btnBrowseOutDir;
            const QPoint face(4, on.height() / 2);
            const QColor groundOn = button ? on.pixelColor(face) : GroundIn(on, inside);
            const QColor groundOff = button ? off.pixelColor(face) : GroundIn(off, inside);
            // A field's ground clearly; a button's face as its style draws it disabled.
            if (button) {
                EXPECT_NE(groundOn, groundOff);
            } else {
                EXPECT_GE(Contrast(groundOn, groundOff), 1.1)
                    << groundOn.name().toStdString() << " " << groundOff.name().toStdString();
            }
            const QColor textOn = TextColourIn(on, inside, 1),
                         textOff = TextColourIn(off, inside, 1);
            EXPECT_GE(Contrast(textOn, textOff), 2.0)
                << textOn.name().toStdString() << " " << textOff.name().toStdString();
            EXPECT_GE(Contrast(textOff, groundOff), 2.0);
            if (QLatin1String(style) == QLatin1String("TabletDark") ||
                QLatin1String(style) == QLatin1String("Iceberg Classico")) {
                SaveRender(*c.Control, QStringLiteral("disabled-%1-%2")
                                           .arg(QString::fromLatin1(style).remove(u' '))
                                           .arg(QLatin1String(c.Name).left(6)));
            }
        }

        // A fixed list that takes no input shows the style's disabled ground, its text 2:1 on
        // it and apart from the enabled text; "LAME preset" is off unless its mode is chosen.
        for (const auto &[name, list] :
             {std::pair<const char *, QComboBox *>{"preset", form->cbPresets},
              {"format", form->cbOutputFormat}}) {
            SCOPED_TRACE(name);
            const bool was = list->isEnabled();
            list->setEnabled(true);
            const QImage on = Shot(*list);
            list->setEnabled(false);
            const QImage off = Shot(*list);
            list->setEnabled(was);
            const QRect inside = off.rect().adjusted(3, 3, -3, -3);
            const QColor ground = GroundIn(off, inside);
            EXPECT_EQ(ground, p.color(QPalette::Disabled, QPalette::Button))
                << ground.name().toStdString();
            const QColor textOn = TextColourIn(on, inside, 1),
                         textOff = TextColourIn(off, inside, 1);
            EXPECT_GE(Contrast(textOff, ground), 2.0) << textOff.name().toStdString();
            EXPECT_GE(Contrast(textOff, textOn), 2.0) << textOn.name().toStdString();
            SaveRender(*list,
                       QStringLiteral("disabled-list-%1-%2")
                           .arg(QString::fromLatin1(style).remove(u' '), QLatin1String(name)));
        }
        // Where the style draws the buttons, the folder-list button's glyph takes the colour of
        // the disabled "..." beside it while the button is off, not its own faded blue.
        if (PngButtonLookForStyle(QLatin1String(style)).isEmpty()) {
            TQzpPngButton *glyph = form->btnEditOutputDirList;
            const bool was = glyph->isEnabled();
            glyph->setEnabled(false);
            const QImage off = Shot(*glyph);
            glyph->setEnabled(was);
            const QColor drawn = TextColourIn(off, off.rect().adjusted(4, 4, -4, -4), 1);
            const QColor caption =
                form->btnBrowseOutDir->palette().color(QPalette::Disabled, QPalette::ButtonText);
            const auto hue = [](const QColor &c) {
                return std::max({c.red(), c.green(), c.blue()}) -
                       std::min({c.red(), c.green(), c.blue()});
            };
            EXPECT_LE(hue(drawn), hue(caption) + 6) << drawn.name().toStdString();
            EXPECT_GE(Contrast(drawn, off.pixelColor(4, off.height() / 2)), 2.0)
                << drawn.name().toStdString();
            SaveRender(*glyph,
                       QStringLiteral("disabled-glyph-") + QString::fromLatin1(style).remove(u' '));
        }

        form->fpTag->SetExpanded(true);
        form->cbTagSettings->setCurrentIndex(0); // copied from the source: the fields are off
        QApplication::processEvents();
        SaveRender(*form->fpTag,
                   QStringLiteral("metadata-off-") + QString::fromLatin1(style).remove(u' '));
        // The Metadata panel's own-coloured fields take the style's disabled ground too.
        const auto groundOf = [](QWidget *w) {
            const QImage shot = Shot(*w);
            return GroundIn(shot, shot.rect().adjusted(4, 4, -24, -4));
        };
        const QColor yearOff = groundOf(form->cbTagYear),
                     commentOff = groundOf(form->meTagComment->viewport());
        form->cbTagSettings->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_GE(Contrast(yearOff, groundOf(form->cbTagYear)), 1.1)
            << yearOff.name().toStdString();
        EXPECT_GE(Contrast(commentOff, groundOf(form->meTagComment->viewport())), 1.1)
            << commentOff.name().toStdString();
        form->cbTagSettings->setCurrentIndex(0);
        QApplication::processEvents();

        // The read-only reports against an editable field.
        form->cbTagSettings->setCurrentIndex(1); // custom metadata: the fields take input
        QApplication::processEvents();
        ASSERT_TRUE(form->edTagArtist->isEnabled());
        const QImage field = Shot(*form->edTagArtist);
        const QColor editable = GroundIn(field, field.rect().adjusted(3, 3, -3, -3));
        for (QPlainTextEdit *report :
             {form->FormToolsInfo()->me, form->FormFileInfo()->meMediaInfo}) {
            SCOPED_TRACE(report->objectName().toStdString());
            report->setPlainText(QStringLiteral("General\nFormat : WebM"));
            report->resize(300, 120);
            const QImage shown = Shot(*report->viewport());
            const QColor ground = GroundIn(shown, shown.rect());
            EXPECT_GE(Contrast(ground, editable), 1.1)
                << ground.name().toStdString() << " " << editable.name().toStdString();
            EXPECT_GE(Contrast(TextColourIn(shown, shown.rect(), 1), ground), 4.5);
            SaveRender(*report,
                       QStringLiteral("readonly-%1-%2")
                           .arg(QString::fromLatin1(style).remove(u' '), report->objectName()));
        }
    }
}

TEST_F(StyleStates, EveryControlMarksTheKeyboardFocusInEveryStyle)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        for (TQZNxFlipPanel *p :
             {form->fpOutput, form->fpProfile, form->fpAudio, form->fpAdditional, form->fpTag})
            p->SetExpanded(true);
        form->cbTagSettings->setCurrentIndex(1); // the metadata fields take input
        form->chTimeStart->setChecked(true);
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
        // Tab walks the window once round; each control, drawn with the focus and after Tab
        // took it on, shows a mark: a run of pixels that changed clearly in brightness or hue,
        // not a shade.
        const auto distance = [](const QColor &a, const QColor &b) {
            const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
            return std::sqrt(double(dr * dr + dg * dg + db * db));
        };
        const auto inWindow = [&](QWidget &w) { return InWindow(*form, w); };
        QStringList unmarked;
        QSet<QWidget *> seen;
        form->ng->setFocus(Qt::TabFocusReason);
        for (QWidget *w = QApplication::focusWidget(); w && !seen.contains(w);
             w = QApplication::focusWidget()) {
            seen.insert(w);
            const QImage focused = inWindow(*w);
            if ((w == form->cbProfileNew || w == form->tbAudioVolume) &&
                qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
                focused.save(qEnvironmentVariable("KELVARA_RENDER_DIR") +
                             QStringLiteral("/focused-%1-%2.png")
                                 .arg(QString::fromLatin1(style).remove(u' '))
                                 .arg(w == form->cbProfileNew ? "profile" : "volume"));
            QTest::keyClick(w, Qt::Key_Tab);
            const QImage after = inWindow(*w);
            // A line that stands out, or a large area (a selected row) that changes colour.
            int line = 0, area = 0;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x) {
                    const QColor a = focused.pixelColor(x, y), b = after.pixelColor(x, y);
                    line += Contrast(a, b) >= 1.4 || distance(a, b) >= 100;
                    area += distance(a, b) >= 40;
                }
            const int marked = line >= 12 || area >= 1000 ? 12 : line;
            if (marked < 12 && qEnvironmentVariableIsSet("KELVARA_RENDER_DIR")) {
                QImage pair(focused.width() * 2 + 4, focused.height(), QImage::Format_RGB32);
                pair.fill(Qt::magenta);
                QPainter painter(&pair);
                painter.drawImage(0, 0, focused);
                painter.drawImage(focused.width() + 4, 0, after);
                painter.end();
                pair.save(qEnvironmentVariable("KELVARA_RENDER_DIR") +
                          QStringLiteral("/focus-%1-%2.png")
                              .arg(QString::fromLatin1(style).remove(u' '))
                              .arg(seen.size()));
            }
            if (marked < 12)
                unmarked << QStringLiteral("%1 %2 (%3)")
                                .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                .arg(marked);
        }
        EXPECT_GT(seen.size(), 30);
        EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(QStringLiteral(", ")).toStdString();
    }
}

// A fixed list reached by the keyboard shows a mark that stands 3:1 apart from what it covers:
// the frame's colour change alone was about 1.6:1 in the light styles.
TEST_F(StyleStates, ListsMarkTheKeyboardFocusAtThreeToOneInEveryStyle)
{
    for (const char *style : TenStyles) {
        SCOPED_TRACE(style);
        auto form = Start(QLatin1String(style));
        for (TQZNxFlipPanel *p :
             {form->fpOutput, form->fpProfile, form->fpAudio, form->fpAdditional})
            p->SetExpanded(true);
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        const auto inWindow = [&](QWidget &w) { return InWindow(*form, w); };
        int lists = 0;
        for (QComboBox *list : form->findChildren<QComboBox *>()) {
            if (list->isEditable() || !list->isVisibleTo(form.get()) || !list->isEnabled() ||
                !(list->focusPolicy() & Qt::TabFocus))
                continue;
            SCOPED_TRACE(list->objectName().toStdString());
            ++lists;
            form->ng->setFocus(Qt::TabFocusReason);
            const QImage before = inWindow(*list);
            list->setFocus(Qt::TabFocusReason);
            form->setAttribute(Qt::WA_KeyboardFocusChange); // as a Tab press sets it
            const QImage focused = inWindow(*list);
            int marked = 0;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x)
                    marked += Contrast(before.pixelColor(x, y), focused.pixelColor(x, y)) >= 3.0;
            // A ring round the entry: a good part of its two long sides.
            EXPECT_GE(marked, list->width() / 2) << marked;
            if (list == form->cbOutputFormat)
                SaveRender(*list, QStringLiteral("focused-list-") +
                                      QString::fromLatin1(style).remove(u' '));
        }
        EXPECT_GE(lists, 8);
    }
}

} // namespace
