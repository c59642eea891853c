// What a failed encoder run is told as: a file without sound says so, and the encoder's
// requests for samples never reach the user.
#include "engine/tools/EndTexts.h"
#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Each case is read twice: ReportShowsNoAudioStream gives the verdict, and EncoderEndText with
// exit code 1 must return the no-audio text exactly where that verdict is true. Only streams
// listed under Input #0 count, so audio under Input #1 still leaves the file without sound, and a
// file name split over two lines does not hide the video stream below it.
TEST(EndTexts, AFileWithoutSoundIsSaidToHaveNoAudioStream)
{
    const QString head = "Input #0, matroska,webm, from '/m/clip.webm':";
    const QString video = "  Stream #0:0: Video: vp8, yuv420p(tv, progressive), 64x64, 25 fps";
    const QString audio = "  Stream #0:1(eng): Audio: opus, 48000 Hz, stereo, fltp (default)";
    const QString meta = "    Metadata:";
    const QString out = "Output #0, mp3, to '/o/clip.mp3':";
    // Only the video-only case carries this line; the two-line-name case is judged soundless
    // without it, so the verdict rests on the stream lines.
    const QString none = "Output file #0 does not contain any stream";
    const struct {
        const char *what;
        QStringList output;
        bool noAudio;
    } cases[] = {
        {"video only", {head, "  Duration: 00:00:01.00", video, meta, out, none}, true},
        {"video and audio", {head, video, meta, audio, out}, false},
        {"audio only, in an MPEG-TS",
         {"Input #0, mpegts, from 'a.ts':", "  Stream #0:0[0x100]: Audio: mp2, 48000 Hz"},
         false},
        // The second input's streams (an attached picture, say) are not the file's.
        {"the second input's audio",
         {head, video, "Input #1, wav, from 'b.wav':", "  Stream #1:0: Audio: pcm_s16le"},
         true},
        {"a name over two lines",
         {"Input #0, matroska,webm, from '/m/two", "lines.webm':", video},
         true},
        {"no report at all", {"/m/clip.webm: Invalid data found when processing input"}, false},
        {"nothing", {}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReportShowsNoAudioStream(c.output), c.noAudio) << c.what;
        EXPECT_EQ(EncoderEndText(1, c.output) == AppStrings.Console.NoAudioStream, c.noAudio)
            << c.what;
    }
    // With no output lines to read, the end text only names the exit code.
    EXPECT_EQ(EncoderEndText(1), "the encoder's exit code is 1");
}

TEST(EndTexts, TheEncodersRequestsForSamplesAreNotPassedOn)
{
    // LastMessageLines keeps the missing-feature line but cuts off the update advice appended to
    // it, drops the whole sample-request line wherever it stands, and passes every other line
    // through unchanged and in order.
    const QString missing = "[mov,mp4 @ 0x55d0] Feature X is not implemented.";
    const QString update = " Update your FFmpeg version to the newest one from Git. If the "
                           "problem still occurs, it means that your file has a feature which "
                           "has not been implemented.";
    const QString sample = "[mov,mp4 @ 0x55d0] If you want to help, upload a sample of this "
                           "file to https://streams.videolan.org/upload/ and contact the "
                           "ffmpeg-devel mailing list. (ffmpeg-devel@ffmpeg.org)";
    const QString error = "Error while decoding stream #0:1: Invalid data found when processing "
                          "input";
    const struct {
        const char *what;
        QStringList output;
        QStringList said;
    } cases[] = {
        {"the request after a missing feature",
         {missing + update, sample, error},
         {missing, error}},
        {"a request alone", {error, sample}, {error}},
        {"plain messages stay whole", {"first", error}, {"first", error}},
    };
    // The third case shows that lines carrying neither notice come back exactly as given.
    for (const auto &c : cases)
        EXPECT_EQ(LastMessageLines(c.output), c.said) << c.what;
}

} // namespace
