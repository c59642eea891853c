// Every way one row ends, through the batch with a stand-in encoder: what the row shows, what
// the progress window says once the batch is over, what standard error and the error log get,
// and which files are left in the output folder.
#include "tests/engine/BatchFixture.h"

#include "engine/ConsoleReport.h"
#include "foundation/Colors.h"

#include <QDir>
#include <QFileInfo>

using namespace kelvara;
using namespace kelvara::test;

TEST_F(BatchTest, EveryRowOutcomeIsShownLoggedAndSaidOnce)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    rows.Add(dir.filePath("song.wav"));
    AppParams.RunParams.bAutoConvert = true; // the lines on standard error, a window still seen

    enum TTool { Converts, Fails, NoAudio, StoppedWhileRunning, AnalysisHangs, Signalled };
    // A skipped row keeps the text colour its start gave the status.
    enum TShade { Ok, Failure, Text };
    TTool tool = Converts;
    env.Analyze = [&](const QString &, const QString &, TVideoFileInfo &info) {
        if (tool == AnalysisHangs)
            info.ToolTimedOut = "The encoder did not answer.";
    };
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        WriteEncoded(args.last());
        if (tool == Fails) {
            *lines << "song.wav: Invalid data found when processing input";
            return 1u;
        }
        if (tool != NoAudio)
            *lines << ProgressLine;
        // A wrapper around the encoder that hides the end of a signal behind exit 0.
        if (tool == Signalled)
            *lines << "Exiting normally, received signal 15.";
        if (tool == StoppedWhileRunning)
            Batch.AbortRequested = true; // the encoder had just ended well
        return 0u;
    };

    const struct {
        const char *what;
        TTool tool;
        bool older; // an older song.mp3 is there
        int policy; // what to do when it is: rename, overwrite, skip
        TBatchEnd end;
        QString status;      // the row's: empty for a plain conversion, as for an untried row
        TShade shade;        // the progress window's status colour after the row
        QString finalStatus; // the progress window's once the batch is over
        int errors;
        QString said; // a part of the one line on standard error, or empty for none
        QStringList left;
        QByteArray song; // song.mp3's bytes after the batch
    } cases[] = {
        // clang-format off
        {"converted", Converts, false, 0, TBatchEnd::Completed, "", Ok, "Done", 0, "",
         {"song.mp3"}, Encoded()},
        {"converted under another name", Converts, true, 0, TBatchEnd::Completed, "OK - Renamed",
         Ok, "Done", 0, "song_001.mp3", {"song.mp3", "song_001.mp3"}, "older"},
        {"converted over the older file", Converts, true, 1, TBatchEnd::Completed,
         "OK - Overwritten", Ok, "Done", 0, "", {"song.mp3"}, Encoded()},
        {"skipped", Converts, true, 2, TBatchEnd::Completed, "Skipped", Text, "Done", 0, "skipped",
         {"song.mp3"}, "older"},
        {"failed by the encoder", Fails, true, 1, TBatchEnd::Completed, "Error (1)", Failure,
         "Error (1)", 1, "not converted: the encoder's exit code is 1", {"song.mp3"}, "older"},
        {"failed without audio", NoAudio, false, 0, TBatchEnd::Completed, "Error", Failure, "Error",
         1, "no audio was written", {}, ""},
        {"ended by a signal", Signalled, true, 1, TBatchEnd::Completed, "Error", Failure, "Error",
         1, "not converted: the encoder was ended by the signal SIGTERM (15)", {"song.mp3"},
         "older"},
        {"failed before naming", AnalysisHangs, false, 0, TBatchEnd::Completed, "Error", Failure,
         "Error", 1, "The encoder did not answer.", {}, ""},
        {"stopped", StoppedWhileRunning, false, 0, TBatchEnd::Aborted, "Aborted", Failure,
         "Aborted", 0, "", {}, ""},
        // clang-format on
    };
    for (const auto &c : cases) {
        QDir(dir.filePath("out")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        if (c.older) {
            ASSERT_TRUE(WriteBytes(Out("song.mp3"), "older"));
        }
        tool = c.tool;
        settings.OutputExists = c.policy;
        rows.rows[0].Status = "untouched"; // the row's cell is set, also to an empty status
        progress.statusColor = 0;
        reported.clear();
        messages.texts.clear();
        messages.answer = IDYES; // the part a stop left goes

        EXPECT_EQ(Run(), c.end) << c.what;
        EXPECT_EQ(rows.rows[0].Status, c.status) << c.what;
        EXPECT_EQ(progress.statusColor, c.shade == Ok        ? AppParams.ColorOK
                                        : c.shade == Failure ? AppParams.ColorError
                                                             : ColorToRGB(clWindowText))
            << c.what;
        EXPECT_EQ(progress.status, c.finalStatus) << c.what;
        EXPECT_EQ(Batch.ErrorCount, c.errors) << c.what;
        EXPECT_EQ(ErrorLogLines().isEmpty(), c.errors == 0) << c.what;
        if (c.said.isEmpty()) {
            EXPECT_TRUE(reported.isEmpty()) << c.what << reported.join('\n').toStdString();
        } else {
            ASSERT_FALSE(reported.isEmpty()) << c.what;
            EXPECT_TRUE(reported[0].contains(c.said))
                << c.what << reported.join('\n').toStdString();
            // The row's line comes once; what follows it are the encoder's own lines.
            for (qsizetype i = 1; i < reported.size(); ++i)
                EXPECT_TRUE(reported[i].startsWith("Kelvara:   "))
                    << c.what << reported.join('\n').toStdString();
        }
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), c.left)
            << c.what;
        if (c.song == Encoded()) {
            EXPECT_TRUE(HoldsEncoded(readFile(Out("song.mp3")))) << c.what;
        } else if (!c.song.isEmpty()) {
            EXPECT_EQ(readFile(Out("song.mp3")), c.song) << c.what;
        }
        // Only a part a stop left is offered for deletion.
        EXPECT_EQ(messages.texts.size(), c.tool == StoppedWhileRunning ? 1 : 0)
            << c.what << messages.texts.join('|').toStdString();
    }
    SetReportSink(previous);
}
