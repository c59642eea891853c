#include "ui/SettingsColumn.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/FlipPanel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "ui/ColumnWheel.h"
#include "ui/Glyphs.h"
#include "ui/Main.h"
#include "ui/MainPanels.h"
#include "ui/ProfileList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvara
{

namespace
{

// The width that shows each entry of cb whole, from the entries alone (the list's own hint
// keeps the widest it ever had).
int WidthForEntries(const QComboBox &cb)
{
    int text = 0;
    for (int i = 0; i < cb.count(); ++i)
        text = std::max(text, cb.fontMetrics().horizontalAdvance(cb.itemText(i)));
    QStyleOptionComboBox o;
    o.initFrom(&cb);
    o.editable = cb.isEditable();
    return cb.style()
               ->sizeFromContents(QStyle::CT_ComboBox, &o,
                                  QSize(text + 4, cb.fontMetrics().height()), &cb)
               .width();
}

// Enter or Return on a focused button clicks it, as Space does.
class TEnterClicks : public QObject
{
  public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                if (auto *b = qobject_cast<QAbstractButton *>(Watched)) {
                    b->click();
                    return true;
                }
        }
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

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
    tbNav->setFont(QFont(font().family(), NavToolbarPointSize));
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
    // The panel links are reached by Tab like the buttons beside them, and open their panel
    // with Enter as well as Space.
    auto *enterClicks = new TEnterClicks;
    enterClicks->setParent(this);
    for (QAction *a : tbNav->actions())
        if (auto *b = qobject_cast<QToolButton *>(tbNav->widgetForAction(a))) {
            b->setObjectName(QStringLiteral("btn") + a->objectName());
            b->setFocusPolicy(Qt::TabFocus);
            b->installEventFilter(enterClicks);
        }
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
    // Tab goes to the fields, which it scrolls into view; the column itself shows no focus.
    Scroll->setFocusPolicy(Qt::NoFocus);
    if (auto *scroll = qobject_cast<QScrollArea *>(Scroll)) {
        ScrollColumnByWheel(*scroll);
        // The column scrolls Tab's steps within it only; one from outside lands here too. Focus
        // that comes back with the window (another program, a closed dialog) leaves the
        // column where the user scrolled it.
        connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget *old, QWidget *now) {
            if (old && now && old->window() == now->window() && scroll->widget() &&
                scroll->widget()->isAncestorOf(now))
                scroll->ensureWidgetVisible(now, 0, 8);
        });
    }
}

bool TSettingsColumn::Collapsed() const
{
    return SettingsPanelCollapsed;
}

void TSettingsColumn::PutBarBeforePanels()
{
    QWidget *first = nullptr;
    for (QWidget *w = window()->nextInFocusChain(); w && w != window(); w = w->nextInFocusChain())
        if (FScroll->isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus) {
            first = w;
            break;
        }
    if (!first)
        return;
    QList<QWidget *> bar{btnShowSettingsPanel};
    for (QAction *a : tbNav->actions())
        if (QWidget *b = tbNav->widgetForAction(a))
            bar << b;
    bar << btnPanelsExpand << btnPanelsCollapse << spbtnExpander;
    // After the Tab stop before the first control: a container there would take the bar
    // behind its own children.
    QWidget *before = first->previousInFocusChain();
    while (before != window() &&
           (!(before->focusPolicy() & Qt::TabFocus) || before->isAncestorOf(first)))
        before = before->previousInFocusChain();
    for (QWidget *w : bar) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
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
    if (Collapsed) {
        FForm.pnNav->setFixedWidth(NavPanelCollapsedWidth);
    } else {
        FFittedWidth = ExpandedWidth();
        FForm.pnNav->setFixedWidth(FFittedWidth);
    }
    SetLang();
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
    FitWidth();
}

void TSettingsColumn::FitWidth()
{
    // Lists whose entries are all short enough: the chosen one always shows whole.
    for (QComboBox *cb : std::initializer_list<QComboBox *>{FForm.cbPresets, FForm.cbTagSettings,
                                                             FForm.cbMP3TagsToWrite})
        cb->setMinimumWidth(WidthForEntries(*cb));
    // "<-FN" is a short caption; a push button's usual width would widen the Metadata fields.
    FForm.btnTagFileName->setFixedWidth(
        FForm.btnTagFileName->fontMetrics().horizontalAdvance(FForm.btnTagFileName->text()) + 20);
    // A width the splitter gave the column is the user's: it stays until the column is shown
    // again.
    if (SettingsPanelCollapsed ||
        (FFittedWidth > 0 && FForm.pnNav->maximumWidth() != FFittedWidth))
        return;
    FFittedWidth = ExpandedWidth();
    FForm.pnNav->setFixedWidth(FFittedWidth);
}

int TSettingsColumn::ExpandedWidth() const
{
    // What the toolbar row needs with every panel button shown, and what the widest panel row
    // needs beside the scroll bar; the panel's own line on the left comes on top.
    // The toolbar's buttons, not its own hint, which keeps an earlier style's larger one.
    int bar = tbNav->layout()->contentsMargins().left() + tbNav->layout()->contentsMargins().right();
    for (QAction *a : tbNav->actions())
        if (QWidget *w = tbNav->widgetForAction(a); w && a->isVisible())
            bar += w->sizeHint().width() + tbNav->layout()->spacing();
    for (QWidget *w :
         std::initializer_list<QWidget *>{btnPanelsExpand, btnPanelsCollapse, spbtnExpander})
        bar += w->sizeHint().width();
    bar += 4; // the gap before the expander
    // A flip panel places its body itself: its need is its body's, inside its border.
    int panels = 0;
    for (TQZNxFlipPanel *p : {FForm.fpOutput, FForm.fpProfile, FForm.fpAudio, FForm.fpAdditional})
        panels = std::max(panels, p->Body()->minimumSizeHint().width() + p->InnerMargins().Left +
                                      p->InnerMargins().Right + 2 * p->BorderWidth());
    if (auto *scroll = qobject_cast<QScrollArea *>(FScroll); scroll && scroll->widget()) {
        const QMargins m = scroll->widget()->layout()->contentsMargins();
        panels += m.left() + m.right() +
                  scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    }
    const QMargins lines = FForm.pnNav->layout() ? FForm.pnNav->layout()->contentsMargins()
                                                 : QMargins();
    return std::max(NavPanelWidth, std::max(bar, panels) + lines.left() + lines.right());
}

void TSettingsColumn::Realign()
{
    if (auto *scroll = qobject_cast<QScrollArea *>(FScroll); scroll && scroll->widget())
        scroll->widget()->layout()->activate();
    if (QLineEdit *edit = FForm.cbOutDir->lineEdit())
        edit->deselect();
}

} // namespace kelvara
