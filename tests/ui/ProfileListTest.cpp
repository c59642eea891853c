/*
 * Checks TProfileList, which fills a QComboBox with two fixed entries (the last session and the
 * defaults) and then the profiles found in AppParams.ProfilesDir, loads the chosen entry into a
 * TProfileHost, saves through replaceable file choosers, follows the folder as files come and go,
 * and draws its entries. FakeHost keeps the settings it is handed in memory and counts applies,
 * default resets and messages, so each test reads the list's effects from those counters. The
 * fixture points AppParams at a temporary profiles folder holding a last-session file and two
 * profiles. Afterwards it restores AppParams and clears the global Profiles list, so no test sees
 * another's state.
 */
#include "ui/ProfileList.h"

#include "engine/AppStrings.h"
#include "engine/Types.h"
#include "foundation/Colors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// Writes the text as UTF-8 and replaces any earlier content. The ASSERT inside a void helper
// returns only from the helper, not from the calling test.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Builds a profile INI text: [MAIN] with the app keys plus the caller's extra lines, then [AUDIO]
// with OutputFormat. An empty mainKeys leaves a blank line after AppVer.
QString profile(const QString &mainKeys, const QString &format)
{
    return QStringLiteral("[MAIN]\nAppName=Kelvara\nAppVer=1.5\n%1\n[AUDIO]\nOutputFormat=%2\n")
        .arg(mainKeys, format);
}

// Host that keeps the settings in memory; Applied, Defaults and Messages count the calls the list
// makes.
class FakeHost : public TProfileHost
{
  public:
    TMainSettings Settings;
    int Applied = 0, Defaults = 0;
    QStringList Messages;
    TMainSettings ProfileSettings() const override { return Settings; }
    void ApplyProfileSettings(const TMainSettings &s) override
    {
        Settings = s;
        ++Applied;
    }
    void SetDefaultEncoderSettings() override
    {
        ++Defaults;
        // Also resets the stored settings to the encoder defaults, so choosing the defaults entry
        // changes Settings as well as the counter.
        kelvara::SetDefaultEncoderSettings(Settings);
    }
    void ShowProfileMessage(const QString &Text) override { Messages << Text; }
};

class ProfileListTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // Copied when the fixture is built, before SetUp changes the global; TearDown writes it back.
    TAppParams saved = AppParams;
    QComboBox combo;
    FakeHost host;
    QString profiles;

    void SetUp() override
    {
        profiles = dir.filePath("profiles");
        ASSERT_TRUE(QDir().mkpath(profiles));
        AppParams.ProfilesDir = profiles;
        AppParams.LastProfileFile = profiles + "/__Last.ini";
        AppParams.StyleName = QStringLiteral("Windows");
        AppParams.DarkStyle = false;
        writeText(profiles + "/__Last.ini", profile("", "extract"));
        // The C++ literal puts a backslash and an n into the file, which the list shows as a line
        // break.
        writeText(profiles + "/wav.ini", profile("DisplayName=To\\nWAV\nSortIndex=1", "WAV"));
        writeText(profiles + "/mp3.ini",
                  profile("DisplayName=Plain MP3\nSortIndex=2\nBgColor=#204080", "MP3"));
    }
    void TearDown() override
    {
        AppParams = saved;
        Profiles.clear();
    }
};

} // namespace

// Expected: the two fixed entries, then the profiles by SortIndex, with "\n" in a name shown as a
// CR LF break. Profiles holds only the two named files, not __Last.ini. Entry 0 stays selected,
// nothing is applied, and the drop-down shows 14 rows.
TEST_F(ProfileListTest, GetProfilesFillsTheListAndLoadsNothing)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), AppStrings.Main.cbProfile_TheLastSessionSettings);
    EXPECT_EQ(combo.itemText(1), AppStrings.Main.cbProfile_DefaultSettings);
    EXPECT_EQ(combo.itemText(2), "To\r\nWAV");
    EXPECT_EQ(combo.itemText(3), "Plain MP3");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(host.Applied, 0);
    ASSERT_EQ(Profiles.size(), 2);
    EXPECT_EQ(Profiles[0].ShortFileName, "wav.ini");
    EXPECT_EQ(combo.maxVisibleItems(), 14);
}

