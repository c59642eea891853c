/*
 * Checks how GetEncodingParams and its helpers turn TMainSettings plus a TVideoFileInfo into
 * ffmpeg and ffplay command lines. Each command line has a text form, an argument list, and time
 * fields such as StartOffsetMs. A table of cases drives the main test: each case edits default
 * settings, supplies stream info and an optional chapter row, and names the fragments it expects.
 * Further tests cover the seek split, chapter ranges, GetExt, ApplyWavDecodeRule, quoting,
 * warnings, locale and defaults. The Play and command-line-window actions run against a FakeHost
 * that records every host callback. Several tests reuse one TEncodingParams across calls to prove
 * that stale fields are reset.
 */
#include <gtest/gtest.h>

#include "engine/tools/CommandLines.h"
#include "platform/Process.h"
#include "tests/support/Printers.h"
#include "tests/support/Rows.h"

#include <QLocale>
#include <functional>
#include <ostream>
#include <vector>

using namespace kelvara;

namespace
{

// The runner splits a text form by the platform's quoting rule; the lists must match it.
QStringList splitCommandLine(const QString &text)
{
    return SplitCommandLine(text);
}

// Fixed resolvers, so the expected strings and the checks on ep.ffmpeg and ep.ffplay can name
// exact paths; the CommandLinesEnv test leaves them out to reach AppParams instead.
TCmdLineEnv env()
{
    TCmdLineEnv e;
    e.FFmpegExe = [] { return QStringLiteral("/usr/bin/ffmpeg"); };
    e.FFplayExe = [] { return QStringLiteral("/usr/bin/ffplay"); };
    return e;
}

// A file with audio streams given as (codec, bit rate, stream number), 125 s long.
TVideoFileInfo fileWith(std::vector<std::tuple<QString, int, int>> streams, unsigned seconds = 125)
{
    TVideoFileInfo info;
    // Records fill AudioStreams from 0 in the order given, while the stream number is what "-map
    // 0:N" uses. For "two", AudioTrack 2 picks record 1, whose stream number 3 gives "-map 0:3".
    for (std::size_t i = 0; i < streams.size(); ++i) {
        auto &a = info.AudioStreams[i];
        a.Exists = true;
        a.CodecFF = std::get<0>(streams[i]);
        a.Bitrate = std::get<1>(streams[i]);
        a.StreamIndex = std::uint8_t(std::get<2>(streams[i]));
    }
    // The count limits which AudioTrack values find a record; a track past it gives no -map.
    info.NumberOfAudioStreams = std::uint8_t(streams.size());
    info.Seconds = seconds;
    return info;
}

// One row of the table; name feeds SCOPED_TRACE, and set edits a default-constructed TMainSettings
// before the build.
struct Case {
    const char *name;
    std::function<void(TMainSettings &)> set;
    TVideoFileInfo info;
    // When present, the row is placed at index 0 of the row list and passed as the row to use;
    // otherwise the index is -1.
    std::optional<TFileRow> row;
    QString fIn, fOut;
    QString audio, additional, onePass, ffplay; // empty: not checked
};

// A bit rate of 0 stands for a source with no known rate, so "opus" exercises the automatic
// fallback and "aac130" the automatic rounding.
std::vector<Case> cases()
{
    const auto opus = fileWith({{"opus", 0, 1}});
    const auto aac130 = fileWith({{"aac", 130, 1}});
    const auto two = fileWith({{"aac", 96, 1}, {"flac", 0, 3}});
    // Automatic CBR turns a source rate of 130 into 128k, and an unknown rate into 128k. ABR
    // (BitrateMode 1) keeps 130k and adds "-abr 1". A bit rate or sampling text that is not an
    // integer makes the whole audio string exactly "ERROR".
    return {
        {"mp3 cbr 192",
         [](TMainSettings &s) { s.AudioBitrate = "192"; },
         opus,
         {},
         "/m/a.webm",
         "/o/a.mp3",
         "-vn -sn -c:a libmp3lame -b:a 192k",
         "",
         "-y  -i \"/m/a.webm\" -vn -sn -c:a libmp3lame -b:a 192k  \"/o/a.mp3\"",
         " -i \"/m/a.webm\"  -t 0125.000 -sn -window_title \"Kelvara - a.webm - Press Q to "
         "exit!\""},
        {"wav 44100 track 2",
         [](TMainSettings &s) {
             // WAV has no encoder codec pair, which leaves two blanks after "-sn" before "-ar";
             // track 2 is the second record, stream 3.
             s.OutputFormat = ofWAV;
             s.AudioSampling = "44100";
             s.AudioTrack = 2;
         },
         two,
         {},
         "/m/a b.mkv",
         "/o/a b.wav",
         "-vn -sn  -ar 44100 -map 0:3",
         "",
         "",
         ""},
        {"extract",
         [](TMainSettings &s) { s.OutputFormat = ofExtract; },
         aac130,
         {},
         "a.mp4",
         "a.m4a",
         "-vn -sn -c:a copy",
         "",
         "",
         ""},
        {"extract track 2 ignores bad sampling",
         [](TMainSettings &s) {
             // Extraction copies the stream, so the sampling text is never parsed and "lots" gives
             // no ERROR; the track still maps stream 3.
             s.OutputFormat = ofExtract;
             s.AudioTrack = 2;
             s.AudioSampling = "lots";
         },
         two,
         {},
         "a.mkv",
         "a.flac",
         "-vn -sn -c:a copy -map 0:3",
         "",
         "",
         ""},
        {"auto cbr 130 rounds to 128",
         [](TMainSettings &) {},
         aac130,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 128k",
         "",
         "",
         ""},
        {"auto cbr without source rate is 128",
         [](TMainSettings &) {},
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 128k",
         "",
         "",
         ""},
        {"auto abr keeps the source rate",
         [](TMainSettings &s) { s.BitrateMode = 1; },
         aac130,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 130k -abr 1",
         "",
         "",
         ""},
        {"auto reads the chosen track",
         [](TMainSettings &s) {
             // The automatic word is matched with its blanks trimmed, and the chosen first
             // record's rate of 96 is used instead of another stream's.
             s.AudioTrack = 1;
             s.AudioBitrate = " auto ";
         },
         two,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 96k -map 0:1",
         "",
         "",
         ""},
        {"preset 320",
         [](TMainSettings &s) {
             // In preset mode, Preset 0 gives a fixed "-b:a 320k", while the default preset in the
             // next case gives "-q:a 2".
             s.BitrateMode = 2;
             s.Preset = 0;
         },
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 320k",
         "",
         "",
         ""},
        {"preset V2",
         [](TMainSettings &s) { s.BitrateMode = 2; },
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -q:a 2",
         "",
         "",
         ""},
        {"every mp3 option in order",
         [](TMainSettings &s) {
             // The expected text fixes the option order: stereo mode, compression level, cutoff,
             // bit rate, sampling, channels, volume filter. Here StereoMode 2 maps to
             // "-joint_stereo 1", AlgoQuality 3 to "-compression_level 2", and Volume 50 to 0.50.
             // The cutoff comes from the default LowpassFreq of 16000.
             s.StereoMode = 2;
             s.AlgoQuality = 3;
             s.Lowpass = true;
             s.AudioBitrate = "192";
             s.AudioSampling = "44100";
             s.AudioChannels = "2 - Stereo";
             s.AudioChannelsIndex = 2;
             s.Volume = 50;
         },
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -joint_stereo 1 -compression_level 2 -cutoff 16000 -b:a 192k "
         "-ar 44100 -ac 2 -af volume=0.50",
         "",
         "",
         ""},
        {"mono drops the stereo mode",
         [](TMainSettings &s) {
             // With the "1 - Mono" channel text, StereoMode 1 adds no -joint_stereo, though the
             // next case shows it otherwise gives "-joint_stereo 0".
             s.StereoMode = 1;
             s.AudioChannels = "1 - Mono";
             s.AudioChannelsIndex = 1;
         },
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -b:a 128k -ac 1",
         "",
         "",
         ""},
        {"L/R stereo",
         [](TMainSettings &s) { s.StereoMode = 1; },
         opus,
         {},
         "i",
         "o",
         "-vn -sn -c:a libmp3lame -joint_stereo 0 -b:a 128k",
         "",
         "",
         ""},
        {"wav ignores the mp3 options and a bad channel text",
         [](TMainSettings &s) {
             // WAV output skips every MP3 option, so neither the bad bit rate nor the non-numeric
             // channel text raises ERROR; only the volume filter remains, 150 giving 1.50.
             s.OutputFormat = ofWAV;
             s.StereoMode = 2;
             s.AlgoQuality = 3;
             s.Lowpass = true;
             s.AudioBitrate = "nonsense";
             s.AudioChannels = "x - Many";
             s.Volume = 150;
         },
         opus,
         {},
         "i",
         "o",
         "-vn -sn  -af volume=1.50",
         "",
         "",
         ""},
        {"bad bit rate",
         [](TMainSettings &s) { s.AudioBitrate = "19x"; },
         opus,
         {},
         "i",
         "o",
         "ERROR",
         "",
         "",
         ""},
        {"bad sampling",
         [](TMainSettings &s) { s.AudioSampling = "44.1"; },
         opus,
         {},
         "i",
         "o",
         "ERROR",
         "",
         "",
         ""},
        {"track beyond the streams gives no map",
         [](TMainSettings &s) {
             // "two" has two records, so track 3 finds none and no -map is written.
             s.OutputFormat = ofWAV;
             s.AudioTrack = 3;
         },
         two,
         {},
         "i",
         "o",
         "-vn -sn",
         "",
         "",
         ""},
        {"start 30 s, no end",
         [](TMainSettings &s) {
             // 30 s is not above 40 s, so nothing is seeked before -i and the whole offset follows
             // it. Without an end there is no -t in either program, while the player pads its
             // offset to four integer digits.
             s.TimeStart = true;
             s.TimeStartS = 30;
         },
         opus,
         {},
         "/m/a.webm",
         "/o/a.mp3",
         "",
         "",
         "-y  -i \"/m/a.webm\" -ss 30.000 -vn -sn -c:a libmp3lame -b:a 128k  \"/o/a.mp3\"",
         " -i \"/m/a.webm\" -ss 0030.000  -sn -window_title \"Kelvara - a.webm - Press Q to "
         "exit!\""},
        {"start 1:40.500 splits the seek",
         [](TMainSettings &s) {
             // 1:40.500 is 100.5 s. The part above 40 s, 60.5 s, is a quick seek before -i, and
             // 40.000 is the slow seek after it.
             s.TimeStart = true;
             s.TimeStartM = 1;
             s.TimeStartS = 40;
             s.TimeStartMs = 500;
         },
         opus,
         {},
         "/m/a.webm",
         "/o/a.mp3",
         "",
         "",
         "-y -ss 60.500 -i \"/m/a.webm\" -ss 40.000 -vn -sn -c:a libmp3lame -b:a 128k  "
         "\"/o/a.mp3\"",
         ""},
        {"start 10 s, end 5 s",
         [](TMainSettings &s) {
             // An end before the start gives a zero duration, "-t 0.000", rather than a negative
             // one.
             s.TimeStart = true;
             s.TimeStartS = 10;
             s.TimeEnd = true;
             s.TimeEndS = 5;
         },
         opus,
         {},
         "i",
         "o",
         "",
         "-t 0.000",
         "",
         ""},
        {"end 60 s without a start",
         [](TMainSettings &s) {
             // Without a start the duration equals the end; the player shows the same 60 s as
             // "0060.000".
             s.TimeEnd = true;
             s.TimeEndM = 1;
         },
         opus,
         {},
         "/m/a.webm",
         "/o/a.mp3",
         "",
         "-t 60.000",
         "-y  -i \"/m/a.webm\" -vn -sn -c:a libmp3lame -b:a 128k -t 60.000 \"/o/a.mp3\"",
         " -i \"/m/a.webm\"  -t 0060.000 -sn -window_title \"Kelvara - a.webm - Press Q to "
         "exit!\""},
        {"start off and zero start count as no start",
         [](TMainSettings &s) {
             // TimeStart is off, so TimeStartS is ignored and the duration is the whole 2 s end
             // time.
             s.TimeStartS = 30;
             s.TimeEnd = true;
             s.TimeEndS = 2;
         },
         opus,
         {},
         "i",
         "o",
         "",
         "-t 2.000",
         "",
         ""},
        {"range, volume and a name with blanks for the player",
         [](TMainSettings &s) {
             // 30 to 40 s gives "-t 10.000". The volume appears in both programs, and names with
             // blanks stay inside one pair of quotes.
             s.TimeStart = true;
             s.TimeStartS = 30;
             s.TimeEnd = true;
             s.TimeEndS = 40;
             s.Volume = 150;
         },
         opus,
         {},
         "/m/my clip.webm",
         "/o/my clip.mp3",
         "",
         "-t 10.000",
         "-y  -i \"/m/my clip.webm\" -ss 30.000 -vn -sn -c:a libmp3lame -b:a 128k -af volume=1.50 "
         "-t 10.000 \"/o/my clip.mp3\"",
         " -i \"/m/my clip.webm\" -ss 0030.000  -t 0010.000 -af volume=1.50  -sn -window_title "
         "\"Kelvara - my clip.webm - Press Q to exit!\""},
        {"chapter row",
         [](TMainSettings &s) {
             // The row's range of 61000 to 62500 ms replaces the panel's 5 s start: 61 s splits
             // into a 21 s quick seek and a 40 s slow seek, and the duration is 1.5 s.
             s.TimeStart = true;
             s.TimeStartS = 5;
         },
         opus, test::fileRow("/m/a.mkv", true, 61000, 62500), "/m/a.mkv", "/o/a - 02 - B.mp3", "",
         "-t 1.500",
         "-y -ss 21.000 -i \"/m/a.mkv\" -ss 40.000 -vn -sn -c:a libmp3lame -b:a 128k -t 1.500 "
         "\"/o/a - 02 - B.mp3\"",
         ""},
        {"odd names", [](TMainSettings &) {}, opus, {}, "/m/-x\t  y.webm", "", "", "", "", ""},
    };
}

TEST(CommandLines, TableOfCasesTextsAndListsAgree)
{
    // Each case builds fresh settings and a fresh TEncodingParams, so cases cannot leak into each
    // other.
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        TMainSettings s;
        c.set(s);
        TEncodingParams ep;
        ep.fIn = c.fIn;
        ep.fOut = c.fOut;
        test::TListRows rows;
        if (c.row)
            rows.rows = {*c.row};
        // The row index is 0 only when the case has a row, matching the single entry just placed
        // in rows.
        GetEncodingParams(ep, s, c.info, false, &rows, c.row ? 0 : -1, env());
        if (!c.audio.isEmpty()) {
            EXPECT_EQ(ep.ParamsAudio, c.audio);
        }
        if (!c.additional.isEmpty()) {
            EXPECT_EQ(ep.ParamsAdditional, c.additional);
        }
        if (!c.onePass.isEmpty()) {
            EXPECT_EQ(ep.Params_OnePass, c.onePass);
        }
        if (!c.ffplay.isEmpty()) {
            EXPECT_EQ(ep.ParamsFFplay, c.ffplay);
        }
        // ParamsALL must always be the audio part and the additional part joined by one blank,
        // even when the additional part is empty.
        EXPECT_EQ(ep.ParamsALL, ep.ParamsAudio + " " + ep.ParamsAdditional);
        // Splitting each text form by the platform's rule must give exactly the list that is run,
        // so the text shown to the user and the real arguments agree.
        EXPECT_EQ(splitCommandLine(ep.Params_OnePass), ep.Args_OnePass);
        EXPECT_EQ(splitCommandLine(ep.ParamsFFplay), ep.ArgsFFplay);
        // The list must start with the overwrite flag and end with the output, and the input must
        // survive as one element whatever blanks, tabs or leading dashes its name holds.
        EXPECT_EQ(ep.Args_OnePass.first(), "-y");
        EXPECT_EQ(ep.Args_OnePass.last(), c.fOut);
        EXPECT_TRUE(ep.Args_OnePass.contains(c.fIn));
        EXPECT_TRUE(ep.ArgsFFplay.contains(c.fIn));
        EXPECT_EQ(ep.ffmpeg, "/usr/bin/ffmpeg");
        EXPECT_EQ(ep.ffplay, "/usr/bin/ffplay");

        // The same after the ".WAV" rule, which only ever drops the copy pair.
        TEncodingParams wav = ep;
        // The rule edits a copy, and afterwards its text and list must still split alike.
        ApplyWavDecodeRule(wav, s, GetExt(s, c.info, true));
        EXPECT_EQ(splitCommandLine(wav.Params_OnePass), wav.Args_OnePass);
    }
}

