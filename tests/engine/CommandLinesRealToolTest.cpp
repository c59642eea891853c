/*
 * Checks that the argument lists built by GetEncodingParams and ApplyWavDecodeRule run under a
 * real ffmpeg binary. It first makes small WebM, MP4, FLV, 3GP and two-track MKV inputs in a
 * temporary directory. For each case it edits default settings and reads stream info with ffprobe
 * (cached per input). It then builds the encoding params and runs ep.ffmpeg with Args_OnePass. The
 * output must have the expected codec, and its decoded length must be within 0.1 s of the expected
 * value.
 */
#include <gtest/gtest.h>

#include "engine/tools/CommandLines.h"
#include "tests/support/Media.h"
#include "tests/support/Rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <map>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// What the encoder's report would give: the audio streams (codec, bit rate, stream number)
// and the length, read here with ffprobe so this test needs no analysis code.
TVideoFileInfo probeInfo(const QString &path)
{
    TVideoFileInfo info;
    // With csv=p=0 each audio stream prints as "index,codec,bitrate"; SkipEmptyParts drops the
    // blank line after the last stream.
    const QStringList lines =
        runFfprobe({"-select_streams", "a", "-show_entries", "stream=index,codec_name,bit_rate",
                    "-of", "csv=p=0", path})
            .split('\n', Qt::SkipEmptyParts);
    int n = 0;
    for (const QString &line : lines) {
        const QStringList f = line.trimmed().split(',');
        // A line with fewer than two fields is skipped and takes no slot, so n counts only
        // accepted streams.
        if (f.size() < 2)
            continue;
        auto &a = info.AudioStreams[std::size_t(n++)];
        a.Exists = true;
        a.StreamIndex = std::uint8_t(f[0].toInt());
        a.CodecFF = f[1];
        // ffprobe reports bits per second, so 128000 becomes 128; a missing field gives 0, as does
        // a non-numeric one such as N/A, since QString::toInt returns 0 on failure.
        a.Bitrate = f.size() > 2 ? f[2].toInt() / 1000 : 0;
    }
    info.NumberOfAudioStreams = std::uint8_t(n);
    // The length is floored to whole seconds, so 2.04 becomes 2.
    info.Seconds = unsigned(std::floor(probeDuration(path)));
    return info;
}

// The length of the first audio stream as decoded (a container's own estimate can be off for
// MP3 at low rates).
double decodedSeconds(const QString &path)
{
    QProcess p;
    // The first audio stream is decoded to raw mono 16-bit samples at 48 kHz on stdout, so the
    // length is bytes / 2 / 48000; for example, 96000 bytes gives 1.0 s.
    p.start(ffmpegPath(), {"-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "1",
                           "-ar", "48000", "-"});
    // A timeout or failed decode returns -1, which fails the EXPECT_NEAR check in the caller.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    return double(p.readAllStandardOutput().size()) / 2 / 48000;
}

