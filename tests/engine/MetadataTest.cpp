/*
 * Exercises tag writing, reading, removal and copying on real files made by ffmpeg. Results are
 * checked both through TagLib and through ffprobe. Each test gets a fresh temporary directory.
 * Every test resets the global tag clipboard and encoding parameters first, so no test sees values
 * left by another. MP3 cases follow ID3v1 and ID3v2 separately, because the code under test can
 * write, keep or remove either kind alone. Audio and video generation, probing and tag dumps come
 * from the test support helpers.
 */
#include <gtest/gtest.h>

#include "engine/tags/Metadata.h"
#include "tests/support/Media.h"
#include "tests/support/Printers.h"
#include "tests/support/Rows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// The artist and title carry non-ASCII letters, so each format's text encoding must round-trip
// them. All ten text fields are filled, and no covers are set.
TTagRec fullRecord()
{
    TTagRec r;
    r.Artist = QString::fromUtf8("Zoë Kowalczyk");
    r.Album = "Night Train";
    r.Title = "Żółw (live)";
    r.Genre = "AlternRock";
    r.Year = "2021";
    r.Comment = "Recorded in one take";
    r.TrackNo = "3";
    r.TrackCount = "12";
    r.EncodedBy = "Kelvara 1.5  [64-bit] - https://kelvara.example";
    r.EncoderSettings = "-c:a libmp3lame -b:a 192k";
    return r;
}

// Compares only the ten text fields. Covers are checked separately where a test cares about them.
void expectSameTexts(const TTagRec &a, const TTagRec &b)
{
    EXPECT_EQ(a.Artist, b.Artist);
    EXPECT_EQ(a.Album, b.Album);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Genre, b.Genre);
    EXPECT_EQ(a.Year, b.Year);
    EXPECT_EQ(a.Comment, b.Comment);
    EXPECT_EQ(a.TrackNo, b.TrackNo);
    EXPECT_EQ(a.TrackCount, b.TrackCount);
    EXPECT_EQ(a.EncodedBy, b.EncodedBy);
    EXPECT_EQ(a.EncoderSettings, b.EncoderSettings);
}

// An unreadable file hashes to an empty array. Tests compare hashes before and after a refused
// call to prove that no byte changed.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// An unreadable file yields an empty array. Callers assert non-emptiness when the bytes matter.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds which ID3 kinds an MP3 carries, as TagLib sees them, together with each kind's title. The
// genre field keeps 255 when the file has no ID3v1 tag.
struct Id3State {
    bool v1 = false;
    bool v2 = false;
    unsigned genre = 255;
    QString v1Title;
    QString v2Title;
};

Id3State id3State(const QString &path)
{
    // The false argument skips reading audio properties, since only the tags are inspected. The
    // path is encoded in the local 8-bit form TagLib expects.
    TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
    Id3State s;
    s.v1 = f.hasID3v1Tag();
    s.v2 = f.hasID3v2Tag();
    if (s.v1) {
        s.genre = f.ID3v1Tag()->genreNumber();
        // to8Bit(true) returns UTF-8, so non-ASCII titles compare correctly with QString.
        s.v1Title = QString::fromStdString(f.ID3v1Tag()->title().to8Bit(true));
    }
    if (s.v2)
        s.v2Title = QString::fromStdString(f.ID3v2Tag()->title().to8Bit(true));
    return s;
}

// Twelve rows; row 4 is chapter 5 "Chapter Five" of row 3.
test::TListRows twelveRows()
{
    test::TListRows g;
    g.rows.resize(12);
    g.rows[4].FileType = 1;
    g.rows[4].ChapterNo = 5;
    g.rows[4].ChapterTitle = "Chapter Five";
    return g;
}

