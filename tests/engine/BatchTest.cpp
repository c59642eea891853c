/*
 * Tests the batch converter from several sides. It checks the shell quoting used in exported
 * scripts, how GetOutputFileName picks folders, chapter names and numbered names, whole batches
 * run through the real encoder on generated media, and batches whose env.Analyze and env.Run hooks
 * are lambdas that write files, emit encoder lines, set Batch.AbortRequested or throw. Each TEST_F
 * sets only what its case needs on the BatchTest fixture's rows, settings and AppParams, calls
 * Run(), then checks the returned TBatchEnd, row statuses, the progress and error windows, message
 * boxes, the error log and the files left in the output folder. Tests that read standard error
 * swap in a collecting sink with SetReportSink and restore the previous sink at the end.
 */
#include "tests/engine/BatchFixture.h"

#include "engine/ConsoleReport.h"
#include "engine/tools/Progress.h"
#include "foundation/WinFileSystem.h"
#include "platform/Process.h"
#include "platform/Processes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <unistd.h>

using namespace kelvara;
using namespace kelvara::test;

// --- The script's quoting ---------------------------------------------------------------------

TEST(BatchScript, QuotesOnlyWhatTheShellWouldRead)
{
    // Characters such as - : / _ . , + = leave an argument bare. A space, $, backtick, ;, |, &, *,
    // ~ or any non-ASCII letter puts the whole argument in single quotes. An empty argument still
    // becomes '' so the shell keeps it as an argument. An apostrophe closes the quote, adds an
    // escaped one and reopens it, so it's becomes 'it'\''s'.
    const struct {
        const char *arg;
        const char *quoted;
    } cases[] = {
        {"-c:a", "-c:a"},
        {"/out/a-b_c.1,2+3=x.mp3", "/out/a-b_c.1,2+3=x.mp3"},
        {"/media/a b.webm", "'/media/a b.webm'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"$HOME", "'$HOME'"},
        {"a`b`;c|d&e", "'a`b`;c|d&e'"},
        {"ünï", "'ünï'"},
        {"*", "'*'"},
        {"~", "'~'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShellQuote(QString::fromUtf8(c.arg)), QString::fromUtf8(c.quoted)) << c.arg;
    // Unlike ShellQuote, ShellSingleQuote quotes even a path made only of bare characters; the
    // script's ffmpeg= line uses it.
    EXPECT_EQ(ShellSingleQuote("/usr/bin/ffmpeg"), "'/usr/bin/ffmpeg'");
}

// --- GetOutputFileName ------------------------------------------------------------------------

TEST_F(BatchTest, OutputNamesOfTheFolderModesAndChapters)
{
    // The Music folder comes back with a trailing slash and Documents with a trailing "/.". The
    // expected names show both are normalised, so no doubled slash or "." reaches the output path.
    // Any other folder id gives an empty string.
    env.SpecialFolder = [](int id) {
        return id == CSIDL_DESKTOPDIRECTORY ? QString("/home/u/Desktop")
               : id == CSIDL_MYMUSIC        ? QString("/home/u/Music/")
               : id == CSIDL_PERSONAL       ? QString("/home/u/Documents/.")
                                            : QString();
    };
    // Row 0 is the whole file, rows 1 to 4 are chapters of it, and row 5 is an input without an
    // extension.
    rows.Add("/media/in/talk.webm");
    // The chapter title is padded with spaces; case row 1 expects it trimmed to "Intro".
    rows.AddChapter("/media/in/talk.webm", 3, "  Intro ", 0, 1000);
    rows.AddChapter("/media/in/talk.webm", 3, "", 0, 1000);
    rows.AddChapter("/media/in/talk.webm", 3, "1. Intro", 0, 1000);
    rows.AddChapter("/media/in/talk.webm", 12, "a/b:c?\"d\"", 0, 1000);
    rows.Add("/media/in/noext");

    // Modes 0 to 4 put the output beside the input, on the desktop, in music, in documents, or in
    // the typed folder, which is trimmed. For chapter rows the name is "base - NN - title". An
    // empty title becomes "Chapter NN". A title already starting "1." drops the number. In
    // a_b_c_'d' the slash, colon and question mark become underscores and the double quotes become
    // apostrophes. Number 12 keeps both digits and 3 is padded to 03.
    const struct {
        int mode;
        const char *customDir;
        int row;
        const char *expected;
    } cases[] = {
        {0, "", 0, "/media/in/talk.mp3"},
        {1, "", 0, "/home/u/Desktop/talk.mp3"},
        {2, "", 0, "/home/u/Music/talk.mp3"},
        {3, "", 0, "/home/u/Documents/talk.mp3"},
        {4, "  /srv/out/  ", 0, "/srv/out/talk.mp3"},
        {4, "/", 0, "/talk.mp3"},
        {4, "   ", 0, "/media/in/talk.mp3"}, // no folder typed: beside the input, not at "/"
        {0, "", 1, "/media/in/talk - 03 - Intro.mp3"},
        {0, "", 2, "/media/in/talk - 03 - Chapter 03.mp3"},
        {0, "", 3, "/media/in/talk - 1. Intro.mp3"},
        {4, "/srv/out", 4, "/srv/out/talk - 12 - a_b_c_'d'.mp3"},
        {0, "", 5, "/media/in/noext.mp3"},
    };
    for (const auto &c : cases) {
        settings.OutDirMode = c.mode;
        settings.OutDir = c.customDir;
        TBatch b(rows, settings, Windows(), env);
        QString status, err;
        EXPECT_EQ(b.GetOutputFileName(c.row, ".mp3", rows.IsChapterRow(c.row), status, err),
                  c.expected)
            << c.mode << " " << c.row;
        // No output exists at any of these names, so no existing-file policy applies and both
        // status and err stay empty.
        EXPECT_TRUE(status.isEmpty());
        EXPECT_TRUE(err.isEmpty());
    }
}

TEST_F(BatchTest, OutputNamesOfAnAutomaticRun)
{
    // The folder does not exist yet; the last case expects GetOutputFileName to create it, parents
    // included.
    const QString made = dir.filePath("made/deep");
    rows.Add("/media/in/talk.webm");
    const struct {
        const char *outFile;
        QString outDir;
        QString expected;
    } cases[] = {
        {"/x/given.ogg", "", "/x/given.ogg"},     // unchanged, its own extension
        {"given.ogg", "/y/", "/y/given.ogg"},     // no folder: into the output folder
        {"given.ogg", "", "/media/in/given.ogg"}, // no folder, none given: the row's
        {"", made, made + "/talk.mp3"},           // the folder is made with its parents
    };
    // The command line's OutFile and OutDir are honoured only while bAutoConvert is set, as the
    // check below the loop confirms.
    AppParams.RunParams.bAutoConvert = true;
    for (const auto &c : cases) {
        AppParams.RunParams.OutFile = c.outFile;
        AppParams.RunParams.OutDir = c.outDir;
        TBatch b(rows, settings, Windows(), env);
        QString status, err;
        EXPECT_EQ(b.GetOutputFileName(0, ".mp3", false, status, err), c.expected) << c.outFile;
        EXPECT_TRUE(err.isEmpty());
    }
    // The folder's existence shows the name was not only computed but the directory was really
    // made.
    EXPECT_TRUE(QFileInfo(made).isDir());
    // Without the automatic run the command line's output is not used.
    AppParams.RunParams.bAutoConvert = false;
    AppParams.RunParams.OutFile = "/x/given.ogg";
    // Mode 0 would put the output beside the input, which is what the expected name shows; the
    // OutFile above is ignored.
    settings.OutDirMode = 0;
    QString status, err;
    EXPECT_EQ(
        TBatch(rows, settings, Windows(), env).GetOutputFileName(0, ".mp3", false, status, err),
        "/media/in/talk.mp3");
}

TEST_F(BatchTest, ExistingOutputRenameOverwriteSkip)
{
    QDir().mkpath(dir.filePath("out"));
    // With a.mp3 and a_001.mp3 both taken, renaming has to skip past _001.
    ASSERT_TRUE(WriteBytes(Out("a.mp3"), "old"));
    ASSERT_TRUE(WriteBytes(Out("a_001.mp3"), "old"));
    rows.Add(dir.filePath("a.webm"));

    // Policy 0 renames to the first free numbered name, a_002.mp3. Policy 1 keeps a.mp3 and
    // reports "OK - Overwritten". Policy 2 also returns a.mp3 but sets err to "skip", which tells
    // the caller not to convert the row.
    const struct {
        int policy;
        QString expected;
        const char *status;
        const char *err;
    } cases[] = {
        {0, Out("a_002.mp3"), "OK - Renamed", ""},
        {1, Out("a.mp3"), "OK - Overwritten", ""},
        {2, Out("a.mp3"), "Skipped", "skip"},
    };
    for (const auto &c : cases) {
        settings.OutputExists = c.policy;
        TBatch b(rows, settings, Windows(), env);
        QString status, err;
        EXPECT_EQ(b.GetOutputFileName(0, ".mp3", false, status, err), c.expected) << c.policy;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.err);
    }
    // The skip case ran last, and GetOutputFileName itself writes "Skipped" to the row and to the
    // progress window along with the output name it would have used.
    EXPECT_EQ(rows.rows[0].Status, "Skipped");
    EXPECT_EQ(progress.status, "Skipped");
    EXPECT_EQ(progress.output, Out("a.mp3"));

    // The command line's policy wins over the window's.
    AppParams.RunParams.bOverwriteParams = true;
    // The window asks to rename (0), yet err comes back as "skip" because bOverwriteParams makes
    // the command line's opSkip take precedence.
    AppParams.RunParams.Overwrite = opSkip;
    settings.OutputExists = 0;
    QString status, err;
    TBatch(rows, settings, Windows(), env).GetOutputFileName(0, ".mp3", false, status, err);
    EXPECT_EQ(err, "skip");
}

TEST_F(BatchTest, OverwriteNeverNamesTheInputItself)
{
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(WriteBytes(input, "input"));
    const QString link = dir.filePath("link.mp3");
    // The symbolic link makes row 1 a second path to the same file as row 0.
    ASSERT_TRUE(QFile::link(input, link));
    settings.OutDirMode = 0;
    settings.OutputExists = 1;
    rows.Add(input);
    rows.Add(link); // another name of the same file
    // With mode 0 and overwrite, the plain output name would be the input itself, or the file the
    // link points to. The expected result is the numbered _001 name instead, and the status still
    // reads "OK - Overwritten".
    for (int row : {0, 1}) {
        TBatch b(rows, settings, Windows(), env);
        QString status, err;
        const QString name = b.GetOutputFileName(row, ".mp3", false, status, err);
        // For row 1 the base name is "link", so the output is link_001.mp3; the link's target is
        // what makes that name collide.
        EXPECT_EQ(name, QFileInfo(rows.rows[std::size_t(row)].FullFileName).path() + "/" +
                            QFileInfo(rows.rows[std::size_t(row)].FullFileName).completeBaseName() +
                            "_001.mp3");
        EXPECT_EQ(status, "OK - Overwritten");
    }
}

// --- Whole batches on generated media ---------------------------------------------------------

TEST_F(BatchTest, RealTool_ThreeRowsTheSecondBroken)
{
    // Media gives a readable one-second input, as the duration check on a.mp3 below shows.
    const QString a = Media("a.wav");
    const QString broken = dir.filePath("b.webm");
    // 4000 bytes that no demuxer recognises, so the encoder exits with code 1 and the row shows
    // "Error (1)".
    ASSERT_TRUE(WriteBytes(broken, QByteArray(4000, 'x')));
    const QString c = Media("c.wav");
    rows.Add(a);
    rows.Add(broken);
    // The false argument leaves the row unchecked; it is skipped by the walk and not counted in
    // ConvertFileCount.
    rows.Add(dir.filePath("unchecked.wav"), false);
    rows.Add(c);
    settings.AfterConversion = 2; // power off: must not happen with a failure
    settings.KeepDates = true;
    // With KeepDates set, the output is expected to carry this modification time of a.wav, checked
    // on a.mp3 below.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    TFileTimes times;
    times.LastAccessTime = old;
    times.LastWriteTime = old;
    ASSERT_TRUE(SetFileTimes(a, times));

    EXPECT_EQ(Run(), TBatchEnd::Completed);

    EXPECT_EQ(rows.rows[0].Status, "");
    EXPECT_EQ(rows.rows[1].Status, "Error (1)");
    EXPECT_EQ(rows.rows[2].Status, ""); // unchecked: never tried
    EXPECT_EQ(rows.rows[3].Status, "");
    EXPECT_EQ(Batch.ErrorCount, 1);
    // Three checked rows, one of which failed; the unchecked row is not counted.
    EXPECT_EQ(Batch.ConvertFileCount, 3);
    EXPECT_EQ(waits, 6);
    EXPECT_EQ(pump.calls, 3);
    EXPECT_NEAR(test::probeDuration(Out("a.mp3")), 1.0, 0.1);
    EXPECT_EQ(test::probeAudioCodec(Out("c.mp3")), "mp3");
    EXPECT_FALSE(QFileInfo::exists(Out("b.mp3")));
    EXPECT_EQ(QFileInfo(Out("a.mp3")).lastModified(), old);
    EXPECT_EQ(progress.statusColor, AppParams.ColorOK); // the last row went well

    // The error window opens with the count; the log holds the encoder's own words.
    EXPECT_EQ(errors.caption, "Errors (1)");
    EXPECT_EQ(errors.shown, 1);
    EXPECT_EQ(errors.shownModal, 0);
    const QStringList log = ErrorLogLines();
    EXPECT_TRUE(log.contains("Error # 1"));
    EXPECT_TRUE(log.contains("ExitCode: 1"));
    EXPECT_TRUE(log.contains("Input file: \"" + broken + "\""));
    EXPECT_TRUE(log.contains("Output file: \"" + Out("b.mp3") + "\""));
    // The Parameters line holds the encoder's arguments from -y on, with the broken input quoted
    // after -i; exactly one such line must appear.
    const QStringList params = log.filter(
        QRegularExpression("^Parameters: -y .*-i \"" + QRegularExpression::escape(broken)));
    EXPECT_EQ(params.size(), 1);
    EXPECT_FALSE(log.join('\n').contains("  libavutil ")); // the log is filtered

    // No after-conversion action; everything is back as before the batch.
    EXPECT_EQ(powerOffs, 0);
    EXPECT_EQ(host.closed, 0);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(Batch.ConversionRunning);
    // The host is disabled once at the start and enabled once at the end, even though a row
    // failed.
    EXPECT_EQ(host.disabled, 1);
    EXPECT_EQ(host.enabled, 1);
    EXPECT_EQ(host.previewsClosed, 1);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_FALSE(progress.visible); // hidden after the batch: its close box is checked
    EXPECT_EQ(progress.status, "Done");
    EXPECT_EQ(progress.abortText, "Close");
    EXPECT_EQ(progress.caption, "Conversion");
    EXPECT_EQ(progress.appTitle, AppTitleText());
}

TEST_F(BatchTest, RealTool_AllGoodThenTheAfterConversionChoiceApplies)
{
    rows.Add(Media("a.wav"));
    // Choice 0 does nothing, 1 closes the host, 2 closes it and powers off; all three run on the
    // same successful row.
    for (int choice : {0, 1, 2}) {
        settings.AfterConversion = choice;
        // Overwrite: from the second pass on, a.mp3 from the pass before exists, so the row shows
        // "OK - Overwritten" instead of an empty status.
        settings.OutputExists = 1;
        host.closed = 0;
        powerOffs = 0;
        progress.time = "00:00:01.00 / 00:00:01"; // the last batch's figures
        EXPECT_EQ(Run(), TBatchEnd::Completed);
        EXPECT_EQ(progress.timeWhenShown, "") << choice; // a new batch shows none of them
        EXPECT_EQ(host.closed, choice == 0 ? 0 : 1) << choice;
        EXPECT_EQ(powerOffs, choice == 2 ? 1 : 0) << choice;
        // Only the first pass finds no a.mp3, so only it leaves the plain empty status.
        EXPECT_EQ(rows.rows[0].Status, choice == 0 ? "" : "OK - Overwritten");
    }
}

TEST_F(BatchTest, RealTool_ChapterRowsOfAnMkv)
{
    const QString meta = dir.filePath("chapters.txt");
    // Chapter times are in milliseconds: the first chapter runs 0 to 800 ms, the second 800 to
    // 2000 ms and has no title.
    ASSERT_TRUE(WriteBytes(meta, ";FFMETADATA1\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=800\ntitle=Intro\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=800\nEND=2000\n"));
    const QString mkv = dir.filePath("talk.mkv");
    // A two-second sine from lavfi, with chapters mapped from the metadata file, written as Vorbis
    // in Matroska.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-i", meta,
                                 "-map", "0", "-map_chapters", "1", "-c:a", "libvorbis", mkv}));
    // The whole-file row is unchecked, so only the two chapter outputs should appear, of about 0.8
    // and 1.2 seconds.
    rows.Add(mkv, false);
    rows.AddChapter(mkv, 1, "Intro", 0, 800);
    rows.AddChapter(mkv, 2, "", 800, 2000);

    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(Batch.ErrorCount, 0);
    EXPECT_NEAR(test::probeDuration(Out("talk - 01 - Intro.mp3")), 0.8, 0.1);
    EXPECT_NEAR(test::probeDuration(Out("talk - 02 - Chapter 02.mp3")), 1.2, 0.1);
    EXPECT_FALSE(QFileInfo::exists(Out("talk.mp3")));
}

