#include "ui/Main.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "components/SimplePanel.h"
#include "components/SpTBXHelpers.h"
#include "components/SpeedButton.h"
#include "engine/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/ProgramFolders.h"
#include "engine/CloseGuard.h"
#include "engine/ConRun.h"
#include "engine/FileRows.h"
#include "engine/Metadata.h"
#include "engine/PROCS.h"
#include "engine/Profiles.h"
#include "engine/ToolPaths.h"
#include "foundation/BrowseForFolder.h"
#include "foundation/Dialogs.h"
#include "foundation/WinFileSystem.h"
#include "foundation/ZlibUtils.h"
#include "platform/Shell.h"
#include "ui/About.h"
#include "ui/AddFilesDialogs.h"
#include "ui/BoundLabelRoom.h"
#include "ui/CaptionSetters.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/EnabledMirror.h"
#include "ui/Errors.h"
#include "ui/FileDialogFilters.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/FormListFileEdit.h"
#include "ui/Glyphs.h"
#include "ui/MainActions.h"
#include "ui/MainImages.h"
#include "ui/MainInfoWindows.h"
#include "ui/MainLang.h"
#include "ui/MainPanels.h"
#include "ui/MainStyles.h"
#include "ui/Options.h"
#include "ui/PanelFit.h"
#include "ui/Progress.h"
#include "ui/SeparatorLines.h"
#include "ui/SettingsColumn.h"
#include "ui/StyleAppliers.h"
#include "ui/StyleManager.h"
#include "ui/TagLibraryPicture.h"
#include "ui/ToolsInfo.h"
#include "ui/TrayIcon.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QGuiApplication>
#include <cstdio>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace kelvara
{

bool UpdatingControls = false;
bool StayOnTop = false;
bool SettingsPanelCollapsed = false;
bool FirstRun = true;
QString ShortcutFileName = QStringLiteral("Kelvara.lnk");

// --- Skins ----------------------------------------------------------------------------------

std::optional<QStringList> LoadSkinFromStream(QIODevice &Stream)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    Stream.seek(0);
    buffer.write(Stream.readAll());
    if (SzlDecodeStreamInPlace(buffer) != SzlOk)
        return std::nullopt;
    QStringList lines;
    QTextStream text(buffer.data());
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd())
        lines << text.readLine();
    return lines;
}

std::optional<QStringList> LoadSkinFromResource(const QString &Name)
{
    QFile resource(QStringLiteral(":/skins/") + Name);
    if (Name.isEmpty() || !resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LoadSkinFromStream(resource);
}

// --- Building the window --------------------------------------------------------------------

namespace
{

QComboBox *newList(QWidget *parent, bool editable = false)
{
    auto *cb = new QComboBox(parent);
    cb->setEditable(editable);
    // The layout, not the longest entry of a list, sets the width: translated entries are long.
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb->setMinimumContentsLength(6);
    return cb;
}

// A settings list whose caption is its bound label, on the left.
TQzpComboBox *newSettingsList(QWidget *parent)
{
    auto *cb = new TQzpComboBox(parent);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Short, so the longest caption beside it still fits the column's fixed width.
    cb->setMinimumContentsLength(3);
    return cb;
}

// The room of cb's label in grid's first column.
QWidget *gridLabelRoom(TQzpComboBox *cb, QGridLayout *grid, QWidget *parent)
{
    return new TBoundLabelRoom(
        cb, [grid] { return grid->horizontalSpacing(); }, parent);
}

QSpinBox *newSpin(QWidget *parent, int min, int max, int step = 1)
{
    auto *sp = new QSpinBox(parent);
    sp->setRange(min, max);
    sp->setSingleStep(step);
    return sp;
}

void fill(QComboBox *cb, const QStringList &items, int index)
{
    cb->clear();
    cb->addItems(items);
    cb->setCurrentIndex(index);
}

QToolButton *actionButton(QAction *action, QWidget *parent)
{
    auto *btn = new QToolButton(parent);
    btn->setDefaultAction(action);
    return btn;
}

// A PNG button bound to its action; with a glyph only, the caption is not shown.
TQzpPngButton *pngActionButton(QAction *action, QWidget *parent, bool glyphOnly = false)
{
    auto *btn = new TQzpPngButton(parent);
    btn->setAutoDefault(false);
    btn->SetAction(action);
    btn->Appearance().SetShowCaption(!glyphOnly);
    if (glyphOnly)
        btn->setFixedSize(26, 24);
    return btn;
}

// The monospace font of the report windows: the first of three the system has.
TFontParams monospaceFont()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Fira Mono"), Qt::CaseInsensitive))
        return {QStringLiteral("Fira Mono"), 9};
    if (families.contains(QStringLiteral("Consolas"), Qt::CaseInsensitive))
        return {QStringLiteral("Consolas"), 10};
    return {QStringLiteral("Courier New"), 9};
}

} // namespace

TFormMain::TFormMain(const QString &AppDir, const QStringList &Params, QWidget *Parent)
    : QMainWindow(Parent), FImageLists(std::make_unique<TMainImageLists>())
{
    EnsureApplicationStyle();
    InitStyleColors(VisualStyleColors);
    BuildWindow();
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

    FAppDir = AppDir.isEmpty() ? ProgramDir() : AppDir;
    InitAppParams(AppParams, FAppDir);
    if (AppDir.isEmpty()) // the real program: an installed copy keeps its settings elsewhere
        ApplyProgramFolders(AppParams, ResolveProgramFolders(FAppDir));
    GetFFmpegExe(AppParams);
    GetFFplayExe(AppParams);
    GetFFprobeExe(AppParams);
    GetMediaInfoDll(AppParams);
    AppParams.StyleName = QStringLiteral("Windows");

    AppStrings.SetEN();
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
    if (QFileInfo::exists(AppParams.LastProfileFile))
        FProfileList->LoadProfileFile(AppParams.LastProfileFile);

    LoadSettingsFromIni();
    SetLang();
    InitControls();
    // The language texts are in place: the list gets its fixed entries and the profiles.
    FProfileList->GetProfiles();
    ApplyStartupStyle();

    // Last, so the command line overrides the settings INI and the last profile.
    FRunParamsWarnings = ParseRunParams(Params, AppParams, this, &FRunParamsMissingInputs);
}

TFormMain::~TFormMain()
{
    FreeSharedObjects();
}

