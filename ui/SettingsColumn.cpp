#include "ui/SettingsColumn.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/FlipPanel.h"
#include "engine/AppStrings.h"
#include "ui/Glyphs.h"
#include "ui/Main.h"
#include "ui/MainPanels.h"
#include "ui/ProfileList.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara
{

TSettingsColumn::TSettingsColumn(TFormMain &Form, QWidget *Scroll, QWidget *Parent)
    : QWidget(Parent), FForm(Form), FScroll(Scroll)
{
    setObjectName(QStringLiteral("pnNavContent"));
    tbNav = new QToolBar(this);
    tbNav->setObjectName(QStringLiteral("tbNav"));
    tbNav->setMovable(false);
    tbNav->setFloatable(false);
    tbNav->setIconSize(QSize(16, 16));
    tbNav->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbNav->setFont(QFont(font().family(), 8));
    tbNav->layout()->setSpacing(0);
    tbNav->layout()->setContentsMargins(0, 0, 0, 0);

    // Plain buttons for the two toggles, beside the toolbar so the expander never moves into
    // its overflow menu; each keeps its own caption and hint, which a button bound to the one
    // action would take from it.
    const auto toggle = [this](const QString &text, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this,
                [this] { FForm.actShowHideSettingsPanel->trigger(); });
        return b;
    };
    btnShowSettingsPanel = toggle(QStringLiteral("<<"), "btnShowSettingsPanel");
    btnShowSettingsPanel->setFixedWidth(NavPanelCollapsedWidth - 2);
    tbNav->addActions({Form.actPanels_ShowOutput, Form.actPanels_ShowProfile,
                       Form.actPanels_ShowAudio, Form.actPanels_ShowAdditional});
    // Expand and collapse show their pictures only, beside the toolbar with the expander: the
    // four panel captions take the toolbar's room, and a long translation only pushes one of
    // them into the toolbar's overflow menu.
    Form.actPanelsExpand->setIcon(ProgramGlyphIcon(TGlyphKind::ExpandAll));
    Form.actPanelsCollapse->setIcon(ProgramGlyphIcon(TGlyphKind::CollapseAll));
    const auto iconButton = [this](QAction *a) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        return b;
    };
    btnPanelsExpand = iconButton(Form.actPanelsExpand);
    btnPanelsCollapse = iconButton(Form.actPanelsCollapse);
    spbtnExpander = toggle(QStringLiteral(">>>"), "spbtnExpander");
    QFont consolas = spbtnExpander->font();
    consolas.setFamilies({QStringLiteral("Consolas"), QStringLiteral("monospace")});
    spbtnExpander->setFont(consolas);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(btnShowSettingsPanel);
    bar->addWidget(tbNav, 1);
    bar->addWidget(btnPanelsExpand);
    bar->addWidget(btnPanelsCollapse);
    bar->addSpacing(4);
    bar->addWidget(spbtnExpander);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(Scroll, 1);
    layout->addStretch(0); // keeps "<<" at the top while the column is collapsed

    connect(Form.actShowHideSettingsPanel, &QAction::triggered, this,
            [this] { actShowHideSettingsPanelExecute(); });
    connect(Form.actPanels_ShowOutput, &QAction::triggered, this,
            [this] { ShowOnlyPanel(FForm.fpOutput); });
    connect(Form.actPanels_ShowProfile, &QAction::triggered, this,
            [this] { ShowOnlyPanel(FForm.fpProfile); });
    connect(Form.actPanels_ShowAudio, &QAction::triggered, this,
            [this] { ShowOnlyPanel(FForm.fpAudio); });
    connect(Form.actPanels_ShowAdditional, &QAction::triggered, this,
            [this] { ShowOnlyPanel(FForm.fpAdditional); });
    connect(Form.actPanelsExpand, &QAction::triggered, this, [this] { actPanelsExpandExecute(); });
    connect(Form.actPanelsCollapse, &QAction::triggered, this,
            [this] { actPanelsCollapseExecute(); });
    btnShowSettingsPanel->hide();
}

bool TSettingsColumn::Collapsed() const
{
    return SettingsPanelCollapsed;
}

void TSettingsColumn::actShowHideSettingsPanelExecute()
{
    SetCollapsed(!SettingsPanelCollapsed);
}

void TSettingsColumn::SetCollapsed(bool Collapsed)
{
    SettingsPanelCollapsed = Collapsed;
    btnShowSettingsPanel->setVisible(Collapsed);
    for (QWidget *w :
         std::initializer_list<QWidget *>{tbNav, btnPanelsExpand, btnPanelsCollapse, spbtnExpander})
        w->setVisible(!Collapsed);
    FScroll->setHidden(Collapsed);
    FForm.spMain->setHidden(Collapsed);
    FForm.pnNav->setFixedWidth(Collapsed ? NavPanelCollapsedWidth : NavPanelWidth);
    SetLang();
    if (!Collapsed)
        FForm.tmFixControlPos->start();
    // Once the column was collapsed or shown, the list's entries are drawn 36 pixels high.
    FForm.ProfileList()->SetItemHeight(36);
    Realign();
}

void TSettingsColumn::ShowOnlyPanel(TQZNxFlipPanel *Panel)
{
    if (SettingsPanelCollapsed)
        SetCollapsed(false);
    for (TQZNxFlipPanel *p : {FForm.fpOutput, FForm.fpProfile, FForm.fpAudio, FForm.fpAdditional})
        p->SetExpanded(p == Panel);
    FForm.InitControls();
    Realign();
}

void TSettingsColumn::actPanelsExpandExecute()
{
    for (TQZNxFlipPanel *p : {FForm.fpOutput, FForm.fpProfile, FForm.fpAudio, FForm.fpAdditional})
        p->SetExpanded(true);
    Realign();
    FForm.InitControls();
}

void TSettingsColumn::actPanelsCollapseExecute()
{
    for (TQZNxFlipPanel *p : {FForm.fpOutput, FForm.fpProfile, FForm.fpAudio, FForm.fpAdditional})
        p->SetExpanded(false);
    FForm.InitControls();
}

void TSettingsColumn::SetLang()
{
    const TMainModuleStrings &s = AppStrings.Main;
    btnShowSettingsPanel->setToolTip(s.actShowSettingsPanel);
    spbtnExpander->setToolTip(s.actHideSettingsPanel);
}

void TSettingsColumn::Realign()
{
    if (auto *scroll = qobject_cast<QScrollArea *>(FScroll); scroll && scroll->widget())
        scroll->widget()->layout()->activate();
    if (QLineEdit *edit = FForm.cbOutDir->lineEdit())
        edit->deselect();
}

} // namespace kelvara
