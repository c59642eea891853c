/*
 * Exercises the file-adding engine with fakes and with real tools. The pure helpers are checked
 * directly: extension acceptance, path joining, stream descriptions, chapter size estimates and
 * row building. TFileAdder is driven against TRows, an in-memory IFileRowTarget, and an optional
 * TCountingView that records update nesting, renumbering, folders and messages. The AddFiles
 * fixture saves AppParams and restores it afterwards, clearing Closing and the event pump, so no
 * setting leaks between tests. Pumps installed with SetEventPump stand in for the window's event
 * loop, so a test can set Closing or call RequestClose in the middle of an add.
 */
#include "engine/adding/AddFiles.h"
#include "engine/analysis/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/tools/ConRun.h"
#include "engine/tools/ToolPaths.h"
#include "tests/support/Media.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara;

namespace
{

// The grid's rows without a window.
class TRows : public IFileRowTarget
{
  public:
    int RowCount() const override { return int(Rows.size()); }
    // Matches by exact string equality of JoinPath(Directory, FileName), so /m/A.webm and
    // /m/a.webm are separate entries; a linear scan is enough for the small lists here.
    bool IsFileOnList(const QString &fName) const override
    {
        for (const TFileRow &r : Rows)
            if (JoinPath(r.Directory, r.FileName) == fName)
                return true;
        return false;
    }
    void AppendRows(const QVector<TFileRow> &rows) override
    {
        // Each row is taken by value so No can be set without touching the caller's vector.
        for (TFileRow r : rows) {
            // No counts from 1 in append order and continues after existing rows: with two rows
            // present, a batch of three gets 3, 4 and 5.
            r.No = int(Rows.size()) + 1;
            Rows.append(r);
        }
    }
    // Only the file name column, in row order; chapter rows repeat their file's name, so a file
    // with three chapter rows appears four times.
    QStringList Names() const
    {
        QStringList n;
        for (const TFileRow &r : Rows)
            n << r.FileName;
        return n;
    }
    QVector<TFileRow> Rows;
};

// Depth rises on BeginUpdate and falls on EndUpdate, so a balanced add leaves it at 0; Renums
// counts RenumNg calls; Folders and Messages keep each argument in call order.
class TCountingView : public IAddFilesView
{
  public:
    void BeginUpdate() override { ++Depth; }
    void EndUpdate() override { --Depth; }
    void RenumNg() override { ++Renums; }
    void UpdateInitialFolders(const QString &dir) override { Folders << dir; }
    void ShowMessage(const QString &text) override { Messages << text; }
    int Depth = 0;
    int Renums = 0;
    QStringList Folders;
    QStringList Messages;
};

// Creates the parent folders first, then writes the bytes, replacing any earlier content.
// ASSERT_TRUE in a void helper returns only from touch, so the calling test goes on after a failed
// open.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Restores the settings and the close flag the tests change.
class AddFiles : public ::testing::Test
{
  protected:
    // AppParams is copied before anything changes, so TearDown can restore every setting a test
    // touches. The four settings are then pinned so each test starts with only the default
    // extensions, no analysis, no chapter splitting and no folder drops, whatever the saved
    // settings held.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = AppParams;
        AppParams.AcceptAllMediaFiles = false;
        AppParams.FileAnalysis = faNone;
        AppParams.SplitChapters = false;
        AppParams.DragAcceptDirectories = false;
        // Closing is global, and an earlier test may have left it set.
        Closing = false;
    }
    void TearDown() override
    {
        AppParams = saved;
        Closing = false;
        // Removes any pump a test installed; a pump that captures a test's locals by reference
        // must not outlive them.
        SetEventPump({});
    }
    // Adds exactly one '/' onto the temporary folder; blanks in the name are kept as given.
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    TAppParams saved;
};

// Builds an info whose duration is split evenly into count back-to-back chapters, each marked as
// existing and titled "Part n", with the menu flag on.
TVideoFileInfo infoWithChapters(int count, double durationMs)
{
    TVideoFileInfo info;
    info.Duration = durationMs;
    info.MenuExists = true;
    info.ChapterCount = count;
    // Integer division drops any remainder: count 3 over 9000 ms gives 3000 ms chapters starting
    // at 0, 3000 and 6000. std::max keeps count 0 from dividing by zero.
    const int len = int(durationMs) / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        TMediaChapter &c = info.Chapters[std::size_t(i)];
        c.Exists = true;
        c.Title = QStringLiteral("Part %1").arg(i + 1);
        c.StartTimeMs = i * len;
        c.EndTimeMs = (i + 1) * len;
        c.DurationMs = len;
    }
    return info;
}

} // namespace