void TFormMain::BuildWindow()
{
    tbMain = addToolBar(QStringLiteral("tbMain"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);

    CreateMainActions(*this);
    const TMainModuleStrings &s = AppStrings.Main;
    const std::pair<QAction *, TGlyphKind> glyphs[] = {{actEditOutputDirList, TGlyphKind::EditList},
                                                       {actTagCopy, TGlyphKind::TagCopy},
                                                       {actTagPaste, TGlyphKind::TagPaste},
                                                       {actTagClear, TGlyphKind::TagClear}};
    for (const auto &[action, kind] : glyphs)
        FImageLists->SetActionImage(action, TImageListKind::Main,
                                    FImageLists->AddMain(ProgramGlyph(kind)));

    // The designed look of the window's PNG buttons: the pack's defaults in the window font.
    btnT = new TQzpPngButton(this);
    btnT->setObjectName(QStringLiteral("btnT"));
    btnT->hide();
    SetPngButtonFonts(btnT, font().family(), font().pointSize());
    SetPngButtonTemplate(btnT); // the other windows copy it under the Windows style

    // The grid brings its own check, remove and clear actions.
    FGrid = new TFileGrid(this);
    FRows = &FGrid->Model();
    ng = FGrid->ng();
    actCheckAll = FGrid->actCheckAll;
    actUncheckAll = FGrid->actUncheckAll;
    actInvertSelection = FGrid->actInvertSelection;
    actCheckSelected = FGrid->actCheckSelected;
    actUncheckSelected = FGrid->actUncheckSelected;
    actRemoveChecked = FGrid->actRemoveChecked;
    actClearFileList = FGrid->actClearFileList;
    for (QAction *a : {actCheckAll, actUncheckAll, actInvertSelection, actCheckSelected,
                       actUncheckSelected, actRemoveChecked, actClearFileList})
        addAction(a);

    fpOutput = new TQZNxFlipPanel(s.cpOutput, this);
    fpProfile = new TQZNxFlipPanel(s.cpProfile, this);
    fpAudio = new TQZNxFlipPanel(s.cpAudio, this);
    fpAdditional = new TQZNxFlipPanel(s.cpAdditional, this);
    fpTag = new TQZNxFlipPanel(s.cpTag, this);
    fpTemplate = new TQZNxFlipPanel(this);
    fpTemplate->hide();
    fpOutput->BodyLayout()->addWidget(BuildOutputPanel());
    fpProfile->BodyLayout()->addWidget(BuildProfilePanel());
    fpAudio->BodyLayout()->addWidget(BuildAudioPanel());
    fpAdditional->BodyLayout()->addWidget(BuildAdditionalPanel());
    fpTag->BodyLayout()->addWidget(BuildTagPanel());
    shLine_Output = AddSeparatorLine(*fpOutput, "shLine_Output");
    shLine_Profile = AddSeparatorLine(*fpProfile, "shLine_Profile");
    shLine_Audio = AddSeparatorLine(*fpAudio, "shLine_Audio");
    shLine_Additional = AddSeparatorLine(*fpAdditional, "shLine_Additional");
    shLine_Metadata = AddSeparatorLine(*fpTag, "shLine_Metadata");
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag, fpTemplate}) {
        ApplyFlipPanelLook(*panel, DesignedFlipPanelLook);
        FitFlipPanelHeight(*panel); // the expanded height, before anything collapses it
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag})
        KeepFlipPanelFitted(*panel, [this] {
            if (FColumn)
                FColumn->FitWidth();
        });
    }
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTemplate})
        panel->OnChange = [this](TQZNxFlipPanel *) { fpOutputChange(); };

    auto *column = new QWidget(this);
    column->setMinimumWidth(1); // the column takes the panel's fixed width, not its contents'
    auto *columnLayout = new QVBoxLayout(column);
    for (QWidget *panel : {static_cast<QWidget *>(fpOutput), static_cast<QWidget *>(fpProfile),
                           static_cast<QWidget *>(fpAudio), static_cast<QWidget *>(fpAdditional)})
        columnLayout->addWidget(panel);
    columnLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    FSettingsColumn = scroll;

    // The grid's area stretches; the splitter sizes the settings column's fixed width.
    auto *central = new QWidget(this);
    auto *left = new QWidget(central);
    pnMain = new TQzpPanel(left);
    SetupGridPanel(*pnMain, FGrid);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(pnMain, 1);
    leftLayout->addWidget(fpTag);
    spMain = new TQZAdvSplitter(central);
    SetupMainSplitter(*spMain);
    pnNav = new TQzpBasicPanel(central);
    FColumn = new TSettingsColumn(*this, scroll, central);
    tbNav = FColumn->tbNav;
    spbtnExpander = FColumn->spbtnExpander;
    SetupNavPanel(*pnNav, FColumn);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(left, 1);
    centralLayout->addWidget(spMain);
    centralLayout->addWidget(pnNav);
    setCentralWidget(central);
    spMain->LoadState();
    BuildMainMenus(*this);

    tmExit = new QTimer(this);
    tmExit->setInterval(200);
}

QWidget *TFormMain::BuildOutputPanel()
{
    auto *w = new QWidget(this);
    auto *grid = new QGridLayout(w);
    cbOutDirMode = newSettingsList(w);
    cbOutDir = newList(w, true);
    btnBrowseOutDir = pngActionButton(actBrowseOutDir, w);
    btnBrowseOutDir->setFixedWidth(26);
    btnEditOutputDirList = pngActionButton(actEditOutputDirList, w, true);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(cbOutDir, 1);
    dirRow->addWidget(btnEditOutputDirList);
    dirRow->addWidget(btnBrowseOutDir);
    cbOutputExists = newSettingsList(w);
    chKeepDates = new QCheckBox(w);
    grid->addWidget(gridLabelRoom(cbOutDirMode, grid, w), 0, 0);
    grid->addWidget(cbOutDirMode, 0, 1);
    grid->addLayout(dirRow, 1, 0, 1, 2);
    grid->addWidget(gridLabelRoom(cbOutputExists, grid, w), 2, 0);
    grid->addWidget(cbOutputExists, 2, 1);
    grid->addWidget(chKeepDates, 3, 0, 1, 2);
    return w;
}

