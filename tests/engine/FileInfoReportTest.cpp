/*
 * Checks how file-information records become display texts, a stream list, a colour for each probe
 * kind, a plain-text report and a probe tree. The value-text functions feed the report: the golden
 * test fills a TFileInfoReportInput from the captions, the texts and the stream rows built from
 * one fixture record. It then compares FileInfoReportText with an exact CRLF-separated text and
 * probes the size limit on the CRC callback. The last test runs a real ffprobe on a sample file
 * and on a garbage file to check the shape of the tree.
 */
#include <gtest/gtest.h>

#include "engine/analysis/FileInfoReport.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Colors.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kelvara;

namespace
{

// One record that hits the edge cases. Audio stream 2 has zero channels and no bitrate or sampling
// rate. The first stream's size string is "0". Slot 2 of StreamsStr is left unset, so only three
// stream lines exist.
TVideoFileInfo Fixture()
{
    TVideoFileInfo v;
    v.FileName = "/m/a.webm";
    v.FileSize = 1234567;
    v.DurationStr = "00:00:05.000";
    v.Format = "WebM";
    v.FormatInfo = "";
    v.OverallBitrate = 1411;
    v.EncodedApplication = "Lavf59";
    v.NumberOfDataStreams = 3;
    v.NumberOfAudioStreams = 2;
    auto &a = v.AudioStreams[0];
    a.Exists = true;
    a.Codec = "AAC";
    a.CodecID = "mp4a-40-2";
    a.Profile = "LC";
    a.Bitrate = 128;
    a.BitrateMode = "CBR";
    a.Channels = 2;
    a.SamplingRate = 44100;
    a.BitsPerSample = 0;
    a.Frames = 1234567;
    a.VideoDelay = 0;
    a.Language = "en";
    a.StreamSizeStr = "0";
    a.StreamIndex = 1;
    auto &b = v.AudioStreams[1];
    b.Exists = true;
    b.Codec = "Opus";
    b.Channels = 0;
    b.StreamSizeStr = "80.0 KiB";
    b.StreamSizeInPercent = 12;
    v.StreamsStr[0] = {true, "Stream #0:0[0x1](und): Video: h264 (High), yuv420p"};
    v.StreamsStr[1] = {true, "Stream #0:1: Audio: aac, 44100 Hz"};
    v.StreamsStr[3] = {true, "Data: bin_data"};
    return v;
}

} // namespace

TEST(FileInfoReportTest, ValueTexts)
{
    const TVideoFileInfo v = Fixture();
    const TGeneralInfoTexts g = GeneralInfoTexts(v);
    // 1 234 567 / 1 048 576 = 1.177…, shown as 1.18 MB. Thousands are grouped with spaces.
    EXPECT_EQ(g.FileSize, "1.18 MB (1 234 567 bytes)");
    EXPECT_EQ(g.OverallBitrate, "1 411 kbit/s");
    EXPECT_EQ(g.Format, "WebM");
    TVideoFileInfo withInfo = v;
    withInfo.FormatInfo = "Matroska";
    EXPECT_EQ(GeneralInfoTexts(withInfo).Format, "WebM (Matroska)");

    // Stream numbers passed to AudioStreamTexts start at 1, so 1 reads AudioStreams[0].
    const TAudioStreamTexts a = AudioStreamTexts(v, 1);
    EXPECT_EQ(a.Codec, "AAC (ID: mp4a-40-2)");
    EXPECT_EQ(a.CodecAlone, "AAC");
    EXPECT_EQ(a.Bitrate, "128 kbit/s  CBR");
    EXPECT_EQ(a.SamplingRate, "44 100 Hz");
    EXPECT_EQ(a.BitsPerSample, "");
    EXPECT_EQ(a.Frames, "~ 1 234 567");
    EXPECT_EQ(a.VideoDelay, "0 ms");
    EXPECT_EQ(a.StreamSize, ""); // "0" shows nothing
    const TAudioStreamTexts b = AudioStreamTexts(v, 2);
    EXPECT_EQ(b.Codec, "Opus");
    // A zero bitrate or sampling rate shows nothing, but zero channels still shows "0", as the
    // next checks confirm.
    EXPECT_EQ(b.Bitrate, "");
    EXPECT_EQ(b.SamplingRate, "");
    EXPECT_EQ(b.Channels, "0");
    EXPECT_EQ(b.StreamSize, "80.0 KiB (12%)");
    // Streams beyond the records (a file may list more than there are) stay empty.
    TVideoFileInfo many = v;
    // The declared count exceeds the filled records. Index 0, and indexes past the records, must
    // still give empty texts rather than reading out of range.
    many.NumberOfAudioStreams = 120;
    EXPECT_TRUE(AudioStreamTexts(many, 99).Codec.isEmpty());
    EXPECT_TRUE(AudioStreamTexts(many, 0).Codec.isEmpty());
}

