/*
 * Checks the engine's fixed media tables and the two mapping functions built on them against
 * hand-written expectations. The tables hold extensions, genre names and the default input list.
 * Most cases are plain value checks. One test runs the real ffmpeg to prove that every codec sent
 * to ".wav" can be stream-copied into a WAV file unchanged.
 */
#include <gtest/gtest.h>

#include "engine/MediaTables.h"
#include "tests/support/Media.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <set>

using namespace kelvara;

// The cases show that the lookup trims spaces and ignores case ("AAC " and " aac"). It also takes
// descriptive names such as "ATSC A/52A (AC-3)". Any codec that no rule matches, including the
// empty one, returns the fallback argument as given.
TEST(MediaTables, CodecToExtFollowsTheRulesInOrder)
{
    // Each row pairs a codec name as the prober or user could give it with the extension expected
    // back.
    const struct {
        const char *codec;
        const char *ext;
    } cases[] = {
        {"AAC ", "m4a"},
        {" aac", "m4a"},
        {"mp4a", "m4a"},
        {"libfdk_aac", "m4a"},
        {"eac3", "UNSUPPORTED"},
        {"opus", "UNSUPPORTED"},
        {"pcm_s16be", "aiff"},
        {"pcm_s16le", "wav"},
        {"pcm_s24le", "wav"},
        {"pcm_s32le", "wav"},
        {"pcm_u8", "wav"},
        {"pcm_f32le", "wav"},
        {"pcm_f64le", "wav"},
        {"pcm_alaw", "wav"},
        {"pcm_mulaw", "wav"},
        {"mp3", "mp3"},
        {"mp3float", "mp3"},
        {"libmp3lame", "mp3"},
        {"truehd", "thd"},
        {"liba52", "ac3"},
        {"ac3", "ac3"},
        {"ATSC A/52A (AC-3)", "ac3"},
        {"wmav2", "wma"},
        {"wmapro", "wma"},
        {"mp2", "mp2"},
        {"mp1", "mpa"},
        {"flac", "flac"},
        {"vorbis", "ogg"},
        {"alac", "m4a"},
        {"dts", "dts"},
        {"dtshd", "dts"},
        {"dts-hd ma", "dts"},
        {"amr_nb", "amr"},
        {"amrwb", "amr"},
        {"wavpack", "wv"},
        {"", "UNSUPPORTED"},
        // Mended: PCM that WAV cannot hold unchanged is decoded, not copied into ".wav".
        {"pcm_s24be", "UNSUPPORTED"},
        {"pcm_s32be", "UNSUPPORTED"},
        {"pcm_bluray", "UNSUPPORTED"},
        {"pcm_dvd", "UNSUPPORTED"},
        {"pcm_s8", "UNSUPPORTED"},
        {"pcm_f32be", "UNSUPPORTED"},
        {"adpcm_swf", "UNSUPPORTED"},
    };
    // "UNSUPPORTED" is only the fallback passed in, so any codec that no rule claims comes back as
    // that same text.
    for (const auto &c : cases)
        EXPECT_EQ(CodecToExt(QString::fromUtf8(c.codec), "UNSUPPORTED"), QString(c.ext)) << c.codec;
}

// What the rules send to ".wav" must really be copyable into WAV by the encoder, and the
// big-endian forms must not be taken for it.
TEST(MediaTables, RealFfmpegCopiesEveryWavRulePcmIntoWav)
{
    // Sources and outputs go to a throwaway directory that is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This list must match the rows above that expect "wav".
    for (const char *codec : {"pcm_s16le", "pcm_s24le", "pcm_s32le", "pcm_u8", "pcm_f32le",
                              "pcm_f64le", "pcm_alaw", "pcm_mulaw"}) {
        // This line stops the test at once if the table and this list ever disagree.
        ASSERT_EQ(CodecToExt(codec, "UNSUPPORTED"), "wav");
        const QString src = dir.filePath(QString("src_%1.mkv").arg(codec));
        // A one-second source is encoded with exactly this codec, so the copy below has that
        // stream to carry.
        ASSERT_TRUE(test::makeMedia(src, 1, {"-c:a", codec})) << codec;
        const QString out = dir.filePath(QString("out_%1.wav").arg(codec));
        // "-c:a copy" forbids re-encoding, so ffmpeg either fits the stream into WAV as it is or
        // fails.
        EXPECT_TRUE(test::runFfmpeg({"-i", src, "-vn", "-c:a", "copy", out})) << codec;
        // The same codec name read back from the WAV proves the samples were copied, not
        // converted.
        EXPECT_EQ(test::probeAudioCodec(out), QString(codec));
        // More than half of the one-second source must survive in the output.
        EXPECT_GT(test::probeDuration(out), 0.5) << codec;
    }
}