// An MKV with two audio tracks (Vorbis, FLAC) and two chapters, 0-1 s and 1-2 s.
bool makeTwoTrackMkv(const QString &dir, const QString &path)
{
    // The metadata file goes in the directory passed in; the caller passes the temporary root, not
    // the input folder.
    const QString meta = dir + "/chapters.txt";
    QFile f(meta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // With TIMEBASE=1/1000, START and END are in milliseconds.
    f.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=A\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=B\n");
    f.close();
    // Input 0 (440 Hz at 44.1 kHz) becomes the Vorbis track, input 1 (880 Hz at 48 kHz) becomes
    // the FLAC track, and input 2 supplies only the chapters.
    return runFfmpeg({"-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440:sample_rate=44100:duration=2",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=880:sample_rate=48000:duration=2",
                      "-i",
                      meta,
                      "-map",
                      "0:a",
                      "-map",
                      "1:a",
                      "-map_chapters",
                      "2",
                      "-c:a:0",
                      "libvorbis",
                      "-c:a:1",
                      "flac",
                      "-t",
                      "2",
                      path});
}

struct RunCase {
    const char *name;
    QString input;
    std::function<void(TMainSettings &)> set;
    // When set, the run passes a one-row list and row index 0, and the expected length is that
    // chapter's span.
    std::optional<TFileRow> chapter; // the input's chapter row
    QString codec;                   // expected codec of the output
    // Compared against the decoded length with a 0.1 s tolerance.
    double seconds;                  // expected length
};

TEST(CommandLines, RealFfmpegRunsTheBuiltArgumentLists)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The space here, and the space and single quotes in the MKV name, put such characters into
    // every path that passes through the built lists.
    const QString dir = tmp.path() + "/in put";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString webm = dir + "/clip one.webm", mp4 = dir + "/clip.mp4", flv = dir + "/clip.flv",
                  gp3 = dir + "/clip.3gp", mkv = dir + "/two 'tracks'.mkv";
    ASSERT_TRUE(makeMedia(webm, 2, {"-c:a", "libopus"}, true));
    ASSERT_TRUE(makeMedia(mp4, 2, {"-c:a", "aac"}, true));
    ASSERT_TRUE(makeMedia(flv, 2, {"-c:a", "libmp3lame", "-ar", "44100"}, true));
    // 3GP's own video codecs take no odd picture sizes: audio only.
    ASSERT_TRUE(makeMedia(gp3, 2, {"-c:a", "aac", "-ar", "8000", "-ac", "1"}));
    ASSERT_TRUE(makeTwoTrackMkv(tmp.path(), mkv));

    // Leaves the defaults alone; the first case expects them to give MP3.
    const auto cbr = [](TMainSettings &) {};
    // The range runs from 0.5 s to 1.5 s on a 2 s input, so cases that use it expect 1.0 s.
    const auto range = [](TMainSettings &s) {
        s.TimeStart = true;
        s.TimeStartMs = 500;
        s.TimeEnd = true;
        s.TimeEndS = 1;
        s.TimeEndMs = 500;
    };
    // Expected lengths follow from the settings: a 0.5 s start on 2 s gives 1.5, and a 1.2 s end
    // gives 1.2.
    const std::vector<RunCase> cases = {
        {"webm mp3 cbr auto", webm, cbr, {}, "mp3", 2.0},
        {"webm mp3 abr with range",
         webm,
         [&](TMainSettings &s) {
             s.BitrateMode = 1;
             s.AudioBitrate = "96";
             range(s);
         },
         {},
         "mp3",
         1.0},
        {"webm copy decodes opus to wav",
         webm,
         [](TMainSettings &s) { s.OutputFormat = ofExtract; },
         {},
         "pcm_s16le",
         2.0},
        {"mp4 mp3 preset with volume",
         mp4,
         [](TMainSettings &s) {
             s.BitrateMode = 2;
             s.Volume = 150;
         },
         {},
         "mp3",
         2.0},
        {"mp4 copy aac with start",
         mp4,
         [](TMainSettings &s) {
             s.OutputFormat = ofExtract;
             s.TimeStart = true;
             s.TimeStartMs = 500;
         },
         {},
         "aac",
         1.5},
        {"flv wav with end, volume, sampling, mono",
         flv,
         [](TMainSettings &s) {
             s.OutputFormat = ofWAV;
             s.TimeEnd = true;
             s.TimeEndS = 1;
             s.TimeEndMs = 200;
             s.Volume = 40;
             s.AudioSampling = "22050";
             s.AudioChannels = "1 - Mono";
             s.AudioChannelsIndex = 1;
         },
         {},
         "pcm_s16le",
         1.2},
        {"flv copy mp3 with range",
         flv,
         [&](TMainSettings &s) {
             s.OutputFormat = ofExtract;
             range(s);
         },
         {},
         "mp3",
         1.0},
        {"3gp mp3 preset 320",
         gp3,
         [](TMainSettings &s) {
             s.BitrateMode = 2;
             s.Preset = 0;
         },
         {},
         "mp3",
         2.0},
        {"3gp copy aac", gp3, [](TMainSettings &s) { s.OutputFormat = ofExtract; }, {}, "aac", 2.0},
        {"3gp mp3 cbr with range", gp3, range, {}, "mp3", 1.0},
        {"3gp wav with track 1",
         gp3,
         [](TMainSettings &s) {
             s.OutputFormat = ofWAV;
             // Track 1 on the 3GP file, which has a single audio stream.
             s.AudioTrack = 1;
         },
         {},
         "pcm_s16le",
         2.0},
        {"mkv mp3 cbr track 2 every option",
         mkv,
         [](TMainSettings &s) {
             // Track 2 of the MKV is the FLAC one at 48 kHz, so this case also resamples to 44100.
             s.AudioTrack = 2;
             s.AudioBitrate = "192";
             s.StereoMode = 2;
             s.AlgoQuality = 3;
             s.Lowpass = true;
             s.AudioSampling = "44100";
             s.AudioChannels = "2 - Stereo";
             s.AudioChannelsIndex = 2;
         },
         {},
         "mp3",
         2.0},
        {"mkv copy track 2",
         mkv,
         [](TMainSettings &s) {
             // Extract mode on track 2 keeps the FLAC codec.
             s.OutputFormat = ofExtract;
             s.AudioTrack = 2;
         },
         {},
         "flac",
         2.0},
        {"mkv copy track 1 with end",
         mkv,
         [](TMainSettings &s) {
             s.OutputFormat = ofExtract;
             s.AudioTrack = 1;
             s.TimeEnd = true;
             s.TimeEndS = 1;
         },
         {},
         "vorbis",
         1.0},
        {"mkv chapter 2 as wav", mkv, [](TMainSettings &s) { s.OutputFormat = ofWAV; },
         test::fileRow(mkv, true, 1000, 2000), "pcm_s16le", 1.0},
        {"mkv chapter 1 as mp3 abr track 2", mkv,
         [](TMainSettings &s) {
             // Uses the 0-1000 ms chapter row set below, so the expected length is 1.0 s.
             s.BitrateMode = 1;
             s.AudioTrack = 2;
             s.Volume = 75;
         },
         test::fileRow(mkv, true, 0, 1000), "mp3", 1.0},
    };

    // Each input is probed once and reused by every later case on that path.
    std::map<QString, TVideoFileInfo> infos;
    // Since ep carries over between cases, any field that GetEncodingParams does not set keeps the
    // previous case's value.
    TEncodingParams ep; // reused, as the batch does
    int n = 0;
    for (const RunCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (!infos.count(c.input))
            infos[c.input] = probeInfo(c.input);
        const TVideoFileInfo &info = infos[c.input];
        TMainSettings s;
        c.set(s);
        // The extension is chosen before the command line is built, so the output name matches the
        // format.
        const QString ext = GetExt(s, info, true);
        // Numbering keeps each case's output distinct, and the name keeps a space.
        const QString out = tmp.path() + "/out " + QString::number(++n) + ext;
        TCmdLineEnv env;
        env.FFmpegExe = [] { return ffmpegPath(); };
        // This test runs only ffmpeg, so the ffplay path stays empty.
        env.FFplayExe = [] { return QString(); };
        ep.fIn = c.input;
        ep.fOut = out;
        test::TListRows rows;
        if (c.chapter)
            rows.rows = {*c.chapter};
        // A row index of -1 means no chapter, so the whole input is used.
        GetEncodingParams(ep, s, info, false, &rows, c.chapter ? 0 : -1, env);
        // This runs after the list is built and before the run; the Opus extract case relies on it
        // to end up with pcm_s16le output.
        ApplyWavDecodeRule(ep, s, ext);
        // A build error stops the whole test here, not just this case.
        ASSERT_NE(ep.ParamsAudio, ParamsErrorMarker);

        QProcess p;
        // Merging the channels lets readAll on failure show ffmpeg's error text.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The argument list is passed directly, with no shell; Params_OnePass appears only in
        // failure messages.
        p.start(ep.ffmpeg, ep.Args_OnePass);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << ep.Params_OnePass.toStdString() << "\n"
                                   << p.readAll().toStdString();
        EXPECT_EQ(probeAudioCodec(out), c.codec) << ep.Params_OnePass.toStdString();
        // The decoded length is used instead of the container's estimate.
        EXPECT_NEAR(decodedSeconds(out), c.seconds, 0.1) << ep.Params_OnePass.toStdString();
    }
}

} // namespace