TEST(FileInfoReportTest, StreamLinesAndKinds)
{
    struct Case {
        QString line, stream, details;
        int kind;
    };
    const std::vector<Case> cases = {
        {"Stream #0:0[0x1](und): Video: h264 (High)", "Stream #0:0[0x1](und)", "Video: h264 (High)",
         pnkVideo},
        {"Stream #0:1: Audio: aac", "Stream #0:1", "Audio: aac", pnkAudio},
        {"Data: bin_data", "", "Data: bin_data", pnkStreams},
        {"Stream #0:2: Subtitle: ass", "Stream #0:2", "Subtitle: ass", pnkSubtitle},
        {"Audio only", "", "Audio only", pnkStreams},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Only a line that starts with a "Stream …:" label is split into label and details. Any
        // other line keeps an empty label and the whole line as details.
        const TStreamLine s = SplitStreamLine(c.line);
        EXPECT_EQ(s.Stream, c.stream);
        EXPECT_EQ(s.Details, c.details);
        // The kind comes from a "Video:", "Audio:" or "Subtitle:" prefix in the details. "Audio
        // only" lacks the colon and falls back to pnkStreams.
        EXPECT_EQ(StreamDetailsKind(s.Details), c.kind);
    }
    EXPECT_EQ(StreamLines(Fixture()).size(), 3u);
    // Leading spaces and CRs are dropped, and so is the final newline. Five spaces are removed
    // before each colon: 10 become 5 for Format, and 5 become 0 for Size.
    EXPECT_EQ(NarrowMediaInfoReport("  General\r\nFormat          : WebM\nSize     :      1\n"),
              "General\nFormat     : WebM\nSize:      1");
    // The second argument picks the dark-theme colour. pnkStreams has no colour at all.
    EXPECT_EQ(*ProbeKindColor(pnkAudio, false), RGBToColor(213, 234, 220));
    EXPECT_EQ(*ProbeKindColor(pnkAudio, true), RGBToColor(45, 72, 52));
    EXPECT_FALSE(ProbeKindColor(pnkStreams, false).has_value());
}

