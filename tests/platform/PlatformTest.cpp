/*
 * Exercises the platform layer against the real machine: file times and folder listing, the
 * entry-kind checks, regular-file state, known folders taken from HOME and user-dirs.dirs,
 * power-off through systemctl, finding and killing child processes through /proc, Exec quoting in
 * desktop entries, and the filter for Qt notices. Each test builds its files inside its own
 * QTemporaryDir. Tests that change process-wide state put it back after use: environment
 * variables, the umask, the known folder override and the current power control. The desktop-entry
 * tests check the written Exec value by reading it back through LauncherArguments, which parses it
 * the way a launcher does.
 */
#include <gtest/gtest.h>

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/Power.h"
#include "platform/Processes.h"
#include "platform/QtNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvara::platform;

namespace
{

bool Contains(const std::vector<pid_t> &pids, qint64 pid)
{
    // The cast is needed because QProcess reports the id as qint64 while the finder returns pid_t
    // values.
    return std::find(pids.begin(), pids.end(), static_cast<pid_t>(pid)) != pids.end();
}

} // namespace

TEST(PlatformFileSystem, TimesRoundTripWithNanoseconds)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("t");
    // The file only needs to exist; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // All nine nanosecond digits are nonzero, so a round trip through whole seconds or
    // microseconds would fail the equality checks below.
    const FileStamp access{1'400'000'000, 123'456'789}, write{1'500'000'000, 987'654'321};
    ASSERT_TRUE(SetFileTimes(file, access, write));
    const auto times = ReadFileTimes(file);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->lastAccess, access);
    EXPECT_EQ(times->lastWrite, write);
    // Where the file system keeps a birth time it is reported; it is never required.
    if (times->creation) {
        EXPECT_GT(times->creation->seconds, 0);
    }

    // A path below a regular file cannot exist, so reading and setting must both fail; an empty
    // path must fail too.
    EXPECT_FALSE(ReadFileTimes(file + "/below"));
    EXPECT_FALSE(SetFileTimes(file + "/below", access, write));
    EXPECT_FALSE(ReadFileTimes(QString()));
}

TEST(PlatformFileSystem, DirReaderSeesEveryEntryOnce)
{
    QTemporaryDir tmp;
    QFile(tmp.filePath("f")).open(QIODevice::WriteOnly);
    QDir().mkdir(tmp.filePath("d"));
    // The link to a folder lets the loop check that Type reports the link itself while Target
    // follows it.
    ASSERT_TRUE(QFile::link(tmp.filePath("d"), tmp.filePath("l")));
    DirReader reader(QFile::encodeName(tmp.path()));
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_TRUE(reader.Id());
    std::map<std::string, EntryType> seen;
    int dots = 0;
    // Next also yields "." and ".."; they are counted here rather than expected to be filtered
    // out.
    while (reader.Next()) {
        if (reader.IsDotOrDotDot()) {
            ++dots;
            continue;
        }
        seen[reader.Name()] = reader.Type();
        if (std::string(reader.Name()) == "l") {
            bool isDir = false;
            FileId id;
            // Target reports on the entry the link points at, here the folder "d".
            ASSERT_TRUE(reader.Target(isDir, id));
            EXPECT_TRUE(isDir);
        }
    }
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(seen,
              (std::map<std::string, EntryType>{
                  {"f", EntryType::File}, {"d", EntryType::Directory}, {"l", EntryType::Symlink}}));
    // A path below a regular file must leave the reader closed rather than throw.
    EXPECT_FALSE(DirReader(QFile::encodeName(tmp.filePath("f/below"))).IsOpen());
}

