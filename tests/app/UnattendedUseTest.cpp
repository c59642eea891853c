// Unattended use as the README tells it: its example command line with its example profile, in
// each output format; a list made in the folder it is used from; and a start without a display.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A tone made where the folder may not exist yet.
bool makeMediaIn(const QString &path, double seconds, const QStringList &codecArgs,
                 bool video = false)
{
    return QDir().mkpath(QFileInfo(path).path()) && makeMedia(path, seconds, codecArgs, video);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The README's section on unattended use: its example command line (the indented line that
// starts the program) and its example profile (the indented block that starts with [MAIN]).
struct TReadmeExample {
    QStringList Args;
    QByteArray Profile;
};
TReadmeExample readmeExample()
{
    const QString readme =
        QString::fromUtf8(readFile(QStringLiteral(KELVARA_SOURCE_DIR) + "/README.md"));
    const qsizetype at = readme.indexOf("## Unattended use");
    const qsizetype end = readme.indexOf("\n## ", at + 1);
    TReadmeExample e;
    if (at < 0)
        return e;
    const QStringList lines = readme.mid(at, end < 0 ? -1 : end - at).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (e.Args.isEmpty() && lines[i].startsWith("    kelvara "))
            e.Args = lines[i].mid(4).split(' ', Qt::SkipEmptyParts).mid(1);
        if (e.Profile.isEmpty() && lines[i] == "    [MAIN]")
            for (qsizetype k = i;
                 k < lines.size() && (lines[k].isEmpty() || lines[k].startsWith("    ")); ++k)
                e.Profile += lines[k].mid(4).toUtf8() + '\n';
    }
    return e;
}

QString valueOf(const QStringList &args, const QString &sw)
{
    for (const QString &a : args)
        if (a.startsWith(sw))
            return a.mid(sw.size());
    return {};
}

TEST(UnattendedUseRealTool, TheReadmesExampleConvertsWithAProfileForEachFormat)
{
    const TReadmeExample example = readmeExample();
    ASSERT_FALSE(example.Args.isEmpty()) << "no example command line in the README";
    ASSERT_TRUE(example.Profile.contains("\nOutputFormat=MP3\n")) << example.Profile.toStdString();
    const QString profile = valueOf(example.Args, "-PROFILE=");
    const QString outDir = valueOf(example.Args, "-OUTDIR=");
    ASSERT_FALSE(profile.isEmpty());
    ASSERT_FALSE(outDir.isEmpty());
    ASSERT_TRUE(QDir::isRelativePath(outDir)) << "the test runs the example in a folder of its own";

    // Each input the example names, made by its kind; a list names a file below the folder
    // the run starts in.
    const QStringList opus{"-c:a", "libopus"};
    const struct {
        const char *format;
        QMap<QString, QString> made; // output name: its audio codec
    } cases[] = {
        {"MP3", {{"clip.mp3", "mp3"}, {"talk.mp3", "mp3"}, {"more.mp3", "mp3"}}},
        {"WAV", {{"clip.wav", "pcm_s16le"}, {"talk.wav", "pcm_s16le"}, {"more.wav", "pcm_s16le"}}},
        // Opus has no extension of its own to be copied into: it is decoded to a 16-bit WAV.
        {"extract", {{"clip.WAV", "pcm_s16le"}, {"talk.m4a", "aac"}, {"more.ogg", "vorbis"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &a : example.Args) {
            if (a.startsWith('-'))
                continue;
            const QString path = dir.filePath(a);
            if (a.endsWith(".webm"))
                ASSERT_TRUE(makeMedia(path, 1.0, opus));
            else if (a.endsWith(".mp4"))
                ASSERT_TRUE(makeMedia(path, 1.0, {"-c:a", "aac", "-c:v", "mpeg4"}, true));
            else if (a.endsWith(".lst"))
                ASSERT_TRUE(
                    writeFile(path, "media/more.webm\n") &&
                    makeMediaIn(dir.filePath("media/more.webm"), 1.0, {"-c:a", "libvorbis"}));
            else
                FAIL() << "an input of a kind the test does not make: " << a.toStdString();
        }
        QByteArray bytes = example.Profile;
        bytes.replace("\nOutputFormat=MP3\n", "\nOutputFormat=" + QByteArray(c.format) + "\n");
        ASSERT_TRUE(writeFile(dir.filePath(profile), bytes));

        const TRunResult r = runKelvaraIn(dir.path(), example.Args);
        ASSERT_TRUE(r.Finished) << "the program did not end";
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_EQ(r.StdErr, QString());
        for (auto it = c.made.begin(); it != c.made.end(); ++it) {
            const QString output = QDir(dir.filePath(outDir)).filePath(it.key());
            EXPECT_EQ(probeAudioCodec(output), it.value()) << it.key().toStdString();
            EXPECT_NEAR(probeDuration(output), 1.0, 0.2) << it.key().toStdString();
        }
    }
}

// A list made with find in one folder and kept in another: its lines are taken from the
// folder the run starts in; a line naming nothing there is looked up beside the list, so a list
// kept with its files goes on working. A name in both folders is the current folder's.
TEST(UnattendedUseRealTool, AListsRelativeLinesAreTakenFromTheCurrentFolderThenBesideTheList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList opus{"-c:a", "libopus"};
    const QString work = dir.filePath("work"), lists = dir.filePath("lists");
    ASSERT_TRUE(makeMediaIn(work + "/media/found.webm", 1.0, opus));
    ASSERT_TRUE(makeMediaIn(work + "/same.webm", 1.0, opus));
    ASSERT_TRUE(makeMediaIn(lists + "/near.webm", 1.0, opus));
    ASSERT_TRUE(makeMedia(lists + "/same.webm", 2.0, opus)); // told apart by its length
    ASSERT_TRUE(writeFile(lists + "/l.lst", "media/found.webm\nnear.webm\nsame.webm\n"));

    const QString out = dir.filePath("out");
    const TRunResult r = runKelvaraIn(
        work, {"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, lists + "/l.lst"});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    for (const char *name : {"found.mp3", "near.mp3", "same.mp3"})
        EXPECT_EQ(probeAudioCodec(out + '/' + name), "mp3") << name;
    EXPECT_NEAR(probeDuration(out + "/same.mp3"), 1.0, 0.2);
}

// An unattended run (-AUTOCONVERT with -AUTOCLOSE) needs no display, whatever the display
// variables hold: unset, empty, or naming a display that does not answer (a crontab's, a
// stale forwarded session's, one a container inherited). Each converts and says nothing.
TEST(UnattendedUseRealTool, AnUnattendedRunConvertsWhateverTheDisplayVariablesHold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(input, 0.5, {"-c:a", "libopus"}));
    // A runtime folder with a socket file whose compositor has gone.
    const QString runtime = dir.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner)); // as a session's is
    ASSERT_TRUE(writeFile(runtime + "/wayland-0", ""));
    const struct {
        const char *what;
        const char *display, *wayland; // nullptr: unset
    } cases[] = {
        {"both unset", nullptr, nullptr},
        {"DISPLAY empty", "", nullptr},
        {"DISPLAY not answering", ":7391", nullptr},
        {"DISPLAY on a host that refuses", "127.0.0.1:7391.0", nullptr},
        {"WAYLAND_DISPLAY empty", nullptr, ""},
        {"WAYLAND_DISPLAY not answering", nullptr, "wayland-0"},
        {"both not answering", ":7391", "wayland-0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir.filePath(QString("out-%1").arg(&c - cases));
        TRunSetup setup;
        if (c.display)
            setup.Extra.insert("DISPLAY", c.display);
        if (c.wayland) {
            setup.Extra.insert("WAYLAND_DISPLAY", c.wayland);
            setup.Extra.insert("XDG_RUNTIME_DIR", runtime);
        }
        const TRunResult r =
            runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input}, setup);
        ASSERT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        EXPECT_EQ(r.StdErr, QString());
        EXPECT_EQ(probeAudioCodec(out + "/a.mp3"), "mp3");
    }
}

