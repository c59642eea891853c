/*
 * Tests the main window's settings column: its flip panels, wheel handling, the metadata fields'
 * labels, Tab order, and keeping the focused control in view. Each test builds a TFormMain on a
 * temporary folder. SendWheel delivers a vertical wheel event to a widget's centre and reports
 * whether it was accepted, and ScrollAreaOf climbs the parents to the scroll area that holds a
 * control. TabChain lists the Tab-reachable widgets once round from a start widget, and ButtonOf
 * finds the tool button bound to an action. Several tests make the window low and activate it, so
 * the column has to scroll and focus changes work as they do for a user.
 */
#include "ui/Main.h"

#include "components/PngButton.h"
#include "ui/TagLibraryPicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

class MainPanels : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

bool SendWheel(QWidget *W, int Delta)
{
    // The point is the widget's centre in its own coordinates, and its global position comes from
    // mapToGlobal.
    const QPointF at(W->width() / 2, W->height() / 2);
    // The angle delta is (0, Delta), where one notch is 120 and a negative value scrolls down; the
    // pixel delta stays empty.
    QWheelEvent e(at, W->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &e);
    // This returns false when the receiving widget ignored the event and let it go on to its
    // parents.
    return e.isAccepted();
}

QScrollArea *ScrollAreaOf(QWidget *W)
{
    while (W && !qobject_cast<QScrollArea *>(W))
        W = W->parentWidget();
    // When no ancestor is a scroll area, W ends up null and the cast also yields null.
    return static_cast<QScrollArea *>(W);
}

} // namespace

TEST_F(MainPanels, HeaderClickExpandsToTheFullHeightAndStatesRoundTrip)
{
    {
        TFormMain form(dir.path());
        TQZNxFlipPanel *panel = form.fpAdditional;
        ASSERT_FALSE(panel->Expanded());
        // A collapsed panel is just its 24-pixel header.
        EXPECT_EQ(panel->Height(), 24);
        const int full = panel->FullHeight();
        // The full height must be at least the header plus the body's size hint, because 24 + hint
        // - 1 < full means full >= 24 + hint.
        EXPECT_GT(full, 24 + panel->Body()->sizeHint().height() - 1);
        int changes = 0;
        // The designed handler is kept and called from the counting one, so counting does not
        // change what a change does.
        const auto designed = panel->OnChange;
        panel->OnChange = [&](TQZNxFlipPanel *Sender) {
            ++changes;
            designed(Sender);
        };
        // The click point (60, 12) lies within the 24-pixel header.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
        EXPECT_TRUE(panel->Expanded());
        EXPECT_EQ(panel->Height(), full);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(form.fpTemplate->isHidden());

        form.fpOutput->SetExpanded(false);
        form.fpAudio->SetExpanded(false);
        form.fpTag->SetExpanded(true);
        // The second window, built on the same folder, must show the states set before the close;
        // fpProfile was never changed and stays expanded.
        form.close();
        ASSERT_TRUE(form.IsClosed());
    }
    TFormMain form(dir.path());
    EXPECT_FALSE(form.fpOutput->Expanded());
    EXPECT_TRUE(form.fpProfile->Expanded());
    EXPECT_FALSE(form.fpAudio->Expanded());
    EXPECT_TRUE(form.fpAdditional->Expanded());
    EXPECT_TRUE(form.fpTag->Expanded());
    EXPECT_EQ(form.fpOutput->Height(), 24);
    EXPECT_GT(form.fpAdditional->Height(), 24);
}

