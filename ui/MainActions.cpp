/*
 * Describes every main-window action as a row of a constant table, and the menu bar, toolbar, grid
 * popup and tray popup as lists of action names. CreateMainActions walks the table, makes one
 * QAction per window row and stores it in the form member that the row points to. Every later
 * lookup goes from a name through its row to that member. As a result, BuildMainMenus must run
 * after the actions exist, or FillMainMenu and FillMainToolBar silently drop their entries.
 * Window-bound actions carry a dynamic property, and the policy functions combine it with each
 * row's flags and the batch or adding state.
 */
#include "ui/MainActions.h"

#include "ui/AccessLetters.h"
#include "ui/FileGrid.h"
#include "ui/Main.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

namespace kelvara
{

namespace
{

using S = TMainModuleStrings;
using F = TFormMain;

// Builders of the rows, so the table reads as one line per action.
struct Row : TMainActionRow {
    // A row without a caption field (actEsc, actExploreDirectory) is worded either by its Fixed
    // text or by another method.
    constexpr Row(const char *name, QAction *F::*member, QString S::*caption = nullptr)
        : TMainActionRow{name, member, caption}
    {
    }
    // Each builder sets one field and returns the row by reference, so a row is written as one
    // chained expression. Any field left unset keeps the default declared in TMainActionRow.
    constexpr Row &button(QString S::*field)
    {
        ButtonCaption = field;
        return *this;
    }
    constexpr Row &fixed(const char *text)
    {
        Fixed = text;
        return *this;
    }
    constexpr Row &key(const char *text)
    {
        Key = text;
        return *this;
    }
    constexpr Row &checkable()
    {
        Checkable = true;
        return *this;
    }
    constexpr Row &duringBatch()
    {
        DuringBatch = true;
        return *this;
    }
    constexpr Row &offWhileAdding()
    {
        OffWhileAdding = true;
        return *this;
    }
    constexpr Row &grid()
    {
        Grid = true;
        return *this;
    }
    constexpr Row &window()
    {
        NeedsWindow = true;
        return *this;
    }
};

// Names must be unique, since FindMainActionRow returns the first match and a later duplicate
// could never be found. The order here is also the order in which CreateMainActions makes the
// actions. Rows marked grid() are never made here, because their members are expected to be set
// already by the grid.
const Row kRows[] = {
    // File
    Row("actConvert", &F::actConvert, &S::actConvert)
        .button(&S::btnConvert)
        .key("Ctrl+E")
        .offWhileAdding(),
    Row("actAddFiles", &F::actAddFiles, &S::actAddFiles)
        .button(&S::btnAdd)
        .key("Ctrl+O")
        .offWhileAdding(),
    Row("actAddFolder", &F::actAddFolder, &S::actAddFolder)
        .button(&S::btnAddFolder)
        .key("Ctrl+F")
        .offWhileAdding(),
    Row("actSaveBAT", &F::actSaveBAT, &S::actSaveBAT).offWhileAdding(),
    Row("actShowOptions", &F::actShowOptions, &S::actShowOptions)
        .button(&S::btnOptions)
        .key("F12")
        .window(),
    Row("actStayOnTop", &F::actStayOnTop, &S::actStayOnTop).button(&S::btnStayOnTop).checkable(),
    Row("actMinimizeToTray", &F::actMinimizeToTray, &S::actMinimizeToTray)
        .key("Shift+Ctrl+M")
        .duringBatch(),
    Row("actExit", &F::actExit, &S::actExit),
    Row("actEsc", &F::actEsc).key("Esc"),
    // File list (the grid's own seven first)
    Row("actRemoveChecked", &F::actRemoveChecked, &S::actRemoveChecked)
        .button(&S::btnRemove)
        .grid()
        .offWhileAdding(),
    Row("actClearFileList", &F::actClearFileList, &S::actClearFileList).grid().offWhileAdding(),
    Row("actCheckAll", &F::actCheckAll, &S::actCheckAll).grid(),
    Row("actUncheckAll", &F::actUncheckAll, &S::actUncheckAll).grid(),
    Row("actInvertSelection", &F::actInvertSelection, &S::actInvertSelection).grid(),
    Row("actCheckSelected", &F::actCheckSelected, &S::actCheckSelected).grid(),
    Row("actUncheckSelected", &F::actUncheckSelected, &S::actUncheckSelected).grid(),
    Row("actLoadFileList", &F::actLoadFileList, &S::actLoadFileList)
        .key("Shift+Ctrl+O")
        .offWhileAdding(),
    Row("actSaveFileList", &F::actSaveFileList, &S::actSaveFileList).key("Shift+Ctrl+S"),
    Row("actShowHideFileInfo", &F::actShowHideFileInfo, &S::actShowHideFileInfo)
        .button(&S::btnFileInfo)
        .key("F10")
        .window(),
    // The caption names the row's folder (InitControls).
    Row("actExploreDirectory", &F::actExploreDirectory),
    // Encoder
    Row("actShowProgressWindow", &F::actShowProgressWindow, &S::actShowProgressWindow)
        .key("F8")
        .window(),
    Row("actLoadProfile", &F::actLoadProfile, &S::actLoadProfile).key("Ctrl+P"),
    Row("actSaveProfile", &F::actSaveProfile, &S::actSaveProfile).key("Ctrl+S"),
    Row("actSetDefaultEncoderSettings", &F::actSetDefaultEncoderSettings,
        &S::actSetDefaultEncoderSettings),
    Row("actLoadSelectedProfile", &F::actLoadSelectedProfile).fixed("<-- Load"),
    Row("actPlay", &F::actPlay, &S::Play).key("F5").offWhileAdding(),
    Row("actShowCmdLine", &F::actShowCmdLine, &S::actShowCmdLine).key("F2").window(),
    Row("actShowHideFormErrors", &F::actShowHideFormErrors, &S::actShowHideFormErrors)
        .key("F11")
        .window(),
    Row("actToolsInfo", &F::actToolsInfo, &S::actToolsInfo).key("Shift+Ctrl+I").window(),
    // Help
    Row("actHelp", &F::actHelp, &S::mnuHelp).key("F1"),
    Row("actGoToHomePage", &F::actGoToHomePage, &S::actGoToHomePage).button(&S::btnHomePage),
    // Worded from the About record.
    Row("actGoToDonation", &F::actGoToDonation),
    Row("actGoToFacebook", &F::actGoToFacebook).fixed("Facebook"),
    Row("actGoToTwitter", &F::actGoToTwitter).fixed("Twitter"),
    Row("actCheckUpdate", &F::actCheckUpdate, &S::actCheckUpdate).key("Shift+Ctrl+U").window(),
    Row("actAbout", &F::actAbout, &S::actAbout).key("Shift+Ctrl+F1").window(),
    // The tray; the caption follows the window's visibility (InitControls).
    Row("actShowHideMainWindow", &F::actShowHideMainWindow).duringBatch(),
    // The settings column
    Row("actShowHideSettingsPanel", &F::actShowHideSettingsPanel).fixed(">>>").key("Shift+Ctrl+P"),
    Row("actPanels_ShowOutput", &F::actPanels_ShowOutput, &S::cpOutput).key("Shift+Ctrl+1"),
    Row("actPanels_ShowProfile", &F::actPanels_ShowProfile, &S::cpProfile).key("Shift+Ctrl+2"),
    Row("actPanels_ShowAudio", &F::actPanels_ShowAudio, &S::cpAudio).key("Shift+Ctrl+3"),
    Row("actPanels_ShowAdditional", &F::actPanels_ShowAdditional, &S::cpAdditional)
        .key("Shift+Ctrl+4"),
    Row("actPanelsExpand", &F::actPanelsExpand, &S::actPanelsExpand),
    Row("actPanelsCollapse", &F::actPanelsCollapse, &S::actPanelsCollapse),
    // The Output panel and the Metadata panel
    Row("actBrowseOutDir", &F::actBrowseOutDir, &S::actBrowseOutDir),
    Row("actEditOutputDirList", &F::actEditOutputDirList, &S::EditOutputDirList).window(),
    Row("actExploreOutDir", &F::actExploreOutDir, &S::actExploreOutDir),
    Row("actTagCopy", &F::actTagCopy, &S::actTagCopy),
    Row("actTagPaste", &F::actTagPaste, &S::actTagPaste),
    Row("actTagClear", &F::actTagClear, &S::actTagClear),
};

// Each menu list holds row names, with "-" marking a separator. A name that has no row, or whose
// action is still null, is skipped without notice when the menu is filled.
constexpr const char *kFileMenu[] = {
    "actConvert",        "-",      "actAddFiles",    "actAddFolder", "-",
    "actSaveBAT",        "-",      "actShowOptions", "actStayOnTop", "-",
    "actMinimizeToTray", "actExit"};
// The trailing ColumnsSubmenu entry is not an action: FillMainMenu turns it into the grid's column
// submenu.
constexpr const char *kFileListMenu[] = {
    "actRemoveChecked",    "actClearFileList",    "-",
    "actCheckAll",         "actUncheckAll",       "actInvertSelection",
    "actCheckSelected",    "actUncheckSelected",  "-",
    "actLoadFileList",     "actSaveFileList",     "-",
    "actShowHideFileInfo", "actExploreDirectory", "-",
    ColumnsSubmenu};
constexpr const char *kEncoderMenu[] = {"actShowProgressWindow",
                                        "-",
                                        "actLoadProfile",
                                        "actSaveProfile",
                                        "-",
                                        "actSetDefaultEncoderSettings",
                                        "-",
                                        "actPlay",
                                        "-",
                                        "actShowCmdLine",
                                        "actShowHideFormErrors",
                                        "actToolsInfo"};
constexpr const char *kHelpMenu[] = {"actHelp",
                                     "-",
                                     "actGoToHomePage",
                                     "actGoToDonation",
                                     "actGoToFacebook",
                                     "actGoToTwitter",
                                     "-",
                                     "actCheckUpdate",
                                     "-",
                                     "actAbout"};
// Indexed in parallel with the members array in BuildMainMenus. Only the count is checked there,
// so reordering one without the other stores menus in the wrong form members.
const TMainMenuDef kMenuBar[] = {
    {"mnuFile", &S::mnuFile, kFileMenu},
    {"mnuFileList", &S::mnuFileList, kFileListMenu},
    {"mnuEncoder", &S::mnuEncoder, kEncoderMenu},
    {"mnuHelp", &S::mnuHelp, kHelpMenu},
};
// Every non-separator entry here has a matching entry in kButtons, which is what gives each button
// its design name and style.
constexpr const char *kToolBar[] = {"actAddFiles",
                                    "actAddFolder",
                                    "actRemoveChecked",
                                    "-",
                                    "actConvert",
                                    "-",
                                    "actShowHideFileInfo",
                                    "actShowOptions",
                                    "-",
                                    "actGoToHomePage",
                                    "actGoToFacebook",
                                    "-",
                                    "actStayOnTop"};
// Also ends with ColumnsSubmenu, so the popup gets a second column submenu of its own, filled
// separately from the File list menu's.
constexpr const char *kGridPopup[] = {"actConvert",
                                      "-",
                                      "actAddFiles",
                                      "actAddFolder",
                                      "actRemoveChecked",
                                      "actClearFileList",
                                      "-",
                                      "actCheckAll",
                                      "actUncheckAll",
                                      "actInvertSelection",
                                      "actCheckSelected",
                                      "actUncheckSelected",
                                      "-",
                                      "actLoadFileList",
                                      "actSaveFileList",
                                      "-",
                                      "actShowHideFileInfo",
                                      "-",
                                      "actExploreDirectory",
                                      "-",
                                      ColumnsSubmenu};
// Has no column submenu, so BuildMainMenus passes an empty callback for it.
constexpr const char *kTrayPopup[] = {"actShowHideMainWindow", "-", "actExit"};

// The toolbar's buttons: their design names, and the three that show their icon only.
struct TButtonName {
    const char *Action;
    const char *Button;
    bool IconOnly;
};
// Looked up by action name for each toolbar item. An action with no entry here gets a button with
// no objectName that shows its text beside its icon.
constexpr TButtonName kButtons[] = {
    {"actAddFiles", "btnAdd", false},
    {"actAddFolder", "btnAddFolder", false},
    {"actRemoveChecked", "btnRemove", false},
    {"actConvert", "btnConvert", false},
    {"actShowHideFileInfo", "btnFileInfo", false},
    {"actShowOptions", "btnOptions", false},
    {"actGoToHomePage", "btnHomePage", true},
    {"actGoToFacebook", "btnFacebook", true},
    {"actStayOnTop", "btnStayOnTop", true},
};

// Dynamic property set on a QAction by BindWindowAction. An action that never had it set reads as
// false.
const char kBoundProperty[] = "kelvaraWindowBound";

} // namespace

QAction *TMainActionRow::Action(const TFormMain &Form) const
{
    // Null until CreateMainActions or the grid has set the member.
    return Form.*Member;
}

std::span<const TMainActionRow> MainActionRows()
{
    // Copies the rows once, on first call, into the base type; Row adds no data, so nothing is
    // lost. The static storage keeps the returned span valid for the rest of the program.
    static const std::vector<TMainActionRow> rows(std::begin(kRows), std::end(kRows));
    return rows;
}

const TMainActionRow *FindMainActionRow(const QString &Name)
{
    // Linear search over every row, comparing against the plain ASCII name.
    for (const TMainActionRow &row : MainActionRows())
        if (Name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

std::span<const TMainMenuDef> MainMenuBar()
{
    return kMenuBar;
}

std::span<const char *const> MainToolBarItems()
{
    return kToolBar;
}

std::span<const char *const> GridPopupItems()
{
    return kGridPopup;
}

std::span<const char *const> TrayPopupItems()
{
    return kTrayPopup;
}

void CreateMainActions(TFormMain &Form)
{
    for (const TMainActionRow &row : MainActionRows()) {
        // The grid's seven rows are skipped here so the form member the grid already set is not
        // replaced.
        if (row.Grid)
            continue;
        // Parented to Form, so the action is deleted together with the window.
        auto *a = new QAction(&Form);
        a->setObjectName(QLatin1String(row.Name));
        // Only Fixed text is applied here; captions from string fields are set elsewhere.
        if (row.Fixed)
            a->setText(QString::fromUtf8(row.Fixed));
        if (row.Key)
            a->setShortcut(QKeySequence(QString::fromLatin1(row.Key), QKeySequence::PortableText));
        // The keys act while the main window is active; the secondary windows keep their own.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(row.Checkable);
        // Adding the action to the window is what lets its WindowShortcut fire even when it
        // appears in no menu, as with actEsc or the panel keys.
        Form.addAction(a);
        Form.*row.Member = a;
    }
    // Esc starts off so that it does nothing until it is switched on.
    Form.actEsc->setEnabled(false); // only the settings file switches Esc-to-close on
}

QAction *FindMainAction(const TFormMain &Form, const QString &Name)
{
    // Null both for an unknown name and for a row whose member is not set yet.
    const TMainActionRow *row = FindMainActionRow(Name);
    return row ? row->Action(Form) : nullptr;
}

QList<QAction *> AllMainActions(const TFormMain &Form)
{
    QList<QAction *> all;
    // Null members are skipped, so calling this before the grid has made its actions just leaves
    // those actions out.
    for (const TMainActionRow &row : MainActionRows())
        if (QAction *a = row.Action(Form))
            all << a;
    // The column-visibility actions have no row, so FindMainActionRow returns null for them.
    // ActionAllowed therefore turns them off during a batch but leaves them alone while files are
    // added.
    if (const TFileGrid *grid = Form.Grid())
        for (int col = 0; col < GridColumnCount; ++col)
            if (QAction *a = grid->ColVisibleAction(col))
                all << a;
    return all;
}

void FillMainMenu(QMenu &Menu, const TFormMain &Form, std::span<const char *const> Items,
                  const std::function<void(QMenu *)> &Columns)
{
    for (const char *item : Items) {
        const QLatin1String name(item);
        if (name == QLatin1String("-")) {
            Menu.addSeparator();
        } else if (name == QLatin1String(ColumnsSubmenu)) {
            QMenu *sub = Menu.addMenu(AppStrings.Main.mnuColumns);
            sub->setObjectName(QLatin1String(ColumnsSubmenu));
            sub->setFont(Menu.font());
            if (Columns)
                Columns(sub);
            // Access letters are assigned after the submenu is filled, so the column entries are
            // included.
            KeepAccessLetters(sub);
        } else if (QAction *a = FindMainAction(Form, QString(name))) {
            Menu.addAction(a);
        }
    }
    KeepAccessLetters(&Menu);
}

std::map<QString, QToolButton *> FillMainToolBar(QToolBar &Bar, const TFormMain &Form,
                                                 std::span<const char *const> Items)
{
    std::map<QString, QToolButton *> buttons;
    for (const char *item : Items) {
        const QLatin1String name(item);
        if (name == QLatin1String("-")) {
            Bar.addSeparator();
            continue;
        }
        QAction *a = FindMainAction(Form, QString(name));
        if (!a)
            continue;
        // Parented to the toolbar. The QToolButton follows its default action's text, icon, check
        // state and enabled state.
        auto *btn = new QToolButton(&Bar);
        btn->setDefaultAction(a);
        btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The loop does not break, but each action name appears at most once in kButtons.
        for (const TButtonName &b : kButtons)
            if (name == QLatin1String(b.Action)) {
                btn->setObjectName(QLatin1String(b.Button));
                if (b.IconOnly)
                    btn->setToolButtonStyle(Qt::ToolButtonIconOnly);
            }
        // A hidden action (a web link without an address) hides its button too.
        QAction *holder = Bar.addWidget(btn);
        // The holder is the toolbar's own action for the button widget. Hiding it hides the
        // button, so its visibility is copied from the action now and again on every change. The
        // holder is the connection context, so the link ends when the holder goes.
        holder->setVisible(a->isVisible());
        QObject::connect(a, &QAction::changed, holder,
                         [a, holder] { holder->setVisible(a->isVisible()); });
        // Keyed by action name, which is how BuildMainMenus picks out the named buttons.
        buttons[QString(name)] = btn;
    }
    return buttons;
}

void BuildMainMenus(TFormMain &Form)
{
    // Built from the window font's family only, so the menus use a fixed 9 pt size whatever the
    // window's size is.
    const QFont menuFont(Form.font().family(), 9);
    QMenuBar *bar = Form.menuBar();
    bar->setFont(menuFont);
    // Pointers to the form's menu members, in the same order as kMenuBar.
    QMenu *TFormMain::*const members[] = {&F::mnuFile, &F::mnuFileList, &F::mnuEncoder,
                                          &F::mnuHelp};
    static_assert(std::size(members) == std::size(kMenuBar));
    for (std::size_t i = 0; i < std::size(kMenuBar); ++i) {
        const TMainMenuDef &def = kMenuBar[i];
        QMenu *menu = bar->addMenu(AppStrings.Main.*def.Title);
        menu->setObjectName(QLatin1String(def.Name));
        menu->setFont(menuFont);
        // The callback fires only for a list that contains ColumnsSubmenu, which among these is
        // only the File list menu. It dereferences Form.Grid(), so the grid must exist by then.
        FillMainMenu(*menu, Form, def.Items, [&Form](QMenu *sub) {
            Form.mnuColumnsMenu = sub;
            Form.Grid()->FillColumnsMenu(sub);
        });
        Form.*members[i] = menu;
    }

    // Buttons for missing actions are absent from the map, and the lambda then yields null for
    // their form member.
    const auto buttons = FillMainToolBar(*Form.tbMain, Form, kToolBar);
    const auto button = [&buttons](const char *name) {
        const auto it = buttons.find(QLatin1String(name));
        return it == buttons.end() ? nullptr : it->second;
    };
    Form.btnAdd = button("actAddFiles");
    Form.btnAddFolder = button("actAddFolder");
    Form.btnRemove = button("actRemoveChecked");
    Form.btnConvert = button("actConvert");
    Form.btnFileInfo = button("actShowHideFileInfo");
    Form.btnOptions = button("actShowOptions");
    Form.btnHomePage = button("actGoToHomePage");
    Form.btnFacebook = button("actGoToFacebook");
    Form.btnStayOnTop = button("actStayOnTop");

    // Parented to Form, so it is deleted with the window.
    Form.popNg = new QMenu(&Form);
    Form.popNg->setObjectName(QStringLiteral("popNg"));
    Form.popNg->setFont(menuFont);
    FillMainMenu(*Form.popNg, Form, kGridPopup, [&Form](QMenu *sub) {
        Form.popColumnsSubmenu = sub;
        Form.Grid()->FillColumnsMenu(sub);
    });
    QTableView *ng = Form.ng;
    ng->setContextMenuPolicy(Qt::CustomContextMenu);
    // InitControls runs first so that enabling and captions are current when the popup opens. The
    // request reports a position in viewport coordinates, hence the mapping through the viewport.
    QObject::connect(ng, &QWidget::customContextMenuRequested, &Form, [&Form, ng](QPoint pos) {
        Form.InitControls();
        Form.popNg->popup(ng->viewport()->mapToGlobal(pos));
    });

    Form.popTi = new QMenu(&Form);
    Form.popTi->setObjectName(QStringLiteral("popTi"));
    Form.popTi->setFont(menuFont);
    // Opening the tray menu words the show/hide entry; a batch's lock stays (InitControls).
    // Connected first, so the entry gets its letter from the words it shows.
    QObject::connect(Form.popTi, &QMenu::aboutToShow, &Form, [&Form] { Form.InitControls(); });
    // Passes an empty callback because the tray list has no column submenu.
    FillMainMenu(*Form.popTi, Form, kTrayPopup, {});
}

void BindWindowAction(QAction &Action, QObject *Context, std::function<void()> Execute)
{
    // Marked bound before being enabled, so a policy pass that runs later keeps it on.
    Action.setProperty(kBoundProperty, true);
    Action.setEnabled(true); // InitControls' policy turns it off again during a batch
    // The handler is moved into the lambda. Context owns the connection, which ends when Context
    // is destroyed.
    QObject::connect(&Action, &QAction::triggered, Context, [run = std::move(Execute)] { run(); });
}

bool WindowActionBound(const QAction &Action)
{
    // A property that was never set gives an invalid QVariant, which reads as false.
    return Action.property(kBoundProperty).toBool();
}

bool ActionAllowed(const TMainActionRow *Row, const QAction &Action,
                   const TActionPolicyState &State)
{
    // Rules are checked in order, and any one of them can turn an action off. For example,
    // actShowOptions before its window is bound is off in every state. During a batch,
    // actMinimizeToTray stays allowed, but actConvert does not. While adding files, actConvert is
    // off but actCheckAll is not. A null Row, as for a column action, passes the first rule.
    if (Row && Row->NeedsWindow && !WindowActionBound(Action))
        return false;
    // A modal dialog or a nested run started from inside the batch's line handler would stop
    // the reading of the encoder's output: nothing but the tray's two actions stays on.
    if (State.ConversionRunning && !(Row && Row->DuringBatch))
        return false;
    // Only rows flagged OffWhileAdding are affected, so a null Row passes this rule.
    return !(State.AddingFiles && Row && Row->OffWhileAdding);
}

void SetAllMainActions(const TFormMain &Form, bool Enabled)
{
    for (QAction *a : AllMainActions(Form)) {
        const TMainActionRow *row = FindMainActionRow(a->objectName());
        // For example, with Enabled false, actShowHideMainWindow and actMinimizeToTray stay on.
        // With Enabled true, an unbound window action such as actShowOptions still stays off,
        // because unbound overrides both.
        const bool stays = row && row->DuringBatch;
        const bool unbound = row && row->NeedsWindow && !WindowActionBound(*a);
        a->setEnabled((Enabled || stays) && !unbound);
    }
}

void ApplyActionPolicy(const TFormMain &Form, const TActionPolicyState &State)
{
    // Only ever turns actions off and never on, so it has to come after whatever enabled them, or
    // that later step would undo the lock.
    for (QAction *a : AllMainActions(Form))
        if (!ActionAllowed(FindMainActionRow(a->objectName()), *a, State))
            a->setEnabled(false);
}

} // namespace kelvara
