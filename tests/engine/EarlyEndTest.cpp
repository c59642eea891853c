// The early-end decision: a row fails where the input's framing shows it cut, a demuxer says
// the data stopped, or the conversion falls more than two frames short of an exact declared
// length; estimates never fail it; chapters fail only where they run into the missing part.
// Through the real batch on real media: whole files convert, cut ones fail and under
// "Overwrite" the older output stays byte for byte. A name or a tag holding the encoder's own
// words says nothing.
#include "tests/engine/BatchFixture.h"

#include "engine/PROCS.h"
#include "engine/analysis/Analysis.h"
#include "engine/batch/EarlyEnd.h"
#include "engine/tools/Progress.h"
#include "tests/support/CutMedia.h"

#include <QDir>
#include <QRegularExpression>

using namespace kelvara;
using namespace kelvara::test;

TEST_F(BatchTest, RealTool_OnlyAWholeInputConvertsAndACutOneKeepsTheOlderOutput)
{
    settings.OutputExists = 1;
    settings.OutputFormat = ofMP3;
    AppParams.MediaInfoDll = QStringLiteral("libmediainfo.so.0");
    const QByteArray older = "the user's older output";
    // The program's own suite runs the whole table; here the rows the batch once let through
    // or refused by a length (placeholder sizes, a pipe, a guess, a cut Ogg or FLAC, audio
    // that outlasts the picture), each whole and at its first cut.
    const QStringList names{
        "wav of a recorder", "mkv mp3 on a pipe", "mp3 vbr quiet start", "ogg", "flac",
        "avi audio outlasts"};
    for (const TCutMediaInput &in : cutMediaInputs()) {
        if (!names.contains(in.Case->Name) || (in.Keep < 1.0 && in.Keep != in.Case->Cuts.front()))
            continue;
        const std::string what = in.Name.toStdString();
        QDir(dir.filePath("out")).removeRecursively();
        QDir().mkpath(dir.filePath("out"));
        const QString input = makeCutMedia(dir.path(), in);
        ASSERT_FALSE(input.isEmpty()) << what;
        const QString output = Out(in.Name + ".mp3");
        writeFile(output, older);
        rows.rows.clear();
        rows.Add(input);
        settings.AudioTrack = in.Case->Track;

        EXPECT_EQ(Run(), TBatchEnd::Completed) << what;
        const QString log = ErrorLogLines().join('\n');
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{in.Name + ".mp3"})
            << what;
        if (in.Said() != TSaid::Nothing) {
            // The encoder itself may refuse a cut file (an MP4 without its movie box).
            EXPECT_TRUE(rows.rows[0].Status.startsWith("Error")) << what;
            EXPECT_EQ(readFile(output), older) << what;
            if (!log.contains("ExitCode: ")) {
                EXPECT_EQ(checkEndedEarlyText(log, in.Said()), QString())
                    << what << ": " << log.toStdString();
            }
        } else {
            EXPECT_EQ(rows.rows[0].Status, "OK - Overwritten") << what << ": " << log.toStdString();
            EXPECT_EQ(Batch.ErrorCount, 0) << what;
            EXPECT_NEAR(probeDuration(output), in.Case->Seconds, 0.3) << what;
        }
        QFile::remove(input);
    }
}

static QStringList convert(const QString &input, const QString &output)
{
    QStringList log;
    RunCaptured(test::ffmpegPath(), {"-y", "-i", input, "-vn", "-c:a", "libmp3lame", output}, &log);
    return log;
}

TEST_F(BatchTest, RealTool_ATransportStreamConvertsWholeFromItsStart)
{
    const QString input = dir.filePath("start.ts");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=10", "-c:a", "mp2", input}));
    const QStringList log = convert(input, dir.filePath("start.mp3"));
    const TInputReport report = ReadInputReport(log);
    EXPECT_EQ(report.MappedStream, 0);
    EXPECT_EQ(report.SampleRate, 44100);
    EXPECT_NEAR(report.ConvertedSeconds, 10.0, 0.1);
    EXPECT_EQ(InputEndedEarlyText(log, ReadFraming(input)), QString());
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
        // The output's name holds them too.
        QStringList log = convert(input, dir.filePath(name + ".mp3"));
        ASSERT_TRUE(log.join('\n').contains(input)) << log.join('\n').toStdString();
        const TInputReport report = ReadInputReport(log);
        EXPECT_FALSE(report.EndedPrematurely);
        EXPECT_EQ(report.StreamCount, 1);
        EXPECT_NEAR(report.ConvertedSeconds, 4.0, 0.1);
        EXPECT_EQ(InputEndedEarlyText(log, ReadFraming(input)), QString());

        // Nor does the progress window take the title's line: before the encoder's first
        // progress line, and after a warning took the place of the last one, nothing drives
        // the bar.
        qsizetype first = log.indexOf(QRegularExpression("Output #.*"));
        ASSERT_GT(first, 0);
        while (first < log.size() && !log[first].startsWith("size="))
            ++first;
        log.resize(first);
        ASSERT_TRUE(log.join('\n').contains("title           : " + fake));
        log << "[libmp3lame @ 0x55d0c0] a warning";
        EXPECT_FALSE(ParseProgressOutput(log, 4).has_value());
        log << "size=      32kB time=00:00:02.00 bitrate=  64.0kbits/s speed=40x    ";
        const auto info = ParseProgressOutput(log, 4);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Percent, 50);
    }
}

