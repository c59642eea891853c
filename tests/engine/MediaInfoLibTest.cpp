#include <gtest/gtest.h>

#include "engine/analysis/Analysis.h"
#include "engine/analysis/MediaInfoLib.h"
#include "platform/CharacterSet.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <clocale>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// The library's answers as a table: "kind/number/parameter" -> text.
class FakeSource : public IMediaInfoSource
{
  public:
    QMap<QString, QString> Values;
    QString Report = "General\nFormat : fake";

    void set(int kind, int number, const QString &param, const QString &value)
    {
        Values.insert(QString("%1/%2/%3").arg(kind).arg(number).arg(param), value);
    }
    QString Inform() override { return Report; }
    QString Get(int kind, int number, const QString &param) override
    {
        return Values.value(QString("%1/%2/%3").arg(kind).arg(number).arg(param));
    }
};

FakeSource audioOnly(const QString &bitRate, const QString &mode, const QString &overall)
{
    FakeSource s;
    s.set(miGeneral, 0, "StreamCount", "1");
    s.set(miAudio, 0, "StreamCount", "1");
    s.set(miGeneral, 0, "OverallBitRate", overall);
    s.set(miAudio, 0, "BitRate", bitRate);
    s.set(miAudio, 0, "BitRate_Mode", mode);
    s.set(miAudio, 0, "StreamSize", "80000");
    return s;
}

} // namespace

TEST(MediaInfo, AudioBitRateCases)
{
    struct Case {
        const char *bitRate;
        const char *mode;
        const char *overall;
        std::int32_t expected;
        std::int32_t dataMs; // what its 80000 bytes last at its own rate
    } cases[] = {
        {"127999", "CBR", "", 128, 5000},       // odd constant rate: the next even one
        {"128000", "cbr", "", 128, 5000},       // even stays
        {"127999", "VBR", "", 127, 5000},       // only constant rates are evened
        {"96000 / 160000", "VBR", "", 128, 0},  // two rates: their mean
        {"96000 / x", "VBR", "", 0, 0},         // not both numbers: nothing
        {"120000", "VBR", "135000", 135, 5333}, // the only stream takes the overall rate
        {"140000", "VBR", "135000", 140, 4571}, // unless that is lower
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bitRate) + " " + c.mode + " " + c.overall);
        FakeSource s = audioOnly(c.bitRate, c.mode, c.overall);
        TVideoFileInfo info;
        FillFromMediaInfo(s, info);
        EXPECT_EQ(info.NumberOfDataStreams, 1);
        EXPECT_EQ(info.AudioStreams[0].Bitrate, c.expected);
        EXPECT_EQ(info.AudioStreams[0].DataDurationMs, c.dataMs);
    }

    // With a video stream beside it the audio keeps its own rate.
    FakeSource s = audioOnly("120000", "VBR", "600000");
    s.set(miVideo, 0, "StreamCount", "1");
    TVideoFileInfo info;
    FillFromMediaInfo(s, info);
    EXPECT_EQ(info.NumberOfDataStreams, 2);
    EXPECT_EQ(info.AudioStreams[0].Bitrate, 120);
}