// ffprobe prints one CSV line per video stream. Attached cover pictures show up as video streams,
// so the count tells how many pictures the file holds.
int probeVideoStreams(const QString &path)
{
    return runFfprobe(
               {"-select_streams", "v", "-show_entries", "stream=index", "-of", "csv=p=0", path})
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

class Metadata : public ::testing::Test
{
  protected:
    // The clipboard, its filled flag and the encoding parameters are globals. Resetting them keeps
    // one test's values from reaching the next.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TagClipboard = {};
        TagClipboardFilled = false;
        EncodingParams = {};
    }

    // A 1 s tone in the given container.
    QString media(const QString &name)
    {
        // The codec is chosen by the file's suffix. An unlisted suffix gets an empty argument
        // list.
        static const QMap<QString, QStringList> codecs{
            {"mp3", {"-c:a", "libmp3lame"}}, {"m4a", {"-c:a", "aac"}},
            {"ogg", {"-c:a", "libvorbis"}},  {"flac", {"-c:a", "flac"}},
            {"wav", {"-c:a", "pcm_s16le"}},  {"webm", {"-c:a", "libopus"}}};
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makeMedia(path, 1, codecs.value(QFileInfo(name).suffix())));
        return path;
    }

    QString picture(const QString &name)
    {
        const QString path = dir.filePath(name);
        // A single 32x24 frame of the test pattern is written, and the file's extension decides
        // the image format.
        EXPECT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24", "-frames:v", "1", path}));
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

// Every field comes back through TagLib and the real prober, in each format's own tag.
TEST_F(Metadata, WriteTagsReadBackWithTagLibAndFfprobe_RealTools)
{
    // Only MP3 uses an explicit kind (ID3v2). The other formats use ttAutomatic and take their own
    // tag.
    struct Case {
        const char *file;
        TTagType kind;
        const char *track; // as ffprobe shows it
    };
    const Case cases[] = {
        {"a.mp3", ttID3v2, "3/12"},   {"a.m4a", ttAutomatic, "3/12"}, {"a.ogg", ttAutomatic, "3"},
        {"a.flac", ttAutomatic, "3"}, {"a.wav", ttAutomatic, "3"},
    };
    const TTagRec rec = fullRecord();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = media(c.file);
        ASSERT_TRUE(WriteTags(path, rec, c.kind));

        TTagRec back;
        ReadTags(path, back);
        TTagRec expected = rec;
        if (c.kind == ttAutomatic && QFileInfo(path).suffix() == "wav")
            expected.TrackCount.clear(); // RIFF INFO has no field for it
        expectSameTexts(back, expected);

        const auto tags = probeTags(path);
        EXPECT_EQ(tags.value("artist"), rec.Artist);
        EXPECT_EQ(tags.value("album"), rec.Album);
        EXPECT_EQ(tags.value("title"), rec.Title);
        EXPECT_EQ(tags.value("genre"), rec.Genre);
        EXPECT_EQ(tags.value("date"), rec.Year);
        EXPECT_EQ(tags.value("comment"), rec.Comment);
        EXPECT_EQ(tags.value("track"), c.track);
        // Writing tags must not shorten or break the one-second audio.
        EXPECT_NEAR(probeDuration(path), 1.0, 0.2);
    }
}

// The MP3 kinds are written apart: saving one keeps the other, and ID3v1 takes the program's
// genre numbers (TagLib spells "AlternRock" and "Negerpunk" differently).
TEST_F(Metadata, Mp3KindsKeepEachOtherAndId3v1UsesTheGenreTable_RealTools)
{
    const QString path = media("a.mp3");
    TTagRec rec = fullRecord();
    rec.Title = "Version one";
    ASSERT_TRUE(WriteTags(path, rec, ttID3v1));
    Id3State s = id3State(path);
    EXPECT_TRUE(s.v1);
    // "AlternRock" must be stored as ID3v1 genre 40, looked up from the program's table rather
    // than TagLib's spelling.
    EXPECT_EQ(s.genre, 40u);

    // Every field but the title holds the copy marker, so this ID3v2 write sets the title and
    // keeps the other fields from the loaded tags.
    TTagRec only;
    for (QString *f : {&only.Artist, &only.Album, &only.Genre, &only.Year, &only.Comment,
                       &only.TrackNo, &only.TrackCount, &only.EncodedBy, &only.EncoderSettings})
        *f = TagCopyMarker;
    only.Title = "Version two";
    ASSERT_TRUE(WriteTags(path, only, ttID3v2));
    s = id3State(path);
    ASSERT_TRUE(s.v1);
    ASSERT_TRUE(s.v2);
    // The ID3v1 title from the first write survives the ID3v2 save.
    EXPECT_EQ(s.v1Title, "Version one");
    EXPECT_EQ(s.v2Title, "Version two");
    TTagRec back;
    ReadTags(path, back);
    // With both kinds present, ReadTags returns the ID3v2 title.
    EXPECT_EQ(back.Title, "Version two");
    EXPECT_EQ(back.Artist, rec.Artist) << "fields marked <@COPY> keep the loaded tags";

    // An ID3v1-only file reads its genre number back as the program names it.
    const struct {
        const char *genre;
        unsigned number;
    } genres[] = {{"Blues", 0},
                  {"negerpunk", 133},
                  {"SynthPop", 147},
                  {"Audiobook", 183},
                  {"No such genre", 255}};
    for (const auto &g : genres) {
        SCOPED_TRACE(g.genre);
        // Both tag kinds are stripped before each write, so the file holds only the new ID3v1 tag.
        ASSERT_TRUE(RemoveTags(path, ttAutomatic));
        TTagRec r;
        r.Genre = g.genre;
        ASSERT_TRUE(WriteTags(path, r, ttID3v1));
        EXPECT_EQ(id3State(path).genre, g.number);
        ReadTags(path, back);
        // Only numbers up to 147 are checked on the way back. 183 and 255 are only checked as
        // stored numbers.
        if (g.number <= 147) {
            EXPECT_EQ(back.Genre.toLower(), QString(g.genre).toLower());
        }
    }
    // The loop's removals also took away the ID3v2 tag written earlier, and no later write added
    // one back.
    EXPECT_FALSE(id3State(path).v2);
}