TEST(AddFilesSteps, AcceptsByExtension)
{
    // Each case holds a name, the accept-all-media flag and the expected verdict. Case is ignored
    // in extensions (MP4, Flv, FLAC); mkv and FLAC pass only with the flag; txt fails either way;
    // a name with no dot fails, and so does an empty name.
    struct Case {
        const char *name;
        bool all, accepted;
    } cases[] = {
        {"/m/a.webm", false, true}, {"/m/a.MP4", false, true},  {"/m/a.Flv", false, true},
        {"/m/a.3gp", false, true},  {"/m/a.mkv", false, false}, {"/m/a.mkv", true, true},
        {"/m/a.txt", true, false},  {"/m/a.txt", false, false}, {"/m/webm", false, false},
        {"", false, false},         {"/m/a.FLAC", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAcceptedInputFile(QString::fromUtf8(c.name), c.all), c.accepted)
            << c.name << " all=" << c.all;
}

TEST(AddFilesSteps, PathsGetOneSeparator)
{
    // A '/' is added only when the directory is not empty and does not already end in one.
    EXPECT_EQ(JoinPath("/", "a.mp4"), "/a.mp4");
    EXPECT_EQ(JoinPath("/m", "a.mp4"), "/m/a.mp4");
    EXPECT_EQ(JoinPath("/m/", "a.mp4"), "/m/a.mp4");
    EXPECT_EQ(JoinPath("", "a.mp4"), "a.mp4");

    // ListLineToPath keeps a line as it stands: no trimming, no removal of "." segments, and
    // relative lines stay relative.
    struct Case {
        const char *line, *path;
    } cases[] = {
        {"/m/a.mp4", "/m/a.mp4"},
        {"/a.mp4", "/a.mp4"},
        {"/m/./a.mp4", "/m/./a.mp4"},
        {"a.mp4", "a.mp4"},
        {"sub/a.mp4", "sub/a.mp4"},
        {" /m/ a .mp4 ", " /m/ a .mp4 "},
        {"/m/name./a.mp4", "/m/name./a.mp4"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListLineToPath(QString::fromUtf8(c.line)), QString::fromUtf8(c.path)) << c.line;

    // Blanks at either end of a name belong to it.
    EXPECT_EQ(ExpandFileName("/m/ a.mp4 "), "/m/ a.mp4 ");
    // ExpandFileName resolves "//" and "..", so /m//x/../a.mp4 becomes /m/a.mp4; a relative name
    // is made absolute against the process's current folder.
    EXPECT_EQ(ExpandFileName("/m//x/../a.mp4"), "/m/a.mp4");
    EXPECT_EQ(ExpandFileName("a.mp4"), QDir::currentPath() + "/a.mp4");
}

TEST(AddFilesSteps, StreamDescriptions)
{
    TVideoStreamInfo v;
    v.Codec = "AVC";
    v.Bitrate = 1234;
    v.Width = 1920;
    v.Height = 1080;
    // Numbers are grouped in threes with a blank: 1234 becomes "1 234". A non-positive bitrate or
    // a zero dimension drops that part, leaving only the codec.
    EXPECT_EQ(VideoDescription(v), "AVC, 1 234 kbit/s, 1 920 x 1 080");
    v.Bitrate = -5;
    v.Height = 0;
    EXPECT_EQ(VideoDescription(v), "AVC");

    // MPEG Audio version 1 becomes MP3 only with profile Layer 3; Layer 2 keeps the codec text.
    // "Lame (MP3)" gives MP3, "WMA2 (...)" gives WMA2, and blanks at either end are trimmed.
    struct Case {
        const char *codec, *profile, *text;
    } codecs[] = {
        {"MPEG Audio - Version 1", "Layer 3", "MP3"},
        {"MPEG Audio - Version 1", "Layer 2", "MPEG Audio - Version 1"},
        {"Lame (MP3)", "", "MP3"},
        {"WMA2 (Windows Media Audio)", "", "WMA2"},
        {"  AAC ", "LC", "AAC"},
    };
    for (const Case &c : codecs) {
        TAudioStreamInfo a;
        a.Codec = QString::fromUtf8(c.codec);
        a.Profile = QString::fromUtf8(c.profile);
        EXPECT_EQ(AudioCodecText(a), QString::fromUtf8(c.text)) << c.codec;
    }

    TAudioStreamInfo a;
    a.Bitrate = 1411;
    a.BitrateMode = "CBR";
    a.Channels = 2;
    // The codec comes first only when one is given, then the bitrate with its mode, then the
    // channels; with bitrate and channels at zero, only the codec is left, or nothing.
    EXPECT_EQ(AudioDescription(a, "PCM"), "PCM, 1 411 kbit/s CBR, Channels: 2");
    EXPECT_EQ(AudioDescription(a, ""), "1 411 kbit/s CBR, Channels: 2");
    a.Bitrate = 0;
    a.Channels = 0;
    EXPECT_EQ(AudioDescription(a, ""), "");
    EXPECT_EQ(AudioDescription(a, "Opus"), "Opus");
}

TEST(AddFilesSteps, ChapterSizeEstimate)
{
    // The file's size is shared by the chapter's fraction of the duration: 1000 * 2500 / 10000 =
    // 250. A chapter as long as the file or longer, a zero duration, a zero size or a negative
    // chapter length all give 0.
    EXPECT_EQ(ChapterSizeEstimate(1000, 10000, 2500), 250);
    EXPECT_EQ(ChapterSizeEstimate(1001, 10000, 5000), 500); // 500.5: half to even
    EXPECT_EQ(ChapterSizeEstimate(1000, 10000, 10000), 0);  // not below the file's length
    EXPECT_EQ(ChapterSizeEstimate(1000, 0, 100), 0);
    EXPECT_EQ(ChapterSizeEstimate(0, 10000, 100), 0);
    EXPECT_EQ(ChapterSizeEstimate(1000, 10000, -1), 0);
}

TEST(AddFilesSteps, FileRowsAndChapterRows)
{
    TTagRec tags;
    tags.Artist = "Ann";
    tags.TrackNo = "3";
    tags.TrackCount = "12";
    TVideoFileInfo info = infoWithChapters(3, 9000);
    info.ChapterCount = 3;
    // Arguments here: the full name, size 900, analysis on, the info, the tags, file icon 4 and
    // chapter icon 7.
    const QVector<TFileRow> rows = BuildFileRows(" /m/ a.mp4", true, 900, true, info, tags, 4, 7);
    ASSERT_EQ(rows.size(), 4);
    // The file row comes first and is inactive while its chapter rows are active; ChapterNo and
    // ChapterStart of -1 mark it as no chapter.
    const TFileRow &f = rows[0];
    EXPECT_EQ(f.FileType, 0);
    EXPECT_FALSE(f.Active);
    EXPECT_EQ(f.Menu, 1);
    EXPECT_EQ(f.ChapterCount, 3);
    EXPECT_EQ(f.ChapterNo, -1);
    EXPECT_EQ(f.ChapterStart, -1);
    // The name is split at the last '/', and leading blanks stay with each part: " /m/ a.mp4"
    // gives the directory " /m" and the name " a.mp4".
    EXPECT_EQ(f.FileName, " a.mp4");
    EXPECT_EQ(f.Directory, " /m");
    EXPECT_EQ(f.TagArtist, "Ann");
    // Track number and track count are joined as "3 / 12".
    EXPECT_EQ(f.TagTrackNo, "3 / 12");
    EXPECT_EQ(f.DurationMs, 9000);
    EXPECT_EQ(f.Icon, 4);
    EXPECT_EQ(f.Status, AppStrings.Main.Ready);
    for (int i = 1; i <= 3; ++i) {
        const TFileRow &c = rows[i];
        EXPECT_EQ(c.FileType, 1);
        EXPECT_TRUE(c.Active);
        EXPECT_EQ(c.ChapterNo, i);
        EXPECT_EQ(c.FileName, " a.mp4"); // never padded: the grid shows the indent
        EXPECT_EQ(c.FullFileName, " /m/ a.mp4");
        EXPECT_EQ(c.ChapterTitle, QStringLiteral("Part %1").arg(i));
        EXPECT_EQ(c.ChapterStart, (i - 1) * 3000);
        EXPECT_EQ(c.DurationMs, 3000);
        // Matches ChapterSizeEstimate(900, 9000, 3000) = 300.
        EXPECT_EQ(c.Size, 300);
        EXPECT_EQ(c.Icon, 7);
        // Tags belong only to the file row; the menu flag is 0 on chapter rows.
        EXPECT_TRUE(c.TagArtist.isEmpty());
        EXPECT_EQ(c.Menu, 0);
    }

    // One chapter stays one row; the chapters end at the first one that is missing.
    EXPECT_EQ(
        BuildFileRows("/m/a.mp4", true, 900, true, infoWithChapters(1, 9000), tags, 0, 0).size(),
        1);
    // Four chapters with the third missing: only chapters 1 and 2 become rows, plus the file row,
    // so 3 rows.
    TVideoFileInfo gap = infoWithChapters(4, 8000);
    gap.Chapters[2].Exists = false;
    EXPECT_EQ(BuildFileRows("/m/a.mp4", true, 900, true, gap, tags, 0, 0).size(), 3);

    // Not analysed: no durations, tags or streams.
    const QVector<TFileRow> plain =
        BuildFileRows("/m/a.mp4", true, 5, false, TVideoFileInfo(), tags, -1, 0);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_TRUE(plain[0].Active);
    EXPECT_TRUE(plain[0].TagArtist.isEmpty());
    EXPECT_EQ(plain[0].Size, 5);
}

TEST_F(AddFiles, AddsEachAcceptedExistingFileOnce)
{
    touch(path("a.webm"));
    touch(path("A.WEBM"));
    touch(path("b.txt"));
    touch(path("c.mkv"));
    touch(path(" d .mp4 "));
    TRows rows;
    TFileAdder adder(rows);
    EXPECT_TRUE(adder.AddToList(path("a.webm")));
    EXPECT_FALSE(adder.AddToList(path("a.webm")));
    // A duplicate is found after the path is normalised: sub/../a.webm names the file already on
    // the list and is refused.
    EXPECT_FALSE(adder.AddToList(dir.path() + "/sub/../a.webm"));
    // Linux names are case-sensitive: these are two files.
    EXPECT_TRUE(adder.AddToList(path("A.WEBM")));
    EXPECT_FALSE(adder.AddToList(path("b.txt")));
    EXPECT_FALSE(adder.AddToList(path("c.mkv")));
    EXPECT_FALSE(adder.AddToList(path("missing.mp4")));
    EXPECT_FALSE(adder.AddToList(dir.path())); // a folder is no file
    // The second argument false adds the row inactive, as Rows[2].Active shows; the name with
    // blanks at both ends is found again on the next call.
    EXPECT_TRUE(adder.AddToList(path(" d .mp4 "), false));
    EXPECT_FALSE(adder.AddToList(path(" d .mp4 ")));
    ASSERT_EQ(rows.Names(), QStringList({"a.webm", "A.WEBM", " d .mp4 "}));
    EXPECT_FALSE(rows.Rows[2].Active);
    // The Size is the byte count touch wrote: one.
    EXPECT_EQ(rows.Rows[2].Size, 1);
    EXPECT_EQ(rows.Rows[2].No, 3);

    // The accept-all setting is read at each call, not when the adder is made, so c.mkv now passes
    // while b.txt still fails.
    AppParams.AcceptAllMediaFiles = true;
    EXPECT_TRUE(adder.AddToList(path("c.mkv")));
    EXPECT_FALSE(adder.AddToList(path("b.txt")));
}

TEST_F(AddFiles, AnalysisFollowsTheSetting)
{
    touch(path("a.mp4"));
    touch(path("b.mp4"));
    touch(path("c.mp4"));
    int mediaInfo = 0, ffmpeg = 0, chapters = 0, tagReads = 0;
    TAddFilesTools tools;
    // Each fake counts its calls: quick analysis is expected to call the media library's function,
    // full analysis the encoder's, and chapter reading only when splitting is on.
    tools.AnalyzeMediaInfo = [&](const QString &, TVideoFileInfo &info) {
        ++mediaInfo;
        info.MenuExists = true;
        info.NumberOfVideoStreams = 1;
        info.VideoStreams[0].FPS = 25;
        // The fake sets Bitrate to 0 and FPS to 25 on its single video stream.
        info.VideoStreams[0].Bitrate = 0; // a gap that the encoder's report fills
        info.Duration = 3000;
    };
    tools.AnalyzeFFmpeg = [&](const QString &, TVideoFileInfo &info) {
        ++ffmpeg;
        info.Duration = 6000;
        info.MenuExists = true;
    };
    tools.ReadChapters = [&](const QString &, TVideoFileInfo &info) {
        ++chapters;
        // The duration found so far is kept, but infoWithChapters returns a fresh info, so all
        // other fields are replaced.
        const double d = info.Duration;
        info = infoWithChapters(3, d);
    };
    tools.ReadTags = [&](const QString &, TTagRec &t, QString &) {
        ++tagReads;
        t.Title = "T";
    };
    tools.FileIconIndex = [](const QString &) { return 2; };
    tools.ChapterIcon = 9;
    TRows rows;
    TFileAdder adder(rows, nullptr, tools);

    // None: nothing analysed, so no chapter rows even when splitting is on.
    AppParams.SplitChapters = true;
    ASSERT_TRUE(adder.AddToList(path("a.mp4")));
    EXPECT_EQ(mediaInfo + ffmpeg + chapters + tagReads, 0);
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Rows[0].DurationMs, 0);
    EXPECT_EQ(rows.Rows[0].Icon, 2);

    // Quick analysis with splitting: the 3000 ms from the media library is split into three
    // chapters, giving one inactive file row and three chapter rows numbered on from row 1, so the
    // last is No 5 with the chapter icon.
    AppParams.FileAnalysis = faQuick;
    ASSERT_TRUE(adder.AddToList(path("b.mp4")));
    EXPECT_EQ(mediaInfo, 1);
    EXPECT_EQ(ffmpeg, 0);
    EXPECT_EQ(chapters, 1);
    ASSERT_EQ(rows.RowCount(), 5);
    EXPECT_EQ(rows.Rows[1].TagTitle, "T");
    EXPECT_FALSE(rows.Rows[1].Active);
    EXPECT_EQ(rows.Rows[4].ChapterNo, 3);
    EXPECT_EQ(rows.Rows[4].No, 5);
    EXPECT_EQ(rows.Rows[4].Icon, 9);

    // Full analysis takes the encoder's 6000 ms; without splitting no chapters are read, so the
    // single row stays active with ChapterCount 0.
    AppParams.FileAnalysis = faFull;
    AppParams.SplitChapters = false;
    ASSERT_TRUE(adder.AddToList(path("c.mp4")));
    EXPECT_EQ(ffmpeg, 1);
    EXPECT_EQ(chapters, 1); // not split: no chapter reading
    ASSERT_EQ(rows.RowCount(), 6);
    EXPECT_EQ(rows.Rows[5].DurationMs, 6000);
    EXPECT_TRUE(rows.Rows[5].Active);
    EXPECT_EQ(rows.Rows[5].ChapterCount, 0);
}

TEST_F(AddFiles, FileListsInAnyEncoding)
{
    touch(path("a.webm"));
    touch(path("b.webm"));
    touch(path("caf\u00e9.webm"));
    touch(path("rel.mp4"));
    // The UTF-8 list begins with a byte order mark and mixes CRLF and LF endings; it holds a "./"
    // path, a repeat, a blank line, an accented name and a relative line.
    const QByteArray utf8 = (path("a.webm") + "\r\n" + dir.path() + "/./b.webm\n" + path("a.webm") +
                             "\n\n" + path("caf\u00e9.webm") + "\nrel.mp4\n")
                                .toUtf8();
    touch(path("utf8.lst"), "\xEF\xBB\xBF" + utf8);
    touch(path("ansi.lst"), path("caf").toUtf8() + "\xE9" + ".webm\n"); // Windows-1252

    const QString cwd = QDir::currentPath();
    // rel.mp4 resolves here because the current folder and the list's folder are the same.
    QDir::setCurrent(dir.path());
    TRows rows;
    TCountingView view;
    TFileAdder adder(rows, &view);
    adder.LoadFileList(path("utf8.lst"));
    // The repeat of a.webm and the blank line give no rows; ./b.webm is stored under the plain
    // folder path.
    EXPECT_EQ(rows.Names(), QStringList({"a.webm", "b.webm", "caf\u00e9.webm", "rel.mp4"}));
    EXPECT_EQ(rows.Rows[1].Directory, dir.path());
    // Depth 0 means every BeginUpdate was matched by an EndUpdate.
    EXPECT_EQ(view.Depth, 0);

    TRows rows2;
    TFileAdder adder2(rows2);
    adder2.LoadFileList(path("ansi.lst"));
    EXPECT_EQ(rows2.Names(), QStringList({"caf\u00e9.webm"}));
    // A list that does not exist adds nothing and leaves the earlier rows in place.
    adder2.LoadFileList(path("missing.lst"));
    EXPECT_EQ(rows2.RowCount(), 1);
    QDir::setCurrent(cwd);
}

TEST_F(AddFiles, FolderAddStopsSoonAfterClosing)
{
    // 35 accepted files plus one text file that the default settings refuse.
    for (int i = 0; i < 35; ++i)
        touch(path(QStringLiteral("f%1.webm").arg(i, 2, 10, QLatin1Char('0'))));
    touch(path("notes.txt"));
    TRows rows;
    TCountingView view;
    TFileAdder adder(rows, &view);

    int pumps = 0;
    SetEventPump([&] {
        ++pumps;
        // Inside the pump NestedEventLevel is above zero and Adding() is true; both are checked as
        // back to 0 and false once AddFolder returns.
        EXPECT_GT(NestedEventLevel, 0);
        EXPECT_TRUE(adder.Adding());
        // The pump sets Closing as soon as any row exists; the expected 10 rows show that the
        // events are next looked at only after ten files.
        if (rows.RowCount() > 0)
            Closing = true; // the window's close arrives among the events
    });
    Closing = true; // left over from before: the folder add starts afresh
    adder.AddFolder(dir.path());
    EXPECT_EQ(rows.RowCount(), 10);
    EXPECT_EQ(view.Depth, 0);
    EXPECT_FALSE(adder.Adding());
    EXPECT_EQ(NestedEventLevel, 0);
    // The folder is passed to the view once, even though the add was cut short.
    EXPECT_EQ(view.Folders, QStringList({dir.path()}));

    // Without a close every accepted file comes, in search order.
    SetEventPump([] {});
    TRows all;
    TFileAdder adder2(all);
    adder2.AddFolder(dir.path());
    // 35 rows: notes.txt is refused.
    EXPECT_EQ(all.RowCount(), 35);
}

// The hidden file a conversion writes before it publishes (or a killed one left behind) is
// never an input: a folder's search leaves it out, and a name given for it is refused, saying
// why. The user's own files that merely begin like it are inputs like any.
TEST_F(AddFiles, TheProgramsTemporaryOutputsAreNeverInputs)
{
    // With accept-all on, the .mp3 and .wav part files are not refused for their type, only for
    // their names.
    AppParams.AcceptAllMediaFiles = true;
    touch(path("song.webm"));
    touch(path(".kelvara-part-AbC123dEf456.mp3"));
    touch(path(".kelvara-part-x9Y8z7W6v5U4.wav"));
    touch(path(".kelvara-AbC123.mp3"));  // the user's
    touch(path(".kelvara-summer.webm")); // the user's
    TRows rows;
    TFileAdder adder(rows);
    adder.AddFolder(dir.path());
    QStringList names;
    for (const TFileRow &r : rows.Rows)
        names << r.FileName;
    // Sorted so that the check does not depend on the folder's search order.
    names.sort();
    EXPECT_EQ(names, QStringList({".kelvara-AbC123.mp3", ".kelvara-summer.webm", "song.webm"}));

    // AddInput returns the reason as a TAddResult; AddResultText quotes the given name as it
    // stands.
    EXPECT_EQ(adder.AddInput(path(".kelvara-part-AbC123dEf456.mp3")), TAddResult::TemporaryOutput);
    EXPECT_EQ(AddResultText(TAddResult::TemporaryOutput, "x/.kelvara-part-AbC123dEf456.mp3"),
              "\"x/.kelvara-part-AbC123dEf456.mp3\": an unfinished output Kelvara leaves while "
              "converting, not converted");
    EXPECT_EQ(rows.RowCount(), 3);
}

TEST_F(AddFiles, SearchPumpsEveryThirtiethEntry)
{
    // 65 text files in a subfolder: none is accepted, so every pump comes from the search, one per
    // 30 entries, which is 2 for 65. EXPECT_GE allows the search count to include more entries
    // than the files.
    for (int i = 0; i < 65; ++i)
        touch(path(QStringLiteral("d/x%1.txt").arg(i)));
    int pumps = 0;
    SetEventPump([&] { ++pumps; });
    TRows rows;
    TFileAdder adder(rows);
    adder.AddFolder(dir.path() + "/d");
    EXPECT_GE(adder.SearchCount(), 65);
    EXPECT_EQ(pumps, adder.SearchCount() / 30); // no file accepted: no adding pumps
    EXPECT_EQ(rows.RowCount(), 0);
}

TEST_F(AddFiles, DroppedNames)
{
    touch(path("b.webm"));
    touch(path("A.mp4"));
    touch(path("folder/in.webm"));
    touch(path("list/inlist.mp4"));
    touch(path("x.LST"), (path("list/inlist.mp4") + "\n").toUtf8());
    TRows rows;
    TCountingView view;
    TFileAdder adder(rows, &view);
    // The upper-case .LST name is still read as a list, the empty name is skipped, and RenumNg
    // runs once for the whole drop.
    adder.AddDropped({path("b.webm"), path("folder"), "", path("A.mp4"), path("x.LST")});
    // Sorted ignoring case; the folder is skipped while folders are not accepted.
    EXPECT_EQ(rows.Names(), QStringList({"A.mp4", "b.webm", "inlist.mp4"}));
    EXPECT_EQ(view.Renums, 1);

    // With folder drops accepted, the folder's file is appended after the existing rows and the
    // folder goes to the view.
    AppParams.DragAcceptDirectories = true;
    adder.AddDropped({path("folder")});
    EXPECT_EQ(rows.Names().last(), "in.webm");
    EXPECT_TRUE(view.Folders.contains(path("folder")));
}

TEST_F(AddFiles, NoSecondAddWhileAdding)
{
    for (int i = 0; i < 12; ++i)
        touch(path(QStringLiteral("f%1.webm").arg(i)));
    touch(path("other/o.webm"));
    TRows rows;
    TFileAdder adder(rows);
    int pumps = 0;
    // At the second pump the pump sets Closing, then tries a drop and AddFiles while the folder
    // add is still running; neither may add o.webm or clear Closing, and the folder add stops at
    // 10 rows.
    SetEventPump([&] {
        if (++pumps == 2) {
            Closing = true;
            // A drop arriving among the events must not undo the close nor add rows.
            adder.AddDropped({path("other/o.webm")});
            adder.AddFiles({path("other/o.webm")});
        }
    });
    adder.AddFolder(dir.path());
    EXPECT_TRUE(Closing);
    EXPECT_EQ(rows.RowCount(), 10);
    EXPECT_FALSE(rows.IsFileOnList(path("other/o.webm")));
}

TEST_F(AddFiles, NoRowWhenTheCloseCameDuringAnalysis)
{
    touch(path("a.mp4"));
    AppParams.FileAnalysis = faQuick;
    TAddFilesTools tools;
    // The analysis itself sets Closing; AddToList then returns false and adds no row.
    tools.AnalyzeMediaInfo = [](const QString &, TVideoFileInfo &) { Closing = true; };
    TRows rows;
    TFileAdder adder(rows, nullptr, tools);
    EXPECT_FALSE(adder.AddToList(path("a.mp4")));
    EXPECT_EQ(rows.RowCount(), 0);
}

TEST(CloseGuard, CloseWaitsForNestedEvents)
{
    Closing = false;
    // Outside any nested event level, RequestClose sets Closing and returns true.
    EXPECT_TRUE(RequestClose());
    EXPECT_TRUE(Closing);
    Closing = false;
    bool inner = true;
    // Called from inside ProcessPendingEvents, RequestClose returns false yet still sets Closing,
    // and the nesting level is back to 0 afterwards.
    SetEventPump([&] { inner = RequestClose(); });
    ProcessPendingEvents();
    SetEventPump({});
    EXPECT_FALSE(inner);
    EXPECT_TRUE(Closing);
    EXPECT_EQ(NestedEventLevel, 0);
    Closing = false;
}

// The real encoder, prober and media library on a two-second file with three chapters.
TEST_F(AddFiles, RealToolsAnalyseAndSplitChapters)
{
    QFile meta(path("chapters.txt"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    // An ffmetadata file with chapters at 0–600, 600–1300 and 1300–2000 ms, mapped into a
    // two-second Opus file by test::makeMedia.
    meta.write(";FFMETADATA1\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=600\ntitle=One\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=600\nEND=1300\ntitle=Two\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1300\nEND=2000\ntitle=Three\n");
    meta.close();
    const QString media = path("song.webm");
    ASSERT_TRUE(test::makeMedia(media, 2,
                                {"-f", "ffmetadata", "-i", meta.fileName(), "-map", "0:a",
                                 "-map_chapters", "1", "-c:a", "libopus"}));
    AppParams.SplitChapters = true;
    AppParams.FileAnalysis = faFull;
    TRows rows;
    TFileAdder adder(rows);
    ASSERT_TRUE(adder.AddToList(media));
    // Full analysis with splitting gives the file row plus one row per chapter.
    ASSERT_EQ(rows.RowCount(), 4);
    const TFileRow &f = rows.Rows[0];
    EXPECT_NEAR(f.DurationMs, 2000, 100);
    EXPECT_EQ(f.AudioCodec, "Opus");
    EXPECT_FALSE(f.Active);
    EXPECT_EQ(f.ChapterCount, 3);
    EXPECT_EQ(rows.Rows[2].ChapterTitle, "Two");
    EXPECT_EQ(rows.Rows[2].ChapterStart, 600);
    EXPECT_EQ(rows.Rows[3].ChapterEnd, 2000);
    // A chapter's Size is estimated from the file's size, so a real file gives a positive value.
    EXPECT_GT(rows.Rows[1].Size, 0);

    // Quick without splitting: one row, still analysed.
    AppParams.SplitChapters = false;
    AppParams.FileAnalysis = faQuick;
    TRows quick;
    TFileAdder adder2(quick);
    ASSERT_TRUE(adder2.AddToList(media));
    ASSERT_EQ(quick.RowCount(), 1);
    // Without chapter rows, the single file row is active.
    EXPECT_TRUE(quick.Rows[0].Active);
    EXPECT_GT(quick.Rows[0].DurationMs, 0);
}

// Every line of a list that does not become a row is named with its reason; a relative line is
// read in the list's own folder, wherever the program runs from.
TEST_F(AddFiles, ListLinesAreAccountedForAndReadInTheListsFolder)
{
    // The lines of in.lst cover every refusal: relative lines that resolve under lists/, a missing
    // file, a folder with a media name, a FIFO, an mkv the defaults refuse, a text file, blank
    // lines and a repeat.
    touch(path("lists/near.webm"));
    touch(path("lists/sub/deep.mp4"));
    touch(path("talk.mkv"));
    touch(path("notes.txt"));
    QDir().mkpath(path("lists/folder.webm"));
    const QByteArray fifo = QFile::encodeName(path("pipe.webm"));
    // The FIFO exists but is not a regular file; opening it for reading would block.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray lines = "near.webm\n"
                             "\n"
                             "   \n"
                             "sub/deep.mp4\n" +
                             path("gone.webm").toUtf8() + "\n" + "folder.webm\n" +
                             path("pipe.webm").toUtf8() + "\n" + path("talk.mkv").toUtf8() + "\n" +
                             path("notes.txt").toUtf8() + "\n" + "near.webm\n";
    touch(path("lists/in.lst"), lines);

    TRows rows;
    TFileAdder adder(rows);
    QStringList rejected;
    adder.LoadFileList(path("lists/in.lst"), &rejected); // the current folder is elsewhere
    EXPECT_EQ(rows.Names(), QStringList({"near.webm", "deep.mp4"}));
    const QString list = path("lists/in.lst");
    const auto line = [&](int n, const QString &text) {
        return list + ", line " + QString::number(n) + ": " + text;
    };
    EXPECT_EQ(
        rejected,
        QStringList({
            line(5, "\"" + path("gone.webm") + "\": no such file, not converted"),
            line(6, "\"" + path("lists/folder.webm") +
                        "\": a folder, not converted (name its files, or a .lst list of "
                        "them)"),
            line(7, "\"" + path("pipe.webm") + "\": not a regular file, not converted"),
            line(8, "\"" + path("talk.mkv") +
                        "\": the settings do not accept this type, not converted; "
                        "AcceptAllMediaFiles=1 in [MAIN] of the settings file \"" +
                        AppParams.IniName + "\" accepts the other media extensions"),
            line(9, "\"" + path("notes.txt") + "\": no setting accepts this type, not converted"),
        })); // the blank lines and the repeated line need no word

    // With every media type accepted the Matroska file is a row; the text file still is not.
    AppParams.AcceptAllMediaFiles = true;
    EXPECT_EQ(adder.AddInput(path("talk.mkv")), TAddResult::Added);
    EXPECT_EQ(adder.AddInput(path("notes.txt")), TAddResult::NoMediaType);

    rejected.clear();
    // A missing list gives exactly one refusal for the list itself.
    adder.LoadFileList(path("lists/none.lst"), &rejected);
    EXPECT_EQ(rejected.size(), 1);
}

// A list that is not read: larger than the limit (a sparse file of 30 GB crashed the program),
// or a FIFO that would block it. Interactively a message box says so; in an automatic run
// standard error does, and the other inputs still come.
TEST_F(AddFiles, ListsThatAreNotReadAreSaidWhereTheUserLooks)
{
    touch(path("a.webm"));
    touch(path("huge.lst"), path("a.webm").toUtf8() + "\n");
    // huge.lst is extended to one byte past MaxListFileBytes, so it is sparse beyond its short
    // content; pipe.lst is a FIFO.
    ASSERT_TRUE(QFile::resize(path("huge.lst"), MaxListFileBytes + 1));
    touch(path("small.lst"), path("a.webm").toUtf8() + "\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.lst")).constData(), 0600), 0);

    TRows rows;
    TCountingView view;
    TFileAdder adder(rows, &view);
    // With bAutoConvert off, refusals of dropped lists go to the view as messages; the missing
    // gone.lst gets no message.
    AppParams.RunParams.bAutoConvert = false;
    adder.AddDropped({path("huge.lst"), path("pipe.lst"), path("gone.lst")});
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_EQ(view.Messages,
              QStringList({FormatLangStr(AppStrings.Main.ListFileTooBig, path("huge.lst")),
                           FormatLangStr(AppStrings.Main.NotARegularFile, path("pipe.lst"))}));

    view.Messages.clear();
    // With bAutoConvert on, the same refusals go into the rejected list instead of the view, and
    // the small list read after them still adds its file.
    AppParams.RunParams.bAutoConvert = true;
    QStringList rejected;
    adder.LoadFileList(path("huge.lst"), &rejected);
    adder.LoadFileList(path("pipe.lst"), &rejected);
    adder.LoadFileList(path("small.lst"), &rejected);
    EXPECT_EQ(rejected,
              QStringList({"\"" + path("huge.lst") +
                               "\": the list is larger than 64 MB and is not read, nothing "
                               "converted from it",
                           "\"" + path("pipe.lst") + "\": not a regular file, not converted"}));
    EXPECT_TRUE(view.Messages.isEmpty());
    EXPECT_EQ(rows.Names(), QStringList{"a.webm"});
}

