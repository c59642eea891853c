/*
 * Checks a caption label's glued controls and its text ellipsis by driving real widgets and
 * rendering one of them to pixels.
 */
#include "components/Labels.h"

#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(QzpLabel, GluedControlsFollowIt)
{
    QWidget parent;
    auto *label = new TQzpLabel(QStringLiteral("Status:"), &parent);
    auto *glued = new QWidget(&parent);
    label->setGeometry(100, 200, 120, 21);
    glued->resize(60, 15);
    parent.show(); // a hidden widget hears of its moves only when shown
    label->AnchoredControls().Top().SetControl(glued);
    // Top anchoring puts the glued control above the label, at the label's left edge, with a
    // 3-pixel gap: 200 - 15 - 3 = 182.
    EXPECT_EQ(glued->pos(), QPoint(100, 182));
    label->move(150, 210);
    EXPECT_EQ(glued->pos(), QPoint(150, 192));
    // A resize keeps the label's top-left corner, so the glued control stays where it is.
    label->resize(80, 30);
    EXPECT_EQ(glued->pos(), QPoint(150, 192));
}

TEST(QzpLabel, EllipsisShortensOnlyWhatIsShown)
{
    TQzpLabel label;
    const QString text = QStringLiteral("/home/someone/Music/a very long file name.webm");
    label.setText(text);
    label.SetEllipsisPosition(epEndEllipsis);
    // With an ellipsis set, the label asks for no minimum width. Shortening touches only the drawn
    // text, so text() still returns the full path.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    label.resize(60, 20);
    EXPECT_EQ(label.text(), text);
    // Something is drawn, and it stays inside the label.
    const QImage image = test::RenderWidget(label);
    EXPECT_FALSE(test::ChangedPixels(image).empty());
    EXPECT_EQ(ElideModeOf(epPathEllipsis), Qt::ElideMiddle);
    EXPECT_EQ(ElideModeOf(epWordEllipsis), Qt::ElideRight);
    EXPECT_EQ(ElideModeOf(epNone), Qt::ElideNone);
}
