/*
 * Checks ParseRunParams, which walks the command line in order. Switches change the tool paths,
 * the tools folder and the RunParams of a TAppParams. Profiles, lists and media files go to a
 * TRunParamsTarget, recorded here by RecordingTarget. Each parameter acts when it is reached, so a
 * file is added with whatever encoder the earlier switches set. The returned lines are warnings
 * that an automatic run (-AUTOCONVERT) reports. Optional out-parameters count the inputs that name
 * nothing and say whether an unattended run is refused. DecodeRunParams is checked for names that
 * are not UTF-8.
 */
#include <gtest/gtest.h>

#include "engine/settings/RunParams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace kelvara;

namespace
{

// Records what the parser asks of the main window, with the encoder path at that moment.
struct RecordingTarget : TRunParamsTarget {
    // Points at the fixture's parameters, so each AddToList records the encoder path in force at
    // the moment of the call.
    const TAppParams *app = nullptr;
    QStringList calls;
    void SetDefaultEncoderSettings() override { calls << "defaults"; }
    QVector<TProfileFallback> LoadProfile(const QString &f) override
    {
        calls << "profile:" + f;
        // Returns no fallbacks for any file. The warning for Voice.INI but not for Podcast.ini
        // must therefore come from the contents of the profile files.
        return {};
    }
    // What the grid says of a list's lines and of files it does not take.
    QStringList listRejects;
    QString addReject;
    QStringList LoadFileList(const QString &f) override
    {
        calls << "list:" + f;
        return listRejects;
    }
    QString AddToList(const QString &f) override
    {
        calls << "add:" + f + " ffmpeg=" + app->ffmpeg;
        return addReject;
    }
};

class RunParamsTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    QString T;
    TAppParams app;
    RecordingTarget target;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        T = tmp.path();
        // Creates tools in several places: named directly, in a bin folder, and in a full and a
        // partial tools tree. Also creates profiles with different extensions and depths, and
        // media files, one with a blank in its name.
        for (const char *f :
             {"ff mpeg/ffmpeg", "bin/ffplay", "bin/libmediainfo.so.0", "tools/FFmpeg/ffmpeg",
              "tools/FFmpeg/ffplay", "tools/MediaInfo/libmediainfo.so.0", "partial/FFmpeg/ffmpeg",
              "profiles/Podcast.ini", "profiles/Voice.INI", "profiles/Plain",
              "profiles/sub/Deep.ini", "elsewhere/Talk.ini", "media/clip.webm", "media/b c.mp4",
              "media/notes.txt", "media/list.LST", "media/-SILENTLY"})
            touch(f);
        {
            // Only Podcast.ini gets settings sections. The other profiles stay empty, and an
            // unattended run refuses Voice.INI as holding no profile settings.
            QFile podcast(T + "/profiles/Podcast.ini"); // a profile that sets something
            ASSERT_TRUE(podcast.open(QIODevice::WriteOnly));
            podcast.write("[MAIN]\nAppName=Kelvara\n[ADDITIONAL]\nTimeStart=0\n");
        }
        // A folder with a media name. It is never added, and it is warned of as a folder.
        QDir(T).mkpath("media/folder.webm");
        QDir(T).mkpath("partial/MediaInfo/libmediainfo.so.0"); // a folder is no tool
        resetApp();
    }

    void resetApp()
    {
        app = TAppParams();
        // Recognisable old values. An ignored switch leaves them as they are, so Expected's
        // defaults mean nothing changed.
        app.ffmpeg = "/old/ffmpeg";
        app.ffplay = "/old/ffplay";
        app.ffprobe = "/old/ffprobe";
        app.MediaInfoDll = "/old/libmediainfo.so.0";
        app.ToolsDir = "/old/tools";
        // Bare profile names are looked up in this folder.
        app.ProfilesDir = T + "/profiles";
        // Set again because resetApp rebuilds app, and each case starts with no recorded calls.
        target.app = &app;
        target.calls.clear();
    }

    void touch(const QString &rel)
    {
        const QString path = T + "/" + rel;
        // Creates the parent folders first. The file itself is left empty.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // "$T" in the parameters stands for the temporary folder.
    QStringList expand(const QStringList &params) const
    {
        QStringList out;
        // Taken by value, so replace changes a copy rather than the caller's list.
        for (QString p : params)
            out << p.replace("$T", T);
        return out;
    }

    QStringList parse(const QStringList &params)
    {
        return ParseRunParams(expand(params), app, &target);
    }
};

