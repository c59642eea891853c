#include "ui/MainPanels.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/Panel.h"
#include "components/SimplePanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelvara
{

namespace
{

// The panels' line colour beside the grid and the settings column.
constexpr TColor PanelLineColor = 0x00B7B7B7;

// Lines on the left and at the top only, on a flat button face.
void SetLeftTopLines(TQzpPanelAppearance &a)
{
    a.SetDrawGradient(false);
    a.SetBackgroundColor(clBtnFace);
    a.SetDrawBorder(true);
    a.Borders().Right().SetVisible(false);
    a.Borders().Bottom().SetVisible(false);
    a.Borders().Left().Pen().SetColor(PanelLineColor);
    a.Borders().Top().Pen().SetColor(PanelLineColor);
}

// Content fills Panel, a pixel off its left and top lines.
void FillLeavingLines(QWidget &Panel, QWidget *Content)
{
    auto *layout = new QVBoxLayout(&Panel);
    layout->setContentsMargins(1, 1, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Content);
}

} // namespace

void SetupMainSplitter(TQZAdvSplitter &spMain)
{
    spMain.setObjectName(QStringLiteral("spMain"));
    spMain.SetAlign(alRight);
    spMain.SetGripStyle(sgFlatDots);
    TSplitterAppearance &a = spMain.Appearance();
    a.SetBorderColor(clNone);
    a.SetBorderColorHot(clNone);
    // The designed colours: a flat button face, a darker one under the mouse.
    a.SetColor(0x00F0F0F0);
    a.SetColorTo(0x00F0F0F0);
    a.SetColorHot(0x00DADADA);
    a.SetColorHotTo(0x00DADADA);
    a.SetGripBrushColor(0x00A5A5A5);
    a.SetGripPenColor(0x00A5A5A5);
    spMain.DblClickAction = dbaDefault;
    spMain.DefaultSize = 0;
    spMain.Persist.Enable = false;
}

void SetupNavPanel(TQzpBasicPanel &pnNav, QWidget *Content)
{
    pnNav.setObjectName(QStringLiteral("pnNav"));
    pnNav.setFixedWidth(NavPanelWidth);
    SetLeftTopLines(pnNav.Appearance());
    FillLeavingLines(pnNav, Content);
}

void SetupGridPanel(TQzpPanel &pnMain, QWidget *Content)
{
    pnMain.setObjectName(QStringLiteral("pnMain"));
    SetLeftTopLines(pnMain.Appearance());
    FillLeavingLines(pnMain, Content);
}

TQzpSimplePanel *NewAudioBox(QWidget *Parent, const char *Name,
                             std::initializer_list<QWidget *> Controls)
{
    auto *box = new TQzpSimplePanel(Parent);
    box->setObjectName(QLatin1String(Name));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : Controls)
        row->addWidget(w);
    return box;
}

void PrepareAudioBox(TQzpSimplePanel &Box, const QWidget &AudioPanel)
{
    Box.Appearance().SetBorderStyle(psClear);
    Box.Appearance().SetBackgroundColor(
        ToTColor(AudioPanel.palette().color(AudioPanel.backgroundRole())));
}

} // namespace kelvara
