/*
 * Fills the main window's controls at start-up and keeps the output-folder history.
 * PrepareControls sets each panel, font and list to its designed entries and defaults, and loads
 * the history array into cbOutDir, so that array must be filled before it for the folders to
 * appear. SetDefaultParams sets only the encoder fields back to their defaults within lists
 * already filled. LoadListFiles and SaveListFiles read and write the history file, and a file that
 * could not be read is not written by SaveListFiles.
 */
#include "ui/MainStartup.h"

#include "components/SpTBXHelpers.h"
#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/PROCS.h"
#include "foundation/WinFileSystem.h"
#include "ui/CaptionSetters.h"
#include "ui/MainPanels.h"
#include "ui/StyleAppliers.h"
#include "ui/TagLibraryPicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <cstdio>

namespace kelvara
{

namespace
{

void fill(QComboBox *cb, const QStringList &items, int index)
{
    cb->clear();
    cb->addItems(items);
    cb->setCurrentIndex(index);
}

// The monospace font of the report windows: the first of three the system has.
TFontParams monospaceFont()
{
    // Matched without regard to case: Fira Mono at 9 points, then Consolas at 10; otherwise
    // Courier New at 9 points, which is not looked up.
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Fira Mono"), Qt::CaseInsensitive))
        return {QStringLiteral("Fira Mono"), 9};
    if (families.contains(QStringLiteral("Consolas"), Qt::CaseInsensitive))
        return {QStringLiteral("Consolas"), 10};
    return {QStringLiteral("Courier New"), 9};
}

} // namespace

// --- Start-up -------------------------------------------------------------------------------

void TFormMain::CheckIniFile()
{
    // FirstRun holds what the INI check returns for the settings file's name.
    FirstRun = kelvara::CheckIniFile(AppParams.IniName);
}

void TFormMain::PrepareControls()
{
    // The guard lives until the method returns, so handlers that test UpdatingControls pass over
    // the filling below.
    const TUpdatingControls updating;
    const TMainModuleStrings &s = AppStrings.Main;

    // Output, Profile and Audio open; Additional and Tag closed.
    fpOutput->SetExpanded(true);
    fpProfile->SetExpanded(true);
    fpAudio->SetExpanded(true);
    fpAdditional->SetExpanded(false);
    fpTag->SetExpanded(false);

    // Chosen once here; the report windows read it from AppParams.
    AppParams.MonospaceFont = monospaceFont();
    SetGridFont(ng, QStringLiteral("Segoe UI"), 8);
    for (TQzpPngButton *b : {btnT, btnBrowseOutDir, btnTagCopy})
        SetPngButtonFonts(b, QStringLiteral("Segoe UI"), 8);
    // The paste and clear buttons copy the copy button's appearance after its fonts are set, so
    // all three tag buttons match.
    btnTagPaste->Appearance().Assign(btnTagCopy->Appearance());
    btnTagClear->Appearance().Assign(btnTagCopy->Appearance());
    // The WINDOWS palette entries are read from the template panel, splitter and volume bar as
    // they stand at this point.
    FillWindowsStyleColors();

    fill(cbOutDirMode, OutDirModeItems(s), 0);
    // A folder set in the design is kept, and an empty one becomes the desktop folder.
    // LoadComboList keeps this edit text while it adds the history.
    const QString designedDir = cbOutDir->currentText();
    cbOutDir->setEditText(designedDir.isEmpty() ? GetDesktopDir() : designedDir);
    LoadComboList(cbOutDir, AppParams.ArrListOutputDirectories);
    fill(cbOutputExists, OutputExistsItems(s), 0);
    chKeepDates->setChecked(false);
    fill(cbOutputFormat, OutputFormatItems(), 0);
    fill(cbBitrateMode, BitrateModeItems(), 0);
    fill(cbAudioBitrate, AudioBitrateItems(s.Auto), 0);
    // Presets start at DefaultPresetIndex, not at the first entry.
    fill(cbPresets, PresetItems(), DefaultPresetIndex);
    fill(cbAudioSampling, AudioSamplingItems(s.Auto), 0);
    fill(cbAudioChannels, AudioChannelsItems(s.Auto), 0);
    fill(cbAudioStereoMode, StereoModeItems(), 0);
    fill(cbAudioAlgoQuality, AlgoQualityItems(), 0);
    chAudioLowpass->setChecked(false);
    spedAudioLowpass->setValue(DefaultLowpassHz);
    tbAudioVolume->SetPosition(DefaultVolume);
    // The track list holds only its automatic entry here.
    fill(cbAudioTrackNo, {AudioTrackAutoEntry(s)}, 0);
    PrepareAudioBox(*pnAudioTrack, *fpAudio);
    PrepareAudioBox(*pnAudioVolume, *fpAudio);
    chTimeStart->setChecked(false);
    chTimeEnd->setChecked(false);
    fill(cbAfterConversion, AfterConversionItems(s), 0);
    fill(cbTagSettings, TagSettingsItems(), 0);
    fill(cbMP3TagsToWrite, MP3TagsToWriteItems(), 0);
    edTagArtist->clear();
    edTagAlbum->clear();
    edTagTitle->clear();
    cbTagYear->clear();
    cbTagYear->addItems(TagYearItems());
    // The edit field is emptied after the entries are added, since adding entries to an empty list
    // makes the first one current.
    cbTagYear->setEditText(QString());
    cbTagGenres->clear();
    cbTagGenres->addItems(TagGenreItems());
    cbTagGenres->setEditText(QString());
    edTagTrackNo->clear();
    edTagTrackNo2->clear();
    chTagAutoNumbering->setChecked(true);
    chTagAddEncoderInfo->setChecked(true);
    meTagComment->clear();
    tbAudioVolumeChange();
    // The tag library image gets its web address here.
    imgTagLibrary->SetAddress(WebAddresses().TagLibrary);
}

void TFormMain::SetDefaultParams()
{
    const TUpdatingControls updating;
    const QString &autoWord = AppStrings.Main.Auto;
    // Item 0 of bitrate, sampling and channels is renamed to the current language's word before it
    // is selected, so a language changed since PrepareControls shows in the defaults.
    cbAudioBitrate->setItemText(0, autoWord);
    cbAudioBitrate->setCurrentIndex(0);
    cbBitrateMode->setCurrentIndex(0);
    cbPresets->setCurrentIndex(DefaultPresetIndex);
    cbAudioSampling->setItemText(0, autoWord);
    cbAudioSampling->setCurrentIndex(0);
    cbAudioChannels->setItemText(0, autoWord);
    cbAudioChannels->setCurrentIndex(0);
    cbAudioStereoMode->setCurrentIndex(0);
    cbAudioAlgoQuality->setCurrentIndex(0);
    chAudioLowpass->setChecked(false);
    SetSpinEditIntValue(*spedAudioLowpass, DefaultLowpassHz);
    tbAudioVolume->SetPosition(DefaultVolume);
    cbOutputFormat->setCurrentIndex(0);
    cbAudioTrackNo->setCurrentIndex(0);
    cbAfterConversion->setCurrentIndex(0);
    chTimeStart->setChecked(false);
    chTimeEnd->setChecked(false);
    // All eight time fields go to zero. The output folder and the tag fields are left alone.
    for (QSpinBox *sp : {spedTimeStartH, spedTimeStartM, spedTimeStartS, spedTimeStartMs,
                         spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs})
        SetSpinEditIntValue(*sp, 0);
}

// --- Output-folder history ------------------------------------------------------------------

void TFormMain::LoadListFiles()
{
    ClearListFileRecs(AppParams.ArrListOutputDirectories);
    // A list that cannot be read is kept as it is: saving the empty list would lose it.
    FDirListKept =
        !ReadDirListFile(AppParams.ListFile_Directories, AppParams.ArrListOutputDirectories, true);
    // The message for the unreadable file fits on one report line because its CR-LF pairs become
    // spaces.
    if (FDirListKept)
        ReportLine(FormatLangStr(AppStrings.Main.DirListUnreadable, AppParams.ListFile_Directories)
                       .replace(QLatin1String("\r\n"), QLatin1String(" ")));
    // Duplicates go after reading, and again before each write in SaveListFiles.
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
}

void TFormMain::SaveListFiles()
{
    if (FDirListKept)
        return;
    // mkpath is tried once; if the folder still does not exist, the list is not written.
    if (!QDir(AppParams.DataDir).exists())
        QDir().mkpath(AppParams.DataDir);
    if (!QDir(AppParams.DataDir).exists())
        return;
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
    WriteDirListFile(AppParams.ListFile_Directories, AppParams.ArrListOutputDirectories, true, true,
                     DirListHistoryComment);
}

void TFormMain::LoadComboList(QComboBox *cb, const QVector<TListFileRec> &Arr)
{
    // The edit text is kept across the refill because clear empties it. Only active records become
    // entries, in array order.
    const QString kept = cb->currentText();
    cb->clear();
    cb->setEditText(QString());
    for (const TListFileRec &rec : Arr)
        if (rec.Active)
            cb->addItem(rec.ItemValue);
    if (!kept.isEmpty())
        cb->setEditText(kept);
}

} // namespace kelvara
