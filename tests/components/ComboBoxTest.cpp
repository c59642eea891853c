/*
 * Checks how the combo box and memo behave when they are shown, moved, focused and flashed. The
 * combo's bound label must follow the combo's position, visibility, enabled state and lifetime.
 * The memo's background must rank disabled over focused over hot over normal. TabOnEnter must turn
 * Return and Enter into focus moves, and the background flash must alternate for six steps and
 * then restore. The flash is stepped by calling its timer's handler directly, and mouse entry is a
 * synthetic event, so no result depends on real time or on where the real cursor is.
 */
#include "components/ComboBox.h"

#include "components/Common.h"
#include "components/Memo.h"
#include "components/Timer.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Computes the top-left point where a label of size L should sit on side P of control rect C, with
// S pixels of spacing. Above and below keep the control's left edge. Left and right centre the
// label vertically with integer division. Example: C at (200,100) sized 120x22 with a 30x16 label
// and S 4 gives (166,103) on the left and (324,103) on the right. lpRight breaks out to the final
// return, which also serves any other value.
QPoint Expected(const QRect &C, const QSize &L, TLabelPosition P, int S)
{
    switch (P) {
    case lpAbove:
        return {C.x(), C.y() - L.height() - S};
    case lpBelow:
        return {C.x(), C.bottom() + 1 + S};
    case lpLeft:
        return {C.x() - L.width() - S, C.y() + (C.height() - L.height()) / 2};
    case lpRight:
        break;
    }
    return {C.right() + 1 + S, C.y() + (C.height() - L.height()) / 2};
}

// Sends an enter event at local point (3,3) so the widget updates its mouse-over state without the
// real cursor moving.
void Enter(QWidget *W)
{
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), W->mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(BoundLabel, FollowsTheControlOnEverySide)
{
    QWidget parent;
    parent.resize(500, 300);
    auto *cb = new TQzpComboBox(&parent);
    cb->BoundLabel()->SetCaption(QStringLiteral("Year:"));
    cb->setGeometry(200, 100, 120, 22);
    parent.show(); // a hidden widget hears of its moves only when shown
    // The label's size is taken once here; the check after the loop proves that no side, move or
    // resize changes it.
    const QSize label = cb->BoundLabel()->size();
    ASSERT_GT(label.width(), 10);
    // Each side is checked after the switch, after a move and after a resize. The geometry is
    // reset at the end of each pass so every side starts from the same rect.
    for (TLabelPosition p : {lpAbove, lpBelow, lpLeft, lpRight}) {
        cb->SetBoundLabelPosition(p);
        EXPECT_EQ(cb->BoundLabel()->pos(), Expected(cb->geometry(), label, p, 4)) << int(p);
        cb->move(210, 120);
        EXPECT_EQ(cb->BoundLabel()->pos(), Expected(cb->geometry(), label, p, 4)) << int(p);
        cb->resize(150, 31);
        EXPECT_EQ(cb->BoundLabel()->pos(), Expected(cb->geometry(), label, p, 4)) << int(p);
        cb->setGeometry(200, 100, 120, 22);
    }
    EXPECT_EQ(cb->BoundLabel()->size(), label);
    // The left label ends 4 pixels before the combo and is centred on it.
    cb->SetBoundLabelPosition(lpLeft);
    // geometry().right() is inclusive, so right()+1 is the first column past the label, and the 4
    // pixels of spacing must then land exactly on the combo's x.
    EXPECT_EQ(cb->BoundLabel()->geometry().right() + 1 + 4, cb->x());

    cb->SetShowLabel(false);
    EXPECT_TRUE(cb->BoundLabel()->isHidden());
    // A hide/show cycle of the combo is expected to show the label again even after
    // SetShowLabel(false).
    cb->hide();
    cb->show();
    EXPECT_FALSE(cb->BoundLabel()->isHidden()); // the control's visibility counts
    delete cb;                                  // takes its label along
    // findChildren searches recursively, so an empty result means no bound label is left anywhere
    // under parent.
    EXPECT_TRUE(parent.findChildren<TQzpControlBoundLabel *>().isEmpty());
}

TEST(BoundLabel, DisabledComboShowsItsDisabledColour)
{
    QWidget parent;
    auto *cb = new TQzpComboBox(&parent);
    cb->setEditable(true);
    cb->setGeometry(60, 10, 120, 24);
    parent.resize(200, 44);
    parent.show();
    QApplication::processEvents();
    // The sample point is 20 pixels left of the line edit's centre, a spot expected to show only
    // background.
    const QPoint inside = cb->lineEdit()->geometry().center() - QPoint(20, 0);
    EXPECT_EQ(test::PixelAt(test::RenderWidget(*cb), inside.x(), inside.y()), 0xFFFFFFu);
    parent.setEnabled(false); // a combo in a disabled panel counts as disabled
    EXPECT_FALSE(cb->BoundLabel()->isEnabled());
    // Color() itself reports the disabled colour, and it goes back to clWindow once the panel is
    // enabled again.
    EXPECT_EQ(cb->Color(), 0xF0F0F0u);
    EXPECT_EQ(test::PixelAt(test::RenderWidget(*cb), inside.x(), inside.y()), 0xF0F0F0u);
    parent.setEnabled(true);
    EXPECT_TRUE(cb->BoundLabel()->isEnabled());
    EXPECT_EQ(cb->Color(), clWindow);
}

