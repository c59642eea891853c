/*
 * Checks how the encoder's input report becomes a TVideoFileInfo record. ParseFFmpegReport is fed
 * hand-written lines and also the real ffmpeg output for sample files. AnalyzeWithFFmpeg is run
 * whole, with and without the MediaInfo library, and with runners that only record their
 * arguments. ParseFFprobeChapters and ReadChaptersFFprobe turn the prober's chapter sections into
 * the chapter table. Tests whose names begin with RealFFmpeg or RealFFprobe start the installed
 * tools on sample media, the rest need no tool, and some change globals such as
 * AppParams.MediaInfoDll, ConsoleLineHandler and CurrentFileInfo.
 */
#include <gtest/gtest.h>

#include "engine/analysis/Analysis.h"
#include "engine/tools/ConRun.h"
#include "tests/support/Media.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// Each call parses into a newly built record, so every checked field comes either from the given
// lines or from the record's defaults.
TVideoFileInfo parse(const QStringList &lines)
{
    TVideoFileInfo info;
    ParseFFmpegReport(lines, info);
    return info;
}

// The encoder's "-i" report of a sample file, as the real ffmpeg prints it.
QStringList ffmpegReport(Sample s)
{
    const QString file = sampleMedia(s);
    // A missing sample gives no lines, and no tool is started for it.
    if (file.isEmpty())
        return {};
    // Given only an input, ffmpeg prints that input's report and ends with an error because no
    // output is named; only the captured lines are used, not the exit status.
    return RunToolDefault(ffmpegPath(), {"-i", file}).Lines;
}

} // namespace

// --- The duration line -------------------------------------------------------------------------

TEST(FFmpegReport, DurationLineCases)
{
    // One row per duration line: the text kept, the length in milliseconds, the start and the
    // length rounded to whole seconds, and the video bit rate estimated from the overall rate.
    struct Case {
        const char *line;
        const char *durationStr;
        double duration;
        std::uint32_t start;
        std::uint32_t seconds;
        std::int32_t videoBitrate;
    } cases[] = {
        // The length is the duration itself: the encoder already leaves the start out.
        {"  Duration: 00:01:40.00, start: 1.500000, bitrate: 1128 kb/s", "00:01:40.00", 100000, 2,
         100, 1068},
        {"  Duration: 00:00:05.00, start: 9.000000, bitrate: 100 kb/s", "00:00:05.00", 5000, 9, 5,
         100},
        {"  Duration: 00:00:05.00, start: 0.000000, bitrate: 101 kb/s", "00:00:05.00", 5000, 0, 5,
         41},
        // A negative start (WebM with Opus) counts as 0.
        {"  Duration: 00:00:02.49, start: -2.500000, bitrate: 50 kb/s", "00:00:02.49", 2490, 0, 2,
         50},
        {"  Duration: 01:02:03.50, bitrate: 320 kb/s", "01:02:03.50", 3723500, 0, 3724, 260},
        {"  Duration: N/A, start: 0.000000, bitrate: N/A", "N/A", 0, 0, 0, 0},
    };
    // In these rows 60 kb/s comes off an overall rate above 100 (1128 to 1068, 101 to 41, 320 to
    // 260), while 100 and 50 are taken whole. Seconds rounds to the nearest second, 2.49 to 2 and
    // 3723.5 to 3724, a start of 1.5 becomes 2, and N/A leaves every value at 0.
    for (const Case &c : cases) {
        // Each failure is labelled with the row's input line.
        SCOPED_TRACE(c.line);
        const TVideoFileInfo info = parse({c.line});
        EXPECT_EQ(info.DurationStr, QString(c.durationStr));
        EXPECT_DOUBLE_EQ(info.Duration, c.duration);
        EXPECT_EQ(info.Start, c.start);
        EXPECT_EQ(info.Seconds, c.seconds);
        EXPECT_EQ(info.VideoStreams[0].Bitrate, c.videoBitrate);
    }
}