TEST_F(MainPanels, VolumeTrackBarKeepsTheWheelFromTheColumnWhileItHasTheFocus)
{
    TFormMain form(dir.path());
    // The range runs from 1 to 300 and the label shows the position divided by 100: position 150
    // gives "1.50x".
    EXPECT_EQ(form.tbAudioVolume->Min(), 1.0);
    EXPECT_EQ(form.tbAudioVolume->Max(), 300.0);
    EXPECT_FALSE(form.tbAudioVolume->TickMarks());
    EXPECT_EQ(form.lblAudioVolume->text(), "1.00x");
    EXPECT_EQ(form.lblAudioVolumeInfo->text(), "Volume:");
    form.tbAudioVolume->SetPosition(150);
    EXPECT_EQ(form.lblAudioVolume->text(), "1.50x");

    form.fpAdditional->SetExpanded(true);
    form.resize(600, 340);
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    // This climbs the parents as ScrollAreaOf does, to reach the column's scroll area.
    auto *column = form.tbAudioVolume->parentWidget();
    while (column && !qobject_cast<QScrollArea *>(column))
        column = column->parentWidget();
    ASSERT_TRUE(column);
    QScrollBar *bar = static_cast<QScrollArea *>(column)->verticalScrollBar();
    // At a height of 340 the column must scroll by more than 20, or the scroll checks below would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 20);
    form.tbAudioVolume->setFocus(); // the column brings it into view
    ASSERT_TRUE(form.tbAudioVolume->hasFocus());
    // The value is set after the focus change, because focusing may scroll the column.
    bar->setValue(10);
    // The focused track bar accepts the wheel without moving, so both its position (150) and the
    // column (10) stay where they were.
    EXPECT_TRUE(SendWheel(form.tbAudioVolume, -120));
    EXPECT_EQ(form.tbAudioVolume->Position(), 150.0);
    EXPECT_EQ(bar->value(), 10);
    // Elsewhere in the column the wheel scrolls.
    SendWheel(static_cast<QScrollArea *>(column)->viewport(), -120);
    EXPECT_NE(bar->value(), 10);
}

TEST_F(MainPanels, TheWheelOverAnUnfocusedControlScrollsTheColumnAndLeavesItsValue)
{
    TFormMain form(dir.path());
    form.fpAudio->SetExpanded(true);
    form.fpAdditional->SetExpanded(true);
    form.chTimeStart->setChecked(true); // the time fields take input
    form.resize(600, 340);
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    QScrollArea *column = ScrollAreaOf(form.cbAudioBitrate);
    ASSERT_TRUE(column);
    QScrollBar *bar = column->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);

    // The value is read as text: a combo box gives its current text, a spin box its number, and
    // anything else is read as a TQZNxTrackBar6 position.
    const auto value = [&](QWidget *w) -> QString {
        if (auto *cb = qobject_cast<QComboBox *>(w))
            return cb->currentText();
        if (auto *sp = qobject_cast<QSpinBox *>(w))
            return QString::number(sp->value());
        return QString::number(static_cast<TQZNxTrackBar6 *>(w)->Position());
    };
    const struct {
        const char *Name;
        QWidget *Control;
    } cases[] = {
        {"bitrate list", form.cbAudioBitrate},
        {"output folder mode", form.cbOutDirMode},
        {"start hour", form.spedTimeStartH},
        {"volume", form.tbAudioVolume},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Control->isEnabled());
        // Focus goes to the grid first, so none of the tested controls has it.
        form.ng->setFocus();
        for (int delta : {-120, 120}) {
            // Starting at half the maximum leaves room to scroll either way.
            bar->setValue(bar->maximum() / 2);
            const QString before = value(c.Control);
            SendWheel(c.Control, delta);
            EXPECT_EQ(value(c.Control), before);
            EXPECT_FALSE(c.Control->hasFocus());
            // A positive delta must scroll toward the top and a negative one toward the bottom.
            // For example, with a maximum of 200 the bar starts at 100 and must end below 100 for
            // +120.
            EXPECT_EQ(bar->value() < bar->maximum() / 2, delta > 0) << bar->value();
            EXPECT_NE(bar->value(), bar->maximum() / 2);
        }
    }
    // With the focus the list takes the wheel and the column stays.
    form.cbAudioBitrate->setFocus();
    const int index = form.cbAudioBitrate->currentIndex();
    bar->setValue(bar->maximum() / 2);
    // The direction is chosen so the index can move: up from a later item, down from the first
    // one.
    SendWheel(form.cbAudioBitrate, index > 0 ? 120 : -120);
    EXPECT_NE(form.cbAudioBitrate->currentIndex(), index);
    // The focused list keeps the wheel, so the column stays at its middle.
    EXPECT_EQ(bar->value(), bar->maximum() / 2);
}

