#include "ui/MainBuild.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/Panel.h"
#include "components/SimplePanel.h"
#include "ui/BoundLabelRoom.h"
#include "ui/DisabledGround.h"
#include "ui/EnabledMirror.h"
#include "ui/FileGrid.h"
#include "ui/FocusFrame.h"
#include "ui/Glyphs.h"
#include "ui/MainActions.h"
#include "ui/MainImages.h"
#include "ui/MainPanels.h"
#include "ui/PanelFit.h"
#include "ui/SeparatorLines.h"
#include "ui/SettingsColumn.h"
#include "ui/StyleAppliers.h"
#include "ui/TagLibraryPicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace kelvara
{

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

} // namespace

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
    }
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag})
        KeepFlipPanelFitted(*panel, [this] {
            if (FColumn)
                FColumn->FitWidth();
        });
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
    KeepFlipPanelWithin(*fpTag, *left, *pnMain); // a low window scrolls the open Metadata panel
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
    // Made in the order Tab takes them: left to right.
    btnEditOutputDirList = pngActionButton(actEditOutputDirList, w, true);
    btnBrowseOutDir = pngActionButton(actBrowseOutDir, w);
    btnBrowseOutDir->setFixedWidth(26);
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
    // Made in the order they are laid out, which is the order Tab takes them.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(actionButton(actLoadProfile, w));
    buttons->addWidget(actionButton(actSaveProfile, w));
    btnLoadSelectedProfile = actionButton(actLoadSelectedProfile, w);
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
    // Reached by Tab after the rate it tells of, and clicked with Space or Enter.
    sbtnAudioBitrateInfo->setFocusPolicy(Qt::TabFocus);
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
    // Made in the order Tab takes them: the top row first, the tag library's picture too.
    cbTagSettings = newList(w);
    btnTagCopy = pngActionButton(actTagCopy, w, true); // the three tag buttons show glyphs only
    btnTagPaste = pngActionButton(actTagPaste, w, true);
    btnTagClear = pngActionButton(actTagClear, w, true);
    imgTagLibrary = new TTagLibraryPicture(w);
    edTagArtist = new QLineEdit(w);
    edTagAlbum = new QLineEdit(w);
    edTagTitle = new QLineEdit(w);
    btnTagFileName = new TQzpPngButton(w);
    btnTagFileName->setAutoDefault(false);
    // The two combos' and the memo's captions are their bound labels; the grid keeps their room.
    const auto newTagList = [w]() {
        auto *cb = new TQzpComboBox(w);
        cb->setEditable(true);
        KeepStyleDisabledGround(*cb);
        return cb;
    };
    cbTagYear = newTagList();
    cbTagGenres = newTagList();
    edTagTrackNo = new QLineEdit(w);
    lblTagTrackSep = new QLabel(QStringLiteral(" / "), w);
    edTagTrackNo2 = new QLineEdit(w);
    chTagAutoNumbering = new QCheckBox(w);
    // Made in the order Tab takes them: the comment above the encoder's note.
    meTagComment = new TQzpMemo(w);
    meTagComment->setMaximumHeight(60);
    meTagComment->SetBoundLabelPosition(lpAbove);
    meTagComment->SetBoundLabelSpacing(2);
    KeepStyleDisabledGround(*meTagComment); // greys as the lists beside it
    KeepFocusFrame(meTagComment);           // a text field's own frame shows no focus
    chTagAddEncoderInfo = new QCheckBox(w);
    lblTagSettings = new QLabel(w);
    lblMP3TagsToWrite = new QLabel(w);
    cbMP3TagsToWrite = newList(w);

    grid->addWidget(lblTagSettings, 0, 0);
    grid->addWidget(cbTagSettings, 0, 1);
    auto *tagButtons = new QHBoxLayout;
    for (TQzpPngButton *b : {btnTagCopy, btnTagPaste, btnTagClear})
        tagButtons->addWidget(b);
    tagButtons->addStretch(1);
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
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, which it scrolls into view
    scroll->setWidgetResizable(true);
    // The panel is as high as the fields; it scrolls down only in a window too low for them.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

} // namespace kelvara