TEST_F(ProfileListTest, EachEntryLoadsWhatItNames)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    // Each row gives the entry to choose, the OutputFormat expected afterwards, and the running
    // totals of applies and default resets. Because the counters add up, the defaults entry comes
    // last: Applied stays 3 and Defaults becomes 1.
    const struct {
        int entry;
        int format;
        int applied, defaults;
    } cases[] = {
        {0, ofExtract, 1, 0}, // the last session
        {2, ofWAV, 2, 0},
        {3, ofMP3, 3, 0},
        {1, ofMP3, 3, 1}, // the encoder defaults
    };
    // A starting format different from the last session's extract, so the first load shows a
    // change.
    host.Settings.OutputFormat = ofWAV;
    for (const auto &c : cases) {
        combo.setCurrentIndex(c.entry);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand; the
        // list loads on activated.
        emit combo.activated(c.entry); // as the user's choice
        EXPECT_EQ(host.Settings.OutputFormat, c.format) << c.entry;
        EXPECT_EQ(host.Applied, c.applied) << c.entry;
        EXPECT_EQ(host.Defaults, c.defaults) << c.entry;
    }
}

// Outside the folder, a save writes the file with .ini added but leaves the list and the selection
// alone. Inside the folder, the new profile is listed and selected without being applied. An empty
// name from the chooser cancels the save.
TEST_F(ProfileListTest, SavingListsAndSelectsOnlyInTheProfilesFolder)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    host.Settings.OutputFormat = ofWAV;

    // Elsewhere: list and selection stay.
    combo.setCurrentIndex(3);
    list.ChooseSaveFile = [&](const QString &start, const QString &filter) {
        EXPECT_EQ(start, profiles);
        EXPECT_TRUE(filter.startsWith(AppStrings.Main.dlgSaveProfile_Filter));
        return dir.filePath("elsewhere");
    };
    list.actSaveProfileExecute();
    EXPECT_TRUE(QFile::exists(dir.filePath("elsewhere.ini"))); // the default extension
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), 3);

    // In the profiles folder: listed (sort index -1 comes first) and selected.
    list.ChooseSaveFile = [&](const QString &, const QString &) { return profiles + "/Mine.ini"; };
    list.actSaveProfileExecute();
    ASSERT_EQ(combo.count(), 5);
    // Mine has no SortIndex and sorts as -1, so it comes after the two fixed entries and before
    // wav (1) and mp3 (2).
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.itemText(2), "Mine");
    EXPECT_EQ(host.Applied, 0);

    // Cancel does nothing.
    list.ChooseSaveFile = [](const QString &, const QString &) { return QString(); };
    list.actSaveProfileExecute();
    EXPECT_EQ(combo.count(), 5);
    EXPECT_TRUE(host.Messages.isEmpty());
}

TEST_F(ProfileListTest, AFailingSaveShowsAMessage)
{
    TProfileList list(&combo, host);
    writeText(dir.filePath("plain"), "keep");
    // A path below a regular file cannot be created, so the save fails, reports one message naming
    // the path, and the blocking file keeps its content.
    EXPECT_FALSE(list.SaveProfileFile(dir.filePath("plain/p.ini")));
    ASSERT_EQ(host.Messages.size(), 1);
    EXPECT_TRUE(host.Messages[0].contains("plain/p.ini"));
    QFile f(dir.filePath("plain"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
}

// Loading through the dialog applies the file but keeps the combo's selection. SaveLastSession
// then writes the host's current settings to LastProfileFile, which is read back into settings
// preset to another format.
TEST_F(ProfileListTest, LoadThroughTheDialogKeepsTheSelection)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    combo.setCurrentIndex(3);
    list.ChooseOpenFile = [&](const QString &, const QString &) { return profiles + "/wav.ini"; };
    list.actLoadProfileExecute();
    EXPECT_EQ(host.Settings.OutputFormat, ofWAV);
    EXPECT_EQ(combo.currentIndex(), 3);
    // The last-session profile at close.
    host.Settings.OutputFormat = ofMP3;
    EXPECT_TRUE(list.SaveLastSession());
    TMainSettings s;
    s.OutputFormat = ofWAV;
    ASSERT_TRUE(LoadProfile(AppParams.LastProfileFile, s));
    EXPECT_EQ(s.OutputFormat, ofMP3);
}

// A profile removed from disk leaves the list by itself; the entry shown stays shown.
TEST_F(ProfileListTest, TheListFollowsTheDisk)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    combo.setCurrentIndex(3); // "Plain MP3"
    ASSERT_TRUE(QFile::remove(profiles + "/wav.ini"));
    // QTRY_COMPARE keeps the event loop running until the count holds or a timeout ends, so the
    // folder watch can deliver its change. With wav.ini gone, "Plain MP3" moves from index 3 to 2
    // and stays selected.
    QTRY_COMPARE(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.currentText(), "Plain MP3");
    // A new file appears through the same watch; nothing is loaded or reported.
    writeText(profiles + "/new.ini", profile("DisplayName=New\nSortIndex=0", "WAV"));
    QTRY_COMPARE(combo.count(), 4);
    EXPECT_EQ(combo.currentText(), "Plain MP3");
    EXPECT_EQ(host.Applied, 0);
    EXPECT_TRUE(host.Messages.isEmpty());
}

