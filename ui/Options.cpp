/*
 * Builds and runs the options window, which changes the main window's grid and the program's
 * language and style as each control is used; OK only closes it. The constructor builds the
 * widgets in code, sets texts and colours, and fills the language, style and grid controls before
 * any handler is connected. InitControls loads the grid's font, sizes and flags back into the
 * controls each time the window is shown or activated. Each handler returns while UpdatingControls
 * is set, so filling the controls under TUpdatingControls applies nothing. Free helpers map list
 * positions to TFileAnalysis and match font family names, and TUpDownSpinBox reports each arrow
 * step.
 */
#include "ui/Options.h"

#include "components/Panel.h"
#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/tools/Progress.h"
#include "engine/settings/SettingsIni.h"
#include "foundation/Dialogs.h"
#include "foundation/WinShortcuts.h"
#include "platform/KnownFolders.h"
#include "ui/About.h"
#include "ui/CaptionSetters.h"
#include "ui/CheckUpdate.h"
#include "ui/CmdLine.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/FileInfo.h"
#include "ui/FormListFileEdit.h"
#include "ui/HeaderPanel.h"
#include "ui/LangIniList.h"
#include "ui/ListEscape.h"
#include "ui/Main.h"
#include "ui/Progress.h"
#include "ui/QtTranslation.h"
#include "ui/StyleAppliers.h"
#include "ui/StyleManager.h"
#include "ui/ToolsInfo.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace kelvara
{

// --- The analysis list ---------------------------------------------------------------------

namespace
{

// The list's order; the enum runs the other way.
constexpr std::array<TFileAnalysis, 3> AnalysisItems{faFull, faQuick, faNone};

} // namespace

// Index 0 gives faFull, 1 gives faQuick and 2 gives faNone. Negative indexes and those past 2 give
// faNone.
TFileAnalysis FileAnalysisOfItem(int Index)
{
    return Index >= 0 && Index < int(AnalysisItems.size()) ? AnalysisItems[std::size_t(Index)]
                                                           : faNone;
}

// The inverse of FileAnalysisOfItem. A mode the array lacks maps to the last position, 2, the None
// entry.
int ItemOfFileAnalysis(TFileAnalysis Mode)
{
    const auto it = std::find(AnalysisItems.cbegin(), AnalysisItems.cend(), Mode);
    return it == AnalysisItems.cend() ? int(AnalysisItems.size()) - 1
                                      : int(it - AnalysisItems.cbegin());
}

// --- The up-down ---------------------------------------------------------------------------

void TUpDownSpinBox::stepBy(int Steps)
{
    // An up-down steps from the number its edit shows, typed or not.
    bool ok = false;
    // cleanText is the edit's text without prefix or suffix, read in the box's locale; text that
    // is not a number falls back to the stored value.
    const int typed = locale().toInt(cleanText(), &ok);
    const int base = ok ? typed : value();
    // Example: typed 19, one step up with singleStep 1 and maximum 20 reaches 20; three steps give
    // 22, clamped to 20.
    const int reached = std::clamp(base + Steps * singleStep(), minimum(), maximum());
    setValue(reached);
    selectAll();
    // Emitted with the clamped value after setValue, even when it equals the old one. The size and
    // row-height handlers listen to this signal, not to valueChanged.
    Q_EMIT stepped(reached);
}

// --- The window ----------------------------------------------------------------------------

TFormOptions::TFormOptions(TFormMain &Main)
    : QDialog(&Main, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FMain(Main)
{
    setObjectName(QStringLiteral("FormOptions"));
    setModal(false);
    // BuildWindow comes first because every call below uses the widgets it creates.
    BuildWindow();

    // ShowMessage is a replaceable callback; by default it shows an error box owned by this
    // window.
    ShowMessage = [](TFormOptions *w, const QString &text) {
        MsgBox(text, QStringLiteral("Kelvara"), w, MB_ICONERROR);
    };

    // FormCreate
    SetLang();
    // A fixed size; the list boxes below measure from a minimum text length, so long entries do
    // not ask for more room.
    setFixedSize(518, 393);
    // The key that opens the window closes it.
    if (FMain.actShowOptions)
        actClose->setShortcut(FMain.actShowOptions->shortcut());
    // The lists are filled and the controls loaded before ConnectHandlers, so none of this filling
    // reaches a handler.
    InitCbLanguage();
    InitCbVisualStyles();
    InitControls();
    // The header panel's WINDOWS palette entries come from its designed colours before
    // SetStyleColors applies the current style.
    FillHeaderPanelWindowsColors(VisualStyleColors[spWindows]);
    SetStyleColors(AppParams.StyleName);
    ConnectHandlers();
    // Made last and owned by the window; actEscExecute asks it first.
    FListEscape = new TListEscape(this);
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::BuildWindow()
{
    const auto label = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto list = [](QWidget *parent, const char *name) {
        auto *cb = new QComboBox(parent);
        cb->setObjectName(QLatin1String(name));
        // The box's width comes from at least 8 characters rather than its longest entry, so long
        // font or style names do not widen the row.
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(8);
        return cb;
    };
    const auto check = [](QWidget *parent, const char *name) {
        auto *ch = new QCheckBox(parent);
        ch->setObjectName(QLatin1String(name));
        return ch;
    };
    const auto upDown = [](QWidget *parent, const char *name, int min, int max) {
        auto *sp = new TUpDownSpinBox(parent);
        sp->setObjectName(QLatin1String(name));
        sp->setRange(min, max);
        // Typed digits do not emit valueChanged on every key; the handlers react only to stepped.
        sp->setKeyboardTracking(false);
        sp->setMinimumWidth(64);
        return sp;
    };

    gbLanguage = new QGroupBox(this);
    gbLanguage->setObjectName(QStringLiteral("gbLanguage"));
    cbLanguage = list(gbLanguage, "cbLanguage");
    // With no lang folder this single entry stays, because InitCbLanguage returns before clearing.
    cbLanguage->addItem(QStringLiteral("English")); // designed: the list without a lang folder
    auto *languageBox = new QVBoxLayout(gbLanguage);
    languageBox->addWidget(cbLanguage);

    lblVisualStyle = label(this, "lblVisualStyle");
    cbVisualStyles = list(this, "cbVisualStyles");
    cbVisualStyles->addItem(QStringLiteral("Windows")); // the built-in look always exists
    lblVisualStyle->setBuddy(cbVisualStyles);
    btnCreateShortcutOnDesktop = new TQzpPngButton(this);
    btnCreateShortcutOnDesktop->setObjectName(QStringLiteral("btnCreateShortcutOnDesktop"));
    btnCreateShortcutOnDesktop->setAutoDefault(false);
    btnCreateShortcutOnDesktop->setMinimumHeight(26);

    pnFileList = new THeaderPanel(this);
    pnFileList->setObjectName(QStringLiteral("pnFileList"));
    lblFileListFontName = label(pnFileList, "lblFileListFontName");
    cbFileListFont = list(pnFileList, "cbFileListFont");
    cbFileListFont->setEditable(false);
    lblFileListFontSize = label(pnFileList, "lblFileListFontSize");
    edFileListFontSize = upDown(pnFileList, "edFileListFontSize", 6, 20);
    lblFileListRowHeight = label(pnFileList, "lblFileListRowHeight");
    edFileListRowHeight = upDown(pnFileList, "edFileListRowHeight", 12, 50);
    chFileListAllowRowMoving = check(pnFileList, "chFileListAllowRowMoving");
    chFileListAllowColumnMoving = check(pnFileList, "chFileListAllowColumnMoving");
    chFileListGridLines = check(pnFileList, "chFileListGridLines");
    chFileListFooter = check(pnFileList, "chFileListFooter");
    chFileListRowIndicator = check(pnFileList, "chFileListRowIndicator");
    chFileListIconClickOpen = check(pnFileList, "chFileListIconClickOpen");
    lblFileListAnalysis = label(pnFileList, "lblFileListAnalysis");
    cbFileListFileAnalysis = list(pnFileList, "cbFileListFileAnalysis");
    // Three empty entries in AnalysisItems' order; SetLang gives them their texts.
    cbFileListFileAnalysis->addItems({QString(), QString(), QString()});
    chSplitChapters = check(pnFileList, "chSplitChapters");
    for (auto [l, c] : {std::pair<QLabel *, QWidget *>{lblFileListFontName, cbFileListFont},
                        {lblFileListFontSize, edFileListFontSize},
                        {lblFileListRowHeight, edFileListRowHeight},
                        {lblFileListAnalysis, cbFileListFileAnalysis}})
        l->setBuddy(c);

    // Left the font and the analysis, right the check boxes, each with room for long texts.
    auto *left = new QGridLayout;
    left->setHorizontalSpacing(8);
    left->setVerticalSpacing(4);
    left->addWidget(lblFileListFontName, 0, 0, 1, 2);
    left->addWidget(cbFileListFont, 1, 0, 1, 2);
    left->addWidget(lblFileListFontSize, 2, 0);
    left->addWidget(lblFileListRowHeight, 2, 1);
    left->addWidget(edFileListFontSize, 3, 0);
    left->addWidget(edFileListRowHeight, 3, 1);
    left->addWidget(lblFileListAnalysis, 4, 0, 1, 2);
    left->addWidget(cbFileListFileAnalysis, 5, 0, 1, 2);
    // The empty sixth row takes the spare height, so the controls stay at the top.
    left->setRowStretch(6, 1);
    left->setColumnStretch(0, 1);
    left->setColumnStretch(1, 1);
    left->setColumnMinimumWidth(0, 80);
    left->setColumnMinimumWidth(1, 80);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    for (QCheckBox *box :
         {chFileListAllowRowMoving, chFileListAllowColumnMoving, chFileListGridLines,
          chFileListFooter, chFileListRowIndicator, chFileListIconClickOpen, chSplitChapters})
        right->addWidget(box);
    right->addStretch(1);
    auto *grid = new QHBoxLayout(pnFileList);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setSpacing(16);
    grid->addLayout(left, 0);
    // The check boxes' column takes the spare width, so their long texts get the room.
    grid->addLayout(right, 1);

    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    // The shortcuts work only while this window is active.
    actClose->setShortcutContext(Qt::WindowShortcut);
    addAction(actClose);
    actEsc = new QAction(this);
    actEsc->setObjectName(QStringLiteral("actEsc"));
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actEsc->setShortcutContext(Qt::WindowShortcut);
    addAction(actEsc);

    pnBottom = new TQzpPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    btnOK = new TQzpPngButton(pnBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter does not press OK, since an auto-default button in a dialog would take it.
    btnOK->setAutoDefault(false);
    btnOK->setMinimumSize(96, 26);
    auto *bottom = new QHBoxLayout(pnBottom);
    bottom->setContentsMargins(10, 6, 10, 6);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);

    auto *styleBox = new QGridLayout;
    styleBox->setHorizontalSpacing(8);
    styleBox->setVerticalSpacing(6);
    styleBox->addWidget(lblVisualStyle, 0, 0);
    styleBox->addWidget(cbVisualStyles, 0, 1);
    styleBox->addWidget(btnCreateShortcutOnDesktop, 1, 0, 1, 2);
    styleBox->setColumnStretch(1, 1);
    styleBox->setContentsMargins(0, 8, 0, 0);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(gbLanguage, 0);
    top->addLayout(styleBox, 1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(10);
    body->addLayout(top);
    body->addWidget(pnFileList, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    // The bottom panel spans the full width under the margined body.
    layout->addWidget(pnBottom);
}

void TFormOptions::ConnectHandlers()
{
    // Changes are already applied, so OK only closes.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    connect(actEsc, &QAction::triggered, this, [this] { actEscExecute(); });
    // currentIndexChanged also fires on changes made in code, which is why each handler tests
    // UpdatingControls.
    connect(cbLanguage, &QComboBox::currentIndexChanged, this, [this] { cbLanguageChange(); });
    connect(cbVisualStyles, &QComboBox::currentIndexChanged, this,
            [this] { cbVisualStylesChange(); });
    // A user's choice only: filling the list selects nothing here.
    connect(cbFileListFont, &QComboBox::textActivated, this,
            [this](const QString &family) { cbFileListFontSelect(family); });
    // Only arrow steps apply a size; a typed number counts once an arrow steps from it.
    connect(edFileListFontSize, &TUpDownSpinBox::stepped, this,
            [this](int p) { udFileListFontSizeClick(p); });
    connect(edFileListRowHeight, &TUpDownSpinBox::stepped, this,
            [this](int p) { udFileListRowHeightClick(p); });
    connect(cbFileListFileAnalysis, &QComboBox::currentIndexChanged, this,
            [this] { cbFileListFileAnalysisChange(); });
    // toggled fires on setChecked too; InitControls sets these boxes under the guard.
    for (QCheckBox *box :
         {chFileListAllowRowMoving, chFileListAllowColumnMoving, chFileListGridLines,
          chFileListFooter, chFileListRowIndicator, chFileListIconClickOpen, chSplitChapters})
        connect(box, &QCheckBox::toggled, this,
                [this, box](bool checked) { CheckBoxClick(box, checked); });
    connect(btnCreateShortcutOnDesktop, &QPushButton::clicked, this,
            [this] { btnCreateShortcutOnDesktopClick(); });
}

void TFormOptions::actEscExecute()
{
    // A key that closes an open list leaves the window open.
    if (FListEscape->TakeEscape())
        return;
    // Esc with no list to close closes the window.
    close();
}

void TFormOptions::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The base handler runs first; the controls then show the grid's present state.
    InitControls();
}

bool TFormOptions::event(QEvent *Event)
{
    // Activation reloads the controls as well, so grid changes made while the window sat behind
    // appear when it comes back to front.
    if (Event->type() == QEvent::WindowActivate)
        InitControls();
    return QDialog::event(Event);
}

// Tries the saved family, then the family the font resolved to, each without a bracketed suffix;
// the first case-insensitive match wins. Example: "Noto Sans [abc]" not listed, drawn "Arial" at
// position 3, gives 3. Empty names are skipped; no match gives -1.
int FileListFontIndex(const QStringList &Installed, const QString &Family, const QString &Drawn)
{
    for (const QString &name : {FontFamilyName(Family), FontFamilyName(Drawn)})
        for (qsizetype i = 0; !name.isEmpty() && i < Installed.size(); ++i)
            if (Installed[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
    return -1;
}

QString FontFamilyName(const QString &Family)
{
    // Removes a bracketed suffix at the end together with the spaces before it: "Noto Sans [abc]"
    // becomes "Noto Sans".
    static const QRegularExpression makerTag(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(Family).remove(makerTag).trimmed();
}

QStringList FontListFamilies(const QStringList &Families)
{
    // Generic names are left out of the list, compared without regard to case.
    static const QStringList generic{QStringLiteral("Monospace"), QStringLiteral("Sans Serif"),
                                     QStringLiteral("Serif")};
    QStringList list;
    for (const QString &name : Families) {
        const QString family = FontFamilyName(name);
        // Empty names and repeats are skipped; the first spelling and position of a family are
        // kept.
        if (family.isEmpty() || generic.contains(family, Qt::CaseInsensitive) ||
            list.contains(family, Qt::CaseInsensitive))
            continue;
        list << family;
    }
    return list;
}

// --- Loading the controls ------------------------------------------------------------------

void TFormOptions::InitControls()
{
    TUpdatingControls updating;
    TFileGrid *grid = FMain.Grid();
    QTableView *ng = grid->ng();

    const QString family = ng->font().family();
    // The font list is built once; later calls only select in it.
    if (cbFileListFont->count() == 0)
        cbFileListFont->addItems(FontListFamilies(QFontDatabase::families()));
    QStringList installed;
    for (int i = 0; i < cbFileListFont->count(); ++i)
        installed << cbFileListFont->itemText(i);
    // The saved family stays the grid's until another is chosen, installed or not.
    cbFileListFont->setCurrentIndex(
        FileListFontIndex(installed, family, QFontInfo(ng->font()).family()));
    // When neither name matches, no entry is selected and the placeholder shows the saved family.
    if (cbFileListFont->currentIndex() < 0)
        cbFileListFont->setPlaceholderText(family);
    edFileListFontSize->setValue(ng->font().pointSize());
    // Read from the grid, not from AppParams, so a value set elsewhere shows here.
    edFileListRowHeight->setValue(FMain.Grid()->RowHeight());

    chFileListAllowRowMoving->setChecked(grid->AllowRowMoving());
    chFileListAllowColumnMoving->setChecked(grid->AllowColumnMoving());
    chFileListGridLines->setChecked(grid->GridLines());
    chFileListFooter->setChecked(grid->FooterVisible());
    chFileListRowIndicator->setChecked(grid->RowIndicator());
    chFileListIconClickOpen->setChecked(AppParams.OpenFileAfterIconClick);
    // The mode is turned into its list position; an unknown mode selects the None entry.
    cbFileListFileAnalysis->setCurrentIndex(ItemOfFileAnalysis(AppParams.FileAnalysis));
    chSplitChapters->setChecked(AppParams.SplitChapters);
}

void TFormOptions::InitCbLanguage()
{
    if (!QFileInfo(AppParams.LangDir).isDir() || !LangIniList)
        return;
    TUpdatingControls updating;
    cbLanguage->clear();
    for (int i = 0; i < LangIniList->Count(); ++i)
        cbLanguage->addItem(LangIniList->Items(i).LangName_Native);
    const TLangIniListItem *current = LangIniList->GetItemByShortFileName(AppParams.LanguageIni);
    // The first language is selected by default; the loop selects the entry whose item is the very
    // one found for the short file name.
    int index = cbLanguage->count() > 0 ? 0 : -1;
    for (int i = 0; current && i < LangIniList->Count(); ++i)
        if (&LangIniList->Items(i) == current)
            index = i;
    cbLanguage->setCurrentIndex(index);
}

void TFormOptions::InitCbVisualStyles()
{
    // Without a styles folder or style manager, the designed Windows entry stays alone.
    if (!QFileInfo(AppParams.StylesDir).isDir() || !FMain.VisualStyles())
        return;
    TUpdatingControls updating;
    QStringList names = TStyleManager::Instance().StyleNames();
    // A sorted list, as the design asks: Qt's combo box has no sorting of its own.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps names that compare equal in their given order.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return collator.compare(a, b) < 0;
    });
    cbVisualStyles->clear();
    cbVisualStyles->addItems(names);
    const QString active = FMain.VisualStyles()->ActiveStyle().Name;
    // The active style is found without regard to case. With no match, the list keeps the entry it
    // selected when the names were added.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(active, Qt::CaseInsensitive) == 0) {
            cbVisualStyles->setCurrentIndex(i);
            break;
        }
}

// --- Language and colours ------------------------------------------------------------------

void TFormOptions::SetLang()
{
    const TOptionsModuleStrings &s = AppStrings.Options;
    setWindowTitle(s.Caption);
    SetPngButtonText(btnOK, AppStrings.Main.Close);
    SetGroupBoxCaption(gbLanguage, s.gbLanguage);
    pnFileList->SetCaption(s.pnFileList);
    SetLabelCaption(lblFileListFontName, s.lblFileListFontName);
    SetLabelCaption(lblFileListFontSize, s.lblFileListFontSize);
    SetLabelCaption(lblFileListRowHeight, s.lblFileListRowHeight);
    SetLabelCaption(lblVisualStyle, s.lblVisualStyle);
    SetLabelCaption(lblFileListAnalysis, s.lblFileAnalysis);
    SetCheckBoxCaption(chFileListAllowRowMoving, s.chFileListAllowRowMoving);
    SetCheckBoxCaption(chFileListAllowColumnMoving, s.chFileListAllowColumnMoving);
    SetCheckBoxCaption(chFileListGridLines, s.chFileListGridLines);
    SetCheckBoxCaption(chFileListFooter, s.chFileListFooter);
    SetCheckBoxCaption(chFileListRowIndicator, s.chFileListRowIndicator);
    SetCheckBoxCaption(chFileListIconClickOpen, s.chFileListIconClickOpen);
    SetCheckBoxCaption(chSplitChapters, s.chSplitChapters);
    SetPngButtonText(btnCreateShortcutOnDesktop, s.btnCreateShortcutOnDesktop);
    TUpdatingControls updating;
    // The analysis position is kept and set again around the new item texts, all under the guard.
    const int index = cbFileListFileAnalysis->currentIndex();
    cbFileListFileAnalysis->setItemText(0, s.FileAnalysis_Full);
    cbFileListFileAnalysis->setItemText(1, s.FileAnalysis_Quick);
    cbFileListFileAnalysis->setItemText(2, s.FileAnalysis_None);
    cbFileListFileAnalysis->setCurrentIndex(index);
    // The new texts take their room now, not at the next event.
    layout()->activate();
}

void TFormOptions::SetStyleColors(const QString &StyleName)
{
    SetHeaderPanelStyleColors(pnFileList, GetStyleColors(StyleName, VisualStyleColors));
    // The bottom panel draws its border only under the Windows style.
    pnBottom->Appearance().SetDrawBorder(IsWindowsStyle(StyleName));
    SetButtonsStyle();
}

void TFormOptions::SetButtonsStyle()
{
    // Under the Windows style both copy the main window's template button.
    SetWindowButtonsStyle({btnOK, btnCreateShortcutOnDesktop}, AppParams.StyleName);
}

// --- The handlers --------------------------------------------------------------------------

void TFormOptions::cbLanguageChange()
{
    if (UpdatingControls || !LangIniList)
        return;
    // Found by the native name the list shows; an unknown name changes nothing.
    const TLangIniListItem *item = LangIniList->GetItemByNativeName(cbLanguage->currentText());
    if (!item)
        return;
    // Only the file name is stored, without its folder.
    AppParams.LanguageIni = QFileInfo(item->FileName).fileName();
    // The strings are reset, then loaded from the chosen file, and Qt's own texts follow that
    // file's locale.
    AppStrings.SetEN();
    AppStrings.LoadFromFile(item->FileName);
    ApplyQtTranslation(LangFileLocale(item->FileName));
    SetLang();
    FMain.SetLang();
    // The footer is computed again after the main window takes its new texts.
    FMain.Grid()->CalcFooter();
    // Every other window that exists, in the program's order.
    if (TFormProgress *w = FMain.FormProgress())
        w->SetLang();
    if (TFormAbout *w = FMain.FormAbout())
        w->SetLang();
    if (TFormErrors *w = FMain.FormErrors())
        w->SetLang();
    if (TFormFileInfo *w = FMain.FormFileInfo())
        w->SetLang();
    if (TFormCmdLine *w = FMain.FormCmdLine())
        w->SetLang();
    if (TFormToolsInfo *w = FMain.FormToolsInfo())
        w->SetLang();
    if (TFormCheckUpdate *w = FMain.FormCheckUpdate())
        w->SetLang();
    if (TFormListFileEdit *w = FMain.FormListFileEdit())
        w->SetLang();
}

void TFormOptions::cbVisualStylesChange()
{
    if (UpdatingControls)
        return;
    const QString name = cbVisualStyles->currentText();
    // The shown name is stored and set on the style manager when there is one, and the dark flag
    // follows it.
    AppParams.StyleName = name;
    if (TVisualStyles *styles = FMain.VisualStyles())
        styles->SetStyle(name);
    AppParams.DarkStyle = IsDarkStyle(name);
    // Every window that exists, in the program's order, this one first.
    FMain.SetAllStyleColors();
}

void TFormOptions::cbFileListFontSelect(const QString &Family)
{
    if (UpdatingControls || Family.isEmpty())
        return;
    // The cells only: the header holds its own font (SetGridFont), and keeps it.
    QTableView *ng = FMain.Grid()->ng();
    QFont font = ng->font();
    font.setFamily(Family);
    // Only the family changes; the point size stays.
    ng->setFont(font);
}

void TFormOptions::udFileListFontSizeClick(int Position)
{
    if (UpdatingControls)
        return;
    QTableView *ng = FMain.Grid()->ng();
    SetGridFont(ng, ng->font().family(), Position);
    // The header height follows the size the font actually has after SetGridFont.
    ng->horizontalHeader()->setFixedHeight(GridHeaderHeight(ng->font().pointSize()));
}

void TFormOptions::udFileListRowHeightClick(int Position)
{
    if (UpdatingControls)
        return;
    FMain.Grid()->SetRowHeight(Position);
}

void TFormOptions::cbFileListFileAnalysisChange()
{
    if (UpdatingControls)
        return;
    // The list position maps to the mode through FileAnalysisOfItem, and a position outside the
    // list gives faNone.
    AppParams.FileAnalysis = FileAnalysisOfItem(cbFileListFileAnalysis->currentIndex());
}

void TFormOptions::CheckBoxClick(QCheckBox *Box, bool Checked)
{
    if (UpdatingControls)
        return;
    TFileGrid *grid = FMain.Grid();
    // Grid boxes go to the grid; the icon-click and chapter boxes change only AppParams.
    if (Box == chFileListAllowRowMoving)
        grid->SetAllowRowMoving(Checked);
    else if (Box == chFileListAllowColumnMoving)
        grid->SetAllowColumnMoving(Checked);
    else if (Box == chFileListGridLines)
        grid->SetGridLines(Checked);
    else if (Box == chFileListFooter)
        grid->SetFooterVisible(Checked);
    else if (Box == chFileListRowIndicator)
        grid->SetRowIndicator(Checked);
    else if (Box == chFileListIconClickOpen)
        AppParams.OpenFileAfterIconClick = Checked;
    else if (Box == chSplitChapters)
        AppParams.SplitChapters = Checked;
}

void TFormOptions::btnCreateShortcutOnDesktopClick()
{
    const QString desktop = QStringLiteral("Desktop");
    // An entry already there, of whatever content, is left as it is.
    if (ShortcutExists(desktop, ShortcutFileName))
        return;
    // A shortcut that is made ends the method without a message.
    if (CreateShortcut(platform::ExecutablePath(), desktop, ShortcutFileName, AppTitleText()))
        return;
    // The message names the entry's full path, or its bare name when no path comes back.
    QString entry = ShortcutEntryPath(desktop, ShortcutFileName);
    if (entry.isEmpty())
        entry = ShortcutEntryName(ShortcutFileName);
    // No message at all if ShowMessage has been cleared.
    if (ShowMessage)
        ShowMessage(this, FormatLangStr(AppStrings.Main.CannotSaveFile, entry));
}

} // namespace kelvara
