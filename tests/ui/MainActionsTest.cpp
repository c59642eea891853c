#include "ui/MainActions.h"

#include "engine/AppStrings.h"
#include "engine/CloseGuard.h"
#include "engine/Types.h"
#include "ui/About.h"
#include "ui/FileGrid.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <utility>

using namespace kelvara;

namespace
{

class MainActions : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        Batch.ConversionRunning = false;
        SetEventPump({});
    }
    void writeIni(const QString &body)
    {
        QFile f(dir.filePath("Kelvara.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[MAIN]\nLeft=10\nTop=20\nWidth=900\nHeight=600\n" + body).toUtf8());
    }
    // Shown and active: window keys act only then.
    static void showActive(TFormMain &form)
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    QTemporaryDir dir;
};

QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? a->menu()->objectName()
                                 : a->objectName());
    return out;
}

QStringList actionNames(std::span<const char *const> items)
{
    QStringList out;
    for (const char *item : items)
        out << QLatin1String(item);
    return out;
}

TEST_F(MainActions, TheMenusToolbarAndPopupsHoldTheirListsAndEveryKeyIsUnique)
{
    TFormMain form(dir.path());
    // Every entry of every list is an action of the window (or the column submenu).
    for (const TMainMenuDef &menu : MainMenuBar())
        for (const char *item : menu.Items)
            if (QLatin1String(item) != QLatin1String("-") &&
                QLatin1String(item) != QLatin1String(ColumnsSubmenu)) {
                EXPECT_NE(FindMainAction(form, QLatin1String(item)), nullptr) << item;
            }
    for (const TMainActionRow &row : MainActionRows()) {
        ASSERT_NE(row.Action(form), nullptr) << row.Name;
        EXPECT_EQ(row.Action(form)->objectName(), row.Name);
    }

    const QList<QAction *> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(actionNames(form.mnuFile->actions()), actionNames(MainMenuBar()[0].Items));
    EXPECT_EQ(actionNames(form.mnuFileList->actions()), actionNames(MainMenuBar()[1].Items));
    EXPECT_EQ(actionNames(form.mnuHelp->actions()), actionNames(MainMenuBar()[3].Items));
    EXPECT_EQ(actionNames(form.popNg->actions()), actionNames(GridPopupItems()));
    EXPECT_EQ(actionNames(form.popTi->actions()),
              QStringList({"actShowHideMainWindow", "-", "actExit"}));
    // Both column submenus hold the grid's visibility actions.
    ASSERT_NE(form.mnuColumnsMenu, nullptr);
    ASSERT_NE(form.popColumnsSubmenu, nullptr);
    EXPECT_TRUE(form.mnuColumnsMenu->actions().contains(form.Grid()->ColVisibleAction(colSize)));
    EXPECT_TRUE(form.popColumnsSubmenu->actions().contains(form.Grid()->ColVisibleAction(colSize)));
    EXPECT_EQ(form.mnuFile->font().pointSize(), 9);
    EXPECT_EQ(form.mnuFile->title(), "&File");

    // The toolbar: buttons bound to their actions, captions from the icon texts, and the
    // separators of the design.
    EXPECT_EQ(form.tbMain->actions().size(), int(MainToolBarItems().size()));
    EXPECT_EQ(form.btnAdd->defaultAction(), form.actAddFiles);
    EXPECT_EQ(form.btnAdd->text(), "Add files");
    EXPECT_EQ(form.btnConvert->text(), "CONVERT");
    EXPECT_EQ(form.btnStayOnTop->defaultAction(), form.actStayOnTop);
    EXPECT_TRUE(form.actStayOnTop->isCheckable());
    for (QToolButton *b : {form.btnHomePage, form.btnFacebook, form.btnStayOnTop})
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << b->objectName().toStdString();
    form.InitControls(); // a button copies its action's texts again on every change
    EXPECT_EQ(form.btnConvert->text(), "CONVERT");

    // Qt fires nothing for an ambiguous key, so no two actions of the window share one.
    QMap<QString, QString> seen;
    QList<QAction *> all = form.findChildren<QAction *>();
    for (QAction *a : all)
        for (const QKeySequence &key : a->shortcuts()) {
            const QString k = key.toString(QKeySequence::PortableText);
            EXPECT_FALSE(seen.contains(k)) << k.toStdString() << ": " << seen.value(k).toStdString()
                                           << " and " << a->objectName().toStdString();
            seen[k] = a->objectName();
        }
    const auto key = [&seen](const char *text) {
        return seen.value(QKeySequence(QLatin1String(text)).toString(QKeySequence::PortableText));
    };
    EXPECT_EQ(key("Shift+Ctrl+M"), "actMinimizeToTray");
    EXPECT_EQ(key("F10"), "actShowHideFileInfo");
    EXPECT_EQ(key("Shift+Ctrl+F1"), "actAbout");
    EXPECT_EQ(key("Ctrl+I"), "actInvertSelection");
    EXPECT_EQ(form.actShowOptions->shortcutContext(), Qt::WindowShortcut);

    if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty()) {
        form.show();
        QCoreApplication::processEvents();
        const QDir shots(QString::fromLocal8Bit(out));
        form.grab().save(shots.filePath("main-actions.png"));
        for (QMenu *m :
             {form.mnuFile, form.mnuFileList, form.mnuEncoder, form.mnuHelp, form.popNg}) {
            m->adjustSize();
            m->grab().save(shots.filePath(m->objectName() + ".png"));
        }
    }
}