TEST(MediaInfo, StreamSizesDurationsAndLimits)
{
    FakeSource s;
    s.set(miGeneral, 0, "StreamCount", "1");
    s.set(miVideo, 0, "StreamCount", "12");
    s.set(miAudio, 0, "StreamCount", "1");
    s.set(miMenu, 0, "StreamCount", "1");
    s.set(miGeneral, 0, "Format", "Matroska");
    s.set(miGeneral, 0, "Encoded_Library", "Lavf59.27.100");
    s.set(miVideo, 0, "Format", "MPEG Video");
    s.set(miVideo, 0, "Format_Version", "Version 2");
    s.set(miVideo, 0, "CodecID", "2");
    s.set(miVideo, 0, "FrameRate", "25.000");
    s.set(miVideo, 0, "DisplayAspectRatio", "1,333");
    // 64-bit sizes: a stream of 2 GiB and more keeps its true size.
    s.set(miVideo, 0, "StreamSize", "3000000000");
    s.set(miVideo, 0, "StreamSize/String", "2.79 GiB (95%)");
    s.set(miVideo, 9, "Format", "AVC");
    s.set(miAudio, 0, "Format", "AAC");
    s.set(miAudio, 0, "CodecID/Hint", "");
    s.set(miAudio, 0, "CodecID/Info", "Advanced Audio Coding");
    s.set(miAudio, 0, "Format_Version", "Version 4");
    // Matroska, WebM and TS give fractional durations.
    s.set(miAudio, 0, "Duration", "3008.600000");
    s.set(miAudio, 0, "StreamSize", "12345");
    s.set(miAudio, 0, "StreamSize/String", "3.25 mib (12%)");
    s.set(miAudio, 0, "Channel(s)_Original", "x");
    s.set(miAudio, 0, "Channel(s)", "6");
    s.set(miAudio, 0, "Encoded_Library/String", "Lib\u015Ename");

    TVideoFileInfo info;
    info.VideoStreams[0].PixelFormat = "yuv420p";
    info.AudioStreams[0].CodecFF = "aac";
    info.AudioStreams[0].Exists = true;
    info.AudioStreams[0].StreamIndex = 3;
    FillFromMediaInfo(s, info);

    EXPECT_EQ(info.MediaInfoFull, s.Report);
    EXPECT_EQ(info.NumberOfVideoStreams, 12);
    EXPECT_EQ(info.NumberOfDataStreams, 14);
    EXPECT_TRUE(info.MenuExists);
    EXPECT_EQ(info.Format, "Matroska");
    EXPECT_EQ(info.EncodedApplication, "Lavf59.27.100");

    const TVideoStreamInfo &v = info.VideoStreams[0];
    EXPECT_EQ(v.Codec, "MPEG Video - Version 2");
    EXPECT_EQ(v.StreamSize, 3000000000LL);
    EXPECT_EQ(v.StreamSizeStr, "2.79 GB");
    EXPECT_EQ(v.StreamSizeInPercent, 95);
    EXPECT_DOUBLE_EQ(v.DAR, 1.333);
    EXPECT_EQ(v.PixelFormat, "yuv420p"); // the encoder's alone
    EXPECT_EQ(info.VideoStreams[9].Codec, "AVC");

    const TAudioStreamInfo &a = info.AudioStreams[0];
    EXPECT_EQ(a.Codec, "AAC - Version 4 (Advanced Audio Coding)");
    EXPECT_EQ(a.DurationMs, 3009);
    EXPECT_DOUBLE_EQ(info.Duration, 3009); // the encoder gave none
    EXPECT_EQ(info.DurationStr, "00:00:03");
    EXPECT_EQ(a.StreamSize, 12345);
    EXPECT_EQ(a.StreamSizeStr, "3.25 MB");
    EXPECT_EQ(a.StreamSizeInPercent, 12);
    EXPECT_EQ(a.Channels, 6);
    EXPECT_EQ(a.EncodedLibrary, "Libname");
    EXPECT_EQ(a.CodecFF, "aac");
    EXPECT_TRUE(a.Exists);
    EXPECT_EQ(a.StreamIndex, 3);

    // With a length from the encoder the stream's duration fills only its own field.
    TVideoFileInfo timed;
    timed.Duration = 2500;
    timed.DurationStr = "00:00:02.50";
    FillFromMediaInfo(s, timed);
    EXPECT_DOUBLE_EQ(timed.Duration, 2500);
    EXPECT_EQ(timed.DurationStr, "00:00:02.50");
    EXPECT_EQ(timed.AudioStreams[0].DurationMs, 3009);
}

TEST(MediaInfo, AspectRatioTextTakesTheSystemsDecimalSeparator)
{
    const QLocale saved;
    for (const auto &[locale, ratio, shown] :
         {std::tuple{QLocale::c(), "1.85:1", "1.85:1"},
          std::tuple{QLocale(QLocale::German, QLocale::Germany), "1.85:1", "1,85:1"},
          std::tuple{QLocale(QLocale::German, QLocale::Germany), "16:9", "16:9"}}) {
        SCOPED_TRACE(ratio);
        QLocale::setDefault(locale);
        FakeSource s;
        s.set(miVideo, 0, "StreamCount", "1");
        s.set(miVideo, 0, "DisplayAspectRatio", "1.850");
        s.set(miVideo, 0, "DisplayAspectRatio/String", ratio);
        TVideoFileInfo info;
        FillFromMediaInfo(s, info);
        EXPECT_DOUBLE_EQ(info.VideoStreams[0].DAR, 1.85);
        EXPECT_EQ(info.VideoStreams[0].DARStr, shown);
    }
    QLocale::setDefault(saved);
}