// Calls GetEncodingParams three times on one record to see each time field recomputed.
TEST(CommandLines, SeekSplitAndDurationFields)
{
    TMainSettings s;
    const auto info = fileWith({{"opus", 0, 1}});
    TEncodingParams ep;
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    // No range: the encoder has no -t, the player plays the whole 125 s.
    EXPECT_EQ(ep.ParamsAdditional, "");
    // -1 marks "not set"; the duration falls back to the file's 125 s length.
    EXPECT_EQ(ep.StartOffsetMs, -1);
    EXPECT_EQ(ep.DurationMs, 125000);
    EXPECT_EQ(ep.StartOffsetQuickMs, -1);
    EXPECT_EQ(ep.StartOffsetSlowMs, -1);

    s.TimeStart = true;
    s.TimeStartS = 40; // exactly 40 s: no quick seek
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    // With a start set, a zero quick seek is 0 instead of -1, and the slow part holds the full 40
    // s.
    EXPECT_EQ(ep.StartOffsetQuickMs, 0);
    EXPECT_EQ(ep.StartOffsetSlowMs, 40000);
    // fIn is still empty here, so the input appears as a pair of empty quotes.
    EXPECT_TRUE(ep.Params_OnePass.startsWith("-y  -i \"\" -ss 40.000 -vn"));

    s.TimeStartS = 41;
    s.TimeStartMs = 1;
    ep.fIn = "in";
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    // 41.001 s minus the 40 s slow part leaves a 1001 ms quick seek.
    EXPECT_EQ(ep.StartOffsetQuickMs, 1001);
    EXPECT_EQ(ep.StartOffsetSlowMs, 40000);
    EXPECT_EQ(ep.DurationMs, -1); // a start without an end: the rest of the file
    // The preview pipes the encoder's output through "-" into ffplay's standard input, with the
    // quick seek padded as "0001.001".
    EXPECT_EQ(ep.ParamsPreviewEncoding,
              "-ss 0001.001  -i \"in\" -ss 0040.000  -vn -sn -c:a libmp3lame -b:a 128k  - | "
              "\"/usr/bin/ffplay\" -i - -window_title \"Kelvara - Conversion Preview - Press Q to "
              "exit!\"");
    EXPECT_EQ(ep.ParamsFFplay, " -i \"in\" -ss 0041.001  -sn -window_title \"Kelvara - in - Press "
                               "Q to exit!\"");
}

