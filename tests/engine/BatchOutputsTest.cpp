// What becomes of a batch's outputs: names made from chapter titles, a name another run takes
// meanwhile, a truncated input, and runs that end early (an encoder that never answers, an abort
// escalated while the encoder converts, a stop right after publishing).
#include "tests/engine/BatchFixture.h"

#include "engine/ConsoleReport.h"
#include "engine/tools/Progress.h"
#include "platform/Processes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

using namespace kelvara;
using namespace kelvara::test;

// Chapter titles from metadata: their first line only, no control character, and cut to the
// 255 bytes a name may hold (on a character boundary, keeping the number and the extension), so
// the file can be made.
TEST_F(BatchTest, ChapterTitlesGiveNamesThatFitAndHoldNoControlCharacter)
{
    QDir().mkpath(dir.filePath("out"));
    const QString head = "talk - 03 - ";
    const struct {
        QString title;
        QString name; // empty: as long as fits
        QString start;
    } cases[] = {
        {"a\nb", "talk - 03 - a.mp3", head},
        {"x\ty\x1b[31mz\x7f\r", "talk - 03 - x_y_[31mz_.mp3", head},
        {QString(300, u'T'), {}, head + "TTT"},
        {QString(200, QChar(0xDC)), {}, head + QString(3, QChar(0xDC))},
        {"07 " + QString(300, u'T'), {}, "talk - 07 TTT"},
    };
    for (const auto &c : cases) {
        rows.rows.clear();
        rows.AddChapter(dir.filePath("talk.webm"), 3, c.title, 0, 1000);
        QString status, err;
        const QString path =
            TBatch(rows, settings, Windows(), env).GetOutputFileName(0, ".mp3", true, status, err);
        const QString name = QFileInfo(path).fileName();
        const QByteArray bytes = QFile::encodeName(name);
        const std::string what = c.title.left(20).toStdString();
        EXPECT_EQ(QFileInfo(path).path(), dir.filePath("out")) << what;
        if (!c.name.isEmpty()) {
            EXPECT_EQ(name, c.name) << what;
        } else {
            EXPECT_GT(bytes.size(), 250) << what;
        }
        EXPECT_LE(bytes.size(), 255) << what;
        EXPECT_TRUE(name.startsWith(c.start)) << what;
        EXPECT_TRUE(name.endsWith(".mp3")) << what;
        EXPECT_EQ(QString::fromUtf8(bytes), name) << what << ": half a character";
        EXPECT_FALSE(name.contains(QRegularExpression("[\\x00-\\x1f\\x7f]"))) << what;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << what << ": " << f.errorString().toStdString();
        f.remove();
    }
}

// Another run publishes the same name while this one converts: "Rename file" takes the next
// free name, "Skip" drops its result and says so, and only "Overwrite" replaces, with the
// complete file. Nothing of the run's own is left behind.
TEST_F(BatchTest, ANameTakenWhileConvertingFollowsThePolicy)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    AppParams.RunParams.bAutoConvert = true;
    rows.Add(dir.filePath("song.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    QString rivalName = "song.mp3";
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        EXPECT_NE(args.last(), Out(rivalName)); // never written under the name itself
        WriteEncoded(args.last());
        *lines << ProgressLine;
        WriteBytes(Out(rivalName), "rival"); // the other run, done first
        return 0u;
    };
    const struct {
        int policy;
        bool older; // song.mp3 is there before: the run aims at song_001.mp3
        QStringList files;
        QByteArray named; // the rival's name afterwards
        const char *status;
        const char *said;
    } cases[] = {
        {0, false, {"song.mp3", "song_001.mp3"}, "rival", "OK - Renamed", "song_001.mp3"},
        {0,
         true,
         {"song.mp3", "song_001.mp3", "song_002.mp3"},
         "rival",
         "OK - Renamed",
         "song_002.mp3"},
        {2, false, {"song.mp3"}, "rival", "Skipped", "skipped"},
        {1, false, {"song.mp3"}, Encoded(), "OK - Overwritten", nullptr},
    };
    for (const auto &c : cases) {
        QDir(dir.filePath("out")).removeRecursively();
        reported.clear();
        rivalName = c.older ? "song_001.mp3" : "song.mp3";
        if (c.older) {
            QDir().mkpath(dir.filePath("out"));
            ASSERT_TRUE(WriteBytes(Out("song.mp3"), "older"));
        }
        settings.OutputExists = c.policy;
        EXPECT_EQ(Run(), TBatchEnd::Completed) << c.policy;
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), c.files)
            << c.policy;
        if (c.named == Encoded()) {
            EXPECT_TRUE(HoldsEncoded(readFile(Out(rivalName)))) << c.policy;
        } else {
            EXPECT_EQ(readFile(Out(rivalName)), c.named) << c.policy;
        }
        if (c.files.size() > 1) {
            EXPECT_TRUE(HoldsEncoded(readFile(Out(c.files.last()))));
        }
        EXPECT_EQ(rows.rows[0].Status, c.status) << c.policy;
        EXPECT_EQ(Batch.ErrorCount, 0) << c.policy;
        if (c.said) {
            EXPECT_TRUE(reported.join('\n').contains(c.said)) << reported.join('\n').toStdString();
        }
    }
    SetReportSink(previous);
}

