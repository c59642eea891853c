/*
 * Checks the process-wide style services. The built-in default reports the unstyled "Windows"
 * look. SetStyleServices installs a replacement and hands back the previous custom one, and
 * passing nullptr restores the default.
 */
#include <gtest/gtest.h>

#include "components/StyleServices.h"

using namespace kelvara;

namespace
{

// Styled services that answer every colour query with 0x202020.
class DarkStyle : public IStyleServices
{
  public:
    QString ActiveStyleName() const override { return QStringLiteral("Dark"); }
    bool IsStyled() const override { return true; }
    std::optional<TColor> StyleColor(TStyleColor) const override { return 0x202020; }
};

} // namespace

TEST(StyleServices, DefaultIsTheUnstyledSystemLookAndCanBeReplaced)
{
    EXPECT_EQ(StyleServices().ActiveStyleName(), "Windows");
    EXPECT_FALSE(StyleServices().IsStyled());
    EXPECT_FALSE(StyleServices().StyleColor(scPanel).has_value());
    EXPECT_EQ(DefaultStyleElements, TStyleElements(seFont | seClient | seBorder));

    EXPECT_EQ(SetStyleServices(std::make_unique<DarkStyle>()), nullptr);
    EXPECT_EQ(StyleServices().ActiveStyleName(), "Dark");
    EXPECT_EQ(StyleServices().StyleColor(scPanel), TColor(0x202020));
    // Restoring the default leaves the global state as the test found it, for the tests that
    // follow.
    auto previous = SetStyleServices(nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->ActiveStyleName(), "Dark");
    EXPECT_EQ(StyleServices().ActiveStyleName(), "Windows");
}