TEST(CommandLines, ChapterRowWithoutARangeDoesNotReuseThePreviousRange)
{
    TMainSettings s;
    const auto info = fileWith({{"opus", 0, 1}}, 10);
    TEncodingParams ep; // the global record, reused row after row
    const TFileRow good = test::fileRow("a.mkv", true, 1000, 2000);
    test::TListRows rows;
    rows.rows = {good};
    GetEncodingParams(ep, s, info, false, &rows, 0, env());
    // Range 1000 to 2000 ms gives a 1 s duration and a 1000 ms start.
    EXPECT_EQ(ep.ParamsAdditional, "-t 1.000");
    EXPECT_EQ(ep.StartOffsetMs, 1000);

    // An empty range, a reversed range and an unset range all fail ChapterRangeValid. Each must
    // clear the range left in the reused record by the good row.
    for (const TFileRow &bad :
         {test::fileRow("a.mkv", true, 3000, 3000), test::fileRow("a.mkv", true, 5000, 4000),
          test::fileRow("a.mkv", true, -1, -1)}) {
        EXPECT_FALSE(ChapterRangeValid(bad));
        rows.rows = {bad};
        GetEncodingParams(ep, s, info, false, &rows, 0, env());
        EXPECT_EQ(ep.ParamsAdditional, "");
        EXPECT_EQ(ep.StartOffsetMs, -1);
        EXPECT_EQ(ep.EndOffsetMs, -1);
        EXPECT_FALSE(ep.Params_OnePass.contains("-ss"));
    }
    EXPECT_TRUE(ChapterRangeValid(good));
    // A chapter row ignores the panel's time range.
    s.TimeEnd = true;
    s.TimeEndS = 7;
    rows.rows = {good};
    GetEncodingParams(ep, s, info, false, &rows, 0, env());
    // The panel's 7 s end would change the duration, so "-t 1.000" shows the row's range won.
    EXPECT_EQ(ep.ParamsAdditional, "-t 1.000");
}

