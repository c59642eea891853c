/*
 * Tests small platform helpers: rectangle sizes and point tests, how message-box flag bits turn
 * into buttons, default and escape buttons, icon and foreground, the app and temp folders, power
 * off, special folders and directory checks, process executable lookup, and desktop entry writing.
 * Tests that touch the desktop move the known Desktop folder with a scoped override that is
 * cleared when it goes out of scope, so each block sees only its own folder. Power off is routed
 * to a fake control that counts calls into a counter the test owns and returns a fixed answer. The
 * control that was in place before is put back at the end.
 */
#include <gtest/gtest.h>

#include "foundation/Dialogs.h"
#include "foundation/Rects.h"
#include "foundation/WinFileSystem.h"
#include "foundation/WinProcesses.h"
#include "foundation/WinShortcuts.h"
#include "foundation/WinSystem.h"
#include "platform/KnownFolders.h"
#include "platform/Power.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kelvara;

namespace
{

// Points the desktop somewhere else for one test and puts it back.
struct DesktopOverride {
    // An empty QString is still an override, not a cleared one: the tests pass it to make the
    // lookup find no desktop folder, and GetDesktopDir then returns an empty string.
    explicit DesktopOverride(const QString &path)
    {
        platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, path);
    }
    ~DesktopOverride()
    {
        // std::nullopt removes the override, which is not the same as setting it to an empty path,
        // so the normal lookup comes back once the scope ends.
        platform::SetKnownFolderOverride(platform::KnownFolder::Desktop, std::nullopt);
    }
};

// Both fakes in the power test write through the same calls_ pointer, so the final count covers
// the fake that was replaced as well as the one installed now.
class FakePower : public platform::PowerControl
{
  public:
    explicit FakePower(int *calls, bool result) : calls_(calls), result_(result) {}
    bool PowerOff() override
    {
        ++*calls_;
        return result_;
    }

  private:
    int *calls_;
    bool result_;
};

} // namespace

TEST(Rects, WidthHeightAndEdges)
{
    // The fields read as left, top, right, bottom: width is 30 - 10 = 20 and height is 60 - 20 =
    // 40.
    const TRect r{10, 20, 30, 60};
    EXPECT_EQ(RectWidth(r), 20);
    EXPECT_EQ(RectHeight(r), 40);
    struct Case {
        TPoint p;
        bool inclusive, exclusive;
    };
    // Left and top edges count in both modes, while right and bottom count only when inclusive:
    // (30,60) and (30,30) lie on the right edge, so they are inside only inclusively, and (29,59)
    // is inside either way. (9,30) lies left of the rectangle and (15,61) lies below it.
    const Case cases[] = {
        {{10, 20}, true, true},  {{30, 60}, true, false}, {{29, 59}, true, true},
        {{30, 30}, true, false}, {{9, 30}, false, false}, {{15, 61}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PointInRect(c.p, r, true), c.inclusive) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(PointInRect(c.p, r, false), c.exclusive) << c.p.X << "," << c.p.Y;
    }
}

TEST(Dialogs, FlagsGiveButtonsIconAndDefault)
{
    struct Case {
        unsigned flags;
        std::array<int, 3> buttons;
        int count, def, esc;
        TMsgBoxIcon icon;
        bool fore;
    };
    // The default is the MB_DEFBUTTONn button when that button exists and the first button
    // otherwise, as in the last case where OK has no third button. Escape is Cancel where there is
    // one, No for Yes/No, and otherwise the first button. Foreground is set by either
    // MB_SETFOREGROUND or MB_TOPMOST.
    const Case cases[] = {
        {MB_OK, {IDOK, 0, 0}, 1, IDOK, IDOK, TMsgBoxIcon::None, false},
        {MB_ICONWARNING | MB_OK, {IDOK, 0, 0}, 1, IDOK, IDOK, TMsgBoxIcon::Warning, false},
        {MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND,
         {IDYES, IDNO, 0},
         2,
         IDYES,
         IDNO,
         TMsgBoxIcon::Question,
         true},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO, 0}, 2, IDNO, IDNO, TMsgBoxIcon::None, false},
        {MB_YESNOCANCEL | MB_DEFBUTTON3,
         {IDYES, IDNO, IDCANCEL},
         3,
         IDCANCEL,
         IDCANCEL,
         TMsgBoxIcon::None,
         false},
        {MB_OKCANCEL | MB_ICONERROR | MB_TOPMOST,
         {IDOK, IDCANCEL, 0},
         2,
         IDOK,
         IDCANCEL,
         TMsgBoxIcon::Error,
         true},
        {MB_ABORTRETRYIGNORE | MB_ICONINFORMATION,
         {IDABORT, IDRETRY, IDIGNORE},
         3,
         IDABORT,
         IDABORT,
         TMsgBoxIcon::Information,
         false},
        {MB_OK | MB_DEFBUTTON3, {IDOK, 0, 0}, 1, IDOK, IDOK, TMsgBoxIcon::None, false}, // no third
                                                                                        // button
    };
    for (const Case &c : cases) {
        const TMsgBoxLayout l = MsgBoxLayout(c.flags);
        // Unused slots of Buttons must be 0. On failure the flags are printed in hex so the bits
        // can be read.
        EXPECT_EQ(l.Buttons, c.buttons) << std::hex << c.flags;
        EXPECT_EQ(l.ButtonCount, c.count) << std::hex << c.flags;
        EXPECT_EQ(l.DefaultButton, c.def) << std::hex << c.flags;
        EXPECT_EQ(l.EscapeButton, c.esc) << std::hex << c.flags;
        EXPECT_EQ(l.Icon, c.icon) << std::hex << c.flags;
        EXPECT_EQ(l.Foreground, c.fore) << std::hex << c.flags;
    }
}