// The parts of the application parameters the command line may change.
struct Expected {
    // The defaults repeat resetApp's values, so {} expects an unchanged app and default RunParams.
    Expected(QString ff = "/old/ffmpeg", QString play = "/old/ffplay",
             QString mi = "/old/libmediainfo.so.0", QString tools = "/old/tools", TRunParams r = {})
        : ffmpeg(ff), ffplay(play), mediaInfo(mi), toolsDir(tools), run(r)
    {
    }
    QString ffmpeg, ffplay, mediaInfo, toolsDir;
    TRunParams run;
};

void expectApp(const TAppParams &app, const Expected &e, const QString &T, const std::string &what)
{
    auto x = [&](QString s) { return s.replace("$T", T); };
    EXPECT_EQ(app.ffmpeg, x(e.ffmpeg)) << what;
    EXPECT_EQ(app.ffplay, x(e.ffplay)) << what;
    // No switch in these tests changes ffprobe, not even -TOOLS.
    EXPECT_EQ(app.ffprobe, "/old/ffprobe") << what;
    EXPECT_EQ(app.MediaInfoDll, x(e.mediaInfo)) << what;
    EXPECT_EQ(app.ToolsDir, x(e.toolsDir)) << what;
    const TRunParams &r = app.RunParams;
    EXPECT_EQ(r.bAutoConvert, e.run.bAutoConvert) << what;
    EXPECT_EQ(r.bAutoClose, e.run.bAutoClose) << what;
    EXPECT_EQ(r.Overwrite, e.run.Overwrite) << what;
    EXPECT_EQ(r.bOverwriteParams, e.run.bOverwriteParams) << what;
    EXPECT_EQ(r.OutFile, x(e.run.OutFile)) << what;
    EXPECT_EQ(r.OutDir, x(e.run.OutDir)) << what;
    EXPECT_EQ(r.Silent, e.run.Silent) << what;
}

// Builds a TRunParams from its defaults plus one lambda's changes, for the table's expectations.
TRunParams runWith(std::function<void(TRunParams &)> set)
{
    TRunParams r;
    set(r);
    return r;
}

} // namespace