TEST_F(BatchTest, RealTool_OverwriteConvertsBesideAnMp3InputInItsOwnFolder)
{
    const QString input = dir.filePath("song.mp3");
    ASSERT_TRUE(test::makeMedia(input, 1.0, {"-c:a", "libmp3lame"}));
    const QByteArray before = readFile(input);
    settings.OutDirMode = 0;
    settings.OutputExists = 1;
    rows.Add(input);
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    // The input keeps its bytes even though overwrite is chosen and the output would have shared
    // its name.
    EXPECT_EQ(readFile(input), before);
    EXPECT_NEAR(test::probeDuration(dir.filePath("song_001.mp3")), 1.0, 0.1);
    EXPECT_EQ(rows.rows[0].Status, "OK - Overwritten");
}

TEST_F(BatchTest, RealTool_ExtractCopiesTheStreamAndTagsFollowThePanel)
{
    const QString mp4 = dir.filePath("clip.mp4");
    ASSERT_TRUE(test::makeMedia(mp4, 1.0, {"-c:a", "aac", "-metadata", "artist=Source"}, true));
    const QString webm = dir.filePath("tone.webm");
    ASSERT_TRUE(test::makeMedia(webm, 1.0, {"-c:a", "libopus"}));
    rows.Add(mp4);
    rows.Add(webm);
    settings.OutputFormat = ofExtract;
    // With TagSettings at 1, the panel's artist replaces the "Source" artist written into the
    // clip.
    settings.TagSettings = 1;
    settings.TagArtist = "Panel Artist";
    settings.TagAddEncoderInfo = false;
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(Batch.ErrorCount, 0);
    // AAC is copied into M4A; Opus has no extension of its own and is decoded into WAV.
    EXPECT_EQ(test::probeAudioCodec(Out("clip.m4a")), "aac");
    EXPECT_EQ(test::probeTags(Out("clip.m4a")).value("artist"), "Panel Artist");
    // The upper-case .WAV extension is part of the expected file name.
    EXPECT_TRUE(test::probeAudioCodec(Out("tone.WAV")).startsWith("pcm_"));
}

