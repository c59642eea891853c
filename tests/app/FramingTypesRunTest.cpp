// The program run as a script runs it, under "Overwrite", over the types that AcceptAllMediaFiles
// opens and that their own framing judges (AIFF, WavPack, TTA, WMA, AC-3, E-AC-3, DTS, TrueHD,
// MP2 in a program stream, GSM, AMV), each made with ffmpeg's own encoder: whole, each
// converts in MP3, WAV and copy at its length; cut inside a unit at two points and at a
// 512-byte-aligned offset, each fails by name saying what shows the cut and keeps the user's
// older output byte for byte. A program stream cut at a pack's edge shows nothing and converts;
// copied, its last audio frame shows the cut in the written file.
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace kelvara::test;

namespace
{
// A namespace of its own, so that the helpers meet no others of the same name when the suites
// are compiled together.
namespace typeruns
{

struct TTypeCase {
    const char *Name;
    const char *Ext;
    QStringList Codec; // the encoder's arguments
    const char *CopyExt;
    bool AlignedCutShows; // false where a 512-byte-aligned offset is a unit's edge
};

const std::vector<TTypeCase> &typeCases()
{
    static const std::vector<TTypeCase> cases = {
        {"aiff", ".aiff", {}, ".aiff", true},
        {"wavpack", ".wv", {"-c:a", "wavpack"}, ".wv", true},
        {"tta", ".tta", {}, ".WAV", true},
        {"wma", ".wma", {"-c:a", "wmav2"}, ".wma", true},
        {"ac3", ".ac3", {"-c:a", "ac3"}, ".ac3", true},
        {"eac3", ".eac3", {"-c:a", "eac3"}, ".WAV", true},
        {"dts", ".dts", {"-ar", "48000", "-strict", "-2", "-c:a", "dca"}, ".dts", true},
        {"truehd", ".thd", {"-ar", "48000", "-strict", "-2", "-c:a", "truehd"}, ".thd", true},
        {"program stream", ".mpg", {"-c:a", "mp2", "-f", "mpeg"}, ".mp2", false},
        {"gsm", ".gsm", {"-ar", "8000", "-ac", "1", "-c:a", "libgsm"}, ".WAV", true},
        {"amv",
         ".amv",
         {"-f", "lavfi", "-i", "testsrc=s=160x128:r=15", "-ar", "22050", "-ac", "1", "-c:v", "amv",
          "-pix_fmt", "yuvj420p", "-c:a", "adpcm_ima_amv", "-block_size", "1470", "-t", "1.5"},
         ".WAV",
         true},
    };
    return cases;
}

constexpr double Seconds = 1.5;

// What is kept of the whole file: all of it, a share (an odd number of bytes, never at a
// unit's edge by chance), or the bytes before a 512-byte-aligned offset.
enum class TKeep { Whole, Half, Most, Aligned };

struct TInput {
    const TTypeCase *Case;
    TKeep Keep;
    QString Name() const
    {
        static const char *Kept[] = {"", " 50", " 90", " aligned"};
        return QString::fromLatin1(Case->Name) + Kept[int(Keep)];
    }
    bool Fails(TOutput output) const
    {
        return Keep != TKeep::Whole &&
               (Keep != TKeep::Aligned || Case->AlignedCutShows || output == TOutput::Copy);
    }
};

QString makeInput(const QString &dir, const TInput &in)
{
    const QString whole = dir + "/whole " + in.Case->Name + in.Case->Ext;
    if (!QFile::exists(whole) && !runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=f=440:d=1.5"} +
                                            in.Case->Codec + QStringList{whole}))
        return {};
    QByteArray bytes = readFile(whole);
    if (bytes.isEmpty())
        return {};
    const qsizetype size = bytes.size();
    switch (in.Keep) {
    case TKeep::Whole:
        break;
    case TKeep::Half:
        bytes.truncate(size / 2 | 1);
        break;
    case TKeep::Most:
        bytes.truncate(size * 9 / 10 | 1);
        break;
    case TKeep::Aligned:
        bytes.truncate(size * 7 / 10 / 512 * 512);
        break;
    }
    const QString input = dir + '/' + in.Name() + in.Case->Ext;
    writeFile(input, bytes);
    return input;
}

QString outputExt(const TTypeCase &c, TOutput output)
{
    return output == TOutput::Mp3 ? ".mp3" : output == TOutput::Wav ? ".wav" : c.CopyExt;
}

// The arguments that choose the output: a profile for WAV and copy.
QStringList modeArgs(const QString &dir, TOutput output)
{
    if (output == TOutput::Mp3)
        return {};
    const QString profile = dir + (output == TOutput::Copy ? "/extract.ini" : "/wav.ini");
    writeFile(profile, QByteArray("[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=") +
                           (output == TOutput::Copy ? "extract\n" : "WAV\n"));
    return {"-PROFILE=" + profile};
}

QString lineNaming(const QString &err, const QString &input)
{
    for (const QString &line : err.split(u'\n'))
        if (line.contains('"' + input + '"'))
            return line;
    return {};
}

const QByteArray Older = "the user's older output";

// The length of a file's audio: the one it declares, or (a raw stream declares none) what
// decoding it lasts.
double audioSeconds(const QString &path)
{
    const double declared = probeDuration(path);
    if (declared >= 0)
        return declared;
    QProcess p;
    p.start(ffmpegPath(), {"-hide_banner", "-nostats", "-i", path, "-f", "null", "-stats", "-"});
    if (!p.waitForFinished(60000))
        return -1;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const qsizetype at = err.lastIndexOf("time=");
    if (at < 0)
        return -1;
    const QStringList hms = err.mid(at + 5, 11).split(':');
    return hms.size() == 3 ? hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toDouble() : -1;
}

// One batch of inputs in the mode, each output's older file there before.
void runBatch(const std::vector<TInput> &inputs, TOutput output)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // These types are opened only when every media type is accepted.
    const QString program =
        copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                     "-OUTDIR=" + out};
    args << modeArgs(dir.path(), output);
    QStringList outputs;
    bool anyFails = false;
    for (const TInput &in : inputs) {
        const QString input = makeInput(dir.path(), in);
        ASSERT_FALSE(input.isEmpty()) << in.Name().toStdString();
        const QString name = in.Name() + outputExt(*in.Case, output);
        writeFile(out + '/' + name, Older);
        args << input;
        outputs << name;
        anyFails = anyFails || in.Fails(output);
    }
    const TRunResult r = runKelvara(args, TRunSetup{program, {}, 280000, {}});
    ASSERT_TRUE(r.Finished);
    const std::string err = r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, anyFails ? 1 : 0) << err;
    outputs.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), outputs) << err;
    for (const TInput &in : inputs) {
        const std::string what = in.Name().toStdString();
        const QString output_ = out + '/' + in.Name() + outputExt(*in.Case, output);
        const QString said = lineNaming(r.StdErr, dir.filePath(in.Name() + in.Case->Ext));
        const bool fails = in.Fails(output);
        EXPECT_EQ(said.contains(" not converted: "), fails) << what << ": " << err;
        if (fails) {
            // The encoder itself may refuse a cut file, and a copy's written file may show
            // the cut the input's framing cannot.
            if (!said.contains("not converted: the encoder's exit code") &&
                !said.contains("does not read back whole")) {
                EXPECT_EQ(checkEndedEarlyText(said, TSaid::Cut), QString())
                    << what << ": " << said.toStdString();
            }
            EXPECT_EQ(readFile(output_), Older) << what;
        } else if (in.Keep == TKeep::Whole) {
            EXPECT_NEAR(audioSeconds(output_), Seconds, 0.3) << what << ": " << err;
        } else {
            EXPECT_NE(readFile(output_), Older) << what;
        }
    }
}