TEST_F(RunParamsTest, TableOfSwitches)
{
    struct Case {
        QStringList params;
        Expected expected;
    };
    // Every accepted -OVERWRITE value also sets bOverwriteParams.
    auto ow = [](TOverwriteParams mode) {
        return runWith([=](TRunParams &r) {
            r.Overwrite = mode;
            r.bOverwriteParams = true;
        });
    };
    auto silent = [](int level) { return runWith([=](TRunParams &r) { r.Silent = level; }); };
    const QString old = "/old/ffmpeg", oldPlay = "/old/ffplay", oldMi = "/old/libmediainfo.so.0";
    // An empty expectation means the switch left no mark. Examples: a missing path, a folder where
    // a file is needed, an empty value, a value such as -OVERWRITE=3, or a longer name such as
    // -AUTOCONVERTX. The later valid value wins: -SILENT=2 then -SILENT=0 ends at 0, while
    // -SILENT=2 then -SILENT=3 stays at 2. -OUTDIR= after -OUTDIR=$T/x returns OutDir to its
    // default. -TOOLS=$T/partial sets only the encoder, because partial's MediaInfo entry is a
    // folder.
    const Case cases[] = {
        // Tool paths: lower-case switch, quotes inside the value removed, blanks kept.
        {{"-ffmpeg=\"$T/ff mpeg/ffmpeg\""}, {"$T/ff mpeg/ffmpeg", oldPlay, oldMi}},
        {{"-FFMPEG=$T/ff mpeg/ffmpeg"}, {"$T/ff mpeg/ffmpeg", oldPlay, oldMi}},
        {{"-FFMPEG=$T/missing"}, {}},
        {{"-FFMPEG=$T/bin"}, {}}, // a folder
        {{"-FFMPEG="}, {}},
        {{"-FfPlay=$T/bin/ffplay"}, {old, "$T/bin/ffplay", oldMi}},
        {{"-MEDIAINFO=$T/bin/libmediainfo.so.0"}, {old, oldPlay, "$T/bin/libmediainfo.so.0"}},
        // Tools folder: trailing "/." and "/" dropped; only existing files taken; ffprobe kept.
        {{"-TOOLS=$T/tools/."},
         {"$T/tools/FFmpeg/ffmpeg", "$T/tools/FFmpeg/ffplay",
          "$T/tools/MediaInfo/libmediainfo.so.0", "$T/tools"}},
        {{"-tools=\"$T/partial/\""}, {"$T/partial/FFmpeg/ffmpeg", oldPlay, oldMi, "$T/partial"}},
        {{"-TOOLS=$T/missing"}, {}},
        {{"-TOOLS=$T/media/clip.webm"}, {}}, // a file, not a folder
        // Exact switches, trimmed and in any case; longer forms match nothing.
        {{"-AUTOCONVERT"}, {old, oldPlay, oldMi, "/old/tools", runWith([](TRunParams &r) {
                                r.bAutoConvert = true;
                            })}},
        {{"  -autoclose\t"},
         {old, oldPlay, oldMi, "/old/tools", runWith([](TRunParams &r) { r.bAutoClose = true; })}},
        {{"-AUTOCONVERTX", "-AUTO", "-AUTOCLOSE=1"}, {}},
        {{"-OVERWRITE=0"}, {old, oldPlay, oldMi, "/old/tools", ow(opRename)}},
        {{"-OVERWRITE=FALSE"}, {old, oldPlay, oldMi, "/old/tools", ow(opRename)}},
        {{"-overwrite=rename"}, {old, oldPlay, oldMi, "/old/tools", ow(opRename)}},
        {{"-OVERWRITE=1"}, {old, oldPlay, oldMi, "/old/tools", ow(opOverwrite)}},
        {{"-OVERWRITE=TRUE"}, {old, oldPlay, oldMi, "/old/tools", ow(opOverwrite)}},
        {{"-Overwrite=Overwrite"}, {old, oldPlay, oldMi, "/old/tools", ow(opOverwrite)}},
        {{"-OVERWRITE=2"}, {old, oldPlay, oldMi, "/old/tools", ow(opSkip)}},
        {{"-overwrite=skip"}, {old, oldPlay, oldMi, "/old/tools", ow(opSkip)}},
        {{"-OVERWRITE=3", "-OVERWRITE", "-OVERWRITE=SKIPPED"}, {}},
        {{"-OVERWRITE=2", "-OVERWRITE=1"}, {old, oldPlay, oldMi, "/old/tools", ow(opOverwrite)}},
        {{"-SILENT=2", "-SILENT=0"}, {}},
        {{"-SILENT=2", "-silent=false"}, {}},
        {{"-SILENT"}, {old, oldPlay, oldMi, "/old/tools", silent(1)}},
        {{"-SILENT=1"}, {old, oldPlay, oldMi, "/old/tools", silent(1)}},
        {{"-silent=true"}, {old, oldPlay, oldMi, "/old/tools", silent(1)}},
        {{"-SILENT=2"}, {old, oldPlay, oldMi, "/old/tools", silent(2)}},
        {{"-Silent=NoErrors"}, {old, oldPlay, oldMi, "/old/tools", silent(2)}},
        {{"-SILENT=2", "-SILENT=3", "-SILENTLY", "-SILENT=", "-SILENT 1"},
         {old, oldPlay, oldMi, "/old/tools", silent(2)}},
        // Output: taken as given (no existence test), only the folder loses "/." and "/".
        {{"-OUTDIR=\"$T/out dir/.\""},
         {old, oldPlay, oldMi, "/old/tools",
          runWith([](TRunParams &r) { r.OutDir = "$T/out dir"; })}},
        // One pair of quotes around the whole value goes; a quote inside a name stays.
        {{"-outfile=$T/new/a \"b\".mp3"},
         {old, oldPlay, oldMi, "/old/tools",
          runWith([](TRunParams &r) { r.OutFile = "$T/new/a \"b\".mp3"; })}},
        {{"-OUTDIR=\"$T/a b\""},
         {old, oldPlay, oldMi, "/old/tools", runWith([](TRunParams &r) { r.OutDir = "$T/a b"; })}},
        {{"-OUTDIR=$T/x/out\"q"}, {old, oldPlay, oldMi, "/old/tools", runWith([](TRunParams &r) {
                                       r.OutDir = "$T/x/out\"q";
                                   })}},
        {{"-OUTDIR=$T/x", "-OUTDIR="}, {}},
        // Together; later switches win.
        {{"-OVERWRITE=skip", "-SILENT", "-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=/o/"},
         {old, oldPlay, oldMi, "/old/tools", runWith([](TRunParams &r) {
              r.Overwrite = opSkip;
              r.bOverwriteParams = true;
              r.Silent = 1;
              r.bAutoConvert = r.bAutoClose = true;
              r.OutDir = "/o";
          })}},
        {{"-FFMPEG=$T/ff mpeg/ffmpeg", "-TOOLS=$T/partial"},
         {"$T/partial/FFmpeg/ffmpeg", oldPlay, oldMi, "$T/partial"}},
    };
    for (const Case &c : cases) {
        // Each row starts from the old values and no recorded calls.
        resetApp();
        const std::string what = c.params.join(" | ").toStdString();
        parse(c.params);
        expectApp(app, c.expected, T, what);
        // None of these switches reaches the window's side.
        EXPECT_TRUE(target.calls.isEmpty()) << what;
    }
}

