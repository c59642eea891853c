// The early-end decision on real media through the real batch: whole files convert even where
// their track starts late, is shorter than the file, has only a guessed length, a wrong length
// field, or a name and tags holding the encoder's own words; files cut short fail, and under
// "Overwrite" the older output stays byte for byte.
#include "tests/engine/BatchFixture.h"

#include "engine/Analysis.h"
#include "engine/EarlyEnd.h"
#include "engine/PROCS.h"
#include "engine/Progress.h"
#include "tests/support/CutMedia.h"

#include <QDir>
#include <QRegularExpression>

using namespace kelvara;
using namespace kelvara::test;

TEST_F(BatchTest, RealTool_OnlyAWholeInputConvertsAndACutOneKeepsTheOlderOutput)
{
    settings.OutputExists = 1;
    const QByteArray older = "the user's older output";
    for (const TCutMediaCase &c : cutMediaCases()) {
        const std::string what = c.Name.toStdString();
        // The tracks' lengths are the library's; without it the encoder's report is all.
        AppParams.MediaInfoDll = c.NoLibrary ? QString() : QStringLiteral("libmediainfo.so.0");
        QDir(dir.filePath("out")).removeRecursively();
        QDir().mkpath(dir.filePath("out"));
        const QString input = makeCutMedia(dir.path(), c);
        ASSERT_FALSE(input.isEmpty()) << what;
        const QString output = Out(c.Name + c.OutExt);
        writeFile(output, older);
        rows.rows.clear();
        rows.Add(input);
        settings.OutputFormat = c.Output == TOutput::Copy  ? ofExtract
                                : c.Output == TOutput::Wav ? ofWAV
                                                           : ofMP3;
        settings.AudioTrack = c.Track;

        EXPECT_EQ(Run(), TBatchEnd::Completed) << what;
        const QString log = ErrorLogLines().join('\n');
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{c.Name + c.OutExt})
            << what;
        if (c.Fails()) {
            EXPECT_EQ(rows.rows[0].Status, "Error") << what;
            EXPECT_EQ(readFile(output), older) << what;
            EXPECT_EQ(checkEndedEarlyText(log, c.Said), QString())
                << what << ": " << log.toStdString();
        } else {
            EXPECT_EQ(rows.rows[0].Status, "OK - Overwritten") << what << ": " << log.toStdString();
            EXPECT_EQ(Batch.ErrorCount, 0) << what;
            EXPECT_NE(readFile(output), older) << what;
            EXPECT_GT(probeDuration(output), 4.0) << what;
        }
        QFile::remove(input);
    }
}

// What the encoder printed while converting a real file, with the library's record of it.
struct TConverted {
    QStringList Log;
    TVideoFileInfo Info;
};

static TConverted convert(const QString &input, const QString &output)
{
    TConverted c;
    AppParams.MediaInfoDll = QStringLiteral("libmediainfo.so.0");
    AnalyzeWithFFmpeg(input, test::ffmpegPath(), c.Info);
    RunCaptured(test::ffmpegPath(), {"-y", "-i", input, "-vn", "-c:a", "libmp3lame", output},
                &c.Log);
    return c;
}

TEST_F(BatchTest, RealTool_ATransportStreamsLengthAlreadyLeavesItsStartOut)
{
    const QString input = dir.filePath("start.ts");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=10", "-c:a", "mp2", input}));
    const TConverted c = convert(input, dir.filePath("start.mp3"));
    const TInputReport report = ReadInputReport(c.Log);
    EXPECT_EQ(report.Format, "mpegts");
    EXPECT_GT(report.StartSeconds, 1.0); // the muxer's delay
    EXPECT_NEAR(LengthToReach(report, c.Info), 10.0, 0.1);
    EXPECT_NEAR(report.ConvertedSeconds, 10.0, 0.1);
}