// The first line is a notice and the third to fifth are tag text; only the real duration line and
// the last Stream line may be read.
TEST(FFmpegReport, OnlyTheReportsOwnLinesCount)
{
    // A tag's text that holds "Duration:" or "Stream #" is printed as "key : value".
    const TVideoFileInfo info = parse({
        "Guessed Channel Layout for Input Stream #0.0 : mono",
        "  Duration: 00:00:10.00, start: 0.000000, bitrate: 200 kb/s",
        "    comment         : Duration: 01:00:00.00, start: 0",
        "    comment         : Stream #0:7: Audio: mp3, 44100 Hz, stereo",
        "                    : Stream #0:8: Video: h264, yuv420p, 1x1",
        "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, mono, s16, 705 kb/s",
    });
    // The 10 s comes from the real duration line, not from the one hour in the comment tag.
    EXPECT_EQ(info.Seconds, 10u);
    EXPECT_EQ(info.NumberOfAudioStreams, 1);
    EXPECT_EQ(info.NumberOfVideoStreams, 0);
    EXPECT_TRUE(info.StreamsStr[0].Str1.startsWith("Stream #0:0: Audio: pcm_s16le"));
    // StreamsStr holds only the one real stream line.
    EXPECT_FALSE(info.StreamsStr[1].StreamExists);
}

// --- Stream lines ------------------------------------------------------------------------------

TEST(FFmpegReport, VideoLineSplitsOnlyAtCommasOutsideParenthesesAndBrackets)
{
    // The line has commas inside "yuv420p(...)" and inside "[SAR ...]", and those must not split
    // it into pieces.
    const TVideoFileInfo info = parse({
        "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
        "progressive), 320x240 [SAR 1:1 DAR 4:3], 41 kb/s, 25 fps, 25 tbr, 12800 tbn (default)",
    });
    const TVideoStreamInfo &v = info.VideoStreams[0];
    EXPECT_TRUE(v.Exists);
    EXPECT_EQ(v.Codec, "h264 (High) (avc1 / 0x31637661)");
    EXPECT_EQ(v.PixelFormat, "yuv420p(tv, bt709, progressive)");
    EXPECT_EQ(v.Width, 320);
    EXPECT_EQ(v.Height, 240);
    EXPECT_EQ(v.Bitrate, 41);
    EXPECT_DOUBLE_EQ(v.FPS, 25);
    // 41 kb/s spread over 25 fps × 320 × 240 pixels: 41000 / 1920000 ≈ 0.0214 bits per pixel.
    EXPECT_DOUBLE_EQ(v.BitsPerPixel, 41000.0 / (25 * 320 * 240));
    EXPECT_EQ(v.StreamIndex, 0);
}

TEST(FFmpegReport, StreamLineCases)
{
    // Records follow the order of the report, not the stream numbers: #0:3 fills VideoStreams[0]
    // and #0:0 fills VideoStreams[1], and the audio records likewise take streams 12, 2 and 1 in
    // turn.
    const TVideoFileInfo info = parse({
        "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1128 kb/s",
        "  Stream #0:3: Video: mpeg1video, yuv420p(tv), 352x288 [SAR 1:1 DAR 11:9], 104857 kb/s, "
        "25 fps, 25 tbr, 90k tbn",
        "  Stream #0:12(eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 "
        "kb/s (default)",
        "  Stream #0:2: Audio: pcm_s24le, 48000 Hz, 5.1, s32 (24 bit), 6912 kb/s",
        "  Stream #0:1: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, mono, s16, 705 kb/s",
        "  Stream #0:0: Video: vp8, yuv420p(tv, progressive), 320x240, SAR 1:1 DAR 4:3, 25 fps, "
        "25 tbr, 1k tbn",
    });
    ASSERT_EQ(info.NumberOfVideoStreams, 2);
    ASSERT_EQ(info.NumberOfAudioStreams, 3);

    // MPEG-1's buffer maximum is no bit rate: the duration line's estimate stays.
    EXPECT_EQ(info.VideoStreams[0].Bitrate, 1068);
    EXPECT_EQ(info.VideoStreams[0].StreamIndex, 3);
    // 10 s × 25 fps = 250 frames.
    EXPECT_EQ(info.VideoStreams[0].Frames, 250u);
    // No bit rate piece: the frame rate comes from the fifth piece.
    EXPECT_DOUBLE_EQ(info.VideoStreams[1].FPS, 25);
    EXPECT_EQ(info.VideoStreams[1].Width, 320);

    const TAudioStreamInfo &aac = info.AudioStreams[0];
    EXPECT_EQ(aac.StreamIndex, 12);
    EXPECT_EQ(aac.CodecFF, "aac");
    EXPECT_EQ(aac.Codec, "aac (LC) (mp4a / 0x6134706D)");
    EXPECT_EQ(aac.Channels, 2);
    EXPECT_EQ(aac.Bitrate, 128);
    // Sample formats map to bit depths: fltp gives 0, "s32 (24 bit)" gives 32 and s16 gives 16.
    EXPECT_EQ(aac.BitsPerSample, 0); // fltp
    EXPECT_EQ(info.AudioStreams[1].BitsPerSample, 32);
    EXPECT_EQ(info.AudioStreams[1].Channels, 0); // 5.1 is neither stereo nor mono
    EXPECT_EQ(info.AudioStreams[2].BitsPerSample, 16);
    EXPECT_EQ(info.AudioStreams[2].Channels, 1);
    EXPECT_EQ(info.AudioStreams[2].StreamIndex, 1);
}

