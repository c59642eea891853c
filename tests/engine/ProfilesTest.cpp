/*
 * Checks how profile INI files are read into and written from TMainSettings, listed from a folder,
 * and turned into list entries. Each file test writes text into a fresh temporary folder with
 * writeText and usually starts from nonDefaultSettings, so a kept value can be told apart from a
 * fallback. It then calls LoadProfile, SaveProfile, AP_AddProfile or ListProfiles and reads the
 * results or the written file back. Table-driven tests rewrite one path for each case and name the
 * case with SCOPED_TRACE or a streamed message. The ProfileEntries tests call pure functions that
 * map a list index to an action, text and colours.
 */
#include "engine/settings/Profiles.h"

#include "foundation/Colors.h"
#include "foundation/MemIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    // Truncate matters because the table-driven tests rewrite one path many times: a shorter case
    // text must not keep the tail of the case before it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The MAIN header written here is one ListProfiles accepts. For example,
// profileText("SortIndex=2") gives
// "[MAIN]\nAppName=Kelvara\nAppVer=1.5\nSortIndex=2\n[AUDIO]\n\n".
QString profileText(const QString &mainKeys, const QString &audioKeys = QString())
{
    return QStringLiteral("[MAIN]\nAppName=Kelvara\nAppVer=1.5\n") + mainKeys +
           QStringLiteral("\n[AUDIO]\n") + audioKeys + u'\n';
}

// Settings away from every fallback, so a fallback shows.
TMainSettings nonDefaultSettings()
{
    TMainSettings s;
    s.OutputFormat = ofWAV;
    s.AudioBitrate = QStringLiteral("192");
    s.BitrateMode = 1;
    s.Preset = 5;
    s.AudioSampling = QStringLiteral("48000");
    // The index and the text agree with what loading "AudioChannels=1" yields, so a mismatch in a
    // test comes from the key under test.
    s.AudioChannelsIndex = 1;
    s.AudioChannels = QStringLiteral("1 - Mono");
    s.StereoMode = 1;
    s.AlgoQuality = 4;
    s.Lowpass = true;
    // 12000 is also what the "AudioLowpassFilter=x" case expects, which shows that a value that is
    // not a number leaves the current one in place.
    s.LowpassFreq = 12000;
    s.Volume = 150;
    s.TimeStart = true;
    s.TimeStartH = 1;
    s.TimeStartM = 2;
    s.TimeStartS = 3;
    s.TimeStartMs = 4;
    s.TimeEnd = true;
    s.TimeEndH = 5;
    s.TimeEndM = 6;
    s.TimeEndS = 7;
    s.TimeEndMs = 8;
    return s;
}

// Each test gets its own QTemporaryDir, which is removed when the fixture is destroyed, so tests
// share no files.
class ProfilesTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

// Switches the process-wide default locale for one scope and puts the previous one back on
// destruction. This keeps a locale case from leaking into later cases or tests.
class LocaleGuard
{
  public:
    // QLocale() taken before setDefault is the default that was in force, and that is the value
    // the destructor restores.
    explicit LocaleGuard(const QLocale &l) : FOld(QLocale()) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(FOld); }

  private:
    QLocale FOld;
};

} // namespace