TEST_F(MainPanels, MetadataFieldsCarryTheirBoundLabels)
{
    TFormMain form(dir.path());
    form.fpTag->SetExpanded(true);
    form.show();
    form.cbTagSettings->setCurrentIndex(1); // "Add custom metadata"
    QApplication::processEvents();
    for (TQzpComboBox *cb : {form.cbTagYear, form.cbTagGenres}) {
        const QLabel *label = cb->BoundLabel();
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->isEnabled());
        // The label ends 4 pixels to the left of its list and is centred on it vertically: a list
        // 22 high with a label 16 high gives a label 3 pixels lower.
        EXPECT_EQ(label->geometry().right() + 1 + 4, cb->x());
        EXPECT_EQ(label->y(), cb->y() + (cb->height() - label->height()) / 2);
    }
    EXPECT_EQ(form.cbTagYear->BoundLabel()->text(), "Year:");
    EXPECT_EQ(form.cbTagGenres->BoundLabel()->text(), "Genre:");
    EXPECT_EQ(form.cbTagYear->maxVisibleItems(), 16);
    // The comment's label sits above its box, sharing its left edge and ending 2 pixels above it.
    const QLabel *comment = form.meTagComment->BoundLabel();
    EXPECT_EQ(comment->text(), "Comment:");
    EXPECT_EQ(comment->x(), form.meTagComment->x());
    EXPECT_EQ(comment->geometry().bottom() + 1 + 2, form.meTagComment->y());
    // The grid left their room free: no label covers another control.
    for (const QLabel *label :
         {static_cast<const QLabel *>(form.cbTagYear->BoundLabel()),
          static_cast<const QLabel *>(form.cbTagGenres->BoundLabel()), comment})
        for (QWidget *other :
             {static_cast<QWidget *>(form.edTagArtist), static_cast<QWidget *>(form.edTagAlbum),
              static_cast<QWidget *>(form.edTagTitle), static_cast<QWidget *>(form.btnTagFileName),
              static_cast<QWidget *>(form.btnTagClear)})
            EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                << label->text().toStdString() << " " << other->objectName().toStdString();

    form.cbTagSettings->setCurrentIndex(0); // "Copy from source": the fields are disabled
    QApplication::processEvents();
    for (TQzpComboBox *cb : {form.cbTagYear, form.cbTagGenres}) {
        EXPECT_FALSE(cb->BoundLabel()->isEnabled());
        const QImage image = cb->grab().toImage();
        const QPoint inside = cb->lineEdit()->geometry().center() - QPoint(10, 0);
        // The point sampled is 10 pixels left of the line edit's centre, and for a disabled list
        // it must have the colour 0xF0F0F0.
        EXPECT_EQ(ToTColor(image.pixelColor(inside)), 0xF0F0F0u);
    }
}