QWidget *TFormMain::BuildProfilePanel()
{
    auto *w = new QWidget(this);
    auto *layout = new QVBoxLayout(w);
    cbProfileNew = newList(w);
    FProfileList = new TProfileList(cbProfileNew, *this, this);
    btnLoadSelectedProfile = actionButton(actLoadSelectedProfile, w);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(actionButton(actLoadProfile, w));
    buttons->addWidget(actionButton(actSaveProfile, w));
    buttons->addStretch(1);
    buttons->addWidget(btnLoadSelectedProfile);
    layout->addWidget(cbProfileNew);
    layout->addLayout(buttons);
    return w;
}

QWidget *TFormMain::BuildAudioPanel()
{
    auto *w = new QWidget(this);
    auto *grid = new QGridLayout(w);
    int row = 0;
    const auto addRow = [&](TQzpComboBox *control, QWidget *extra = nullptr) {
        grid->addWidget(gridLabelRoom(control, grid, w), row, 0);
        // A list without a unit beside it takes the unit's column too: the column is narrow.
        if (extra) {
            grid->addWidget(control, row, 1);
            grid->addWidget(extra, row, 2);
        } else {
            grid->addWidget(control, row, 1, 1, 2);
        }
        ++row;
    };
    cbOutputFormat = newSettingsList(w);
    cbBitrateMode = newSettingsList(w);
    cbAudioBitrate = newSettingsList(w);
    lblAudioBitrateUnit = new QLabel(QStringLiteral("kbit/s"), w);
    sbtnAudioBitrateInfo = new TQzpBasicSpeedButton(w);
    sbtnAudioBitrateInfo->setObjectName(QStringLiteral("sbtnAudioBitrateInfo"));
    sbtnAudioBitrateInfo->SetCaption(QStringLiteral("Info"));
    cbPresets = newSettingsList(w);
    cbPresets->setSizeAdjustPolicy(QComboBox::AdjustToContents); // the presets' texts show whole
    cbAudioSampling = newSettingsList(w);
    lblAudioSamplingUnit = new QLabel(QStringLiteral("Hz"), w);
    cbAudioChannels = newSettingsList(w);
    cbAudioStereoMode = newSettingsList(w);
    cbAudioAlgoQuality = newSettingsList(w);
    chAudioLowpass = new QCheckBox(w);
    spedAudioLowpass = newSpin(w, LowpassMinHz, LowpassMaxHz, LowpassStepHz);
    lblAudioLowpassUnit = new QLabel(QStringLiteral("Hz"), w);
    tbAudioVolume = new TQZNxTrackBar6(w);
    // In this order: Max before Min, so the range never closes.
    tbAudioVolume->SetStyle(stUserDefined);
    tbAudioVolume->SetMax(VolumeMax);
    tbAudioVolume->SetMin(VolumeMin);
    tbAudioVolume->SetStep(1);
    tbAudioVolume->SetPrecision(0);
    tbAudioVolume->SetPosition(DefaultVolume);
    tbAudioVolume->SetTickMarks(false); // 300 ticks would be a solid band
    tbAudioVolume->setMinimumHeight(26);
    lblAudioVolumeInfo = new QLabel(w);
    lblAudioVolume = new QLabel(w);
    cbAudioTrackNo = newSettingsList(w);

    addRow(cbOutputFormat);
    addRow(cbBitrateMode);
    auto *bitrate = new QHBoxLayout;
    bitrate->addWidget(lblAudioBitrateUnit);
    bitrate->addWidget(sbtnAudioBitrateInfo);
    grid->addWidget(gridLabelRoom(cbAudioBitrate, grid, w), row, 0);
    grid->addWidget(cbAudioBitrate, row, 1);
    grid->addLayout(bitrate, row, 2);
    ++row;
    addRow(cbPresets);
    addRow(cbAudioSampling, lblAudioSamplingUnit);
    addRow(cbAudioChannels);
    addRow(cbAudioStereoMode);
    addRow(cbAudioAlgoQuality);
    grid->addWidget(chAudioLowpass, row, 0);
    grid->addWidget(spedAudioLowpass, row, 1);
    grid->addWidget(lblAudioLowpassUnit, row, 2);
    ++row;
    pnAudioVolume =
        NewAudioBox(w, "pnAudioVolume", {lblAudioVolumeInfo, tbAudioVolume, lblAudioVolume});
    grid->addWidget(pnAudioVolume, row++, 0, 1, 3);
    auto *trackRoom = new TBoundLabelRoom(
        cbAudioTrackNo,
        [this] {
            return pnAudioTrack && pnAudioTrack->layout() ? pnAudioTrack->layout()->spacing() : 0;
        },
        w);
    pnAudioTrack = NewAudioBox(w, "pnAudioTrack", {trackRoom, cbAudioTrackNo});
    grid->addWidget(pnAudioTrack, row++, 0, 1, 3);
    return w;
}

QWidget *TFormMain::BuildAdditionalPanel()
{
    auto *w = new QWidget(this);
    auto *grid = new QGridLayout(w);
    // The two time rows sit in the flat group box of the range.
    gbTimeRange = new QGroupBox(w);
    gbTimeRange->setObjectName(QStringLiteral("gbTimeRange"));
    gbTimeRange->setFlat(true);
    auto *range = new QGridLayout(gbTimeRange);
    // Each row: its check box, then the unit labels above their fields, so the column's width
    // holds the translated words.
    const auto timeRow = [&](int row, QCheckBox *&check, std::array<QSpinBox **, 4> spins,
                             std::array<QLabel **, 4> labels) {
        check = new QCheckBox(gbTimeRange);
        range->addWidget(check, row, 0, 1, 4);
        const int max[4] = {24, 60, 60, 999};
        for (int i = 0; i < 4; ++i) {
            *spins[i] = newSpin(gbTimeRange, 0, max[i]);
            *labels[i] = new QLabel(gbTimeRange);
            range->addWidget(*labels[i], row + 1, i);
            range->addWidget(*spins[i], row + 2, i);
        }
    };
    timeRow(0, chTimeStart, {&spedTimeStartH, &spedTimeStartM, &spedTimeStartS, &spedTimeStartMs},
            {&lblTimeStartH, &lblTimeStartM, &lblTimeStartS, &lblTimeStartMs});
    timeRow(3, chTimeEnd, {&spedTimeEndH, &spedTimeEndM, &spedTimeEndS, &spedTimeEndMs},
            {&lblTimeEndH, &lblTimeEndM, &lblTimeEndS, &lblTimeEndMs});
    grid->addWidget(gbTimeRange, 0, 0, 1, 2);
    cbAfterConversion = newSettingsList(w);
    grid->addWidget(gridLabelRoom(cbAfterConversion, grid, w), 1, 0);
    grid->addWidget(cbAfterConversion, 1, 1);
    return w;
}

