/*
 * Tests two helpers from the shared types. ClearVideoFileInfo returns a filled TVideoFileInfo to
 * its empty state. The "position,width,visible" text stores a TColumnInfo in settings and parses
 * it back.
 */
#include <gtest/gtest.h>

#include "engine/Types.h"

using namespace kelvara;

// Clearing empties strings, zeroes counts and flags, and sets chapter times to −1 rather than 0.
// The fixed-size arrays keep their declared maximum sizes.
TEST(Types, ClearVideoFileInfoGivesTheEmptyState)
{
    TVideoFileInfo info;
    info.FileName = "/media/a.webm";
    info.FileSize = 12;
    info.AudioStreams[3].Exists = true;
    info.AudioStreams[3].CodecFF = "opus";
    info.Chapters[5].StartTimeMs = 100;
    info.Chapters[5].Exists = true;
    info.ChapterCount = 6;
    info.MenuExists = true;
    ClearVideoFileInfo(info);
    EXPECT_TRUE(info.FileName.isEmpty());
    EXPECT_EQ(info.FileSize, 0);
    EXPECT_FALSE(info.AudioStreams[3].Exists);
    EXPECT_TRUE(info.AudioStreams[3].CodecFF.isEmpty());
    EXPECT_EQ(info.Chapters[5].StartTimeMs, -1);
    EXPECT_EQ(info.Chapters[5].EndTimeMs, -1);
    EXPECT_EQ(info.Chapters[5].DurationMs, -1);
    EXPECT_FALSE(info.Chapters[5].Exists);
    EXPECT_EQ(info.ChapterCount, 0);
    EXPECT_FALSE(info.MenuExists);
    EXPECT_EQ(int(info.StreamsStr.size()), MaxStreamLines);
    EXPECT_EQ(int(info.VideoStreams.size()), MaxVideoStreams);
    EXPECT_EQ(int(info.AudioStreams.size()), MaxAudioStreams);
    EXPECT_EQ(int(info.Chapters.size()), MaxChapters);
}

TEST(Types, ColumnInfoSettingsText)
{
    TColumnInfo ci;
    ci.Position = 4;
    ci.Width = 220;
    ci.Visible = true;
    // Visibility is written as 1 or 0 after the position and width.
    EXPECT_EQ(ColumnInfoToIniStr(ci), "4,220,1");
    ci.Visible = false;
    ci.Position = -1;
    EXPECT_EQ(ColumnInfoToIniStr(ci), "-1,220,0");

    struct Case {
        const char *text;
        bool ok;
        int pos, width;
        bool visible;
    } cases[] = {
        {"4, 220, 1", true, 4, 220, true}, {" 4 ,220,1,", true, 4, 220, true},
        {"3,90,0", true, 3, 90, false},    {"3,90,7", true, 3, 90, true},
        {"4,220", false, 0, 0, false},     {"4,220,1,0", false, 0, 0, false},
        {"a,220,1", false, 0, 0, false},   {"4,,1", false, 0, 0, false},
        {"", false, 0, 0, false},          {"$10,220,1", true, 16, 220, true},
    };
    // Parsing trims blanks around fields, allows one trailing comma, and reads any nonzero third
    // field as visible. It also takes $-prefixed hex, so "$10" gives 16. A wrong field count, an
    // empty field or a non-number fails.
    for (const Case &c : cases) {
        TColumnInfo info;
        // Seeded so the test shows that parsing never touches Name and that a failed parse leaves
        // Position as it was.
        info.Name = "keep";
        info.Position = -7;
        const bool ok = ngTryIniStrToColumnInfo(QString::fromUtf8(c.text), info);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(info.Name, "keep");
        if (ok) {
            EXPECT_EQ(info.Position, c.pos) << c.text;
            EXPECT_EQ(info.Width, c.width) << c.text;
            EXPECT_EQ(info.Visible, c.visible) << c.text;
        } else {
            EXPECT_EQ(info.Position, -7) << c.text;
        }
    }
}