TEST(CommandLines, GetExtForEveryFormat)
{
    TMainSettings s;
    // The third record holds PCM, which extraction copies into a WAV container.
    const auto info = fileWith({{"aac", 0, 1}, {"opus", 0, 2}, {"pcm_s16le", 0, 3}});
    EXPECT_EQ(GetExt(s, info, false), "mp3");
    s.OutputFormat = ofWAV;
    // The second argument selects the leading dot.
    EXPECT_EQ(GetExt(s, info, true), ".wav");
    s.OutputFormat = ofExtract;
    EXPECT_EQ(GetExt(s, info, true), ".m4a"); // automatic: the first stream
    s.AudioTrack = 2;
    EXPECT_EQ(GetExt(s, info, true), ".WAV"); // no extension of its own: decoded
    s.AudioTrack = 3;
    EXPECT_EQ(GetExt(s, info, false), "wav"); // PCM is copied
    s.AudioTrack = 200;                       // no such record
    EXPECT_EQ(GetExt(s, info, false), "WAV");
    // Only Codec is set, not CodecFF; the extension still comes from it, lower-cased.
    TVideoFileInfo codecOnly;
    codecOnly.AudioStreams[0].Codec = "FLAC";
    s.AudioTrack = 0;
    EXPECT_EQ(GetExt(s, codecOnly, false), "flac");
    // The encoder codec for extraction is stream copy.
    EXPECT_EQ(GetAudioCodecStr(s), "copy");
}

