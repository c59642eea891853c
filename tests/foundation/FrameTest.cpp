#include <gtest/gtest.h>

#include "tests/support/Media.h"

#include <QFileInfo>
#include <QTemporaryDir>

// The machine has what the tests stand on: the real encoder and its generators.
TEST(Frame, RealFfmpegMakesMedia)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tone.wav");
    ASSERT_TRUE(kelvara::test::makeMedia(file, 1.0, {"-c:a", "pcm_s16le"}));
    EXPECT_NEAR(kelvara::test::probeDuration(file), 1.0, 0.05);
}
