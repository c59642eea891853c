/*
 * Tests the options window of the main form and the helpers behind it: the mapping between
 * analysis-list items and TFileAnalysis modes, the choice and cleanup of font-list families, and a
 * spin box that reports only arrow steps. The OptionsWindow fixture builds a temporary program
 * folder with language and style files. Each window test constructs a TFormMain on that folder and
 * calls CreateSecondaryForms before reaching FormOptions. It then drives the controls and checks
 * that settings reach the grid, AppParams and the other windows. TearDown resets the style
 * manager, the strings and the desktop folder override, which outlive a single test.
 */
#include "ui/Options.h"

#include "components/PngButton.h"
#include "engine/AppStrings.h"
#include "engine/settings/SettingsIni.h"
#include "platform/KnownFolders.h"
#include "tests/support/Files.h"
#include "ui/CaptionSetters.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/FormListFileEdit.h"
#include "ui/HeaderPanel.h"
#include "ui/Main.h"
#include "ui/Progress.h"
#include "ui/StyleManager.h"
#include "ui/VisualStyles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kelvara;
using test::readFile;
using test::writeFile;

namespace
{

// Each mapping is checked both ways for every item, so the order of the list items and the order
// of the enum values must agree.
TEST(OptionsRules, AnalysisItemsRunAgainstTheEnum)
{
    const struct {
        int item;
        TFileAnalysis mode;
    } cases[] = {{0, faFull}, {1, faQuick}, {2, faNone}};
    for (const auto &c : cases) {
        EXPECT_EQ(FileAnalysisOfItem(c.item), c.mode) << c.item;
        EXPECT_EQ(ItemOfFileAnalysis(c.mode), c.item) << c.item;
    }
    EXPECT_EQ(FileAnalysisOfItem(-1), faNone); // no item selected
    EXPECT_EQ(FileAnalysisOfItem(3), faNone);
}

// The list offers installed families only; the grid's saved family is shown where it is
// installed, else the family the system draws it with.
TEST(OptionsRules, TheFontListShowsTheSavedFamilyWhereItIsInstalled)
{
    // A fixed list instead of the font database keeps the expected indices stable: 0 DejaVu Sans,
    // 1 DejaVu Sans Mono, 2 Liberation Serif, 3 Nimbus Sans.
    const QStringList installed{"DejaVu Sans", "DejaVu Sans Mono", "Liberation Serif",
                                "Nimbus Sans"};
    // Family is the saved name, Drawn the family the system draws it with, and Expected the index
    // in installed or -1. The cases show case is ignored ("liberation serif" gives 2), the saved
    // name alone is found with no drawn name, a bracketed maker tag is dropped before matching so
    // both Nimbus cases give 3, and an empty pair gives -1.
    const struct {
        const char *Family, *Drawn;
        int Expected;
    } cases[] = {
        {"Liberation Serif", "Liberation Serif", 2},
        {"Segoe UI", "DejaVu Sans", 0}, // a Windows name the system substitutes
        {"Consolas", "DejaVu Sans Mono", 1},
        {"liberation serif", "Liberation Serif", 2},
        {"dejavu sans mono", "", 1}, // the system's spelling of the name
        {"Segoe UI", "Unlisted Face", -1},
        {"Segoe UI", "Nimbus Sans [UKWN]", 3}, // drawn by one maker's face of a shared name
        {"Nimbus Sans [urw]", "Nimbus Sans [urw]", 3},
        {"", "", -1},
    };
    // The saved family is streamed into the failure message, so a failing case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(FileListFontIndex(installed, c.Family, c.Drawn), c.Expected) << c.Family;
}

// Each family once under its own name: the maker tags the font database adds where makers
// share a name go, and so do its generic names; a family that only begins like one stays.
TEST(OptionsRules, TheFontListListsEachFamilyOnceUnderItsOwnName)
{
    // The input mixes a lower-case duplicate of DejaVu Sans, three maker-tagged Nimbus Sans
    // entries, the generic names in two spellings, and Serif Pro, which only begins like the
    // generic Serif.
    const QStringList families{
        "DejaVu Sans", "Monospace", "Nimbus Sans [UKWN]", "Nimbus Sans [URW ]", "Nimbus Sans [urw]",
        "Sans Serif",  "Serif",     "Serif Pro",          "monospace",          "Source Code Pro",
        "dejavu sans"};
    // The lower-case duplicate and the generic names are gone, and the three tagged entries become
    // one untagged Nimbus Sans.
    const QStringList expected{"DejaVu Sans", "Nimbus Sans", "Serif Pro", "Source Code Pro"};
    EXPECT_EQ(FontListFamilies(families), expected);
    EXPECT_TRUE(FontListFamilies({}).isEmpty());
}

// TUpDownSpinBox emits stepped only from stepBy, with the value clamped to the range; typed text
// alone emits nothing.
TEST(OptionsRules, UpDownAppliesOnlyOnAStepFromTheTypedText)
{
    TUpDownSpinBox sp;
    sp.setRange(6, 20);
    // With keyboard tracking off, typing does not commit a value, yet the step below still starts
    // from the typed 15 and gives 16.
    sp.setKeyboardTracking(false);
    sp.setValue(8);
    QList<int> clicks;
    QObject::connect(&sp, &TUpDownSpinBox::stepped, [&clicks](int p) { clicks << p; });
    sp.findChild<QLineEdit *>()->setText("15"); // typed, no arrow: nothing applied
    EXPECT_TRUE(clicks.isEmpty());
    sp.stepBy(1); // the arrow steps from the typed number
    EXPECT_EQ(clicks, QList<int>{16});
    // From 16 a step of 10 would reach 26 and is clamped to the top, 20; then 20 minus 30 is -10,
    // clamped to the bottom, 6. Each clamped value is emitted.
    sp.stepBy(10);
    sp.stepBy(-30);
    EXPECT_EQ(clicks, QList<int>({16, 20, 6}));
}

// A program folder with two language files of the same native name and one style file.
class OptionsWindow : public ::testing::Test
{
  protected:
    // Alpha and Beta both declare the native name Twin, so the language list shows two equal
    // entries, with English third. Only Alpha carries a [MAIN] Close string and an [Errors]
    // caption. Carbon.vsf is the single style file, and its Window colour #333333 is checked
    // later.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("lang");
        QDir(dir.path()).mkpath("styles");
        writeFile(dir.filePath("lang/Alpha.ini"),
                  "[INFO]\nLangName_InEnglish=Alpha\nLangName_Native=Twin\n"
                  "[MAIN]\nClose=Schliessen A\n"
                  "[Options]\nCaption=Optionen A\n[Progress]\nCaption=Umwandlung A\n"
                  "btnAbort=Abbrechen A\n[Errors]\nCaption=Fehler A\n");
        writeFile(dir.filePath("lang/Beta.ini"),
                  "[INFO]\nLangName_InEnglish=Beta\nLangName_Native=Twin\n"
                  "[Options]\nCaption=Optionen B\n[Progress]\nCaption=Umwandlung B\n");
        writeFile(dir.filePath("lang/English.ini"),
                  "[INFO]\nLangName_InEnglish=English\nLangName_Native=English\n");
        writeFile(dir.filePath("styles/Carbon.vsf"),
                  "[Style]\nName=Carbon\n[Palette]\nWindow=#333333\nWindowText=#E0E0E0\n"
                  "Base=#2C2C2C\nText=#E0E0E0\nButton=#3A3A3A\nButtonText=#E0E0E0\n");
    }
    // Resetting the shared singletons and the desktop override keeps the next test from inheriting
    // this test's style, language or desktop folder.
    void TearDown() override
    {
        TStyleManager::Instance().Reset();
        AppStrings.SetEN();
        platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, std::nullopt);
    }
    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// The window must start hidden, as a non-modal, stay-on-top child of the main form. F12 opens it