namespace
{

// The widgets Tab reaches from Start on, in order, once round.
QList<QWidget *> TabChain(QWidget *Start)
{
    QList<QWidget *> chain;
    // The walk stops on returning to Start or on null and keeps only widgets whose focus policy
    // includes Tab; visibility and enabled state are not checked here.
    for (QWidget *w = Start->nextInFocusChain(); w && w != Start; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
    return chain;
}

QToolButton *ButtonOf(QWidget *Parent, QAction *Action)
{
    // This returns the first tool button whose default action is Action, or null when there is
    // none.
    for (QToolButton *b : Parent->findChildren<QToolButton *>())
        if (b->defaultAction() == Action)
            return b;
    return nullptr;
}

} // namespace

// Tab follows the layout: the comment before the encoder's note below it; the profile row's
// list, then its buttons from left to right.
TEST_F(MainPanels, TabTakesTheControlsInLayoutOrder)
{
    TFormMain form(dir.path());
    // The chain is taken once, before the window is resized or shown; positions are measured
    // later.
    const QList<QWidget *> chain = TabChain(form.ng);
    // at returns a widget's Tab position and reports one that is missing; the -1 it then gives
    // sorts first.
    const auto at = [&](QWidget *w) {
        EXPECT_TRUE(chain.contains(w)) << (w ? w->objectName().toStdString() : "none");
        return chain.indexOf(w);
    };
    EXPECT_LT(at(form.meTagComment), at(form.chTagAddEncoderInfo));
    QWidget *profile = form.cbProfileNew->parentWidget();
    QToolButton *load = ButtonOf(profile, form.actLoadProfile);
    QToolButton *save = ButtonOf(profile, form.actSaveProfile);
    ASSERT_TRUE(load && save);
    // Each group in Tab's order: rows top to bottom, each row left to right, as laid out.
    QToolButton *toOutput = ButtonOf(form.tbNav, form.actPanels_ShowOutput);
    QToolButton *toAdditional = ButtonOf(form.tbNav, form.actPanels_ShowAdditional);
    ASSERT_TRUE(toOutput && toAdditional);
    // cbOutDir appears in two groups, which links the navigation buttons to the output folder row.
    const std::vector<std::vector<QWidget *>> groups = {
        {toOutput, ButtonOf(form.tbNav, form.actPanels_ShowProfile),
         ButtonOf(form.tbNav, form.actPanels_ShowAudio), toAdditional, form.cbOutDir},
        {form.cbProfileNew, load, save, form.btnLoadSelectedProfile},
        {form.cbOutDir, form.btnEditOutputDirList, form.btnBrowseOutDir},
        {form.cbTagSettings, form.btnTagCopy, form.btnTagPaste, form.btnTagClear,
         form.imgTagLibrary, form.edTagArtist, form.edTagTitle, form.meTagComment,
         form.cbMP3TagsToWrite}};
    // Each group is sorted by Tab position, then every neighbouring pair must move forward in the
    // layout.
    std::vector<std::vector<std::pair<int, QWidget *>>> byTab;
    for (const auto &group : groups) {
        byTab.emplace_back();
        for (QWidget *w : group)
            byTab.back().push_back({at(w), w});
        std::sort(byTab.back().begin(), byTab.back().end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    form.resize(1024, 722);
    for (TQZNxFlipPanel *p : {form.fpOutput, form.fpProfile, form.fpTag})
        p->SetExpanded(true);
    form.show();
    QApplication::processEvents();
    for (const auto &group : byTab)
        for (std::size_t i = 1; i < group.size(); ++i) {
            const QWidget *a = group[i - 1].second, *b = group[i].second;
            // The left edge at half height is mapped to the form, so widgets under different
            // parents can be compared.
            const QPoint prev = a->mapTo(&form, QPoint(0, a->height() / 2));
            const QPoint now = b->mapTo(&form, QPoint(0, b->height() / 2));
            // Centres within 8 pixels of each other count as one row, where x must grow; otherwise
            // y must grow.
            const bool sameRow = std::abs(now.y() - prev.y()) < 8;
            EXPECT_TRUE(sameRow ? now.x() > prev.x() : now.y() > prev.y())
                << a->objectName().toStdString() << " before " << b->objectName().toStdString();
        }
    // A panel link opens its panel with Enter and with Space.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // The panel is collapsed first, so each key is seen to open it.
        form.fpAdditional->SetExpanded(false);
        toAdditional->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toAdditional, key);
        QApplication::processEvents();
        EXPECT_TRUE(form.fpAdditional->Expanded());
    }
}

// Tab from the grid into the settings column of a low window lands on a control it shows;
// the grid and the comment box show the focus they have.
TEST_F(MainPanels, TheFocusIsAlwaysInSight)
{
    TFormMain form(dir.path());
    form.fpAudio->SetExpanded(true);
    form.fpAdditional->SetExpanded(true);
    form.resize(700, 340);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A ring is a direct child named FocusRing that is visible and covers the whole widget.
    const auto ringShown = [](QWidget *w) {
        QWidget *ring = w->findChild<QWidget *>("FocusRing", Qt::FindDirectChildrenOnly);
        return ring && ring->isVisible() && ring->geometry() == w->rect();
    };
    form.ng->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ringShown(form.ng)); // no row yet to show it otherwise

