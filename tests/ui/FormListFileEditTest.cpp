/*
 * Tests the output-folder list editor at three levels: the row rules (load, save, add, enabling),
 * the table model's drag, drop, removal and cell editing, and the TFormListFileEdit window with
 * its actions, list files and dropped URLs. Window tests swap the Ask… and ShowMessage hooks for
 * lambdas, so no dialog opens and every message can be counted. The last fixture opens the editor
 * through the main window's action. A zero-delay timer then edits it and presses OK or Cancel, and
 * the test reads the results.
 */
#include "ui/FormListFileEdit.h"

#include "engine/AppStrings.h"
#include "engine/PROCS.h"
#include "foundation/Strings.h"
#include "ui/Main.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kelvara;

namespace
{

// Reduces rows to their folder texts in order, so a whole grid compares as one QStringList.
QStringList Folders(const TListEditRows &rows)
{
    QStringList out;
    for (const TListEditRow &r : rows)
        out << r.Rec.ItemValue;
    return out;
}

// --- The rules -----------------------------------------------------------------------------

TEST(ListFileEditRules, LoadAppendsTheCurrentFolderOnlyWhenNotListed)
{
    // The stored folders differ in trailing "/" and include the root, so a current folder is
    // matched against each written form.
    const QVector<TListFileRec> arr{{true, "/music/a"}, {false, "/music/b/"}, {true, "/"}};
    // A new current folder is appended with a trailing "/", so "/music/new" becomes "/music/new/".
    // A match with or without "/" against either stored form appends nothing. Case counts, so
    // "/Music/a" is new. An empty current folder adds nothing.
    const struct {
        const char *current;
        QStringList folders;
    } cases[] = {
        {"/music/new", {"/music/a", "/music/b/", "/", "/music/new/"}},
        {"/music/a", {"/music/a", "/music/b/", "/"}},
        {"/music/a/", {"/music/a", "/music/b/", "/"}},
        {"/music/b", {"/music/a", "/music/b/", "/"}},
        {"/Music/a", {"/music/a", "/music/b/", "/", "/Music/a/"}},
        {"", {"/music/a", "/music/b/", "/"}},
        {"/", {"/music/a", "/music/b/", "/"}},
    };
    for (const auto &c : cases) {
        const TListEditRows rows = LoadGridRows(arr, c.current);
        EXPECT_EQ(Folders(rows), c.folders) << c.current;
        // Row numbers run from 1 in list order, the appended row included.
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].No, i + 1) << c.current;
        // Only an appended row is checked for its flag: it always comes in switched on.
        if (rows.size() > arr.size()) {
            EXPECT_TRUE(rows.last().Rec.Active) << c.current;
        }
    }
    // The root alone, not yet listed, stays "/".
    EXPECT_EQ(Folders(LoadGridRows({}, "/")), QStringList{"/"});
    EXPECT_FALSE(LoadGridRows(arr, "/music/b")[1].Rec.Active); // a listed row keeps its flag
}

TEST(ListFileEditRules, SaveDropsEmptyRowsAndKeepsOrderAndFlags)
{
    TListEditRows rows;
    AppendListEditRow(rows, true, "/z");
    AppendListEditRow(rows, false, "");
    AppendListEditRow(rows, false, "/a");
    AppendListEditRow(rows, true, "");
    AppendListEditRow(rows, true, "/m/");
    // Of the five rows, the two with empty folders are dropped whatever their flag. Rows 0, 2 and
    // 4 become entries 0, 1 and 2, and "/m/" keeps its slash as typed.
    const QVector<TListFileRec> arr = SaveGridRows(rows);
    ASSERT_EQ(arr.size(), 3);
    EXPECT_EQ(arr[0].ItemValue, "/z");
    EXPECT_TRUE(arr[0].Active);
    EXPECT_EQ(arr[1].ItemValue, "/a");
    EXPECT_FALSE(arr[1].Active);
    EXPECT_EQ(arr[2].ItemValue, "/m/");
}

