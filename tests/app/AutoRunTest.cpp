// The built program run as a person runs it from a script: an automatic conversion that closes
// by itself, checked with the real ffprobe.
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

TEST(AutoRunRealTool, ConvertsEveryInputKindAndFailsOnABrokenOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QStringList codec;
        bool video;
    } inputs[] = {
        {"clip one.webm", {"-c:a", "libopus"}, false},
        {"clip.mp4", {"-c:a", "aac", "-c:v", "mpeg4"}, true},
        {"clip.flv", {"-c:a", "libmp3lame"}, false},
        {"clip.3gp", {"-c:a", "aac", "-ar", "16000"}, false},
    };
    QStringList files;
    for (const auto &in : inputs) {
        const QString path = dir.filePath(in.name);
        ASSERT_TRUE(makeMedia(path, 1.5, in.codec, in.video)) << in.name;
        files << path;
    }
    const QString broken = dir.filePath("broken.webm");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString out = dir.filePath("out");
    const QString iniBefore = settingsIniState();

    const TRunResult r =
        runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out,
                               files[0], files[1], broken, files[2], files[3]});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    for (const QString &file : files) {
        const QString mp3 = out + '/' + QFileInfo(file).completeBaseName() + ".mp3";
        ASSERT_TRUE(QFileInfo::exists(mp3)) << mp3.toStdString();
        EXPECT_EQ(probeAudioCodec(mp3), "mp3") << mp3.toStdString();
        EXPECT_NEAR(probeDuration(mp3), probeDuration(file), 0.2) << mp3.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out + "/broken.mp3")); // a failed output is deleted
    EXPECT_EQ(settingsIniState(), iniBefore);

    // The same run without the broken file succeeds, and says so.
    const QString out2 = dir.filePath("out2");
    const TRunResult ok = runKelvara(
        QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out2, files[0]});
    ASSERT_TRUE(ok.Finished);
    EXPECT_EQ(ok.ExitCode, 0) << ok.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out2 + "/clip one.mp3"));
    EXPECT_EQ(settingsIniState(), iniBefore);
}

// Unattended, a profile or encoder that was asked for and cannot be used converts nothing: the
// run says what it could not use and why, and fails.
TEST(AutoRunRealTool, AProfileOrEncoderThatCannotBeUsedConvertsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("clip.webm");
    ASSERT_TRUE(makeMedia(input, 1.0, {"-c:a", "libopus"}));
    const QString notAProgram = dir.filePath("not a program");
    {
        QFile f(notAProgram);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"); // no execute permission
    }
    const QString out = dir.filePath("out");
    const struct {
        QString param, line;
    } cases[] = {
        {"-PROFILE=NoSuchProfile", "-PROFILE=\"NoSuchProfile\": no such profile"},
        {"-PROFILE=", "-PROFILE=\"\": names no profile"},
        {"-PROFILE=" + dir.filePath("nothing-here"),
         "-PROFILE=\"" + dir.filePath("nothing-here") + "\": no such profile"},
        {"-FFMPEG=" + dir.filePath("missing"),
         "-FFMPEG=\"" + dir.filePath("missing") + "\": no such file"},
        {"-FFMPEG=" + dir.path(), "-FFMPEG=\"" + dir.path() + "\": a folder, not a program"},
        {"-FFMPEG=" + notAProgram,
         "-FFMPEG=\"" + notAProgram + "\": cannot be run (Permission denied)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.param.toStdString());
        const TRunResult r = runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                                    c.param, "-OUTDIR=" + out, input});
        ASSERT_TRUE(r.Finished) << "the program did not end";
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_TRUE(r.StdErr.contains("Kelvara: " + c.line + "; nothing converted\n"))
            << r.StdErr.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out + "/clip.mp3"));
    }
}

} // namespace

namespace
{

TEST(AutoRunRealTool, AnInputThatIsNotThereFailsTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = dir.filePath("here.webm");
    ASSERT_TRUE(makeMedia(present, 1.0, {"-c:a", "libopus"}));
    const QString gone = dir.filePath("gone.webm");
    const TRunResult r = runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                                "-OUTDIR=" + dir.path(), present, gone});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 1) << r.StdErr.toStdString();
    EXPECT_TRUE(r.StdErr.contains(gone)) << r.StdErr.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("here.mp3"))); // the rest is still converted
}

} // namespace

namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Every line of standard error that is not the program's own.
QStringList foreignLines(const QString &stdErr)
{
    QStringList foreign;
    for (const QString &line : stdErr.split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith("Kelvara: "))
            foreign << line;
    return foreign;
}