TEST_F(Metadata, CoversAreWrittenAndReadBack_RealTools)
{
    TTagRec rec = fullRecord();
    // A JPEG and a PNG go into one record, so both picture slots are exercised at once.
    rec.CoverJpg = readBytes(picture("c.jpg"));
    rec.CoverPng = readBytes(picture("c.png"));
    ASSERT_FALSE(rec.CoverJpg.isEmpty());
    ASSERT_FALSE(rec.CoverPng.isEmpty());
    for (const char *name : {"a.mp3", "a.m4a", "a.flac", "a.ogg"}) {
        SCOPED_TRACE(name);
        const QString path = media(name);
        ASSERT_TRUE(WriteTags(path, rec, ttAutomatic));
        TTagRec back;
        ReadCovers(path, back);
        EXPECT_EQ(back.CoverJpg, rec.CoverJpg);
        EXPECT_EQ(back.CoverPng, rec.CoverPng);
        if (QString(name) != "a.ogg") { // ffmpeg shows Vorbis comment pictures only in FLAC
            // Two video streams means both pictures are embedded as attachments.
            EXPECT_EQ(probeVideoStreams(path), 2);
        }

        // A record without covers leaves the pictures alone.
        TTagRec plain = fullRecord();
        plain.Title = "Again";
        ASSERT_TRUE(WriteTags(path, plain, ttAutomatic));
        ReadCovers(path, back);
        EXPECT_EQ(back.CoverJpg, rec.CoverJpg);
    }
}

// Each format gets tags and a cover, then one ttAutomatic removal must leave no text, no picture
// and no tag that ffprobe can see.
TEST_F(Metadata, RemoveTagsStripsAllOrOneKind_RealTools)
{
    TTagRec rec = fullRecord();
    rec.CoverJpg = readBytes(picture("c.jpg"));
    for (const char *name : {"a.mp3", "a.m4a", "a.ogg", "a.flac"}) {
        SCOPED_TRACE(name);
        const QString path = media(name);
        ASSERT_TRUE(WriteTags(path, rec, ttAutomatic));
        if (QString(name) == "a.mp3") {
            // The MP3 also gets an ID3v1 tag, so the automatic removal has to strip both kinds.
            ASSERT_TRUE(WriteTags(path, rec, ttID3v1));
        }
        ASSERT_TRUE(RemoveTags(path, ttAutomatic));
        TTagRec back;
        ReadTags(path, back);
        ReadCovers(path, back);
        expectSameTexts(back, TTagRec{});
        EXPECT_TRUE(back.CoverJpg.isEmpty());
        const auto tags = probeTags(path);
        for (const char *key : {"artist", "title", "album", "encoder", "track"})
            EXPECT_FALSE(tags.contains(key)) << key;
        // Stripping tags must leave the audio readable at its full length.
        EXPECT_NEAR(probeDuration(path), 1.0, 0.2);
    }

    // Removing one MP3 kind keeps the other, checked in both directions.
    const QString mp3 = media("b.mp3");
    ASSERT_TRUE(WriteTags(mp3, rec, ttID3v1));
    ASSERT_TRUE(WriteTags(mp3, rec, ttID3v2));
    ASSERT_TRUE(RemoveTags(mp3, ttID3v1));
    EXPECT_FALSE(id3State(mp3).v1);
    EXPECT_TRUE(id3State(mp3).v2);
    ASSERT_TRUE(WriteTags(mp3, rec, ttID3v1));
    ASSERT_TRUE(RemoveTags(mp3, ttID3v2));
    EXPECT_TRUE(id3State(mp3).v1);
    EXPECT_FALSE(id3State(mp3).v2);
}