TEST_F(MainActions, ABatchLeavesOnlyTheTrayActionsOnWhoeverRunsInitControls)
{
    for (const bool escExit : {false, true}) {
        writeIni(escExit ? "EscExit=1\n" : "EscExit=0\n");
        TFormMain form(dir.path());
        form.CreateSecondaryForms();
        Batch.ConversionRunning = true;
        form.DisableAll();
        Q_EMIT form.popTi->aboutToShow(); // the tray menu runs InitControls before it opens
        for (QAction *a : AllMainActions(form)) {
            const bool tray = a == form.actMinimizeToTray || a == form.actShowHideMainWindow;
            EXPECT_EQ(a->isEnabled(), tray) << a->objectName().toStdString();
        }
        EXPECT_FALSE(form.tbMain->isEnabled());
        EXPECT_FALSE(form.ng->isEnabled());
        EXPECT_FALSE(form.fpTag->isEnabled());

        Batch.ConversionRunning = false;
        form.EnableAll();
        EXPECT_EQ(form.actEsc->isEnabled(), escExit);
        EXPECT_TRUE(form.actShowProgressWindow->isEnabled()); // bound to its window
        EXPECT_TRUE(form.actExit->isEnabled());
        EXPECT_TRUE(form.Grid()->ColVisibleAction(colSize)->isEnabled());
    }
}

TEST_F(MainActions, AnActionWhoseWindowIsMissingStaysOffAndHarmless)
{
    TFormMain form(dir.path());
    // No window has been bound to these: on by no rule, and a trigger does nothing.
    for (QAction *a : {form.actShowOptions, form.actAbout, form.actToolsInfo, form.actCheckUpdate,
                       form.actShowCmdLine, form.actShowProgressWindow}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        a->trigger();
    }
    form.EnableAll();
    EXPECT_FALSE(form.actAbout->isEnabled());
    EXPECT_FALSE(form.actShowProgressWindow->isEnabled());
}

TEST_F(MainActions, EscClosesTheWindowOnlyWhenTheSettingsAskForIt)
{
    for (const bool escExit : {false, true}) {
        writeIni(escExit ? "EscExit=1\n" : "");
        TFormMain form(dir.path());
        showActive(form);
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.IsClosed(), escExit);
        // During a batch the handler does nothing, whoever enabled the action.
        if (!escExit) {
            form.actEsc->setEnabled(true);
            Batch.ConversionRunning = true;
            form.actEsc->trigger();
            Batch.ConversionRunning = false;
            EXPECT_FALSE(form.IsClosed());
            EXPECT_TRUE(form.isVisible());
        }
    }
}

TEST_F(MainActions, EscClosesAnOpenListBeforeTheWindow)
{
    writeIni("EscExit=1\n");
    TFormMain form(dir.path());
    showActive(form);
    // The key as the window system brings it (to the window that has the focus, the list
    // closing first), and the window's shortcut coming first while the list is still open.
    for (const bool shortcutFirst : {false, true})
        for (QComboBox *list : {static_cast<QComboBox *>(form.cbOutputFormat),
                                static_cast<QComboBox *>(form.cbOutDirMode)}) {
            SCOPED_TRACE(list->objectName().toStdString() + (shortcutFirst ? " shortcut" : ""));
            list->setFocus();
            list->showPopup();
            ASSERT_TRUE(QApplication::activePopupWidget());
            if (shortcutFirst)
                form.actEsc->trigger();
            else
                QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(QApplication::activePopupWidget());
            EXPECT_FALSE(form.IsClosed());
            QCoreApplication::processEvents(); // the key has been handled: the next one is new
        }
    form.actEsc->trigger(); // the next Esc is the window's
    EXPECT_TRUE(form.IsClosed());
}