TEST_F(BatchTest, ScriptExportOfTwoRows)
{
    const QString a = dir.filePath("a b.wav");
    const QString c = dir.filePath("it's.wav");
    ASSERT_TRUE(WriteBytes(a, "x"));
    ASSERT_TRUE(WriteBytes(c, "x"));
    QDir().mkpath(dir.filePath("out"));
    ASSERT_TRUE(WriteBytes(Out("skipped.mp3"), "old"));
    rows.Add(a);
    // Its output already exists and policy 2 skips it, so the script holds no line for it.
    rows.Add(dir.filePath("skipped.wav")); // its output exists and the policy skips
    rows.Add(c);
    settings.OutputExists = 2;
    int runs = 0;
    // The counter proves that exporting a script never runs the encoder.
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    // In SaveBatMode the batch writes the commands to BatFileName and does not show the progress
    // window or touch row statuses.
    Batch.SaveBatMode = true;
    Batch.BatFileName = dir.filePath("batch.sh");

    EXPECT_EQ(Run(), TBatchEnd::Completed);

    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rows.statusWrites, 0);
    EXPECT_EQ(progress.shown, 0);
    const QString ff = EncodingParams.ffmpeg;
    // Each file's comment line ends with this run of 93 slashes.
    const QString slashes(93, '/');
    const QString outA = ShellQuote(Out("a b.mp3"));
    const QString outC = ShellQuote(Out("it's.mp3"));
    // The comment lines keep each row's own number, so the skipped second row leaves a gap between
    // file 1 and file 3.
    const QStringList expected = {
        "#!/bin/sh",
        "# UTF-8 encoding",
        "",
        "ffmpeg=" + ShellSingleQuote(ff),
        "# //////// file 1 " + slashes,
        "\"$ffmpeg\" -y -i " + ShellQuote(a) + " -vn -sn -c:a libmp3lame -b:a 64k " + outA,
        "# //////// file 3 " + slashes,
        "\"$ffmpeg\" -y -i " + ShellQuote(c) + " -vn -sn -c:a libmp3lame -b:a 64k " + outC,
        "",
        "printf 'Press Enter to continue...'; read -r _",
    };
    const QByteArray bytes = readFile(Batch.BatFileName);
    // No UTF-8 byte order mark and no carriage returns, either of which would break the shebang
    // line under sh.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith("read -r _\n"));
    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    // The file ends with a newline, so splitting on '\n' yields one empty element after the last
    // expected line.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    // The mask keeps only the permission bits; the set wanted is read, write and execute for the
    // owner, and read and execute for group and others.
    EXPECT_EQ(QFileInfo(Batch.BatFileName).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                  QFileDevice::ExeOther);
}

