#pragma once
// The settings column's toolbar tbNav and the column's two states: expanded (at least 382
// pixels, the four settings panels under the toolbar) and collapsed (a 26-pixel strip showing
// only "<<", the splitter hidden). The panel actions open one panel and close the other three.
#include <QWidget>

class QAction;
class QToolBar;
class QToolButton;

namespace kelvara
{

class TFormMain;
class TQZNxFlipPanel;

class TSettingsColumn : public QWidget
{
  public:
    // Scroll: the scroll box holding the four panels; it goes under the toolbar.
    TSettingsColumn(TFormMain &Form, QWidget *Scroll, QWidget *Parent);

    QToolBar *tbNav; // the four panel buttons
    QToolButton *btnPanelsExpand, *btnPanelsCollapse;
    QToolButton *btnShowSettingsPanel; // "<<", shown only while collapsed
    QToolButton *spbtnExpander;        // ">>>", right of the toolbar

    // Once the window is built: Tab takes the bar above the panels before the panels' controls.
    void PutBarBeforePanels();
    bool Collapsed() const;
    // actShowHideSettingsPanel: flips the state.
    void actShowHideSettingsPanelExecute();
    void SetCollapsed(bool Collapsed);
    // Expands the column when collapsed, then opens only Panel of the four.
    void ShowOnlyPanel(TQZNxFlipPanel *Panel);
    void actPanelsExpandExecute();
    void actPanelsCollapseExecute();
    // The two buttons' hints, from the string table; then the panels and the column take the
    // room the language's captions need.
    void SetLang();
    // The expanded width: the designed 382 pixels, or more where the toolbar's four captions or
    // a panel's row would not show whole in them.
    int ExpandedWidth() const;
    // Gives the expanded column its width, unless the user dragged it to another, and the lists
    // that show every entry theirs.
    void FitWidth();

  private:
    void Realign();

    TFormMain &FForm;
    QWidget *FScroll;
    int FFittedWidth = 0; // the expanded width the column last gave itself
};

} // namespace kelvara