TEST_F(BatchTest, RealTool_NamesAndTagsNeverSpeakForTheEncoder)
{
    // Whole files whose names and tags hold the demuxers' words and a progress line's keys; a
    // name may even hold line breaks.
    const QString fake = "size=1kB time=03:00:00.00 bitrate=1k speed=1x"; // no "/" for the name
    const QString mark = "[mp3 @ 0x1] File ended prematurely";
    for (const QString &name :
         {fake + " partial file.mkv", "a\n" + fake + "\n" + mark + "\nb.mkv"}) {
        SCOPED_TRACE(name.toStdString());
        const QString input = dir.filePath(name);
        ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=4", "-c:a", "libvorbis", "-metadata",
                               "title=" + fake, "-metadata",
                               "comment=line one\n" + fake + "\n" + mark, input}));
        TConverted c = convert(input, dir.filePath("out.mp3"));
        ASSERT_TRUE(c.Log.join('\n').contains(input)) << c.Log.join('\n').toStdString();
        const TInputReport report = ReadInputReport(c.Log);
        EXPECT_FALSE(report.EndedPrematurely);
        EXPECT_EQ(report.StreamCount, 1);
        EXPECT_NEAR(report.DurationSeconds, 4.0, 0.1);
        EXPECT_NEAR(report.ConvertedSeconds, 4.0, 0.1);
        EXPECT_EQ(InputEndedEarlyText(c.Log, c.Info), QString());

        // Nor does the progress window take the title's line: before the encoder's first
        // progress line, and after a warning took the place of the last one, nothing drives
        // the bar.
        qsizetype first = c.Log.indexOf(QRegularExpression("Output #.*"));
        ASSERT_GT(first, 0);
        while (first < c.Log.size() && !c.Log[first].startsWith("size="))
            ++first;
        c.Log.resize(first);
        ASSERT_TRUE(c.Log.join('\n').contains("title           : " + fake));
        EXPECT_FALSE(ParseProgressOutput(c.Log, 4).has_value());
        c.Log << "[libmp3lame @ 0x55d0c0] a warning";
        EXPECT_FALSE(ParseProgressOutput(c.Log, 4).has_value());
        c.Log << "size=      32kB time=00:00:02.00 bitrate=  64.0kbits/s speed=40x    ";
        const auto info = ParseProgressOutput(c.Log, 4);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Percent, 50);
    }
}

TEST(EarlyEndReport, OnlyTheEncodersOwnLinesAreRead)
{
    // The user's texts wherever the input's report prints them: a tag named like the length
    // line, a comment and a chapter title holding the demuxers' words and a stream line.
    const QStringList userTexts{
        "Input #0, matroska,webm, from 'Estimating duration from bitrate partial file.mkv':",
        "  Metadata:",
        "    Duration:       : 99:00:00.00, start: 50.000000",
        "    comment         : [mkv @ 0x1] File ended prematurely",
        "                    : Error: partial file",
        "  Duration: 00:00:10.00, start: 1.500000, bitrate: 50 kb/s",
        "  Chapters:",
        "    Chapter #0:0: start 0.000000, end 5.000000",
        "      Metadata:",
        "        title           : Stream #0:7: Audio: File ended prematurely",
        "  Stream #0:0: Audio: vorbis, 44100 Hz, mono, fltp",
        "  Stream #0:1: Subtitle: subrip",
        "Stream mapping:",
        "  Stream #0:0 -> #0:0 (vorbis (native) -> mp3 (libmp3lame))",
        "Output #0, mp3, to 'Estimating duration from bitrate partial file.mp3':",
        "  Metadata:",
        "    comment         : [mkv @ 0x1] File ended prematurely",
        "size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    ",
        "size=      79kB time=00:00:09.98 bitrate= 129.2kbits/s speed=28.9x    ",
    };
    const TInputReport quiet = ReadInputReport(userTexts);
    EXPECT_EQ(quiet.Format, "matroska,webm");
    EXPECT_DOUBLE_EQ(quiet.DurationSeconds, 10.0);
    EXPECT_DOUBLE_EQ(quiet.StartSeconds, 1.5);
    EXPECT_EQ(quiet.StreamCount, 2);
    EXPECT_EQ(quiet.MappedStream, 0);
    EXPECT_DOUBLE_EQ(quiet.ConvertedSeconds, 9.98);
    EXPECT_FALSE(quiet.DurationEstimated);
    EXPECT_FALSE(quiet.SizeNotDeclared);
    EXPECT_FALSE(quiet.EndedPrematurely);

    // The same words from the demuxer itself, and the encoder's own error line.
    QStringList said = userTexts;
    said.prepend("[wav @ 0x55d0c0] Ignoring maximum wav data size, file may be invalid");
    said.prepend("[wav @ 0x55d0c0] Estimating duration from bitrate, this may be inaccurate");
    const TInputReport marked = ReadInputReport(said);
    EXPECT_TRUE(marked.DurationEstimated);
    EXPECT_TRUE(marked.SizeNotDeclared);
    EXPECT_FALSE(marked.EndedPrematurely);
    for (const QString &line : {QString("[matroska,webm @ 0x55d0c0] File ended prematurely"),
                                QString("Error while decoding stream #0:0: partial file")}) {
        EXPECT_TRUE(ReadInputReport(userTexts + QStringList{line}).EndedPrematurely)
            << line.toStdString();
    }
}