TEST(ListFileEditRules, AddDirectoryComparesNormalisedFoldersExactly)
{
    // The grid always holds "/music", so "/music/", "/music/." and "/music" normalise to the
    // listed folder and are refused. "/Music" differs by case and is added, and an empty path is
    // refused.
    const struct {
        const char *dir;
        bool added;
    } cases[] = {
        {"/music/", false}, {"/music/.", false}, {"/music", false},
        {"/Music", true},   {"/other/", true},   {"", false},
    };
    for (const auto &c : cases) {
        TListEditRows rows;
        AppendListEditRow(rows, false, "/music");
        EXPECT_EQ(AddDirectoryToRows(rows, c.dir), c.added) << c.dir;
        ASSERT_EQ(rows.size(), c.added ? 2 : 1) << c.dir;
        if (c.added) {
            // An added row holds the path after ExcludeTrailingDotAndDelimiter, switched on and
            // numbered 2.
            EXPECT_EQ(rows[1].Rec.ItemValue, ExcludeTrailingDotAndDelimiter(c.dir));
            EXPECT_TRUE(rows[1].Rec.Active);
            EXPECT_EQ(rows[1].No, 2);
        }
    }
    // A listed folder with a trailing "/" is the same folder too.
    TListEditRows rows;
    AppendListEditRow(rows, true, "/srv/out/");
    EXPECT_FALSE(AddDirectoryToRows(rows, "/srv/out"));
}