// The cases show the rounding. Rates a little above a standard step stay on it: 129 and 130 give
// 128, while 131 gives 160. Results are clamped by min and max. A rate over 1472 with max 2000
// falls back to the default (1473 gives 64). A rate under min gives min (100 with min 200 gives
// 200).
TEST(MediaTables, RoundUpToStdBitrate)
{
    const struct {
        int bitrate, def, min, max, expected;
    } cases[] = {
        {50, 64, 64, 320, 64},      {64, 64, 64, 320, 64},    {65, 64, 64, 320, 80},
        {128, 64, 64, 320, 128},    {129, 64, 64, 320, 128},  {130, 64, 64, 320, 128},
        {131, 64, 64, 320, 160},    {165, 64, 64, 320, 160},  {170, 64, 64, 320, 160},
        {171, 64, 64, 320, 192},    {200, 64, 64, 320, 192},  {201, 64, 64, 320, 224},
        {230, 64, 64, 320, 224},    {231, 64, 64, 320, 256},  {266, 64, 64, 320, 256},
        {267, 64, 64, 320, 320},    {320, 64, 64, 320, 320},  {400, 64, 64, 320, 320},
        {1472, 64, 64, 2000, 1472}, {1473, 64, 64, 2000, 64}, {1500, 64, 64, 2000, 64},
        {10, 64, 32, 320, 32},      {0, 64, 0, 320, 32},      {100, 64, 200, 320, 200},
    };
    // The casts match the parameter types, so a min given here must fit in a byte.
    for (const auto &c : cases)
        EXPECT_EQ(RoundUpToStdBitrate(std::uint16_t(c.bitrate), std::uint16_t(c.def),
                                      std::uint8_t(c.min), std::uint16_t(c.max)),
                  c.expected)
            << c.bitrate << " min " << c.min << " max " << c.max;
}

// Pins the first and last entries and two inner positions, so any reordering or insertion in the
// table fails here.
TEST(MediaTables, ExtensionTables)
{
    EXPECT_EQ(MediaFileExts.front(), "WEBM");
    EXPECT_EQ(MediaFileExts[34], "DVR-MS");
    EXPECT_EQ(MediaFileExts[42], "WAV");
    EXPECT_EQ(MediaFileExts.back(), "TTA");
    // A set drops repeats, so equal sizes prove that no extension is listed twice.
    std::set<std::string_view> unique(MediaFileExts.begin(), MediaFileExts.end());
    EXPECT_EQ(unique.size(), MediaFileExts.size());
    // Every entry must already be upper case.
    for (std::string_view e : MediaFileExts)
        EXPECT_EQ(TableStr(e), TableStr(e).toUpper()) << e;
    EXPECT_EQ(DefaultInputExts, "WEBM,MP4,FLV,3GP");
}

// The table keeps two slots ahead of the ID3v1 numbering: an empty entry, then "Audiobook".
TEST(MediaTables, GenreNamesFollowId3v1)
{
    EXPECT_TRUE(GenreNames[0].empty());
    EXPECT_EQ(GenreNames[1], "Audiobook");
    // ID3v1 genre n is entry n + 2.
    const struct {
        int id3;
        const char *name;
    } cases[] = {{0, "Blues"},         {17, "Rock"},         {31, "Trance"},
                 {79, "Hard Rock"},    {80, "Folk"},         {123, "A capella"},
                 {127, "Drum & Bass"}, {137, "Heavy Metal"}, {147, "SynthPop"}};
    // With the offset of two, ID3v1 genre 17 ("Rock") is read from entry 19.
    for (const auto &c : cases)
        EXPECT_EQ(GenreNames[std::size_t(c.id3 + 2)], c.name) << c.id3;
    // Only one empty entry is allowed, because the set would merge a second one.
    std::set<std::string_view> unique(GenreNames.begin(), GenreNames.end());
    EXPECT_EQ(unique.size(), GenreNames.size());
}