// 12 video lines numbered 0 to 11, then 288 audio lines numbered 12 to 299, 300 in all.
TEST(FFmpegReport, LimitsDropRecordsButKeepCounting)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QString("  Stream #0:%1: Video: h264, yuv420p, 64x48, 25 fps").arg(i);
    for (int i = 12; i < 300; ++i)
        lines << QString("  Stream #0:%1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s").arg(i);
    const TVideoFileInfo info = parse(lines);
    // All 12 video lines fall within the lines that are kept.
    EXPECT_EQ(info.NumberOfVideoStreams, 12);
    EXPECT_TRUE(info.VideoStreams[9].Exists);
    EXPECT_EQ(info.VideoStreams[9].StreamIndex, 9);
    // 255 lines are kept: 12 video and 243 audio, of which 98 fill records.
    EXPECT_TRUE(info.StreamsStr[254].StreamExists);
    EXPECT_FALSE(info.StreamsStr[255].StreamExists);
    // The audio count covers all 243 kept audio lines, well past the 98 records that are filled,
    // while the 45 lines after the 255th are not counted at all.
    EXPECT_EQ(info.NumberOfAudioStreams, 243);
    EXPECT_TRUE(info.AudioStreams[97].Exists);
    // Audio record 97 comes from the 98th audio line, stream number 109.
    EXPECT_EQ(info.AudioStreams[97].StreamIndex, 12 + 97);
}

// --- The encoder's real report ---------------------------------------------------------------

TEST(FFmpegReport, RealFFmpegMp4KeepsSizeRateAndPixelFormat)
{
    const TVideoFileInfo info = parse(ffmpegReport(Sample::Mp4H264Aac));
    ASSERT_EQ(info.NumberOfVideoStreams, 1);
    const TVideoStreamInfo &v = info.VideoStreams[0];
    EXPECT_EQ(v.PixelFormat, "yuv420p(tv, bt709, progressive)");
    EXPECT_EQ(v.Width, 320);
    EXPECT_EQ(v.Height, 240);
    EXPECT_DOUBLE_EQ(v.FPS, 25);
    EXPECT_GT(v.Bitrate, 0);
    EXPECT_GT(v.BitsPerPixel, 0);
    ASSERT_EQ(info.NumberOfAudioStreams, 1);
    EXPECT_EQ(info.AudioStreams[0].CodecFF, "aac");
    EXPECT_EQ(info.AudioStreams[0].StreamIndex, 1);
    EXPECT_EQ(info.AudioStreams[0].Channels, 1);
    EXPECT_GT(info.AudioStreams[0].Bitrate, 0);
}

TEST(FFmpegReport, RealFFmpegTsWithLargeStartKeepsItsLength)
{
    const TVideoFileInfo info = parse(ffmpegReport(Sample::TsLargeStart));
    // ffmpeg prints about "Duration: 00:00:01.53, start: 11.4": the length is 2 s, not 0.
    EXPECT_EQ(info.Start, 11u);
    EXPECT_EQ(info.Seconds, 2u);
    // The length in milliseconds stays near 1.5 s, with no start added to it.
    EXPECT_NEAR(info.Duration, 1500, 100);
    ASSERT_EQ(info.NumberOfVideoStreams, 1);
    EXPECT_EQ(info.VideoStreams[0].Width, 320);
    EXPECT_DOUBLE_EQ(info.VideoStreams[0].FPS, 25);
    EXPECT_EQ(info.AudioStreams[0].CodecFF, "mp2");
}

