#pragma once
// The main window: the file grid, the settings column (Output, Profile, Audio, Additional
// settings) and the Metadata panel. Its constructor builds the running program in a fixed
// order; its close handler saves and stops tools; the automatic run of the command line goes
// through actConvertExecute before the event loop starts.
#include "components/ComboBox.h"
#include "components/FlipPanel.h"
#include "components/Memo.h"
#include "components/PngButton.h"
#include "components/SpeedButton.h"
#include "components/TrackBar.h"
#include "engine/batch/Batch.h"
#include "engine/CloseGuard.h"
#include "engine/tools/Progress.h"
#include "engine/settings/RunParams.h"
#include "engine/Settings.h"
#include "engine/settings/SettingsIni.h"
#include "engine/Types.h"
#include "ui/LangIniList.h"
#include "ui/MainCommands.h"
#include "ui/MainControls.h"
#include "ui/ProfileList.h"
#include "ui/SkinResources.h"

#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kelvara
{

class IFileRows;
class TFileGrid;
class TFileGridIcons;
class TListEscape;
class TQZAdvSplitter;
class TQzpBasicPanel;
class TQzpPanel;
class TQzpSimplePanel;
class TFormAbout;
class TFormCheckUpdate;
class TFormCmdLine;
class TFormErrors;
class TFormFileInfo;
class TFormListFileEdit;
class TFormOptions;
class TFormProgress;
class TSeparatorLine;
class TSettingsColumn;
class TTagLibraryPicture;
class TFormToolsInfo;
class TMainImageLists;
class TSharedIniScope;
class TVisualStyles;

// --- Globals of the main module -------------------------------------------------------------

// Set while code fills controls; change handlers that test it do nothing.
extern bool UpdatingControls;
extern bool StayOnTop;
extern bool SettingsPanelCollapsed;
// No usable settings INI was found at start-up.
extern bool FirstRun;
extern QString ShortcutFileName;

// Sets UpdatingControls for its lifetime and restores the previous value, also on a failure.
class TUpdatingControls
{
  public:
    TUpdatingControls() : FPrevious(UpdatingControls) { UpdatingControls = true; }
    ~TUpdatingControls() { UpdatingControls = FPrevious; }
    TUpdatingControls(const TUpdatingControls &) = delete;
    TUpdatingControls &operator=(const TUpdatingControls &) = delete;

  private:
    bool FPrevious;
};

class TFormMain : public QMainWindow,
                  public TRunParamsTarget,
                  public IBatchHost,
                  public IBatchMessages,
                  public TProfileHost,
                  public IMainCommandsHost
{
    Q_OBJECT

  public:
    // Builds the running system (FormCreate). AppDir: the program folder (empty: the
    // executable's); Params: the command-line parameters without the program name.
    explicit TFormMain(const QString &AppDir = QString(), const QStringList &Params = {},
                       QWidget *Parent = nullptr);
    ~TFormMain() override;

    // The secondary windows, created after the main window in the program's order
    // (MainSecondaryForms.cpp).
    void CreateSecondaryForms();

    // --- Start-up and controls
    void CheckIniFile();
    void PrepareControls();
    void SetDefaultParams();
    void InitControls() override;
    void UpdateCbAudioTrackNo();
    void UpdateInitialFolders(const QString &Dir);
    void UpdateOutputPanelRightCaption();
    void UpdateAudioPanelRightCaption();
    void LoadListFiles();
    void SaveListFiles();

    // --- Language
    // Builds the list of language files and loads the start-up language: the one the settings
    // file names, or on a first start the one of Locale (the user's messages locale).
    void InitLang(const QLocale &Locale = MessagesLocale());
    void PrepareLangIniList();
    // Puts every text of the window from the string table onto its controls.
    void SetLang();
    // The label bound to a settings control, which SetLang words (null when it has none).
    QLabel *BoundLabel(const QWidget *Control) const;
    static void LoadComboList(QComboBox *cb, const QVector<TListFileRec> &Arr);

    // The controls as the engine reads them, and back onto the controls.
    TMainSettings GetMainSettings() const;
    void SetMainSettings(const TMainSettings &Settings);
    TControlsState GetControlsState() const;
    // The grid's rows and the grid.
    const IFileRows *Rows() const { return FRows; }
    TFileGrid *Grid() const { return FGrid; }
    // The grid's image list and the chapter rows' icon.
    const TFileGridIcons &GridIcons() const { return *FGridIcons; }
    // The grid's current row, -1 when there is none.
    int SelectedRow() const override;

    // --- Actions belonging to the life cycle
    void actSetDefaultEncoderSettingsExecute();
    void actConvertExecute();
    void ClosePreview() override;
    void CloseAllSecondaryForms();
    void DisableAll() override;
    void EnableAll() override;
    void SetAllEnabled(bool enabled);

    // IBatchHost, IBatchMessages
    void CloseMainWindow() override { close(); }
    void HideMainWindow() override { hide(); }
    bool MainWindowMinimized() const override { return isMinimized(); }
    void RestoreMainWindow() override { showNormal(); }
    void MinimizeMainWindow() override { showMinimized(); }
    bool WindowsSeen() const override;
    // Owned by the window in front: the progress window while it is shown, else this one.
    int MessageBox(const QString &Text, const QString &Caption, unsigned Flags) override;
    QWidget *FrontWindow();

    // --- The command line
    // What ParseRunParams warned about (for standard error).
    const QStringList &RunParamsWarnings() const { return FRunParamsWarnings; }
    // After an automatic run: 0 when every checked file converted, 1 otherwise.
    int AutoRunExitStatus() const { return FAutoRunFailed ? 1 : 0; }

    // The close handler took its save path: the program ends.
    bool IsClosed() const { return FClosed; }
    // Frees the objects the running program shares; run after the event loop has returned.
    void FreeSharedObjects();

    // TRunParamsTarget and TProfileHost
    void SetDefaultEncoderSettings() override;
    QVector<TProfileFallback> LoadProfile(const QString &FileName) override;
    QStringList LoadFileList(const QString &FileName) override;
    QString AddToList(const QString &FileName) override;
    QStringList AddFiles(const QStringList &FileNames) override;
    // Input files of an automatic run that named nothing (they make the run fail).
    int RunParamsMissingInputs() const { return FRunParamsMissingInputs; }
    // The files a run stopped before its batch was given: the checked rows and the names the
    // adding did not come to.
    int FilesGivenToConvert() const;
    // An unattended command line asked for a profile or encoder that cannot be used: the run
    // converts nothing.
    bool RunParamsRefused() const { return FRunParamsRefused; }

    // TProfileHost
    TMainSettings ProfileSettings() const override { return GetMainSettings(); }
    void ApplyProfileSettings(const TMainSettings &Settings) override;
    void ShowProfileMessage(const QString &Text) override;
    TProfileList *ProfileList() const { return FProfileList; }

    // Collapses or shows the settings column (its entries then get their other height).
    void SetSettingsPanelCollapsed(bool Collapsed);

    // --- Visual styles (MainStyles.cpp)
    // Switches to a listed style (name compared ignoring case) and recolours every window
    // that exists; false, and nothing changes, for a name the styles list does not hold.
    // AppParams.StyleName and DarkStyle follow.
    bool ApplyStyle(const QString &StyleName);
    // SetStyleColors of every window that exists, in the program's order.
    void SetAllStyleColors();
    // The main window's colours, skin, icons and buttons for a style; every caller passes
    // AppParams.StyleName.
    void SetStyleColors(const QString &StyleName);
    // Registers the ten built-in toolbar skins and selects "main".
    void PrepareSkins();
    // The dark-style copies of the light images (after the light list is filled).
    void PrepareImageList_Dark();
    // The styles folder's styles; null before the start-up created it.
    TVisualStyles *VisualStyles() const;
    // The window's image lists; bind actions here, not with setIcon, so they follow the style.
    TMainImageLists &ImageLists();

    // --- Controls, named as the design names them
    QToolBar *tbMain = nullptr;
    QToolBar *tbNav = nullptr; // the settings column's toolbar
    QTableView *ng = nullptr;
    // The file area (pnMain, holding the grid) and the settings column (pnNav), split by spMain.
    TQzpPanel *pnMain = nullptr;
    TQZAdvSplitter *spMain = nullptr;
    TQzpBasicPanel *pnNav = nullptr;
    TQzpSimplePanel *pnAudioTrack = nullptr, *pnAudioVolume = nullptr;
    // fpTemplate is the hidden template panel.
    TQZNxFlipPanel *fpOutput = nullptr, *fpProfile = nullptr, *fpAudio = nullptr,
                   *fpAdditional = nullptr, *fpTag = nullptr, *fpTemplate = nullptr;

    TQzpComboBox *cbOutDirMode = nullptr, *cbOutputExists = nullptr;
    QComboBox *cbOutDir = nullptr;
    TQzpPngButton *btnBrowseOutDir = nullptr, *btnEditOutputDirList = nullptr;
    QCheckBox *chKeepDates = nullptr;
    QComboBox *cbProfileNew = nullptr;

    TQzpComboBox *cbOutputFormat = nullptr, *cbBitrateMode = nullptr, *cbAudioBitrate = nullptr,
                 *cbPresets = nullptr, *cbAudioSampling = nullptr, *cbAudioChannels = nullptr,
                 *cbAudioStereoMode = nullptr, *cbAudioAlgoQuality = nullptr,
                 *cbAudioTrackNo = nullptr;
    QLabel *lblAudioBitrateUnit = nullptr, *lblAudioSamplingUnit = nullptr,
           *lblAudioLowpassUnit = nullptr, *lblAudioVolumeInfo = nullptr, *lblAudioVolume = nullptr;
    TQzpBasicSpeedButton *sbtnAudioBitrateInfo = nullptr;
    QCheckBox *chAudioLowpass = nullptr;
    QSpinBox *spedAudioLowpass = nullptr;
    TQZNxTrackBar6 *tbAudioVolume = nullptr;

    QGroupBox *gbTimeRange = nullptr;
    QCheckBox *chTimeStart = nullptr, *chTimeEnd = nullptr;
    QSpinBox *spedTimeStartH = nullptr, *spedTimeStartM = nullptr, *spedTimeStartS = nullptr,
             *spedTimeStartMs = nullptr;
    QSpinBox *spedTimeEndH = nullptr, *spedTimeEndM = nullptr, *spedTimeEndS = nullptr,
             *spedTimeEndMs = nullptr;
    QLabel *lblTimeStartH = nullptr, *lblTimeStartM = nullptr, *lblTimeStartS = nullptr,
           *lblTimeStartMs = nullptr;
    QLabel *lblTimeEndH = nullptr, *lblTimeEndM = nullptr, *lblTimeEndS = nullptr,
           *lblTimeEndMs = nullptr;
    TQzpComboBox *cbAfterConversion = nullptr;

    QComboBox *cbTagSettings = nullptr, *cbMP3TagsToWrite = nullptr;
    TQzpComboBox *cbTagYear = nullptr, *cbTagGenres = nullptr;
    QLabel *lblTagSettings = nullptr, *lblMP3TagsToWrite = nullptr, *lblTagTrackSep = nullptr;
    QLineEdit *edTagArtist = nullptr, *edTagAlbum = nullptr, *edTagTitle = nullptr,
              *edTagTrackNo = nullptr, *edTagTrackNo2 = nullptr;
    TQzpPngButton *btnTagFileName = nullptr, *btnTagCopy = nullptr, *btnTagPaste = nullptr,
                  *btnTagClear = nullptr;
    // Hidden: the designed look the window's PNG buttons copy.
    TQzpPngButton *btnT = nullptr;
    QCheckBox *chTagAutoNumbering = nullptr, *chTagAddEncoderInfo = nullptr;
    TQzpMemo *meTagComment = nullptr;
    // The tag library's picture, right of the tag buttons.
    TTagLibraryPicture *imgTagLibrary = nullptr;
    // The lines at the foot of the five panels, shown under the Windows look.
    TSeparatorLine *shLine_Output = nullptr, *shLine_Profile = nullptr, *shLine_Audio = nullptr,
                   *shLine_Additional = nullptr, *shLine_Metadata = nullptr;

    QToolButton *btnConvert = nullptr, *btnRemove = nullptr, *btnFileInfo = nullptr;

    QAction *actConvert = nullptr, *actSaveBAT = nullptr, *actAddFiles = nullptr,
            *actAddFolder = nullptr, *actLoadFileList = nullptr, *actSaveFileList = nullptr,
            *actClearFileList = nullptr, *actInvertSelection = nullptr,
            *actShowHideFileInfo = nullptr, *actPlay = nullptr, *actUncheckSelected = nullptr,
            *actCheckSelected = nullptr, *actCheckAll = nullptr, *actUncheckAll = nullptr,
            *actRemoveChecked = nullptr, *actExploreDirectory = nullptr,
            *actShowHideMainWindow = nullptr, *actBrowseOutDir = nullptr,
            *actEditOutputDirList = nullptr, *actTagCopy = nullptr, *actTagPaste = nullptr,
            *actTagClear = nullptr, *actSetDefaultEncoderSettings = nullptr, *actExit = nullptr,
            *actLoadProfile = nullptr, *actSaveProfile = nullptr, *actLoadSelectedProfile = nullptr,
            *actEsc = nullptr;
    QToolButton *btnLoadSelectedProfile = nullptr;

    // Actions, menus and buttons of the menu bar, the tray and the settings column that the
    // window does not have yet; the language method words each one once it exists.
    QAction *actShowCmdLine = nullptr, *actMinimizeToTray = nullptr, *actGoToHomePage = nullptr,
            *actAbout = nullptr, *actShowOptions = nullptr, *actExploreOutDir = nullptr,
            *actShowHideFormErrors = nullptr, *actShowProgressWindow = nullptr,
            *actCheckUpdate = nullptr, *actStayOnTop = nullptr, *actToolsInfo = nullptr,
            *actPanelsExpand = nullptr, *actPanelsCollapse = nullptr, *actHelp = nullptr,
            *actPanels_ShowOutput = nullptr, *actPanels_ShowProfile = nullptr,
            *actPanels_ShowAudio = nullptr, *actPanels_ShowAdditional = nullptr,
            *actGoToDonation = nullptr, *actGoToFacebook = nullptr, *actGoToTwitter = nullptr,
            *actShowHideSettingsPanel = nullptr;
    QToolButton *btnAdd = nullptr, *btnAddFolder = nullptr, *btnOptions = nullptr,
                *btnHomePage = nullptr, *btnFacebook = nullptr, *btnStayOnTop = nullptr;
    // The grid's context menu and the tray's menu.
    QMenu *popNg = nullptr, *popTi = nullptr;
    QMenu *mnuFile = nullptr, *mnuFileList = nullptr, *mnuEncoder = nullptr, *mnuHelp = nullptr,
          *mnuColumnsMenu = nullptr, *popColumnsSubmenu = nullptr;
    QToolButton *spbtnExpander = nullptr;

    QTimer *tmExit = nullptr;

    // The secondary windows (nullptr until CreateSecondaryForms).
    TFormProgress *FormProgress() const { return FFormProgress.get(); }
    TFormErrors *FormErrors() const { return FFormErrors.get(); }
    // The secondary windows that exist, in the order of the stay-on-top step.
    QList<QWidget *> SecondaryForms() const;

    // --- The window's own commands (MainCommands.cpp)
    TMainCommands &Commands() { return *FCommands; }
    TSettingsColumn *SettingsColumn() const { return FColumn; }
    // Replaces the tray icon (tests give a fake); it gets the icon, hint, menu and click.
    void SetTrayIcon(std::unique_ptr<ITrayIcon> Tray);
    // Plays the selected row (row 0 when none is selected) with the player.
    void PlaySelectedRow();
    // The row refresh's steps for Play and the folder action (within the batch's lock).
    void RowRefreshActions(int Row);
    // Shows or hides the web links' actions by their addresses.
    void UpdateWebLinkActions();
    // Esc: closes the window, never during a batch, whoever enabled the action.
    void actEscExecute();

    // IMainCommandsHost
    QWidget *DialogParent() override { return this; }
    int RowCount() const override;
    QString RowFileName(int Row) const override;
    QString RowDirectory(int Row) const override;
    void RunConvert() override { actConvertExecute(); }
    bool MainVisible() const override { return isVisible(); }
    void SetMainVisible(bool Visible) override;
    void MinimizeMain() override { showMinimized(); }
    bool MainOnScreen() const override;
    void HideTrayOnceOnScreen() override;
    void HideTrayCompanions() override;
    void ShowProgressWindow() override;
    ITrayIcon &Tray() override { return *FTray; }
    TFormFileInfo *FormFileInfo() const { return FFormFileInfo.get(); }
    TFormToolsInfo *FormToolsInfo() const { return FFormToolsInfo.get(); }
    // The selected row's refresh, after the selection has rested.
    void ngUpdateRowFileInfo(int ARow);
    TFormCmdLine *FormCmdLine() const { return FFormCmdLine.get(); }
    TFormAbout *FormAbout() const { return FFormAbout.get(); }
    TFormCheckUpdate *FormCheckUpdate() const { return FFormCheckUpdate.get(); }

    // The command-line window: from the action it toggles the window, from the grid's refresh
    // it fills a visible window. Nothing happens while a batch runs, which reads the same
    // encoding records.
    void actShowCmdLineExecute(bool byAction);
    // The About window in the style's colours, shown over this window.
    void actAboutExecute();
    // The update window, cleared; its check starts by itself a second later.
    void actCheckUpdateExecute();
    TFormListFileEdit *FormListFileEdit() const { return FFormListFileEdit.get(); }
    TFormOptions *FormOptions() const { return FFormOptions.get(); }
    // Edits the output-folder history in its window; OK takes the edited list.
    void actEditOutputDirListExecute();

  protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override; // the window's exposure
    void changeEvent(QEvent *Event) override; // raised or restored: the progress window too

  private:
    void ConnectMainCommands();
    void BuildWindow();
    QWidget *BuildOutputPanel();
    QWidget *BuildProfilePanel();
    QWidget *BuildAudioPanel();
    QWidget *BuildAdditionalPanel();
    QWidget *BuildTagPanel();
    void ConnectHandlers();
    // A label for Control, kept so that SetLang can word it.
    QLabel *NewBoundLabel(QWidget *Control, QWidget *Parent);
    void InitCtrls();
    void tbAudioVolumeChange();
    void fpOutputChange();
    // The room the tag panel's bound labels need, after their captions changed.
    void FitTagLabelRoom();
    void actBrowseOutDirExecute();
    void btnTagFileNameClick();

  public:
    // The settings INI works on records (its own unit); these copy the records from and onto
    // the window.
    TSettingsWindowState GetWindowState() const;
    void SetWindowState(const TSettingsWindowState &State);
    void LoadSettingsFromIni();
    // A failed save is shown and leaves the old file whole.
    bool SaveSettingsToIni();
    // A settings file with lines that could not be read: the user is told (a box, or standard
    // error in an automatic run) that a copy is kept before it is replaced.
    void TellUnusedSettingsLines();

  private:
    // Pumps events for the progress window, counted, so a close inside a run is deferred.
    class TCountedEventPump : public IEventPump
    {
      public:
        void ProcessEvents() override { ProcessPendingEvents(); }
    };

    QString FAppDir;
    TFileGrid *FGrid = nullptr;
    IFileRows *FRows = nullptr;
    TCountedEventPump FEventPump;
    QStringList FRunParamsWarnings;
    int FRunParamsMissingInputs = 0;
    bool FRunParamsRefused = false;
    QString FUnusedSettingsLines;
    TProfileList *FProfileList = nullptr;
    std::map<const QWidget *, QLabel *> FBoundLabels;
    QWidget *FSettingsColumn = nullptr;
    QGridLayout *FTagGrid = nullptr;
    bool FEscExit = false; // only the settings INI switches Esc-to-close on
    TListEscape *FListEscape = nullptr; // an Esc that closes a list does not close the window
    // One parsed settings file for every reader of the start-up (CreateSecondaryForms ends it).
    std::unique_ptr<TSharedIniScope> FStartupIni;
    bool FClosed = false;
    bool FCloseDuringBatch = false;
    bool FDirListKept = false; // directories.ini could not be read: never overwritten
    bool FAutoRunFailed = false;
    bool FSharedFreed = false;
    std::unique_ptr<TFormProgress> FFormProgress;
    std::unique_ptr<TFormErrors> FFormErrors;
    TSettingsColumn *FColumn = nullptr;
    std::unique_ptr<ITrayIcon> FTray;
    bool FTrayWaitsForWindow = false; // the icon goes once the window is on the screen
    bool FTrayWatchesWindow = false;
    // While the window is in the tray: a tray host that goes away brings the window back.
    QTimer *FTrayHostWatch = nullptr;
    void TrayHostWatchTimer();
    void TrayWindowEvent(QEvent::Type Type);
    void ProgressStateChanged(); // the progress window minimised: this one goes down with it
    std::unique_ptr<TMainCommands> FCommands;
    std::unique_ptr<TFormFileInfo> FFormFileInfo;
    std::unique_ptr<TFormToolsInfo> FFormToolsInfo;
    std::unique_ptr<TFormCmdLine> FFormCmdLine;
    std::unique_ptr<TFormAbout> FFormAbout;
    std::unique_ptr<TFormCheckUpdate> FFormCheckUpdate;
    std::unique_ptr<TFormListFileEdit> FFormListFileEdit;
    std::unique_ptr<TVisualStyles> FVisualStyles;
    std::unique_ptr<TMainImageLists> FImageLists;
    std::unique_ptr<TFileGridIcons> FGridIcons;
    // Last, so it goes first: it works on the grid and the styles.
    std::unique_ptr<TFormOptions> FFormOptions;

    // Start-up steps of the styles (MainStyles.cpp).
    void FillWindowsStyleColors();
    void CreateVisualStyles();
    void ApplyStartupStyle();
};

} // namespace kelvara