TEST_F(RunParamsTest, ProfilesAreLookedUpInTheProfilesFolderOnlyForBareNames)
{
    struct Case {
        QString param;
        QString call; // empty: nothing happens
    };
    // A bare name is looked up in ProfilesDir, with ".ini" added unless the name already ends in
    // it in any case. The file name is then compared exactly, so "Voice" does not find Voice.INI.
    // "default" in any case chooses the default settings, but "Default.ini" counts as a file name.
    // A name with a folder part, absolute or relative, is taken as a path and never looked up in
    // ProfilesDir.
    const Case cases[] = {
        {"-PROFILE=Podcast", "profile:$T/profiles/Podcast.ini"},
        {"-profile=\"Podcast\"", "profile:$T/profiles/Podcast.ini"},
        {"-PROFILE=Podcast.ini", "profile:$T/profiles/Podcast.ini"},
        {"-PROFILE=Voice.INI", "profile:$T/profiles/Voice.INI"}, // no ".ini" added
        {"-PROFILE=Voice", ""}, // Voice.ini: names are compared exactly
        {"-PROFILE=Plain", ""}, // ".ini" is always added to other extensions
        {"-PROFILE=default", "defaults"},
        {"-PROFILE=DEFAULT", "defaults"},
        {"-PROFILE=Default.ini", ""}, // a file name, and none exists
        {"-PROFILE=$T/elsewhere/Talk", "profile:$T/elsewhere/Talk.ini"},
        {"-PROFILE=$T/elsewhere/Podcast", ""}, // a folder part: no look-up in the profiles
        {"-PROFILE=sub/Deep", ""},             // nor for a relative one
        {"-PROFILE=Missing", ""},
        {"-PROFILE=", ""},
    };
    // Only the calls are checked here. Warnings need -AUTOCONVERT and are tested below.
    for (const Case &c : cases) {
        target.calls.clear();
        parse({c.param});
        const QStringList expected =
            c.call.isEmpty() ? QStringList() : QStringList{QString(c.call).replace("$T", T)};
        EXPECT_EQ(target.calls, expected) << c.param.toStdString();
    }
}

