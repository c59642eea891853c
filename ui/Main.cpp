/*
 * The main window: its construction in a fixed order, the wiring of its signals, the enabling
 * rules, starting a batch, and closing. The constructor builds the widgets first, then sets up
 * program folders and tools, loads the language, lists, settings and last profile, and applies the
 * command line last. InitControls takes a snapshot of the controls, turns it into enabled flags
 * through InitControlsRules and writes these to actions and widgets; the change signals reach it
 * through InitCtrls, which does nothing while UpdatingControls is set. closeEvent puts the close
 * off while a batch, a tool or an adding loop is running, through FCloseDuringBatch and tmExit,
 * and FClosed lets the final close through at once.
 */
#include "ui/Main.h"

#include "engine/settings/SharedIni.h"

#include "components/AdvSplitter.h"
#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/tags/Metadata.h"
#include "engine/settings/ProgramFolders.h"
#include "foundation/BrowseForFolder.h"
#include "foundation/Dialogs.h"
#include "foundation/WinFileSystem.h"
#include "platform/Shell.h"
#include "ui/About.h"
#include "ui/AddFilesDialogs.h"
#include "ui/CaptionSetters.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/Errors.h"
#include "ui/FileDialogFilters.h"
#include "ui/FileGrid.h"
#include "ui/FileGridIcons.h"
#include "ui/FileInfo.h"
#include "ui/FormListFileEdit.h"
#include "ui/HintTime.h"
#include "ui/ListEscape.h"
#include "ui/MainActions.h"
#include "ui/MainImages.h"
#include "ui/MainInfoWindows.h"
#include "ui/MainStyles.h"
#include "ui/MainPanels.h"
#include "ui/Options.h"
#include "ui/Progress.h"
#include "ui/QtTranslation.h"
#include "ui/SettingsColumn.h"
#include "ui/StyleManager.h"
#include "ui/TagLibraryPicture.h"
#include "ui/ToolsInfo.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

