// The program run as a script runs it, over whole and cut inputs in one batch under
// "Overwrite": each cut input fails by name and keeps the user's older output byte for byte,
// each whole one replaces it, and nothing of the run's own stays in the folder.
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{

// A copy of the program whose settings file accepts every media type (ADTS, Matroska).
TRunResult runCopy(const QString &program, const QStringList &args)
{
    TRunSetup setup;
    setup.Program = program;
    return runKelvara(args, setup);
}

TEST(EarlyEndRunRealTool, CutInputsFailAndKeepTheOlderOutputWholeOnesReplaceIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("prog/kelvara");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("prog")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_BINARY), program));
    writeFile(dir.filePath("prog/Kelvara.ini"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const QString profile = dir.filePath("extract.ini");
    writeFile(profile, "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=extract\n");
    const QByteArray older = "the user's older output";

    // One batch for the MP3 rows and one for the copied streams; the window's track choice is
    // left to the encoder here (the two-track file marks its short track as the default).
    for (const bool copy : {false, true}) {
        const QString out = dir.filePath(copy ? "out copy" : "out mp3");
        ASSERT_TRUE(QDir().mkpath(out));
        QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                         "-OUTDIR=" + out};
        if (copy)
            args << "-PROFILE=" + profile;
        std::vector<TCutMediaCase> cases;
        QStringList outputs;
        for (const TCutMediaCase &c : cutMediaCases()) {
            if (c.Copy != copy)
                continue;
            const QString input = makeCutMedia(dir.path(), c);
            ASSERT_FALSE(input.isEmpty()) << c.Name.toStdString();
            writeFile(out + '/' + c.Name + c.OutExt, older);
            args << input;
            cases.push_back(c);
            outputs << c.Name + c.OutExt;
        }
        const TRunResult r = runCopy(program, args);
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, 1) << err;
        outputs.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), outputs) << err;
        for (const TCutMediaCase &c : cases) {
            const std::string what = c.Name.toStdString();
            const QString output = out + '/' + c.Name + c.OutExt;
            const bool failed = r.StdErr.contains(dir.filePath(c.Name + c.Ext) +
                                                  "\": not converted: input ended early: ");
            EXPECT_EQ(failed, c.Fails) << what << ": " << err;
            if (c.Fails) {
                EXPECT_EQ(readFile(output), older) << what;
            } else {
                EXPECT_GT(probeDuration(output), 5.0) << what << ": " << err;
            }
        }
    }
}

} // namespace
