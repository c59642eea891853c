/*
 * Tests the skin manager. Built-in skins are loaded from resources, registered in table order and
 * applied as a style sheet to the toolbars attached to the manager. Skin text without a name is
 * refused, a colour value that does not parse is left out of the sheet, and a toolbar destroyed
 * after Attach does not stop a later SetSkin.
 */
#include <gtest/gtest.h>

#include "ui/Main.h"
#include "ui/SkinManager.h"

#include <QToolBar>

using namespace kelvara;

TEST(SkinManagerTest, BuiltInSkinsUnpackAndRegisterInOrder)
{
    TSkinManager manager;
    QStringList expected;
    // Every BuiltInSkins resource must load and be accepted, and SkinNames must then list the Name
    // values in table order.
    for (const TBuiltInSkin &skin : BuiltInSkins) {
        SCOPED_TRACE(skin.Resource);
        const auto lines = LoadSkinFromResource(QLatin1String(skin.Resource));
        ASSERT_TRUE(lines.has_value());
        ASSERT_TRUE(manager.AddSkin(*lines));
        expected << QLatin1String(skin.Name);
    }
    EXPECT_EQ(manager.SkinNames(), expected);
    // An unknown resource yields no value rather than an empty list of lines.
    EXPECT_FALSE(LoadSkinFromResource("SKXX").has_value());

    QToolBar bar;
    manager.Attach(&bar);
    ASSERT_TRUE(manager.SetSkin("main"));
    EXPECT_TRUE(bar.styleSheet().isEmpty()); // "main" has no colours of its own
    // "carbon" selects the skin that CurrentSkin reports as "Carbon", so lookup by name ignores
    // case.
    ASSERT_TRUE(manager.SetSkin("carbon"));
    EXPECT_EQ(manager.CurrentSkin(), "Carbon");
    EXPECT_TRUE(bar.styleSheet().contains("QToolBar { background: #333333;"))
        << bar.styleSheet().toStdString();
    // A failed SetSkin leaves the current skin as it was.
    EXPECT_FALSE(manager.SetSkin("Nothing"));
    EXPECT_EQ(manager.CurrentSkin(), "Carbon");
}

TEST(SkinManagerTest, SkinTextRules)
{
    // No name: no skin. A colour that does not parse never reaches the sheet.
    EXPECT_FALSE(ParseSkin({"[Colors]", "Toolbar=#101010"}).has_value());
    // The Menu value carries extra text after the colour, so it does not parse as a colour; the
    // whole QMenu rule is dropped instead of being cut short.
    const auto skin = ParseSkin({"[Options]", "Skin.Name=X", "[Colors]", "Toolbar=#101010",
                                 "Menu=red; background-image: url(/etc/passwd)"});
    ASSERT_TRUE(skin.has_value());
    const QString sheet = SkinStyleSheet(*skin);
    EXPECT_TRUE(sheet.contains("#101010"));
    EXPECT_FALSE(sheet.contains("url"));
    EXPECT_FALSE(sheet.contains("QMenu {"));
    // A destroyed widget is forgotten, not touched.
    TSkinManager manager;
    manager.AddSkin({"[Options]", "Skin.Name=X", "[Colors]", "Toolbar=#101010"});
    {
        QToolBar gone;
        manager.Attach(&gone);
    }
    // The toolbar was destroyed at the closing brace while still attached; SetSkin must still
    // succeed.
    EXPECT_TRUE(manager.SetSkin("X"));
}
