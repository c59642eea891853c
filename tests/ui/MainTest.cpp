/*
 * Checks the main window's pure helpers first, then a whole TFormMain built on a temporary program
 * folder. The helpers are the list builders, the enabling rules that InitControlsRules derives
 * from a TControlsState, the unattended-start tests and skin container unpacking. The window tests
 * cover settings that a close writes to Kelvara.ini, the last-session profile and
 * data/directories.ini, and that the next construction reads back. They also cover closes that are
 * deferred while a tool or batch runs, the grid's column layout, and which window owns a batch's
 * message boxes. AppParams, Batch, ConsoleLineHandler, FirstRun and Closing are process-wide, so
 * each test reads them right after the form that set them. Tests ending in RealTool make real
 * media files and convert them.
 */
#include "ui/Main.h"
#include "engine/settings/SharedIni.h"

#include "engine/AppStrings.h"
#include "engine/batch/Batch.h"
#include "engine/CloseGuard.h"
#include "engine/tools/ConRun.h"
#include "engine/Types.h"
#include "foundation/MemIniFile.h"
#include "tests/foundation/SzlPacker.h"
#include "ui/MainControls.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// --- The lists --------------------------------------------------------------------------

TEST(MainControls, ListsHoldTheDesignedTextsAndCounts)
{
    const QStringList presets = PresetItems();
    ASSERT_EQ(presets.size(), 11);
    // Eleven presets in a fixed order; an entry's index is what the window stores, so the texts
    // must match exactly.
    EXPECT_EQ(presets[0], "320 kbit/s CBR - Insane");
    EXPECT_EQ(presets[DefaultPresetIndex], "-V 2 : 170-210 kbit/s - Standard");
    EXPECT_EQ(presets[8], "-V 7 :  80-120 kbit/s"); // two blanks
    EXPECT_EQ(presets[9], "-V 8 :  70-105 kbit/s");
    EXPECT_EQ(presets[10], "-V 9 :  45-85 kbit/s");

    // The "Auto" text passed in becomes the first entry, followed by the numeric bitrates up to
    // "320", 18 in all.
    const QStringList bitrates = AudioBitrateItems("Auto");
    EXPECT_EQ(bitrates.size(), 18);
    EXPECT_EQ(bitrates.first(), "Auto");
    EXPECT_EQ(bitrates.last(), "320");

    const QStringList years = TagYearItems();
    // Both ends are inclusive: 2030 - 1930 + 1 = 101 years.
    EXPECT_EQ(years.size(), 101);
    EXPECT_EQ(years.first(), "1930");
    EXPECT_EQ(years.last(), "2030");

    const QStringList genres = TagGenreItems();
    EXPECT_EQ(genres.size(), 149);
    EXPECT_EQ(genres.first(), "Audiobook");
    EXPECT_EQ(genres[1], "Blues");

    EXPECT_EQ(AudioSamplingItems("Auto").size(), 10);
    EXPECT_EQ(AlgoQualityItems().size(), 11);
    EXPECT_EQ(AudioChannelsItems("Auto"), QStringList({"Auto", "1 - Mono", "2 - Stereo"}));
    EXPECT_EQ(OutDirModeItems(AppStrings.Main).size(), 5);
    // The text at index 2 is the one the restore test reads after setting index 2.
    EXPECT_EQ(AfterConversionItems(AppStrings.Main)[2], "Close Windows");
}

TEST(MainControls, VolumeLabelAndOutputCaption)
{
    // The position is divided by 100 and shown with two decimals: 150 gives "1.50x" and 1 gives
    // "0.01x".
    EXPECT_EQ(VolumeLabelText(100), "1.00x");
    EXPECT_EQ(VolumeLabelText(150), "1.50x");
    EXPECT_EQ(VolumeLabelText(1), "0.01x");
    // Mode 4 shows the folder text with its outer blanks trimmed; another mode shows the caption
    // it is given and ignores the folder.
    EXPECT_EQ(OutputPanelRightCaption(4, "Custom", "  /music/out  "), "/music/out");
    EXPECT_EQ(OutputPanelRightCaption(1, "System folder: Desktop", "/x"), "System folder: Desktop");
}

TEST(MainControls, AudioTrackEntriesLeaveOutAMissingBitrate)
{
    // Two streams, the second with bitrate 0 and no language.
    TVideoFileInfo info;
    info.NumberOfAudioStreams = 2;
    info.AudioStreams[0].Exists = true;
    info.AudioStreams[0].Codec = "MPEG Audio (MP3)";
    info.AudioStreams[0].Bitrate = 128;
    info.AudioStreams[0].Channels = 2;
    info.AudioStreams[0].Language = "eng";
    info.AudioStreams[1].Exists = true;
    info.AudioStreams[1].Codec = "opus";
    info.AudioStreams[1].Bitrate = 0;
    info.AudioStreams[1].Channels = 1;
    // The Auto entry comes first, then one entry per stream, numbered from 1.
    const QStringList items = AudioTrackItems(info, AppStrings.Main);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], "Auto (first audio track)");
    // The long codec name appears shortened to "MP3".
    EXPECT_EQ(items[1], "1: MP3 - 128 kbit/s - Channels: 2 - Language: eng");
    // The bitrate part is left out for bitrate 0, and an empty language reads "(undefined)".
    EXPECT_EQ(items[2], "2: opus - Channels: 1 - Language: (undefined)");
}

// --- The enabling rules -----------------------------------------------------------------