TEST(FFmpegReport, RealFFmpegWebmOpusNegativeStartCountsAsZero)
{
    const QStringList lines = ffmpegReport(Sample::WebmOpus);
    // Guards the premise: without a negative start in the real report, the test would show
    // nothing.
    ASSERT_TRUE(lines.join('\n').contains("start: -0.007"));
    const TVideoFileInfo info = parse(lines);
    EXPECT_EQ(info.Start, 0u);
    EXPECT_EQ(info.Seconds, 2u);
    // About 1.53 s, which Seconds rounds to 2.
    EXPECT_NEAR(info.Duration, 1530, 10);
    EXPECT_EQ(info.AudioStreams[0].CodecFF, "opus");
    EXPECT_DOUBLE_EQ(info.VideoStreams[0].FPS, 25);
}

TEST(FFmpegReport, RealFFmpegWavAndMkvStreams)
{
    const QStringList wavLines = ffmpegReport(Sample::WavMono);
    // The notice line must be present, so the test shows that it is not taken for a stream.
    ASSERT_TRUE(wavLines.join('\n').contains("Guessed Channel Layout for Input Stream #0.0"));
    const TVideoFileInfo wav = parse(wavLines);
    EXPECT_EQ(wav.NumberOfAudioStreams, 1);
    EXPECT_FALSE(wav.StreamsStr[1].StreamExists);
    EXPECT_EQ(wav.AudioStreams[0].CodecFF, "pcm_s16le");
    EXPECT_EQ(wav.AudioStreams[0].BitsPerSample, 16);
    EXPECT_EQ(wav.AudioStreams[0].Bitrate, 705);

    const TVideoFileInfo mkv = parse(ffmpegReport(Sample::MkvChapters));
    EXPECT_EQ(mkv.NumberOfAudioStreams, 2);
    EXPECT_EQ(mkv.NumberOfVideoStreams, 0);
    EXPECT_EQ(mkv.AudioStreams[1].StreamIndex, 1);
    EXPECT_EQ(mkv.AudioStreams[1].CodecFF, "vorbis");
}

// --- The whole analysis ------------------------------------------------------------------------

TEST(AnalyzeWithFFmpeg, MissingFileOrEncoderLeavesOnlyNameAndSize)
{
    // A 5-byte file whose name holds a blank.
    QTemporaryDir dir;
    const QString file = dir.filePath("some file.mp4");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    f.close();

    TVideoFileInfo info;
    // Stale values are set first, to show that the record is cleared before any analysis.
    info.Format = "old";
    info.AudioStreams[0].Exists = true;
    bool ran = false;
    const TToolRunner spy = [&](const QString &, const QStringList &) {
        ran = true;
        return TToolOutput{};
    };
    // The encoder path names no file; the file's name and size are still filled in, and the spy is
    // not called.
    AnalyzeWithFFmpeg(file, dir.filePath("no-ffmpeg"), info, spy);
    EXPECT_EQ(info.FileName, file);
    EXPECT_EQ(info.FileSize, 5);
    EXPECT_TRUE(info.Format.isEmpty());
    EXPECT_FALSE(info.AudioStreams[0].Exists);

    // With the input missing, the size becomes 0; across both runs the spy was never called.
    AnalyzeWithFFmpeg(dir.filePath("missing.mp4"), ffmpegPath(), info, spy);
    EXPECT_EQ(info.FileSize, 0);
    EXPECT_FALSE(ran);
}

TEST(AnalyzeWithFFmpeg, FileNameReachesTheToolAsOneArgument)
{
    QTemporaryDir dir;
    // A path longer than the 511 characters of old; a name with blanks, quotes and a "$".
    const QString deep =
        dir.filePath(QString(200, 'x') + "/" + QString(200, 'y') + "/" + QString(200, 'z'));
    // The directory path alone is over 600 characters long.
    ASSERT_TRUE(QDir().mkpath(deep));
    // Blanks, quotes and "$HOME" would be split or expanded if the name went through a shell.
    const QString file = deep + "/a \"b\" $HOME 'c'.mp4";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QStringList seen;
    // The recording runner keeps the argument list and returns an empty output; the global
    // CurrentFileInfo is the target record here.
    AnalyzeWithFFmpeg(file, ffmpegPath(), CurrentFileInfo,
                      [&](const QString &, const QStringList &args) {
                          seen = args;
                          return TToolOutput{};
                      });
    // The file reaches the tool as one argument, spelt exactly as given.
    EXPECT_EQ(seen, QStringList({"-i", file}));
    EXPECT_EQ(CurrentFileInfo.FileName, file);
}