TEST_F(BatchTest, RealTool_ExportedScriptRunsWithTheShell)
{
    // Inside single quotes, $(x) must stay part of the name and not be run as a command
    // substitution.
    const QString a = Media("a b$(x).wav");
    rows.Add(a);
    Batch.SaveBatMode = true;
    Batch.BatFileName = dir.filePath("batch.sh");
    ASSERT_EQ(Run(), TBatchEnd::Completed);
    // The shell reads the same arguments the runner would execute. Its last line's read meets
    // the end of the input, so the script's own exit code says nothing here.
    QStringList lines;
    // sh -c receives the script path as $0 and runs it with standard input from /dev/null, so the
    // closing read sees end of input and does not wait.
    RunCaptured("/bin/sh", {"-c", "sh \"$0\" </dev/null", Batch.BatFileName}, &lines);
    EXPECT_TRUE(lines.join('\n').contains("Press Enter to continue..."))
        << lines.join('\n').toStdString();
    EXPECT_NEAR(test::probeDuration(Out("a b$(x).mp3")), 1.0, 0.1);
}

TEST_F(BatchTest, NoCheckedRowDoesNothing)
{
    // The only row is unchecked, so Run() returns NoRows before anything starts and power off (2)
    // never applies.
    rows.Add(dir.filePath("a.wav"), false);
    settings.AfterConversion = 2;
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::NoRows);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(progress.shown, 0);
    EXPECT_EQ(errors.shown + errors.shownModal, 0);
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(powerOffs, 0);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(Batch.ConversionRunning);
    // The host ends enabled even though no batch ran.
    EXPECT_EQ(host.enabled, 1);
}