namespace
{

// The processes this test program has started and not yet reaped (zombies included).
int ChildProcessCount()
{
    // Counts the /proc entries whose parent pid is this process; an entry that vanishes before it
    // can be opened is skipped.
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read behind its ")".
        const QByteArray text = stat.readAll();
        // After the last ')' come a blank and then the state, so +2 starts at the state and
        // fields[1] is the parent pid.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            ++count;
    }
    return count;
}

// The adding loops with the real tools: the encoder's reports counted at their start.
class AddFilesSideBySide : public AddFiles
{
  protected:
    void SetUp() override
    {
        // Full analysis with splitting and every media type accepted, English strings, the test
        // support's encoder, and analysis reuse cleared so that each run asks the tools afresh.
        AddFiles::SetUp();
        savedTools = ToolSettings;
        AppParams.ffmpeg = test::ffmpegPath();
        AppParams.FileAnalysis = faFull;
        AppParams.SplitChapters = true;
        AppParams.AcceptAllMediaFiles = true;
        AppStrings.SetEN();
        ClearAnalysisReuse();
        // Counts encoder starts whose only arguments are -i and a path, keyed by file name; these
        // are the report runs. The previous observer is kept and put back in TearDown.
        previous = SetToolStartObserver([this](const QString &, const QStringList &args) {
            if (args.size() == 2 && args[0] == "-i")
                ++reports[QFileInfo(args[1]).fileName()];
        });
    }
    void TearDown() override
    {
        SetToolStartObserver(previous);
        ClearAnalysisReuse();
        ToolSettings = savedTools;
        AddFiles::TearDown();
    }
    void copy(const QString &from, const QString &name)
    {
        // An ASSERT in a void helper returns only from the helper.
        ASSERT_FALSE(from.isEmpty());
        ASSERT_TRUE(QFile::copy(from, path(name))) << name.toStdString();
    }
    QString writeList(const QString &name, const QStringList &lines)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The lines are joined with '\n', with no newline after the last one.
        f.write(lines.join('\n').toUtf8());
        return f.fileName();
    }

    QMap<QString, int> reports; // by file name
    TToolStartObserver previous;
    TToolSettings savedTools;
};

} // namespace