TEST(ListFileEditRules, EnablingFollowsRowAndSelectionCounts)
{
    // The first and third flags need at least one selected row. The middle flag is false when
    // there are no rows or every row is already selected, as the 3/3 case shows.
    const struct {
        int rows, selected;
        TListEditEnabling e;
    } cases[] = {
        {0, 0, {false, false, false}},
        {3, 0, {false, true, false}},
        {3, 2, {true, true, true}},
        {3, 3, {true, false, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListEditEnabling(c.rows, c.selected), c.e) << c.rows << "/" << c.selected;
}

TEST(ListFileEditModel, RowsMoveOnlyByTheModelsOwnDrag)
{
    TListFileEditModel model;
    TListEditRows rows;
    for (const char *f : {"/a", "/b", "/c", "/d"})
        AppendListEditRow(rows, true, f);
    model.SetRows(rows);

    // Rows 1 and 3 ("/b", "/d") go to row 0 in their list order, not in the order given, and the
    // call returns 0.
    EXPECT_EQ(model.MoveRowList({3, 1}, 0), 0);
    EXPECT_EQ(Folders(model.Rows()), QStringList({"/b", "/d", "/a", "/c"}));
    EXPECT_EQ(model.Rows()[0].No, 2); // numbers travel with their rows

    // The same kind of data from elsewhere names rows but moves nothing.
    std::unique_ptr<QMimeData> own(model.mimeData({model.index(0, 0), model.index(0, 2)}));
    QMimeData foreign;
    // Identical bytes under the model's own format name, but in a QMimeData the model did not
    // create.
    foreign.setData("application/x-kelvara-dirlist-rows", own->data(own->formats().first()));
    EXPECT_FALSE(model.canDropMimeData(&foreign, Qt::CopyAction, 4, 0, {}));
    EXPECT_FALSE(model.dropMimeData(&foreign, Qt::CopyAction, 4, 0, {}));
    // Only the model's own data is accepted, and it moves "/b" from the front to after "/c".
    EXPECT_TRUE(model.dropMimeData(own.get(), Qt::CopyAction, 4, 0, {}));
    EXPECT_EQ(Folders(model.Rows()), QStringList({"/d", "/a", "/c", "/b"}));

    // The repeated 0 and the out-of-range 9 are ignored, so only rows 0 ("/d") and 3 ("/b") go.
    model.RemoveRowList({3, 0, 0, 9});
    EXPECT_EQ(Folders(model.Rows()), QStringList({"/a", "/c"}));

    // The check box and the folder cell are the editable parts.
    EXPECT_TRUE(model.flags(model.index(0, lecActive)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.flags(model.index(0, lecItemValue)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, lecNo)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, lecActive), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.Rows()[0].Rec.Active);
    // The check-box column's header has no text but carries a decoration.
    EXPECT_EQ(model.headerData(lecActive, Qt::Horizontal, Qt::DisplayRole), QVariant());
    EXPECT_FALSE(model.headerData(lecActive, Qt::Horizontal, Qt::DecorationRole).isNull());
}

// --- The window ----------------------------------------------------------------------------

class ListFileEditWindow : public ::testing::Test
{
  protected:
    // English strings, so the messages can be compared with AppStrings texts.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppStrings.SetEN();
    }
    // Holds every file a test makes and is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ListFileEditWindow, DroppedFoldersAreAddedFilesAndMissingPathsAreNot)
{
    // A folder and an ordinary file, so a drop can be tested against both kinds of existing path.
    QDir(dir.path()).mkpath("music");
    QFile(dir.filePath("song.mp3")).open(QIODevice::WriteOnly);
    TFormListFileEdit editor;
    editor.LoadGridData({{true, dir.filePath("music")}}, QString());

    const QList<QUrl> urls{QUrl::fromLocalFile(dir.filePath("song.mp3")),
                           QUrl::fromLocalFile(dir.filePath("missing")),
                           QUrl("https://example.org/folder"),
                           QUrl::fromLocalFile(dir.filePath("music/")), // listed already
                           QUrl::fromLocalFile(dir.path())};
    // Only existing local folders pass: the file, the missing path and the non-local URL go. Being
    // listed already does not filter here, so "music/" stays with its slash.
    EXPECT_EQ(DroppedFolders(urls), QStringList({dir.filePath("music/"), dir.path()}));

    // Dropped on the window, as a file manager does.
    EXPECT_EQ(editor.AddDroppedUrls(urls), 1);
    QVector<TListFileRec> arr;
    editor.SaveGridData(arr);
    ASSERT_EQ(arr.size(), 2);
    EXPECT_EQ(arr[1].ItemValue, dir.path());

    // Dropped on the grid: the same rule.
    QDir(dir.path()).mkpath("more");
    QMimeData onGrid;
    onGrid.setUrls(
        {QUrl::fromLocalFile(dir.filePath("more")), QUrl::fromLocalFile(dir.filePath("song.mp3"))});
    // A drop at row -1 is on no row: the folder "more" is added and the file ignored, giving three
    // rows.
    EXPECT_TRUE(editor.Model()->dropMimeData(&onGrid, Qt::CopyAction, -1, -1, {}));
    EXPECT_EQ(editor.Model()->rowCount(), 3);
}

TEST_F(ListFileEditWindow, SaveAndLoadRoundTripAndAFailedSaveIsShown)
{
    AppParams.DataDir = dir.path();
    TFormListFileEdit editor;
    QStringList messages;
    // Messages are collected here, so a failed save can be counted and its text checked.
    editor.ShowMessage = [&messages](TFormListFileEdit *, const QString &t) { messages << t; };
    // The empty row is kept in the grid, and "/music/c" is appended as "/music/c/" because it is
    // not listed.
    editor.LoadGridData({{true, "/music/a"}, {false, "/music/b"}, {true, ""}}, "/music/c");

    const QString file = dir.filePath("out.dirlist");
    // A fixed answer replaces the save dialog.
    editor.AskSaveListFile = [&file](TFormListFileEdit *) { return file; };
    editor.actSaveList->trigger();
    // No message means the save succeeded.
    EXPECT_TRUE(messages.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Three leading bytes, when present, are stripped, so the header check holds either way.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    EXPECT_TRUE(bytes.startsWith(";Encoding: UTF-8\r\n[")) << bytes.constData(); // no comment
    EXPECT_FALSE(bytes.contains("List of directories"));

    // The grid is emptied first, so the rows read back can only come from the file.
    editor.LoadGridData({}, QString());
    editor.AskOpenListFile = [&file](TFormListFileEdit *) { return file; };
    editor.actLoadList->trigger();
    QVector<TListFileRec> arr;
    editor.SaveGridData(arr);
    // Three entries, not four: the empty row was dropped when the list was saved.
    ASSERT_EQ(arr.size(), 3);
    EXPECT_EQ(arr[0].ItemValue, "/music/a");
    EXPECT_FALSE(arr[1].Active);
    EXPECT_EQ(arr[2].ItemValue, "/music/c"); // the file keeps no trailing "/"

    // A folder, or a FIFO, given as the list is neither read nor replaced.
    QDir(dir.path()).mkpath("folder.dirlist");
    editor.AskOpenListFile = [this](TFormListFileEdit *) { return dir.filePath("folder.dirlist"); };
    editor.actLoadList->trigger();
    // The three rows from the file are still there.
    EXPECT_EQ(editor.Model()->rowCount(), 3);
    // Saving onto a folder fails, and the one message names the path.
    editor.AskSaveListFile = [this](TFormListFileEdit *) { return dir.filePath("folder.dirlist"); };
    editor.actSaveList->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(dir.filePath("folder.dirlist")));
    // A FIFO with a list name, created for the load below.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.dirlist")).constData(), 0600), 0);
    editor.AskOpenListFile = [this](TFormListFileEdit *) { return dir.filePath("fifo.dirlist"); };
    editor.actLoadList->trigger(); // would block if it were opened
    EXPECT_EQ(editor.Model()->rowCount(), 3);

    if (geteuid() != 0) { // root writes anywhere
        QDir(dir.path()).mkpath("ro");
        // With owner read and execute only, no file can be created inside, so the save must fail
        // with CannotSaveFile naming the path.
        QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        editor.AskSaveListFile = [this](TFormListFileEdit *) {
            return dir.filePath("ro/x.dirlist");
        };
        editor.actSaveList->trigger();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1],
                  FormatLangStr(AppStrings.Main.CannotSaveFile, dir.filePath("ro/x.dirlist")));
        // Write permission is given back before the temporary folder is removed.
        QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    }
}