QWidget *TFormMain::BuildTagPanel()
{
    auto *w = new QWidget(this);
    auto *grid = new QGridLayout(w);
    cbTagSettings = newList(w);
    edTagArtist = new QLineEdit(w);
    edTagAlbum = new QLineEdit(w);
    edTagTitle = new QLineEdit(w);
    btnTagFileName = new TQzpPngButton(w);
    btnTagFileName->setAutoDefault(false);
    // The two combos' and the memo's captions are their bound labels; the grid keeps their room.
    const auto newTagList = [w]() {
        auto *cb = new TQzpComboBox(w);
        cb->setEditable(true);
        cb->SetColorDisabled(0xF0F0F0);
        return cb;
    };
    cbTagYear = newTagList();
    cbTagGenres = newTagList();
    edTagTrackNo = new QLineEdit(w);
    lblTagTrackSep = new QLabel(QStringLiteral(" / "), w);
    edTagTrackNo2 = new QLineEdit(w);
    chTagAutoNumbering = new QCheckBox(w);
    chTagAddEncoderInfo = new QCheckBox(w);
    meTagComment = new TQzpMemo(w);
    meTagComment->setMaximumHeight(60);
    meTagComment->SetBoundLabelPosition(lpAbove);
    meTagComment->SetBoundLabelSpacing(2);
    meTagComment->Appearance().SetDisabledBgColor(clBtnFace); // greys as the lists beside it
    lblTagSettings = new QLabel(w);
    lblMP3TagsToWrite = new QLabel(w);
    cbMP3TagsToWrite = newList(w);
    btnTagCopy = pngActionButton(actTagCopy, w, true); // the three tag buttons show glyphs only
    btnTagPaste = pngActionButton(actTagPaste, w, true);
    btnTagClear = pngActionButton(actTagClear, w, true);

    grid->addWidget(lblTagSettings, 0, 0);
    grid->addWidget(cbTagSettings, 0, 1);
    auto *tagButtons = new QHBoxLayout;
    for (TQzpPngButton *b : {btnTagCopy, btnTagPaste, btnTagClear})
        tagButtons->addWidget(b);
    tagButtons->addStretch(1);
    imgTagLibrary = new TTagLibraryPicture(w);
    tagButtons->addWidget(imgTagLibrary);
    grid->addLayout(tagButtons, 0, 2, 1, 5);
    grid->addWidget(NewBoundLabel(edTagArtist, w), 1, 0);
    grid->addWidget(edTagArtist, 1, 1);
    grid->addWidget(NewBoundLabel(edTagAlbum, w), 2, 0);
    grid->addWidget(edTagAlbum, 2, 1);
    grid->addWidget(NewBoundLabel(edTagTitle, w), 3, 0);
    grid->addWidget(edTagTitle, 3, 1);
    grid->addWidget(btnTagFileName, 3, 2);
    grid->addWidget(cbTagYear, 1, 6);
    grid->addWidget(cbTagGenres, 2, 6);
    // Track numbers are short; the room goes to the automatic numbering's caption.
    for (QLineEdit *ed : {edTagTrackNo, edTagTrackNo2})
        ed->setMaximumWidth(ed->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    // The "/" keeps beside both numbers; the row's spare room goes after them.
    lblTagTrackSep->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *track = new QHBoxLayout;
    track->addWidget(edTagTrackNo);
    track->addWidget(lblTagTrackSep);
    track->addWidget(edTagTrackNo2);
    track->addStretch(1);
    grid->addWidget(NewBoundLabel(edTagTrackNo, w), 3, 5);
    grid->addLayout(track, 3, 6);
    // Under the numbers, so a long caption does not widen the numbers' column.
    grid->addWidget(chTagAutoNumbering, 4, 6);
    grid->addWidget(meTagComment, 5, 0, 1, 7);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chTagAddEncoderInfo);
    bottom->addStretch(1);
    bottom->addWidget(lblMP3TagsToWrite);
    bottom->addWidget(cbMP3TagsToWrite);
    grid->addLayout(bottom, 6, 0, 1, 7);
    // The two lists show their longest entry whole.
    for (QComboBox *cb : {cbTagSettings, cbMP3TagsToWrite})
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FTagGrid = grid;
    FitTagLabelRoom();
    // A window narrower than the fields scrolls them rather than cutting their captions.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbTag"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the panel is as high as they
    scroll->setWidget(w);
    scroll->viewport()->setAutoFillBackground(false);
    w->setAutoFillBackground(false);
    return scroll;
}

QLabel *TFormMain::NewBoundLabel(QWidget *Control, QWidget *Parent)
{
    auto *label = new QLabel(Parent);
    label->setBuddy(Control);
    MirrorEnabled(label, Control);
    FBoundLabels[Control] = label;
    return label;
}