TEST_F(MainActions, TheBatchAndAddActionsWaitWhileFilesAreAdded)
{
    QTemporaryDir media;
    for (int i = 0; i < 15; ++i) {
        QFile f(media.filePath(QStringLiteral("f%1.webm").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFormMain form(dir.path());
    AppParams.FileAnalysis = faNone; // the empty files stay in the list
    bool seen = false;
    SetEventPump([&] {
        if (seen || !form.Grid()->Adding() || form.Rows()->RowCount() == 0)
            return;
        seen = true;
        form.InitControls();
        for (QAction *a : {form.actConvert, form.actSaveBAT, form.actPlay, form.actAddFiles,
                           form.actAddFolder, form.actLoadFileList}) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
        form.actConvert->trigger();
        EXPECT_FALSE(Batch.ConversionRunning);
        form.actConvertExecute(); // a stale route: the handler waits too
    });
    form.Grid()->Adder().AddFolder(media.path());
    SetEventPump({});
    EXPECT_TRUE(seen);
    EXPECT_EQ(form.Rows()->RowCount(), 15);
    EXPECT_EQ(form.Rows()->Row(0).Status, AppStrings.Main.Ready); // no batch ran over the rows
    form.InitControls();
    EXPECT_TRUE(form.actConvert->isEnabled());
    EXPECT_TRUE(form.actAddFolder->isEnabled());
}

// The enabled state of every action, of the toolbar's buttons and of the output folder's
// controls, by name.
QMap<QString, bool> enabledStates(TFormMain &form)
{
    QMap<QString, bool> states;
    for (QAction *a : AllMainActions(form))
        states.insert(a->objectName(), a->isEnabled());
    for (QAction *a : form.tbMain->actions())
        if (QWidget *button = form.tbMain->widgetForAction(a))
            states.insert(QStringLiteral("toolbar:") + a->objectName(), button->isEnabled());
    const std::pair<const char *, QWidget *> folder[] = {
        {"btnBrowseOutDir", form.btnBrowseOutDir},
        {"btnEditOutputDirList", form.btnEditOutputDirList},
        {"cbOutDir", form.cbOutDir}};
    for (const auto &[name, w] : folder)
        states.insert(QLatin1String(name), w->isEnabled());
    return states;
}

TEST_F(MainActions, AFreshStartHasTheStatesOfTheRulesAsAfterAChange)
{
    // Started as the program starts: the window, then its secondary windows.
    TFormMain form(dir.path());
    form.CreateSecondaryForms();
    const QMap<QString, bool> fresh = enabledStates(form);
    // An empty list has no file to tell about, and the same folder as the input needs no list.
    EXPECT_FALSE(fresh.value("actShowHideFileInfo"));
    EXPECT_FALSE(fresh.value("actEditOutputDirList"));
    EXPECT_FALSE(fresh.value("btnEditOutputDirList"));
    EXPECT_FALSE(fresh.value("btnBrowseOutDir"));
    EXPECT_TRUE(fresh.value("actShowProgressWindow")); // its window is there

    // A setting changed and changed back re-applies the rules to the same settings.
    const int format = form.cbOutputFormat->currentIndex();
    form.cbOutputFormat->setCurrentIndex(format == 0 ? 1 : 0);
    form.cbOutputFormat->setCurrentIndex(format);
    const QMap<QString, bool> changed = enabledStates(form);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        EXPECT_EQ(fresh.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(fresh.keys(), changed.keys());
}

} // namespace

// Alt and a menu's accelerator letter open it, in English and in the shipped German file; a
// language file whose captions have no letter still reaches the menus through Alt alone.
TEST_F(MainActions, AltOpensTheMenusFromTheKeyboard)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("lang"));
    ASSERT_TRUE(
        QFile::copy(KELVARA_SOURCE_DIR "/app/lang/German.ini", dir.filePath("lang/German.ini")));
    {
        QFile plain(dir.filePath("lang/Plain.ini"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("[INFO]\nLangName_InEnglish=Plain\n[MAIN]\nmnuFile=Datei\n");
    }
    const struct {
        const char *Language;
        Qt::Key Letter;
        QMenu *TFormMain::*Menu;
        const char *Title;
    } cases[] = {
        {"", Qt::Key_F, &TFormMain::mnuFile, "&File"},
        {"", Qt::Key_L, &TFormMain::mnuFileList, "File &list"},
        {"", Qt::Key_E, &TFormMain::mnuEncoder, "&Encoder"},
        {"", Qt::Key_H, &TFormMain::mnuHelp, "&Help"},
        {"German.ini", Qt::Key_D, &TFormMain::mnuFile, "&Datei"},
        {"German.ini", Qt::Key_L, &TFormMain::mnuFileList, "Datei&liste"},
        {"German.ini", Qt::Key_H, &TFormMain::mnuHelp, "&Hilfe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + c.Title);
        writeIni(QStringLiteral("LanguageIni=%1\n").arg(QLatin1String(c.Language)));
        TFormMain form(dir.path());
        showActive(form);
        QMenu *menu = form.*c.Menu;
        EXPECT_EQ(menu->title(), c.Title);
        QTest::keyClick(&form, c.Letter, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        menu->close();
        AppStrings.SetEN();
    }

    writeIni("LanguageIni=Plain.ini\n");
    TFormMain form(dir.path());
    showActive(form);
    ASSERT_EQ(form.mnuFile->title(), "Datei");
    QTest::keyPress(&form, Qt::Key_Alt);
    QTest::keyRelease(&form, Qt::Key_Alt);
    EXPECT_EQ(form.menuBar()->activeAction(), form.mnuFile->menuAction());
    QTest::keyClick(form.menuBar(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.mnuFile->isVisible(); }, 2000));
    form.mnuFile->close();
    AppStrings.SetEN();
}

namespace
{

// The letter an item's caption marks with "&"; a null character when it marks none.
QChar accessLetter(const QString &Text)
{
    for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] == u'&' && Text[i + 1] == u'&')
            ++i;
        else if (Text[i] == u'&')
            return Text[i + 1].toCaseFolded();
    }
    return QChar();
}

// A key as typed, letters beyond ASCII too.
void typeLetter(QWidget *Widget, QChar Letter)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Letter));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(Letter));
    QApplication::sendEvent(Widget, &press);
    QApplication::sendEvent(Widget, &release);
}

} // namespace