TEST_F(ListFileEditWindow, ActionsFollowTheSelection)
{
    TFormListFileEdit editor;
    // An empty grid offers nothing to remove or select.
    EXPECT_FALSE(editor.actRemoveSelected->isEnabled());
    EXPECT_FALSE(editor.actSelectAll->isEnabled());
    editor.LoadGridData({{true, "/a"}, {true, "/b"}, {true, "/c"}}, QString());
    EXPECT_TRUE(editor.actSelectAll->isEnabled());
    EXPECT_FALSE(editor.actUnselectAll->isEnabled());
    // One of three rows selected is enough to remove.
    editor.ng->selectRow(1);
    EXPECT_TRUE(editor.actRemoveSelected->isEnabled());
    editor.actSelectAll->trigger();
    // With every row selected, Select all has nothing left to do and turns off.
    EXPECT_EQ(editor.ngGetUnselectedCount(), 0);
    EXPECT_FALSE(editor.actSelectAll->isEnabled());
    editor.actUnselectAll->trigger();
    EXPECT_FALSE(editor.actRemoveSelected->isEnabled());
    editor.ng->selectRow(0);
    // Removes "/a", leaving "/b" and "/c".
    editor.actRemoveSelected->trigger();
    QVector<TListFileRec> arr;
    editor.SaveGridData(arr);
    ASSERT_EQ(arr.size(), 2);
    EXPECT_EQ(arr[0].ItemValue, "/b");

    // A new row is empty and open for typing; an empty row is dropped on saving.
    editor.actAddNewRow->trigger();
    // The new row is numbered 3 but has no folder, so SaveGridData still gives two entries.
    EXPECT_EQ(editor.Model()->rowCount(), 3);
    EXPECT_EQ(editor.Model()->Rows().last().No, 3);
    editor.SaveGridData(arr);
    EXPECT_EQ(arr.size(), 2);
    // The folder answer ends in "/." and is stored as "/srv/new".
    editor.AskFolder = [](TFormListFileEdit *) { return QString("/srv/new/."); };
    editor.actAddNewFolder->trigger();
    editor.SaveGridData(arr);
    EXPECT_EQ(arr.last().ItemValue, "/srv/new");
}