// What each kind of entry counts as: what may be read, what may be replaced by a rename, and
// what a dangling link is (there as an entry, missing as a file).
TEST(PlatformFileSystem, EntryKinds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file"), folder = dir.filePath("folder");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(file, dir.filePath("to-file")));
    ASSERT_TRUE(QFile::link(folder, dir.filePath("to-folder")));
    // The target "gone" is never created, so this link dangles.
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    // A FIFO is an entry that is neither a regular file nor a folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    // Each row holds a name and the expected answers of the five checks, in the order they run
    // below: a link counts as regular when its target is, a dangling link counts as
    // missing-or-regular, and every link is replaceable while a real folder or FIFO is not.
    const struct {
        const char *name;
        bool exists, regular, missingOrRegular, replaceable, link;
    } cases[] = {
        {"file", true, true, true, true, false},
        {"to-file", true, true, true, true, true},
        {"dangling", true, false, true, true, true},
        {"to-folder", true, false, false, true, true},
        {"folder", true, false, false, false, false},
        {"fifo", true, false, false, false, false},
        {"missing", false, false, true, false, false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        EXPECT_EQ(EntryExists(path), c.exists) << c.name;
        EXPECT_EQ(IsRegularFile(path), c.regular) << c.name;
        EXPECT_EQ(IsMissingOrRegularFile(path), c.missingOrRegular) << c.name;
        EXPECT_EQ(IsReplaceableEntry(path), c.replaceable) << c.name;
        EXPECT_EQ(IsSymLink(path), c.link) << c.name;
    }

    // The expected set is 0640, that is 0666 with the bits of mask 027 cleared: owner read and
    // write plus group read; the previous mask is put back afterwards.
    const mode_t mask = ::umask(027);
    EXPECT_EQ(NewFilePermissions(), QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                        QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                        QFileDevice::ReadGroup);
    ::umask(mask);
}

// A regular file's state names the file and what was written to it; nothing else has one.
TEST(PlatformFileSystem, RegularFileStateNamesTheFileAndItsState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("one");
    f.close();
    // Facts of a file just written with three bytes.
    const auto a = ReadRegularFileFacts(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 3);
    // Reading an unchanged file again must compare equal to the first reading.
    EXPECT_TRUE(SameFileState(ReadRegularFileFacts(path), a));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("!");
    f.close();
    // Appending one byte changes the file, so its state must no longer compare equal.
    EXPECT_FALSE(SameFileState(ReadRegularFileFacts(path), a));
    EXPECT_FALSE(ReadRegularFileFacts(dir.path())); // a folder
    EXPECT_FALSE(ReadRegularFileFacts(dir.filePath("none")));
}

TEST(PlatformKnownFolders, OverrideAndRealValues)
{
    // The override is process-wide; setting nullopt removes it, so later tests see the real folder
    // again.
    SetKnownFolderOverride(KnownFolder::Music, QStringLiteral("/x/Music"));
    EXPECT_EQ(KnownFolderPath(KnownFolder::Music), "/x/Music");
    SetKnownFolderOverride(KnownFolder::Music, std::nullopt);
    EXPECT_NE(KnownFolderPath(KnownFolder::Music), "/x/Music");
    // No trailing slash, so callers can append "/name" without doubling the separator.
    EXPECT_FALSE(TempFolderPath().endsWith('/'));
    EXPECT_EQ(ExecutablePath(), QCoreApplication::applicationFilePath());
}

// Every user folder comes from the home the settings folder comes from too (the user database
// when HOME is unset): the XDG user folders where user-dirs.dirs sets them, else the usual
// names in that home; never "//Music" at the root.
TEST(PlatformKnownFolders, ComeFromTheUsersHomeAndItsXdgUserFolders)
{
    // Both variables are saved so they can be restored after the cases; qgetenv returns a null
    // array for an unset variable.
    const QByteArray savedHome = qgetenv("HOME"), savedXdg = qgetenv("XDG_CONFIG_HOME");
    // The home in the user database is what the cases expect whenever HOME is unset.
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString db = QFile::decodeName(user->pw_dir);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain"), set = dir.filePath("set");
    ASSERT_TRUE(QDir().mkpath(plain) && QDir().mkpath(set));
    QFile dirs(set + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Desktop is relative to $HOME, Music is absolute with a trailing slash that the cases expect
    // trimmed, Documents is the home itself, and Videos is relative without $HOME, which the cases
    // show falls back to the usual name.
    dirs.write("# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_MUSIC_DIR=\"/data/music/\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME\"\n"
               "XDG_VIDEOS_DIR=\"relative/is/no/folder\"\n");
    dirs.close();
    // Each row: a label, the HOME value or nullptr for unset, the config folder, then the expected
    // Desktop, Music, Documents, Videos and Home paths.
    const struct {
        const char *what;
        const char *home; // nullptr: unset
        QString config;
        QString desktop, music, documents, videos, home_;
    } cases[] = {
        {"no HOME", nullptr, plain, db + "/Desktop", db + "/Music", db + "/Documents",
         db + "/Videos", db},
        {"HOME with a slash", "/some/home/", plain, "/some/home/Desktop", "/some/home/Music",
         "/some/home/Documents", "/some/home/Videos", "/some/home"},
        {"no HOME, XDG user folders", nullptr, set, db + "/Schreibtisch", "/data/music", db,
         db + "/Videos", db},
        // The root is no home: nothing at /Music; a folder user-dirs.dirs sets in full stays.
        {"HOME of the root", "/", plain, "", "", "", "", ""},
        {"HOME of the root, XDG user folders", "/", set, "", "/data/music", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.home)
            qputenv("HOME", c.home);
        else
            qunsetenv("HOME");
        // The config folder decides which user-dirs.dirs is read; "plain" has none, so the usual
        // names apply.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(c.config));
        EXPECT_EQ(KnownFolderPath(KnownFolder::Desktop), c.desktop);
        EXPECT_EQ(KnownFolderPath(KnownFolder::Music), c.music);
        EXPECT_EQ(KnownFolderPath(KnownFolder::Documents), c.documents);
        EXPECT_EQ(KnownFolderPath(KnownFolder::Videos), c.videos);
        EXPECT_EQ(KnownFolderPath(KnownFolder::Home), c.home_);
    }
    // The environment is put back for the tests that follow.
    qputenv("HOME", savedHome);
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

TEST(PlatformPower, SystemctlPoweroffWithFixedArgumentsAndNoForce)
{
    QString program;
    QStringList arguments;
    int result = 0;
    // The runner records the program and arguments instead of running them, and returns result as
    // the exit status; result is changed between calls below.
    SystemctlPowerControl control([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return result;
    });
    // Skipped where no systemctl program is found, since then there is no path to check.
    if (SystemctlPowerControl::Program().isEmpty())
        GTEST_SKIP() << "no systemctl on this machine";
    EXPECT_TRUE(control.PowerOff());
    EXPECT_TRUE(program == "/usr/bin/systemctl" || program == "/bin/systemctl")
        << program.toStdString();
    EXPECT_EQ(arguments, QStringList{"poweroff"});
    // Any nonzero status, positive or negative, must make PowerOff fail.
    result = 1;
    EXPECT_FALSE(control.PowerOff());
    result = -1;
    EXPECT_FALSE(control.PowerOff());
}

TEST(PlatformPower, ReplaceableControl)
{
    struct Fake : PowerControl {
        bool PowerOff() override { return true; }
    };
    auto *fake = new Fake;
    // SetPowerControl takes ownership and returns the previous control.
    auto previous = SetPowerControl(std::unique_ptr<PowerControl>(fake));
    EXPECT_EQ(&CurrentPowerControl(), fake);
    // Handing the previous control back restores it; the pointer this call returns is discarded,
    // which deletes the fake, so only its address is compared afterwards.
    SetPowerControl(std::move(previous));
    EXPECT_NE(&CurrentPowerControl(), fake);
}

TEST(PlatformProcesses, ChildrenFoundByCanonicalExePathAndKilled)
{
    QTemporaryDir tmp;
    // A name with ") " checks that /proc/<pid>/stat is read after the last ")".
    const QString odd = tmp.filePath("odd) tool");
    // A private copy gives the child an executable path that no other process shares.
    ASSERT_TRUE(QFile::copy("/usr/bin/sleep", odd));
    // Owner read and execute are enough to start the copy.
    QFile::setPermissions(odd, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(odd, tmp.filePath("link")));

    QProcess child;
    child.start(odd, {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    // The child's parent is this test process, and its executable reads back as the copied path,
    // odd name included.
    EXPECT_EQ(ProcessParentId(static_cast<pid_t>(pid)), getpid());
    EXPECT_EQ(ProcessExePath(static_cast<pid_t>(pid)), odd);

    // Through a link, through "..", but not by another program or a different letter case.
    EXPECT_TRUE(Contains(FindChildProcessesByExe(tmp.filePath("link")), pid));
    EXPECT_TRUE(Contains(FindChildProcessesByExe(tmp.path() + "/../" +
                                                 QFileInfo(tmp.path()).fileName() + "/odd) tool"),
                         pid));
    // The original sleep binary is a different file, so the child must not match it.
    EXPECT_FALSE(Contains(FindChildProcessesByExe("/usr/bin/sleep"), pid));
    EXPECT_FALSE(Contains(FindChildProcessesByExe(tmp.filePath("ODD) TOOL")), pid));
    // An empty path matches no process.
    EXPECT_TRUE(FindChildProcessesByExe(QString()).empty());

    // The child dies from a signal, which QProcess reports as a crash exit.
    EXPECT_TRUE(KillProcess(static_cast<pid_t>(pid)));
    ASSERT_TRUE(child.waitForFinished(60000)); // generous: the machine may be loaded
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Pid 0 must be refused, since to kill() it names the caller's whole process group.
    EXPECT_FALSE(KillProcess(0));
}

TEST(PlatformProcesses, ReplacedExecutableLosesDeletedMark)
{
    QTemporaryDir tmp;
    const QString exe = tmp.filePath("tool");
    ASSERT_TRUE(QFile::copy("/usr/bin/sleep", exe));
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcess child;
    child.start(exe, {"30"});
    ASSERT_TRUE(child.waitForStarted());
    // With the file removed, the kernel's link for the process carries a " (deleted)" suffix; the
    // expected value below shows ProcessExePath drops it and the finder still matches.
    ASSERT_TRUE(QFile::remove(exe));
    EXPECT_EQ(ProcessExePath(static_cast<pid_t>(child.processId())), exe);
    EXPECT_TRUE(Contains(FindChildProcessesByExe(exe), child.processId()));
    child.kill();
    child.waitForFinished();
    // Impossible pids give an empty path and a parent of -1.
    EXPECT_EQ(ProcessExePath(-1), QString());
    EXPECT_EQ(ProcessParentId(0), -1);
}

TEST(PlatformDesktopEntry, ExecQuotingAndStringEscapes)
{
    struct Case {
        const char *in, *quoted;
    };
    // Each row holds a program path and its Exec form: always wrapped in double quotes, with $,
    // backtick, double quote and backslash escaped by a backslash and % doubled.
    const Case cases[] = {
        {"/opt/kelvara", "\"/opt/kelvara\""},
        {"/opt/a b/kelvara", "\"/opt/a b/kelvara\""},
        {"/x/$HOME/`id`", "\"/x/\\$HOME/\\`id\\`\""},
        {"/x/a\"b", "\"/x/a\\\"b\""},
        {"/x/100%", "\"/x/100%%\""},
        {"/x/a\\b", "\"/x/a\\\\b\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuoteExecArgument(QString::fromUtf8(c.in)), QString::fromUtf8(c.quoted)) << c.in;

    DesktopEntry e{"Kelvara", "line one\nline two", "/x/a\\b", "/x"};
    const QString text = DesktopEntryText(e);
    // The string escapes come on top of the quoting: a literal backslash is four in the file.
    EXPECT_TRUE(text.contains("\nExec=\"/x/a\\\\\\\\b\"\n")) << text.toStdString();
    // A newline in the comment is written as backslash and n, so each key stays on one line.
    EXPECT_TRUE(text.contains("\nComment=line one\\nline two\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));

    QTemporaryDir tmp;
    QFile(tmp.filePath("file")).open(QIODevice::WriteOnly);
    // Writing below a regular file must fail.
    EXPECT_FALSE(WriteDesktopEntry(tmp.filePath("file/x.desktop"), e));
    // An entry with an empty program path is refused, and no file is left behind.
    EXPECT_FALSE(WriteDesktopEntry(tmp.filePath("noexec.desktop"), DesktopEntry{"n", "", "", ""}));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("noexec.desktop")));
}

namespace
{

// The Exec value as a launcher reads it: the string escapes first, then the quoting rules
// (a reserved character inside double quotes escaped by a backslash, "%%" a literal "%").
QStringList LauncherArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The first pass undoes the string escapes; an unknown escape becomes '?', so a wrong
        // escape shows up as a mismatch, and a lone trailing backslash is kept.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == u's'    ? u' '
                         : n == u'n'  ? u'\n'
                         : n == u't'  ? u'\t'
                         : n == u'r'  ? u'\r'
                         : n == u'\\' ? u'\\'
                                      : QChar(u'?');
            continue;
        }
        unescaped += value[i];
    }
    QStringList args;
    QString arg;
    // quoted flips at each double quote; any records that a quote was seen, so a quoted empty
    // string still yields an empty argument.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Only inside quotes does a backslash take the next character literally; outside quotes it
        // is kept as it is.
        if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            arg += unescaped[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
            arg += u'%';
            ++i;
        } else if (c == u' ' && !quoted) {
            if (any || !arg.isEmpty())
                args << arg;
            arg.clear();
            any = false;
        } else {
            arg += c;
        }
    }
    // The last argument has no space after it, so it is added here.
    if (any || !arg.isEmpty())
        args << arg;
    return args;
}

} // namespace

TEST(PlatformDesktopEntry, AHostileProgramPathLaunchesExactlyThatProgram)
{
    // Spaces, quotes, shell characters, field codes, a tab, a newline and a leading blank must
    // each come back as exactly one argument equal to the path.
    for (const char *path : {"/opt/my apps/kelvara", "/x/\"quoted\" dir/k", "/x/$HOME/k",
                             "/x/100% sure/%f %u", "/x/back\\slash/`id`", "/x/semi;colon & pipe|/k",
                             "/x/it's/k", "/x/tab\there/new\nline", " /x/leading blank"}) {
        const DesktopEntry e{"Kelvara", "", QString::fromUtf8(path), "/x"};
        const QString text = DesktopEntryText(e);
        // The +6 skips the six characters of "\nExec="; the value runs to the next newline, so a
        // raw newline in the path would cut it short and fail the check.
        const qsizetype at = text.indexOf("\nExec=") + 6;
        const QString value = text.mid(at, text.indexOf(u'\n', at) - at);
        EXPECT_EQ(LauncherArguments(value), QStringList{QString::fromUtf8(path)}) << path;
    }
}

TEST(PlatformQtNotices, OnlyTheSessionAndOffscreenNoticesAreDropped)
{
    // Each row holds a message and whether it counts as a session notice and as an offscreen
    // notice; leading blanks must not stop the match, and the empty message is neither.
    const struct {
        const char *message;
        bool session, offscreen;
    } cases[] = {
        {"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-u'", true, false},
        {"This plugin does not support raise()", false, true},
        {"This plugin does not support propagateSizeHints()", false, true},
        {"  OpenType support missing for \"DejaVu Sans\", script 11", false, true},
        {"QFontDatabase: Cannot find font directory /usr/lib/fonts.", false, true},
        // Real faults still show.
        {"qt.qpa.plugin: Could not find the Qt platform plugin \"xcb\" in \"\"", false, false},
        {"QPainter::begin: Paint device returned engine == 0, type: 3", false, false},
        {"QFont::setPointSize: Point size <= 0 (0), must be greater than 0", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(kelvara::IsQtSessionNotice(QString::fromUtf8(c.message)), c.session);
        EXPECT_EQ(kelvara::IsQtOffscreenNotice(QString::fromUtf8(c.message)), c.offscreen);
    }
}
