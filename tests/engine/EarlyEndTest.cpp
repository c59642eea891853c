// The early-end decision on real media through the real batch: whole files convert even where
// their track starts late, is shorter than the file or has only a guessed length; files cut
// short fail, and under "Overwrite" the older output stays byte for byte.
#include "tests/engine/BatchFixture.h"

#include "engine/PROCS.h"
#include "tests/support/CutMedia.h"

#include <QDir>
#include <QRegularExpression>

using namespace kelvara;
using namespace kelvara::test;

TEST_F(BatchTest, RealTool_OnlyAWholeInputConvertsAndACutOneKeepsTheOlderOutput)
{
    AppParams.MediaInfoDll = "libmediainfo.so.0"; // the tracks' lengths are the library's
    settings.OutputExists = 1;
    const QByteArray older = "the user's older output";
    for (const TCutMediaCase &c : cutMediaCases()) {
        const std::string what = c.Name.toStdString();
        QDir(dir.filePath("out")).removeRecursively();
        QDir().mkpath(dir.filePath("out"));
        const QString input = makeCutMedia(dir.path(), c);
        ASSERT_FALSE(input.isEmpty()) << what;
        const QString output = Out(c.Name + c.OutExt);
        writeFile(output, older);
        rows.rows.clear();
        rows.Add(input);
        settings.OutputFormat = c.Copy ? ofExtract : ofMP3;
        settings.AudioTrack = c.Track;

        EXPECT_EQ(Run(), TBatchEnd::Completed) << what;
        const QString log = ErrorLogLines().join('\n');
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.Name + c.OutExt})
            << what;
        if (c.Fails) {
            EXPECT_EQ(rows.rows[0].Status, "Error") << what;
            EXPECT_EQ(readFile(output), older) << what;
            EXPECT_TRUE(log.contains(QRegularExpression(
                "input ended early: \\d+\\.\\d\\d s (of \\d+\\.\\d\\d s )?converted")))
                << what << ": " << log.toStdString();
        } else {
            EXPECT_EQ(rows.rows[0].Status, "OK - Overwritten") << what << ": " << log.toStdString();
            EXPECT_EQ(Batch.ErrorCount, 0) << what;
            EXPECT_NE(readFile(output), older) << what;
            EXPECT_GT(probeDuration(output), 5.0) << what;
        }
        QFile::remove(input);
    }
}