// A start that needs a window, where there is no display: one line says why and what an
// unattended run needs, and the program ends with status 1 (not Qt's abort and a core file).
// A display that is named but does not answer ends the same way, its variable named. The line
// speaks the language the settings name.
TEST(UnattendedUse, AStartWithoutADisplaySaysWhyAndEndsWithStatusOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(input, 0.5, {"-c:a", "libopus"}));
    const QString english = "Kelvara: there is no display to show the window on; an unattended "
                            "run needs -AUTOCONVERT with -AUTOCLOSE, or runs with "
                            "QT_QPA_PLATFORM=offscreen\n";
    // Copies with settings of their own: one in English, one in German with its language file.
    const QString plain = copyProgram(dir.filePath("en"), "[MAIN]\r\n");
    const QString german = copyProgram(dir.filePath("de"), "[MAIN]\r\nLanguageIni=German.ini\r\n");
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(german.isEmpty());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("de/lang")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_SOURCE_DIR) + "/app/lang/German.ini",
                            dir.filePath("de/lang/German.ini")));

    const struct {
        const char *what;
        QStringList args;
        QString program;
        const char *display, *wayland; // DISPLAY and WAYLAND_DISPLAY, when set
        QString said;                  // the whole of standard error
    } cases[] = {
        {"a plain start", {}, plain, nullptr, nullptr, english},
        {"an automatic run that stays open",
         {"-AUTOCONVERT", "-SILENT=2", input},
         plain,
         nullptr,
         nullptr,
         english},
        {"empty display variables", {}, plain, "", "", english},
        {"a display that does not answer",
         {},
         plain,
         ":7391",
         nullptr,
         "Kelvara: DISPLAY names the display \":7391\", which does not answer; an unattended "
         "run needs -AUTOCONVERT with -AUTOCLOSE, or runs with QT_QPA_PLATFORM=offscreen\n"},
        {"a Wayland display that does not answer",
         {},
         plain,
         "",
         "wayland-7391",
         "Kelvara: WAYLAND_DISPLAY names the display \"wayland-7391\", which does not answer; an "
         "unattended run needs -AUTOCONVERT with -AUTOCLOSE, or runs with "
         "QT_QPA_PLATFORM=offscreen\n"},
        {"in German",
         {},
         german,
         nullptr,
         nullptr,
         "Kelvara: es gibt keinen Bildschirm, der das Fenster zeigen k\u00F6nnte; ein "
         "unbeaufsichtigter Lauf braucht -AUTOCONVERT mit -AUTOCLOSE oder l\u00E4uft mit "
         "QT_QPA_PLATFORM=offscreen\n"},
        {"in German, a display that does not answer",
         {},
         german,
         ":7391",
         nullptr,
         "Kelvara: DISPLAY nennt den Bildschirm \u201E:7391\u201C, der nicht antwortet; ein "
         "unbeaufsichtigter Lauf braucht -AUTOCONVERT mit -AUTOCLOSE oder l\u00E4uft mit "
         "QT_QPA_PLATFORM=offscreen\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TRunSetup setup;
        setup.Program = c.program;
        if (c.display)
            setup.Extra.insert("DISPLAY", c.display);
        if (c.wayland)
            setup.Extra.insert("WAYLAND_DISPLAY", c.wayland);
        const TRunResult r = runKelvara(c.args, setup);
        ASSERT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
        EXPECT_EQ(r.StdErr, c.said);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.mp3")));
}

} // namespace