// A chosen profile that went before the list heard of it: said, by name, and it leaves the
// list; the settings stay. A profile that can be read loads without a word.
TEST_F(ProfileListTest, AChosenProfileThatCannotBeReadIsSaid)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    host.Settings.OutputFormat = ofMP3;
    // Removed, and chosen before any event lets the list hear of it.
    ASSERT_TRUE(QFile::remove(profiles + "/wav.ini"));
    combo.setCurrentIndex(2);
    list.LoadSelected();
    ASSERT_EQ(host.Messages.size(), 1);
    EXPECT_EQ(host.Messages[0],
              FormatLangStr(AppStrings.Main.ProfileNotRead, profiles + "/wav.ini"));
    EXPECT_EQ(host.Applied, 0);
    EXPECT_EQ(host.Settings.OutputFormat, ofMP3);
    EXPECT_EQ(combo.count(), 3);

    // Through the dialog: a file gone before it was read.
    list.ChooseOpenFile = [&](const QString &, const QString &) {
        return dir.filePath("gone.ini");
    };
    list.actLoadProfileExecute();
    ASSERT_EQ(host.Messages.size(), 2);
    EXPECT_TRUE(host.Messages[1].contains(dir.filePath("gone.ini")));
    list.ChooseOpenFile = [&](const QString &, const QString &) { return profiles + "/mp3.ini"; };
    list.actLoadProfileExecute();
    // A readable profile adds no message and applies once.
    EXPECT_EQ(host.Messages.size(), 2);
    EXPECT_EQ(host.Applied, 1);
}

TEST_F(ProfileListTest, EntriesAreDrawnInTheirColours)
{
    TProfileList list(&combo, host);
    list.GetProfiles();
    // Rows are 34 pixels high by default; SetItemHeight changes what ItemHeight reports.
    EXPECT_EQ(combo.view()->sizeHintForRow(0), 34);
    list.SetItemHeight(36);
    EXPECT_EQ(list.ItemHeight(), 36);

    // Draws one entry into a 200x34 image filled with magenta first, so any spot left unpainted
    // stands out. Returns the colour at (x,y) as a TColor.
    auto pixel = [&](int entry, bool selected, bool dropped, int x, int y) {
        QImage img(200, 34, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        list.DrawItem(p, img.rect(), entry, selected, dropped);
        p.end();
        const QRgb c = img.pixel(x, y);
        return RGBToColor(qRed(c), qGreen(c), qBlue(c));
    };
    // Bottom row: the background itself; a dropped entry gets its top line.
    const TColor own = RGBToColor(0x20, 0x40, 0x80);
    EXPECT_EQ(pixel(3, false, false, 199, 33), own);
    // An entry drawn in the dropped-down list gets a top line whose colour is
    // ChangeColorBrightness(own, 6, false).
    EXPECT_EQ(pixel(3, false, true, 100, 0), ChangeColorBrightness(own, 6, false));
    EXPECT_EQ(pixel(0, false, false, 199, 33), RGBToColor(91, 91, 91)); // the style's colour
    EXPECT_EQ(pixel(0, true, false, 199, 0), RGBToColor(95, 167, 111)); // selected, at the top
    combo.resize(200, 34);
    combo.show();
    // Nothing is asserted here; this only runs the edit part's drawing with the same list.
    combo.repaint(); // the edit part goes through the same drawing
}
