/*
 * Checks the placing of controls around an owner widget, at most one control for each of the four
 * sides. AnchoredControlPos is tested alone over its twenty places, its offsets and a value out of
 * range. The other tests go through TQzpAnchoredControls and its side objects: placing a control
 * when it is set, following the owner when UpdateAllControlsPos is called, deltas and spacing,
 * disabled sides, copying settings, moving a control to the owner's parent, and clearing slots
 * whose control is deleted. The fixture puts the owner at (100, 200), 120 x 21, and four 60 x 15
 * controls beside it in a 600 x 600 window.
 */
#include <gtest/gtest.h>

#include "components/AnchoredControls.h"

#include <QEvent>
#include <QWidget>

using namespace kelvara;

namespace
{

// Counts the move events a widget receives.
class MoveCounter : public QObject
{
  public:
    int Moves = 0;
    // Returns false so the widget still gets every event; the filter only counts moves.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Move)
            ++Moves;
        return false;
    }
};

class Anchored : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window.resize(600, 600);
        owner = new QWidget(&window);
        owner->setGeometry(100, 200, 120, 21);
        for (QWidget *&c : controls) {
            c = new QWidget(&window);
            c->resize(60, 15);
        }
    }
    QWidget window;
    QWidget *owner = nullptr;
    QWidget *controls[4] = {};
};

} // namespace

TEST(AnchoredControlPos, AllTwentyPlaces)
{
    const QRect owner(100, 200, 120, 21);
    const QSize size(60, 15);
    // With spacing 3: top y = 200 - 15 - 3 = 182, bottom y = 200 + 21 + 3 = 224, left x = 100 - 60
    // - 3 = 37, right x = 100 + 120 + 3 = 223. Along the top and the bottom, x is 40 (outside the
    // left corner), 100, 130 = 100 + (120 - 60) / 2, 160 = 220 - 60, and 220 (outside the right
    // corner). The sides go the same way in y: 185, 200, 203, 206, 221.
    const QPoint expected[20] = {
        {40, 182},  {100, 182}, {130, 182}, {160, 182}, {220, 182}, // top
        {40, 224},  {100, 224}, {130, 224}, {160, 224}, {220, 224}, // bottom
        {37, 185},  {37, 200},  {37, 203},  {37, 206},  {37, 221},  // left
        {223, 185}, {223, 200}, {223, 203}, {223, 206}, {223, 221}, // right
    };
    for (int p = 0; p < 20; ++p)
        EXPECT_EQ(AnchoredControlPos(TQzpControlPos(p), owner, size, 3, 0, 0), expected[p]) << p;
    // The deltas are added to the right-centre place: (223 - 5, 203 + 7).
    EXPECT_EQ(AnchoredControlPos(cpRightCenter, owner, size, 3, -5, 7), QPoint(218, 210));
    // A place past the twenty gives (0, 0) and ignores the deltas.
    EXPECT_EQ(AnchoredControlPos(TQzpControlPos(20), owner, size, 3, 9, 9), QPoint(0, 0));
}

TEST_F(Anchored, SidesPlaceTheirControlsAndFollowTheOwner)
{
    TQzpAnchoredControls anchored(owner);
    anchored.Top().SetControl(controls[0]);
    EXPECT_EQ(controls[0]->pos(), QPoint(100, 182)); // tcpTopLeft by default
    anchored.Bottom().SetControl(controls[1]);
    anchored.Left().SetControl(controls[2]);
    anchored.Right().SetControl(controls[3]);
    anchored.Right().SetControlPositionMode(cpmCustom);
    anchored.Right().SetCustomPosition(cpRightCenter);
    EXPECT_EQ(controls[3]->pos(), QPoint(223, 203));
    EXPECT_EQ(controls[1]->pos(), QPoint(100, 224));
    EXPECT_EQ(controls[2]->pos(), QPoint(37, 200));

    owner->move(110, 210);
    // The owner moved by (10, 10), and each control moves by the same amount on the update.
    anchored.UpdateAllControlsPos();
    EXPECT_EQ(controls[0]->pos(), QPoint(110, 192));
    EXPECT_EQ(controls[1]->pos(), QPoint(110, 234));
    EXPECT_EQ(controls[2]->pos(), QPoint(47, 210));
    EXPECT_EQ(controls[3]->pos(), QPoint(233, 213));

    // A delta moves only its own side.
    anchored.Top().SetDeltaPosX(4);
    EXPECT_EQ(controls[0]->pos(), QPoint(114, 192));
    EXPECT_EQ(controls[1]->pos(), QPoint(110, 234));

    // A control already in place is not touched.
    MoveCounter counter;
    for (QWidget *c : controls)
        c->installEventFilter(&counter);
    anchored.UpdateAllControlsPos();
    anchored.Top().SetSpacing(3);
    EXPECT_EQ(counter.Moves, 0);
}