// One report slot or eight: the same rows, field by field and in order, as adding the files one
// at a time (the media library asked twice for each, on this thread) gives; the same lines
// refused, and the encoder asked once for each file that needs its report.
TEST_F(AddFilesSideBySide, RealToolsGiveTheSameRowsWithOneSlotOrEight)
{
    // Six copies of one WebM clip, an MP4, an MKV with chapters, and 4096 filler bytes as a broken
    // file; the list adds a missing file, a blank line and a second clip 1.
    const QString webm = test::sampleMedia(test::Sample::WebmOpus);
    for (int i = 1; i <= 6; ++i)
        copy(webm, QString("clip %1.webm").arg(i));
    copy(test::sampleMedia(test::Sample::Mp4H264Aac), "film.mp4");
    copy(test::sampleMedia(test::Sample::MkvChapters), "talk.mkv");
    touch(path("broken.webm"), QByteArray(4096, '\x5a'));
    const QString list = writeList(
        "files.lst", {"clip 1.webm", "film.mp4", "clip 2.webm", "talk.mkv", "broken.webm",
                      "missing.webm", "", "clip 3.webm", "clip 1.webm", "clip 4.webm",
                      "clip 5.webm", "clip 6.webm"});

    struct TRun {
        TRows rows;
        QStringList rejected;
        QMap<QString, int> reports;
    } runs[2];
    const int slotCounts[2] = {1, 8};
    // The same list is read with one tool run slot and then with eight; reuse and report counts
    // are cleared before each run so the runs share no results.
    for (int k = 0; k < 2; ++k) {
        ClearAnalysisReuse();
        reports.clear();
        TFileAdder adder(runs[k].rows);
        adder.SetToolRunSlots(slotCounts[k]);
        adder.LoadFileList(list, &runs[k].rejected);
        runs[k].reports = reports;
    }

    // The reference run passes each non-empty line to AddInput one at a time; the repeat of clip 1
    // adds nothing.
    ClearAnalysisReuse();
    TRows single;
    {
        TFileAdder adder(single);
        QFile lines(list);
        ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
        for (const QByteArray &line : lines.readAll().split('\n'))
            if (!line.isEmpty())
                adder.AddInput(path(QString::fromUtf8(line)));
    }

    const TRows &one = runs[0].rows, &eight = runs[1].rows;
    // Six clips, the film, the talk with its three chapters and the broken file.
    ASSERT_EQ(one.RowCount(), 12);
    ASSERT_EQ(eight.RowCount(), one.RowCount());
    ASSERT_EQ(single.RowCount(), one.RowCount());
    for (int i = 0; i < one.RowCount(); ++i) {
        // Rows are compared whole with operator==, position by position, whatever the slot count.
        EXPECT_TRUE(one.Rows[i] == eight.Rows[i])
            << "row " << i << ": " << one.Rows[i].FileName.toStdString();
        EXPECT_TRUE(single.Rows[i] == one.Rows[i])
            << "row " << i << ": " << one.Rows[i].FileName.toStdString();
    }
    EXPECT_EQ(runs[1].rejected, runs[0].rejected);
    EXPECT_EQ(runs[0].rejected.size(), 1); // the missing file; the duplicate needs no word
    EXPECT_EQ(one.Rows[3].ChapterCount, 3);
    EXPECT_GT(one.Rows[0].DurationMs, 0);
    EXPECT_FALSE(one.Rows[0].Video.isEmpty());

    // Only the WebM files, the broken one included, need an encoder report, each exactly once; the
    // MP4 and the MKV get none.
    QMap<QString, int> expected;
    for (int i = 1; i <= 6; ++i)
        expected[QString("clip %1.webm").arg(i)] = 1;
    expected["broken.webm"] = 1;
    EXPECT_EQ(runs[0].reports, expected);
    EXPECT_EQ(runs[1].reports, expected);
}

