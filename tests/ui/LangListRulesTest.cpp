/*
 * Tests the rules that relabel a combo box's state when the language changes: auto-or-number
 * lists, the channel list, in-place item replacement, a clamped tag-settings index and the profile
 * list's fixed entries. The state is held in TListState as items, index and edit text. Each rule
 * takes a state and returns a new one, compared whole.
 */
#include "ui/LangListRules.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Builds a state from its three parts, moving the list and the text in.
TListState list(QStringList items, int index, QString text)
{
    return TListState{std::move(items), index, std::move(text)};
}

TEST(LangListRules, BitrateAndSamplingKeepANumberAndElseTakeAuto)
{
    // Item 0 is always relabelled, and the index never changes, even at -1. The text stays only
    // when it is a whole number such as "192". "Auto", letters and "12.5" all become the new Auto
    // text, even in an empty list.
    const QStringList items{"Auto", "128", "192"};
    const QStringList relabelled{"Automatik", "128", "192"};
    const struct {
        const char *name;
        TListState before, after;
    } cases[] = {
        {"a typed number", list(items, 0, "192"), list(relabelled, 0, "192")},
        {"a selected number", list(items, 2, "192"), list(relabelled, 2, "192")},
        {"the old Auto", list(items, 0, "Auto"), list(relabelled, 0, "Automatik")},
        {"typed text", list(items, -1, "abc"), list(relabelled, -1, "Automatik")},
        {"a fraction", list(items, -1, "12.5"), list(relabelled, -1, "Automatik")},
        {"an empty list", list({}, -1, "abc"), list({}, -1, "Automatik")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutoListKeepingNumber(c.before, "Automatik"), c.after) << c.name;
}

TEST(LangListRules, ChannelsTakeAutoOnlyWhileItIsSelected)
{
    const QStringList items{"Auto", "1 - Mono", "2 - Stereo"};
    const QStringList relabelled{"Automatik", "1 - Mono", "2 - Stereo"};
    // Index 0 is selected, so the text becomes the new Auto text.
    EXPECT_EQ(AutoListChannels(list(items, 0, "Auto"), "Automatik"),
              list(relabelled, 0, "Automatik"));
    // Another item is selected, so its text is kept.
    EXPECT_EQ(AutoListChannels(list(items, 2, "2 - Stereo"), "Automatik"),
              list(relabelled, 2, "2 - Stereo"));
}

TEST(LangListRules, ItemsAreReplacedInPlaceAndTheIndexStays)
{
    const QStringList formats{"MP3", "WAV", "Try extract original audio stream"};
    // Texts are written from position 2 on, and the edit text follows the item at the index.
    EXPECT_EQ(ReplaceListItems(list(formats, 2, formats[2]), 2, {"Extrahieren"}),
              list({"MP3", "WAV", "Extrahieren"}, 2, "Extrahieren"));
    // No item is added to a list that is shorter than the texts.
    EXPECT_EQ(ReplaceListItems(list({}, -1, ""), 0, {"Auto"}), list({}, -1, ""));
    // Only as many items as exist are replaced, so "C" is ignored. The index stays at 1, and the
    // text becomes the new item there.
    EXPECT_EQ(ReplaceListItems(list({"a", "b"}, 1, "b"), 0, {"A", "B", "C"}),
              list({"A", "B"}, 1, "B"));
}

TEST(LangListRules, TagSettingsIndexIsLimitedToTheList)
{
    const QStringList texts{"Kopieren", "Eigene", "Keine"};
    const QStringList items{"Copy", "Add", "None"};
    // The index is clamped to the list: -1 becomes 0, 7 becomes 2, and an empty list gives -1 with
    // no text.
    EXPECT_EQ(TagSettingsList(list(items, 1, "Add"), texts), list(texts, 1, "Eigene"));
    EXPECT_EQ(TagSettingsList(list(items, -1, ""), texts), list(texts, 0, "Kopieren"));
    EXPECT_EQ(TagSettingsList(list(items, 7, ""), texts), list(texts, 2, "Keine"));
    EXPECT_EQ(TagSettingsList(list({}, 0, ""), texts), list({}, -1, ""));
}

TEST(LangListRules, ProfileListGetsItsFixedEntriesAndTheExtractWords)
{
    const QStringList items{"The last session settings", "Default encoder settings",
                            "Try extract original audio stream (copy)", "Mine"};
    // Items 0 and 1 take the fixed labels. The extract words replace the English ones in item 2,
    // keeping " (copy)", and later items are left alone.
    const TListState after =
        ProfileNewList(list(items, 3, "Mine"), "Letzte Sitzung", "Standard", "Extrahieren");
    EXPECT_EQ(after, list({"Letzte Sitzung", "Standard", "Extrahieren (copy)", "Mine"}, 3, "Mine"));
    // Only item 2 is looked at, and a negative index becomes 0.
    const TListState two = ProfileNewList(list({"x", "Try extract original audio stream"}, -1, ""),
                                          "Letzte Sitzung", "Standard", "Extrahieren");
    // With two items both become fixed labels, and the text follows the new item 0.
    EXPECT_EQ(two, list({"Letzte Sitzung", "Standard"}, 0, "Letzte Sitzung"));
    // A single item is left alone.
    EXPECT_EQ(ProfileNewList(list({"x"}, -1, ""), "L", "D", "E"), list({"x"}, -1, ""));
}

} // namespace
