/*
 * Tests where the add-files dialog starts. It uses the user's last folder unless that folder is
 * gone or is one of the program's own, then the videos folder, then home. The fixture builds a
 * temporary home and program tree and points the Home and Videos known-folder overrides at it.
 * TearDown clears the overrides and restores AppParams, which the dialog test changes through
 * LastDir.
 */
#include "ui/AddFilesDialogs.h"

#include "engine/Types.h"
#include "platform/KnownFolders.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kelvara;
using platform::KnownFolder;

namespace
{

// A home with a videos folder, a folder of the user's, and a program folder of its own.
class OpenDialogStart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *sub : {"home/Videos", "home/music", "app/lang", "app/profiles"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        platform::SetKnownFolderOverride(KnownFolder::Home, path("home"));
        platform::SetKnownFolderOverride(KnownFolder::Videos, path("home/Videos"));
    }
    void TearDown() override
    {
        platform::SetKnownFolderOverride(KnownFolder::Home, std::nullopt);
        platform::SetKnownFolderOverride(KnownFolder::Videos, std::nullopt);
        AppParams = saved;
    }
    QString path(const char *sub) const { return dir.filePath(QString::fromLatin1(sub)); }
    QTemporaryDir dir;
    // A copy of AppParams taken when the fixture is built, before the test body runs.
    TAppParams saved = AppParams;
};

TEST_F(OpenDialogStart, AUsersLastFolderElseVideosElseHomeNeverTheProgramsOwn)
{
    // The program's own folders are given with and without a trailing slash. The cases show that a
    // slash on either side still matches, for example "app/lang/" against "app/lang".
    const QStringList own{path("app"), path("app/lang"), path("app/profiles/")};
    const struct {
        QString Last;
        bool VideosThere;
        QString Expected;
    } cases[] = {
        {path("home/music"), true, path("home/music")},
        {path("home/music/../music"), true, path("home/music/../music")}, // kept as saved
        {QString(), true, path("home/Videos")},
        {path("gone"), true, path("home/Videos")},
        {path("app"), true, path("home/Videos")},
        {path("app/lang/"), true, path("home/Videos")},
        {path("app/profiles"), true, path("home/Videos")},
        {QString(), false, path("home")},
        {path("app"), false, path("home")},
    };
    for (const auto &c : cases) {
        // Per case, Videos points either at the real folder or at the missing "home/none", so a
        // missing videos folder falls back to home. A last folder that is used is returned as
        // saved, including its "../" part.
        platform::SetKnownFolderOverride(KnownFolder::Videos,
                                         c.VideosThere ? path("home/Videos") : path("home/none"));
        EXPECT_EQ(OpenDialogStartFolder(c.Last, own), c.Expected) << c.Last.toStdString();
    }
}

TEST_F(OpenDialogStart, ProgramOwnFoldersNameTheSettingsAndShippedFolders)
{
    TAppParams p;
    p.LangDir = path("app/lang");
    p.ProfilesDir = path("app/profiles");
    p.IniName = path("app/Kelvara.ini");
    // The list includes the executable's folder, the settings file's folder, and the language and
    // profiles folders.
    const QStringList own = ProgramOwnFolders(p);
    EXPECT_TRUE(own.contains(platform::ExecutableFolderPath()));
    for (const char *sub : {"app", "app/lang", "app/profiles"})
        EXPECT_TRUE(own.contains(path(sub))) << sub;
}

// Add files on a first start (the last folder is the program's own): the dialog opens in the
// videos folder, and a folder the user took files from is where it opens next.
TEST_F(OpenDialogStart, TheAddFilesDialogOfAFirstStartOpensInTheVideosFolder)
{
    // Built with "app" as the program folder, so LastDir starts there, as the ASSERT checks.
    TFormMain form(path("app"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(QDir(AppParams.LastDir), QDir(path("app")));
    // trigger() blocks inside the modal dialog's loop. A 10 ms timer runs in that loop, finds the
    // active QFileDialog, records its folder and rejects it, which lets trigger() return.
    const auto openedIn = [&form] {
        QString folder;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                folder = dlg->directory().absolutePath();
                dlg->reject();
            }
        });
        poll.start();
        form.actAddFiles->trigger();
        return folder;
    };
    EXPECT_EQ(openedIn(), QDir(path("home/Videos")).absolutePath());
    AppParams.LastDir = path("home/music");
    EXPECT_EQ(openedIn(), QDir(path("home/music")).absolutePath());
}

} // namespace
