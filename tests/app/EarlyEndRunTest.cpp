// The program run as a script runs it, over whole and cut inputs in one batch under
// "Overwrite": each cut input fails by name and keeps the user's older output byte for byte,
// each whole one replaces it, and nothing of the run's own stays in the folder. The same with
// a media library that cannot be loaded.
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// A copy of the program whose settings file accepts every media type (ADTS, Matroska); without
// the library, its tools folder holds a file by the library's name that is no library.
QString copyProgram(const QString &folder, bool library)
{
    const QString program = folder + "/kelvara";
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(KELVARA_BINARY), program))
        return {};
    writeFile(folder + "/Kelvara.ini", "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    if (!library) {
        QDir().mkpath(folder + "/tools/MediaInfo");
        writeFile(folder + "/tools/MediaInfo/libmediainfo.so.0", "not a library");
    }
    return program;
}

// The line of the standard error that names input, empty when none does.
QString lineNaming(const QString &err, const QString &input)
{
    for (const QString &line : err.split(u'\n'))
        if (line.contains('"' + input + '"'))
            return line;
    return {};
}

TEST(EarlyEndRunRealTool, CutInputsFailAndKeepTheOlderOutputWholeOnesReplaceIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString withLibrary = copyProgram(dir.filePath("prog"), true);
    const QString withoutLibrary = copyProgram(dir.filePath("prog without library"), false);
    ASSERT_FALSE(withLibrary.isEmpty());
    ASSERT_FALSE(withoutLibrary.isEmpty());
    const QString copyProfile = dir.filePath("extract.ini");
    const QString wavProfile = dir.filePath("wav.ini");
    const QByteArray profileHead = "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=";
    writeFile(copyProfile, profileHead + "extract\n");
    writeFile(wavProfile, profileHead + "WAV\n");
    const QByteArray older = "the user's older output";

    // One batch for each output with the library and one for MP3 without it; the window's
    // track choice is left to the encoder here (the two-track file marks its short track as
    // the default).
    const struct {
        TOutput output;
        bool library;
        const char *folder;
    } batches[] = {{TOutput::Mp3, true, "out mp3"},
                   {TOutput::Copy, true, "out copy"},
                   {TOutput::Wav, true, "out wav"},
                   {TOutput::Mp3, false, "out mp3 alone"}};
    for (const auto &[output, library, folder] : batches) {
        const QString out = dir.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(out));
        QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                         "-OUTDIR=" + out};
        if (output == TOutput::Copy)
            args << "-PROFILE=" + copyProfile;
        else if (output == TOutput::Wav)
            args << "-PROFILE=" + wavProfile;
        std::vector<TCutMediaCase> cases;
        QStringList outputs;
        for (const TCutMediaCase &c : cutMediaCases()) {
            if (c.Output != output || c.NoLibrary == library)
                continue;
            const QString input = makeCutMedia(dir.path(), c);
            ASSERT_FALSE(input.isEmpty()) << c.Name.toStdString();
            writeFile(out + '/' + c.Name + c.OutExt, older);
            args << input;
            cases.push_back(c);
            outputs << c.Name + c.OutExt;
        }
        TRunSetup setup;
        setup.Program = library ? withLibrary : withoutLibrary;
        const TRunResult r = runKelvara(args, setup);
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        const bool anyFails = std::any_of(cases.begin(), cases.end(),
                                          [](const TCutMediaCase &c) { return c.Fails(); });
        EXPECT_EQ(r.ExitCode, anyFails ? 1 : 0) << err;
        outputs.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), outputs) << err;
        for (const TCutMediaCase &c : cases) {
            const std::string what = c.Name.toStdString();
            const QString output = out + '/' + c.Name + c.OutExt;
            const QString said = lineNaming(r.StdErr, dir.filePath(c.Name + c.Ext));
            EXPECT_EQ(said.contains("not converted: input ended early: "), c.Fails())
                << what << ": " << err;
            if (c.Fails()) {
                EXPECT_EQ(checkEndedEarlyText(said, c.Said), QString()) << what << ": " << err;
                EXPECT_EQ(readFile(output), older) << what;
            } else {
                EXPECT_GT(probeDuration(output), 4.0) << what << ": " << err;
            }
        }
    }
}

} // namespace