TEST(MediaInfo, NothingChangesWithoutLibraryOrMedia)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.mp4");
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const QString wav = sampleMedia(Sample::WavMono);
    TVideoFileInfo info;
    info.Format = "kept";
    AnalyzeWithMediaInfo(wav, dir.filePath("libmissing.so"), info);
    AnalyzeWithMediaInfo(wav, "", info);
    AnalyzeWithMediaInfo(empty, "libmediainfo.so.0", info);
    AnalyzeWithMediaInfo(dir.filePath("missing.wav"), "libmediainfo.so.0", info);
    AnalyzeWithMediaInfo(wav, empty, info); // a file that is no library
    EXPECT_EQ(info.Format, "kept");
    EXPECT_TRUE(info.MediaInfoFull.isEmpty());
}

TEST(MediaInfo, RealLibraryMkvFractionalDurationsAndMenu)
{
    const QString file = sampleMedia(Sample::MkvChapters);
    ASSERT_FALSE(file.isEmpty());
    TVideoFileInfo info;
    AnalyzeWithMediaInfo(file, "libmediainfo.so.0", info);
    ASSERT_TRUE(MediaInfoLoaded());
    EXPECT_EQ(info.Format, "Matroska");
    EXPECT_EQ(info.NumberOfAudioStreams, 2);
    EXPECT_EQ(info.NumberOfVideoStreams, 0);
    EXPECT_TRUE(info.MenuExists);
    // The library prints these as "1503.000000".
    EXPECT_NEAR(info.AudioStreams[0].DurationMs, 1500, 20);
    EXPECT_NEAR(info.Duration, 1500, 20);
    EXPECT_EQ(info.AudioStreams[0].Codec, "Vorbis");
    EXPECT_EQ(info.AudioStreams[1].SamplingRate, 48000);
    EXPECT_EQ(info.AudioStreams[1].Language, "German");
    EXPECT_GT(info.AudioStreams[1].StreamSize, 0);
    EXPECT_TRUE(info.MediaInfoFull.contains("Vorbis"));

    // A non-ASCII path reaches the library through its wide-character interface.
    QTemporaryDir dir;
    const QString copy = dir.filePath("Grüße – 音楽.mkv");
    ASSERT_TRUE(QFile::copy(file, copy));
    TVideoFileInfo again;
    AnalyzeWithMediaInfo(copy, "/usr/lib/x86_64-linux-gnu/libmediainfo.so.0", again);
    EXPECT_EQ(again.Format, "Matroska");
    EXPECT_TRUE(again.MediaInfoFull.contains(QString::fromUtf8("Grüße – 音楽.mkv")));
}

// LANG names a locale that is not installed: the C library stays in "C", whose character set
// is ASCII, and the library would get no usable name for a file whose name is not. The start of
// the program makes LC_CTYPE UTF-8 then.
TEST(MediaInfo, NonAsciiNamesUnderALocaleThatIsNotInstalled)
{
    const QString file = sampleMedia(Sample::MkvChapters);
    ASSERT_FALSE(file.isEmpty());
    QTemporaryDir dir;
    const QString copy = dir.filePath("Grüße – 音楽.mkv");
    ASSERT_TRUE(QFile::copy(file, copy));

    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    const QByteArray savedAll = qgetenv("LC_ALL"), savedLang = qgetenv("LANG");
    qunsetenv("LC_ALL");
    qputenv("LANG", "xx_XX.UTF-8");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(std::setlocale(LC_ALL, ""), nullptr); // not installed: still "C"
    EXPECT_FALSE(platform::CTypeIsUtf8());

    EXPECT_TRUE(platform::MakeCTypeUtf8());
    EXPECT_TRUE(platform::CTypeIsUtf8());
    TVideoFileInfo info;
    AnalyzeWithMediaInfo(copy, "libmediainfo.so.0", info);
    EXPECT_EQ(info.Format, "Matroska");
    EXPECT_EQ(info.NumberOfAudioStreams, 2);

    qputenv("LC_ALL", savedAll);
    qputenv("LANG", savedLang);
    std::setlocale(LC_ALL, savedLocale.c_str());
}