TEST(AnalyzeWithFFmpeg, RealFFmpegAndMediaInfoMp4)
{
    // Loading MediaInfo under this library name lets its values fill in beside the encoder's.
    AppParams.MediaInfoDll = "libmediainfo.so.0";
    const QString file = sampleMedia(Sample::Mp4H264Aac);
    ASSERT_FALSE(file.isEmpty());
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(file, ffmpegPath(), info);
    // "MPEG-4", "AVC" and "AAC" come from MediaInfo, while CodecFF "aac" and the pixel format stay
    // the encoder's.
    EXPECT_EQ(info.Format, "MPEG-4");
    // Two data streams: the one video stream and the one audio stream.
    EXPECT_EQ(info.NumberOfDataStreams, 2);
    EXPECT_EQ(info.Seconds, 2u);
    const TVideoStreamInfo &v = info.VideoStreams[0];
    EXPECT_EQ(v.Codec, "AVC");
    EXPECT_EQ(v.PixelFormat, "yuv420p(tv, bt709, progressive)"); // the encoder's alone
    EXPECT_EQ(v.Width, 320);
    EXPECT_GT(v.StreamSize, 0);
    const TAudioStreamInfo &a = info.AudioStreams[0];
    EXPECT_TRUE(a.Exists);
    EXPECT_EQ(a.CodecFF, "aac");
    EXPECT_EQ(a.Codec, "AAC");
    EXPECT_EQ(a.SamplingRate, 44100);
    EXPECT_EQ(a.BitrateMode, "CBR");
    EXPECT_EQ(a.Bitrate % 2, 0);
    EXPECT_TRUE(info.MediaInfoFull.contains("MPEG-4"));
}

TEST(AnalyzeWithFFmpeg, RealFFmpegWavOnlyAudioTakesTheOverallRate)
{
    AppParams.MediaInfoDll = "libmediainfo.so.0";
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(sampleMedia(Sample::WavMono), ffmpegPath(), info);
    EXPECT_EQ(info.NumberOfDataStreams, 1);
    // The encoder's stream line gives 705 kb/s for this file, as RealFFmpegWavAndMkvStreams shows;
    // with a single data stream, the audio rate takes the overall rate of 706.
    EXPECT_EQ(info.OverallBitrate, 706);
    EXPECT_EQ(info.AudioStreams[0].Bitrate, 706);
}

// --- Chapters through the prober ---------------------------------------------------------------

TEST(FFprobeChapters, ParseCases)
{
    TVideoFileInfo info;
    // Chapter 0 runs from 0 to 10.5 s, and its tags section, under an upper-cased "CHAPTERS"
    // header, holds no title, so the title is "Chapter 1". Chapter 1 starts at "10,5", read as
    // 10500 ms with the text kept, and ends at 20250, so it lasts 9750 ms; its title "Two\: B"
    // loses the backslash. Chapter 2's end is N/A, so the count stays at 2.
    ParseFFprobeChapters({"[chapters.chapter.0]", "id=1", "start_time=0.000000", "end_time=10.5",
                          "[CHAPTERS.chapter.0.tags]", "other=x", "[chapters.chapter.1]", "id=2",
                          "start_time=10,5", "end_time=20.250000", "[chapters.chapter.1.tags]",
                          "title=Two\\: B", "[chapters.chapter.2]", "id=3", "start_time=20.25",
                          "end_time=N/A"},
                         info);
    EXPECT_EQ(info.ChapterCount, 2);
    EXPECT_EQ(info.Chapters[0].StartTimeMs, 0);
    EXPECT_EQ(info.Chapters[0].EndTimeMs, 10500);
    EXPECT_EQ(info.Chapters[0].DurationMs, 10500);
    EXPECT_EQ(info.Chapters[0].Title, "Chapter 1");
    EXPECT_EQ(info.Chapters[1].StartTimeMs, 10500);
    EXPECT_EQ(info.Chapters[1].EndTimeMs, 20250);
    EXPECT_EQ(info.Chapters[1].DurationMs, 9750);
    EXPECT_EQ(info.Chapters[1].Title, "Two: B");
    EXPECT_EQ(info.Chapters[1].IDStr, "2");
    EXPECT_EQ(info.Chapters[1].StartTimeStr, "10,5");
    EXPECT_FALSE(info.Chapters[2].Exists); // its end is no number: the table ends there

    TVideoFileInfo none;
    none.Chapters[0].Exists = true;
    // Lines with no chapter section give a count of 0 and clear the stale entry set beforehand.
    ParseFFprobeChapters({"ffprobe version 5.1", "# ffprobe output"}, none);
    EXPECT_EQ(none.ChapterCount, 0);
    EXPECT_FALSE(none.Chapters[0].Exists);
}