// Once a menu is open, a letter chooses its item: every item of every menu has a letter of its
// own there, in English and in the shipped German file, and the letter of About opens it.
TEST_F(MainActions, ALetterChoosesAnItemOfAnOpenMenu)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("lang"));
    ASSERT_TRUE(
        QFile::copy(KELVARA_SOURCE_DIR "/app/lang/German.ini", dir.filePath("lang/German.ini")));
    for (const char *language : {"", "German.ini"}) {
        SCOPED_TRACE(language);
        writeIni(QStringLiteral("LanguageIni=%1\n").arg(QLatin1String(language)));
        TFormMain form(dir.path());
        form.CreateSecondaryForms();
        showActive(form);
        for (QMenu *menu : {form.mnuFile, form.mnuFileList, form.mnuEncoder, form.mnuHelp,
                            form.mnuColumnsMenu, form.popNg, form.popTi}) {
            menu->popup(form.mapToGlobal(QPoint(40, 40)));
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
            // The 29 columns outnumber the letters their names hold: the rest share one, and
            // the key steps between them.
            const bool ownLetters = menu != form.mnuColumnsMenu;
            QSet<QChar> letters;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar letter = accessLetter(a->text());
                EXPECT_FALSE(letter.isNull()) << a->text().toStdString();
                if (ownLetters) {
                    EXPECT_FALSE(letters.contains(letter)) << a->text().toStdString();
                }
                letters.insert(letter);
            }
            menu->close();
        }
        // The hint shows no "&", whatever the menu made of the caption.
        EXPECT_FALSE(form.actAbout->toolTip().contains(u'&'));

        QTest::keyClick(&form, Qt::Key_H, Qt::AltModifier); // "&Help", "&Hilfe"
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form.mnuHelp->isVisible(); }, 2000));
        QSignalSpy about(form.actAbout, &QAction::triggered);
        typeLetter(form.mnuHelp, accessLetter(form.actAbout->text()));
        EXPECT_EQ(about.count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&form] { return form.FormAbout()->isVisible(); }, 2000));
        form.CloseAllSecondaryForms();
        AppStrings.SetEN();
    }
}

// Each of the three column menus gives every entry a key, in English and German: a menu of
// thirty names runs out of letters of their own, so some share one.
TEST_F(MainActions, EveryColumnsMenuEntryHasAnAccessLetter)
{
    for (const bool german : {false, true}) {
        if (german) {
            ASSERT_TRUE(AppStrings.LoadFromFile(KELVARA_SOURCE_DIR "/app/lang/German.ini"));
        }
        TFormMain form(dir.path());
        // The grid's header has a column menu of its own.
        QMenu *header = nullptr;
        for (QMenu *m : form.Grid()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            if (m->actions().contains(form.Grid()->ColVisibleAction(colSize)))
                header = m;
        for (QMenu *menu : {form.mnuColumnsMenu, form.popColumnsSubmenu, header}) {
            ASSERT_NE(menu, nullptr);
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QString t = a->text();
                const qsizetype at = t.indexOf(u'&');
                EXPECT_TRUE(at >= 0 && at + 1 < t.size() && t[at + 1].isLetterOrNumber())
                    << german << " " << t.toStdString();
            }
        }
        AppStrings.SetEN();
    }
}