enum class TBatchOf { Whole, Cut, AlignedCut };
// A failing case prints what it ran by name.
void PrintTo(TBatchOf of, std::ostream *os)
{
    *os << (of == TBatchOf::Whole ? "Whole" : of == TBatchOf::Cut ? "Cut" : "AlignedCut");
}
constexpr int BatchSize = 6;

std::vector<TInput> batchInputs(TBatchOf of, int batch)
{
    std::vector<TInput> inputs;
    for (const TTypeCase &c : typeCases()) {
        if (of == TBatchOf::Whole)
            inputs.push_back({&c, TKeep::Whole});
        if (of == TBatchOf::Cut) {
            inputs.push_back({&c, TKeep::Half});
            inputs.push_back({&c, TKeep::Most});
            inputs.push_back({&c, TKeep::Aligned});
        }
        if (of == TBatchOf::AlignedCut)
            inputs.push_back({&c, TKeep::Aligned});
    }
    const std::size_t from = std::size_t(batch) * BatchSize;
    if (from >= inputs.size())
        return {};
    return {inputs.begin() + std::ptrdiff_t(from),
            inputs.begin() + std::ptrdiff_t(std::min(from + BatchSize, inputs.size()))};
}

int batchCount(TBatchOf of)
{
    int n = 0;
    while (!batchInputs(of, n).empty())
        ++n;
    return n;
}

using TBatchParam = std::tuple<TOutput, TBatchOf, int>;
class FramingTypesRunRealTool_Table : public ::testing::TestWithParam<TBatchParam>
{
};

TEST_P(FramingTypesRunRealTool_Table, EachInputConvertsWholeOrFailsCut)
{
    const auto [output, of, batch] = GetParam();
    const std::vector<TInput> inputs = batchInputs(of, batch);
    ASSERT_FALSE(inputs.empty());
    runBatch(inputs, output);
}

std::string batchName(const ::testing::TestParamInfo<TBatchParam> &info)
{
    const auto [output, of, batch] = info.param;
    const char *mode = output == TOutput::Mp3 ? "Mp3" : output == TOutput::Wav ? "Wav" : "Copy";
    const char *kind = of == TBatchOf::Whole ? "Whole" : of == TBatchOf::Cut ? "Cut" : "AlignedCut";
    return std::string(kind) + mode + std::to_string(batch);
}

INSTANTIATE_TEST_SUITE_P(Whole, FramingTypesRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Mp3, TOutput::Wav,
                                                              TOutput::Copy),
                                            ::testing::Values(TBatchOf::Whole),
                                            ::testing::Range(0, batchCount(TBatchOf::Whole))),
                         batchName);
INSTANTIATE_TEST_SUITE_P(Cut, FramingTypesRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Mp3),
                                            ::testing::Values(TBatchOf::Cut),
                                            ::testing::Range(0, batchCount(TBatchOf::Cut))),
                         batchName);
INSTANTIATE_TEST_SUITE_P(AlignedCutCopied, FramingTypesRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Copy),
                                            ::testing::Values(TBatchOf::AlignedCut),
                                            ::testing::Range(0, batchCount(TBatchOf::AlignedCut))),
                         batchName);

} // namespace typeruns
} // namespace
