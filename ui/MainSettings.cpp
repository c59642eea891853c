/*
 * Moves the main window's state between its controls and plain records, and runs the settings INI
 * through them. GetMainSettings and GetWindowState read the encoder controls, the flip panels, the
 * grid and the progress window into TMainSettings and TSettingsWindowState. SetMainSettings and
 * SetWindowState write such records back, checking each index against its list.
 * LoadSettingsFromIni fills both records from the controls as they stand, hands them to the INI
 * reader, and on success applies what comes back, then the language and the style.
 * SaveSettingsToIni reads the same records and gives them to the writer, and lines the reader did
 * not use wait for TellUnusedSettingsLines.
 */
#include "ui/MainSettings.h"

#include "components/SpTBXHelpers.h"
#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "foundation/Dialogs.h"
#include "ui/CaptionSetters.h"
#include "ui/FileGrid.h"
#include "ui/MainLang.h"
#include "ui/Progress.h"
#include "ui/StyleAppliers.h"
#include "ui/VisualStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace kelvara
{

// --- Settings record ------------------------------------------------------------------------

TMainSettings TFormMain::GetMainSettings() const
{
    // Lists kept by position give currentIndex. Bitrate, sampling, year and genre give their shown
    // text, which SetMainSettings matches back against the entries. The channels list gives both.
    TMainSettings s;
    // Item 0 of the bitrate, sampling and channels lists is this word, so the texts read below may
    // be it; the current language's word goes with the record.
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
    // The volume is the track bar's position, not a list entry.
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
    // The guard lives until the method returns; handlers that test UpdatingControls pass over the
    // control changes made here.
    const TUpdatingControls updating;
    // An index below 0 or past the last entry leaves the list's selection as it was. For example,
    // 5 on a four-entry list changes nothing.
    const auto index = [](QComboBox *cb, int i) {
        if (i >= 0 && i < cb->count())
            cb->setCurrentIndex(i);
    };
    // A text that is one of the list's entries selects it; the lists take no free text.
    const auto text = [](QComboBox *cb, const QString &t) {
        // findText matches a whole entry. When nothing matches, an editable box shows the text as
        // typed, and a non-editable one keeps its current entry.
        const int i = cb->findText(t);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(t);
    };
    index(cbOutDirMode, s.OutDirMode);
    // The output folder is set as edit text whether or not the history list holds it.
    cbOutDir->setEditText(s.OutDir);
    index(cbOutputExists, s.OutputExists);
    chKeepDates->setChecked(s.KeepDates);
    index(cbOutputFormat, s.OutputFormat);
    index(cbBitrateMode, s.BitrateMode);
    text(cbAudioBitrate, s.AudioBitrate);
    index(cbPresets, s.Preset);
    text(cbAudioSampling, s.AudioSampling);
    // The channels index is applied as read: one the list does not hold selects nothing.
    cbAudioChannels->setCurrentIndex(
        s.AudioChannelsIndex < cbAudioChannels->count() ? std::max(s.AudioChannelsIndex, -1) : -1);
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
    // Run once after every field is set, so its work sees the restored volume and the rest of the
    // record.
    tbAudioVolumeChange();
}

// --- Settings INI ---------------------------------------------------------------------------

TSettingsWindowState TFormMain::GetWindowState() const
{
    TSettingsWindowState st;
    st.Maximized = isMaximized();
    // normalGeometry is the size and place the window has when not maximized; when Qt reports it
    // invalid, the current geometry is used.
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    // Left and Top are where the frame stands, as a window is placed; the size is the inside.
    const QPoint frame = geometry().topLeft() - frameGeometry().topLeft();
    // Example: with the client area at (108,131) and the frame at (100,100), frame is (8,31), so
    // Left and Top are saved as 100 and 100.
    st.Left = bounds.left() - frame.x();
    st.Top = bounds.top() - frame.y();
    st.Width = bounds.width();
    st.Height = bounds.height();
    // The collapsed state of the settings column comes from the window's own flag, not from a
    // widget.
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
    st.RowHeight = FGrid->RowHeight();
    // The family and point size of the grid's cells; SetWindowState gives them back through
    // SetGridFont.
    st.ListFontName = ng->font().family();
    st.ListFontSize = ng->font().pointSize();
    // One entry per grid column, sized first so that ngGetColumnInfo fills each in place.
    st.Columns.resize(GridColumnCount);
    for (int col = 0; col < GridColumnCount; ++col)
        FGrid->ngGetColumnInfo(col, st.Columns[col]);

    st.LastDir = AppParams.LastDir;
    st.EscExit = FEscExit;
    if (FVisualStyles)
        st.ActiveStyleName = FVisualStyles->ActiveStyle().Name;
    // The progress window's check box and bounds are saved only while that window exists;
    // otherwise st.Progress keeps its default.
    if (FFormProgress) {
        const QRect pb = FFormProgress->geometry();
        st.Progress = TProgressWindowState{FFormProgress->chCloseAfterConversion->isChecked(),
                                           pb.left(), pb.top(), pb.width(), pb.height()};
    }
    return st;
}

void TFormMain::SetWindowState(const TSettingsWindowState &State)
{
    // Width and Height are the inside size GetWindowState saved, so resize takes them directly.
    // The place is set after the size.
    resize(State.Width, State.Height);
    // The frame's place: the window manager adds its title bar below it, not above.
    if (QWindow *handle = windowHandle(); handle && !isVisible())
        handle->setFramePosition(QPoint(State.Left, State.Top));
    else
        move(State.Left, State.Top);
    // Maximized is added to the existing state flags, so the size and place set above remain the
    // ones the window returns to.
    if (State.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    fpOutput->SetExpanded(State.fpOutputExpanded);
    fpProfile->SetExpanded(State.fpProfileExpanded);
    fpAudio->SetExpanded(State.fpAudioExpanded);
    fpAdditional->SetExpanded(State.fpAdditionalExpanded);
    fpTag->SetExpanded(State.fpTagExpanded);
    // Only a collapsed column is applied; a false flag leaves the column as it is.
    if (State.RightPanelCollapsed)
        SetSettingsPanelCollapsed(true);

    // The font first: a header given a new font may widen its narrowest sections, and the
    // saved widths must win.
    SetGridFont(ng, State.ListFontName, State.ListFontSize);
    // The header's height follows the saved font size, not the grid's current font.
    ng->horizontalHeader()->setFixedHeight(GridHeaderHeight(State.ListFontSize));
    // After the font, whose height would otherwise hold the rows at what it needs.
    FGrid->SetRowHeight(State.RowHeight);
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
    // The column-visibility actions are rebuilt after the columns have their saved state, so their
    // checks match.
    FGrid->InitColVisibleActions(UpdatingControls);

    FEscExit = State.EscExit;
    // The Esc action works only when the settings ask Esc to close the program.
    actEsc->setEnabled(FEscExit);
    // The start folders change only when the reader marked LastDir as changed.
    if (State.LastDirChanged)
        UpdateInitialFolders(State.LastDir);
}

void TFormMain::LoadSettingsFromIni()
{
    // Both records start from what the controls hold now, and records groups them with AppParams
    // and ToolSettings for the reader. The filled copies are applied below.
    TMainSettings settings = GetMainSettings();
    TSettingsWindowState window = GetWindowState();
    const TSettingsRecords records{AppParams, ToolSettings, settings, window};
    // With no primary screen, screen keeps its default value.
    TScreenSize screen;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = TScreenSize{primary->geometry().width(), primary->geometry().height()};
    // On a false return nothing below runs: the controls, the language and the style stay as they
    // were.
    if (!kelvara::LoadSettingsFromIni(AppParams.IniName, records, screen, FAppDir,
                                      &FUnusedSettingsLines))
        return;
    // The file's LanguageIni wins over the language chosen at the start.
    AppStrings.SetEN();
    LoadLangFile(AppStrings, AppParams.LangDir, AppParams.LanguageIni);
    // The encoder fields first, then the window, panels and grid.
    SetMainSettings(settings);
    SetWindowState(window);
    if (FVisualStyles) {
        // A styles folder of the settings is listed now; a style it does not hold starts in
        // the Windows look, so standard widgets and the program's own parts agree.
        ChangeStylesDirectory(*FVisualStyles, AppParams.StylesDir);
        AppParams.StyleName = StartupStyleName(*FVisualStyles, AppParams.StyleName);
    }
    // Runs with or without FVisualStyles, using the name as the settings left it.
    SetStyleColors(AppParams.StyleName);
}

void TFormMain::TellUnusedSettingsLines()
{
    // Nothing to report when the reader left no unused lines.
    if (FUnusedSettingsLines.isEmpty())
        return;
    // In an automatic run the lines go to the console report and no box is shown.
    if (AppParams.RunParams.bAutoConvert) {
        ReportLine(FUnusedSettingsLines);
        return;
    }
    // Once the window is there: the box belongs to it.
    QTimer::singleShot(0, this, [this] {
        // FClosed is tested when the timer fires, since the window may have started closing before
        // the event loop got there.
        if (!FClosed)
            WarnBox(FUnusedSettingsLines, AppTitleText(), this);
    });
}

// Returns the writer's result; a failure message appears in a warning box owned by this window.
bool TFormMain::SaveSettingsToIni()
{
    TMainSettings settings = GetMainSettings();
    TSettingsWindowState window = GetWindowState();
    const TSettingsRecords records{AppParams, ToolSettings, settings, window};
    return SaveSettingsToIniReporting(AppParams.IniName, records, [this](const QString &message) {
        WarnBox(message, AppTitleText(), this);
    });
}

} // namespace kelvara