namespace kelvara
{

// Program-wide state shared with other windows; the constructor sets StayOnTop,
// SettingsPanelCollapsed and ShortcutFileName again for each new main window.
bool UpdatingControls = false;
bool StayOnTop = false;
bool SettingsPanelCollapsed = false;
bool FirstRun = true;
QString ShortcutFileName = QStringLiteral("Kelvara.lnk");

TFormMain::TFormMain(const QString &AppDir, const QStringList &Params, QWidget *Parent)
    : QMainWindow(Parent), FStartupIni(std::make_unique<TSharedIniScope>()),
      FImageLists(std::make_unique<TMainImageLists>())
{
    // The style and hint rules come before any widget exists; BuildWindow creates the controls
    // that the later calls wire up.
    EnsureApplicationStyle();
    InitStyleColors(VisualStyleColors);
    InstallHintTime();
    BuildWindow();
    FColumn->PutBarBeforePanels();
    // Made after BuildWindow, since it watches only the combo boxes the window already holds.
    FListEscape = new TListEscape(this);
    ConnectHandlers();
    ConnectMainCommands();

    // Minimum 600 x 340, initial 1024 x 722.
    setMinimumSize(MainMinimumWidth, MainMinimumHeight);
    resize(1024, 722);

    StayOnTop = false;
    SettingsPanelCollapsed = false;
    Batch.ConversionRunning = false;
    ClearTagRec(TagClipboard);
    TagClipboardFilled = false;
    Closing = false;
    ShortcutFileName = QStringLiteral("Kelvara.lnk");

    // An empty AppDir means the real program, whose folders are resolved from the install; a given
    // folder is used as it is, without that step.
    FAppDir = AppDir.isEmpty() ? ProgramDir() : AppDir;
    InitAppParams(AppParams, FAppDir);
    if (AppDir.isEmpty()) // the real program: an installed copy keeps its settings elsewhere
        ApplyProgramFolders(AppParams, ResolveProgramFolders(FAppDir));
    GetFFmpegExe(AppParams);
    GetFFplayExe(AppParams);
    GetFFprobeExe(AppParams);
    GetMediaInfoDll(AppParams);
    AppParams.StyleName = QStringLiteral("Windows");

    // English texts first, so a language file loaded later overlays them and any key it lacks
    // keeps its English text.
    AppStrings.SetEN();
    // Needs the grid, which BuildWindow has created.
    FGridIcons = std::make_unique<TFileGridIcons>(*FGrid);
    AppParams.BatPreview = GetBatPreviewFileName();
    ToolOutput.clear();

    setWindowTitle(AppTitleText());
    QApplication::setApplicationName(QStringLiteral("Kelvara"));

    CheckIniFile();
    InitLang();
    LoadListFiles();
    PrepareSkins();
    PrepareControls();
    PrepareImageList_Dark();
    SetDefaultParams();

    UpdateInitialFolders(FAppDir);
    CreateVisualStyles();
    if (!QDir(AppParams.ProfilesDir).exists())
        QDir().mkpath(AppParams.ProfilesDir); // a failure is of no consequence here
    // The last profile is loaded before the settings INI is read, and the command line comes after
    // both.
    if (QFileInfo::exists(AppParams.LastProfileFile))
        FProfileList->LoadProfileFile(AppParams.LastProfileFile);

    LoadSettingsFromIni();
    SetLang();
    ApplyQtTranslationOfLanguage(); // Qt's own buttons and dialogs speak the same language
    InitControls();
    // The language texts are in place: the list gets its fixed entries and the profiles.
    FProfileList->GetProfiles();
    ApplyStartupStyle();

    // Last, so the command line overrides the settings INI and the last profile.
    FRunParamsWarnings =
        ParseRunParams(Params, AppParams, this, &FRunParamsMissingInputs, &FRunParamsRefused);
    TellUnusedSettingsLines();

}

TFormMain::~TFormMain()
{
    // Does nothing when the shared objects have already been freed.
    FreeSharedObjects();
}

void TFormMain::ConnectHandlers()
{
    // The controls whose change re-applies the enabling rules.
    for (QComboBox *cb :
         {cbTagSettings, static_cast<QComboBox *>(cbOutDirMode),
          static_cast<QComboBox *>(cbOutputFormat), static_cast<QComboBox *>(cbBitrateMode),
          static_cast<QComboBox *>(cbAudioChannels)})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { InitCtrls(); });
    for (QCheckBox *ch : {chTagAutoNumbering, chAudioLowpass, chTimeStart, chTimeEnd})
        connect(ch, &QCheckBox::toggled, this, [this] { InitCtrls(); });
    connect(cbOutDir, &QComboBox::currentTextChanged, this,
            [this] { UpdateOutputPanelRightCaption(); });
    // The track bar reports changes through a callback member rather than a Qt signal.
    tbAudioVolume->OnChange = [this](TQZNxTrackBar6 *) { tbAudioVolumeChange(); };
    connect(actBrowseOutDir, &QAction::triggered, this, [this] { actBrowseOutDirExecute(); });
    connect(btnTagFileName, &QPushButton::clicked, this, [this] { btnTagFileNameClick(); });
    imgTagLibrary->OnClick = [this] { FCommands->OpenLink(TWebLink::TagLibrary); };
    sbtnAudioBitrateInfo->OnClick = [this](QObject *) {
        // Only a regular file is handed to the desktop; anything else is reported.
        if (QFileInfo(AppParams.AudioBitratesFile).isFile()) {
            // Without a program for the file the click would do nothing visible.
            if (!platform::OpenPath(AppParams.AudioBitratesFile))
                FCommands->Warn(
                    FormatLangStr(AppStrings.Main.FileNotOpened, AppParams.AudioBitratesFile),
                    AppStrings.Main.Warning);
        } else
            FCommands->Warn(FormatLangStr(AppStrings.Main.AudioBitratesFileMissing,
                                          AppParams.AudioBitratesFile),
                            AppStrings.Main.Warning);
    };
    connect(actSetDefaultEncoderSettings, &QAction::triggered, this,
            [this] { actSetDefaultEncoderSettingsExecute(); });
    connect(actConvert, &QAction::triggered, this, [this] { actConvertExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actEsc, &QAction::triggered, this, [this] { actEscExecute(); });
    connect(actLoadProfile, &QAction::triggered, this,
            [this] { FProfileList->actLoadProfileExecute(); });
    connect(actSaveProfile, &QAction::triggered, this,
            [this] { FProfileList->actSaveProfileExecute(); });
    connect(actLoadSelectedProfile, &QAction::triggered, this,
            [this] { FProfileList->LoadSelected(); });
    // Started by closeEvent while a tool runs or a nested loop is active; each timeout drops the
    // tool handle and tries the close again.
    connect(tmExit, &QTimer::timeout, this, [this] {
        // Forget the tool (it has been told to quit) and try the close again.
        ToolProcessHandle = nullptr;
        close();
    });

    connect(FGrid, &TFileGrid::initControlsRequested, this, [this] { InitControls(); });
    connect(FGrid, &TFileGrid::updateRowFileInfo, this,
            [this](int row) { ngUpdateRowFileInfo(row); });
    connect(FGrid, &TFileGrid::initialFolderChanged, this,
            [this](const QString &dir) { UpdateInitialFolders(dir); });
    new TFileDropTarget(this, FGrid->Adder()); // files dropped from the desktop
    connect(actAddFiles, &QAction::triggered, this, [this] {
        if (FGrid->Adding())
            return; // the loop pumps events; one list grows at a time
        const QStringList files = ShowAddFilesDialog(
            this, AppParams.LastDir,
            DialogFilter(TDialogFilter::Open, AppStrings.Main, AppParams.AcceptAllMediaFiles));
        // An empty list means the dialog was cancelled.
        if (!files.isEmpty())
            FGrid->Adder().AddFiles(files);
    });
    connect(actAddFolder, &QAction::triggered, this, [this] {
        if (FGrid->Adding())
            return; // the loop pumps events; one list grows at a time
        const QString folder = ShowAddFolderDialog(this, AppParams.LastDir);
        if (!folder.isEmpty())
            FGrid->Adder().AddFolder(folder);
    });
    connect(actLoadFileList, &QAction::triggered, this, [this] {
        if (FGrid->Adding())
            return; // the loop pumps events; one list grows at a time
        const QString list = ShowFileListDialog(this, AppParams.LastDir);
        if (!list.isEmpty())
            FGrid->Adder().LoadFileList(list);
    });
}

TControlsState TFormMain::GetControlsState() const
{
    TControlsState st;
    FGrid->GetGridInfo(st.Grid);
    // No current row gives -1, which IsValidRowIndex rejects.
    st.ValidRowSelected = FGrid->IsValidRowIndex(SelectedRow());
    st.AddingFiles = FGrid->Adding();
    st.OutDirMode = cbOutDirMode->currentIndex();
    st.OutputFormat = cbOutputFormat->currentIndex();
    st.BitrateMode = cbBitrateMode->currentIndex();
    st.AudioChannels = cbAudioChannels->currentIndex();
    st.Lowpass = chAudioLowpass->isChecked();
    st.TimeStart = chTimeStart->isChecked();
    st.TimeEnd = chTimeEnd->isChecked();
    st.TagSettings = cbTagSettings->currentIndex();
    st.TagAutoNumbering = chTagAutoNumbering->isChecked();
    st.TagClipboardFilled = TagClipboardFilled;
    st.ConversionRunning = Batch.ConversionRunning;
    st.MainWindowVisible = isVisible();
    return st;
}

void TFormMain::InitControls()
{
    // Held for the whole method, so signals raised by the changes below do not run the rules again
    // through InitCtrls.
    const TUpdatingControls updating;
    const TMainModuleStrings &s = AppStrings.Main;
    // The selected row's file stays named; a batch's caption is the progress window's.
    if (!Batch.ConversionRunning) {
        const int row = SelectedRow();
        setWindowTitle(FGrid->IsValidRowIndex(row) ? RowInfoCaption(FGrid->GetNgFullFileName(row))
                                                   : AppTitleText());
    }
    // The rules see one snapshot, taken before any control is changed here.
    const TControlsEnabled e = InitControlsRules(GetControlsState());

    actSaveFileList->setEnabled(e.actSaveFileList);
    actClearFileList->setEnabled(e.actClearFileList);
    actInvertSelection->setEnabled(e.actInvertSelection);
    actShowHideFileInfo->setEnabled(e.actShowHideFileInfo);
    actPlay->setEnabled(e.actPlay);
    actUncheckSelected->setEnabled(e.actUncheckSelected);
    actCheckSelected->setEnabled(e.actCheckSelected);
    actCheckAll->setEnabled(e.actCheckAll);
    actUncheckAll->setEnabled(e.actUncheckAll);
    actSaveBAT->setEnabled(e.actSaveBAT);
    actConvert->setEnabled(e.actConvert);
    actRemoveChecked->setEnabled(e.actRemoveChecked);
    actExploreDirectory->setEnabled(e.actExploreDirectory);

    // Without a row the item is off, and names no folder: not an empty pair of quotes.
    SetActionCaption(actExploreDirectory,
                     e.actExploreDirectory ? FormatLangStr(s.actExploreDirectory,
                                                           FGrid->GetNgDirectory(SelectedRow()))
                                           : s.actExploreDirectoryNone,
                     true);
    SetActionCaption(actConvert, s.actConvert, true);
    SetActionCaption(actShowHideMainWindow,
                     e.ShowMinimizeToTray ? s.actMinimizeToTray : s.actShowMainWindow, true);

    for (QAction *a : {actBrowseOutDir, actEditOutputDirList})
        a->setEnabled(e.OutDirCustom);
    cbOutDir->setEnabled(e.OutDirCustom);

    cbAudioTrackNo->setEnabled(e.cbAudioTrackNo);
    cbAudioBitrate->setEnabled(e.cbAudioBitrate);
    lblAudioBitrateUnit->setEnabled(e.cbAudioBitrate);
    cbBitrateMode->setEnabled(e.cbBitrateMode);
    cbAudioAlgoQuality->setEnabled(e.cbAudioAlgoQuality);
    chAudioLowpass->setEnabled(e.chAudioLowpass);
    cbPresets->setEnabled(e.cbPresets);
    cbAudioSampling->setEnabled(e.cbAudioSampling);
    lblAudioSamplingUnit->setEnabled(e.cbAudioSampling);
    cbAudioChannels->setEnabled(e.cbAudioChannels);
    tbAudioVolume->setEnabled(e.tbAudioVolume);
    lblAudioVolumeInfo->setEnabled(e.tbAudioVolume);
    lblAudioVolume->setEnabled(e.tbAudioVolume);
    cbAudioStereoMode->setEnabled(e.cbAudioStereoMode);
    spedAudioLowpass->setEnabled(e.spedAudioLowpass);
    lblAudioLowpassUnit->setEnabled(e.spedAudioLowpass);

    // The two check boxes stay enabled; only the time fields follow them.
    chTimeStart->setEnabled(true);
    chTimeEnd->setEnabled(true);
    for (QWidget *c : std::initializer_list<QWidget *>{
             spedTimeStartH, spedTimeStartM, spedTimeStartS, spedTimeStartMs, lblTimeStartH,
             lblTimeStartM, lblTimeStartS, lblTimeStartMs})
        c->setEnabled(e.TimeStartFields);
    for (QWidget *c :
         std::initializer_list<QWidget *>{spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs,
                                          lblTimeEndH, lblTimeEndM, lblTimeEndS, lblTimeEndMs})
        c->setEnabled(e.TimeEndFields);

    cbTagSettings->setEnabled(e.cbTagSettings);
    for (QWidget *c : std::initializer_list<QWidget *>{
             edTagArtist, edTagAlbum, edTagTitle, cbTagYear, btnTagFileName, chTagAutoNumbering,
             lblTagTrackSep, cbTagGenres, chTagAddEncoderInfo, meTagComment, lblMP3TagsToWrite,
             cbMP3TagsToWrite})
        c->setEnabled(e.TagFields);
    actTagCopy->setEnabled(e.TagFields);
    actTagClear->setEnabled(e.TagFields);
    edTagTrackNo->setEnabled(e.edTagTrackNo);
    edTagTrackNo2->setEnabled(e.edTagTrackNo);
    actTagPaste->setEnabled(e.actTagPaste);
    fpTag->setVisible(e.fpTagVisible);

    tbAudioVolume->update();
    // For example "Tag - " followed by the selected tag setting.
    fpTag->SetCaption(s.cpTag + QStringLiteral(" - ") + cbTagSettings->currentText());
    UpdateOutputPanelRightCaption();
    UpdateAudioPanelRightCaption();

    // Enabled here unconditionally; ApplyActionPolicy below may turn them off again during a batch
    // or while files are being added.
    for (QAction *a : {actAddFiles, actAddFolder, actLoadFileList})
        a->setEnabled(true);
    // Last: a batch's lock and the adding loops' rule hold whoever runs this.
    ApplyActionPolicy(*this, {Batch.ConversionRunning, e.AddingFiles});
}

void TFormMain::InitCtrls()
{
    // While UpdatingControls is set, a change signal does not start a second pass.
    if (!UpdatingControls)
        InitControls();
}

int TFormMain::SelectedRow() const
{
    // -1 when the grid has no current index.
    return ng->currentIndex().isValid() ? ng->currentIndex().row() : -1;
}

void TFormMain::UpdateCbAudioTrackNo()
{
    if (!FGrid->IsValidRowIndex(SelectedRow()))
        return;
    const TUpdatingControls updating;
    // The index is read before the list is cleared; it is kept when the new list still has it,
    // otherwise item 0 is taken: a remembered 2 on a two-item list becomes 0.
    const int remembered = cbAudioTrackNo->currentIndex();
    TVideoFileInfo info;
    AnalyzeWithFFmpeg(FGrid->GetNgFullFileName(SelectedRow()), GetFFmpegExe(AppParams), info);
    const QStringList items = AudioTrackItems(info, AppStrings.Main);
    cbAudioTrackNo->clear();
    cbAudioTrackNo->addItems(items);
    cbAudioTrackNo->setCurrentIndex(remembered >= 0 && remembered < items.size() ? remembered : 0);
}

void TFormMain::ngUpdateRowFileInfo(int ARow)
{
    if (!FGrid->IsValidRowIndex(ARow))
        return;
    setWindowTitle(RowInfoCaption(FGrid->GetNgFullFileName(ARow)));
    UpdateCbAudioTrackNo();
    // The command line window is refreshed only while it is shown.
    if (FFormCmdLine && FFormCmdLine->isVisible())
        actShowCmdLineExecute(false);
    RowRefreshActions(ARow);
    RefreshFileInfo(*this, ARow);
}

void TFormMain::UpdateInitialFolders(const QString &Dir)
{
    AppParams.LastDir = Dir;
}

void TFormMain::UpdateOutputPanelRightCaption()
{
    fpOutput->SetRightCaption(OutputPanelRightCaption(
        cbOutDirMode->currentIndex(), cbOutDirMode->currentText(), cbOutDir->currentText()));
}

void TFormMain::UpdateAudioPanelRightCaption()
{
    fpAudio->SetRightCaption(cbOutputFormat->currentText());
}

void TFormMain::fpOutputChange()
{
    // The column's inner layout is activated at once, and the edit's selection is dropped so the
    // folder text does not stay highlighted.
    if (auto *column = qobject_cast<QScrollArea *>(FSettingsColumn); column && column->widget())
        column->widget()->layout()->activate();
    if (cbOutDir->lineEdit())
        cbOutDir->lineEdit()->deselect();
}

void TFormMain::tbAudioVolumeChange()
{
    lblAudioVolume->setText(VolumeLabelText(tbAudioVolume->Position()));
    lblAudioVolume->update();
}

void TFormMain::actBrowseOutDirExecute()
{
    const QString current = cbOutDir->currentText();
    // The dialog starts in the typed folder when it exists, otherwise in the program folder.
    const QString start = DirExists(current) ? current : FAppDir;
    const QString dir = BrowseForFolder(QString(), start, nullptr);
    if (!dir.isEmpty())
        cbOutDir->setEditText(dir);
}

void TFormMain::btnTagFileNameClick()
{
    // The title becomes the literal token, in place of any title typed.
    edTagTitle->setText(QStringLiteral("<FILE_NAME>"));
}

// --- Actions --------------------------------------------------------------------------------

void TFormMain::actSetDefaultEncoderSettingsExecute()
{
    SetDefaultParams();
    // Item 1 is the defaults entry, as ProfileNewList lays the list out.
    if (cbProfileNew->count() > 1)
        cbProfileNew->setCurrentIndex(1);
    InitControls();
}

void TFormMain::actConvertExecute()
{
    if (Batch.ConversionRunning || FGrid->Adding())
        return; // never a second batch inside the first, nor one over a list still growing
    // The progress and error windows are made on the first batch.
    if (!FFormProgress)
        CreateSecondaryForms();
    const TMainSettings settings = GetMainSettings();
    const TBatchWindows windows{*this, *FFormProgress, *FFormErrors, *this, &FEventPump};
    TBatch batch(FGrid->Model(), settings, windows);
    // The batch's end and the global Batch.ErrorCount together give the exit status below.
    const TBatchEnd end = batch.actConvertExecute();
    // Scripts rely on the exit status: every checked file converted, or not.
    FAutoRunFailed =
        !((end == TBatchEnd::Completed || end == TBatchEnd::NoRows) && Batch.ErrorCount == 0);
    // FCloseDuringBatch was set by closeEvent while the batch ran.
    if (FCloseDuringBatch && !FClosed) {
        // Closed while the batch ran: the program ends now, without saving.
        FClosed = true;
        CloseAllSecondaryForms();
        FTray->Hide();
        hide();
        QCoreApplication::quit();
    }
}

bool TFormMain::WindowsSeen() const
{
    return PlatformShowsWindows(QGuiApplication::platformName());
}

int TFormMain::MessageBox(const QString &Text, const QString &Caption, unsigned Flags)
{
    // Parented to FrontWindow rather than to this window.
    return MsgBox(Text, Caption, FrontWindow(), Flags);
}

void TFormMain::ClosePreview()
{
    // Only the player: an analysis pumping events under a batch start or Play must run to its
    // end, or its file would enter the grid with a cut-off report.
    if (!ToolProcessHandle || !ToolIsPlayer)
        return;
    // The player is sent "q" first, then stopped.
    WriteToChildStdin(QStringLiteral("q"));
    TerminateTool(0);
}

// The toolbar, the grid, the panels and every action, as one switch for the batch.
void TFormMain::SetAllEnabled(bool enabled)
{
    tbMain->setEnabled(enabled);
    ng->setEnabled(enabled);
    for (QWidget *panel :
         std::initializer_list<QWidget *>{fpOutput, fpProfile, fpAudio, fpAdditional, fpTag})
        panel->setEnabled(enabled);
    SetAllMainActions(*this, enabled);
}

void TFormMain::DisableAll()
{
    SetAllEnabled(false);
}

void TFormMain::EnableAll()
{
    SetAllEnabled(true);
    // actEsc is enabled only when FEscExit is set, whatever the blanket switch did.
    actEsc->setEnabled(FEscExit);
    // Run after the blanket enabling, so the finer rules switch off again what must stay off.
    InitControls();
}

// --- The command line -----------------------------------------------------------------------

void TFormMain::SetDefaultEncoderSettings()
{
    // The command line takes the same path as the menu action, profile list selection included.
    actSetDefaultEncoderSettingsExecute();
}

QVector<TProfileFallback> TFormMain::LoadProfile(const QString &FileName)
{
    QVector<TProfileFallback> fallbacks;
    // LoadProfileFile fills the list of fallbacks it had to use.
    FProfileList->LoadProfileFile(FileName, &fallbacks);
    return fallbacks;
}

void TFormMain::ApplyProfileSettings(const TMainSettings &Settings)
{
    SetMainSettings(Settings);
    InitControls();
    tbAudioVolume->update();
}

void TFormMain::ShowProfileMessage(const QString &Text)
{
    WarnBox(Text, AppTitleText(), this);
}

void TFormMain::SetSettingsPanelCollapsed(bool Collapsed)
{
    FColumn->SetCollapsed(Collapsed);
}

QStringList TFormMain::LoadFileList(const QString &FileName)
{
    QStringList rejected;
    FGrid->Adder().LoadFileList(FileName, &rejected);
    return rejected;
}

QString TFormMain::AddToList(const QString &FileName)
{
    return AddResultText(FGrid->Adder().AddInput(FileName, true), FileName);
}

QStringList TFormMain::AddFiles(const QStringList &FileNames)
{
    const QVector<TAddResult> results = FGrid->Adder().AddInputs(FileNames);
    QStringList why;
    for (qsizetype i = 0; i < FileNames.size(); ++i)
        why << AddResultText(results.value(i, TAddResult::Closing), FileNames[i]);
    return why;
}

int TFormMain::FilesGivenToConvert() const
{
    // Files the adder has not reached yet, plus every active row: 3 pending and 4 active rows out
    // of 5 give 7.
    int files = FGrid->Adder().NotReached();
    const TFileGridModel &rows = FGrid->Model();
    for (int i = 0; i < rows.RowCount(); ++i)
        files += rows.Row(i).Active ? 1 : 0;
    return files;
}

// --- Closing --------------------------------------------------------------------------------

void TFormMain::closeEvent(QCloseEvent *Event)
{
    // The second pass after the program has already closed: accepted without any further work.
    if (FClosed) {
        Event->accept();
        return;
    }
    if (Batch.ConversionRunning) {
        // The batch goes on; the program ends when it is over, without saving.
        FCloseDuringBatch = true;
        Event->ignore();
        return;
    }
    const bool mayCloseNow = RequestClose(); // sets Closing: searches and adding loops stop
    if (ToolProcessHandle) {
        // Whatever tool runs is told to quit and stopped.
        WriteToChildStdin(QStringLiteral("q"));
        TerminateTool(0);
        // The timer's handler forgets the tool and calls close again.
        tmExit->start();
        Event->ignore();
        return;
    }
    if (!mayCloseNow) {
        // Called from inside a tool run or an adding loop: the code below that still uses
        // the shared objects, so the close waits until the event loop has the control again.
        tmExit->start();
        Event->ignore();
        return;
    }
    // The close goes through now, so no retry is left pending.
    tmExit->stop();

    // After the automatic close nothing is written: the run must leave the settings alone.
    const bool save = SaveSettingsOnClose(AppParams.RunParams);
    if (save) {
        SaveSettingsToIni();
        SaveListFiles();
        spMain->SaveState();
    }
    // The preview file is removed whether or not the settings are saved.
    if (!AppParams.BatPreview.isEmpty() && QFileInfo::exists(AppParams.BatPreview))
        QFile::remove(AppParams.BatPreview);
    if (save)
        FProfileList->SaveLastSession(); // a failure is of no consequence
    CloseAllSecondaryForms();
    FTray->Hide();
    hide();

    // Set before quitting, so any later close is accepted at once.
    FClosed = true;
    Event->accept();
    // Quitting is explicit: no other window keeps the program alive.
    QCoreApplication::quit();
}

void TFormMain::FreeSharedObjects()
{
    // Guarded, so the destructor and any earlier caller free these objects only once.
    if (FSharedFreed)
        return;
    FSharedFreed = true;
    ConsoleLineHandler = nullptr;
    SetErrorLogView(nullptr);
    ToolOutput.clear();
    // Any item pointer taken from the language list no longer points to a live item after this.
    LangIniList.reset();
    // The Qt translation goes back to the C locale.
    ApplyQtTranslation(QLocale::c());
}

} // namespace kelvara