TEST_F(Metadata, CopyTagsFromATaggedSource_RealTools)
{
    TTagRec rec = fullRecord();
    rec.CoverJpg = readBytes(picture("c.jpg"));
    const QString m4a = media("src.m4a");
    // The source is an MP4 with every text field and a JPEG cover, so each target must receive all
    // of them.
    ASSERT_TRUE(WriteTags(m4a, rec, ttAutomatic));

    struct Case {
        const char *target;
        TTagType kind;
    };
    // Only the MP3 target names a kind (ID3v2). The others take their own tag.
    for (const Case &c : {Case{"t.mp3", ttID3v2}, Case{"t.ogg", ttAutomatic},
                          Case{"t.flac", ttAutomatic}, Case{"t.m4a", ttAutomatic}}) {
        SCOPED_TRACE(c.target);
        const QString target = media(c.target);
        ASSERT_TRUE(CopyTags(m4a, target, c.kind));
        TTagRec back;
        ReadTags(target, back);
        ReadCovers(target, back);
        expectSameTexts(back, rec);
        EXPECT_EQ(back.CoverJpg, rec.CoverJpg);
        EXPECT_EQ(probeTags(target).value("artist"), rec.Artist);
    }

    // And the other way, from an MP3 with its ID3v1 genre only.
    const QString mp3 = media("src.mp3");
    TTagRec v1;
    // The source has only a title and an ID3v1 genre, so the copy must carry genre text that came
    // from a genre number.
    v1.Title = "Short";
    v1.Genre = "Bebob";
    ASSERT_TRUE(WriteTags(mp3, v1, ttID3v1));
    const QString target = media("u.m4a");
    ASSERT_TRUE(CopyTags(mp3, target, ttAutomatic));
    TTagRec back;
    ReadTags(target, back);
    EXPECT_EQ(back.Title, "Short");
    EXPECT_EQ(back.Genre, "Bebob");
}

// Missing files, files TagLib cannot read and kinds a format cannot carry fail without
// touching the file: an ID3 block would make an MP4 or Ogg file unreadable.
TEST_F(Metadata, RefusedOperationsLeaveFilesUnchanged_RealTools)
{
    const QString missing = dir.filePath("missing.mp3");
    const QString m4a = media("a.m4a");
    const QString ogg = media("a.ogg");
    const TTagRec rec = fullRecord();

    // Every call on a missing path fails. The last check shows that none of them created the file.
    EXPECT_FALSE(WriteTags(missing, rec, ttID3v2));
    EXPECT_FALSE(RemoveTags(missing, ttAutomatic));
    EXPECT_FALSE(CopyTags(missing, m4a, ttAutomatic));
    EXPECT_FALSE(CopyTags(m4a, missing, ttAutomatic));
    EXPECT_FALSE(QFile::exists(missing));
    // The record starts filled, and reading a missing file still leaves it empty, so ReadTags
    // resets the record even when it fails.
    TTagRec back = rec;
    ReadTags(missing, back);
    expectSameTexts(back, TTagRec{});

    // A text file given an .mp3 name is not readable audio, so TagLib cannot open it.
    const QString text = dir.filePath("notes.mp3");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not audio at all\n");
    }
    // ID3 kinds are refused on MP4 and Ogg, ttNone is refused everywhere, and the text file
    // refuses everything. The hash proves that no refused call wrote a byte.
    for (const QString &path : {m4a, ogg, text}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = fileHash(path);
        EXPECT_FALSE(WriteTags(path, rec, ttID3v2));
        EXPECT_FALSE(WriteTags(path, rec, ttID3v1));
        EXPECT_FALSE(RemoveTags(path, ttID3v1));
        EXPECT_FALSE(WriteTags(path, rec, ttNone));
        EXPECT_EQ(fileHash(path), before);
    }
    // A WebM source has no tags TagLib reads: the output keeps what ffmpeg copied.
    const QString webm = media("a.webm");
    // The target's hash is taken first, so the failed copy can be shown to leave it as it was.
    const QByteArray before = fileHash(m4a);
    EXPECT_FALSE(CopyTags(webm, m4a, ttAutomatic));
    EXPECT_EQ(fileHash(m4a), before);
}

