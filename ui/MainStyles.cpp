#include "ui/MainStyles.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/FlipPanel.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "components/SimplePanel.h"
#include "components/TrackBar.h"
#include "engine/PROCS.h"
#include "ui/About.h"
#include "ui/CheckUpdate.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/FormListFileEdit.h"
#include "ui/Main.h"
#include "ui/MainImages.h"
#include "ui/Options.h"
#include "ui/MainPanels.h"
#include "ui/PanelFit.h"
#include "ui/Progress.h"
#include "ui/SeparatorLines.h"
#include "ui/SettingsColumn.h"
#include "ui/SkinManager.h"
#include "ui/SkinResources.h"
#include "ui/StyleAppliers.h"
#include "ui/StyleManager.h"
#include "ui/ToolsInfo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QMenuBar>
#include <QToolBar>

namespace kelvara
{

namespace
{

// The Windows look's line beside the grid and the settings column.
constexpr TColor WindowsPanelLineColor = 0x00B7B7B7;

} // namespace

void FillMainWindowsColors(TStyleColors &C, TQZNxFlipPanel &Template,
                           const TQZAdvSplitter &Splitter, const TQZNxTrackBar6 &Volume)
{
    FillGridWindowsColors(C);
    C[scFlipPanelColor] = Template.Color();
    C[scFlipHeaderColor] = Template.HeaderColor();
    C[scFlipHeaderColorTo] = Template.HeaderColorTo();
    C[scFlipBorderColor] = Template.HeaderHotBorderColor();
    C[scFlipHeaderFont] = Template.HeaderFont().Color();
    C[scFlipHeaderHotColor] = Template.HeaderHotColor();
    C[scFlipTriangleColor] = Template.ToggleTriangleColor();
    C[scFlipTriangleHotColor] = Template.ToggleTriangleHotColor();
    const TSplitterAppearance &s = Splitter.Appearance();
    C[scSplitterColor] = s.Color();
    C[scSplitterHotColor] = s.ColorHot();
    C[scSplitterGripColor] = s.GripBrushColor();
    C[scTrackProgress] = Volume.ProgressColor();
    C[scTrackColor] = Volume.TrackColor();
    C[scTrackBorder] = Volume.TrackBorderColor();
    C[scTrackThumb] = Volume.ThumbColor();
    C[scTrackThumbBorder] = Volume.ThumbBorderColor();
    C[scTrackThumbHot] = Volume.ThumbHotColor();
    C[scTrackThumbHotBorder] = Volume.ThumbHotBorderColor();
    C[scTrackTickMark] = Volume.TickMarkColor();
    C[scTrackSigns] = Volume.SignsColor();
}

void TFormMain::FillWindowsStyleColors()
{
    FillMainWindowsColors(VisualStyleColors[GetStyleColorsIndex(QStringLiteral("Windows"))],
                          *fpTemplate, *spMain, *tbAudioVolume);
}

void TFormMain::PrepareSkins()
{
    TSkinManager &skins = SkinManager();
    for (const TBuiltInSkin &skin : BuiltInSkins)
        if (const std::optional<QStringList> lines =
                LoadSkinFromResource(QLatin1String(skin.Resource)))
            skins.AddSkin(*lines);
    // The toolbars and the menu bar take the skin; windows that come later attach their own.
    skins.Attach(tbMain);
    skins.Attach(tbNav);
    if (auto *bar = qobject_cast<QMenuBar *>(menuWidget()))
        skins.Attach(bar);
    for (QMenu *menu : findChildren<QMenu *>())
        skins.Attach(menu);
    skins.SetSkin(QStringLiteral("main"));
}

void TFormMain::PrepareImageList_Dark()
{
    FImageLists->PrepareImageList_Dark();
}

TMainImageLists &TFormMain::ImageLists()
{
    return *FImageLists;
}

TVisualStyles *TFormMain::VisualStyles() const
{
    return FVisualStyles.get();
}

void TFormMain::SetStyleColors(const QString &StyleName)
{
    // 1. The decisions from the names; the dark flag follows the settings' own name.
    const TStyleColors C = GetStyleColors(StyleName, VisualStyleColors);
    const bool notWindows = !IsWindowsStyle(StyleName);
    const TMainStyleDecisions d =
        MainStyleDecisions(StyleName, AppParams.StyleName, SkinManager().CurrentSkin());
    AppParams.DarkStyle = IsDarkStyle(AppParams.StyleName);

    // 2. The toolbar skin; 3. the volume bar's fill.
    // The same skin is built again: its disabled items follow the new palette.
    if (d.Skin.compare(SkinManager().CurrentSkin(), Qt::CaseInsensitive) != 0)
        SkinManager().SetSkin(d.Skin);
    else
        SkinManager().Refresh();
    tbAudioVolume->SetProgressFillMode(d.FullProgressFill ? pfmFull : pfmFullWithBorder);

    // 4. The grid; the number columns' footers share one colour.
    SetGridStyleColors(FGrid, C);
    FGrid->SetNumberFooterColor(C[scGridNumberFooter]);

    // 5. The settings panels; 6. the column's left line in the panels' header colour.
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag})
        SetFlipPanelStyleColors(panel, C, notWindows);
    pnNav->Appearance().Borders().Left().SetVisible(true);
    pnNav->Appearance().Borders().Left().Pen().SetColor(fpAudio->HeaderColor());
    for (TSeparatorLine *line :
         {shLine_Output, shLine_Profile, shLine_Audio, shLine_Additional, shLine_Metadata}) {
        line->setVisible(d.ShowSeparatorLines);
        line->SetColor(fpAudio->HeaderColor());
    }

    // 7. The Audio panel's boxes and the volume bar on the panels' colour.
    for (TQzpSimplePanel *box : {pnAudioTrack, pnAudioVolume})
        box->Appearance().SetBackgroundColor(fpOutput->Color());
    tbAudioVolume->SetColor(fpOutput->Color());

    // 8. The splitter.
    TSplitterAppearance &split = spMain->Appearance();
    split.SetColor(C[scSplitterColor]);
    split.SetColorTo(C[scSplitterColor]);
    split.SetColorHot(C[scSplitterHotColor]);
    split.SetColorHotTo(C[scSplitterHotColor]);
    split.SetGripBrushColor(C[scSplitterGripColor]);
    split.SetGripPenColor(C[scSplitterGripColor]);
    spMain->update();

    // 9. The PNG buttons; 10. the volume bar's colours.
    const std::initializer_list<TQzpPngButton *> buttons = {btnBrowseOutDir, btnEditOutputDirList,
                                                            btnTagCopy,      btnTagPaste,
                                                            btnTagClear,     btnTagFileName};
    for (TQzpPngButton *b : buttons)
        SetPngButtonStyle(b, AppParams.StyleName);
    SetTrackBarStyleColors(tbAudioVolume, C);

    // 11. The image lists: translucent icons on dark faces, and the navigation toolbar's
    // light icons. Actions, toolbars, menus and the PNG buttons bound to actions follow.
    FImageLists->UseDarkStyle(d.DarkIcons);

    // 12. The grid panel's lines; under Windows the buttons take the designed look back.
    TQzpPanelBorders &lines = pnMain->Appearance().Borders();
    if (d.WindowsLook) {
        lines.Top().Pen().SetColor(WindowsPanelLineColor);
        lines.Left().Pen().SetColor(WindowsPanelLineColor);
        pnMain->Appearance().SetDrawBorder(true);
        for (TQzpPngButton *b : buttons)
            b->Appearance().Assign(btnT->Appearance());
        // The designed grey, which the styles replace.
        fpAudio->RightCaptionFont().SetColor(fpTemplate->RightCaptionFont().Color());
        fpOutput->RightCaptionFont().SetColor(fpTemplate->RightCaptionFont().Color());
    } else {
        lines.Top().Pen().SetColor(C[scGridHeaderGrid]);
        lines.Left().Pen().SetColor(C[scGridHeaderGrid]);
        // The constant, not its value now: back under Windows it is black again.
        fpAudio->RightCaptionFont().SetColor(clWindowText);
        fpOutput->RightCaptionFont().SetColor(clWindowText);
    }
    pnMain->update();

    // 13. The navigation toolbar in the skin's menu-bar colours under Carbon.
    SkinManager().SetMenuBarLook(tbNav, d.NavAsMenuBar);
    // A sheet that goes leaves the application's font on the buttons; the column's width
    // follows their captions, so the toolbar's own 8 points come back.
    QFont navFont = tbNav->font();
    navFont.setPointSize(NavToolbarPointSize);
    tbNav->setFont(navFont);
    for (QToolButton *b : tbNav->findChildren<QToolButton *>())
        b->setFont(navFont);

    // 14. The settings column's lines follow the grid panel's.
    pnNav->Appearance().Borders().Top().Pen().SetColor(lines.Top().Pen().Color());
    pnNav->Appearance().Borders().Left().Pen().SetColor(lines.Top().Pen().Color());
    pnNav->update();
    // The panels' heights and the column's width follow the new fonts now, not once the
    // posted layout requests arrive: a window drawn in between would keep the old look's sizes.
    for (TQZNxFlipPanel *panel : {fpOutput, fpProfile, fpAudio, fpAdditional, fpTag})
        FitFlipPanelHeight(*panel);
    if (FColumn)
        FColumn->FitWidth();

    // 15. The hints: background and text of the grid, framed in the indicator's hot colour.
    SetHintColors(C[scGridBackground], C[scGridFont], C[scGridIndicatorHotBackground]);

    // The profile list's entries take their colours from the dark flag at paint time.
    cbProfileNew->update();
    if (cbProfileNew->view())
        cbProfileNew->view()->viewport()->update();
}