    QScrollArea *column = ScrollAreaOf(form.cbAudioBitrate);
    ASSERT_TRUE(column);
    column->verticalScrollBar()->setValue(0);
    // One Tab per chain member takes the focus once round.
    const int chainLength = int(TabChain(form.ng).size());
    int checked = 0, belowAtFirst = 0;
    for (int i = 0; i < chainLength; ++i) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_TRUE(before);
        // Before each Tab, this finds the next enabled, visible Tab target and whether it lies
        // below the viewport, to show that the column had to scroll for it.
        const bool wasBelow = [&] {
            // Where Tab goes next, and whether the column shows it before the step.
            QWidget *next = before->nextInFocusChain();
            while (next && !(next->focusPolicy() & Qt::TabFocus && next->isVisibleTo(&form) &&
                             next->isEnabled()))
                next = next->nextInFocusChain();
            return next && column->widget()->isAncestorOf(next) &&
                   next->mapTo(column->viewport(), QPoint(0, 0)).y() + next->height() >
                       column->viewport()->height();
        }();
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        // Steps that land outside the column are not checked.
        if (!now || !column->widget()->isAncestorOf(now))
            continue;
        ++checked;
        belowAtFirst += wasBelow ? 1 : 0;
        const QRect seen(QPoint(0, 0), column->viewport()->size());
        const QRect place(now->mapTo(column->viewport(), QPoint(0, 0)), now->size());
        // The whole focused widget must lie inside the viewport.
        EXPECT_TRUE(seen.contains(place)) << now->objectName().toStdString();
    }
    EXPECT_GT(checked, 3);
    EXPECT_GT(belowAtFirst, 0); // the column had to scroll for some

    form.fpTag->SetExpanded(true);
    form.cbTagSettings->setCurrentIndex(1); // "Add custom metadata": the fields take input
    QApplication::processEvents();
    form.meTagComment->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(form.meTagComment->hasFocus());
    EXPECT_TRUE(ringShown(form.meTagComment));
    // Only the focused widget shows the ring; the grid's ring is gone.
    EXPECT_FALSE(ringShown(form.ng));
}

// The column follows Tab, not the window: focus that comes back with the window (from another
// window, a closed dialog) leaves the column where the user scrolled it.
TEST_F(MainPanels, AFocusComingBackWithTheWindowKeepsTheColumnWhereItWasScrolled)
{
    TFormMain form(dir.path());
    form.fpAudio->SetExpanded(true);
    form.fpAdditional->SetExpanded(true);
    form.resize(700, 340);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QScrollArea *column = ScrollAreaOf(form.cbAudioBitrate);
    ASSERT_TRUE(column);
    // Tab brings a field low in the column into view.
    form.ng->setFocus();
    QApplication::processEvents();
    // Tab is pressed until the column scrolls, at most 40 times, so the loop ends even if it never
    // scrolls.
    for (int i = 0; i < 40 && column->verticalScrollBar()->value() == 0; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    QWidget *field = QApplication::focusWidget();
    ASSERT_TRUE(field && column->widget()->isAncestorOf(field));
    ASSERT_GT(column->verticalScrollBar()->value(), 0);
    // The user scrolls back to the top, goes to another window and comes back.
    column->verticalScrollBar()->setValue(0);
    QWidget other;
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QApplication::processEvents();
    // Activation brings back the same focused field without scrolling to it.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(column->verticalScrollBar()->value(), 0);
    // Tab within the column still scrolls.
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
    // A real Tab from that field still scrolls the column to the next control.
    EXPECT_GT(column->verticalScrollBar()->value(), 0);
}