// Each case writes a file holding a single key. Text keys fall back to a fixed entry: an unknown
// format gives ofMP3, and a bit rate or sampling rate outside its list gives "Auto". Numeric keys
// are clamped instead: the low-pass frequency to 1000..32000, volume to at most 300, hours to
// 0..24, minutes and seconds to 0..60 and milliseconds to 0..999.
TEST_F(ProfilesTest, ABadValueForEachKeySelectsItsFallbackEntry)
{
    using Check = std::function<void(const TMainSettings &)>;
    // std::function holds the check because each lambda has its own type and all of them must fit
    // in one array.
    const struct {
        const char *section, *line;
        Check check;
    } cases[] = {
        {"AUDIO", "OutputFormat=WAV", [](auto &s) { EXPECT_EQ(s.OutputFormat, ofWAV); }},
        {"AUDIO", "OutputFormat= Extract ", [](auto &s) { EXPECT_EQ(s.OutputFormat, ofExtract); }},
        {"AUDIO", "OutputFormat=flac", [](auto &s) { EXPECT_EQ(s.OutputFormat, ofMP3); }},
        {"AUDIO", "AudioBitrate=128", [](auto &s) { EXPECT_EQ(s.AudioBitrate, "128"); }},
        {"AUDIO", "AudioBitrate=100", [](auto &s) { EXPECT_EQ(s.AudioBitrate, "Auto"); }},
        {"AUDIO", "AudioBitrate=fast", [](auto &s) { EXPECT_EQ(s.AudioBitrate, "Auto"); }},
        {"AUDIO", "AudioBitrate=", [](auto &s) { EXPECT_EQ(s.AudioBitrate, "Auto"); }},
        {"AUDIO", "AudioBitrateMode=7", [](auto &s) { EXPECT_EQ(s.BitrateMode, 2); }},
        {"AUDIO", "AudioBitrateMode=-1", [](auto &s) { EXPECT_EQ(s.BitrateMode, 2); }},
        {"AUDIO", "AudioBitrateMode=0", [](auto &s) { EXPECT_EQ(s.BitrateMode, 0); }},
        {"AUDIO", "LamePreset=-1", [](auto &s) { EXPECT_EQ(s.Preset, 3); }},
        {"AUDIO", "LamePreset=11", [](auto &s) { EXPECT_EQ(s.Preset, 3); }},
        {"AUDIO", "LamePreset=10", [](auto &s) { EXPECT_EQ(s.Preset, 10); }},
        {"AUDIO", "AudioSampling=0", [](auto &s) { EXPECT_EQ(s.AudioSampling, "Auto"); }},
        {"AUDIO", "AudioSampling=44100", [](auto &s) { EXPECT_EQ(s.AudioSampling, "44100"); }},
        {"AUDIO", "AudioSampling=44101", [](auto &s) { EXPECT_EQ(s.AudioSampling, "Auto"); }},
        // Applied as read: an index beyond the list selects no entry (and asks for no count).
        {"AUDIO", "AudioChannels=5",
         [](auto &s) {
             EXPECT_EQ(s.AudioChannelsIndex, 5);
             EXPECT_EQ(s.AudioChannels, "");
         }},
        {"AUDIO", "AudioChannels=-1",
         [](auto &s) {
             EXPECT_EQ(s.AudioChannelsIndex, -1);
             EXPECT_EQ(s.AudioChannels, "");
         }},
        {"AUDIO", "AudioChannels=1",
         [](auto &s) {
             EXPECT_EQ(s.AudioChannelsIndex, 1);
             EXPECT_EQ(s.AudioChannels, "1 - Mono");
         }},
        {"AUDIO", "AudioStereoMode=jointstereo", [](auto &s) { EXPECT_EQ(s.StereoMode, 2); }},
        {"AUDIO", "AudioStereoMode=STEREO", [](auto &s) { EXPECT_EQ(s.StereoMode, 1); }},
        {"AUDIO", "AudioStereoMode=mono", [](auto &s) { EXPECT_EQ(s.StereoMode, 0); }},
        {"AUDIO", "AudioAlgoQuality=99", [](auto &s) { EXPECT_EQ(s.AlgoQuality, 0); }},
        {"AUDIO", "AudioAlgoQuality=10", [](auto &s) { EXPECT_EQ(s.AlgoQuality, 10); }},
        {"AUDIO", "AudioLowpassFilterEnabled=yes", [](auto &s) { EXPECT_TRUE(s.Lowpass); }},
        {"AUDIO", "AudioLowpassFilterEnabled=0", [](auto &s) { EXPECT_FALSE(s.Lowpass); }},
        {"AUDIO", "AudioLowpassFilter=10", [](auto &s) { EXPECT_EQ(s.LowpassFreq, 1000); }},
        {"AUDIO", "AudioLowpassFilter=99999", [](auto &s) { EXPECT_EQ(s.LowpassFreq, 32000); }},
        {"AUDIO", "AudioLowpassFilter=x", [](auto &s) { EXPECT_EQ(s.LowpassFreq, 12000); }},
        {"AUDIO", "Volume=500", [](auto &s) { EXPECT_EQ(s.Volume, 300); }},
        {"AUDIO", "Volume=-5", [](auto &s) { EXPECT_EQ(s.Volume, 1); }}, // 0, then the bar's 1
        {"AUDIO", "Volume=loud", [](auto &s) { EXPECT_EQ(s.Volume, 150); }},
        {"ADDITIONAL", "TimeStartH=30", [](auto &s) { EXPECT_EQ(s.TimeStartH, 24); }},
        {"ADDITIONAL", "TimeStartM=61", [](auto &s) { EXPECT_EQ(s.TimeStartM, 60); }},
        {"ADDITIONAL", "TimeStartS=-1", [](auto &s) { EXPECT_EQ(s.TimeStartS, 0); }},
        {"ADDITIONAL", "TimeStartMs=5000", [](auto &s) { EXPECT_EQ(s.TimeStartMs, 999); }},
        {"ADDITIONAL", "TimeStart=x", [](auto &s) { EXPECT_TRUE(s.TimeStart); }},
        {"ADDITIONAL", "TimeEnd=0", [](auto &s) { EXPECT_FALSE(s.TimeEnd); }},
        {"ADDITIONAL", "TimeEndH=-3", [](auto &s) { EXPECT_EQ(s.TimeEndH, 0); }},
        {"ADDITIONAL", "TimeEndM=99", [](auto &s) { EXPECT_EQ(s.TimeEndM, 60); }},
        {"ADDITIONAL", "TimeEndS=61", [](auto &s) { EXPECT_EQ(s.TimeEndS, 60); }},
        {"ADDITIONAL", "TimeEndMs=1000", [](auto &s) { EXPECT_EQ(s.TimeEndMs, 999); }},
    };
    const QString path = file("p.ini");
    for (const auto &c : cases) {
        writeText(path, QStringLiteral("[%1]\n%2\n")
                            .arg(QString::fromLatin1(c.section), QString::fromLatin1(c.line)));
        // A fresh non-default copy for each case stops a value loaded in an earlier case from
        // hiding a fallback in this one.
        TMainSettings s = nonDefaultSettings();
        // LoadProfile succeeds on a file with one section and one key, so a partial profile is
        // still a valid load.
        ASSERT_TRUE(LoadProfile(path, s));
        SCOPED_TRACE(c.line);
        c.check(s);
    }
}

