/*
 * Tests the caption setters for labels, check boxes, group boxes, flat group boxes and actions,
 * plus the grid font setter. Each setter is checked by reading back the text, title, tooltip or
 * font it should have set.
 */
#include <gtest/gtest.h>

#include "ui/CaptionSetters.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

using namespace kelvara;

TEST(CaptionSetters, SetTheCaptionOfEachKind)
{
    QLabel label("old");
    QCheckBox check("old");
    QGroupBox group("old");
    QGroupBox flat("old");
    flat.setFlat(true);
    SetLabelCaption(&label, "Output folder:");
    SetCheckBoxCaption(&check, "&Keep file dates");
    SetGroupBoxCaption(&group, "Audio");
    SetFlatGroupBoxCaption(&flat, "Metadata");
    EXPECT_EQ(label.text(), "Output folder:");
    EXPECT_EQ(check.text(), "&Keep file dates");
    EXPECT_EQ(group.title(), "Audio");
    EXPECT_EQ(flat.title(), "Metadata");

    // A null control is accepted and ignored; the test passes as long as nothing crashes.
    SetLabelCaption(nullptr, "x"); // no control, nothing to do
    SetActionCaption(nullptr, "x", true);
}

// The tooltip is replaced only when the third argument is true. Without it, the old hint stays.
TEST(CaptionSetters, ActionHintOnlyWhenAsked)
{
    QAction action;
    action.setToolTip("old hint");
    SetActionCaption(&action, "Save log...");
    EXPECT_EQ(action.text(), "Save log...");
    EXPECT_EQ(action.toolTip(), "old hint");
    SetActionCaption(&action, "Clear log", true);
    EXPECT_EQ(action.text(), "Clear log");
    EXPECT_EQ(action.toolTip(), "Clear log");
}

TEST(CaptionSetters, GridFontReachesTheHeaders)
{
    QTableView grid;
    // The font reaches the grid's horizontal header as well as the grid; both family and size are
    // compared.
    SetGridFont(&grid, "DejaVu Sans", 11);
    EXPECT_EQ(grid.font().family(), "DejaVu Sans");
    EXPECT_EQ(grid.font().pointSize(), 11);
    EXPECT_EQ(grid.horizontalHeader()->font().family(), "DejaVu Sans");
    EXPECT_EQ(grid.horizontalHeader()->font().pointSize(), 11);
}
