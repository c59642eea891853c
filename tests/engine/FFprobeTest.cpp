/*
 * Checks the layer that turns ffprobe's output into format, stream and chapter lists: unescaping
 * its INI values, filtering mixed output down to INI lines, parsing with ParseIniString, and the
 * CRLF text that AsText builds from the lists. The string tests call the parsers directly. The
 * RealFFprobe tests run the installed prober on sample media through ReadFile, whose optional
 * runner lets a test count and check each launch. ReadChapters and ReadFormatInfo decide which
 * probes run and which blocks the lists and the text hold.
 */
#include <gtest/gtest.h>

#include "engine/analysis/FFprobe.h"
#include "tests/support/Media.h"

using namespace kelvara;
using namespace kelvara::test;

// An escaped backslash before n yields a backslash and an n, not a newline, so escapes are read in
// one pass from the left. After \x each following hex digit is taken, four in the first control
// case and two in the second; with none, only the backslash goes. Other escapes lose their
// backslash, and a lone trailing backslash stays.
TEST(FFprobeText, UnescapeCases)
{
    struct Case {
        const char *escaped;
        const char *plain;
    } cases[] = {
        {"Intro\\: a\\=b \\#1", "Intro: a=b #1"},
        {"back\\\\nslash", "back\\nslash"}, // an escaped backslash before an n
        {"two\\nlines\\r\\ttab", "two\nlines\r\ttab"},
        {"\\b\\f", "\b\f"},
        {"ctl\\x0001z", "ctl\001z"}, // as ffprobe 5.1 writes control characters
        {"ctl\\x1fz", "ctl\037z"},
        {"quote\\' \\\" \\?", "quote' \" ?"},
        {"end\\", "end\\"},
        {"\\xzz", "xzz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(UnescapeProbeText(QString::fromUtf8(c.escaped)), QString::fromUtf8(c.plain));
    }
}

TEST(FFprobeText, CleanKeepsOnlyIniLines)
{
    // Only the section header and its key=value lines survive: input headers in either case,
    // indented metadata holding an equals sign, blank lines, bracketed demuxer log lines, comment
    // lines and the channel-layout notice are all dropped.
    const QStringList cleaned = CleanProbeOutput({
        "Input #0, matroska,webm, from 'a.mkv':",
        "input #1, wav, from 'b.wav':",
        "  Metadata:",
        "    title           : a=b",
        "",
        "[matroska,webm @ 0x5581] Unknown element",
        "# ffprobe output",
        "Guessed Channel Layout for Input Stream #0.0 : mono",
        "[format]",
        "filename=a.mkv",
        "size=100",
    });
    EXPECT_EQ(cleaned, QStringList({"[format]", "filename=a.mkv", "size=100"}));
}

TEST(FFprobeText, SplitFirstThenUnescapeKeepsTagTextsWhole)
{
    // As ffprobe 5.1 prints a description "Line one\n[Verse 1]\nkey=value".
    TFFFormat f;
    // Lines are split before unescaping, so the escaped newlines keep [Verse 1] and key=value
    // inside the description instead of opening a section or a tag. A key ends at its first
    // unescaped equals sign, spaces around it are trimmed, the capitalised section name still
    // matches, and the line with an empty key is dropped.
    f.ParseIniString("[format]\nformat_name = matroska,webm\n\n[FORMAT.tags]\n"
                     "DESCRIPTION=Line one\\n[Verse 1]\\nkey\\=value\ntitle\\:x=a\\=b\n"
                     "=empty key\nENCODER=Lavf59");
    ASSERT_EQ(f.FormatInfo.size(), 1);
    EXPECT_EQ(f.FormatInfo[0], qMakePair(QString("format_name"), QString("matroska,webm")));
    ASSERT_EQ(f.FormatTags.size(), 3);
    EXPECT_EQ(f.FormatTags[0].second, "Line one\n[Verse 1]\nkey=value");
    EXPECT_EQ(f.FormatTags[1], qMakePair(QString("title:x"), QString("a=b")));
    EXPECT_EQ(f.FormatTags[2].first, "ENCODER");
}

TEST(FFprobeText, StreamsChaptersAndTextForm)
{
    TFFProbe p;
    p.Format.ParseIniString("[format]\nsize=1\n[format.tags]\ntitle=T");
    // Sections 0 and 1 are read while the jump to stream.3 leaves it out; codec type Audio maps to
    // ffstAudio despite its capital, and the data stream maps to ffstUnknown.
    p.Streams.ParseIniString("[streams.stream.0]\nindex=0\ncodec_type=Audio\n"
                             "[streams.stream.0.disposition]\ndefault=1\n"
                             "[streams.stream.1]\nindex=1\nCODEC_TYPE=data\n"
                             "[streams.stream.3]\nindex=3\ncodec_type=video");
    ASSERT_EQ(p.Streams.Items.size(), 2u);
    EXPECT_EQ(p.Streams.Items[0].StreamType, ffstAudio);
    EXPECT_EQ(p.Streams.Items[1].StreamType, ffstUnknown);
    EXPECT_EQ(p.Streams.Items[0].StreamDisposition.size(), 1);
    EXPECT_TRUE(p.Streams.Items[1].StreamTags.isEmpty());

    // Streams are numbered from 1, their lines sit two indents deeper than the format's, empty
    // blocks get no heading, each stream ends with a blank line and the count heading keeps a
    // trailing space.
    EXPECT_EQ(p.AsText("  "), "FORMAT\r\n"
                              "  FORMAT INFO\r\n"
                              "    size=1\r\n"
                              "  FORMAT TAGS\r\n"
                              "    title=T\r\n"
                              "\r\n"
                              "STREAMS (2) \r\n"
                              "  STREAM 1\r\n"
                              "    STREAM INFO\r\n"
                              "        index=0\r\n"
                              "        codec_type=Audio\r\n"
                              "    STREAM DISPOSITION\r\n"
                              "        default=1\r\n"
                              "\r\n"
                              "  STREAM 2\r\n"
                              "    STREAM INFO\r\n"
                              "        index=1\r\n"
                              "        CODEC_TYPE=data\r\n"
                              "\r\n");

    TFFProbe empty;
    // With nothing parsed the text still holds both headings but no chapters block.
    EXPECT_EQ(empty.AsText("  "), "FORMAT\r\n\r\nSTREAMS (0) \r\n");

    p.Chapters.ParseIniString("[chapters.chapter.0]\nid=1\n[chapters.chapter.0.tags]\ntitle=A");
    EXPECT_TRUE(p.AsText("  ").endsWith("\r\nCHAPTERS (1) \r\n"
                                        "  CHAPTER 1\r\n"
                                        "    CHAPTER INFO\r\n"
                                        "        id=1\r\n"
                                        "    CHAPTER TAGS\r\n"
                                        "        title=A\r\n"
                                        "\r\n"));
}

TEST(FFprobeText, AtMost201Streams)
{
    QString s;
    for (int i = 0; i < 205; ++i)
        s += QString("[streams.stream.%1]\nindex=%1\n").arg(i);
    TFFStreams streams;
    streams.ParseIniString(s);
    EXPECT_EQ(streams.Items.size(), 201u);
}

TEST(FFprobe, MissingFileOrProberGivesFalse)
{
    TFFProbe p;
    EXPECT_FALSE(p.ReadFile(ffprobePath(), "/nonexistent/a.mkv"));
    // ReadFile fails for a missing media file and for a missing prober alike, leaves the stream
    // list empty, and still records the path it was given.
    EXPECT_FALSE(p.ReadFile("/nonexistent/ffprobe", sampleMedia(Sample::WavMono)));
    EXPECT_TRUE(p.Streams.Items.empty());
    EXPECT_EQ(p.FileName(), sampleMedia(Sample::WavMono));
}

TEST(FFprobe, RealFFprobeMkvWithTagsStreamsAndChapters)
{
    const QString file = sampleMedia(Sample::MkvChapters);
    ASSERT_FALSE(file.isEmpty());
    int runs = 0;
    // Counts each launch and checks that the media path is the last argument before handing the
    // call on to RunToolDefault.
    const TToolRunner counting = [&](const QString &exe, const QStringList &args) {
        ++runs;
        EXPECT_EQ(args.last(), file);
        return RunToolDefault(exe, args);
    };
    TFFProbe p;
    ASSERT_TRUE(p.ReadFile(ffprobePath(), file, counting));
    EXPECT_EQ(runs, 3);

    QString description;
    for (const auto &kv : p.Format.FormatTags)
        if (kv.first.compare("description", Qt::CaseInsensitive) == 0)
            description = kv.second;
    EXPECT_EQ(description, sampleDescription());
    for (const auto &kv : p.Format.FormatTags)
        EXPECT_NE(kv.first, "key"); // the tag's own "key=value" made no key

    ASSERT_EQ(p.Streams.Items.size(), 2u);
    EXPECT_EQ(p.Streams.Items[1].StreamType, ffstAudio);
    EXPECT_FALSE(p.Streams.Items[1].StreamDisposition.isEmpty());
    ASSERT_EQ(p.Chapters.Items.size(), 3u);
    // value(0) gives an empty pair where a chapter has no tags, so a missing title fails the
    // comparison instead of indexing past the list.
    EXPECT_EQ(p.Chapters.Items[1].ChapterTags.value(0).second, sampleChapterTitle(1));
    EXPECT_TRUE(p.Chapters.Items[2].ChapterTags.isEmpty());
    const QString text = p.AsText("  ");
    EXPECT_TRUE(text.contains("STREAMS (2) \r\n"));
    EXPECT_TRUE(text.contains("CHAPTERS (3) \r\n"));

    // Without chapters the prober runs twice and the text has no chapters block.
    runs = 0;
    p.ReadChapters = false;
    ASSERT_TRUE(p.ReadFile(ffprobePath(), file, counting));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(p.AsText("  ").contains("CHAPTERS"));
}

TEST(FFprobe, RealFFprobeMp4StreamTypes)
{
    TFFProbe p;
    p.ReadChapters = false;
    // With ReadFormatInfo off the format list stays empty while the streams are still read.
    p.ReadFormatInfo = false;
    ASSERT_TRUE(p.ReadFile(ffprobePath(), sampleMedia(Sample::Mp4H264Aac)));
    ASSERT_EQ(p.Streams.Items.size(), 2u);
    EXPECT_EQ(p.Streams.Items[0].StreamType, ffstVideo);
    EXPECT_EQ(p.Streams.Items[1].StreamType, ffstAudio);
    EXPECT_TRUE(p.Format.FormatInfo.isEmpty());
    bool profile = false;
    for (const auto &kv : p.Streams.Items[0].StreamInfo)
        if (kv.first == "profile")
            profile = kv.second == "High"; // printed as-is, "-pretty" changes only numbers
    EXPECT_TRUE(profile);
}