TEST_F(RunParamsTest, ExistingFilesAreAddedInOrderListsByTheirExtension)
{
    // Expected order: b c.mp4, then the list (chosen by its .LST extension in any case), then
    // notes.txt and clip.webm. The folder, the missing none.webm, the empty parameter and
    // -SILENTLY are passed over.
    parse({"$T/media/b c.mp4", "$T/media/list.LST", "$T/media/folder.webm", "$T/media/none.webm",
           "$T/media/notes.txt", "", "-SILENTLY", "$T/media/clip.webm"});
    const QString ff = " ffmpeg=/old/ffmpeg";
    EXPECT_EQ(
        target.calls,
        QStringList({"add:" + T + "/media/b c.mp4" + ff, "list:" + T + "/media/list.LST",
                     // type filtering is the grid's business
                     "add:" + T + "/media/notes.txt" + ff, "add:" + T + "/media/clip.webm" + ff}));
    // -SILENTLY is not -SILENT, so the silent level stays 0.
    EXPECT_EQ(app.RunParams.Silent, 0);
}

TEST_F(RunParamsTest, EachParameterActsWhenItIsReached)
{
    parse({"$T/media/clip.webm", "-FFMPEG=$T/ff mpeg/ffmpeg", "-PROFILE=Podcast",
           "-PROFILE=default", "$T/media/b c.mp4"});
    // The first file still sees /old/ffmpeg and the last sees the new encoder. The profile and
    // defaults calls come in between, in their own order.
    EXPECT_EQ(target.calls,
              QStringList({"add:" + T + "/media/clip.webm ffmpeg=/old/ffmpeg",
                           "profile:" + T + "/profiles/Podcast.ini", "defaults",
                           "add:" + T + "/media/b c.mp4 ffmpeg=" + T + "/ff mpeg/ffmpeg"}));
}

TEST_F(RunParamsTest, RelativePathsBecomeAbsolute)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(T + "/media"));
    // One relative path of each kind: a media file, a tool, a tools folder with a trailing slash,
    // an output folder ending in "/.", an output file with a folder part, and a profile with a
    // folder part.
    parse({"clip.webm", "-FFMPEG=../ff mpeg/ffmpeg", "-TOOLS=../tools/", "-OUTDIR=out/.",
           "-OUTFILE=sub/x.mp3", "-PROFILE=../elsewhere/Talk"});
    const QString cwd = QDir::currentPath(); // as the system spells the temporary folder
    QDir::setCurrent(saved);
    // The parent of the media folder, which is the temporary root as the system spells it.
    const QString root = QFileInfo(cwd).path();
    EXPECT_EQ(target.calls, QStringList({"add:" + cwd + "/clip.webm ffmpeg=/old/ffmpeg",
                                         "profile:" + root + "/elsewhere/Talk.ini"}));
    EXPECT_EQ(app.ToolsDir, root + "/tools");
    // -TOOLS comes after -FFMPEG, so the encoder is the one from the tools folder.
    EXPECT_EQ(app.ffmpeg, root + "/tools/FFmpeg/ffmpeg");
    EXPECT_EQ(app.RunParams.OutDir, cwd + "/out");
    EXPECT_EQ(app.RunParams.OutFile, cwd + "/sub/x.mp3");

    // A bare name stays bare: the batch puts it into -OUTDIR or beside its input, never
    // over a file of that name in the current folder.
    ASSERT_TRUE(QDir::setCurrent(T + "/media"));
    parse({"-OUTFILE=keep.mp3"});
    QDir::setCurrent(saved);
    EXPECT_EQ(app.RunParams.OutFile, "keep.mp3");
}