TEST(Memo, StatePriorityInPixels)
{
    QWidget window;
    window.resize(300, 120);
    auto *memo = new TQzpMemo(&window);
    memo->setGeometry(10, 30, 200, 60);
    // Each state gets its own value, so a single sampled pixel shows which state won.
    TQzpCustomMemoAppearance &a = memo->Appearance();
    a.SetNormalBgColor(0x000011);
    a.SetHotBgColor(0x000022);
    a.SetFocusedBgColor(0x000033);
    a.SetDisabledBgColor(0x000044);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    memo->clearFocus(); // it took the focus as the window's first control
    // Renders the viewport again on every call, so each sample reflects the state at that moment.
    auto pixel = [&] { return test::PixelAt(test::RenderWidget(*memo->viewport()), 20, 20); };
    EXPECT_EQ(pixel(), 0x000011u);
    Enter(memo);
    EXPECT_TRUE(memo->MouseOver());
    EXPECT_EQ(pixel(), 0x000022u);
    memo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pixel(), 0x000033u);
    memo->setEnabled(false); // mouse over and focus: still disabled
    EXPECT_EQ(pixel(), 0x000044u);
}

TEST(TabOnEnter, ReturnMovesOnInsteadOfAddingItemsOrLines)
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *cb = new TQzpComboBox(&window);
    cb->setEditable(true);
    auto *memo = new TQzpMemo(&window);
    auto *last = new QLineEdit(&window);
    first->setGeometry(0, 0, 100, 22);
    cb->setGeometry(0, 30, 100, 22);
    memo->setGeometry(0, 60, 100, 40);
    last->setGeometry(0, 110, 100, 22);
    cb->SetTabOnEnter(true);
    memo->SetTabOnEnter(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QString pressed;
    // Records every character the combo's key handler sees; the expected "ab\r" shows that Return
    // still reaches OnKeyPress before focus moves on.
    cb->OnKeyPress = [&](QWidget *, QChar &Key) { pressed += Key; };

    cb->setFocus();
    QTest::keyClicks(cb->lineEdit(), "ab");
    EXPECT_EQ(cb->currentText(), "ab");
    // An editable combo would normally add the typed text as an item on Return; a count of 0 shows
    // that the key was consumed.
    QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(cb->count(), 0); // no item added
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(pressed, QStringLiteral("ab\r"));
    QTest::keyClicks(memo, "x");
    // Key_Enter is handled the same way as Return.
    QTest::keyClick(memo, Qt::Key_Enter);
    EXPECT_EQ(memo->toPlainText(), "x"); // no line break
    EXPECT_EQ(QApplication::focusWidget(), last);
    memo->setFocus();
    // Shift+Return moves focus backwards, to the combo.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(cb->hasFocus());

    cb->SetTabOnEnter(false);
    memo->SetTabOnEnter(false);
    memo->setFocus();
    // With TabOnEnter off, Return goes back to inserting a line break.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "x\n");
}

// --- The flash ------------------------------------------------------------------------------

TEST(Flash, StepsThreeTimesThenRestores)
{
    QWidget parent;
    auto *cb = new TQzpComboBox(&parent);
    cb->SetColor(0x00AA00);
    std::vector<TColor> steps;
    cb->FlashBackground();
    // The flash is six steps of 150 ms each, and each call to Timer() below advances it by one
    // step.
    ASSERT_TRUE(cb->Flash()->Flashing());
    EXPECT_EQ(cb->Flash()->Timer().RepeatCountLimit(), 6u);
    EXPECT_EQ(cb->Flash()->Timer().Interval(), 150);
    for (int i = 0; i < 6; ++i) {
        cb->Flash()->Timer().Timer();
        steps.push_back(cb->Color());
    }
    const TColor f = 0x7878FF, o = 0x00AA00;
    // Odd steps show the flash colour and even steps show the original, so the sixth step leaves
    // the original in place.
    EXPECT_EQ(steps, (std::vector<TColor>{f, o, f, o, f, o}));
    EXPECT_FALSE(cb->Flash()->Flashing());
    EXPECT_FALSE(cb->Flash()->Timer().Enabled());
    EXPECT_EQ(cb->Color(), o);

    // A start during a flash keeps the colour to restore; disabling ends it at once.
    cb->FlashBackground();
    cb->Flash()->Timer().Timer();
    EXPECT_EQ(cb->Color(), f);
    // Restarting while the flash colour is showing must not save that colour as the one to
    // restore.
    cb->FlashBackground();
    EXPECT_EQ(cb->Flash()->OriginalColor(), o);
    cb->Flash()->Timer().Timer();
    EXPECT_EQ(cb->Color(), f); // the count restarted: an odd step again
    cb->Flash()->SetEnabled(false);
    EXPECT_FALSE(cb->Flash()->Flashing());
    EXPECT_EQ(cb->Color(), o);
}

TEST(Flash, FreeingItselfLeavesTheOwnerWithoutIt)
{
    QWidget parent;
    auto *memo = new TQzpMemo(&parent);
    memo->Flash()->SetFreeOnFlashFinished(true);
    memo->FlashBackground();
    for (int i = 0; i < 6; ++i)
        if (memo->Flash())
            memo->Flash()->Timer().Timer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(memo->Flash(), nullptr);
    // With no flash object left, FlashBackground leaves the colour at the normal background.
    memo->FlashBackground(); // nothing left to flash
    EXPECT_EQ(memo->Color(), memo->Appearance().NormalBgColor());
}