// Under "Overwrite", a name that turns out to be another input of the batch when the output is
// published (it appeared while the row converted) is never replaced: the output takes the next
// free name, the row says it was renamed, and the line names the new file.
TEST_F(BatchTest, ANameThatIsAnInputWhenPublishedIsNeverReplaced)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    AppParams.RunParams.bAutoConvert = true;
    settings.OutputExists = 1;
    QDir().mkpath(dir.filePath("out"));
    rows.Add(dir.filePath("song.wav"));
    rows.Add(Out("song.mp3")); // the user's, not there yet when the batch starts
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        WriteEncoded(args.last());
        *lines << ProgressLine;
        if (++runs == 1)
            WriteBytes(Out("song.mp3"), "the user's");
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    SetReportSink(previous);
    EXPECT_EQ(readFile(Out("song.mp3")), "the user's");
    EXPECT_TRUE(HoldsEncoded(readFile(Out("song_001.mp3"))));
    EXPECT_EQ(rows.rows[0].Status, "OK - Renamed");
    EXPECT_TRUE(reported.join('\n').contains(
        FormatLangStr(AppStrings.Main.OutputTakenInBatch, Out("song.mp3"), Out("song_001.mp3"))))
        << reported.join('\n').toStdString();
    EXPECT_EQ(Batch.ErrorCount, 0);
}

// The encoder exits 0, but its output was removed while it ran (the folder too) or left empty:
// the row fails naming the output, an older output stays byte for byte, nothing of the run's
// own is left, and the run counts an error.
TEST_F(BatchTest, AnEncoderThatEndsWellWithoutItsOutputFailsTheRow)
{
    AppParams.RunParams.bAutoConvert = true;
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    rows.Add(dir.filePath("song.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    enum { Removed, Emptied, FolderRemoved };
    int what = Removed;
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        WriteEncoded(args.last());
        *lines << ProgressLine;
        if (what == Removed)
            QFile::remove(args.last());
        else if (what == Emptied)
            WriteBytes(args.last(), "");
        else
            QDir(dir.filePath("out")).removeRecursively();
        return 0u;
    };
    for (const int w : {Removed, Emptied, FolderRemoved}) {
        for (const int policy : {0, 1}) {
            const std::string name = std::to_string(w) + " policy " + std::to_string(policy);
            what = w;
            settings.OutputExists = policy;
            QDir(dir.filePath("out")).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
            ASSERT_TRUE(WriteBytes(Out("song.mp3"), "older"));
            reported.clear();
            EXPECT_EQ(Run(), TBatchEnd::Completed) << name;
            EXPECT_EQ(rows.rows[0].Status, "Error") << name;
            EXPECT_EQ(Batch.ErrorCount, 1) << name;
            const QString said = ErrorLogLines().join('\n') + reported.join('\n');
            EXPECT_TRUE(
                said.contains(ConsoleText(AppStrings.Main.OutputMissing,
                                          {policy == 1 ? Out("song.mp3") : Out("song_001.mp3")})))
                << name << said.toStdString();
            EXPECT_FALSE(said.contains(".kelvara-")) << name << said.toStdString();
            if (w != FolderRemoved) {
                EXPECT_EQ(readFile(Out("song.mp3")), "older") << name;
                EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                          QStringList{"song.mp3"})
                    << name;
            }
        }
    }
    SetReportSink(previous);
}