TEST_F(RunParamsTest, AnAutomaticRunWarnsOfProfilesAndToolsThatNameNothing)
{
    const QStringList params = {
        "-PROFILE=Missing",   "-FFMPEG=$T/nope",           "-ffplay=\"$T/no play\"",
        "-MEDIAINFO=",        "-TOOLS=$T/notools",         "-PROFILE=Podcast",
        "-PROFILE=default",   "-FFMPEG=$T/ff mpeg/ffmpeg", "-TOOLS=$T/partial",
        "$T/media/none.webm", "-PROFILE=Voice.INI"}; // Voice.INI holds nothing
    EXPECT_TRUE(parse(params).isEmpty()); // the user is there and sees the settings

    // With -AUTOCONVERT the same parameters make an automatic run. Each parameter that names
    // nothing then gives one warning, in order.
    const QStringList warnings = parse(QStringList(params) << "-AUTOCONVERT");
    // Seven warnings: Missing, nope, no play, the empty -MEDIAINFO, notools, none.webm and
    // Voice.INI. Podcast, default, the quoted encoder and partial raise none.
    ASSERT_EQ(warnings.size(), 7) << warnings.join("\n").toStdString();
    EXPECT_EQ(warnings[0], "Kelvara: -PROFILE=\"Missing\": no such profile, the current encoder "
                           "settings are used");
    EXPECT_EQ(warnings[1], "Kelvara: -FFMPEG=\"" + T + "/nope\": no such file, ignored");
    // The warning spells the switch in upper case and quotes the value, whatever spelling was
    // given, so -ffplay shows as -FFPLAY.
    EXPECT_EQ(warnings[2], "Kelvara: -FFPLAY=\"" + T + "/no play\": no such file, ignored");
    EXPECT_EQ(warnings[3], "Kelvara: -MEDIAINFO=\"\": no such file, ignored");
    EXPECT_EQ(warnings[4], "Kelvara: -TOOLS=\"" + T + "/notools\": no such folder, ignored");
    EXPECT_EQ(warnings[5], "Kelvara: \"" + T + "/media/none.webm\": no such file, not converted");
    EXPECT_EQ(warnings[6], "Kelvara: -PROFILE=\"Voice.INI\": holds none of the profile "
                           "settings, the current encoder settings are used");
    // The run still goes on with what was found.
    EXPECT_EQ(app.ffmpeg, T + "/partial/FFmpeg/ffmpeg");
}

TEST_F(RunParamsTest, WithoutATargetOnlyTheParametersAreSet)
{
    // With no target, files, lists and profiles are passed over without warnings, but switches
    // still take effect.
    EXPECT_TRUE(ParseRunParams(expand({"$T/media/clip.webm", "$T/media/list.LST",
                                       "-PROFILE=Podcast", "-PROFILE=default", "-AUTOCONVERT"}),
                               app, nullptr)
                    .isEmpty());
    EXPECT_TRUE(app.RunParams.bAutoConvert);
}

TEST_F(RunParamsTest, AnAutomaticRunCountsInputFilesThatNameNothing)
{
    // A missing file, a folder and an unknown switch name no input; found files do not count.
    const QStringList params =
        expand({"$T/media/clip.webm", "$T/media/gone.webm", "$T/media/folder.webm", "-NOSUCHSWITCH",
                "-PROFILE=Missing"});
    // Starts at -1 so the test can see that the parser writes the count.
    int missingInputs = -1;
    ParseRunParams(params, app, &target, &missingInputs);
    EXPECT_EQ(missingInputs, 0); // not an automatic run: the user sees the list

    resetApp();
    const QStringList warnings =
        ParseRunParams(QStringList(params) << "-AUTOCONVERT", app, &target, &missingInputs);
    // gone.webm, folder.webm and -NOSUCHSWITCH are counted. The missing profile adds a fourth
    // warning but is not an input.
    EXPECT_EQ(missingInputs, 3);
    EXPECT_EQ(warnings.size(), 4);
    EXPECT_TRUE(warnings[0].contains(T + "/media/gone.webm"));
    // Only the file that exists reaches the grid.
    EXPECT_EQ(target.calls, QStringList({"add:" + T + "/media/clip.webm ffmpeg=/old/ffmpeg"}));
}