TEST(FFprobeChapters, AtMost256AreRead)
{
    // 257 chapters, chapter i running from i s to i+1 s.
    QStringList lines;
    for (int i = 0; i < 257; ++i)
        lines << QString("[chapters.chapter.%1]").arg(i) << QString("start_time=%1").arg(i)
              << QString("end_time=%1").arg(i + 1);
    TVideoFileInfo info;
    ParseFFprobeChapters(lines, info);
    // The 257th chapter is dropped; the last one kept, index 255, ends at 256 s, which is 256000
    // ms.
    EXPECT_EQ(info.ChapterCount, 256);
    EXPECT_EQ(info.Chapters[255].EndTimeMs, 256000);
}

TEST(FFprobeChapters, RealFFprobeMkvChaptersWithEscapedTitles)
{
    const QString file = sampleMedia(Sample::MkvChapters);
    ASSERT_FALSE(file.isEmpty());
    TVideoFileInfo info;
    ReadChaptersFFprobe(file, ffprobePath(), info);
    ASSERT_EQ(info.ChapterCount, 3);
    EXPECT_EQ(info.Chapters[0].Title, sampleChapterTitle(0));
    // "\\n" in the prober's text is a backslash and an n, not a line break.
    EXPECT_EQ(info.Chapters[1].Title, sampleChapterTitle(1));
    EXPECT_TRUE(info.Chapters[2].Title.isEmpty()); // no tags section at all
    EXPECT_EQ(info.Chapters[1].StartTimeMs, 500);
    // Chapter 2 runs from 1000 to 1500 ms, so it lasts 500 ms.
    EXPECT_EQ(info.Chapters[2].EndTimeMs, 1500);
    EXPECT_EQ(info.Chapters[2].DurationMs, 500);
    EXPECT_EQ(info.Chapters[2].IDStr, "3");
    EXPECT_FALSE(info.Chapters[3].Exists);
}

TEST(FFprobeChapters, MissingFileOrProberLeavesTheRecord)
{
    TVideoFileInfo info;
    // A stale count of 7 shows that neither failed read touches the record.
    info.ChapterCount = 7;
    ReadChaptersFFprobe("/nonexistent/a.mkv", ffprobePath(), info);
    ReadChaptersFFprobe(sampleMedia(Sample::WavMono), "/nonexistent/ffprobe", info);
    EXPECT_EQ(info.ChapterCount, 7);
}

TEST(AnalyzeWithFFmpeg, RealFFmpegRunsWithoutLineHandlerAndSurvivesABadTool)
{
    int handled = 0;
    // The handler only counts calls.
    ConsoleLineHandler = [&](std::uint32_t, const QString &) { ++handled; };
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(sampleMedia(Sample::WavMono), ffmpegPath(), info);
    EXPECT_EQ(info.NumberOfAudioStreams, 1);
    // The analysis passes none of its output lines to the handler, yet the handler is still set
    // when it returns.
    EXPECT_EQ(handled, 0);
    ASSERT_TRUE(ConsoleLineHandler); // restored after the run

    // An "encoder" that exists but cannot be started gives the empty analysis, not a raise.
    QTemporaryDir dir;
    // A file named ffmpeg that holds text, not a program.
    const QString notExe = dir.filePath("ffmpeg");
    QFile f(notExe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    // With MediaInfoDll cleared, the encoder is the only source, so the empty result is the
    // encoder's.
    AppParams.MediaInfoDll.clear();
    // An empty runner is passed here, in place of the recording ones used above.
    EXPECT_NO_THROW(AnalyzeWithFFmpeg(sampleMedia(Sample::WavMono), notExe, info, {}));
    EXPECT_EQ(info.NumberOfAudioStreams, 0);
    // The size is still read from the input, even though no stream was found.
    EXPECT_GT(info.FileSize, 0);
    // The handler is global, so it is cleared before the handled counter it captures goes out of
    // scope.
    ConsoleLineHandler = nullptr;
}