// Through the main window's action, answered by a timer as the user would.
class EditOutputDirList : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs one edit of the editor through the main window's action and closes it with OK when ok
    // is true, else Cancel.
    void Answer(TFormMain &form, const std::function<void(TFormListFileEdit &)> &edit, bool ok)
    {
        // Set before the trigger; once the action has shown the editor, the timer applies the edit
        // and clicks the button, and the checks after Answer rely on that having happened.
        QTimer::singleShot(0, &form, [&form, edit, ok] {
            TFormListFileEdit *editor = form.FormListFileEdit();
            ASSERT_TRUE(editor && editor->isVisible());
            edit(*editor);
            (ok ? editor->btnOk : editor->btnCancel)->click();
        });
        form.actEditOutputDirList->trigger();
    }
    QTemporaryDir dir;
};

TEST_F(EditOutputDirList, OkTakesTheListBackAndCancelKeepsTheHistory)
{
    TFormMain form(dir.path());
    // Creates the editor as a child of the main window, as the next checks show.
    form.CreateSecondaryForms();
    ASSERT_TRUE(form.FormListFileEdit());
    EXPECT_EQ(form.FormListFileEdit()->parentWidget(), &form);
    // "/music/a" appears twice, once with a trailing "/", so the de-duplication before showing can
    // be seen.
    AppParams.ArrListOutputDirectories = {
        {true, "/music/a"}, {false, "/music/b"}, {true, "/music/a/"}, {true, "/music/c"}};
    form.cbOutDirMode->setCurrentIndex(4); // a folder of one's own: the action is enabled
    form.cbOutDir->setEditText("/music/new");
    ASSERT_TRUE(form.actEditOutputDirList->isEnabled());

    QStringList shown;
    Answer(
        form,
        [&shown](TFormListFileEdit &e) {
            // Records the folders as the editor shows them.
            for (const TListEditRow &r : e.Model()->Rows())
                shown << r.Rec.ItemValue;
            // The last row (the folder of the combo box) is switched off.
            const int last = e.Model()->rowCount() - 1;
            // Switching the row off goes through the model, as clicking the check box would.
            e.Model()->setData(e.Model()->index(last, lecActive), Qt::Unchecked,
                               Qt::CheckStateRole);
        },
        true);
    // De-duplicated before showing (the last copy stays), the combo's folder appended.
    EXPECT_EQ(shown, QStringList({"/music/b", "/music/a/", "/music/c", "/music/new/"}));
    // After OK all four rows are kept, the inactive ones included.
    ASSERT_EQ(AppParams.ArrListOutputDirectories.size(), 4);
    QStringList items;
    for (int i = 0; i < form.cbOutDir->count(); ++i)
        items << form.cbOutDir->itemText(i);
    EXPECT_EQ(items, QStringList({"/music/a/", "/music/c"})); // only the active ones
    // The edit text stays as typed, though its row was switched off and is not among the items.
    EXPECT_EQ(form.cbOutDir->currentText(), "/music/new");

    // Cancel after edits and a save to a file: the history stays as it was.
    const QVector<TListFileRec> before = AppParams.ArrListOutputDirectories;
    const QString file = dir.filePath("saved.dirlist");
    Answer(
        form,
        [&file](TFormListFileEdit &e) {
            // Clears the grid, adds one folder and saves it to a file before Cancel is pressed.
            e.actSelectAll->trigger();
            e.actRemoveSelected->trigger();
            e.AddDirectoryToList("/elsewhere");
            e.AskSaveListFile = [&file](TFormListFileEdit *) { return file; };
            e.actSaveList->trigger();
        },
        false);
    // Saving to a file takes effect at once, whatever button closes the editor.
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(AppParams.ArrListOutputDirectories.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(AppParams.ArrListOutputDirectories[i].ItemValue, before[i].ItemValue);
        EXPECT_EQ(AppParams.ArrListOutputDirectories[i].Active, before[i].Active);
    }
    QVector<TListFileRec> saved;
    ReadDirListFile(file, saved, true);
    // The file holds only the grid as it was when saved.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].ItemValue, "/elsewhere");
}

} // namespace