TEST_F(RunParamsTest, NamesAreTakenAsTheyAreGiven)
{
    touch("media/twin.mp4");
    // Two files whose names differ only in a trailing blank.
    touch("media/twin.mp4 ");
    touch("media/dup.mp4");
    touch("media/say \"hi\".webm");
    const QString ff = " ffmpeg=/old/ffmpeg";
    struct Case {
        QString param;
        QString call;    // empty: not handed to the grid
        QString warning; // empty: none
    } cases[] = {
        // A name ending in a blank is its own file, never its trimmed twin.
        {"$T/media/twin.mp4 ", "add:$T/media/twin.mp4 " + ff, ""},
        {"$T/media/twin.mp4", "add:$T/media/twin.mp4" + ff, ""},
        {"$T/media/dup.mp4 ", "", "Kelvara: \"$T/media/dup.mp4 \": no such file, not converted"},
        {"$T/media/say \"hi\".webm", "add:$T/media/say \"hi\".webm" + ff, ""},
        {"$T/media/folder.webm", "",
         "Kelvara: \"$T/media/folder.webm\": a folder, not converted (name its files, or a .lst "
         "list of them)"},
        // Only a switch loses its blanks.
        {"  -SILENT ", "", ""},
    };
    for (const Case &c : cases) {
        resetApp();
        // -AUTOCONVERT is added so that names which are refused come back as warnings.
        const QStringList warnings = parse({c.param, "-AUTOCONVERT"});
        const auto x = [&](QString s) { return s.replace("$T", T); };
        EXPECT_EQ(target.calls, c.call.isEmpty() ? QStringList() : QStringList{x(c.call)})
            << c.param.toStdString();
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{x(c.warning)})
            << c.param.toStdString();
    }
    // The last row's "  -SILENT " was trimmed and set the silent level to 1.
    EXPECT_EQ(app.RunParams.Silent, 1);
}

TEST_F(RunParamsTest, WhatTheGridDidNotTakeIsWarnedOfAndCounted)
{
    // Two list lines the grid refused and one file it refused to add. All three count as missing
    // inputs and come back with the "Kelvara: " prefix, in the order the grid gave them.
    target.listRejects = {"list.LST, line 2: \"x\": no such file, not converted",
                          "list.LST, line 5: \"y\": a folder, not converted"};
    target.addReject = "\"notes.txt\": no setting accepts this type, not converted";
    int missingInputs = -1;
    const QStringList warnings =
        ParseRunParams(expand({"-AUTOCONVERT", "$T/media/list.LST", "$T/media/notes.txt"}), app,
                       &target, &missingInputs);
    EXPECT_EQ(missingInputs, 3);
    EXPECT_EQ(warnings,
              QStringList({"Kelvara: " + target.listRejects[0], "Kelvara: " + target.listRejects[1],
                           "Kelvara: " + target.addReject}));
}