// Closing the window (Esc does the same) while many reports run: the loop stops at its next
// look at the events, every encoder is ended, and the rows added so far stay.
TEST_F(AddFilesSideBySide, RealToolsStopAtOnceWhenTheWindowCloses)
{
    // An encoder that never finishes the reports after the first ten files.
    const QString tool = path("ffmpeg");
    // The script sleeps when its second argument contains "slow", otherwise it hands every
    // argument to the real encoder; with "-i path" the second argument is the path.
    touch(tool, QString("#!/bin/sh\ncase \"$2\" in *slow*) exec sleep 120;; esac\n"
                        "exec \"%1\" \"$@\"\n")
                    .arg(test::ffmpegPath())
                    .toUtf8());
    ASSERT_EQ(::chmod(QFile::encodeName(tool).constData(), 0755), 0);
    // Both ToolSettings and AppParams point at the script; the fixture restores both.
    ToolSettings.ffmpeg = tool;
    AppParams.ffmpeg = tool;

    const QString webm = test::sampleMedia(test::Sample::WebmOpus);
    QStringList lines;
    // Forty copies: the first ten are named quick and the rest slow.
    for (int i = 0; i < 40; ++i) {
        lines << QString(i < 10 ? "quick %1.webm" : "slow %1.webm").arg(i);
        copy(webm, lines.last());
    }
    const QString list = writeList("many.lst", lines);

    int pumps = 0, runningAtClose = -1;
    SetEventPump([&] {
        if (++pumps == 2) { // before the eleventh file
            // The child count is taken just before the close, while slow reports are running, so
            // the later zero shows that they were ended.
            runningAtClose = ChildProcessCount();
            RequestClose();
        }
    });
    TRows rows;
    TFileAdder adder(rows);
    adder.SetToolRunSlots(8);
    adder.LoadFileList(list);

    EXPECT_TRUE(Closing);
    EXPECT_GT(runningAtClose, 0);
    // No child is left once LoadFileList returns, zombies included, so every encoder that was
    // started was ended and reaped.
    EXPECT_EQ(ChildProcessCount(), 0);
    // Only the quick files have rows, in list order, each with a duration from its report.
    ASSERT_EQ(rows.RowCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows.Rows[i].FileName, lines[i]);
        EXPECT_GT(rows.Rows[i].DurationMs, 0);
    }
}