TEST(WinSystem, Folders)
{
    const QString app = GetAppDir();
    EXPECT_EQ(app, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(app.endsWith('/'));
    // The temp folder comes back with a trailing slash and the app folder without one, so callers
    // join names onto them differently.
    const QString temp = GetTempDir("fallback");
    EXPECT_TRUE(temp.endsWith('/'));
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST(WinSystem, PowerOffGoesThroughThePowerControl)
{
    int calls = 0;
    // SetPowerControl returns the control it replaces. The first one is kept for restoring at the
    // end, and the fake returned by the second call is simply dropped.
    auto previous = platform::SetPowerControl(std::make_unique<FakePower>(&calls, true));
    EXPECT_TRUE(PowerOffWindows());
    platform::SetPowerControl(std::make_unique<FakePower>(&calls, false));
    EXPECT_FALSE(PowerOffWindows());
    // Two calls, one through each fake, show that each PowerOffWindows reached the installed
    // control exactly once.
    EXPECT_EQ(calls, 2);
    platform::SetPowerControl(std::move(previous));
}

TEST(WinFileSystem, SpecialFoldersAndDirExists)
{
    QTemporaryDir tmp;
    {
        DesktopOverride desk(tmp.path());
        EXPECT_EQ(GetDesktopDir(), tmp.path());
        // For the desktop CSIDL the override wins, and the default "x" is ignored.
        EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, "x"), tmp.path());
    }
    {
        DesktopOverride none(QString{});
        EXPECT_EQ(GetDesktopDir(), QString());
        // With no desktop folder the default argument is returned, and an unknown CSIDL such as
        // 0x7777 also gives the default.
        EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, "default"), "default");
    }
    EXPECT_EQ(GetSpecialFolderPath(0x7777, "default"), "default");

    // The temporary QFile creates the file and closes it at the end of this statement.
    QFile(tmp.filePath("file")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(tmp.path(), tmp.filePath("dirlink")));
    // A trailing slash and a symlink to a folder both count as a folder. A regular file, a path
    // below a file, a missing name and an empty string do not.
    EXPECT_TRUE(DirExists(tmp.path()));
    EXPECT_TRUE(DirExists(tmp.path() + "/"));
    EXPECT_TRUE(DirExists(tmp.filePath("dirlink")));
    EXPECT_FALSE(DirExists(tmp.filePath("file")));
    EXPECT_FALSE(DirExists(tmp.filePath("file/below")));
    EXPECT_FALSE(DirExists(tmp.filePath("missing")));
    EXPECT_FALSE(DirExists(QString()));
}

