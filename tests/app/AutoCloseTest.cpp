// A run that closes by itself where no window reaches a screen: whatever the silence level, a
// failed file must not leave the program waiting on a window nobody can close.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

TEST(AutoCloseRealTool, FailuresWithoutAScreenEndTheRunAtEverySilenceLevel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.webm");
    ASSERT_TRUE(makeMedia(good, 1.0, {"-c:a", "libopus"}));
    const QString broken = dir.filePath("x.mp4");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is text, not a film\n");
    }
    QProcessEnvironment chosen; // the platform named by the user, not taken by the program
    chosen.insert("QT_QPA_PLATFORM", "offscreen");
    const struct {
        const char *silent;
        QProcessEnvironment env;
    } cases[] = {
        {"-SILENT=0", {}},     {"-SILENT=1", {}}, {"-SILENT", chosen},
        {"-SILENT=0", chosen}, {"-SILENT=2", {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString what = QString("%1%2").arg(c.silent, c.env.isEmpty() ? "" : " offscreen");
        const QString out = dir.filePath(QString("out%1").arg(++n));
        const TRunResult r = runKelvara(
            {"-AUTOCONVERT", "-AUTOCLOSE", c.silent, "-OUTDIR=" + out, broken, good}, 90000, c.env);
        ASSERT_TRUE(r.Finished) << what.toStdString() << ": the program did not end";
        EXPECT_EQ(r.ExitCode, 1) << what.toStdString() << "\n" << r.StdErr.toStdString();
        EXPECT_TRUE(r.StdErr.contains("\"" + broken + "\": not converted"))
            << what.toStdString() << "\n"
            << r.StdErr.toStdString();
        EXPECT_TRUE(QFileInfo::exists(out + "/good.mp3")) << what.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out + "/x.mp3")) << what.toStdString();
    }
}

} // namespace