TEST(CommandLines, WavRuleDropsTheCopyBehindTheInputOnly)
{
    TMainSettings s;
    s.OutputFormat = ofExtract;
    const auto info = fileWith({{"opus", 0, 1}});
    TEncodingParams ep;
    // The input name itself holds "-c:a copy", so the rule must drop only the pair that follows
    // the input, not text inside the quoted name.
    ep.fIn = "/m/-c:a copy.webm";
    ep.fOut = "/o/x.WAV";
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    const QString ext = GetExt(s, info, true);
    ASSERT_EQ(ext, ".WAV");
    EXPECT_TRUE(ApplyWavDecodeRule(ep, s, ext));
    // The removed pair leaves its blanks in the text form, while the list loses both elements;
    // "-rf64 auto" stays before the output.
    EXPECT_EQ(ep.Params_OnePass, "-y  -i \"/m/-c:a copy.webm\" -vn -sn   -rf64 auto \"/o/x.WAV\"");
    EXPECT_EQ(ep.Args_OnePass, (QStringList{"-y", "-i", "/m/-c:a copy.webm", "-vn", "-sn", "-rf64",
                                            "auto", "/o/x.WAV"}));
    // Not extract, or not ".WAV" exactly: nothing changes.
    TEncodingParams again = ep;
    // Only extraction with the exact upper-case ".WAV" triggers the rule; otherwise it returns
    // false and leaves the record as it was.
    EXPECT_FALSE(ApplyWavDecodeRule(again, s, ".wav"));
    s.OutputFormat = ofWAV;
    EXPECT_FALSE(ApplyWavDecodeRule(again, s, ".WAV"));
    EXPECT_EQ(again.Params_OnePass, ep.Params_OnePass);
}