// A truncated input (a WebM cut to its first 3,000 bytes; its header says 5.01 s) converts only
// in part and the encoder exits 0: under every policy, with and without an older output, the
// row fails saying how much was converted, the older output stays byte for byte and no part
// appears under its name or any other.
TEST_F(BatchTest, RealTool_ATruncatedInputFailsAndKeepsAnOlderOutput)
{
    const QString whole = dir.filePath("whole.webm");
    ASSERT_TRUE(test::makeMedia(whole, 5, {"-c:a", "libopus"}));
    const QString cut = dir.filePath("song.webm");
    ASSERT_TRUE(WriteBytes(cut, readFile(whole).left(3000)));
    rows.Add(cut);
    for (int policy : {0, 1, 2}) {
        for (bool older : {false, true}) {
            const std::string what = std::to_string(policy) + (older ? " older" : " none");
            QDir(dir.filePath("out")).removeRecursively();
            QDir().mkpath(dir.filePath("out"));
            if (older) {
                ASSERT_TRUE(WriteBytes(Out("song.mp3"), "older output"));
            }
            settings.OutputExists = policy;
            EXPECT_EQ(Run(), TBatchEnd::Completed) << what;
            EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                      older ? QStringList{"song.mp3"} : QStringList())
                << what;
            if (older) {
                EXPECT_EQ(readFile(Out("song.mp3")), "older output") << what;
            }
            if (older && policy == 2) {
                EXPECT_EQ(rows.rows[0].Status, "Skipped") << what; // never converted
                continue;
            }
            EXPECT_EQ(rows.rows[0].Status, "Error") << what;
            EXPECT_EQ(Batch.ErrorCount, 1) << what;
            const QString log = ErrorLogLines().join('\n');
            // What shows the cut, beside what was converted.
            EXPECT_TRUE(log.contains(QRegularExpression(
                "input ended early: the file ends inside its last element, \\d+\\.\\d s converted")))
                << what << log.toStdString();
        }
    }
}

// An encoder that never answers its report fails the row within the short-run limit, with
// the tool and the wait named, and is never started for the conversion.
TEST_F(BatchTest, AnEncoderThatNeverAnswersTheReportFailsTheRow)
{
    const QString tool = dir.filePath("silent ffmpeg");
    ASSERT_TRUE(WriteBytes(tool, "#!/bin/sh\nexec sleep 1000\n"));
    ASSERT_TRUE(
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    AppParams.ffmpeg = tool;
    const QString input = dir.filePath("a.wav");
    ASSERT_TRUE(WriteBytes(input, "RIFF"));
    rows.Add(input);
    const int savedLimit = std::exchange(ShortRunLimitMs, 1000);
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    ShortRunLimitMs = savedLimit;
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rows.rows[0].Status, "Error");
    EXPECT_EQ(Batch.ErrorCount, 1);
    EXPECT_TRUE(ErrorLogLines().join('\n').contains("\"" + tool +
                                                    "\" did not answer within 1 s and was ended"))
        << ErrorLogLines().join('\n').toStdString();
}

// The escalation of an abort (ForceAbort) while the real encoder converts a long file: the
// encoder stops, its unfinished output goes, the later row never starts, and the batch ends as
// aborted, which an automatic run turns into exit status 1.
TEST_F(BatchTest, RealTool_ForceAbortWhileConvertingStopsTheEncoderAndRemovesItsOutput)
{
    const QString input = dir.filePath("long talk.flv");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=11025:cl=mono", "-t", "1800",
                                 "-c:a", "pcm_s16le", input}));
    rows.Add(input);
    rows.Add(Media("b.wav"));
    AppParams.RunParams.bAutoConvert = true;
    AppParams.RunParams.bAutoClose = true;
    AppParams.RunParams.Silent = 2;
    QStringList reported;
    const TReportSink previousSink = SetReportSink([&](const QString &l) { reported << l; });

    const QString encoder = QFileInfo(AppParams.ffmpeg).canonicalFilePath();
    TProgressHandler handler(&progress, &pump);
    std::vector<pid_t> converting;
    ConsoleLineHandler = [&](std::uint32_t pid, const QString &line) {
        // Once the encoder has written a part: the quit key was given and not heeded in time.
        if (!Batch.ForceAbort && line.contains("time=") && !line.contains("time=00:00:00.00") &&
            !line.contains("time=N/A") && !line.contains("time=-")) {
            converting = platform::FindChildProcessesByExe(encoder);
            Batch.AbortRequested = true;
            handler.tmAbortTimer();
        }
        handler.conev(pid, line);
    };

    EXPECT_EQ(Run(), TBatchEnd::Aborted);
    SetReportSink(previousSink);
    EXPECT_EQ(converting.size(), 1u);
    EXPECT_TRUE(platform::FindChildProcessesByExe(encoder).empty());
    EXPECT_EQ(rows.rows[0].Status, "Aborted");
    EXPECT_EQ(rows.rows[1].Status, ""); // never started
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()); // nothing waits on a box
    EXPECT_EQ(host.closed, 1);
    EXPECT_FALSE(Batch.ConversionRunning);
}