TEST(RunParamsDecode, ANameThatIsNotUtf8IsLeftOutAndNamed)
{
    // The expected result keeps the first, third and fourth entries unchanged and reports the
    // other two as bad names, in their order.
    const QList<QByteArray> raw = {"-AUTOCONVERT", "/m/\xff\xfe.webm", "/m/\xc3\xbcn\xc3\xaf.webm",
                                   "/m/\xef\xbf\xbd\xef\xbf\xbd.webm", "-OUTDIR=/o/\xe9"};
    const TDecodedParams d = DecodeRunParams(raw);
    EXPECT_EQ(d.Params, QStringList({"-AUTOCONVERT", QString::fromUtf8("/m/\xc3\xbcn\xc3\xaf.webm"),
                                     QString::fromUtf8("/m/\xef\xbf\xbd\xef\xbf\xbd.webm")}));
    ASSERT_EQ(d.BadNames.size(), 2);
    // A bad file name is reported with the prefix and a request to rename the file. A bad switch
    // value is reported with its switch name.
    EXPECT_TRUE(d.BadNames[0].startsWith("Kelvara: \"/m/"));
    EXPECT_TRUE(d.BadNames[0].endsWith("the name is not valid UTF-8; rename the file"));
    EXPECT_TRUE(d.BadNames[1].contains("-OUTDIR=/o/"));
}

// Unattended, a profile or encoder that was asked for and cannot be used refuses the run, with
// its reason in place of the warning; a run someone watches keeps the warning and goes on.
TEST_F(RunParamsTest, AnUnattendedRunRefusesAProfileOrEncoderItCannotUse)
{
    // The encoder file gets the owner's execute bit, so it counts as runnable. notes.txt does not
    // get it and must be refused as a program that cannot be run.
    ASSERT_TRUE(QFile::setPermissions(T + "/ff mpeg/ffmpeg",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        const char *param;
        const char *line; // "" when the request can be honoured
    } cases[] = {
        {"-PROFILE=Missing", "-PROFILE=\"Missing\": no such profile; nothing converted"},
        {"-PROFILE=", "-PROFILE=\"\": names no profile; nothing converted"},
        {"-PROFILE=Voice.INI",
         "-PROFILE=\"Voice.INI\": holds none of the profile settings; nothing converted"},
        {"-FFMPEG=$T/nope", "-FFMPEG=\"$T/nope\": no such file; nothing converted"},
        {"-FFMPEG=", "-FFMPEG=\"\": no such file; nothing converted"},
        {"-FFMPEG=$T/bin", "-FFMPEG=\"$T/bin\": a folder, not a program; nothing converted"},
        {"-FFMPEG=/dev/null", "-FFMPEG=\"/dev/null\": not a regular file; nothing converted"},
        {"-FFMPEG=$T/media/notes.txt",
         "-FFMPEG=\"$T/media/notes.txt\": cannot be run (Permission denied); nothing converted"},
        {"-PROFILE=Podcast", ""},
        {"-PROFILE=default", ""},
        {"-FFMPEG=$T/ff mpeg/ffmpeg", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.param);
        const QString expected = QString::fromUtf8(c.line).replace("$T", T);
        // Two unattended forms: -AUTOCONVERT with -AUTOCLOSE, or -AUTOCONVERT with -SILENT=2.
        for (const QStringList &unattended : {QStringList{"-AUTOCONVERT", "-AUTOCLOSE"},
                                              QStringList{"-AUTOCONVERT", "-SILENT=2"}}) {
            resetApp();
            bool refused = false;
            // A missing file follows each request. After a refusal it is still warned of, and the
            // refusal line takes the place of the request's own warning.
            const QStringList lines = ParseRunParams(
                expand(QStringList(unattended) << c.param << "$T/media/gone.webm"), app, &target,
                nullptr, &refused);
            EXPECT_EQ(refused, !expected.isEmpty());
            QStringList want;
            if (!expected.isEmpty())
                want << "Kelvara: " + expected;
            want << "Kelvara: \"" + T + "/media/gone.webm\": no such file, not converted";
            EXPECT_EQ(lines, want);
        }
        // Watched, the run goes on.
        resetApp();
        // Starts true, to prove that the parser sets it to false.
        bool refused = true;
        // -AUTOCONVERT alone is a watched run, so no request refuses it.
        ParseRunParams(expand({"-AUTOCONVERT", c.param}), app, &target, nullptr, &refused);
        EXPECT_FALSE(refused);
    }
}