TEST(CommandLines, NamesWithQuotesStayWholeInTheLists)
{
    TMainSettings s;
    const auto info = fileWith({{"opus", 0, 1}});
    TEncodingParams ep;
    ep.fIn = "/m/say \"hi\".webm";
    ep.fOut = "/o/say \"hi\".mp3";
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    // Quotes inside names must not split or shorten the list elements.
    EXPECT_EQ(ep.Args_OnePass, (QStringList{"-y", "-i", ep.fIn, "-vn", "-sn", "-c:a", "libmp3lame",
                                            "-b:a", "128k", ep.fOut}));
    // The window title is the player's last argument and keeps the quotes of the name.
    EXPECT_EQ(ep.ArgsFFplay.last(), "Kelvara - say \"hi\".webm - Press Q to exit!");
    EXPECT_EQ(ep.ArgsFFplay.mid(0, 2), (QStringList{"-i", ep.fIn}));
}

TEST(CommandLines, RejectedTextsAreReportedOnlyWhenErrorsAreShown)
{
    TMainSettings s;
    s.AudioBitrate = "fast";
    s.AudioSampling = "high";
    const auto info = fileWith({{"opus", 0, 1}});
    QStringList seen;
    const TCmdLineWarningSink sink = [&](const QString &message) { seen += message; };
    TEncodingParams ep;
    // With errors not shown, the sink is never called and the result is ParamsErrorMarker.
    EXPECT_EQ(GetAudioParamsStr(ep, s, info, false, sink), ParamsErrorMarker);
    EXPECT_TRUE(seen.empty());
    QStringList args;
    // Shown errors produce "ERROR" in both the text and the optional list. Both rejected texts are
    // reported in order, bit rate first, rather than only the first one.
    EXPECT_EQ(GetAudioParamsStr(ep, s, info, true, sink, &args), "ERROR");
    EXPECT_EQ(args, QStringList{"ERROR"});
    EXPECT_EQ(seen, (QStringList{"Audio bitrate: fast\r\nBitrate must be an integer value!",
                                 "Audio sampling frequency: high\r\nFrequency must be an integer "
                                 "value!"}));
    // The preset mode reads no bit rate, so only the sampling counts.
    s.BitrateMode = 2;
    s.AudioSampling = "22050";
    EXPECT_EQ(GetAudioParamsStr(ep, s, info, false), "-vn -sn -c:a libmp3lame -q:a 2 -ar 22050");
    // Preset mode leaves AudioBitrate at -1 while the parsed sampling is stored.
    EXPECT_EQ(ep.MP3BitrateMode, bmPreset);
    EXPECT_EQ(ep.AudioBitrate, -1);
    EXPECT_EQ(ep.AudioSampling, 22050);
}

TEST(CommandLines, NumbersIgnoreTheLocale)
{
    const QLocale before;
    // A German default locale writes decimals with a comma, so any locale-dependent formatting
    // would show up in the numbers below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMainSettings s;
    s.Volume = 125;
    s.TimeStart = true;
    s.TimeStartS = 1;
    s.TimeStartMs = 5;
    s.TimeEnd = true;
    // The end at 1 h is 3600 s; minus the 1.005 s start this gives 3598.995.
    s.TimeEndH = 1;
    const auto info = fileWith({{"opus", 0, 1}});
    TEncodingParams ep;
    GetEncodingParams(ep, s, info, false, nullptr, -1, env());
    // Restored straight after the build so the following tests run with the previous default.
    QLocale::setDefault(before);
    EXPECT_TRUE(ep.ParamsAudio.endsWith("-af volume=1.25"));
    EXPECT_EQ(ep.ParamsAdditional, "-t 3598.995");
    EXPECT_TRUE(ep.Params_OnePass.contains("-ss 1.005 "));
}

