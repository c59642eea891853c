/*
 * A table test for WithAccessLetters, which marks one access letter with & in each text of a list.
 * The letter chosen for each text depends on the other texts in the same list. Each case's Why
 * says which rule it shows: preferring word starts, ignoring case, keeping a letter the text
 * already has, and sharing a letter when none is free.
 */
#include "ui/AccessLetters.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

TEST(AccessLetters, EachTextGetsALetterOfItsOwn)
{
    const struct {
        const char *Why;
        QStringList Texts, Expected;
    } cases[] = {
        {"first letters", {"Play", "Options..."}, {"&Play", "&Options..."}},
        {"a taken first letter moves to the next word",
         {"Add files to list...", "Add files from folder..."},
         {"&Add files to list...", "Add &files from folder..."}},
        {"no free word start: any letter", {"Save", "Show", "Stop"}, {"&Save", "S&how", "S&top"}},
        {"letters are matched ignoring case", {"exit", "Encoder"}, {"&exit", "E&ncoder"}},
        {"a text's own letter is kept and taken first",
         {"Home page", "&Help"},
         {"Home &page", "&Help"}},
        {"a literal & is no letter", {"Tom && Jerry"}, {"&Tom && Jerry"}},
        {"letters beyond ASCII", {"Über...", "Überall"}, {"&Über...", "Ü&berall"}},
        {"digits count", {"1 - Mono", "2 - Stereo"}, {"&1 - Mono", "&2 - Stereo"}},
        {"nothing free: the first letter is shared", {"ab", "ba", "a b"}, {"&ab", "&ba", "&a b"}},
        {"no letter at all stays as it is", {"ab", "..."}, {"&ab", "..."}},
        {"empty texts stay empty", {"", "Exit"}, {"", "&Exit"}},
    };
    // Each list is run as a whole. Why is printed on failure to name the rule that broke.
    for (const auto &c : cases)
        EXPECT_EQ(WithAccessLetters(c.Texts), c.Expected) << c.Why;
}

} // namespace
