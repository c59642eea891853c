/*
 * Tests that nanosecond access and write times written with WriteFileTimesNs come back exactly
 * from ReadFileTimesNs, including very large, negative and sub-second values. It also checks that
 * passing std::nullopt leaves that time as it was, and that missing or empty paths fail.
 */
#include <gtest/gtest.h>

#include "platform/FileTimes.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kelvara;

TEST(FileTimes, NanosecondsRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("f");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        std::int64_t access, write;
    } cases[] = {{1'234'567'890'123'456'789, 987'654'321'000'000'001},
                 {-1'500'000'000, 0},
                 {1, 999'999'999}};
    // The cases run in order on one file, so the std::nullopt check below relies on the last case
    // leaving the access time at 1.
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteFileTimesNs(path, c.access, c.write));
        TFileTimesNs t;
        ASSERT_TRUE(ReadFileTimesNs(path, t));
        EXPECT_EQ(t.LastAccess, c.access);
        EXPECT_EQ(t.LastWrite, c.write);
    }
    ASSERT_TRUE(WriteFileTimesNs(path, std::nullopt, 5'000'000'000));
    TFileTimesNs t;
    ASSERT_TRUE(ReadFileTimesNs(path, t));
    EXPECT_EQ(t.LastAccess, 1) << "an absent time is left alone";
    EXPECT_EQ(t.LastWrite, 5'000'000'000);

    // Reading fails for a missing or empty path, and writing fails for a missing path rather than
    // creating the file.
    EXPECT_FALSE(ReadFileTimesNs(dir.filePath("missing"), t));
    EXPECT_FALSE(WriteFileTimesNs(dir.filePath("missing"), 1, 1));
    EXPECT_FALSE(ReadFileTimesNs("", t));
}