TEST(CommandLines, DefaultsAreTheEncoderDefaults)
{
    TMainSettings s;
    EXPECT_EQ(s.OutputFormat, ofMP3);
    EXPECT_EQ(s.Preset, 3);
    EXPECT_EQ(s.LowpassFreq, 16000);
    EXPECT_FALSE(s.Lowpass);
    EXPECT_EQ(s.Volume, 100);
    EXPECT_EQ(s.AudioBitrate, "Auto");
    EXPECT_TRUE(s.TagAutoNumbering);
    s.AutoWord = "Automatisch";
    s.OutputFormat = ofWAV;
    s.Preset = 7;
    s.TimeEnd = true;
    s.TimeEndS = 9;
    s.AudioChannels = "1 - Mono";
    s.OutDirMode = 4;
    // Only encoder settings return to their defaults; AudioChannels takes the current AutoWord,
    // and OutDirMode keeps its 4.
    SetDefaultEncoderSettings(s);
    EXPECT_EQ(s.OutputFormat, ofMP3);
    EXPECT_EQ(s.Preset, 3);
    EXPECT_FALSE(s.TimeEnd);
    EXPECT_EQ(s.TimeEndS, 0);
    EXPECT_EQ(s.AudioChannels, "Automatisch");
    EXPECT_EQ(s.OutDirMode, 4); // not an encoder setting
    // The translated automatic word is recognised, case aside.
    s.AudioBitrate = "AUTOMATISCH";
    TEncodingParams ep;
    // The translated word counts as automatic, so the source's 200 becomes 192k.
    EXPECT_EQ(GetAudioParamsStr(ep, s, fileWith({{"aac", 200, 1}}), false),
              "-vn -sn -c:a libmp3lame -b:a 192k");
}

// --- The Play handler and the command-line window --------------------------------------------

struct FakeHost {
    // The rows handed to the host and the selection its callbacks read and change.
    test::TListRows rows;
    int selected = -1;
    bool windowVisible = false;
    // Records of what the code under test asked the host to do, checked after each call.
    std::vector<TToolCommand> runs;
    QStringList analysed;
    std::vector<QStringList> shown;
    int previewsClosed = 0, waited = 0;
    QString ffplay = "/usr/bin/ffplay";

    // Every callback captures this, so the FakeHost must outlive the returned host; each call
    // builds a fresh one from the current fields.
    TCmdLineHost host()
    {
        TCmdLineHost h;
        h.Env = env();
        // Reads the ffplay field when called, so a test can change the player path after building
        // the host.
        h.Env.FFplayExe = [this] { return ffplay; };
        h.Rows = &rows;
        h.SelectedRow = [this] { return selected; };
        h.SelectRow = [this](int r) { selected = r; };
        // Records "ffmpeg|file" for each analysis and replaces the info with a 3 s single-stream
        // file.
        h.Analyze = [this](const QString &ffmpeg, const QString &file, TVideoFileInfo &info) {
            analysed += ffmpeg + "|" + file;
            info = fileWith({{"opus", 0, 1}}, 3);
        };
        h.ClosePreview = [this] { ++previewsClosed; };
        h.Run = [this](const TToolCommand &c) { runs.push_back(c); };
        h.Wait = [this](int ms) { waited += ms; };
        // Flips the visibility and returns the new state, true meaning now shown.
        h.ToggleCmdLineWindow = [this] { return windowVisible = !windowVisible; };
        h.ShowCmdLineWindow = [this](const QStringList &l) { shown.push_back(l); };
        return h;
    }
};

TEST(CommandLines, PlayRunsThePlayerForTheSelectedRow)
{
    FakeHost f;
    f.rows.rows = {test::fileRow("/m/one clip.webm"), test::fileRow("/m/b.mkv", true, 1000, 2500)};
    f.ffplay = "/opt/my tools/ffplay";
    TMainSettings s;
    s.Volume = 80;
    TEncodingParams ep;
    TVideoFileInfo info;

    auto cmd = actPlayExecute(ep, info, s, f.host());
    ASSERT_TRUE(cmd);
    EXPECT_EQ(f.selected, 0); // none was selected
    // The preview is closed before anything is played.
    EXPECT_EQ(f.previewsClosed, 1);
    EXPECT_EQ(f.analysed, QStringList{"/usr/bin/ffmpeg|/m/one clip.webm"});
    ASSERT_EQ(f.runs.size(), 1u);
    EXPECT_EQ(cmd->Exe, "/opt/my tools/ffplay");
    // The path holds a blank, so its text form is quoted, while Exe keeps the plain path for the
    // run.
    EXPECT_EQ(cmd->ExeText, "\"/opt/my tools/ffplay\"");
    // The length is that of the analysed file (3 s).
    EXPECT_EQ(cmd->Params, " -i \"/m/one clip.webm\"  -t 0003.000 -af volume=0.80  -sn "
                           "-window_title \"Kelvara - one clip.webm - Press Q to exit!\"");
    EXPECT_EQ(cmd->Args, splitCommandLine(cmd->Params));
    EXPECT_EQ(f.runs[0].Args, cmd->Args);

    // Row 1 is a chapter row of 1000 to 2500 ms, so the player gets a 1 s start and a 1.5 s
    // length.
    f.selected = 1;
    cmd = actPlayExecute(ep, info, s, f.host());
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->Args.mid(0, 7),
              (QStringList{"-i", "/m/b.mkv", "-ss", "0001.000", "-t", "0001.500", "-af"}));

    f.selected = 5; // not a valid row
    // A selection outside the rows, or no rows at all, yields no command and nothing run.
    EXPECT_FALSE(actPlayExecute(ep, info, s, f.host()));
    f.rows.rows.clear();
    f.selected = -1;
    EXPECT_FALSE(actPlayExecute(ep, info, s, f.host()));
    EXPECT_EQ(f.runs.size(), 2u);
    // The preview is closed on each of the four calls, including the two that run nothing.
    EXPECT_EQ(f.previewsClosed, 4);
}