// The values that fell back are those of the list keys whose text is none of the list's, each
// with the text read and the value used; a value of the list, in any case or with blanks, an
// empty value and a key of no list (a clamped number, channels applied as read) say nothing.
TEST_F(ProfilesTest, TheValuesThatFellBackAreNamed)
{
    // Only text matched against a list is reported. "AudioBitrateMode=02" reports nothing, so that
    // key's text is compared as a number. "mono" is not in the stereo list, so it reports "Auto",
    // which is entry 0 in the first test.
    const struct {
        const char *line, *said; // said: "key read used", or empty
    } cases[] = {
        {"OutputFormat=flac", "OutputFormat flac MP3"},
        {"OutputFormat= Extract ", ""},
        {"OutputFormat=wav", ""},
        {"AudioBitrate=128", ""},
        {"AudioBitrate=", ""},
        {"AudioBitrate=auto", ""},
        {"AudioBitrate=100", "AudioBitrate 100 Auto"},
        {"AudioBitrate=192k", "AudioBitrate 192k Auto"},
        {"AudioBitrateMode=7", "AudioBitrateMode 7 2"},
        {"AudioBitrateMode=02", ""},
        {"LamePreset=11", "LamePreset 11 3"},
        {"AudioSampling=44101", "AudioSampling 44101 Auto"},
        {"AudioStereoMode=mono", "AudioStereoMode mono Auto"},
        {"AudioStereoMode=STEREO", ""},
        {"AudioAlgoQuality=99", "AudioAlgoQuality 99 0"},
        {"AudioChannels=5", ""},
        {"Volume=500", ""},
    };
    const QString path = file("p.ini");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        writeText(path, "[AUDIO]\n" + QString::fromLatin1(c.line) + "\n");
        TMainSettings s = nonDefaultSettings();
        // The fallback list is an optional out-parameter, so passing it is the only change from
        // the plain load.
        QVector<TProfileFallback> fallbacks;
        ASSERT_TRUE(LoadProfile(path, s, &fallbacks));
        QStringList said;
        for (const TProfileFallback &f : fallbacks)
            said << f.Key + ' ' + f.Read + ' ' + f.Used;
        // Joining with " | " means an unexpected second fallback would show up in the compared
        // string rather than be lost.
        EXPECT_EQ(said.join(" | "), QString::fromLatin1(c.said));
    }
}