// An abort reported while the first row's encoder runs: the walk ends after that row.
TEST_F(BatchTest, AbortWithPowerOffChosenNeverPowersOff)
{
    rows.Add(dir.filePath("a.wav"));
    rows.Add(dir.filePath("b.wav"));
    settings.AfterConversion = 2;
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    int runs = 0;
    // Each run writes a partial output and one progress line, then requests the abort as if the
    // user pressed it while the encoder ran.
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        ++runs;
        WriteBytes(args.last(), "partial");
        lines->append(ProgressLine);
        Batch.AbortRequested = true;
        return 0u;
    };
    messages.answer = IDYES;

    EXPECT_EQ(Run(), TBatchEnd::Aborted);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rows.rows[0].Status, "Aborted");
    EXPECT_EQ(rows.rows[1].Status, "");
    EXPECT_EQ(powerOffs, 0);
    EXPECT_EQ(host.closed, 0);
    // The abort request is cleared once the batch has ended.
    EXPECT_FALSE(Batch.AbortRequested);
    EXPECT_NE(progress.status, "Done");
    ASSERT_EQ(messages.texts.size(), 1);
    // The partial a.mp3 is offered for deletion with a yes/no box; its type bits are masked with
    // 0xF.
    EXPECT_EQ(messages.texts[0], FormatLangStr(AppStrings.Main.DeleteUnfinished, Out("a.mp3")));
    EXPECT_EQ(messages.flags[0] & 0xF, unsigned(MB_YESNO));
    // IDYES was the answer, so the partial output is gone.
    EXPECT_FALSE(QFileInfo::exists(Out("a.mp3")));
}

// --- The mends --------------------------------------------------------------------------------