void TFormMain::SetAllStyleColors()
{
    // In the program's order (options, main, file information, progress, errors, About, tools
    // information, update check, output-folder list); each window only when it exists.
    const QString &name = AppParams.StyleName;
    if (FFormOptions)
        FFormOptions->SetStyleColors(name);
    SetStyleColors(name);
    if (FFormFileInfo) {
        FFormFileInfo->SetGridPalette(FGrid->Palette());
        FFormFileInfo->SetStyleColors(name);
    }
    if (FFormProgress)
        FFormProgress->SetStyleColors(name);
    if (FFormErrors)
        FFormErrors->SetStyleColors(name);
    if (FFormAbout)
        FFormAbout->SetStyleColors(name);
    if (FFormToolsInfo)
        FFormToolsInfo->SetStyleColors(name);
    if (FFormCheckUpdate)
        FFormCheckUpdate->SetStyleColors(name);
    if (FFormListFileEdit)
        FFormListFileEdit->SetStyleColors(name);
    QList<QWidget *> windows = SecondaryForms();
    windows << this << FFormListFileEdit.get();
    for (QWidget *w : windows)
        RestorePanelGradients(w, name);
}

bool TFormMain::ApplyStyle(const QString &StyleName)
{
    if (!FVisualStyles || FVisualStyles->GetStyleIndex(StyleName) < 0)
        return false;
    AppParams.StyleName = StyleName;
    FVisualStyles->SetStyle(StyleName);
    AppParams.DarkStyle = IsDarkStyle(StyleName);
    SetAllStyleColors();
    return true;
}

void TFormMain::CreateVisualStyles()
{
    FVisualStyles = std::make_unique<TVisualStyles>(AppParams.StylesDir);
    FVisualStyles->SetMainWindow(this);
}

void TFormMain::ApplyStartupStyle()
{
    const auto styleStep = [this] {
        const QPoint place = pos();
        if (!AppParams.StyleName.isEmpty() && FVisualStyles)
            FVisualStyles->SetStyle(AppParams.StyleName);
        SetStyleColors(AppParams.StyleName);
        move(place);
    };
    styleStep();
    QApplication::setFont(QFont(font().family(), 9), "QMenu");
    styleStep();
}

} // namespace kelvara