// Other keys still apply (Preset becomes 2), so leaving out OutputFormat keeps only that one field
// and does not skip the section.
TEST_F(ProfilesTest, AProfileWithoutOutputFormatKeepsTheCurrentFormat)
{
    const QString path = file("p.ini");
    writeText(path, profileText(QString(), QStringLiteral("LamePreset=2")));
    for (int format : {ofMP3, ofWAV, ofExtract}) {
        TMainSettings s;
        s.OutputFormat = format;
        ASSERT_TRUE(LoadProfile(path, s));
        EXPECT_EQ(s.OutputFormat, format);
        EXPECT_EQ(s.Preset, 2);
    }
}

// A missing file makes LoadProfile return false and leaves every field that the test checks as it
// was.
TEST_F(ProfilesTest, MissingProfileChangesNothing)
{
    TMainSettings s = nonDefaultSettings();
    EXPECT_FALSE(LoadProfile(file("none.ini"), s));
    EXPECT_EQ(s.AudioBitrate, "192");
    EXPECT_EQ(s.OutputFormat, ofWAV);
}

// After a round trip every setting comes back as saved. The raw file is then checked for section
// and key order and for how values are written as text.
TEST_F(ProfilesTest, SaveThenLoadGivesTheSameSettingsAndTheKeysInOrder)
{
    const QString path = file("round.ini");
    const TMainSettings saved = nonDefaultSettings();
    ASSERT_TRUE(SaveProfile(path, saved, QStringLiteral("user"), QStringLiteral("-997")));
    TMainSettings s;
    ASSERT_TRUE(LoadProfile(path, s));
    EXPECT_EQ(s.OutputFormat, saved.OutputFormat);
    EXPECT_EQ(s.AudioBitrate, saved.AudioBitrate);
    EXPECT_EQ(s.BitrateMode, saved.BitrateMode);
    EXPECT_EQ(s.Preset, saved.Preset);
    EXPECT_EQ(s.AudioSampling, saved.AudioSampling);
    EXPECT_EQ(s.AudioChannelsIndex, saved.AudioChannelsIndex);
    EXPECT_EQ(s.AudioChannels, saved.AudioChannels);
    EXPECT_EQ(s.StereoMode, saved.StereoMode);
    EXPECT_EQ(s.AlgoQuality, saved.AlgoQuality);
    EXPECT_EQ(s.Lowpass, saved.Lowpass);
    EXPECT_EQ(s.LowpassFreq, saved.LowpassFreq);
    EXPECT_EQ(s.Volume, saved.Volume);
    // Start and end times are compared as totals in milliseconds, so only the sum has to survive
    // the save and load.
    EXPECT_EQ(TimeStartMsOf(s), TimeStartMsOf(saved));
    EXPECT_EQ(TimeEndMsOf(s), TimeEndMsOf(saved));
    EXPECT_EQ(s.TimeStart, saved.TimeStart);
    EXPECT_EQ(s.TimeEnd, saved.TimeEnd);

    const TQzpMemIniFile f(path, TIniEncoding::Utf8);
    EXPECT_EQ(f.Ini().ReadSections(), (QStringList{"MAIN", "AUDIO", "ADDITIONAL"}));
    EXPECT_EQ(f.Ini().ReadSection("MAIN"), (QStringList{"AppName", "AppVer"}));
    EXPECT_EQ(f.Ini().ReadSection("AUDIO"),
              (QStringList{"OutputFormat", "AudioBitrate", "AudioBitrateMode", "LamePreset",
                           "AudioSampling", "AudioChannels", "AudioStereoMode", "AudioAlgoQuality",
                           "AudioLowpassFilterEnabled", "AudioLowpassFilter", "Volume"}));
    EXPECT_EQ(f.Ini().ReadSection("ADDITIONAL"),
              (QStringList{"TimeStart", "TimeStartH", "TimeStartM", "TimeStartS", "TimeStartMs",
                           "TimeEnd", "TimeEndH", "TimeEndM", "TimeEndS", "TimeEndMs"}));
    // The format is written as a word ("WAV") and stereo mode 1 as "Stereo", not as numbers.
    EXPECT_EQ(f.ReadString("AUDIO", "OutputFormat", ""), "WAV");
    EXPECT_EQ(f.ReadString("AUDIO", "AudioStereoMode", ""), "Stereo");

    // The automatic texts: an empty bit rate, sampling "0", format words, the volume rounded.
    TMainSettings a;
    // Format 7 and stereo mode 9 are outside the known values. The saved file shows that they are
    // written as "extract" and "Auto".
    a.OutputFormat = 7;
    a.StereoMode = 9;
    // 100.5 is written as 100 because rounding a half goes to the even neighbour.
    a.Volume = 100.5; // halves to even
    ASSERT_TRUE(SaveProfile(path, a));
    const TQzpMemIniFile g(path, TIniEncoding::Utf8);
    EXPECT_EQ(g.ReadString("AUDIO", "OutputFormat", "?"), "extract");
    EXPECT_EQ(g.ReadString("AUDIO", "AudioBitrate", "?"), "");
    EXPECT_EQ(g.ReadString("AUDIO", "AudioSampling", "?"), "0");
    EXPECT_EQ(g.ReadString("AUDIO", "AudioStereoMode", "?"), "Auto");
    EXPECT_EQ(g.ReadInteger("AUDIO", "Volume", -1), 100);
    // A newly written profile gets no Type or SortIndex. Those listing keys come only from an
    // existing file, as the next test shows.
    EXPECT_FALSE(g.ValueExists("MAIN", "Type"));
    EXPECT_FALSE(g.ValueExists("MAIN", "SortIndex"));
}

