// The file an overlay's merged folder shows, named by its layer: the upper layer's copy where
// there is one, else the lower layer's file; a new name goes to the upper layer. A path on no
// overlay has no layer. Mounts an overlay where it may (as root) and skips where it cannot.
#include "platform/Overlays.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::platform;

namespace
{

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(Overlays, AMergedPathIsTheFileOfTheLayerThatHoldsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A blank and a comma in a layer's name come escaped in the mount table.
    const QString lower = dir.filePath("low er,1"), upper = dir.filePath("upper"),
                  work = dir.filePath("work"), merged = dir.filePath("merged");
    for (const QString &d : {lower, upper, work, merged, lower + "/sub"})
        ASSERT_TRUE(QDir().mkpath(d));
    ASSERT_TRUE(writeBytes(lower + "/low.mp3", "lower"));
    ASSERT_TRUE(writeBytes(lower + "/both.mp3", "lower"));
    ASSERT_TRUE(writeBytes(lower + "/sub/deep.mp3", "lower"));
    ASSERT_TRUE(writeBytes(upper + "/both.mp3", "upper"));
    ASSERT_TRUE(writeBytes(upper + "/up.mp3", "upper"));
    QProcess mount;
    QString options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    options.replace(",1,", "\\,1,");
    mount.start("mount", {"-t", "overlay", "overlay", "-o", options, merged});
    if (!mount.waitForFinished(60000) || mount.exitCode() != 0)
        GTEST_SKIP() << "no overlay: " << mount.readAllStandardError().toStdString();

    const struct {
        QString path, layer;
    } cases[] = {
        {merged + "/low.mp3", lower + "/low.mp3"},
        {merged + "/both.mp3", upper + "/both.mp3"},
        {merged + "/up.mp3", upper + "/up.mp3"},
        {merged + "/sub/deep.mp3", lower + "/sub/deep.mp3"},
        {merged + "/new.mp3", upper + "/new.mp3"},
        {lower + "/low.mp3", QString()},
        {upper + "/both.mp3", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OverlayLayerPath(c.path), c.layer) << c.path.toStdString();
    QProcess::execute("umount", {merged});
}