QLabel *TFormMain::BoundLabel(const QWidget *Control) const
{
    if (const auto *cb = qobject_cast<const TQzpComboBox *>(Control))
        return cb->BoundLabel();
    const auto it = FBoundLabels.find(Control);
    return it == FBoundLabels.end() ? nullptr : it->second;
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
    tbAudioVolume->OnChange = [this](TQZNxTrackBar6 *) { tbAudioVolumeChange(); };
    connect(actBrowseOutDir, &QAction::triggered, this, [this] { actBrowseOutDirExecute(); });
    connect(btnTagFileName, &QPushButton::clicked, this, [this] { btnTagFileNameClick(); });
    imgTagLibrary->OnClick = [this] { FCommands->OpenLink(TWebLink::TagLibrary); };
    sbtnAudioBitrateInfo->OnClick = [](QObject *) {
        if (QFileInfo::exists(AppParams.AudioBitratesFile))
            platform::OpenPath(AppParams.AudioBitratesFile);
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
    connect(&FGrid->Model(), &TFileGridModel::filesDropped, this,
            [this](const QStringList &names) { FGrid->Adder().AddDropped(names); });
    new TFileDropTarget(this, FGrid->Adder()); // files dropped from the desktop
    connect(actAddFiles, &QAction::triggered, this, [this] {
        if (FGrid->Adding())
            return; // the loop pumps events; one list grows at a time
        const QStringList files = ShowAddFilesDialog(
            this, AppParams.LastDir,
            DialogFilter(TDialogFilter::Open, AppStrings.Main, AppParams.AcceptAllMediaFiles));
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

// --- Start-up -------------------------------------------------------------------------------

void TFormMain::CheckIniFile()
{
    FirstRun = kelvara::CheckIniFile(AppParams.IniName);
}

void TFormMain::PrepareControls()
{
    const TUpdatingControls updating;
    const TMainModuleStrings &s = AppStrings.Main;

    fpOutput->SetExpanded(true);
    fpProfile->SetExpanded(true);
    fpAudio->SetExpanded(true);
    fpAdditional->SetExpanded(false);
    fpTag->SetExpanded(false);

    AppParams.MonospaceFont = monospaceFont();
    SetGridFont(ng, QStringLiteral("Segoe UI"), 8);
    for (TQzpPngButton *b : {btnT, btnBrowseOutDir, btnTagCopy})
        SetPngButtonFonts(b, QStringLiteral("Segoe UI"), 8);
    btnTagPaste->Appearance().Assign(btnTagCopy->Appearance());
    btnTagClear->Appearance().Assign(btnTagCopy->Appearance());
    FillWindowsStyleColors();

    fill(cbOutDirMode, OutDirModeItems(s), 0);
    const QString designedDir = cbOutDir->currentText();
    cbOutDir->setEditText(designedDir.isEmpty() ? GetDesktopDir() : designedDir);
    LoadComboList(cbOutDir, AppParams.ArrListOutputDirectories);
    fill(cbOutputExists, OutputExistsItems(s), 0);
    chKeepDates->setChecked(false);
    fill(cbOutputFormat, OutputFormatItems(), 0);
    fill(cbBitrateMode, BitrateModeItems(), 0);
    fill(cbAudioBitrate, AudioBitrateItems(s.Auto), 0);
    fill(cbPresets, PresetItems(), DefaultPresetIndex);
    fill(cbAudioSampling, AudioSamplingItems(s.Auto), 0);
    fill(cbAudioChannels, AudioChannelsItems(s.Auto), 0);
    fill(cbAudioStereoMode, StereoModeItems(), 0);
    fill(cbAudioAlgoQuality, AlgoQualityItems(), 0);
    chAudioLowpass->setChecked(false);
    spedAudioLowpass->setValue(DefaultLowpassHz);
    tbAudioVolume->SetPosition(DefaultVolume);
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
    imgTagLibrary->SetAddress(WebAddresses().TagLibrary);
}

void TFormMain::SetDefaultParams()
{
    const TUpdatingControls updating;
    const QString &autoWord = AppStrings.Main.Auto;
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
    for (QSpinBox *sp : {spedTimeStartH, spedTimeStartM, spedTimeStartS, spedTimeStartMs,
                         spedTimeEndH, spedTimeEndM, spedTimeEndS, spedTimeEndMs})
        SetSpinEditIntValue(*sp, 0);
}

TControlsState TFormMain::GetControlsState() const
{
    TControlsState st;
    FGrid->GetGridInfo(st.Grid);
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
    const TUpdatingControls updating;
    const TMainModuleStrings &s = AppStrings.Main;
    setWindowTitle(AppTitleText());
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

    const QString folder = e.actExploreDirectory ? FGrid->GetNgDirectory(SelectedRow()) : QString();
    SetActionCaption(actExploreDirectory, FormatLangStr(s.actExploreDirectory, folder), true);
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
    fpTag->SetCaption(s.cpTag + QStringLiteral(" - ") + cbTagSettings->currentText());
    UpdateOutputPanelRightCaption();
    UpdateAudioPanelRightCaption();

    for (QAction *a : {actAddFiles, actAddFolder, actLoadFileList})
        a->setEnabled(true);
    // Last: a batch's lock and the adding loops' rule hold whoever runs this.
    ApplyActionPolicy(*this, {Batch.ConversionRunning, e.AddingFiles});
}

void TFormMain::InitCtrls()
{
    if (!UpdatingControls)
        InitControls();
}

int TFormMain::SelectedRow() const
{
    return ng->currentIndex().isValid() ? ng->currentIndex().row() : -1;
}

void TFormMain::UpdateCbAudioTrackNo()
{
    if (!FGrid->IsValidRowIndex(SelectedRow()))
        return;
    const TUpdatingControls updating;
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
    if (auto *column = qobject_cast<QScrollArea *>(FSettingsColumn); column && column->widget())
        column->widget()->layout()->activate();
    if (cbOutDir->lineEdit())
        cbOutDir->lineEdit()->deselect();
}

void TFormMain::FitTagLabelRoom()
{
    // Row 4 is the room of the comment's label above the memo, column 5 that of the labels
    // left of the year and genre combos.
    FTagGrid->setRowMinimumHeight(4, meTagComment->BoundLabel()->height() +
                                         meTagComment->BoundLabelSpacing() -
                                         FTagGrid->verticalSpacing());
    FTagGrid->setColumnMinimumWidth(
        5, std::max(cbTagYear->BoundLabel()->width(), cbTagGenres->BoundLabel()->width()) +
               cbTagYear->BoundLabelSpacing() - FTagGrid->horizontalSpacing());
}

void TFormMain::tbAudioVolumeChange()
{
    lblAudioVolume->setText(VolumeLabelText(tbAudioVolume->Position()));
    lblAudioVolume->update();
}

void TFormMain::actBrowseOutDirExecute()
{
    const QString current = cbOutDir->currentText();
    const QString start = DirExists(current) ? current : FAppDir;
    const QString dir = BrowseForFolder(QString(), start, nullptr);
    if (!dir.isEmpty())
        cbOutDir->setEditText(dir);
}

void TFormMain::btnTagFileNameClick()
{
    edTagTitle->setText(QStringLiteral("<FILE_NAME>"));
}

// --- Output-folder history ------------------------------------------------------------------

void TFormMain::LoadListFiles()
{
    ClearListFileRecs(AppParams.ArrListOutputDirectories);
    // A list that cannot be read is kept as it is: saving the empty list would lose it.
    FDirListKept =
        !ReadDirListFile(AppParams.ListFile_Directories, AppParams.ArrListOutputDirectories, true);
    if (FDirListKept)
        std::fprintf(stderr, "Kelvara: %s\n",
                     FormatLangStr(AppStrings.Main.DirListUnreadable,
                                   AppParams.ListFile_Directories)
                         .toLocal8Bit()
                         .constData());
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
}

void TFormMain::SaveListFiles()
{
    if (FDirListKept)
        return;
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
    const QString kept = cb->currentText();
    cb->clear();
    cb->setEditText(QString());
    for (const TListFileRec &rec : Arr)
        if (rec.Active)
            cb->addItem(rec.ItemValue);
    if (!kept.isEmpty())
        cb->setEditText(kept);
}

// --- Settings record ------------------------------------------------------------------------

TMainSettings TFormMain::GetMainSettings() const
{
    TMainSettings s;
    s.AutoWord = AppStrings.Main.Auto;
    s.OutDirMode = cbOutDirMode->currentIndex();
    s.OutDir = cbOutDir->currentText();
    s.OutputExists = cbOutputExists->currentIndex();
    s.KeepDates = chKeepDates->isChecked();
    s.OutputFormat = cbOutputFormat->currentIndex();
    s.BitrateMode = cbBitrateMode->currentIndex();
    s.AudioBitrate = cbAudioBitrate->currentText();
    s.Preset = cbPresets->currentIndex();
    s.AudioSampling = cbAudioSampling->currentText();
    s.AudioChannels = cbAudioChannels->currentText();
    s.AudioChannelsIndex = cbAudioChannels->currentIndex();
    s.StereoMode = cbAudioStereoMode->currentIndex();
    s.AlgoQuality = cbAudioAlgoQuality->currentIndex();
    s.Lowpass = chAudioLowpass->isChecked();
    s.LowpassFreq = int(GetSpinEditIntValue(*spedAudioLowpass));
    s.Volume = tbAudioVolume->Position();
    s.AudioTrack = cbAudioTrackNo->currentIndex();
    s.TimeStart = chTimeStart->isChecked();
    s.TimeStartH = int(GetSpinEditIntValue(*spedTimeStartH));
    s.TimeStartM = int(GetSpinEditIntValue(*spedTimeStartM));
    s.TimeStartS = int(GetSpinEditIntValue(*spedTimeStartS));
    s.TimeStartMs = int(GetSpinEditIntValue(*spedTimeStartMs));
    s.TimeEnd = chTimeEnd->isChecked();
    s.TimeEndH = int(GetSpinEditIntValue(*spedTimeEndH));
    s.TimeEndM = int(GetSpinEditIntValue(*spedTimeEndM));
    s.TimeEndS = int(GetSpinEditIntValue(*spedTimeEndS));
    s.TimeEndMs = int(GetSpinEditIntValue(*spedTimeEndMs));
    s.AfterConversion = cbAfterConversion->currentIndex();
    s.TagSettings = cbTagSettings->currentIndex();
    s.MP3TagsToWrite = cbMP3TagsToWrite->currentIndex();
    s.TagArtist = edTagArtist->text();
    s.TagAlbum = edTagAlbum->text();
    s.TagTitle = edTagTitle->text();
    s.TagYear = cbTagYear->currentText();
    s.TagGenre = cbTagGenres->currentText();
    s.TagTrackNo = edTagTrackNo->text();
    s.TagTrackCount = edTagTrackNo2->text();
    s.TagComment = meTagComment->toPlainText();
    s.TagAutoNumbering = chTagAutoNumbering->isChecked();
    s.TagAddEncoderInfo = chTagAddEncoderInfo->isChecked();
    return s;
}

void TFormMain::SetMainSettings(const TMainSettings &s)
{
    const TUpdatingControls updating;
    const auto index = [](QComboBox *cb, int i) {
        if (i >= 0 && i < cb->count())
            cb->setCurrentIndex(i);
    };
    // A text that is one of the list's entries selects it; the lists take no free text.
    const auto text = [](QComboBox *cb, const QString &t) {
        const int i = cb->findText(t);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(t);
    };
    index(cbOutDirMode, s.OutDirMode);
    cbOutDir->setEditText(s.OutDir);
    index(cbOutputExists, s.OutputExists);
    chKeepDates->setChecked(s.KeepDates);
    index(cbOutputFormat, s.OutputFormat);
    index(cbBitrateMode, s.BitrateMode);
    text(cbAudioBitrate, s.AudioBitrate);
    index(cbPresets, s.Preset);
    text(cbAudioSampling, s.AudioSampling);
    index(cbAudioChannels, s.AudioChannelsIndex);
    index(cbAudioStereoMode, s.StereoMode);
    index(cbAudioAlgoQuality, s.AlgoQuality);
    chAudioLowpass->setChecked(s.Lowpass);
    SetSpinEditIntValue(*spedAudioLowpass, s.LowpassFreq);
    tbAudioVolume->SetPosition(s.Volume);
    index(cbAudioTrackNo, s.AudioTrack);
    chTimeStart->setChecked(s.TimeStart);
    SetSpinEditIntValue(*spedTimeStartH, s.TimeStartH);
    SetSpinEditIntValue(*spedTimeStartM, s.TimeStartM);
    SetSpinEditIntValue(*spedTimeStartS, s.TimeStartS);
    SetSpinEditIntValue(*spedTimeStartMs, s.TimeStartMs);
    chTimeEnd->setChecked(s.TimeEnd);
    SetSpinEditIntValue(*spedTimeEndH, s.TimeEndH);
    SetSpinEditIntValue(*spedTimeEndM, s.TimeEndM);
    SetSpinEditIntValue(*spedTimeEndS, s.TimeEndS);
    SetSpinEditIntValue(*spedTimeEndMs, s.TimeEndMs);
    index(cbAfterConversion, s.AfterConversion);
    index(cbTagSettings, s.TagSettings);
    index(cbMP3TagsToWrite, s.MP3TagsToWrite);
    edTagArtist->setText(s.TagArtist);
    edTagAlbum->setText(s.TagAlbum);
    edTagTitle->setText(s.TagTitle);
    cbTagYear->setEditText(s.TagYear);
    cbTagGenres->setEditText(s.TagGenre);
    edTagTrackNo->setText(s.TagTrackNo);
    edTagTrackNo2->setText(s.TagTrackCount);
    meTagComment->setPlainText(s.TagComment);
    chTagAutoNumbering->setChecked(s.TagAutoNumbering);
    chTagAddEncoderInfo->setChecked(s.TagAddEncoderInfo);
    tbAudioVolumeChange();
}

// --- Actions --------------------------------------------------------------------------------

void TFormMain::actSetDefaultEncoderSettingsExecute()
{
    SetDefaultParams();
    if (cbProfileNew->count() > 1)
        cbProfileNew->setCurrentIndex(1);
    InitControls();
}

void TFormMain::actConvertExecute()
{
    if (Batch.ConversionRunning || FGrid->Adding())
        return; // never a second batch inside the first, nor one over a list still growing
    if (!FFormProgress)
        CreateSecondaryForms();
    const TMainSettings settings = GetMainSettings();
    const TBatchWindows windows{*this, *FFormProgress, *FFormErrors, *this, &FEventPump};
    TBatch batch(FGrid->Model(), settings, windows);
    const TBatchEnd end = batch.actConvertExecute();
    // Scripts rely on the exit status: every checked file converted, or not.
    FAutoRunFailed =
        !((end == TBatchEnd::Completed || end == TBatchEnd::NoRows) && Batch.ErrorCount == 0);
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
    return MsgBox(Text, Caption, this, Flags);
}

void TFormMain::ClosePreview()
{
    // Only the player: an analysis pumping events under a batch start or Play must run to its
    // end, or its file would enter the grid with a cut-off report.
    if (!ToolProcessHandle || !ToolIsPlayer)
        return;
    WriteToChildStdin(QStringLiteral("q"));
    TerminateTool(0);
}

void TFormMain::CreateSecondaryForms()
{
    FFormOptions = std::make_unique<TFormOptions>(*this);
    BindWindowAction(*actShowOptions, this, [this] {
        FFormOptions->show();
        FFormOptions->raise();
        FFormOptions->activateWindow();
    });
    // A column shown or hidden from the grid's menu: an open options window follows.
    connect(FGrid, &TFileGrid::columnVisibilityChanged, FFormOptions.get(), [this] {
        if (FFormOptions->isVisible())
            FFormOptions->InitControls();
    });
    FFormProgress = std::make_unique<TFormProgress>(nullptr, &FEventPump);
    connect(FFormProgress.get(), &TFormProgress::MainCaptionChanged, this,
            [this](const QString &text) { setWindowTitle(text); });
    // From now on every line of every tool run reaches the progress window; files analysed
    // before (those of the command line) ran without a line handler.
    FFormFileInfo = std::make_unique<TFormFileInfo>(this);
    FFormFileInfo->SetGridPalette(FGrid->Palette());
    FFormFileInfo->SetTemplateButton(btnT);
    FFormErrors = std::make_unique<TFormErrors>(nullptr); // the error log's view from now on
    FFormCmdLine = std::make_unique<TFormCmdLine>(nullptr);
    FFormAbout = std::make_unique<TFormAbout>(nullptr, actAbout->shortcut());
    FFormToolsInfo = std::make_unique<TFormToolsInfo>(this);
    FFormToolsInfo->SetTemplateButton(btnT);
    FFormCheckUpdate = std::make_unique<TFormCheckUpdate>(nullptr);
    TFormProgress *progress = FFormProgress.get();
    ConsoleLineHandler = [progress](std::uint32_t pID, const QString &line) {
        progress->conev(pID, line);
    };
    BindWindowAction(*actShowProgressWindow, this, [this] {
        FFormProgress->show();
        FFormProgress->raise();
    });
    BindWindowAction(*actShowHideFormErrors, this, [this] {
        FFormErrors->setVisible(!FFormErrors->isVisible());
        if (FFormErrors->isVisible())
            FFormErrors->raise();
    });
    BindWindowAction(*actShowHideFileInfo, this, [this] { ShowHideFileInfo(*this); });
    BindWindowAction(*actToolsInfo, this, [this] { ShowToolsInfo(*this); });
    BindWindowAction(*actShowCmdLine, this, [this] { actShowCmdLineExecute(true); });
    BindWindowAction(*actAbout, this, [this] { actAboutExecute(); });
    BindWindowAction(*actCheckUpdate, this, [this] { actCheckUpdateExecute(); });
    // Last: centred on this window, it starts at the output folder.
    FFormListFileEdit = std::make_unique<TFormListFileEdit>(this);
    FFormListFileEdit->OutDirCombo = cbOutDir;
    BindWindowAction(*actEditOutputDirList, this, [this] { actEditOutputDirListExecute(); });
}

void TFormMain::actEditOutputDirListExecute()
{
    if (!FFormListFileEdit)
        CreateSecondaryForms();
    TFormListFileEdit &editor = *FFormListFileEdit;
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
    editor.LoadGridData(AppParams.ArrListOutputDirectories, cbOutDir->currentText());
    editor.setWindowTitle(AppStrings.DirectoryList.Caption);
    editor.SetLang();
    if (editor.exec() != QDialog::Accepted)
        return;
    editor.SaveGridData(AppParams.ArrListOutputDirectories);
    RemoveDuplicateDirs(AppParams.ArrListOutputDirectories);
    LoadComboList(cbOutDir, AppParams.ArrListOutputDirectories);
    InitControls();
}

QList<QWidget *> TFormMain::SecondaryForms() const
{
    QList<QWidget *> forms;
    for (QWidget *form : std::initializer_list<QWidget *>{
             FFormOptions.get(), FFormCmdLine.get(), FFormErrors.get(), FFormAbout.get(),
             FFormFileInfo.get(), FFormProgress.get(), FFormToolsInfo.get(),
             FFormCheckUpdate.get()})
        if (form)
            forms << form;
    return forms;
}

void TFormMain::CloseAllSecondaryForms()
{
    for (QWidget *form : std::initializer_list<QWidget *>{
             FFormCmdLine.get(), FFormFileInfo.get(), FFormAbout.get(), FFormErrors.get(),
             FFormOptions.get(), FFormProgress.get(), FFormCheckUpdate.get(),
             FFormToolsInfo.get(), FFormListFileEdit.get()})
        if (form && form->isVisible())
            form->close();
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
    actEsc->setEnabled(FEscExit);
    InitControls();
}

// --- The command line -----------------------------------------------------------------------

void TFormMain::SetDefaultEncoderSettings()
{
    actSetDefaultEncoderSettingsExecute();
}

void TFormMain::LoadProfile(const QString &FileName)
{
    FProfileList->LoadProfileFile(FileName);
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

// --- Settings INI and profiles (their own units) --------------------------------------------

TSettingsWindowState TFormMain::GetWindowState() const
{
    TSettingsWindowState st;
    st.Maximized = isMaximized();
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    st.Left = bounds.left();
    st.Top = bounds.top();
    st.Width = bounds.width();
    st.Height = bounds.height();
    st.RightPanelCollapsed = SettingsPanelCollapsed;
    st.fpOutputExpanded = fpOutput->Expanded();
    st.fpProfileExpanded = fpProfile->Expanded();
    st.fpAudioExpanded = fpAudio->Expanded();
    st.fpAdditionalExpanded = fpAdditional->Expanded();
    st.fpTagExpanded = fpTag->Expanded();

    st.GridLines = FGrid->GridLines();
    st.RowIndicator = FGrid->RowIndicator();
    st.GridFooter = FGrid->FooterVisible();
    st.AllowRowMoving = FGrid->AllowRowMoving();
    st.AllowColumnMoving = FGrid->AllowColumnMoving();
    st.RowHeight = ng->verticalHeader()->defaultSectionSize();
    st.ListFontName = ng->font().family();
    st.ListFontSize = ng->font().pointSize();
    st.Columns.resize(GridColumnCount);
    for (int col = 0; col < GridColumnCount; ++col)
        FGrid->ngGetColumnInfo(col, st.Columns[col]);

    st.LastDir = AppParams.LastDir;
    st.EscExit = FEscExit;
    if (FVisualStyles)
        st.ActiveStyleName = FVisualStyles->ActiveStyle().Name;
    if (FFormProgress) {
        const QRect pb = FFormProgress->geometry();
        st.Progress = TProgressWindowState{FFormProgress->chCloseAfterConversion->isChecked(),
                                           pb.left(), pb.top(), pb.width(), pb.height()};
    }
    return st;
}

void TFormMain::SetWindowState(const TSettingsWindowState &State)
{
    setGeometry(State.Left, State.Top, State.Width, State.Height);
    if (State.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    fpOutput->SetExpanded(State.fpOutputExpanded);
    fpProfile->SetExpanded(State.fpProfileExpanded);
    fpAudio->SetExpanded(State.fpAudioExpanded);
    fpAdditional->SetExpanded(State.fpAdditionalExpanded);
    fpTag->SetExpanded(State.fpTagExpanded);
    if (State.RightPanelCollapsed)
        SetSettingsPanelCollapsed(true);

    // The font first: a header given a new font may widen its narrowest sections, and the
    // saved widths must win.
    ng->verticalHeader()->setDefaultSectionSize(State.RowHeight);
    SetGridFont(ng, State.ListFontName, State.ListFontSize);
    ng->horizontalHeader()->setFixedHeight(GridHeaderHeight(State.ListFontSize));
    FGrid->SetGridLines(State.GridLines);
    FGrid->SetRowIndicator(State.RowIndicator);
    FGrid->SetFooterVisible(State.GridFooter);
    FGrid->SetAllowRowMoving(State.AllowRowMoving);
    FGrid->SetAllowColumnMoving(State.AllowColumnMoving);

    // Positions in ascending order, so every saved order comes back as it was; each column
    // then takes its width and visibility.
    if (State.ColumnsApplied.size() == State.Columns.size())
        for (int col : ColumnApplyOrder(State.Columns, State.ColumnsApplied))
            if (col < GridColumnCount)
                FGrid->ngSetColumnInfo(col, State.Columns[col]);
    FGrid->InitColVisibleActions(UpdatingControls);

    FEscExit = State.EscExit;
    actEsc->setEnabled(FEscExit);
    if (State.LastDirChanged)
        UpdateInitialFolders(State.LastDir);
}

void TFormMain::LoadSettingsFromIni()
{
    TMainSettings settings = GetMainSettings();
    TSettingsWindowState window = GetWindowState();
    const TSettingsRecords records{AppParams, ToolSettings, settings, window};
    TScreenSize screen;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = TScreenSize{primary->geometry().width(), primary->geometry().height()};
    if (!kelvara::LoadSettingsFromIni(AppParams.IniName, records, screen, FAppDir))
        return;
    // The file's LanguageIni wins over the language chosen at the start.
    AppStrings.SetEN();
    LoadLangFile(AppStrings, AppParams.LangDir, AppParams.LanguageIni);
    SetMainSettings(settings);
    SetWindowState(window);
    if (FVisualStyles) {
        // A styles folder of the settings is listed now; a style it does not hold starts in
        // the Windows look, so standard widgets and the program's own parts agree.
        ChangeStylesDirectory(*FVisualStyles, AppParams.StylesDir);
        AppParams.StyleName = StartupStyleName(*FVisualStyles, AppParams.StyleName);
    }
    SetStyleColors(AppParams.StyleName);
}

bool TFormMain::SaveSettingsToIni()
{
    TMainSettings settings = GetMainSettings();
    TSettingsWindowState window = GetWindowState();
    const TSettingsRecords records{AppParams, ToolSettings, settings, window};
    return SaveSettingsToIniReporting(AppParams.IniName, records, [this](const QString &message) {
        WarnBox(message, AppTitleText(), this);
    });
}

// --- Closing --------------------------------------------------------------------------------

void TFormMain::closeEvent(QCloseEvent *Event)
{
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
    tmExit->stop();

    // After the automatic close nothing is written: the run must leave the settings alone.
    const bool save = SaveSettingsOnClose(AppParams.RunParams);
    if (save) {
        SaveSettingsToIni();
        SaveListFiles();
        spMain->SaveState();
    }
    if (!AppParams.BatPreview.isEmpty() && QFileInfo::exists(AppParams.BatPreview))
        QFile::remove(AppParams.BatPreview);
    if (save)
        FProfileList->SaveLastSession(); // a failure is of no consequence
    CloseAllSecondaryForms();
    FTray->Hide();
    hide();

    FClosed = true;
    Event->accept();
    // Quitting is explicit: no other window keeps the program alive.
    QCoreApplication::quit();
}

void TFormMain::FreeSharedObjects()
{
    if (FSharedFreed)
        return;
    FSharedFreed = true;
    ConsoleLineHandler = nullptr;
    SetErrorLogView(nullptr);
    ToolOutput.clear();
    LangIniList.reset();
}

} // namespace kelvara