TEST_F(BatchTest, RejectedBitrateOrSamplingEndsTheBatchWithItsMessage)
{
    rows.Add(dir.filePath("a.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    // Each case puts one invalid value in the settings: a bitrate of "12x", or a sampling rate of
    // "44k" while the bitrate is valid.
    const struct {
        const char *bitrate;
        const char *sampling;
        QString message;
    } cases[] = {
        {"12x", "Auto", FormatLangStr(AppStrings.Main.AudioBitrateMustBeInteger, "12x")},
        {"64", "44k", FormatLangStr(AppStrings.Main.AudioSamplingMustBeInteger, "44k")},
    };
    for (const auto &c : cases) {
        settings.AudioBitrate = c.bitrate;
        settings.AudioSampling = c.sampling;
        messages.texts.clear();
        progress.statuses.clear();
        // A rejected setting returns Stopped with exactly that message; "Done" never appears among
        // the progress window's statuses.
        EXPECT_EQ(Run(), TBatchEnd::Stopped);
        EXPECT_EQ(messages.texts, QStringList{c.message});
        EXPECT_FALSE(progress.statuses.contains("Done"));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(errors.shown, 0);
}

TEST_F(BatchTest, UnattendedRunNeverShowsABox)
{
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(WriteBytes(blocker.fileName(), "x"));
    // A path below a regular file can never be created as a directory.
    const QString badDir = dir.filePath("file/sub"); // below a file: cannot be made
    rows.Add(dir.filePath("a.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    AppParams.RunParams.bAutoConvert = true;
    AppParams.RunParams.bAutoClose = true;
    // Silent 2 with automatic convert and close is a fully unattended run; each stopping reason
    // below must go to the error log, never to a box.
    AppParams.RunParams.Silent = 2;

    // The command line's output folder.
    AppParams.RunParams.OutDir = badDir;
    EXPECT_EQ(Run(), TBatchEnd::Stopped);
    EXPECT_TRUE(ErrorLogLines().join('\n').contains(
        FormatLangStr(AppStrings.Main.CantCreateDirectory, badDir)));
    // The host is closed when the unattended run stops; the check is "at least once" because
    // AppParams stay set across the later runs.
    EXPECT_GE(host.closed, 1);

    // The window's output folder, the encoder missing, and a rejected bit rate.
    AppParams.RunParams.OutDir.clear();
    // The window's folder is used once the command line's OutDir is cleared, and it fails the same
    // way.
    settings.OutDir = badDir;
    EXPECT_EQ(Run(), TBatchEnd::Stopped);
    EXPECT_TRUE(ErrorLogLines().join('\n').contains(badDir));
    settings.OutDir = dir.filePath("out");
    settings.AudioBitrate = "12x";
    EXPECT_EQ(Run(), TBatchEnd::Stopped);
    EXPECT_TRUE(ErrorLogLines().join('\n').contains("12x"));
    // Last, no encoder can be found at all, which also only stops the run.
    env.FFmpegExe = [] { return QString(); };
    EXPECT_EQ(Run(), TBatchEnd::Stopped);

    // Across all four stopped runs no box appeared and the progress window was never shown.
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(progress.shown, 0);
}

TEST_F(BatchTest, UnattendedRunWithFailuresClosesWithoutTheErrorWindow)
{
    rows.Add(dir.filePath("a.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    env.Run = [](const QString &, const QStringList &, QStringList *) { return 1u; };
    AppParams.RunParams.bAutoConvert = true;
    AppParams.RunParams.bAutoClose = true;
    // Silent 0 shows the error window modally with the count in its caption; silent 2 shows
    // neither it nor the progress window. Both close the host once.
    for (int silent : {0, 2}) {
        AppParams.RunParams.Silent = silent;
        errors = TFakeErrors();
        progress = TFakeProgress();
        host.closed = 0;
        EXPECT_EQ(Run(), TBatchEnd::Completed);
        EXPECT_EQ(errors.shownModal, silent == 2 ? 0 : 1);
        EXPECT_EQ(errors.caption, silent == 2 ? "Errors" : "Errors (1)");
        EXPECT_EQ(host.closed, 1);
        EXPECT_EQ(progress.shown, silent == 2 ? 0 : 1);
    }
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Where no window reaches a screen, a run that closes by itself waits on no window: an automatic
// one logs what it would have shown. A run that stays open, and the boxes of an interactive
// batch, are as before.
TEST_F(BatchTest, AutoCloseWhereNoWindowIsSeenNeverWaitsOnOne)
{
    rows.Add(dir.filePath("a.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    env.Run = [](const QString &, const QStringList &, QStringList *) { return 1u; };
    // host.seen false means the host's windows reach no screen.
    host.seen = false;
    // Automatic runs that close by themselves show no box. A run that stays open, or an
    // interactive batch, still does.
    const struct {
        bool autoConvert, autoClose;
        int silent;
        bool boxes; // a message box still shows
    } cases[] = {
        {true, true, 0, false},  {true, true, 1, false}, {true, false, 0, true},
        {false, false, 0, true}, {false, true, 0, true},
    };
    for (const auto &c : cases) {
        AppParams.RunParams.bAutoConvert = c.autoConvert;
        AppParams.RunParams.bAutoClose = c.autoClose;
        AppParams.RunParams.Silent = c.silent;
        const std::string what =
            ::testing::PrintToString(std::make_tuple(c.autoConvert, c.autoClose, c.silent));
        errors = TFakeErrors();
        messages.texts.clear();
        host.closed = 0;
        // Resets the bitrate that the previous case's second run left at "12x".
        settings.AudioBitrate = "64";
        EXPECT_EQ(Run(), TBatchEnd::Completed) << what;
        EXPECT_EQ(errors.shownModal, 0) << what; // the failures are reported, not shown
        EXPECT_EQ(errors.shown, c.autoClose ? 0 : 1) << what;
        EXPECT_EQ(host.closed, c.autoClose ? 1 : 0) << what;

        // A batch that a message stops: the box, or the log and the close.
        settings.AudioBitrate = "12x";
        // The second run reuses the case's flags with a rejected bitrate. Where no box shows, the
        // message goes to the error log and the host closes a second time, making host.closed 2.
        EXPECT_EQ(Run(), TBatchEnd::Stopped) << what;
        EXPECT_EQ(messages.texts.size(), c.boxes ? 1 : 0) << what;
        if (!c.boxes) {
            EXPECT_TRUE(ErrorLogLines().join('\n').contains("12x")) << what;
            EXPECT_EQ(host.closed, 2) << what;
        }
    }
}

TEST_F(BatchTest, AbortBeforeTheEncoderRanLeavesAnOlderOutputAlone)
{
    QDir().mkpath(dir.filePath("out"));
    ASSERT_TRUE(WriteBytes(Out("a.mp3"), "the user's older output"));
    rows.Add(dir.filePath("a.wav"));
    settings.OutputExists = 1;
    // Overwrite, tags and kept dates are all set, and none of them may touch the older output when
    // the abort comes first.
    settings.TagSettings = 2;
    settings.KeepDates = true;
    // The abort arrives while the analysis lets events run.
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {
        // The abort arrives during analysis, before the output name is used, so the encoder is
        // never started.
        Batch.AbortRequested = true;
    };
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    messages.answer = IDYES;
    EXPECT_EQ(Run(), TBatchEnd::Aborted);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rows.rows[0].Status, "Aborted");
    EXPECT_TRUE(messages.texts.isEmpty()); // nothing of this batch's to delete
    EXPECT_EQ(readFile(Out("a.mp3")), "the user's older output");
}

// The first file converted, the abort while the next one starts (its analysis, or its encoder
// before the first second of audio): nothing of the next file's was written, so nothing is
// offered for deletion and nothing stays; the first file stays.
TEST_F(BatchTest, AbortAtTheNextFilesStartAsksNothing)
{
    // Aborts at the second row's analysis, or at its encoder before a progress line. The first
    // row's a.mp3 must stay in both variants.
    for (const bool inAnalysis : {true, false}) {
        SCOPED_TRACE(inAnalysis ? "analysis" : "encoder start");
        QDir(dir.filePath("out")).removeRecursively();
        rows.rows.clear();
        rows.Add(dir.filePath("a.wav"));
        rows.Add(dir.filePath("b.wav"));
        int analyses = 0;
        env.Analyze = [&](const QString &, const QString &, TVideoFileInfo &) {
            if (++analyses == 2 && inAnalysis)
                Batch.AbortRequested = true;
        };
        int runs = 0;
        // The first run writes real encoded data and a progress line. The second writes only
        // "header" and requests the abort with no progress line, so its output counts as never
        // started.
        env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
            ++runs;
            if (runs == 1)
                WriteEncoded(args.last());
            else
                WriteBytes(args.last(), "header");
            if (runs == 1)
                lines->append(ProgressLine);
            else
                Batch.AbortRequested = true; // told to quit before any progress line
            return 0u;
        };
        messages.answer = IDYES;
        messages.texts.clear();
        EXPECT_EQ(Run(), TBatchEnd::Aborted);
        // When the abort comes in analysis, the second row's encoder never runs.
        EXPECT_EQ(runs, inAnalysis ? 1 : 2);
        EXPECT_EQ(rows.rows[1].Status, "Aborted");
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
        EXPECT_TRUE(HoldsEncoded(readFile(Out("a.mp3"))));
        // The second row's header-only b.mp3 is removed without a question, leaving only a.mp3.
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"a.mp3"});
    }
}

TEST_F(BatchTest, RealTool_AFailedRunLeavesAnOlderOutputItNeverOpened)
{
    const QString broken = dir.filePath("b.webm");
    ASSERT_TRUE(WriteBytes(broken, QByteArray(4000, 'x')));
    QDir().mkpath(dir.filePath("out"));
    ASSERT_TRUE(WriteBytes(Out("b.mp3"), "older"));
    rows.Add(broken);
    settings.OutputExists = 1;
    // The batch still completes. The row records exit code 1, and the older b.mp3 keeps its bytes
    // under the overwrite policy.
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(rows.rows[0].Status, "Error (1)");
    EXPECT_EQ(readFile(Out("b.mp3")), "older");
}

TEST_F(BatchTest, NoFreeNumberedNameFailsTheRow)
{
    QDir().mkpath(dir.filePath("out"));
    // a.mp3 and every one of a_001.mp3 .. a_100000.mp3.
    const QByteArray base = QFile::encodeName(Out("a"));
    for (int i = 0; i <= 100000; ++i) {
        // rightJustified pads to at least three digits: 7 becomes "007", while 1000 stays "1000"
        // since longer numbers are not cut.
        const QByteArray name =
            i == 0 ? base + ".mp3"
                   : base + "_" + QByteArray::number(i).rightJustified(3, '0') + ".mp3";
        // The plain POSIX open makes the 100001 empty files faster than a Qt file object per name
        // would.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    rows.Add(dir.filePath("a.wav"));
    rows.Add(dir.filePath("c.wav"));
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    QStringList outputs;
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        outputs << args.last();
        WriteEncoded(args.last());
        lines->append(ProgressLine);
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    ASSERT_EQ(outputs.size(), 1); // the encoder never got an empty name
    EXPECT_EQ(QFileInfo(outputs[0]).path(), dir.filePath("out"));
    EXPECT_TRUE(HoldsEncoded(readFile(Out("c.mp3"))));
    // The first row fails with a plain "Error" and the walk continues to c.wav, whose own name is
    // free.
    EXPECT_EQ(rows.rows[0].Status, "Error");
    EXPECT_EQ(Batch.ErrorCount, 1);
    EXPECT_TRUE(ErrorLogLines().contains("Error # 1"));
    EXPECT_EQ(errors.caption, "Errors (1)");
}

TEST_F(BatchTest, ChapterRowWithoutARangeFails)
{
    // Start and end are both 500 ms, an empty range, so the row fails before the encoder is run.
    rows.AddChapter(dir.filePath("a.mkv"), 1, "x", 500, 500);
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rows.rows[0].Status, "Error");
    EXPECT_EQ(Batch.ErrorCount, 1);
}

TEST_F(BatchTest, EncoderThatCannotStartEndsTheBatchThroughItsCleanUp)
{
    rows.Add(dir.filePath("a.wav"));
    rows.Add(dir.filePath("b.wav"));
    settings.AfterConversion = 1;
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    // The hook throws an operating system error, as if starting the encoder failed because the
    // program is missing.
    env.Run = [](const QString &, const QStringList &, QStringList *) -> std::uint32_t {
        throw EOSError(ENOENT);
    };
    // A start failure ends the whole batch as Failed, not just the row. The second row is never
    // tried, and AfterConversion's close does not happen.
    EXPECT_EQ(Run(), TBatchEnd::Failed);
    ASSERT_EQ(messages.texts.size(), 1);
    // The tool and the system's reason, not the reason alone.
    EXPECT_EQ(messages.texts[0],
              "Cannot start \"" + AppParams.ffmpeg + "\": " + EOSError(ENOENT).Message());
    // The icon bits, masked with 0xF0, must mark the box as an error.
    EXPECT_EQ(messages.flags[0] & 0xF0, unsigned(MB_ICONERROR));
    EXPECT_EQ(rows.rows[0].Status, "Error");
    EXPECT_EQ(rows.rows[1].Status, "");
    EXPECT_FALSE(Batch.ConversionRunning);
    EXPECT_EQ(host.enabled, 1);
    // The host is re-enabled, but not closed, even though AfterConversion asked for it.
    EXPECT_EQ(host.closed, 0);
    EXPECT_NE(progress.status, "Done");
}

TEST_F(BatchTest, MissingEncoderStopsBeforeAnything)
{
    rows.Add(dir.filePath("a.wav"));
    // An empty path from FFmpegExe means no encoder was found anywhere.
    env.FFmpegExe = [] { return QString(); };
    EXPECT_EQ(Run(), TBatchEnd::Stopped);
    ASSERT_EQ(messages.texts.size(), 1);
    // Where it was looked for, and how to install it.
    EXPECT_TRUE(messages.texts[0].contains(AppParams.ToolsDir + "/FFmpeg/ffmpeg, and ffmpeg on the PATH"))
        << messages.texts[0].toStdString();
    // The message also says how to install the encoder and MediaInfo.
    EXPECT_TRUE(messages.texts[0].contains("apt install ffmpeg libmediainfo0v5"));
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(progress.shown, 0);
    EXPECT_FALSE(Batch.ConversionRunning);
}

// --- Failures an unattended run must explain -------------------------------------------------

TEST_F(BatchTest, ATimeRangeWithNothingInTheFileFailsBeforeTheEncoder)
{
    rows.Add(dir.filePath("a.wav"));
    rows.AddChapter(dir.filePath("a.mkv"), 1, "x", 1000, 2000);
    TVideoFileInfo fiveSeconds;
    fiveSeconds.Duration = 5000;
    // Start and end are given in seconds against a duration in milliseconds. Start 5 s against
    // 5000 ms sits exactly at the end, so it is outside. Start equal to end, or end before start,
    // is an empty range. A duration of 0 means unknown length, so start 30 cannot be judged and is
    // not flagged. Row 1 is a chapter with its own 1000 to 2000 ms range, so the window's start of
    // 30 s is not applied to it.
    const struct {
        const char *what;
        bool start;
        int startS;
        bool end;
        int endS;
        double durationMs;
        int row;
        bool outside;
    } cases[] = {
        {"start beyond the end", true, 30, false, 0, 5000, 0, true},
        {"start at the end", true, 5, false, 0, 5000, 0, true},
        {"start inside", true, 2, false, 0, 5000, 0, false},
        {"length unknown", true, 30, false, 0, 0, 0, false},
        {"start equals end", true, 2, true, 2, 5000, 0, true},
        {"end before start", true, 3, true, 1, 5000, 0, true},
        {"end at 0 without start", false, 0, true, 0, 5000, 0, true},
        {"end inside", false, 0, true, 3, 5000, 0, false},
        {"no range", false, 0, false, 0, 5000, 0, false},
        {"a chapter's own range", true, 30, false, 0, 5000, 1, false},
    };
    for (const auto &c : cases) {
        settings.TimeStart = c.start;
        settings.TimeStartS = c.startS;
        settings.TimeEnd = c.end;
        settings.TimeEndS = c.endS;
        TVideoFileInfo info;
        info.Duration = c.durationMs;
        TEncodingParams ep;
        // The encoding parameters are built first because TimeRangeOutsideFile judges the range
        // they hold.
        GetEncodingParams(ep, settings, info, false, &rows, c.row, {});
        EXPECT_EQ(TimeRangeOutsideFile(ep, settings, rows, c.row, info), c.outside) << c.what;
    }

    // In a batch: the row fails with the string table's text and the encoder never starts.
    rows.rows.pop_back();
    // Only the whole-file row remains: start at 30 s against the 5 s the analysis reports.
    settings.TimeStart = true;
    settings.TimeStartS = 30;
    settings.TimeEnd = false;
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &info) {
        info.Duration = 5000;
    };
    int runs = 0;
    env.Run = [&](const QString &, const QStringList &, QStringList *) {
        ++runs;
        return 0u;
    };
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rows.rows[0].Status, "Error");
    // The log holds the string table's text for the failure.
    EXPECT_TRUE(ErrorLogLines().contains("time range outside the file"));
}

TEST(BatchProgress, OnlyATimePastZeroIsProgress)
{
    // Progress needs a time= past zero on some line. An all-zero time, N/A or a negative time does
    // not count. In the last case the first line's zero is followed by 0.04, which counts.
    const struct {
        QStringList lines;
        bool progress;
    } cases[] = {
        {{}, false},
        {{"Output #0, mp3, to 'a.mp3':", "size=       0kB time=00:00:00.00 bitrate=N/A"}, false},
        {{"size=N/A time=N/A bitrate=N/A speed=N/A"}, false},
        {{"size=       0kB time=-00:00:00.02 bitrate=N/A"}, false},
        {{"size=      40kB time=00:00:01.50 bitrate= 217.6kbits/s", "video:0kB audio:40kB"}, true},
        {{"frame=1 fps=0 time=00:00:00.00 x", "size=  9kB time=00:00:00.04 bitrate=1.8kbits/s"},
         true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncoderReportedProgress(c.lines), c.progress)
            << c.lines.join(" | ").toStdString();
}

TEST_F(BatchTest, AnAutomaticRunNamesEveryFailedAndSkippedRowOnStandardError)
{
    QStringList reported;
    // A collecting sink replaces standard error output for the run; the previous sink is restored
    // at the end.
    const TReportSink previous = SetReportSink([&](const QString &l) { reported << l; });
    QDir().mkpath(dir.filePath("out"));
    ASSERT_TRUE(WriteBytes(Out("kept.mp3"), "old"));
    rows.Add(dir.filePath("bad.wav"));
    rows.Add(dir.filePath("empty.wav"));
    rows.Add(dir.filePath("kept.wav"));
    rows.Add(dir.filePath("good.wav"));
    settings.OutputExists = 2;
    env.Analyze = [](const QString &, const QString &, TVideoFileInfo &) {};
    env.Run = [&](const QString &, const QStringList &args, QStringList *lines) {
        // The encoder writes a temporary file; the input tells the rows apart.
        const QString in = args[args.indexOf("-i") + 1];
        const QString out = in.left(in.size() - 3) + "mp3";
        WriteEncoded(args.last());
        // bad.wav exits with code 1 after a banner. The expected report keeps the version line and
        // the input's error but drops the "configuration:" line.
        if (out.endsWith("bad.mp3")) {
            *lines << "ffmpeg version 5.1"
                   << "  configuration: --x"
                   << dir.filePath("bad.wav") + ": Invalid data found when processing input";
            return 1u;
        }
        // empty.wav exits with 0 yet its only time is zero. It is reported as "no progress" with
        // its last line, and the zero size= line is not repeated.
        if (out.endsWith("empty.mp3")) {
            *lines << "size=       0kB time=00:00:00.00 bitrate=N/A"
                   << "Output file is empty, nothing was encoded";
            return 0u;
        }
        *lines << ProgressLine;
        return 0u;
    };
    AppParams.RunParams.bAutoConvert = true;
    AppParams.RunParams.bAutoClose = true;
    // Silent 0 and 2 must give the same lines: each failed or skipped row is named once, followed
    // by the encoder's own lines indented under "Kelvara:   ".
    for (int silent : {0, 2}) {
        reported.clear();
        AppParams.RunParams.Silent = silent;
        EXPECT_EQ(Run(), TBatchEnd::Completed);
        EXPECT_EQ(
            reported,
            QStringList({"Kelvara: \"" + dir.filePath("bad.wav") +
                             "\": not converted: the encoder's exit code is 1",
                         "Kelvara:   ffmpeg version 5.1",
                         "Kelvara:   " + dir.filePath("bad.wav") +
                             ": Invalid data found when processing input",
                         "Kelvara: \"" + dir.filePath("empty.wav") +
                             "\": not converted: the encoder reported no progress: no "
                             "audio was written",
                         "Kelvara:   Output file is empty, nothing was encoded",
                         "Kelvara: \"" + dir.filePath("kept.wav") + "\": skipped, \"" +
                             Out("kept.mp3") + "\" exists and the settings skip existing files"}))
            << silent;
        // The two failures count as errors. The skipped kept.wav does not, and good.wav is not
        // reported at all.
        EXPECT_EQ(Batch.ErrorCount, 2);
        EXPECT_EQ(rows.rows[1].Status, "Error");
        EXPECT_FALSE(QFileInfo::exists(Out("empty.mp3"))); // the header without audio goes
        EXPECT_TRUE(QFileInfo::exists(Out("good.mp3")));
        // good.mp3 is removed so the next pass converts it again and is not skipped under policy
        // 2, which would add a line.
        QFile::remove(Out("good.mp3"));
    }

    // A run the user started says nothing there.
    reported.clear();
    // With the run parameters back at their defaults, the batch counts as one the user started,
    // and nothing is written to standard error.
    AppParams.RunParams = TRunParams();
    EXPECT_EQ(Run(), TBatchEnd::Completed);
    EXPECT_TRUE(reported.isEmpty());
    SetReportSink(previous);
}