// through the main form's action and closes it through its own.
TEST_F(OptionsWindow, ShownByItsActionWithTheCurrentValuesAndClosedByTheSameKey)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions *options = form.FormOptions();
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(options->parentWidget(), &form);
    EXPECT_TRUE(options->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(options->isModal());
    ASSERT_TRUE(form.actShowOptions);
    EXPECT_EQ(form.actShowOptions->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(options->actClose->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(options->actEsc->shortcut(), QKeySequence(Qt::Key_Escape));

    // The grid and AppParams are set before the window opens because opening fills the controls
    // from them: 11 and 27 appear in the spin boxes, and faQuick appears as item 1.
    SetGridFont(form.ng, form.ng->font().family(), 11);
    form.ng->verticalHeader()->setDefaultSectionSize(27);
    AppParams.FileAnalysis = faQuick;
    form.actShowOptions->trigger();
    EXPECT_TRUE(options->isVisible());
    EXPECT_EQ(options->size(), QSize(518, 393));
    EXPECT_EQ(options->edFileListFontSize->value(), 11);
    EXPECT_EQ(options->edFileListRowHeight->value(), 27);
    EXPECT_EQ(options->cbFileListFileAnalysis->currentIndex(), 1);
    options->actClose->trigger();
    EXPECT_FALSE(options->isVisible());
}

// For every combo box, the first Escape must only close the open popup without changing the item,
// and the second Escape closes the window.
TEST_F(OptionsWindow, EscClosesAnOpenListFirstAndTheWindowNext)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions *options = form.FormOptions();
    ASSERT_TRUE(options);
    for (QComboBox *list : {options->cbLanguage, options->cbVisualStyles, options->cbFileListFont,
                            options->cbFileListFileAnalysis}) {
        SCOPED_TRACE(list->objectName().toStdString());
        form.actShowOptions->trigger();
        options->activateWindow();
        // The keys go to the window handle, so the window must be active for focus and the popup
        // to behave as they do when a user presses the key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(options));
        list->setFocus();
        const int item = list->currentIndex();
        list->showPopup();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        // The key as the window system brings it: to the window that has the focus.
        QTest::keyClick(options->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_TRUE(options->isVisible());
        EXPECT_EQ(list->currentIndex(), item);
        QTest::keyClick(options->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(options->isVisible());
    }
}

// Each case pairs a box with a reader of the state it controls. The inner loop sets the opposite
// value and then the original, so every box is applied both ways and ends as it began.
TEST_F(OptionsWindow, CheckBoxesSetTheirValueAndShowItWhenReopened)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions &o = *form.FormOptions();
    TFileGrid &grid = *form.Grid();
    const struct {
        QCheckBox *box;
        std::function<bool()> value;
    } cases[] = {
        {o.chFileListAllowRowMoving, [&] { return form.ng->dragEnabled(); }},
        {o.chFileListAllowColumnMoving,
         [&] { return form.ng->horizontalHeader()->sectionsMovable(); }},
        {o.chFileListGridLines, [&] { return form.ng->showGrid(); }},
        {o.chFileListFooter, [&] { return grid.FooterVisible(); }},
        {o.chFileListRowIndicator, [&] { return !form.ng->verticalHeader()->isHidden(); }},
        {o.chFileListIconClickOpen, [] { return AppParams.OpenFileAfterIconClick; }},
        {o.chSplitChapters, [] { return AppParams.SplitChapters; }},
    };
    for (const auto &c : cases) {
        for (const bool on : {!c.box->isChecked(), c.box->isChecked()}) {
            c.box->setChecked(on);
            EXPECT_EQ(c.value(), on) << c.box->objectName().toStdString();
            o.hide();
            {
                // Inside a TUpdatingControls scope the box changes without applying; the value
                // check after reopening shows the state kept on, and show must put the box back
                // from that state.
                TUpdatingControls updating; // a stale box ...
                c.box->setChecked(!on);
            }
            o.show(); // ... shows the value again
            EXPECT_EQ(c.box->isChecked(), on) << c.box->objectName().toStdString();
            EXPECT_EQ(c.value(), on) << c.box->objectName().toStdString();
        }
    }
    // Column moving off: the header refuses a move; the settings record sees the same.
    o.chFileListAllowColumnMoving->setChecked(false);
    EXPECT_FALSE(form.ng->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(form.GetWindowState().AllowColumnMoving);

    // The analysis list, item by item.
    for (const auto &[item, mode] :
         {std::pair{0, faFull}, std::pair{1, faQuick}, std::pair{2, faNone}}) {
        // Choosing an item applies at once, using the same item-to-mode mapping tested in
        // OptionsRules.
        o.cbFileListFileAnalysis->setCurrentIndex(item);
        EXPECT_EQ(AppParams.FileAnalysis, mode) << item;
    }
}

TEST_F(OptionsWindow, FontSizeAndRowHeightFollowTheUpDowns)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions &o = *form.FormOptions();
    o.show();
    QHeaderView *header = form.ng->horizontalHeader();

    // setValue only sets the starting value 12; the step applies 13, and the header height follows
    // the font on each step.
    o.edFileListFontSize->setValue(12);
    o.edFileListFontSize->stepBy(1);
    EXPECT_EQ(form.ng->font().pointSize(), 13);
    EXPECT_EQ(header->height(), 22);
    o.edFileListFontSize->stepBy(1);
    EXPECT_EQ(form.ng->font().pointSize(), 14);
    EXPECT_EQ(header->font().pointSize(), 14);
    EXPECT_EQ(header->height(), 34);
    o.edFileListFontSize->findChild<QLineEdit *>()->setText("15"); // typed alone
    // Events are processed so that any queued handling of the typed text runs; the unchanged 14
    // shows the text alone is not applied.
    QApplication::processEvents();
    EXPECT_EQ(form.ng->font().pointSize(), 14);
    // A step of 100 is clamped to the top of the range, which the test expects to be 20.
    o.edFileListFontSize->stepBy(100);
    EXPECT_EQ(form.ng->font().pointSize(), 20);

    // The designed Windows name is not installed: the list offers the installed families
    // only and shows the one drawn in its place, while the grid keeps the saved name.
    ASSERT_EQ(form.ng->font().family(), "Segoe UI");
    // The combo box must hold exactly the cleaned installed families, so its count equals the size
    // of that list.
    const QStringList installed = FontListFamilies(QFontDatabase::families());
    ASSERT_FALSE(installed.contains("Segoe UI"));
    ASSERT_EQ(o.cbFileListFont->count(), installed.size());
    // Families, not the generic names the font database answers with another family.
    for (int i = 0; i < o.cbFileListFont->count(); ++i) {
        const QString entry = o.cbFileListFont->itemText(i);
        EXPECT_FALSE(entry.contains(u'[')) << entry.toStdString();
        EXPECT_EQ(o.cbFileListFont->findText(entry), i) << entry.toStdString();
        // Each entry, drawn through QFontInfo and passed through FontFamilyName, gives itself
        // back, so no entry is a name that the font database answers with another family.
        EXPECT_EQ(FontFamilyName(QFontInfo(QFont(entry)).family()), entry) << entry.toStdString();
    }
    // InitControls refills the controls; the saved family is absent from the list, so the drawn
    // family is shown while the grid keeps the saved name.
    o.InitControls();
    EXPECT_EQ(o.cbFileListFont->findText("Segoe UI"), -1);
    EXPECT_EQ(o.cbFileListFont->currentText(), QFontInfo(form.ng->font()).family());
    EXPECT_EQ(form.ng->font().family(), "Segoe UI");
    // A family from the list goes to the cells, and is shown when the window opens again;
    // the header keeps its own.
    const QString headerFamily = header->font().family();
    // The last entry serves as a family other than the one shown, and cbFileListFontSelect is
    // called directly with its text.
    const QString other = o.cbFileListFont->itemText(o.cbFileListFont->count() - 1);
    o.cbFileListFontSelect(other);
    EXPECT_EQ(form.ng->font().family(), other);
    EXPECT_EQ(header->font().family(), headerFamily);
    o.InitControls();
    EXPECT_EQ(o.cbFileListFont->currentText(), other);

    // The row height reaches the rows already there.
    QTemporaryDir media;
    for (const char *name : {"a.mp3", "b.mp3"})
        writeFile(media.filePath(name), "x");
    // The same row object is appended twice, with only FileName changed in between; both files
    // exist in media.
    TFileRow row;
    row.Active = true;
    for (const char *name : {"a.mp3", "b.mp3"}) {
        row.FileName = name;
        row.Directory = media.path();
        form.Grid()->Model().AppendRows({row});
    }
    ASSERT_EQ(form.ng->model()->rowCount(), 2);
    // As with the font size, setValue sets the start and only the step applies. Rows already
    // present take 31 as well as the default size.
    o.edFileListRowHeight->setValue(30);
    o.edFileListRowHeight->stepBy(1);
    EXPECT_EQ(form.ng->verticalHeader()->defaultSectionSize(), 31);
    EXPECT_EQ(form.ng->rowHeight(0), 31);
    EXPECT_EQ(form.ng->rowHeight(1), 31);
    // The step is clamped to the bottom of the range, which the test expects to be 12.
    o.edFileListRowHeight->stepBy(-100);
    EXPECT_EQ(form.ng->rowHeight(1), 12);
}

// Choosing Beta's entry loads Alpha.ini because both share the native name Twin and the earlier
// file wins. The hidden windows take the new strings too.
TEST_F(OptionsWindow, ALanguageOfTheSameNativeNameLoadsTheEarlierFile)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions &o = *form.FormOptions();
    ASSERT_EQ(o.cbLanguage->count(), 3);
    EXPECT_EQ(o.cbLanguage->itemText(0), "Twin");
    EXPECT_EQ(o.cbLanguage->itemText(1), "Twin");
    o.cbLanguage->setCurrentIndex(1); // Beta's entry
    EXPECT_EQ(AppParams.LanguageIni, "Alpha.ini");
    EXPECT_EQ(o.windowTitle(), "Optionen A");
    // The hidden windows follow.
    EXPECT_EQ(form.FormProgress()->windowTitle(), "Umwandlung A");
    // Idle, its button closes it, in the new language too.
    EXPECT_EQ(form.FormProgress()->btnAbort->text(), "&Schliessen A");
    EXPECT_EQ(form.FormErrors()->windowTitle(), "Fehler A");
    // English.ini has no captions, so the titles come from the built-in English strings.
    o.cbLanguage->setCurrentIndex(2);
    EXPECT_EQ(AppParams.LanguageIni, "English.ini");
    EXPECT_EQ(o.windowTitle(), "Options");
    EXPECT_EQ(form.FormErrors()->windowTitle(), "Errors");
    EXPECT_EQ(form.FormProgress()->btnAbort->text(), "&Close");
}

TEST_F(OptionsWindow, DesktopLauncherIsWrittenOnceAndAFailureIsShown)
{
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions &o = *form.FormOptions();
    QStringList messages;
    // Messages are collected here instead of shown, so each failure can be counted and read.
    o.ShowMessage = [&messages](TFormOptions *, const QString &t) { messages << t; };
    QTemporaryDir desk;
    platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, desk.path());

    // The first click writes the entry. Exec holds the quoted executable path and Path holds its
    // folder. The Comment line carries the pointer width in bits. Permissions are
    // read-write-execute for the owner and read-execute for group and others.
    o.btnCreateShortcutOnDesktop->click();
    const QString entry = desk.filePath("Kelvara.desktop");
    const QString text = QString::fromUtf8(readFile(entry));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(text.contains("\nExec=\"" + platform::ExecutablePath() + "\"\n"))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("\nPath=" + QFileInfo(platform::ExecutablePath()).absolutePath() + "\n"));
    EXPECT_TRUE(
        text.contains(QString("\nComment=Kelvara 1.5  [%1-bit]\n").arg(QT_POINTER_SIZE * 8)));
    EXPECT_EQ(QFileInfo(entry).permissions() & 0x0777,
              QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                  QFileDevice::ExeGroup | QFileDevice::ReadUser | QFileDevice::WriteUser |
                  QFileDevice::ExeUser);

    // An entry of the user's own stays as it is.
    writeFile(entry, "[Desktop Entry]\nName=Mine\n");
    // The file now exists, so the click leaves the user's content untouched and shows no message.
    o.btnCreateShortcutOnDesktop->click();
    EXPECT_EQ(readFile(entry), "[Desktop Entry]\nName=Mine\n");
    EXPECT_TRUE(messages.isEmpty());

    if (geteuid() != 0) { // a read-only desktop (root writes anywhere)
        QFile::remove(entry);
        // With the desktop folder read-only for its owner the write fails. Permissions are
        // restored before any ASSERT, which could end the test early and leave the folder
        // unremovable.
        QFile::setPermissions(desk.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        o.btnCreateShortcutOnDesktop->click();
        QFile::setPermissions(desk.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.takeFirst().contains(entry));
    }
    // A desktop that cannot be made (below a regular file): the entry's path is shown.
    writeFile(desk.filePath("file"), "x");
    // No folder can be created below a regular file, so this desktop can never be made.
    const QString impossible = desk.filePath("file/Desktop");
    platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, impossible);
    o.btnCreateShortcutOnDesktop->click();
    // The earlier message was taken out, or never added under root, so exactly one new message is
    // expected here.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(impossible + "/Kelvara.desktop")) << messages[0].toStdString();
    // No desktop folder at all: the bare name.
    platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, QString());
    o.btnCreateShortcutOnDesktop->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().endsWith("Kelvara.desktop")) << messages.last().toStdString();
}