// Saving over an existing file rewrites the keys it owns (AppName, OutputFormat). It keeps the
// listing keys DisplayName, Type, SortIndex and the colours, as well as unknown keys and whole
// unknown sections.
TEST_F(ProfilesTest, AHandMadeProfileSavedOverKeepsItsListingKeys)
{
    const QString path = file("hand.ini");
    writeText(path, QStringLiteral("; made by hand\n[MAIN]\nAppName=kelvara\nAppVer=1.5\n"
                                   "DisplayName=Fast\\nMP3\nType=Extract\nSortIndex=2.5\n"
                                   "BgColor=#102030\nFontColor=#FFEEDD\n"
                                   "[AUDIO]\nOutputFormat=mp3\nCustomKey=7\n[Notes]\nText=x\n"));
    ASSERT_TRUE(
        SaveProfile(path, nonDefaultSettings(), QStringLiteral("user"), QStringLiteral("-1000")));
    const TQzpMemIniFile f(path, TIniEncoding::Utf8);
    EXPECT_EQ(f.ReadString("MAIN", "AppName", ""), "Kelvara");
    EXPECT_EQ(f.ReadString("MAIN", "DisplayName", ""), "Fast\\nMP3");
    EXPECT_EQ(f.ReadString("MAIN", "Type", ""), "Extract");
    EXPECT_EQ(f.ReadString("MAIN", "SortIndex", ""), "2.5");
    EXPECT_EQ(f.ReadString("MAIN", "BgColor", ""), "#102030");
    EXPECT_EQ(f.ReadString("MAIN", "FontColor", ""), "#FFEEDD");
    EXPECT_EQ(f.ReadString("AUDIO", "OutputFormat", ""), "WAV");
    EXPECT_EQ(f.ReadString("AUDIO", "CustomKey", ""), "7");
    EXPECT_EQ(f.ReadString("Notes", "Text", ""), "x");

    QVector<TProfileInfo> list;
    ASSERT_TRUE(AP_AddProfile(path, list, QLocale::c()));
    EXPECT_EQ(list[0].DisplayName, "Fast\\nMP3");
    // The stored name keeps the two characters backslash and n. Only ExpandProfileText turns them
    // into CR LF for display.
    EXPECT_EQ(ExpandProfileText(list[0].DisplayName), "Fast\r\nMP3");
    EXPECT_TRUE(list[0].Extract);
    EXPECT_EQ(list[0].ProfileType, "Extract");
    EXPECT_DOUBLE_EQ(list[0].SortIndex, 2.5);
    // "#RRGGBB" text is read as three hex bytes. For example, "#102030" gives red 0x10, green 0x20
    // and blue 0x30.
    EXPECT_EQ(list[0].BgColor, RGBToColor(0x10, 0x20, 0x30));
    EXPECT_EQ(list[0].FontColor, RGBToColor(0xFF, 0xEE, 0xDD));
}