TEST_F(Anchored, DisabledEmptyAndSelfGluedSidesMoveNothing)
{
    TQzpAnchoredControls anchored(owner);
    controls[0]->move(5, 5);
    // A disabled side takes the control but does not move it, either when it is set or on an
    // update.
    anchored.Top().SetEnabled(false);
    anchored.Top().SetControl(controls[0]);
    EXPECT_EQ(controls[0]->pos(), QPoint(5, 5));
    anchored.UpdateAllControlsPos(); // the other sides have no control
    EXPECT_EQ(controls[0]->pos(), QPoint(5, 5));

    // The owner cannot be its own anchored control: the request is ignored, the old control stays
    // and the owner does not move.
    anchored.Top().SetControl(owner);
    EXPECT_EQ(anchored.Top().Control(), controls[0]);
    EXPECT_EQ(owner->pos(), QPoint(100, 200));
    anchored.Top().SetEnabled(true);
    EXPECT_EQ(controls[0]->pos(), QPoint(100, 182));
}

TEST_F(Anchored, AssignedSettingsMoveThatSide)
{
    TQzpAnchoredControls anchored(owner);
    int changes = 0;
    anchored.OnChange = [&](TPersistent *) { ++changes; };
    QWidget other;
    TQzpBottomAnchoredControl settings(&other);
    settings.SetControl(controls[1]);
    settings.SetPosition(bcpBottomRightCorner);
    settings.SetSpacing(0);
    // Assigning copies another bottom side's settings and places this side's control at once;
    // OnChange fires for that assignment, and the null assignment changes nothing.
    anchored.SetBottom(&settings);
    anchored.SetBottom(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(anchored.Bottom().Position(), bcpBottomRightCorner);
    // The bottom-right corner with spacing 0: x = 100 + 120, y = 200 + 21.
    EXPECT_EQ(controls[1]->pos(), QPoint(220, 221));
}

TEST_F(Anchored, AControlFromElsewhereMovesToTheOwnersParentAndStaysShown)
{
    window.show();
    QWidget elsewhere;
    auto *label = new QWidget(&elsewhere);
    label->resize(60, 15);
    elsewhere.show();
    ASSERT_FALSE(label->isHidden());
    TQzpAnchoredControls anchored(owner);
    anchored.Left().SetControl(label);
    // The label is moved to the owner's parent so its coordinates match the owner's, and it stays
    // visible.
    EXPECT_EQ(label->parentWidget(), &window);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->pos(), QPoint(37, 200));

    auto *hidden = new QWidget(&elsewhere);
    hidden->hide();
    anchored.Right().SetControl(hidden);
    EXPECT_EQ(hidden->parentWidget(), &window);
    // A hidden control stays hidden after the move.
    EXPECT_TRUE(hidden->isHidden());
}

TEST_F(Anchored, DeletedControlsEmptyEverySlot)
{
    TQzpAnchoredControls anchored(owner);
    anchored.Top().SetControl(controls[0]);
    anchored.Left().SetControl(controls[1]);
    // The same control is set on two sides, so deleting it must clear both slots.
    anchored.Right().SetControl(controls[1]); // glued on two sides
    delete controls[0];
    delete controls[1];
    EXPECT_EQ(anchored.Top().Control(), nullptr);
    EXPECT_EQ(anchored.Left().Control(), nullptr);
    EXPECT_EQ(anchored.Right().Control(), nullptr);
    owner->move(0, 0);
    anchored.UpdateAllControlsPos(); // ASan would catch a dangling slot
}