TEST(WinProcesses, OwnExecutableAndCanonicalComparison)
{
    // The process's own id must give the canonical path of the running executable, and id 0 and
    // the two large ids give an empty string.
    EXPECT_EQ(GetProcessFileName(static_cast<std::uint32_t>(getpid())),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(GetProcessFileName(0), QString());
    EXPECT_EQ(GetProcessFileName(0x7ffffffe), QString());
    EXPECT_EQ(GetProcessFileName(0xffffffff), QString());

    QTemporaryDir tmp;
    ASSERT_TRUE(QFile::link("/usr/bin/sleep", tmp.filePath("sleep-link")));
    // Comparison resolves links and ".." but keeps letter case, and two empty paths are never the
    // same executable.
    EXPECT_TRUE(SameExecutable(tmp.filePath("sleep-link"), "/usr/bin/sleep"));
    EXPECT_TRUE(SameExecutable("/usr/bin/../bin/sleep", "/usr/bin/sleep"));
    EXPECT_FALSE(SameExecutable("/usr/bin/SLEEP", "/usr/bin/sleep"));
    EXPECT_FALSE(SameExecutable("", ""));
}

TEST(WinShortcuts, DesktopEntryWrittenOnceInTheDesktopFolder)
{
    QTemporaryDir tmp;
    const QString desktop = tmp.filePath("Desktop"); // not there yet: made, one level
    DesktopOverride desk(desktop);
    const QString target = tmp.filePath("app dir/kelvara");

    EXPECT_FALSE(ShortcutExists("Desktop", "Kelvara.lnk"));
    // The name is given with .lnk, but the file written is Kelvara.desktop, and ShortcutExists
    // accepts either name.
    EXPECT_TRUE(CreateShortcut(target, "Desktop", "Kelvara.lnk", "Kelvara 1.5  [64-bit]"));
    const QString entry = desktop + "/Kelvara.desktop";
    EXPECT_TRUE(ShortcutExists("Desktop", "Kelvara.lnk"));
    EXPECT_TRUE(ShortcutExists("Desktop", "Kelvara.desktop"));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // Name is the given name without its extension, Comment is the description as given with its
    // double blank, Exec is the quoted target, and Path is the target's folder.
    EXPECT_TRUE(text.contains("\nName=Kelvara\n"));
    EXPECT_TRUE(text.contains("\nComment=Kelvara 1.5  [64-bit]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + target + "\"\n"));
    EXPECT_TRUE(text.contains("\nPath=" + tmp.filePath("app dir") + "\n"));
    // 0x7777 covers every QFileDevice permission bit. The entry must be readable and runnable by
    // everyone and writable only by its owner.
    EXPECT_EQ(QFileInfo(entry).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                  QFileDevice::ExeOther);
}

TEST(WinShortcuts, NoDesktopFolderMeansFailureNotTheRoot)
{
    {
        DesktopOverride none(QString{});
        EXPECT_FALSE(ShortcutExists("Desktop", "Kelvara.lnk"));
        EXPECT_FALSE(CreateShortcut("/usr/bin/true", "Desktop", "Kelvara.lnk", "d"));
        // An empty desktop must give no entry path at all. Joining the name onto an empty folder
        // would point at the root, and the next two checks make sure nothing landed there.
        EXPECT_EQ(ShortcutEntryPath("Desktop", "Kelvara.lnk"), QString());
    }
    EXPECT_FALSE(QFileInfo::exists("/Kelvara.desktop"));
    EXPECT_FALSE(QFileInfo::exists("/Kelvara.lnk"));
    // An unknown shell folder name is no folder either.
    EXPECT_FALSE(ShortcutExists("NoSuchFolder", "Kelvara.lnk"));
    EXPECT_FALSE(CreateShortcut("/usr/bin/true", "NoSuchFolder", "Kelvara.lnk", "d"));

    // A desktop below a regular file cannot be made: failure, nothing written.
    QTemporaryDir tmp;
    QFile(tmp.filePath("file")).open(QIODevice::WriteOnly);
    // The Desktop folder would have to be created below a regular file, which fails, so
    // CreateShortcut must fail and leave no entry behind.
    DesktopOverride impossible(tmp.filePath("file/Desktop"));
    EXPECT_FALSE(CreateShortcut("/usr/bin/true", "Desktop", "Kelvara.lnk", "d"));
    EXPECT_FALSE(ShortcutExists("Desktop", "Kelvara.lnk"));
}

TEST(WinShortcuts, AnEntryAlreadyThereIsNeverReplaced)
{
    QTemporaryDir tmp;
    DesktopOverride desk(tmp.path());
    const QString entry = tmp.filePath("Kelvara.desktop");
    QFile mine(entry);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("[Desktop Entry]\nName=Mine\n");
    mine.close();
    // The existing entry is kept byte for byte and creation reports failure.
    EXPECT_FALSE(CreateShortcut("/usr/bin/true", "Desktop", "Kelvara.lnk", "d"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "[Desktop Entry]\nName=Mine\n");
    mine.close();

    // A dangling link of that name is an entry too: neither it nor its target is written.
    ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), entry));
    // The link points at nothing, yet it counts as an existing entry. Creating must not write
    // through it, which would make "elsewhere" appear.
    EXPECT_TRUE(ShortcutExists("Desktop", "Kelvara.lnk"));
    EXPECT_FALSE(CreateShortcut("/usr/bin/true", "Desktop", "Kelvara.lnk", "d"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("elsewhere")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(tmp.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"Kelvara.desktop"});
}