TEST_F(OptionsWindow, AStyleChangeRecoloursTheWindowsShownOrNot)
{
    // The style colour table is filled before the form is built. The list then holds Carbon from
    // the style file and Windows, sorted with Carbon first and Windows current.
    InitStyleColors(VisualStyleColors);
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    TFormOptions &o = *form.FormOptions();
    ASSERT_EQ(o.cbVisualStyles->count(), 2);
    EXPECT_EQ(o.cbVisualStyles->itemText(0), "Carbon"); // sorted
    EXPECT_EQ(o.cbVisualStyles->currentText(), "Windows");

    // Choosing Carbon sets the style name, the dark flag and the active style. The #333333 Window
    // colour reaches all four windows, hidden or shown, and the header panel takes Carbon's header
    // colour.
    o.cbVisualStyles->setCurrentIndex(0);
    EXPECT_EQ(AppParams.StyleName, "Carbon");
    EXPECT_TRUE(AppParams.DarkStyle);
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), "Carbon");
    for (QWidget *w :
         std::initializer_list<QWidget *>{&form, form.FormProgress(), form.FormErrors(), &o})
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor("#333333"))
            << w->objectName().toStdString();
    const TStyleColors carbon = GetStyleColors("Carbon", VisualStyleColors);
    EXPECT_EQ(o.pnFileList->Color(), carbon[scHeaderPanelColor]);

    // Returning to Windows clears the dark flag, gives the panel back its designed colour and
    // gives hidden windows the Windows palette.
    o.cbVisualStyles->setCurrentIndex(1);
    EXPECT_EQ(AppParams.StyleName, "Windows");
    EXPECT_FALSE(AppParams.DarkStyle);
    EXPECT_EQ(o.pnFileList->Color(), THeaderPanel::DesignedColor);
    EXPECT_EQ(form.FormErrors()->palette().color(QPalette::Window),
              WindowsPalette().color(QPalette::Window));
}

} // namespace