// Hostile inputs beside a good one, unattended: the good file converts, each of the others is
// named on standard error with its reason, the exit status tells whether anything failed, and
// nothing but the program's own lines reaches standard error.
TEST(AutoRunRealTool, EveryInputIsAccountedForAndEveryFailureExplained)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString D = tmp.path();
    const auto p = [&](const QString &name) { return D + '/' + name; };
    const QString settingsIni =
        QFileInfo(QStringLiteral(KELVARA_BINARY)).dir().filePath("Kelvara.ini");
    const QStringList opus{"-c:a", "libopus"};
    ASSERT_TRUE(makeMedia(p("good.webm"), 1.0, opus));
    ASSERT_TRUE(makeMedia(p("talk.mkv"), 1.0, {"-c:a", "libvorbis"}));
    ASSERT_TRUE(makeMedia(p("twin.webm"), 1.0, opus));
    ASSERT_TRUE(makeMedia(p("dup.webm"), 1.0, opus));
    ASSERT_TRUE(makeMedia(p("say \"hi\".webm"), 1.0, opus));
    ASSERT_TRUE(makeMedia(p("video.webm"), 1.0, {"-an", "-c:v", "libvpx"}, true));
    ASSERT_TRUE(makeMedia(p("\uFFFD\uFFFD.webm"), 1.0, opus));
    QDir(D).mkpath("lists");
    ASSERT_TRUE(makeMedia(p("lists/near.webm"), 1.0, opus));
    // Longer than its twin, so its output tells it apart.
    ASSERT_TRUE(makeMedia(p("long.webm"), 2.0, opus));
    ASSERT_TRUE(QFile::rename(p("long.webm"), p("twin.webm ")));
    writeFile(p("notes.txt"), "not media\n");
    QDir(D).mkpath("folder");
    {
        QFile good(p("good.webm"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        writeFile(p("cut.webm"), good.read(300)); // the header and nothing after it
    }
    writeFile(p("lists/in.lst"),
              "near.webm\n\n" + p("gone.webm").toUtf8() + "\n" + p("folder").toUtf8() + "\n");
    writeFile(p("late.ini"), "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[ADDITIONAL]\n"
                             "TimeStart=1\nTimeStartS=30\n");
    writeFile(p("empty.ini"), "[MAIN]\nAppName=Kelvara\n");
    // Named with the bytes FF FE, beside the file named with two replacement characters.
    const QByteArray badName = QFile::encodeName(D) + "/\xff\xfe.webm";
    ASSERT_TRUE(QFile::copy(p("good.webm"), p("bad.webm")));
    ASSERT_EQ(std::rename(QFile::encodeName(p("bad.webm")).constData(), badName.constData()), 0);

    const struct {
        const char *what;
        QStringList args;
        QStringList said;      // each on standard error
        QStringList converted; // outputs that must exist
        QStringList notMade;   // outputs that must not
        int exitCode;
        QByteArray raw = {};
    } cases[] = {
        // One run of many inputs keeps the test short: each start of the program costs.
        {"hostile inputs beside a good one",
         {p("talk.mkv"), p("notes.txt"), p("folder"), p("gone.webm"), p("lists/in.lst"),
          p("cut.webm"), p("video.webm"), p("twin.webm "), p("dup.webm "),
          p("say \"hi\".webm")},
         {// a type the settings leave out, and one that no setting accepts
          "\"" + p("talk.mkv") + "\": the settings do not accept this type",
          "AcceptAllMediaFiles=1 in [MAIN] of the settings file \"" + settingsIni + "\"",
          "\"" + p("notes.txt") + "\": no setting accepts this type",
          // a folder and a missing file
          "\"" + p("folder") + "\": a folder", "\"" + p("gone.webm") + "\": no such file",
          // a list: its relative line converts, its blank line is skipped
          p("lists/in.lst") + ", line 3: \"" + p("gone.webm") + "\": no such file",
          p("lists/in.lst") + ", line 4: \"" + p("folder") + "\": a folder",
          // a truncated file, and one without audio in the program's words
          "\"" + p("cut.webm") + "\": not converted",
          "\"" + p("video.webm") + "\": not converted: the file has no audio stream",
          // a name ending in a blank whose twin exists only without it
          "\"" + p("dup.webm ") + "\": no such file",
          // a name that is not valid UTF-8
          "the name is not valid UTF-8; rename the file"},
         {"good.mp3", "near.mp3", "twin.mp3", "say \"hi\".mp3"}, // twin.mp3 from "twin.webm "
         {"talk.mp3", "notes.mp3", "cut.mp3", "video.mp3", "dup.mp3", "\uFFFD\uFFFD.mp3"},
         1,
         badName},
        {"a start beyond the end",
         {"-PROFILE=" + p("late.ini")},
         {"\"" + p("good.webm") + "\": not converted: time range outside the file"},
         {},
         {"good.mp3"},
         1},
        {"a profile that holds nothing converts nothing",
         {"-PROFILE=" + p("empty.ini")},
         {"-PROFILE=\"" + p("empty.ini") +
          "\": holds none of the profile settings; nothing converted"},
         {},
         {"good.mp3"},
         1},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString out = p(QString("out%1").arg(++n));
        const QStringList args = QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                             "-OUTDIR=" + out, p("good.webm")} +
                                 c.args;
        const TRunResult r = c.raw.isEmpty() ? runKelvara(args) : runKelvara(args, c.raw);
        ASSERT_TRUE(r.Finished) << c.what << ": the program did not end";
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.what << "\n" << err;
        for (const QString &s : c.said)
            EXPECT_TRUE(r.StdErr.contains(s)) << c.what << ": " << s.toStdString() << "\n" << err;
        if (c.said.isEmpty()) {
            EXPECT_EQ(r.StdErr, QString()) << c.what;
        }
        for (const QString &f : c.converted)
            EXPECT_EQ(probeAudioCodec(out + '/' + f), "mp3") << c.what << ": " << f.toStdString();
        for (const QString &f : c.notMade)
            EXPECT_FALSE(QFileInfo::exists(out + '/' + f)) << c.what << ": " << f.toStdString();
        EXPECT_EQ(foreignLines(r.StdErr), QStringList()) << c.what << "\n" << err;
        if (QByteArray(c.what).startsWith("hostile")) {
            // The named file, not its twin.
            EXPECT_NEAR(probeDuration(out + "/twin.mp3"), 2.0, 0.2);
        }
    }
    std::remove(badName.constData()); // a name the temporary folder's clean-up cannot spell
}

} // namespace