namespace
{

// The encoder's report of a file, run once so that two analyses can share it.
TToolRunner reportOnce(const QString &file)
{
    const TToolOutput out = RunToolDefault(ffmpegPath(), {"-i", file});
    return [out](const QString &, const QStringList &) { return out; };
}

} // namespace

// The answers read on a worker fill the whole analysis (the encoder's report first, then the
// library) exactly as the library itself does, for every kind of sample and for a file that is
// no media.
TEST(MediaInfo, RealLibraryAnswersReadOnAWorkerFillAsTheLibraryDoes)
{
    const QString lib = "libmediainfo.so.0";
    ASSERT_TRUE(LoadMediaInfo(lib));
    const QString savedLib = std::exchange(AppParams.MediaInfoDll, lib);
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.webm");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    const QStringList files{sampleMedia(Sample::Mp4H264Aac),   sampleMedia(Sample::WebmOpus),
                            sampleMedia(Sample::MkvChapters),  sampleMedia(Sample::WavMono),
                            sampleMedia(Sample::TsLargeStart), broken};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        TMediaInfoAnswers answers;
        std::thread worker([&] { answers = RecordMediaInfoAnswers(file, lib); });
        worker.join();

        TVideoFileInfo quick, quickAgain;
        AnalyzeWithMediaInfo(file, lib, quick);
        EXPECT_TRUE(FillFromMediaInfoAnswers(answers, file, lib, quickAgain));
        EXPECT_TRUE(quickAgain == quick);

        const TToolRunner report = reportOnce(file);
        TVideoFileInfo full, fullAgain;
        AnalyzeWithFFmpeg(file, ffmpegPath(), full, report);
        AnalyzeWithFFmpeg(file, ffmpegPath(), fullAgain, report, &answers);
        EXPECT_TRUE(fullAgain == full);
        if (file != broken) {
            EXPECT_FALSE(fullAgain.MediaInfoFull.isEmpty());
        }
    }
    AppParams.MediaInfoDll = savedLib;
}

// Answers serve only the file they were read from, unchanged, and the same library: anything
// else leaves the record to the library.
TEST(MediaInfo, RealLibraryAnswersOfAnotherStateAreRefused)
{
    const QString lib = "libmediainfo.so.0";
    ASSERT_TRUE(LoadMediaInfo(lib));
    QTemporaryDir dir;
    const QString file = dir.filePath("clip.webm"), other = dir.filePath("other.webm");
    ASSERT_TRUE(QFile::copy(sampleMedia(Sample::WebmOpus), file));
    ASSERT_TRUE(QFile::copy(sampleMedia(Sample::WebmOpus), other));
    const TMediaInfoAnswers answers = RecordMediaInfoAnswers(file, lib);
    ASSERT_TRUE(answers.Opened);

    const auto refused = [&](const QString &asked, const QString &askedLib) {
        TVideoFileInfo info;
        info.Format = "kept";
        return !FillFromMediaInfoAnswers(answers, asked, askedLib, info) && info.Format == "kept";
    };
    EXPECT_TRUE(refused(other, lib));
    EXPECT_TRUE(refused(file, dir.filePath("libmediainfo.so.0")));
    EXPECT_TRUE(refused(file, ""));
    EXPECT_FALSE(refused(file, lib));

    // Rewritten with the same bytes: another modification time.
    QFile rewrite(file);
    ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite));
    const QByteArray bytes = rewrite.readAll();
    ASSERT_TRUE(rewrite.seek(0));
    QThread::msleep(20);
    ASSERT_EQ(rewrite.write(bytes), bytes.size());
    rewrite.close();
    EXPECT_TRUE(refused(file, lib));
    QFile::remove(file);
    EXPECT_TRUE(refused(file, lib));
}
