#pragma once
// The main window's actions as data: one row per action (design name, caption field, key,
// check mark, whether it stays on during a batch or goes off while files are added), the menus,
// toolbars and popup menus as lists of action names, the builder that fills them, and the
// enabling policy that DisableAll, EnableAll and InitControls apply.
#include "engine/AppStrings.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <span>

class QAction;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;

namespace kelvara
{

class TFormMain;

// One action of the main window. Caption: the field that gives its caption and hint (null:
// Fixed, or another method words it); ButtonCaption: the caption of a toolbar button bound to
// it (its icon text).
struct TMainActionRow {
    const char *Name;
    QAction *TFormMain::*Member;
    QString TMainModuleStrings::*Caption = nullptr;
    QString TMainModuleStrings::*ButtonCaption = nullptr;
    const char *Fixed = nullptr; // the design's own caption
    const char *Key = nullptr;   // portable key text ("Shift+Ctrl+M")
    bool Checkable = false;
    bool DuringBatch = false;    // stays on while a batch runs
    bool OffWhileAdding = false; // off while a loop adds files
    bool Grid = false;           // made by the grid, not by the window
    bool NeedsWindow = false;    // works through a secondary window bound to it
    QAction *Action(const TFormMain &Form) const;
};
std::span<const TMainActionRow> MainActionRows();
const TMainActionRow *FindMainActionRow(const QString &Name);

// A menu or toolbar: its design name, its caption field and its entries ("-" separates,
// "mnuColumns" is the grid's column submenu).
struct TMainMenuDef {
    const char *Name;
    QString TMainModuleStrings::*Title;
    std::span<const char *const> Items;
};
// The menu bar's File, File list, Encoder and Help menus, in that order.
std::span<const TMainMenuDef> MainMenuBar();
std::span<const char *const> MainToolBarItems(); // tbMain
std::span<const char *const> GridPopupItems();   // popNg
std::span<const char *const> TrayPopupItems();   // popTi
inline constexpr char ColumnsSubmenu[] = "mnuColumns";

// Makes every window action of the table on Form (objectName, key for the window only, check
// mark) and sets Form's member; the grid's rows are taken from the members already set.
void CreateMainActions(TFormMain &Form);
// The action of a design name (nullptr when the window has none).
QAction *FindMainAction(const TFormMain &Form, const QString &Name);
// Every action of the window: the table's and the grid's column actions.
QList<QAction *> AllMainActions(const TFormMain &Form);

// Fills Menu from Items; Columns fills the column submenu. Both give their items access
// letters as they open, after what was connected to their opening before.
void FillMainMenu(QMenu &Menu, const TFormMain &Form, std::span<const char *const> Items,
                  const std::function<void(QMenu *)> &Columns);
// Fills a toolbar with buttons bound to the actions (setDefaultAction, so the buttons follow
// their actions' texts); returns the buttons by action name.
std::map<QString, QToolButton *> FillMainToolBar(QToolBar &Bar, const TFormMain &Form,
                                                 std::span<const char *const> Items);

// Builds the menu bar (File, File list, Encoder, Help, each in the window font's family at
// 9 pt), the buttons of tbMain, the grid's popNg (opened from the grid's context-menu request
// after InitControls) and the tray's popTi, and sets Form's members for them.
void BuildMainMenus(TFormMain &Form);

// --- The enabling policy -----------------------------------------------------------------

// An action that works through a secondary window is on only once that window has been bound.
// Bind gives the action its handler and marks it bound.
void BindWindowAction(QAction &Action, QObject *Context, std::function<void()> Execute);
bool WindowActionBound(const QAction &Action);

struct TActionPolicyState {
    bool ConversionRunning = false;
    bool AddingFiles = false;
};
// Whether an action may be on at all in this state (InitControls' own rules come on top).
bool ActionAllowed(const TMainActionRow *Row, const QAction &Action,
                   const TActionPolicyState &State);
// DisableAll's and EnableAll's switch over every action: on, or only those that stay on
// during a batch.
void SetAllMainActions(const TFormMain &Form, bool Enabled);
// Turns off what the state forbids; InitControls ends with it, so a batch's lock survives
// whoever runs InitControls.
void ApplyActionPolicy(const TFormMain &Form, const TActionPolicyState &State);

} // namespace kelvara