TEST_F(ProfilesTest, FailingSaveReportsAndLeavesTheBlockingFileWhole)
{
    const QString blocker = file("plain");
    writeText(blocker, "keep me");
    QString error;
    // The target lies under a plain file, so its folder cannot exist. The save must fail, give an
    // error text, and leave that file unchanged.
    EXPECT_FALSE(SaveProfile(blocker + "/p.ini", nonDefaultSettings(), {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
}

// Of the ten files written, four are listed. The last-used profile path is left out, and so are a
// mismatched AppName, AppVer "1.50", a file with no keys, a ".txt" file and a file in a subfolder.
// "d.INI" shows that the extension is matched without regard to case.
TEST_F(ProfilesTest, ListingOrderAndRules)
{
    const QString profiles = file("profiles");
    ASSERT_TRUE(QDir().mkpath(profiles + "/sub"));
    auto put = [&](const char *name, const QString &text) {
        writeText(profiles + u'/' + QString::fromLatin1(name), text);
    };
    put("b.ini", profileText("SortIndex=2"));
    put("a.ini", profileText("SortIndex=1.5\nDisplayName=Fast\\nMP3\\tq"));
    put("c.ini", profileText(""));
    put("__Last.ini", profileText("SortIndex=0"));
    // AppVer is compared as text, so "1.50" does not pass as "1.5".
    put("old.ini", "[MAIN]\nAppName=Kelvara\nAppVer=1.50\n");
    put("other.ini", "[MAIN]\nAppName=Other\nAppVer=1.5\n");
    put("none.ini", "[MAIN]\n");
    // An unreadable sort index becomes -1 and an unreadable background becomes white, while
    // "255,0,0" is read as a comma-separated colour.
    put("d.INI", profileText("SortIndex=x\nBgColor=nonsense\nFontColor=255,0,0"));
    put("e.txt", profileText("SortIndex=0"));
    writeText(profiles + "/sub/f.ini", profileText("SortIndex=0"));

    const QVector<TProfileInfo> list =
        ListProfiles(profiles, profiles + "/__Last.ini", QLocale::c());
    QStringList names;
    for (const TProfileInfo &p : list)
        names << p.ShortFileName;
    // c and d have no usable sort index (-1); their order among themselves is the sort's.
    ASSERT_EQ(names.size(), 4);
    // Entries are sorted by rising SortIndex, so 1.5 (a) comes before 2 (b) and both come after
    // the -1 entries.
    EXPECT_EQ(names.mid(2), (QStringList{"a.ini", "b.ini"}));
    EXPECT_TRUE(names.mid(0, 2).contains("c.ini"));
    EXPECT_TRUE(names.mid(0, 2).contains("d.INI"));
    for (const TProfileInfo &p : list) {
        if (p.ShortFileName == "c.ini") {
            EXPECT_EQ(p.DisplayName, "c"); // the file name without ".ini"
            EXPECT_EQ(p.SortIndex, -1);
            EXPECT_EQ(p.BgColor, 0xFFFFFFu);
        }
        if (p.ShortFileName == "d.INI") {
            EXPECT_EQ(p.SortIndex, -1);
            EXPECT_EQ(p.BgColor, 0xFFFFFFu);
            EXPECT_EQ(p.FontColor, RGBToColor(255, 0, 0));
        }
        if (p.ShortFileName == "a.ini") {
            EXPECT_EQ(ExpandProfileText(p.DisplayName), "Fast\r\nMP3\tq");
        }
    }
}

// SortIndex is parsed with the default locale. Under German, "1,5" and "1.5" both give 1.5, but a
// group separator ("1.234,5") makes the value -1. Under C, "1,5" gives -1 and " -3 " is trimmed to
// -3.
TEST_F(ProfilesTest, SortIndexIsReadWithTheLocale)
{
    const QString path = file("s.ini");
    const struct {
        QLocale::Language language;
        const char *text;
        double value;
    } cases[] = {
        {QLocale::German, "1,5", 1.5},    {QLocale::German, "1.5", 1.5}, // written with "." and
                                                                         // still read
        {QLocale::German, "1.234,5", -1}, {QLocale::C, "1.5", 1.5},      {QLocale::C, "1,5", -1},
        {QLocale::C, " -3 ", -3},
    };
    for (const auto &c : cases) {
        writeText(path, profileText(QStringLiteral("SortIndex=") + QString::fromLatin1(c.text)));
        // The guard is made after the file is written and before parsing, so only the read runs
        // under the case's locale.
        LocaleGuard guard{QLocale(c.language)};
        QVector<TProfileInfo> list;
        // Without a locale argument, AP_AddProfile uses QLocale's default, which is why the guard
        // has an effect.
        ASSERT_TRUE(AP_AddProfile(path, list)); // the default locale
        EXPECT_DOUBLE_EQ(list[0].SortIndex, c.value) << c.text;
    }
}

// Entry 0 loads the last-used file and entry 1 sets defaults. Entry n from 2 up loads list[n-2] in
// the given folder. An index past the end loads the first profile, while a negative index, or any
// profile index with an empty list, does nothing.
TEST(ProfileEntries, WhatEachEntryDoes)
{
    QVector<TProfileInfo> list(2);
    list[0].ShortFileName = "a.ini";
    list[1].ShortFileName = "B.ini";
    const struct {
        int index;
        TProfileEntryAction::TKind kind;
        const char *file;
    } cases[] = {
        {0, TProfileEntryAction::LoadFile, "/p/__Last.ini"},
        {1, TProfileEntryAction::SetDefaults, ""},
        {2, TProfileEntryAction::LoadFile, "/p/a.ini"},
        {3, TProfileEntryAction::LoadFile, "/p/B.ini"},
        {9, TProfileEntryAction::LoadFile, "/p/a.ini"}, // beyond the last: the first
        {-1, TProfileEntryAction::Nothing, ""},
    };
    for (const auto &c : cases) {
        const TProfileEntryAction a = ProfileEntryAction(c.index, list, "/p", "/p/__Last.ini");
        EXPECT_EQ(a.Kind, c.kind) << c.index;
        EXPECT_EQ(a.FileName, QString::fromLatin1(c.file)) << c.index;
    }
    EXPECT_EQ(ProfileEntryAction(2, {}, "/p", "/p/__Last.ini").Kind, TProfileEntryAction::Nothing);

    // The file name is matched without regard to case, so "b.ini" finds "B.ini" at entry 3. A name
    // that is not in the list gives entry 0.
    EXPECT_EQ(ProfileEntryOf(list, "/p/b.ini"), 3);
    EXPECT_EQ(ProfileEntryOf(list, "/p/zz.ini"), 0);
    // A trailing slash and "./" are normalised away, but case counts and only files directly
    // inside the folder count.
    EXPECT_TRUE(IsInProfilesDir("/p/x.ini", "/p/"));
    EXPECT_TRUE(IsInProfilesDir("/p/./x.ini", "/p"));
    EXPECT_FALSE(IsInProfilesDir("/P/x.ini", "/p"));
    EXPECT_FALSE(IsInProfilesDir("/p/sub/x.ini", "/p"));

    // With true, "b" matches "B" without regard to case and gives 20. With false it matches
    // nothing and gives the fallback -7. The last call also gives -7 when the value list has no
    // entry at the matched position.
    EXPECT_EQ(LookupIntByName("b", {"A", "B"}, 1, true, -7, 1, {10, 20}), 20);
    EXPECT_EQ(LookupIntByName("b", {"A", "B"}, 1, false, -7, 1, {10, 20}), -7);
    EXPECT_EQ(LookupIntByName("B", {"A", "B"}, 1, true, -7, 0, {10}), -7);
}

// Entries 0 and 1 take colours from the style name and the dark flag, and style names are matched
// without regard to case ("windows", "Windows"). Profile entries use their own list colours. When
// background and text are equal, the entry uses greys 51 and 230 instead. A selected entry turns
// green (95,167,111), adjusted by 26 under a dark style.
TEST(ProfileEntries, ColoursByStyleProfileAndSelection)
{
    QVector<TProfileInfo> list(3);
    list[0].BgColor = RGBToColor(1, 2, 3);
    list[0].FontColor = RGBToColor(200, 200, 200);
    list[1].FontColor = RGBToColor(255, 0, 0); // white background, own text
    list[2].BgColor = RGBToColor(9, 9, 9);     // background equal to text: greys
    list[2].FontColor = RGBToColor(9, 9, 9);
    const struct {
        int index;
        const char *style;
        bool dark, selected;
        TColor bg, fg;
    } cases[] = {
        {0, "Auric", true, false, ChangeColorBrightness(RGBToColor(63, 63, 63), 10, false),
         RGBToColor(220, 220, 220)},
        {1, "windows", false, false, RGBToColor(91, 91, 91), 0xFFFFFF},
        {1, "Luna", false, false, 0xFFFFFF, ColorToRGB(clWindowText)},
        {0, "Cobalt", true, false, ChangeColorBrightness(RGBToColor(4, 7, 14), 26, false),
         0xFFFFFF},
        {2, "Windows", false, false, RGBToColor(1, 2, 3), RGBToColor(200, 200, 200)},
        {3, "Windows", false, false, 0xFFFFFF, RGBToColor(255, 0, 0)},
        {4, "Windows", false, false, GrayColor(51), GrayColor(230)},
        {2, "TabletDark.x", true, true, ChangeColorBrightness(RGBToColor(95, 167, 111), 26, false),
         0xFFFFFF},
        {2, "Windows", false, true, RGBToColor(95, 167, 111), 0xFFFFFF},
    };
    for (const auto &c : cases) {
        const TProfileEntryColors col =
            ProfileEntryColors(c.index, list, QString::fromLatin1(c.style), c.dark, c.selected);
        EXPECT_EQ(col.Background, c.bg) << c.index << c.style;
        EXPECT_EQ(col.Text, c.fg) << c.index << c.style;
        // The gradient direction depends on selection. A selected entry runs from the background
        // down to a 15-step change. An unselected one runs from a 4-step change down to the
        // background.
        if (c.selected) {
            EXPECT_EQ(col.GradientTop, col.Background);
            EXPECT_EQ(col.GradientBottom, ChangeColorBrightness(col.Background, 15, false));
        } else {
            EXPECT_EQ(col.GradientTop, ChangeColorBrightness(col.Background, 4, true));
            EXPECT_EQ(col.GradientBottom, col.Background);
        }
    }

    // Entry 2 shows the extract text because list[0] is an extract profile, whatever its name.
    // Entry 3 shows list[1]'s name expanded.
    list[0].Extract = true;
    list[1].DisplayName = "Two\\nlines";
    EXPECT_EQ(ProfileEntryText(0, list, "last", "def", "extract"), "last");
    EXPECT_EQ(ProfileEntryText(1, list, "last", "def", "extract"), "def");
    EXPECT_EQ(ProfileEntryText(2, list, "last", "def", "extract"), "extract");
    EXPECT_EQ(ProfileEntryText(3, list, "last", "def", "extract"), "Two\r\nlines");
    // Unlike ProfileEntryAction, an index past the end gives empty text and not the first profile.
    EXPECT_EQ(ProfileEntryText(9, list, "last", "def", "extract"), "");
}