TEST(FileInfoReportTest, GoldenReportAndTheCrcLimit)
{
    TFileInfoReportInput in;
    in.FilePath = "/m/a.webm";
    in.Record = Fixture();
    in.Captions = GeneralInfoCaptions();
    in.Values = GeneralInfoTexts(in.Record);
    in.AudioCaptions = AudioStreamCaptions();
    in.StreamRows = StreamLines(in.Record);
    in.MediaInfoText = "General\nFormat : WebM";
    in.ProbeText = "[FORMAT]\n  x=1";
    in.ToolsText = "FFmpeg\r\n tools";
    std::vector<qint64> asked;
    // The lambda captures `in` by reference, so it logs the record's size at the moment
    // FileInfoReportText calls it. That log lets the test see whether the callback ran.
    in.Crc = [&](const QString &) -> std::optional<std::uint32_t> {
        asked.push_back(in.Record.FileSize);
        return 0x352441C2u;
    };
    // Each report section is preceded by a CRLF and a rule of 71 dashes.
    const QString S(71, '-');
    const QString expected =
        "Kelvara 1.5  [64-bit] - File information report\r\n"
        "https://kelvara.example/products/kelvara/\r\n"
        "\r\nFile: /m/a.webm\r\n\r\n" +
        S +
        "\r\nGENERAL INFO\r\n\r\n"
        "File size: 1 234 567 bytes (1.18 MB)\r\n"
        "CRC32: $352441C2\r\n"
        "Duration: 00:00:05.000\r\n"
        "Overall bitrate: 1 411 kbit/s\r\n"
        "Format: WebM\r\n"
        "Encoded application: Lavf59\r\n"
        "Number of all data streams: 3\r\n"
        "Number of audio streams: 2\r\n"
        "\r\n" +
        S +
        "\r\nAUDIO STREAM 1\r\n"
        "Audio codec: AAC\r\nProfile: LC\r\nBitrate: 128 kbit/s  CBR\r\nChannels: 2\r\n"
        "Sampling rate: 44 100 Hz\r\nBits per sample: \r\nSamples:~ 1 234 567\r\n"
        "Video delay: 0 ms\r\nLanguage: en\r\nStream size: \r\nEncoded library: \r\n"
        "Stream index: 1\r\n"
        "\r\n" +
        S +
        "\r\nAUDIO STREAM 2\r\n"
        "Audio codec: Opus\r\nProfile: \r\nBitrate: \r\nChannels: 0\r\n"
        "Sampling rate: \r\nBits per sample: \r\nSamples:~ 0\r\n"
        "Video delay: 0 ms\r\nLanguage: \r\nStream size: 80.0 KiB (12%)\r\nEncoded library: \r\n"
        "Stream index: 0\r\n"
        "\r\n" +
        S +
        "\r\nDATA STREAMS:   (FFmpeg)\r\n"
        "   1: Stream #0:0[0x1](und) - Video: h264 (High), yuv420p\r\n"
        "   2: Stream #0:1 - Audio: aac, 44100 Hz\r\n"
        "   3:  - Data: bin_data\r\n"
        "\r\n" +
        S +
        "\r\nMediaInfo\r\n\r\nGeneral\r\nFormat : WebM\r\n"
        "\r\n" +
        S +
        "\r\nFFprobe\r\n\r\n[FORMAT]\r\n  x=1\r\n"
        "\r\n" +
        S + "\r\nTOOLS INFO\r\n\r\nFFmpeg\r\n tools\r\n";
    const QString text = FileInfoReportText(in);
    // The banner names the build as 64-bit, so the exact text is compared only on 64-bit builds.
    if (sizeof(void *) == 8) {
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    }

    // The limit is inclusive: a size equal to FileInfoCrcLimit still gets a CRC line.
    in.Record.FileSize = FileInfoCrcLimit;
    EXPECT_TRUE(FileInfoReportText(in).contains("CRC32: $"));
    in.Record.FileSize = FileInfoCrcLimit + 1;
    EXPECT_FALSE(FileInfoReportText(in).contains("CRC32:"));
    // One byte over the limit, the callback is never called, so the last logged size is still the
    // limit.
    EXPECT_EQ(asked.back(), FileInfoCrcLimit);
    in.Record.FileSize = 10;
    // A callback that yields no value also drops the CRC line, even for a small file.
    in.Crc = [](const QString &) { return std::optional<std::uint32_t>(); };
    EXPECT_FALSE(FileInfoReportText(in).contains("CRC32:"));
}

TEST(FileInfoReportTest, RealProberTree)
{
    // Needs the bundled Matroska sample with chapters and a working ffprobe. Otherwise the test
    // stops here.
    const QString mkv = test::sampleMedia(test::Sample::MkvChapters);
    ASSERT_FALSE(mkv.isEmpty());
    TFFProbe probe;
    ASSERT_TRUE(probe.ReadFile(test::ffprobePath(), mkv));
    const auto roots = ProbeTree(&probe);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].Text, "FORMAT - matroska,webm");
    EXPECT_EQ(roots[0].Kind, pnkFormat);
    EXPECT_EQ(roots[1].Text, "STREAMS (2)");
    EXPECT_EQ(roots[1].Kind, pnkStreams);
    EXPECT_EQ(roots[1].Children[0].Text, "Stream 1 - audio - vorbis");
    EXPECT_EQ(roots[1].Children[0].Kind, pnkAudio);
    // The Disposition node under the first stream must start collapsed.
    bool dispositionCollapsed = false;
    for (const TProbeNode &n : roots[1].Children[0].Children)
        if (n.Text == "Disposition")
            dispositionCollapsed = n.Collapsed;
    EXPECT_TRUE(dispositionCollapsed);
    EXPECT_EQ(roots[2].Text, "CHAPTERS 3");
    EXPECT_EQ(roots[2].Kind, pnkChapters);

    // A broken file: the format root and an empty streams root.
    QTemporaryDir tmp;
    const QString broken = tmp.path() + "/broken.webm";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a media file at all");
    f.close();
    // The return value of ReadFile is ignored on purpose. The tree must still form from whatever
    // the failed probe holds.
    TFFProbe none;
    none.ReadFile(test::ffprobePath(), broken);
    const auto brokenRoots = ProbeTree(&none);
    // A failed probe gives a FORMAT root with no format name and an empty STREAMS root, and no
    // chapters root.
    ASSERT_EQ(brokenRoots.size(), 2u);
    EXPECT_EQ(brokenRoots[0].Text, "FORMAT");
    EXPECT_EQ(brokenRoots[1].Text, "STREAMS (0)");
    // A null prober yields no roots.
    EXPECT_TRUE(ProbeTree(nullptr).empty());
}