// Without a display the terminal holds the program's own lines only: no notice of what the
// offscreen platform cannot do (the progress window is raised with -SILENT=0), none about
// fonts that lack a script of the encoder's output.
TEST(AutoRun, AnOffscreenRunPrintsOnlyTheProgramsOwnLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("a.webm");
    ASSERT_TRUE(makeMedia(input, 0.5, {"-c:a", "libopus"}));
    // An encoder that prints text of many scripts and fails.
    const QString tool = dir.filePath("odd-encoder");
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream s(&f);
        s << "#!/bin/sh\n"
          << "echo 'Duration: 00:00:00.50, start: 0.000000, bitrate: 100 kb/s'\n"
          << "echo '" << QString::fromUtf8("odd: \u0627\u0644 \u0939\u093f \u0e01\u0e34 \u05d0 "
                                           "\u10d0 \u1780 \u0f40 \u1000 \u0d85 \u1200 \u13a0")
          << "'\nexit 1\n";
    }
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
    const TRunResult r =
        runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=0", "-FFMPEG=" + tool,
                               "-OUTDIR=" + dir.filePath("out"), input});
    ASSERT_TRUE(r.Finished) << "the program did not end";
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.StdErr.contains("not converted")) << r.StdErr.toStdString();
    for (const QString &line : r.StdErr.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("Kelvara:")) << line.toStdString();
}

namespace
{

// An AIFF's own NAME, AUTH and ANNO chunks (title, artist, comment: as ffmpeg and other
// writers put them, an odd length padded) are copied into the output under the default tag
// setting, as a WAV's INFO chunk is; where the file also has an ID3 chunk, its fields win. A
// chunk whose size runs past the file's end stops the walk and loses nothing before it.
TEST(AutoRunRealTool, AnAiffsOwnTextChunksAreCopiedIntoTheOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto aiff = [&](const QString &name, const QStringList &more) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=d=1", "-metadata",
                                          "title=Sea Songs", "-metadata", "author=Ann Author",
                                          "-metadata", "comment=A note", "-c:a", "pcm_s16be"} +
                              more + QStringList{path}));
        return path;
    };
    const QString plain = aiff("plain.aiff", {});
    QFile made(plain);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    ASSERT_TRUE(bytes.contains("NAME") && bytes.contains("AUTH") && bytes.contains("ANNO"));
    // A last chunk whose size runs past the end: the chunks before it still count.
    const QString overlong = dir.filePath("overlong.aiff");
    writeFile(overlong, bytes + QByteArray("ANNO\x7f\xff\xff\xf0lost", 12));
    // AIFF is among the other media extensions.
    const QString program =
        copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QString withId3 =
        aiff("id3.aiff", {"-write_id3v2", "1", "-metadata", "artist=Id3 Artist"});

    const struct {
        QString input;
        const char *artist;
    } cases[] = {{plain, "Ann Author"}, {overlong, "Ann Author"}, {withId3, "Id3 Artist"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QString out = dir.filePath("out");
        const TRunResult r =
            runAutoConvert(program, {"-OVERWRITE=OVERWRITE", "-OUTDIR=" + out, c.input});
        ASSERT_TRUE(r.Finished);
        const QString output = out + '/' + QFileInfo(c.input).completeBaseName() + ".mp3";
        EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
        const QMap<QString, QString> tags = probeTags(output);
        EXPECT_EQ(tags.value("title"), "Sea Songs") << output.toStdString();
        EXPECT_EQ(tags.value("artist"), c.artist);
        EXPECT_EQ(tags.value("comment"), "A note");
    }
}

} // namespace