TControlsState withRows(int rows, int checked)
{
    TControlsState st;
    st.Grid.Rows = rows;
    st.Grid.Checked = checked;
    // Unchecked is derived: withRows(3, 1) gives 1 checked and 2 unchecked rows. The selection
    // counts stay at their defaults.
    st.Grid.Unchecked = rows - checked;
    return st;
}

TEST(MainControls, EnableTableOfTheAudioPanel)
{
    struct Case {
        const char *name;
        int format, mode, channels;
        bool lowpass;
        // bitrate, bitrateMode, preset, sampling, channels, volume, stereo, algo, lowpassCheck,
        // lowpassFreq, tagSettings, fpTag
        std::array<bool, 12> expected;
    };
    // The format is 0 MP3, 1 WAV or 2 extract, and the mode 0 CBR, 1 ABR or 2 VBR, as the names
    // tell. The lowpass frequency field follows the checkbox, so it is enabled only in the ABR
    // case with lowpass set.
    const Case cases[] = {
        {"MP3 CBR", 0, 0, 0, false, {1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
        {"MP3 ABR lowpass", 0, 1, 2, true, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"MP3 VBR mono", 0, 2, 1, false, {0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1}},
        {"WAV", 1, 0, 0, true, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"extract", 2, 2, 0, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        TControlsState st = withRows(1, 1);
        st.OutputFormat = c.format;
        st.BitrateMode = c.mode;
        st.AudioChannels = c.channels;
        st.Lowpass = c.lowpass;
        const TControlsEnabled e = InitControlsRules(st);
        const std::array<bool, 12> got = {
            e.cbAudioBitrate,  e.cbBitrateMode,    e.cbPresets,         e.cbAudioSampling,
            e.cbAudioChannels, e.tbAudioVolume,    e.cbAudioStereoMode, e.cbAudioAlgoQuality,
            e.chAudioLowpass,  e.spedAudioLowpass, e.cbTagSettings,     e.fpTagVisible};
        EXPECT_EQ(got, c.expected) << c.name;
        // The audio track list is enabled in every case.
        EXPECT_TRUE(e.cbAudioTrackNo) << c.name;
    }
}

TEST(MainControls, EnableTableOfTheGridActions)
{
    const auto rowActions = [](const TControlsEnabled &e) {
        return std::array<bool, 5>{e.actPlay, e.actShowHideFileInfo, e.actSaveFileList,
                                   e.actClearFileList, e.actInvertSelection};
    };
    const auto batchActions = [](const TControlsEnabled &e) {
        return std::array<bool, 3>{e.actConvert, e.actSaveBAT, e.actRemoveChecked};
    };
    TControlsEnabled e = InitControlsRules(withRows(0, 0));
    // An empty grid disables every row and batch action.
    EXPECT_EQ(rowActions(e), (std::array<bool, 5>{}));
    EXPECT_EQ(batchActions(e), (std::array<bool, 3>{}));
    EXPECT_FALSE(e.actCheckAll);
    EXPECT_FALSE(e.actUncheckAll);

    e = InitControlsRules(withRows(3, 0));
    // Rows without a checked one enable the row actions but not the batch actions, which need a
    // checked row.
    EXPECT_EQ(rowActions(e), (std::array<bool, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(batchActions(e), (std::array<bool, 3>{}));
    EXPECT_TRUE(e.actCheckAll);
    EXPECT_FALSE(e.actUncheckAll); // every row unchecked

    e = InitControlsRules(withRows(3, 3));
    EXPECT_EQ(batchActions(e), (std::array<bool, 3>{1, 1, 1}));
    EXPECT_FALSE(e.actCheckAll);
    EXPECT_TRUE(e.actUncheckAll);

    TControlsState st = withRows(3, 1);
    // The one checked row is selected, so only Uncheck Selected applies.
    st.Grid.SelectedChecked = 1;
    e = InitControlsRules(st);
    EXPECT_TRUE(e.actUncheckSelected);
    EXPECT_FALSE(e.actCheckSelected);
    EXPECT_FALSE(e.actExploreDirectory);
    st.ValidRowSelected = true;
    // Explore Directory also needs ValidRowSelected; selection counts alone are not enough.
    EXPECT_TRUE(InitControlsRules(st).actExploreDirectory);
}

TEST(MainControls, WhileABatchRunsRowAndBatchActionsStayDisabled)
{
    TControlsState st = withRows(4, 2);
    st.Grid.SelectedChecked = 1;
    // One checked and one unchecked row are selected, so every selection action would be enabled
    // if no batch were running.
    st.Grid.SelectedUnchecked = 1;
    st.ConversionRunning = true;
    const TControlsEnabled e = InitControlsRules(st);
    for (bool enabled :
         {e.actConvert, e.actSaveBAT, e.actRemoveChecked, e.actClearFileList, e.actInvertSelection,
          e.actCheckAll, e.actUncheckAll, e.actCheckSelected, e.actUncheckSelected, e.actPlay})
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(e.actSaveFileList); // reading the rows changes nothing
}

TEST(MainControls, EnableTableOfTheMetadataAndOtherPanels)
{
    struct Case {
        int format, tagSettings;
        bool autoNumbering, clipboard;
        bool fields, trackNo, paste;
    };
    // Copy from source (tagSettings 0) locks the fields. The track number is editable only without
    // automatic numbering, and Paste also needs a filled clipboard; WAV has no tags at all.
    const Case cases[] = {
        {0, 0, true, true, false, false, false},  // copy from source
        {0, 1, true, false, true, false, false},  // custom, automatic numbering
        {0, 1, false, true, true, true, true},    // custom, own numbers, clipboard filled
        {2, 1, false, false, true, true, false},  // extract with custom metadata
        {1, 1, false, true, false, false, false}, // WAV: no tags at all
    };
    for (const Case &c : cases) {
        TControlsState st = withRows(1, 1);
        st.OutputFormat = c.format;
        st.TagSettings = c.tagSettings;
        st.TagAutoNumbering = c.autoNumbering;
        st.TagClipboardFilled = c.clipboard;
        const TControlsEnabled e = InitControlsRules(st);
        EXPECT_EQ(e.TagFields, c.fields) << c.format << c.tagSettings;
        EXPECT_EQ(e.edTagTrackNo, c.trackNo) << c.format << c.tagSettings;
        EXPECT_EQ(e.actTagPaste, c.paste) << c.format << c.tagSettings;
    }
    TControlsState st;
    // A default state, in which the folder mode is not custom and neither time checkbox is set.
    EXPECT_FALSE(InitControlsRules(st).OutDirCustom);
    EXPECT_FALSE(InitControlsRules(st).TimeStartFields);
    // Mode 4 is the custom folder. The hidden main window is expected to disable the
    // minimize-to-tray option.
    st.OutDirMode = 4;
    st.TimeEnd = true;
    st.MainWindowVisible = false;
    const TControlsEnabled e = InitControlsRules(st);
    EXPECT_TRUE(e.OutDirCustom);
    EXPECT_TRUE(e.TimeEndFields);
    EXPECT_FALSE(e.TimeStartFields);
    EXPECT_FALSE(e.ShowMinimizeToTray);
}

TEST(MainControls, UnattendedRunAndOffscreenPlatform)
{
    // The parameters are matched with their blanks trimmed and in any case, and both switches are
    // needed. "-AUTOCONVERTX" is not taken for "-AUTOCONVERT".
    EXPECT_TRUE(IsAutoRunWithClose({" -autoconvert ", "-AUTOCLOSE", "a.webm"}));
    EXPECT_FALSE(IsAutoRunWithClose({"-AUTOCONVERT"}));
    EXPECT_FALSE(IsAutoRunWithClose({"-AUTOCONVERTX", "-AUTOCLOSE"}));
    const QStringList run{"-AUTOCONVERT", "-AUTOCLOSE"};
    // Offscreen is wanted only for a run that converts and closes, with no display, no Wayland and
    // no platform chosen, as the three false flags give.
    EXPECT_TRUE(WantsOffscreenPlatform(run, false, false, false));
    EXPECT_FALSE(WantsOffscreenPlatform(run, true, false, false));
    EXPECT_FALSE(WantsOffscreenPlatform(run, false, true, false));
    EXPECT_FALSE(WantsOffscreenPlatform(run, false, false, true));
    EXPECT_FALSE(WantsOffscreenPlatform({"-AUTOCONVERT"}, false, false, false));
    // Any other start needs a display, or a platform chosen.
    const struct {
        QStringList params;
        bool display, wayland, chosen, none;
    } starts[] = {
        {{}, false, false, false, true},
        {{"-AUTOCONVERT", "-SILENT=2", "a.webm"}, false, false, false, true},
        {{"-AUTOCLOSE"}, false, false, false, true},
        {run, false, false, false, false},
        {{}, true, false, false, false},
        {{}, false, true, false, false},
        {{}, false, false, true, false},
    };
    for (const auto &c : starts)
        EXPECT_EQ(StartFindsNoDisplay(c.params, c.display, c.wayland, c.chosen), c.none)
            << c.params.join(' ').toStdString();
}

// --- Skins ------------------------------------------------------------------------------

TEST(MainSkins, ASkinContainerUnpacksToItsLines)
{
    const QByteArray text = "[Options]\r\nSkin.Name=Carbon\r\nSkin.Author=Kelvara\r\n";
    szltest::Container c;
    // The text is packed in the layers that LoadSkinFromStream undoes: compressed, then scrambled,
    // then wrapped with the flag set.
    c.payload = szltest::scramble(szltest::zlibCompress(text), 2);
    c.flag = 1;
    QByteArray packed = szltest::pack(c);
    QBuffer buffer(&packed);
    buffer.open(QIODevice::ReadOnly);
    const auto lines = LoadSkinFromStream(buffer);
    ASSERT_TRUE(lines.has_value());
    // The CRLF endings are split off, so each line holds no trailing CR.
    EXPECT_EQ(*lines, QStringList({"[Options]", "Skin.Name=Carbon", "Skin.Author=Kelvara"}));

    // The same container with its size field off by one must be rejected as a whole, not partly
    // read.
    c.sizeDelta = 1; // breaks the size rule
    QByteArray broken = szltest::pack(c);
    QBuffer brokenBuffer(&broken);
    brokenBuffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(LoadSkinFromStream(brokenBuffer).has_value());
}

// --- The window -------------------------------------------------------------------------

class MainWindow : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString appDir() const { return dir.path(); }
    // The output folder history sits under data/ in the program folder.
    QString historyFile() const { return dir.filePath("data/directories.ini"); }
    QTemporaryDir dir;
};

TEST_F(MainWindow, StartsWithoutSettingsIniWithDefaults)
{
    TFormMain form(appDir());
    // The handler is installed only by CreateSecondaryForms, so files given on the command line
    // are probed before it exists.
    EXPECT_FALSE(ConsoleLineHandler); // files of the command line run without a handler
    form.CreateSecondaryForms();
    EXPECT_TRUE(ConsoleLineHandler);
    EXPECT_TRUE(FirstRun);
    // QT_POINTER_SIZE is in bytes: 8 gives "[64-bit]".
    EXPECT_EQ(form.windowTitle(), QString("Kelvara 1.5  [%1-bit]").arg(QT_POINTER_SIZE * 8));
    EXPECT_EQ(form.minimumSize(), QSize(600, 340));
    EXPECT_EQ(form.size(), QSize(1024, 722));
    EXPECT_EQ(AppParams.IniName, dir.filePath("Kelvara.ini"));

    EXPECT_EQ(form.cbOutDirMode->currentIndex(), 0);
    EXPECT_EQ(form.cbOutputFormat->currentText(), "MP3 - MPEG-1 Layer 3");
    EXPECT_EQ(form.cbPresets->currentIndex(), 3);
    EXPECT_EQ(form.cbAudioBitrate->count(), 18);
    EXPECT_EQ(form.cbAudioBitrate->currentText(), "Auto");
    EXPECT_FALSE(form.chAudioLowpass->isChecked());
    EXPECT_EQ(form.spedAudioLowpass->value(), 16000);
    EXPECT_EQ(form.tbAudioVolume->Position(), 100);
    EXPECT_EQ(form.lblAudioVolume->text(), "1.00x");
    EXPECT_EQ(form.cbAfterConversion->currentText(), "Do nothing");
    EXPECT_EQ(form.cbTagYear->count(), 101);
    // The year list has entries, but none is chosen.
    EXPECT_EQ(form.cbTagYear->currentText(), "");
    EXPECT_EQ(form.cbTagGenres->count(), 149);
    EXPECT_TRUE(form.chTagAutoNumbering->isChecked());
    EXPECT_EQ(form.cbAudioTrackNo->currentText(), "Auto (first audio track)");

    // The enabling rules applied to the fresh window: nothing to convert, MP3 in CBR.
    EXPECT_FALSE(form.actConvert->isEnabled());
    EXPECT_FALSE(form.cbPresets->isEnabled());
    EXPECT_TRUE(form.cbAudioBitrate->isEnabled());
    // The folder box stays disabled until the custom mode (4) is chosen.
    EXPECT_FALSE(form.cbOutDir->isEnabled());
    EXPECT_EQ(form.fpTag->Caption(), "Metadata - Copy from source");
    EXPECT_EQ(form.fpOutput->RightCaption(), "The same as input file");
    EXPECT_EQ(form.fpAudio->RightCaption(), "MP3 - MPEG-1 Layer 3");
    EXPECT_TRUE(form.fpAudio->Expanded());
    EXPECT_FALSE(form.fpAdditional->Expanded());
}

TEST_F(MainWindow, FirstRunFollowsTheLeftKeyOfTheSettingsIni)
{
    const struct {
        const char *ini;
        bool firstRun;
    } cases[] = {{"[MAIN]\r\nLeft=0\r\n", false},
                 {"[MAIN]\r\nLeft=120\r\n", true},
                 {"[MAIN]\r\nTop=0\r\n", true},
                 {"[MAIN]\r\nLeft=abc\r\n", true}};
    for (const auto &c : cases) {
        QFile ini(dir.filePath("Kelvara.ini"));
        // Truncate, so no text from the previous case remains in the file.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        // Each case builds its own form, whose construction sets the global FirstRun.
        TFormMain form(appDir());
        EXPECT_EQ(FirstRun, c.firstRun) << c.ini;
    }
}

// Every reader of the start-up (first run, language, settings, tool paths, the secondary
// windows) takes the one parsed settings file.
TEST_F(MainWindow, TheSettingsFileIsParsedOncePerStart)
{
    const QString ini = dir.filePath("Kelvara.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MAIN]\r\nLeft=0\r\nFileAnalysis=Quick\r\n[PROGRESS]\r\nWidth=555\r\n"
            "[FileInfo]\r\nWidth=666\r\n");
    f.close();
    // The count is read first, so files parsed by earlier tests do not matter.
    const int before = SharedIniParseCount(ini);
    TFormMain form(appDir());
    form.CreateSecondaryForms();
    // One parse feeds both the constructor and the secondary windows.
    EXPECT_EQ(SharedIniParseCount(ini), before + 1);
    EXPECT_FALSE(FirstRun);
    // The key from that single parse reached the settings.
    EXPECT_EQ(AppParams.FileAnalysis, faQuick);
}

TEST_F(MainWindow, ControlsChangeTheRulesAndTheSettingsRecord)
{
    TFormMain form(appDir());
    // setCurrentIndex fires the change handler, which applies the rules at once.
    form.cbOutputFormat->setCurrentIndex(1); // WAV: the change handler applies the rules
    EXPECT_FALSE(form.cbAudioBitrate->isEnabled());
    EXPECT_TRUE(form.cbAudioSampling->isEnabled());
    EXPECT_TRUE(form.fpTag->isHidden());
    EXPECT_EQ(form.fpAudio->RightCaption(), "WAV - Uncompressed audio");
    form.cbOutputFormat->setCurrentIndex(0);
    form.cbBitrateMode->setCurrentIndex(2);
    EXPECT_TRUE(form.cbPresets->isEnabled());
    form.cbOutDirMode->setCurrentIndex(4);
    // The caption is trimmed, while the settings record keeps the text as typed, blanks included.
    form.cbOutDir->setEditText("  /srv/out ");
    EXPECT_TRUE(form.cbOutDir->isEnabled());
    EXPECT_EQ(form.fpOutput->RightCaption(), "/srv/out");
    form.tbAudioVolume->SetPosition(150);
    EXPECT_EQ(form.lblAudioVolume->text(), "1.50x");
    form.chTimeStart->setChecked(true);
    form.spedTimeStartS->setValue(2);
    form.spedTimeStartMs->setValue(500);
    form.cbTagSettings->setCurrentIndex(1);
    EXPECT_EQ(form.fpTag->Caption(), "Metadata - Add custom metadata");

    const TMainSettings s = form.GetMainSettings();
    EXPECT_EQ(s.OutDirMode, 4);
    EXPECT_EQ(s.OutDir, "  /srv/out ");
    EXPECT_EQ(s.BitrateMode, 2);
    EXPECT_EQ(s.Preset, 3);
    EXPECT_EQ(s.Volume, 150);
    EXPECT_EQ(s.AudioBitrate, "Auto");
    // 2 s and 500 ms give 2 x 1000 + 500 = 2500 ms.
    EXPECT_EQ(TimeStartMsOf(s), 2500);
    EXPECT_EQ(s.TagSettings, 1);
    EXPECT_TRUE(s.TagAutoNumbering);

    // The default encoder settings put the encoder back and keep the output choice.
    form.actSetDefaultEncoderSettings->trigger();
    EXPECT_EQ(form.cbBitrateMode->currentIndex(), 0);
    EXPECT_EQ(form.tbAudioVolume->Position(), 100);
    EXPECT_FALSE(form.chTimeStart->isChecked());
    EXPECT_EQ(form.spedTimeStartS->value(), 0);
    EXPECT_EQ(form.cbOutDirMode->currentIndex(), 4);
}

TEST_F(MainWindow, OutputFolderHistoryIsLoadedAndSaved)
{
    QDir(appDir()).mkpath("data");
    QFile list(historyFile());
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Entries 1 and 3 name the same folder, with and without the trailing slash, and entry 2 is
    // inactive.
    list.write("[1]\r\nActive=1\r\nValue=[/music/a/]\r\n[2]\r\nActive=0\r\nValue=[/music/b]\r\n"
               "[3]\r\nActive=1\r\nValue=[/music/a]\r\n");
    list.close();
    {
        TFormMain form(appDir());
        // The duplicate goes (the last copy stays), the inactive entry is not offered.
        ASSERT_EQ(AppParams.ArrListOutputDirectories.size(), 2);
        ASSERT_EQ(form.cbOutDir->count(), 1);
        EXPECT_EQ(form.cbOutDir->itemText(0), "/music/a");
        EXPECT_FALSE(form.cbOutDir->currentText().isEmpty()); // the desktop folder or kept text
        // The file is removed before the close, so its presence afterwards shows the close wrote
        // it again.
        ASSERT_TRUE(QFile::remove(historyFile()));
        form.close();
        EXPECT_TRUE(form.IsClosed());
    }
    QFile saved(historyFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains("/music/a")) << text.toStdString();
    EXPECT_TRUE(text.contains(";List of directories")) << text.toStdString();
}

// Waits for the deferred close to be taken again by its timer.
bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    // Polls every 20 ms, with qWait processing events, until done or ms have passed. The last
    // done() call gives the result at the deadline.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

TEST_F(MainWindow, CloseDuringAToolRunIsDeferredUntilTheRunHasEnded)
{
    TFormMain form(appDir());
    form.show();
    // Starts true, so the check fails if the close is never asked.
    bool closedInsideRun = true;
    bool asked = false;
    // Stands in for the progress window's handler: it processes events, and a close arrives.
    ConsoleLineHandler = [&](std::uint32_t, const QString &) {
        // The guard marks nested event processing, the state in which a close is put off.
        const TNestedEvents nested;
        if (!asked) {
            asked = true;
            form.close();
            closedInsideRun = form.IsClosed();
        }
        // Events keep running in the handler, so the deferred close's retry can be queued.
        QCoreApplication::processEvents();
    };
    QStringList lines;
    QElapsedTimer timer;
    timer.start();
    // The script prints "one", sleeps 3 s, then prints "two".
    RunCaptured("/bin/sh", QStringList{"-c", "echo one; sleep 3; echo two"}, &lines);
    ConsoleLineHandler = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_FALSE(closedInsideRun);
    EXPECT_TRUE(Closing);
    // Less than the 3 s sleep, so the tool was stopped.
    EXPECT_LT(timer.elapsed(), 2500);           // the tool was stopped, not waited for
    EXPECT_FALSE(QFile::exists(historyFile())); // nothing saved while the run was on
    // The deferred close finishes through its timer, which qWait inside waitUntil lets run.
    EXPECT_TRUE(waitUntil([&] { return form.IsClosed(); }));
    EXPECT_TRUE(QFile::exists(historyFile()));
    form.FreeSharedObjects();
    // Freeing the shared objects also leaves the captured tool output empty.
    EXPECT_TRUE(ToolOutput.isEmpty());
}

TEST_F(MainWindow, CloseInsideEventProcessingWithoutAToolWaitsForTheEventLoop)
{
    TFormMain form(appDir());
    form.show();
    {
        const TNestedEvents nested; // an adding loop pumping events
        form.close();
        EXPECT_FALSE(form.IsClosed());
        EXPECT_TRUE(Closing); // the loop stops early
        // The guard is still in scope, so the retry fails again.
        QTest::qWait(300);    // the retry finds the loop still running
        EXPECT_FALSE(form.IsClosed());
    }
    // Leaving the block ends the nested state, so a later retry can close.
    EXPECT_TRUE(waitUntil([&] { return form.IsClosed(); }));
}

TEST_F(MainWindow, AutomaticCloseWritesNoSettingsAndNoLastProfile)
{
    // The second argument is the command-line parameter list.
    TFormMain form(appDir(), {"-AUTOCLOSE"});
    EXPECT_TRUE(AppParams.RunParams.bAutoClose);
    form.close();
    EXPECT_TRUE(form.IsClosed());
    EXPECT_FALSE(QFile::exists(dir.filePath("Kelvara.ini")));
    EXPECT_FALSE(QFile::exists(AppParams.LastProfileFile));
    // An automatic close writes no files at all.
    EXPECT_FALSE(QFile::exists(historyFile())); // nor the folder list: it writes nothing
}

} // namespace

namespace
{

TEST_F(MainWindow, ClosingSavesTheSettingsAndTheNextStartRestoresThem)
{
    {
        TFormMain form(appDir());
        // Index 2 is "Close Windows", read back as text after the restart.
        form.cbAfterConversion->setCurrentIndex(2);
        form.cbOutputExists->setCurrentIndex(2);
        // WAV, whose rules disable the bitrate box after the restore.
        form.cbOutputFormat->setCurrentIndex(1);
        form.tbAudioVolume->SetPosition(180);
        form.close();
        ASSERT_TRUE(form.IsClosed());
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("Kelvara.ini")));
    EXPECT_TRUE(QFile::exists(AppParams.LastProfileFile));
    TFormMain form(appDir());
    EXPECT_EQ(form.cbAfterConversion->currentText(), "Close Windows");
    EXPECT_EQ(form.cbOutputExists->currentIndex(), 2);
    EXPECT_EQ(form.cbOutputFormat->currentIndex(), 1); // from the last-session profile
    EXPECT_EQ(form.tbAudioVolume->Position(), 180);
    EXPECT_EQ(form.lblAudioVolume->text(), "1.80x");
    EXPECT_FALSE(form.cbAudioBitrate->isEnabled()); // the rules ran after the restore

    // "-PROFILE=default" puts the encoder back over what the last session left.
    TFormMain reset(appDir(), {"-profile=default"});
    EXPECT_EQ(reset.tbAudioVolume->Position(), 100);
    EXPECT_EQ(reset.cbOutputFormat->currentIndex(), 0);
}

// Shown, saved and started again, the window stands where it was left: its frame at the saved
// place, however tall the title bar, and the saved place unchanged by the next start.
TEST_F(MainWindow, TheWindowOpensWhereItWasLeft)
{
    QFile ini(dir.filePath("Kelvara.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The saved frame position and size in the [MAIN] section.
    ini.write("[MAIN]\r\nLeft=200\r\nTop=150\r\nWidth=900\r\nHeight=600\r\n");
    ini.close();
    // Three rounds, each starting from what the previous close wrote, so any drift of the saved
    // place adds up and shows.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        TFormMain form(appDir());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        // frameGeometry includes the title bar, so the saved Left and Top are the frame's corner.
        EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(200, 150));
        EXPECT_EQ(form.size(), QSize(900, 600));
        form.close();
        ASSERT_TRUE(form.IsClosed());
        const auto saved = ReadSharedIni(ini.fileName(), TIniEncoding::Utf8);
        const struct {
            const char *Key;
            int Value;
        } keys[] = {{"Left", 200}, {"Top", 150}, {"Width", 900}, {"Height", 600}};
        for (const auto &k : keys)
            EXPECT_EQ(saved->ReadInteger("MAIN", k.Key, -1), k.Value) << k.Key;
    }
}

} // namespace

#include "tests/support/Media.h"
#include "ui/FileGrid.h"

#include <QTableView>

namespace
{

TEST_F(MainWindow, FilesOfTheCommandLineFillTheGridRealTool)
{
    const QString a = dir.filePath("a.webm");
    const QString b = dir.filePath("b.mp4");
    // Two short files with opus and aac audio, made by the media helper.
    ASSERT_TRUE(kelvara::test::makeMedia(a, 1, {"-c:a", "libopus"}));
    ASSERT_TRUE(kelvara::test::makeMedia(b, 1, {"-c:a", "aac"}));
    // Two real files, a file that does not exist and a folder; only the files become rows.
    TFormMain form(appDir(), {a, dir.filePath("missing.webm"), dir.path(), b});
    ASSERT_EQ(form.Rows()->RowCount(), 2); // a missing file and a folder are not added
    EXPECT_EQ(form.Rows()->Row(0).FullFileName, a);
    // The rules are applied again after the rows were added during construction.
    form.InitControls();
    EXPECT_TRUE(form.actConvert->isEnabled());
    EXPECT_TRUE(form.actPlay->isEnabled());

    // While a batch runs, nobody can start another one or change the rows.
    Batch.ConversionRunning = true;
    form.InitControls();
    EXPECT_FALSE(form.actConvert->isEnabled());
    EXPECT_FALSE(form.actRemoveChecked->isEnabled());
    EXPECT_FALSE(form.actClearFileList->isEnabled());
    Batch.ConversionRunning = false;

    // The selected file's audio streams fill the track list.
    form.ng->setCurrentIndex(form.ng->model()->index(1, 0));
    form.cbAudioTrackNo->setCurrentIndex(0);
    // The track list is rebuilt from the selected row: the Auto entry plus its one stream gives 2.
    form.UpdateCbAudioTrackNo();
    ASSERT_EQ(form.cbAudioTrackNo->count(), 2);
    EXPECT_TRUE(form.cbAudioTrackNo->itemText(1).startsWith("1: "))
        << form.cbAudioTrackNo->itemText(1).toStdString();
    form.InitControls();
    EXPECT_TRUE(form.actExploreDirectory->isEnabled());
    // The explore action's text carries the selected file's folder.
    EXPECT_TRUE(form.actExploreDirectory->text().contains(dir.path()))
        << form.actExploreDirectory->text().toStdString();
}

} // namespace

#include <QTimer>

namespace
{

TEST_F(MainWindow, CloseDuringABatchLetsItFinishThenEndsWithoutSavingRealTool)
{
    const QString in = dir.filePath("song.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(in, 1, {"-c:a", "libopus"}));
    TFormMain form(appDir(), {in});
    form.CreateSecondaryForms();
    form.cbOutDirMode->setCurrentIndex(4);
    // The out folder does not exist yet; the batch creates it.
    form.cbOutDir->setEditText(dir.filePath("out"));
    // The close arrives through the events the batch lets run.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    // Returns only when the batch is over, so the checks below see its end.
    form.actConvertExecute();
    EXPECT_TRUE(form.IsClosed());
    EXPECT_FALSE(Batch.ConversionRunning);
    EXPECT_TRUE(QFile::exists(dir.filePath("out/song.mp3"))); // the batch went on
    // The close went through, but during a batch it saves nothing.
    EXPECT_FALSE(QFile::exists(dir.filePath("Kelvara.ini"))); // and nothing was saved
    EXPECT_EQ(form.AutoRunExitStatus(), 0);
}

} // namespace

#include <QHeaderView>

namespace
{

// The column order and visibility as the header holds them.
struct TColumnLayoutSeen {
    // Indexed by logical column: the visual position of each column.
    QVector<int> Visual;
    QVector<bool> Visible;
    // The widths as the grid reports them through ngGetColumnInfo.
    QVector<int> Width;
};

TColumnLayoutSeen columnLayout(const TFormMain &form)
{
    TColumnLayoutSeen seen;
    const QHeaderView *h = form.ng->horizontalHeader();
    // Runs over logical columns 0 to GridColumnCount - 1, so two layouts compare entry by entry.
    for (int col = 0; col < GridColumnCount; ++col) {
        seen.Visual << h->visualIndex(col);
        seen.Visible << !h->isSectionHidden(col);
        TColumnInfo ci;
        form.Grid()->ngGetColumnInfo(col, ci);
        seen.Width << ci.Width;
    }
    return seen;
}

TEST_F(MainWindow, TheColumnLayoutSavedByAWindowComesBackInTheNext)
{
    TColumnLayoutSeen saved;
    {
        TFormMain form(appDir());
        QHeaderView *h = form.ng->horizontalHeader();
        // Moves that a list-order restore would scramble: a late column to the front and
        // an early one behind it.
        h->moveSection(h->visualIndex(colDuration), 1);
        h->moveSection(h->visualIndex(colNo), 5);
        form.Grid()->SetColumnVisible(colSize, false);
        // Width 333 is checked directly after the restore as well.
        h->resizeSection(colFileName, 333);
        saved = columnLayout(form);
        ASSERT_FALSE(saved.Visible[colSize]);
        form.close();
        ASSERT_TRUE(form.IsClosed());
    }
    TFormMain form(appDir());
    const TColumnLayoutSeen restored = columnLayout(form);
    EXPECT_EQ(restored.Visual, saved.Visual);
    EXPECT_EQ(restored.Visible, saved.Visible);
    EXPECT_EQ(restored.Width, saved.Width);
    EXPECT_FALSE(form.Grid()->IsColumnVisible(colSize));
    // colFileType stays hidden whatever the saved layout holds.
    EXPECT_FALSE(form.Grid()->IsColumnVisible(colFileType)); // the internal column stays hidden
    EXPECT_EQ(form.ng->horizontalHeader()->sectionSize(colFileName), 333);
}

} // namespace

#include "foundation/Dialogs.h"
#include "ui/Errors.h"
#include "ui/Progress.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

namespace
{

// How the boxes of a batch were shown; every box is answered with its Escape answer (No).
struct TBoxesSeen {
    // The box texts, in the order the boxes were answered.
    QStringList Texts;
    QList<QWidget *> Owners;     // the window owning each box
    QList<QWindow *> Transients; // the window the window manager keeps each box above
    QList<bool> OnTop;           // whether the box stays on top itself
};

// Watches for modal boxes while the batch runs and answers each.
class TBoxAnswerer
{
  public:
    // Polls every 10 ms. FTimer is a member, so polling stops when the answerer is destroyed and
    // covers only its scope.
    explicit TBoxAnswerer(TBoxesSeen &seen) : FSeen(seen)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { look(); });
        FTimer.start(10);
    }

  private:
    void look()
    {
        // Only a visible QMessageBox that is the active modal widget is answered; other modal
        // windows are left alone.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        FSeen.Texts << box->text();
        // The owner is the top-level window of the box's parent, or null for a box without a
        // parent.
        FSeen.Owners << (box->parentWidget() ? box->parentWidget()->window() : nullptr);
        FSeen.Transients << (box->windowHandle() ? box->windowHandle()->transientParent()
                                                 : nullptr);
        FSeen.OnTop << box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Rejecting gives the Escape answer and closes the box, so the next tick finds no box
        // unless another opens.
        box->reject();
    }
    TBoxesSeen &FSeen;
    QTimer FTimer;
};

TEST_F(MainWindow, ABatchsBoxesAndErrorWindowOpenAboveTheProgressWindowRealTool)
{
    const QString longFile = dir.filePath("long.webm");
    // Sixty seconds at a very low bitrate, long enough for the abort to land while the encoder is
    // still running.
    ASSERT_TRUE(kelvara::test::makeMedia(longFile, 60, {"-c:a", "libopus", "-b:a", "6k"}));
    const QString broken = dir.filePath("broken.webm");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4000 bytes that are not media, so converting this row fails.
        f.write(QByteArray(4000, 'x'));
    }
    TFormMain form(appDir(), {longFile});
    form.CreateSecondaryForms();
    form.show();
    form.cbOutDirMode->setCurrentIndex(4);
    form.cbOutDir->setEditText(dir.filePath("out"));
    TFormProgress &progress = *form.FormProgress();
    // The progress window stays on top, so boxes shown during a batch must be on top and above it
    // too.
    ASSERT_TRUE(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Abort as the encoder's first progress comes (before it, a stop leaves nothing to ask
    // about): the question is asked as the batch ends.
    const auto lineHandler = ConsoleLineHandler;
    ConsoleLineHandler = [&](std::uint32_t id, const QString &line) {
        // The AbortRequested check makes the abort fire only once.
        if (Batch.ConversionRunning && !Batch.AbortRequested &&
            EncoderReportedProgress(QStringList{line}))
            progress.actAbort->trigger();
        lineHandler(id, line);
    };
    TBoxesSeen seen;
    {
        // The answerer exists only during this batch.
        TBoxAnswerer answerer(seen);
        form.actConvertExecute();
    }
    ConsoleLineHandler = lineHandler;
    // Exactly one box: the abort question asked as the batch ends.
    ASSERT_EQ(seen.Texts.size(), 1);
    EXPECT_TRUE(seen.Texts[0].startsWith("The conversion has been aborted."))
        << seen.Texts[0].toStdString();
    EXPECT_EQ(seen.Owners[0], &progress);
    EXPECT_EQ(seen.Transients[0], progress.windowHandle());
    EXPECT_TRUE(seen.OnTop[0]);
    ASSERT_EQ(form.Rows()->RowCount(), 1);
    // The aborted row is marked "Aborted".
    EXPECT_EQ(form.Rows()->Row(0).Status, "Aborted");

    // The abort's escalation is due a second after the Abort; here it comes before the next
    // batch, which starts without it.
    if (progress.tmAbort->isActive())
        progress.tmAbortTimer();

    // A failed row with the progress window kept open: the error window opens above it.
    form.Grid()->Adder().AddFiles({broken});
    ASSERT_EQ(form.Rows()->RowCount(), 2);
    int brokenRow = -1;
    // Only the broken file's row is checked, so the next batch converts that row alone.
    for (int row = 0; row < 2; ++row) {
        const bool isBroken = form.Rows()->Row(row).FullFileName == broken;
        form.Grid()->Model().SetChecked(row, isBroken);
        if (isBroken)
            brokenRow = row;
    }
    ASSERT_GE(brokenRow, 0);
    // The progress window stays open after the batch, so the errors window has it to open above.
    progress.chCloseAfterConversion->setChecked(false);
    form.actConvertExecute();
    EXPECT_TRUE(form.Rows()->Row(brokenRow).Status.startsWith("Error"))
        << form.Rows()->Row(brokenRow).Status.toStdString();
    ASSERT_TRUE(progress.isVisible());
    TFormErrors &errors = *form.FormErrors();
    EXPECT_TRUE(errors.isVisible());
    ASSERT_TRUE(errors.windowHandle());
    EXPECT_EQ(errors.windowHandle()->transientParent(), progress.windowHandle());

    // With the progress window gone, a box is the main window's again.
    progress.hide();
    errors.hide();
    TBoxesSeen later;
    {
        TBoxAnswerer answerer(later);
        form.MessageBox("x", "Kelvara", MB_OK);
    }
    ASSERT_EQ(later.Owners.size(), 1);
    EXPECT_EQ(later.Owners[0], &form);
    EXPECT_FALSE(later.OnTop[0]);
}

// A batch that ends early (here: its output folder cannot be made) leaves the progress window's
// button at "Close", as one that converted its files does: nothing runs that it could abort.
TEST_F(MainWindow, AnEarlyEndLeavesTheProgressButtonAtCloseRealTool)
{
    const QString in = dir.filePath("song.webm");
    ASSERT_TRUE(kelvara::test::makeMedia(in, 1, {"-c:a", "libopus"}));
    // A regular file named "file", so no folder can be made below it.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TFormMain form(appDir(), {in});
    form.CreateSecondaryForms();
    form.cbOutDirMode->setCurrentIndex(4);
    TFormProgress &progress = *form.FormProgress();
    const struct {
        const char *what;
        QString outDir;
        int boxes;
    } cases[] = {{"the output folder cannot be made", blocker.fileName() + "/sub", 1},
                 {"the file converted", dir.filePath("out"), 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form.cbOutDir->setEditText(c.outDir);
        TBoxesSeen seen;
        {
            TBoxAnswerer answerer(seen);
            form.actConvertExecute();
        }
        EXPECT_EQ(seen.Texts.size(), c.boxes) << seen.Texts.join('\n').toStdString();
        // The ampersand marks the button's keyboard mnemonic.
        EXPECT_EQ(progress.actAbort->text(), "&Close");
        EXPECT_EQ(progress.windowTitle(), "Conversion");
    }
    // The second case converted the file into the out folder.
    EXPECT_TRUE(QFile::exists(dir.filePath("out/song.mp3")));
}

} // namespace