TEST_F(Metadata, AddTagBuildsTheRecordFromThePanel_RealTools)
{
    // The encoder settings tag is read from this global, checked below when the panel asks for
    // encoder information.
    EncodingParams.ParamsAudio = "-c:a libmp3lame -b:a 192k";
    TTagPanel panel;
    panel.Artist = "Band";
    panel.Album = "Live";
    // Only the first <FILE_NAME> is replaced, by the source's base name "Song". The second stays
    // literal, as every case expects.
    panel.Title = "<FILE_NAME> (live) <FILE_NAME>";
    panel.Genre = "Rock";
    panel.Year = "1999";
    panel.TrackNo = "7";
    panel.TrackCount = "9";

    struct Case {
        const char *what;
        int row;
        bool autoNumbering;
        const char *title, *trackNo, *trackCount;
    };
    const test::TListRows grid = twelveRows();
    // The grid has twelve rows, so row 12 lies past its end.
    const int plain = 2, chapter = 4, invalid = 12;
    // With numbering off, the panel's own numbers are used. With numbering on, a plain row gives
    // its position and the row count (row 2 gives "3" of "12"). A chapter row gives its chapter
    // number and no count. A row outside the grid gives no numbers.
    const Case cases[] = {
        {"panel numbers", plain, false, "Song (live) <FILE_NAME>", "7", "9"},
        {"third of twelve", plain, true, "Song (live) <FILE_NAME>", "3", "12"},
        {"chapter five", chapter, true, "Song (live) <FILE_NAME>", "5", ""},
        {"invalid row", invalid, true, "Song (live) <FILE_NAME>", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = media("out.mp3");
        panel.AutoNumbering = c.autoNumbering;
        ASSERT_TRUE(AddTag("/media/x/Song.webm", out, c.row, grid, panel));
        TTagRec back;
        ReadTags(out, back);
        EXPECT_EQ(back.Title, c.title);
        EXPECT_EQ(back.TrackNo, c.trackNo);
        EXPECT_EQ(back.TrackCount, c.trackCount);
        EXPECT_EQ(back.Artist, "Band");
        // Without AddEncoderInfo, no encoder text is written.
        EXPECT_TRUE(back.EncodedBy.isEmpty());
        const Id3State s = id3State(out);
        EXPECT_TRUE(s.v1 && s.v2) << "item 0 writes ID3v1 and ID3v2";
    }

    // An empty title of a chapter row takes the chapter's title; encoder information.
    panel.Title.clear();
    panel.AddEncoderInfo = true;
    // MP3 choice 1 writes ID3v2 alone, so no ID3v1 tag may appear.
    panel.MP3TagsToWrite = 1;
    const QString out = media("chapter.mp3");
    ASSERT_TRUE(AddTag("/media/x/Song.webm", out, chapter, grid, panel));
    TTagRec back;
    ReadTags(out, back);
    EXPECT_EQ(back.Title, "Chapter Five");
    // The encoded-by text is the encoder name and the home page joined by " - ".
    EXPECT_EQ(back.EncodedBy, TagEncoderName() + " - " + TagHomePage());
    EXPECT_EQ(back.EncoderSettings, EncodingParams.ParamsAudio);
    EXPECT_FALSE(id3State(out).v1);
    // ffprobe shows the MP3's encoder settings under the key "encoder".
    EXPECT_EQ(probeTags(out).value("encoder"), EncodingParams.ParamsAudio);

    // Not an MP3: the format's own tag, whatever the MP3 choice.
    panel.MP3TagsToWrite = 2;
    const QString m4a = media("out.m4a");
    ASSERT_TRUE(AddTag("/media/x/Song.webm", m4a, chapter, grid, panel));
    EXPECT_EQ(probeTags(m4a).value("title"), "Chapter Five");
    // In the MP4, ffprobe shows the settings under "encoding" instead.
    EXPECT_EQ(probeTags(m4a).value("encoding"), EncodingParams.ParamsAudio);
}

// The batch's table: copy, custom (with the MP3 choice) and none, on MP3 and copied streams.
TEST_F(Metadata, ApplyOutputTagsFollowsThePanel_RealTools)
{
    const QString src = media("src.m4a");
    TTagRec srcTags = fullRecord();
    srcTags.Album = "Source Album";
    // The source's tags are what setting 0 copies and what the copy marker keeps.
    ASSERT_TRUE(WriteTags(src, srcTags, ttAutomatic));
    test::TListRows grid;
    grid.rows.resize(1);

    struct Case {
        const char *out;
        int settings, mp3Choice;
        bool v1, v2;       // for MP3 outputs
        const char *title; // empty: no tags at all
    };
    // Setting 0 copies the source's tags, and the MP3 case gets ID3v2 only. Setting 1 writes the
    // panel: MP3 choice 0 gives both kinds, 1 gives ID3v2, 2 gives ID3v1. Setting 2 leaves no
    // tags. Non-MP3 outputs ignore the MP3 choice.
    const Case cases[] = {
        {"c0.mp3", 0, 0, false, true, "Żółw (live)"},
        {"c1.mp3", 1, 0, true, true, "Panel title"},
        {"c2.mp3", 1, 1, false, true, "Panel title"},
        {"c3.mp3", 1, 2, true, false, "Panel title"},
        {"c4.mp3", 2, 0, false, false, ""},
        {"c5.m4a", 1, 1, false, false, "Panel title"},
        {"c6.ogg", 1, 2, false, false, "Panel title"},
        {"c7.m4a", 2, 0, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        const QString out = media(c.out);
        TTagPanel panel;
        panel.Title = "Panel title";
        // The album is never typed in the panel, so a custom write must keep the album that the
        // copy brought.
        panel.Album = TagCopyMarker;
        panel.TagSettings = c.settings;
        panel.MP3TagsToWrite = c.mp3Choice;
        ApplyOutputTags(src, out, 0, grid, panel);

        TTagRec back;
        ReadTags(out, back);
        EXPECT_EQ(back.Title, c.title);
        if (*c.title) {
            EXPECT_EQ(back.Album, "Source Album") << "<@COPY> keeps what the copy brought";
        }
        if (QFileInfo(out).suffix() == "mp3") {
            const Id3State s = id3State(out);
            EXPECT_EQ(s.v1, c.v1);
            EXPECT_EQ(s.v2, c.v2);
        }
        EXPECT_NEAR(probeDuration(out), 1.0, 0.2) << "the output stays readable";
        // ffprobe must agree with TagLib. An empty expected title means ffprobe finds no title
        // either.
        EXPECT_EQ(probeTags(out).value("title"), c.title);
    }
}

TEST_F(Metadata, ClipboardCopiesPastesAndClearsThePanelTexts)
{
    TTagPanel panel;
    panel.Artist = "A";
    panel.Album = "B";
    panel.Title = "C";
    panel.Genre = "Rock";
    panel.Year = "2001";
    panel.Comment = "line 1\nline 2";
    panel.TrackNo = "1";
    panel.TrackCount = "2";
    panel.AutoNumbering = true;
    panel.TagSettings = 1;

    // The leftovers prove that copying replaces the whole clipboard record, not just the fields
    // the panel has.
    TagClipboard.EncodedBy = "left over";
    TagClipboard.CoverJpg = "x";
    CopyTagPanel(panel);
    EXPECT_TRUE(TagClipboardFilled);
    EXPECT_EQ(TagClipboard.Comment, "line 1\nline 2");
    EXPECT_TRUE(TagClipboard.EncodedBy.isEmpty());
    EXPECT_TRUE(TagClipboard.CoverJpg.isEmpty());

    ClearTagPanel(panel);
    for (const QString *s : {&panel.Artist, &panel.Album, &panel.Title, &panel.Genre, &panel.Year,
                             &panel.Comment, &panel.TrackNo, &panel.TrackCount})
        EXPECT_TRUE(s->isEmpty());
    // AutoNumbering and TagSettings survive the clear, which empties only the eight text fields.
    EXPECT_TRUE(panel.AutoNumbering) << "only the texts are cleared";
    EXPECT_EQ(panel.TagSettings, 1);

    // Pasting restores every text, including the multi-line comment, and leaves the clipboard
    // filled for another paste.
    PasteTagPanel(panel);
    EXPECT_EQ(panel.Artist, "A");
    EXPECT_EQ(panel.Album, "B");
    EXPECT_EQ(panel.Title, "C");
    EXPECT_EQ(panel.Genre, "Rock");
    EXPECT_EQ(panel.Year, "2001");
    EXPECT_EQ(panel.Comment, "line 1\nline 2");
    EXPECT_EQ(panel.TrackNo, "1");
    EXPECT_EQ(panel.TrackCount, "2");
    EXPECT_TRUE(TagClipboardFilled);
}
