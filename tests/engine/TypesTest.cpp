#include <gtest/gtest.h>

#include "engine/Types.h"

using namespace kelvara;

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