// A stop that comes right after a row's output was published (the seam raises the abort a
// stopping signal becomes): the finished file stays byte for byte as published, also where it
// replaced an older file, nobody is asked to delete it, and the next row never starts.
TEST_F(BatchTest, RealTool_AStopRightAfterPublishingKeepsTheFinishedFile)
{
    rows.Add(Media("a.wav"));
    rows.Add(Media("b.wav"));
    settings.OutputExists = 1; // overwrite
    const struct {
        bool unattended;
        bool older;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto &c : cases) {
        const std::string name = std::string(c.unattended ? "unattended" : "asked") +
                                 (c.older ? ", older file" : ", new file");
        QDir(dir.filePath("out")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        if (c.older) {
            ASSERT_TRUE(WriteBytes(Out("a.mp3"), "older"));
        }
        AppParams.RunParams = TRunParams();
        AppParams.RunParams.bAutoConvert = c.unattended;
        AppParams.RunParams.bAutoClose = c.unattended;
        AppParams.RunParams.Silent = c.unattended ? 2 : 0;
        messages.texts.clear();
        messages.answer = IDYES; // a question would delete it
        QByteArray published;
        int calls = 0;
        env.Published = [&](const QString &output) {
            ++calls;
            EXPECT_EQ(output, Out("a.mp3")) << name;
            published = readFile(output);
            Batch.ForceAbort = true;
        };
        EXPECT_EQ(Run(), TBatchEnd::Aborted) << name;
        EXPECT_EQ(calls, 1) << name;
        EXPECT_GT(published.size(), 1000) << name;
        EXPECT_EQ(readFile(Out("a.mp3")), published) << name;
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"a.mp3"})
            << name;
        EXPECT_TRUE(messages.texts.isEmpty()) << name << messages.texts.join('|').toStdString();
        EXPECT_EQ(rows.rows[1].Status, "") << name;
    }
}

// The encoder writes a hidden temporary file, but whatever it says of it names the user's
// file: in the error log and on standard error, and in the failure when the old file could
// not be replaced.
TEST_F(BatchTest, MessagesNameTheOutputNeverTheTemporaryFile)
{
    QStringList reported;
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    AppParams.RunParams.bAutoConvert = true;
    rows.Add(dir.filePath("song.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        *lines << ProgressLine << args.last() + ": No space left on device";
        return 1u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    SetReportSink(previous);
    const QString said = reported.join('\n') + '\n' + ErrorLogLines().join('\n');
    EXPECT_FALSE(said.contains(".kelvara-")) << said.toStdString();
    EXPECT_TRUE(reported.join('\n').contains(Out("song.mp3") + ": No space left on device"))
        << said.toStdString();
    EXPECT_TRUE(ErrorLogLines().join('\n').contains(Out("song.mp3") + ": No space left"))
        << said.toStdString();
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The part of a stopped row stays hidden until the user answers: kept, it takes the free name
// it was meant for (never over an older file, whose replacement it would be); nothing hidden
// stays behind.
TEST_F(BatchTest, AnUnfinishedPartIsKeptUnderAFreeNameOnlyWhenTheUserSaysSo)
{
    rows.Add(dir.filePath("a.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        EXPECT_TRUE(QFileInfo(args.last()).fileName().startsWith(".kelvara-"));
        WriteBytes(args.last(), "partial");
        *lines << ProgressLine;
        Batch.AbortRequested = true; // the encoder was told to quit, and did
        return 0u;
    };
    messages.answer = IDNO;
    const struct {
        int policy;
        bool older;
        QStringList files;
        const char *asked; // the name in the question, or none
    } cases[] = {
        {0, false, {"a.mp3"}, "a.mp3"},
        {0, true, {"a.mp3", "a_001.mp3"}, "a_001.mp3"},
        {1, true, {"a.mp3"}, nullptr},
    };
    for (const auto &c : cases) {
        QDir(dir.filePath("out")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
        if (c.older) {
            ASSERT_TRUE(WriteBytes(Out("a.mp3"), "older"));
        }
        settings.OutputExists = c.policy;
        messages.texts.clear();
        EXPECT_EQ(Run(), TBatchEnd::Aborted);
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), c.files)
            << c.policy;
        EXPECT_EQ(messages.texts,
                  c.asked
                      ? QStringList{FormatLangStr(AppStrings.Main.DeleteUnfinished, Out(c.asked))}
                      : QStringList());
        if (c.older) {
            EXPECT_EQ(readFile(Out("a.mp3")), "older");
        }
        if (c.asked) {
            EXPECT_EQ(readFile(Out(c.asked)), "partial");
        }
    }
}
