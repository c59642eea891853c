#include "ui/MainLang.h"

#include "engine/settings/SharedIni.h"
#include "foundation/MemIniFile.h"
#include "ui/CaptionSetters.h"
#include "ui/FileGrid.h"
#include "ui/LangIniList.h"
#include "ui/LangListRules.h"
#include "ui/Main.h"
#include "ui/MainControls.h"
#include "ui/MainPanels.h"
#include "ui/SettingsColumn.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QToolBar>

namespace kelvara
{

namespace
{

using S = TMainModuleStrings;

// One control and the field of its text; a control the window does not have yet is skipped.
struct TCaptionRow {
    void (*Apply)(TFormMain &, const QString &);
    QString S::*Field;
};

#define MENU(m)                                                                                    \
    [](TFormMain &f, const QString &t) {                                                           \
        if (f.m)                                                                                   \
            f.m->setTitle(t);                                                                      \
    }
#define BOUND(m) [](TFormMain &f, const QString &t) { SetLabelCaption(f.BoundLabel(f.m), t); }
#define COMBO(m) [](TFormMain &f, const QString &t) { SetComboLabelCaption(f.m, t); }
#define CHECK(m) [](TFormMain &f, const QString &t) { SetCheckBoxCaption(f.m, t); }
#define LABEL(m) [](TFormMain &f, const QString &t) { SetLabelCaption(f.m, t); }
#define PANEL(m) [](TFormMain &f, const QString &t) { f.m->SetCaption(t); }

constexpr TCaptionRow kCaptionRows[] = {
    // Menus.
    {MENU(mnuFile), &S::mnuFile},
    {MENU(mnuFileList), &S::mnuFileList},
    {MENU(mnuEncoder), &S::mnuEncoder},
    {MENU(mnuHelp), &S::mnuHelp},
    {MENU(mnuColumnsMenu), &S::mnuColumns},
    {MENU(popColumnsSubmenu), &S::mnuColumns},
    // The labels bound to the settings controls and the metadata fields.
    {COMBO(cbOutputFormat), &S::lblOutputFormat},
    {COMBO(cbAudioBitrate), &S::lblAudioBitrate},
    {COMBO(cbAudioSampling), &S::lblAudioSampling},
    {COMBO(cbAudioChannels), &S::lblAudioChannels},
    {COMBO(cbAudioStereoMode), &S::lblAudioStereoMode},
    {COMBO(cbAudioAlgoQuality), &S::lblAudioAlgoQuality},
    {COMBO(cbBitrateMode), &S::lblBitrateMode},
    {COMBO(cbPresets), &S::lblLamePreset},
    {COMBO(cbAudioTrackNo), &S::gbAudioTrackNo},
    {COMBO(cbOutputExists), &S::lblIfOutputExists},
    {COMBO(cbAfterConversion), &S::lblAfterConversion},
    {COMBO(cbOutDirMode), &S::OutputDir},
    {BOUND(edTagArtist), &S::TagArtist},
    {BOUND(edTagAlbum), &S::TagAlbum},
    {BOUND(edTagTitle), &S::TagTitle},
    {BOUND(edTagTrackNo), &S::TagTrackNo},
    {COMBO(cbTagYear), &S::TagYear},
    {COMBO(cbTagGenres), &S::TagGenre},
    {COMBO(meTagComment), &S::TagComment},
    // Check boxes.
    {CHECK(chAudioLowpass), &S::chAudioLowpassFilter},
    {CHECK(chKeepDates), &S::chKeepDates},
    {CHECK(chTimeStart), &S::chTimeStart},
    {CHECK(chTimeEnd), &S::chTimeEnd},
    {CHECK(chTagAddEncoderInfo), &S::chTagAddEncoderInfo},
    {CHECK(chTagAutoNumbering), &S::chTagAutoNumbering},
    // Labels.
    {LABEL(lblAudioVolumeInfo), &S::lblAudioVolume},
    {LABEL(lblTimeStartH), &S::lblTimeH},
    {LABEL(lblTimeStartM), &S::lblTimeM},
    {LABEL(lblTimeStartS), &S::lblTimeS},
    {LABEL(lblTimeStartMs), &S::lblTimeMs},
    {LABEL(lblTimeEndH), &S::lblTimeH},
    {LABEL(lblTimeEndM), &S::lblTimeM},
    {LABEL(lblTimeEndS), &S::lblTimeS},
    {LABEL(lblTimeEndMs), &S::lblTimeMs},
    {LABEL(lblTagSettings), &S::lblTagSettings},
    {LABEL(lblMP3TagsToWrite), &S::MP3TagsToWrite},
    {[](TFormMain &f, const QString &t) { SetFlatGroupBoxCaption(f.gbTimeRange, t); },
     &S::gbTimeRange},
    {[](TFormMain &f, const QString &t) { SetPngButtonCaption(f.btnTagFileName, t); },
     &S::btnTagFileName},
    // The settings panels; the Metadata panel's caption follows its list (below).
    {PANEL(fpProfile), &S::cpProfile},
    {PANEL(fpOutput), &S::cpOutput},
    {PANEL(fpAudio), &S::cpAudio},
    {PANEL(fpAdditional), &S::cpAdditional},
};

#undef MENU
#undef BOUND
#undef COMBO
#undef CHECK
#undef LABEL
#undef PANEL

// A list as the rules see it, and back onto the combo box, which keeps its selected index.
TListState listState(const QComboBox *cb)
{
    TListState list;
    for (int i = 0; i < cb->count(); ++i)
        list.Items << cb->itemText(i);
    list.Index = cb->currentIndex();
    list.Text = cb->currentText();
    return list;
}

void applyList(QComboBox *cb, const TListState &list)
{
    for (int i = 0; i < cb->count() && i < list.Items.size(); ++i)
        cb->setItemText(i, list.Items[i]);
    cb->setCurrentIndex(list.Index);
    if (cb->isEditable())
        cb->setEditText(list.Text);
}

template <typename Rule> void relist(QComboBox *cb, Rule rule)
{
    applyList(cb, rule(listState(cb)));
}

} // namespace

void TFormMain::PrepareLangIniList()
{
    kelvara::PrepareLangIniList(AppParams.LangDir);
}

void TFormMain::InitLang(const QLocale &Locale)
{
    PrepareLangIniList();
    if (!FirstRun) {
        // The settings file names the language (the settings reader loads it again later).
        const auto ini = ReadSharedIni(AppParams.IniName, TIniEncoding::Utf8);
        AppParams.LanguageIni =
            ini->ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"), QString());
        LoadLangFile(AppStrings, AppParams.LangDir, AppParams.LanguageIni);
        return;
    }
    // A first start speaks the user's language when the program has a file for it.
    const QString name = LangFileForLocale(Locale);
    if (QFileInfo(AppParams.LangDir + u'/' + name).isFile())
        AppParams.LanguageIni = name;
    LoadLangFile(AppStrings, AppParams.LangDir, name);
}

void TFormMain::SetLang()
{
    const TUpdatingControls updating;
    const TMainModuleStrings &s = AppStrings.Main;

    // Actions and the toolbar buttons bound to them.
    for (const TMainActionRow &row : MainActionRows()) {
        QAction *a = row.Action(*this);
        if (!a)
            continue;
        if (row.Caption)
            SetActionCaption(a, s.*row.Caption, true);
        if (row.ButtonCaption)
            a->setIconText(s.*row.ButtonCaption);
    }
    if (actGoToDonation)
        SetActionCaption(actGoToDonation, AppStrings.About.Donation, true);
    // The PNG buttons bound to actions: "..." beside the folder, and the glyph-only buttons with
    // no text; their hints stay their actions'.
    SetPngButtonCaption(btnBrowseOutDir, QStringLiteral("..."));
    for (TQzpPngButton *b : {btnEditOutputDirList, btnTagCopy, btnTagPaste, btnTagClear})
        SetPngButtonText(b, QString());

    // Menus, bound labels, check boxes, labels and panels.
    for (const TCaptionRow &row : kCaptionRows)
        row.Apply(*this, s.*row.Field);
    chKeepDates->setToolTip(s.KeepDates);
    btnTagFileName->setToolTip(s.btnTagFileNameHint);
    FitTagLabelRoom(); // the bound labels' captions changed

    // The grid's headers and its column-visibility actions.
    FGrid->SetLang();

    // The lists, each keeping its selection.
    relist(cbOutputFormat,
           [&](TListState l) { return ReplaceListItems(l, 2, {s.ExtractAudioStream}); });
    relist(cbProfileNew, [&](TListState l) {
        return ProfileNewList(l, s.cbProfile_TheLastSessionSettings, s.cbProfile_DefaultSettings,
                              s.ExtractAudioStream);
    });
    relist(cbAudioTrackNo,
           [&](TListState l) { return ReplaceListItems(l, 0, {AudioTrackAutoEntry(s)}); });
    for (QComboBox *cb : {cbAudioBitrate, cbAudioSampling})
        relist(cb, [&](TListState l) { return AutoListKeepingNumber(l, s.Auto); });
    relist(cbAudioChannels, [&](TListState l) { return AutoListChannels(l, s.Auto); });
    for (QComboBox *cb : {cbAudioStereoMode, cbAudioAlgoQuality})
        relist(cb, [&](TListState l) { return ReplaceListItems(l, 0, {s.Auto}); });
    relist(cbOutDirMode, [&](TListState l) { return ReplaceListItems(l, 0, OutDirModeItems(s)); });
    relist(cbAfterConversion,
           [&](TListState l) { return ReplaceListItems(l, 0, AfterConversionItems(s)); });
    relist(cbOutputExists,
           [&](TListState l) { return ReplaceListItems(l, 0, OutputExistsItems(s)); });
    relist(cbTagSettings, [&](TListState l) {
        return TagSettingsList(l, {s.Tag_Copy, s.Tag_Add, s.Tag_None});
    });
    fpTag->SetCaption(s.cpTag + QStringLiteral(" - ") + cbTagSettings->currentText());

    // The dialogs build their filters from the table when they open (DialogFilter).

    if (SettingsColumn())
        SettingsColumn()->SetLang();
    // Made of translated words.
    UpdateOutputPanelRightCaption();
    UpdateAudioPanelRightCaption();
    // The smallest window still shows the toolbar's captions whole, in any language.
    setMinimumWidth(std::max(MainMinimumWidth, tbMain->sizeHint().width()));
}

} // namespace kelvara