TEST(CommandLines, CommandLineWindowText)
{
    FakeHost f;
    TMainSettings s;
    TEncodingParams ep;
    TVideoFileInfo info = fileWith({{"aac", 256, 1}});

    // No row: the placeholders, with the bit rate of the file analysed before.
    auto lines = actShowCmdLineExecute(true, ep, info, s, f.host());
    // The first call shows the window, so the lines are built and passed to it.
    EXPECT_TRUE(f.windowVisible);
    EXPECT_EQ(lines, (QStringList{"\"/usr/bin/ffmpeg\"",
                                  "-y  -i \"<input_file>\" \r\n-vn -sn -c:a libmp3lame -b:a 256k",
                                  "\"output_file.mp3\""}));
    EXPECT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(info.NumberOfAudioStreams, 0); // reset

    // The grid's refresh with a selected row that holds "-vn" and three blanks in its name.
    f.rows.rows = {test::fileRow("/m/a-vn   b.webm")};
    f.selected = 0;
    s.OutputFormat = ofExtract;
    s.TimeStart = true;
    s.TimeStartS = 50;
    // The refresh waits 150 ms before building. The start of 50 s splits into a 10 s quick seek
    // and a 40 s slow seek. The line break goes before the options, not at the "-vn" inside the
    // quoted name.
    lines = actShowCmdLineExecute(false, ep, info, s, f.host());
    EXPECT_EQ(f.waited, 150);
    EXPECT_EQ(lines, (QStringList{"\"/usr/bin/ffmpeg\"",
                                  "-y -ss 10.000 -i \"/m/a-vn   b.webm\" -ss 40.000 \r\n-vn -sn",
                                  "\"output_file.WAV\""}));

    // The action again hides the window: nothing is built or shown.
    lines = actShowCmdLineExecute(true, ep, info, s, f.host());
    // The toggle hides the window, so the result is empty and no further lines reach it.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(f.windowVisible);
    EXPECT_EQ(f.shown.size(), 2u);
}

} // namespace

TEST(CommandLinesEnv, WithoutResolversTheProgramsToolPathsAreUsed)
{
    TMainSettings s;
    TEncodingParams ep;
    // Without the env argument, the program's own tool paths are resolved.
    GetEncodingParams(ep, s, TVideoFileInfo(), false, nullptr, -1);
    EXPECT_EQ(ep.ffmpeg, AppParams.ffmpeg); // the resolver stores what it found
    EXPECT_EQ(ep.ffplay, AppParams.ffplay);
    EXPECT_FALSE(ep.ffmpeg.isEmpty()); // the system's ffmpeg at least
}

// A WAV's 32-bit sizes end at 4 GiB: every WAV output asks the encoder for RF64 when it grows
// past them (a long multichannel file), which the framing reads back whole; others do not.
TEST(CommandLines, WavOutputsAskForRf64)
{
    // Each output format with an output name, and whether "-rf64 auto" must appear.
    const struct {
        std::int32_t format;
        const char *out;
        bool rf64;
    } cases[] = {
        {ofWAV, "/o/x.wav", true},
        {ofExtract, "/o/x.WAV", true},
        {ofMP3, "/o/x.mp3", false},
        {ofExtract, "/o/x.m4a", false},
    };
    for (const auto &c : cases) {
        TMainSettings s;
        s.OutputFormat = c.format;
        TEncodingParams ep;
        ep.fIn = "/m/long.mkv";
        ep.fOut = c.out;
        GetEncodingParams(ep, s, fileWith({{"aac", 0, 1}}), false, nullptr, -1, env());
        // Absent means -1, so "at >= 0" tells whether the flag was added.
        const qsizetype at = ep.Args_OnePass.indexOf("-rf64");
        EXPECT_EQ(at >= 0, c.rf64) << c.out;
        if (c.rf64) {
            // The flag and its value must sit just before the output, as the last three list
            // elements and at the end of the text.
            EXPECT_EQ(ep.Args_OnePass.mid(at), (QStringList{"-rf64", "auto", c.out})) << c.out;
            EXPECT_TRUE(ep.Params_OnePass.endsWith(QString("-rf64 auto \"") + c.out + '"'))
                << c.out;
        }
    }
}