namespace
{

// The encoder's report of a 240 s mono WAV converted to MP3, up to the time reached.
QStringList reportOf(const QString &reached, const QStringList &more = {})
{
    return QStringList{
               "Input #0, wav, from 'talk.wav':",
               "  Duration: 00:04:00.00, bitrate: 705 kb/s",
               "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, mono, s16",
               "Stream mapping:",
               "  Stream #0:0 -> #0:0 (pcm_s16le (native) -> mp3 (libmp3lame))",
               "Output #0, mp3, to 'talk.mp3':",
               "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp",
           } +
           more +
           QStringList{"size=  100kB time=" + reached + " bitrate= 128.0kbits/s speed=50x    "};
}

TFraming framing(TFramingVerdict verdict, QList<double> streams = {}, double file = 0)
{
    TFraming f;
    f.Verdict = verdict;
    f.Cut = verdict == TFramingVerdict::Cut ? TFramingCut::EndsInsideLastUnit : TFramingCut::None;
    f.StreamSeconds = streams;
    f.FileSeconds = file;
    return f;
}

TFraming zeros(TFraming f)
{
    f.ZeroTailBytes = 400 * 1024;
    return f;
}

} // namespace

TEST(EarlyEndRule, TheFramingAndExactLengthsDecideEstimatesNever)
{
    using V = TFramingVerdict;
    const QString cut = "the file ends inside its last frame";
    const struct {
        const char *what;
        QStringList log;
        TFraming framing;
        TConvertedRange range;
        QString said; // empty: converts
    } cases[] = {
        {"whole", reportOf("00:04:00.00"), framing(V::Whole, {240}), {}, {}},
        // The last progress line may stand a frame or two before the end.
        {"two frames short", reportOf("00:03:59.80"), framing(V::Whole, {240}), {}, {}},
        {"short of the declared length",
         reportOf("00:03:56.40"),
         framing(V::Whole, {240}),
         {},
         "input ended early: declared 240.0 s, converted 236.4 s"},
        {"cut, whatever it reached",
         reportOf("00:04:00.00"),
         framing(V::Cut, {240}),
         {},
         "input ended early: " + cut + ", declared 240.0 s, converted 240.0 s"},
        {"cut without a length",
         reportOf("00:01:00.00"),
         framing(V::Cut),
         {},
         "input ended early: " + cut + ", 60.0 s converted"},
        // The encoder's guess from the bit rate and its "Duration:" are no declared length.
        {"estimated",
         reportOf("00:01:00.00",
                  {"[mp3 @ 0x55d0c0] Estimating duration from bitrate, this may be inaccurate"}),
         framing(V::Unknown),
         {},
         {}},
        {"nothing tells", reportOf("00:01:00.00"), framing(V::Whole), {}, {}},
        {"the demuxer says so",
         reportOf("00:01:00.00", {"[wav @ 0x55d0c0] File ended prematurely"}),
         framing(V::Unknown),
         {},
         "input ended early: the encoder found the data cut short, 60.0 s converted"},
        // A file's length is the stream's only where it is the file's only stream.
        {"the file's length",
         reportOf("00:01:00.00"),
         framing(V::Whole, {}, 240),
         {},
         "input ended early: declared 240.0 s, converted 60.0 s"},
        // Chapters of a cut file: before the cut, into it, wholly in it.
        {"chapter before the cut", reportOf("00:00:10.00"), framing(V::Cut), {true, 0, 10}, {}},
        {"chapter into the cut",
         reportOf("00:00:07.00"),
         framing(V::Cut),
         {true, 20, 30},
         "input ended early: " + cut +
             ", the chapter runs from 20.0 s to 30.0 s, converted to "
             "27.0 s"},
        {"chapter in the missing part",
         reportOf("00:00:00.00"),
         framing(V::Cut),
         {true, 20, 30},
         "input ended early: " + cut +
             ", the chapter runs from 20.0 s to 30.0 s, converted to "
             "20.0 s"},
        {"chapter past a declared end",
         reportOf("00:00:07.00"),
         framing(V::Whole, {27}),
         {true, 20, 30},
         {}},
        {"chapter of a whole file", reportOf("00:00:10.00"), framing(V::Whole), {true, 20, 30}, {}},
        // The chapter table says where it ends, also where the file declares nothing (a file
        // written to a pipe, cut exactly at a unit's edge).
        {"chapter short of its range, nothing declared",
         reportOf("00:00:04.90"),
         framing(V::Whole),
         {true, 20, 30},
         "input ended early: the chapter runs from 20.0 s to 30.0 s, converted to 24.9 s"},
        {"chapter short of its range, nothing known",
         reportOf("00:00:04.90"),
         framing(V::Unknown),
         {true, 20, 30},
         "input ended early: the chapter runs from 20.0 s to 30.0 s, converted to 24.9 s"},
        // A declared length past any real file's is not printed whole.
        {"absurd declared length",
         reportOf("00:01:00.00"),
         framing(V::Whole, {1e300}),
         {},
         "input ended early: declared more than 1000 hours, 60.0 s converted"},
        // A time range is held like a chapter; one open to the end like the whole file from
        // its start; in a whole file that declares nothing it may reach past the end.
        {"range into the cut",
         reportOf("00:00:02.00"),
         framing(V::Cut),
         {false, 1, 4.5, true},
         "input ended early: " + cut + ", the range runs from 1.0 s to 4.5 s, converted to 3.0 s"},
        {"range before the cut", reportOf("00:00:01.00"), framing(V::Cut), {false, 0, 1, true}, {}},
        {"range past a declared end",
         reportOf("00:00:04.00"),
         framing(V::Whole, {5}),
         {false, 1, 9, true},
         {}},
        {"range past the end of a file declaring nothing",
         reportOf("00:00:04.00"),
         framing(V::Whole),
         {false, 1, 9, true},
         {}},
        {"range to the end short of the declared length",
         reportOf("00:00:02.00"),
         framing(V::Whole, {5}),
         {false, 2, -1, true},
         "input ended early: declared 5.0 s, converted 4.0 s"},
        {"range to the end of a cut file",
         reportOf("00:00:03.00"),
         framing(V::Cut),
         {false, 2, -1, true},
         "input ended early: " + cut + ", 5.0 s converted"},
        // Zeros where the units go on, the length before them declared.
        {"zeros after whole units that declare the length",
         reportOf("00:00:09.90"),
         zeros(framing(V::Whole, {20})),
         {},
         "input ended early: declared 20.0 s, converted 9.9 s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InputEndedEarlyText(c.log, c.framing, c.range), c.said) << c.what;

    // With a second stream, the file's length may be the other one's.
    QStringList twoStreams = reportOf("00:01:00.00");
    twoStreams.insert(3, "  Stream #0:1: Video: mpeg4, yuv420p, 160x120, 25 fps");
    EXPECT_EQ(InputEndedEarlyText(twoStreams, framing(V::Whole, {}, 240)), QString());
}

// What a row asks its output to hold, and the words when it holds less: the declared length or
// the range clipped to it; a Matroska track beside others and a file that declares nothing ask
// nothing; a length the encoder's time need not reach leaves room for a priming frame.
TEST(EarlyEndRule, TheOutputIsHeldToWhatTheRowAsks)
{
    using V = TFramingVerdict;
    const QStringList log = reportOf("00:00:08.00");
    const TInputReport report = ReadInputReport(log);
    TFraming held = framing(V::Whole);
    held.HeldSeconds = {8};
    TFraming matroska = framing(V::Whole, {8});
    matroska.Container = "matroska";
    matroska.TrackLengthsAreEnds = true; // as its rule says
    QStringList twoStreams = log;
    twoStreams.insert(3, "  Stream #0:1: Video: mpeg4, yuv420p, 160x120, 25 fps");
    const struct {
        const char *what;
        TFraming input;
        TInputReport report;
        TConvertedRange range;
        double holds;
        QString said; // empty: holds enough
    } cases[] = {
        {"whole", framing(V::Whole, {8}), report, {}, 7.96, {}},
        {"short of the declared length",
         framing(V::Whole, {8}),
         report,
         {},
         3.4,
         "input ended early: the output holds 3.4 s of the 8.0 s the input declares"},
        {"range",
         framing(V::Whole, {8}),
         report,
         {false, 1, 4.5, true},
         2.0,
         "input ended early: the output holds 2.0 s of the 3.5 s from 1.0 s to 4.5 s"},
        {"range clipped to the declared length",
         framing(V::Whole, {5}),
         report,
         {false, 1, 9, true},
         4.0,
         {}},
        {"chapter clipped",
         framing(V::Whole, {5}),
         report,
         {true, 2, 10},
         2.5,
         "input ended early: the output holds 2.5 s of the 3.0 s from 2.0 s to 5.0 s"},
        {"nothing declared", framing(V::Whole), report, {}, 1.0, {}},
        {"matroska alone",
         matroska,
         report,
         {},
         3.0,
         "input ended early: the output holds 3.0 s of the 8.0 s the input declares"},
        {"matroska beside a picture", matroska, ReadInputReport(twoStreams), {}, 3.0, {}},
        {"held, a priming frame short", held, report, {}, 7.92, {}},
        {"held, short",
         held,
         report,
         {},
         5.0,
         "input ended early: the output holds 5.0 s of the 8.0 s the input declares"},
    };
    for (const auto &c : cases) {
        const TAskedLength asked = AskedLength(c.input, c.report, c.range);
        EXPECT_EQ(OutputHoldsTooLittleText(c.holds, asked, c.report.SampleRate), c.said) << c.what;
    }
}

// A stream copy of one stream repacks its input's packets: a copy holds about their bytes,
// more or a little less as it pads; far fewer are packets its demuxer skipped.
TEST(EarlyEndOutputLength, ACopyHoldsAboutItsInputsPacketBytes)
{
    const struct {
        const char *what;
        std::int64_t asked, holds;
        QString said; // empty: holds enough
    } cases[] = {
        {"all of them", 140800, 140800, {}},
        {"packed tighter", 140800, 128000, {}},
        {"more padding", 140800, 150000, {}},
        {"16 KiB less of a small file", 64 * 1024, 48 * 1024, {}},
        {"an eighth less", 800 * 1024, 700 * 1024, {}},
        {"half", 140800, 70400,
         "input ended early: the output holds 68 KB of the input's 137 KB of data packets"},
        {"just past 16 KiB less", 64 * 1024, 48 * 1024 - 1,
         "input ended early: the output holds 47 KB of the input's 64 KB of data packets"},
        {"none asked", 0, 100, {}},
        {"the output declares none", 140800, -1, {}},
    };
    for (const auto &c : cases) {
        TAskedLength asked;
        asked.PacketBytes = c.asked;
        EXPECT_EQ(OutputPacketsTooFewText(c.holds, asked), c.said) << c.what;
    }
}

TEST(EarlyEndReport, OnlyTheEncodersOwnLinesAreRead)
{
    // The user's texts wherever the reports print them: a tag named like the length line, a
    // comment and a chapter title holding the demuxers' words and a stream line, an output
    // name over lines of its own.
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
        "  Stream #0:0: Audio: vorbis, 48000 Hz, mono, fltp",
        "  Stream #0:1: Subtitle: subrip",
        "Stream mapping:",
        "  Stream #0:0 -> #0:0 (vorbis (native) -> mp3 (libmp3lame))",
        "Output #0, mp3, to '/out",
        "[mp3 @ 0x1] File ended prematurely",
        "size=1kB time=03:00:00.00 bitrate=1k speed=1x",
        "Error while decoding: partial file/talk.mp3':",
        "  Metadata:",
        "    comment         : [mkv @ 0x1] File ended prematurely",
        "size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    ",
        "size=      79kB time=00:00:09.98 bitrate= 129.2kbits/s speed=28.9x    ",
    };
    const TInputReport quiet = ReadInputReport(userTexts);
    EXPECT_EQ(quiet.StreamCount, 2);
    EXPECT_EQ(quiet.MappedStream, 0);
    EXPECT_EQ(quiet.SampleRate, 48000);
    EXPECT_DOUBLE_EQ(quiet.ConvertedSeconds, 9.98);
    EXPECT_FALSE(quiet.EndedPrematurely);

    // The same words from the demuxer itself, and the encoder's own error line.
    for (const QString &line : {QString("[matroska,webm @ 0x55d0c0] File ended prematurely"),
                                QString("Error while decoding stream #0:0: partial file")}) {
        EXPECT_TRUE(ReadInputReport(userTexts + QStringList{line}).EndedPrematurely)
            << line.toStdString();
    }
}
