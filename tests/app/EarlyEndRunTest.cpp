// The program run as a script runs it, over media of every container and every way of writing
// them, under "Overwrite": each whole input converts in MP3, WAV and copy with its length, each
// cut one fails by name saying what shows the cut and keeps the user's older output byte for
// byte, and nothing of the run's own stays in the folder. Chapters of a cut file convert up to
// the cut; an encoder that cuts its output after ending well publishes nothing; the encoder's
// words in an output folder's name say nothing.
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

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

const QByteArray Older = "the user's older output";

// The length of a file's audio: the one it declares, or (a FLAC copied from a pipe declares
// none) what decoding it lasts.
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

// One batch of inputs in the mode, each output's older file there before; each row's
// outcome as its input says.
void runBatch(const std::vector<TCutMediaInput> &inputs, TOutput output, bool library)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = copyProgram(dir.filePath("prog"), library);
    ASSERT_FALSE(program.isEmpty());
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                     "-OUTDIR=" + out};
    args << modeArgs(dir.path(), output);
    QStringList outputs;
    for (const TCutMediaInput &in : inputs) {
        const QString input = makeCutMedia(dir.path(), in);
        ASSERT_FALSE(input.isEmpty()) << in.Name.toStdString();
        const QString name = in.Name + outputExt(*in.Case, output);
        writeFile(out + '/' + name, Older);
        args << input;
        outputs << name;
    }
    const TRunResult r = runKelvara(args, TRunSetup{program, {}, 280000, {}});
    ASSERT_TRUE(r.Finished);
    const std::string err = r.StdErr.toStdString();
    const bool anyFails = std::any_of(inputs.begin(), inputs.end(), [](const TCutMediaInput &in) {
        return in.Said() != TSaid::Nothing;
    });
    EXPECT_EQ(r.ExitCode, anyFails ? 1 : 0) << err;
    outputs.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), outputs) << err;
    for (const TCutMediaInput &in : inputs) {
        const std::string what = in.Name.toStdString();
        const QString output_ = out + '/' + in.Name + outputExt(*in.Case, output);
        const QString said = lineNaming(r.StdErr, dir.filePath(in.Name + in.Case->Ext));
        const bool fails = in.Said() != TSaid::Nothing;
        EXPECT_EQ(said.contains(" not converted: "), fails) << what << ": " << said.toStdString();
        if (fails) {
            // The encoder itself may refuse a cut file (an MP4 without its movie box).
            if (!said.contains("not converted: the encoder's exit code")) {
                EXPECT_EQ(checkEndedEarlyText(said, in.Said()), QString())
                    << what << ": " << said.toStdString();
            }
            EXPECT_EQ(readFile(output_), Older) << what;
        } else {
            const double seconds = output == TOutput::Copy && in.Case->CopySeconds > 0
                                       ? in.Case->CopySeconds
                                       : in.Case->Seconds;
            EXPECT_NEAR(audioSeconds(output_), seconds, 0.3) << what << ": " << said.toStdString();
        }
    }
}

// The table's inputs in batches small enough to run side by side: the whole files in every
// mode, every cut in MP3, the last cut of each case copied.
enum class TBatchOf { Whole, Cut, LastCut };
const char *batchOfName(TBatchOf of)
{
    return of == TBatchOf::Whole ? "Whole" : of == TBatchOf::Cut ? "Cut" : "LastCut";
}
void PrintTo(TBatchOf of, std::ostream *os)
{
    *os << batchOfName(of);
}
constexpr int BatchSize = 7;

std::vector<TCutMediaInput> batchInputs(TBatchOf of, int batch)
{
    std::vector<TCutMediaInput> inputs = cutMediaInputs();
    std::erase_if(inputs, [of](const TCutMediaInput &in) {
        return of == TBatchOf::Whole ? in.Keep < 1.0
               : of == TBatchOf::Cut
                   ? in.Keep == 1.0
                   : in.Keep == 1.0 || in.Zeros || in.Keep != in.Case->Cuts.back();
    });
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
class EarlyEndRunRealTool_Table : public ::testing::TestWithParam<TBatchParam>
{
};

TEST_P(EarlyEndRunRealTool_Table, EachInputConvertsWholeOrFailsCut)
{
    const auto [output, of, batch] = GetParam();
    const std::vector<TCutMediaInput> inputs = batchInputs(of, batch);
    ASSERT_FALSE(inputs.empty());
    // The file's framing tells, not the media library: the cut files go without it.
    runBatch(inputs, output, of == TBatchOf::Whole);
}

std::string batchName(const ::testing::TestParamInfo<TBatchParam> &info)
{
    const auto [output, of, batch] = info.param;
    return std::string(batchOfName(of)) + outputName(output) + std::to_string(batch);
}

INSTANTIATE_TEST_SUITE_P(Whole, EarlyEndRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Mp3, TOutput::Wav,
                                                              TOutput::Copy),
                                            ::testing::Values(TBatchOf::Whole),
                                            ::testing::Range(0, batchCount(TBatchOf::Whole))),
                         batchName);
INSTANTIATE_TEST_SUITE_P(Cut, EarlyEndRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Mp3),
                                            ::testing::Values(TBatchOf::Cut),
                                            ::testing::Range(0, batchCount(TBatchOf::Cut))),
                         batchName);
INSTANTIATE_TEST_SUITE_P(LastCutCopied, EarlyEndRunRealTool_Table,
                         ::testing::Combine(::testing::Values(TOutput::Copy),
                                            ::testing::Values(TBatchOf::LastCut),
                                            ::testing::Range(0, batchCount(TBatchOf::LastCut))),
                         batchName);

// A 30 s file of three chapters cut at 90 %: the chapters wholly before the cut convert, the
// one that runs into the missing part fails and keeps the older output.
TEST(EarlyEndRunRealTool, ChaptersBeforeTheCutConvertAndTheOneRunningIntoItFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString meta = dir.filePath("chapters.txt");
    writeFile(meta, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=One\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=20000\ntitle=Two\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=20000\nEND=30000\ntitle=Three\n");
    const QString whole = dir.filePath("whole.mkv");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=30", "-i", meta, "-map_metadata", "1",
                           "-map_chapters", "1", "-c:a", "libvorbis", whole}));
    QByteArray bytes = readFile(whole);
    bytes.truncate(qsizetype(bytes.size() * 0.9) | 1);
    const QString input = dir.filePath("talk.mkv");
    writeFile(input, bytes);
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList names{"talk - 01 - One.mp3", "talk - 02 - Two.mp3", "talk - 03 - Three.mp3"};
    for (const QString &name : names)
        writeFile(out + '/' + name, Older);
    const QString program = copyProgram(dir.filePath("prog"), true);
    ASSERT_FALSE(program.isEmpty());
    const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                     "-OVERWRITE=OVERWRITE", "-OUTDIR=" + out, input},
                                    TRunSetup{program, {}, 240000, {}});
    ASSERT_TRUE(r.Finished);
    const std::string err = r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 1) << err;
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), names) << err;
    EXPECT_NEAR(probeDuration(out + '/' + names[0]), 10.0, 0.2) << err;
    EXPECT_NEAR(probeDuration(out + '/' + names[1]), 10.0, 0.2) << err;
    EXPECT_EQ(readFile(out + '/' + names[2]), Older) << err;
    EXPECT_EQ(r.StdErr.count("not converted: input ended early: "), 1) << err;
    EXPECT_EQ(checkEndedEarlyText(lineNaming(r.StdErr, input), TSaid::Cut), QString()) << err;
}

// Output folders whose names hold the demuxers' words and a progress line on lines of their
// own: a whole file converts, one whose header declares more than it holds still fails.
TEST(EarlyEndRunRealTool, TheEncodersWordsInTheOutputFoldersNameSayNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto caseNamed = [](const QString &name) {
        for (const TCutMediaCase &c : cutMediaCases())
            if (c.Name == name)
                return &c;
        return static_cast<const TCutMediaCase *>(nullptr);
    };
    const TCutMediaInput whole{caseNamed("mp3"), 1.0, "mp3"};
    const TCutMediaInput lying{caseNamed("mkv doubled"), 1.0, "mkv doubled"};
    ASSERT_TRUE(whole.Case && lying.Case);
    const QString program = copyProgram(dir.filePath("prog"), true);
    ASSERT_FALSE(program.isEmpty());
    const struct {
        const char *folder;
        TCutMediaInput input;
    } runs[] = {
        {"out\n[mp3 @ 0x1] File ended prematurely\nError while decoding: partial file", whole},
        {"out\nsize=1kB time=03:00:00.00 bitrate=1k speed=1x", lying}};
    for (const auto &[folder, in] : runs) {
        SCOPED_TRACE(folder);
        const QString input = makeCutMedia(dir.path(), in);
        ASSERT_FALSE(input.isEmpty());
        const QString out = dir.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(out));
        const TRunResult r =
            runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OUTDIR=" + out, input},
                       TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        const bool fails = in.Said() != TSaid::Nothing;
        EXPECT_EQ(r.ExitCode, fails ? 1 : 0) << err;
        EXPECT_EQ(r.StdErr.contains("not converted: input ended early: declared "), fails) << err;
        EXPECT_EQ(QFile::exists(out + '/' + in.Name + ".mp3"), !fails) << err;
    }
}

} // namespace

namespace
{

// A WAV whose RIFF size counts its own 8 header bytes, as some writers leave it.
bool riffCountsItsHeader(const QString &path)
{
    QByteArray b = readFile(path);
    if (!b.startsWith("RIFF"))
        return false;
    qToLittleEndian(quint32(b.size()), b.data() + 4);
    writeFile(path, b);
    return true;
}

// A second of tone then two of PCM silence in blocks of half a second: the file ends in a
// block of zeros larger than any padding.
QStringList toneThenSilence(const QStringList &codec)
{
    return QStringList{"-filter_complex", "sine=d=1:r=48000,aformat=channel_layouts=stereo[a];"
                                          "anullsrc=r=48000:cl=stereo,atrim=0:2[b];"
                                          "[a][b]concat=v=0:a=1,asetnsamples=n=24000"} +
           codec;
}

// The encoder's output as written to its standard output.
bool ffmpegToPipe(const QStringList &make, const QString &path)
{
    QProcess p;
    p.setStandardOutputFile(path);
    p.start(ffmpegPath(),
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + make + QStringList{"pipe:1"});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Whole files once refused: a sound of a few milliseconds and a WavPack file of one block (the
// encoder's time stays 00:00:00.00), a WAV whose RIFF size counts its own header, and PCM
// whose last block is silence (zeros inside a unit the file frames whole are its sound), an MP3
// with bytes after its last frame (its copy counts them) and a Vorbis track that starts well
// after the picture. Each converts in WAV and in copy mode, with its length, over the user's
// older output.
TEST(EarlyEndRunRealTool, WholeFormsOnceRefusedConvert)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        const char *ext;
        QStringList make;
        double seconds;
        const char *copyExt;
        bool pipe = false;
        QByteArray appended = {}; // bytes put after the encoder's file
        // How far the output's length may be off: an MP3 copy's count takes in the packets the
        // bytes after the last frame make.
        double slack = 0.05;
    } inputs[] = {
        {"click",
         ".wav",
         {"-f", "lavfi", "-i", "sine=d=0.005", "-c:a", "pcm_s16le"},
         0.005,
         ".wav"},
        {"one block",
         ".wv",
         {"-f", "lavfi", "-i", "sine=d=0.004", "-c:a", "wavpack"},
         0.004,
         ".wv"},
        {"riff counts its header",
         ".wav",
         {"-f", "lavfi", "-i", "sine=d=2", "-c:a", "pcm_s16le"},
         2.0,
         ".wav"},
        {"pcm mkv ending in silence on a pipe", ".mkv",
         toneThenSilence({"-c:a", "pcm_s16le", "-f", "matroska"}), 3.0, ".wav", true},
        {"pcm mkv ending in silence", ".mkv", toneThenSilence({"-c:a", "pcm_s16le"}), 3.0, ".wav"},
        {"pcm mov ending in silence", ".mov",
         toneThenSilence({"-c:a", "pcm_s16le", "-movflags", "+faststart"}), 3.0, ".wav"},
        {"pcm avi ending in silence on a pipe", ".avi",
         toneThenSilence({"-c:a", "pcm_s16le", "-f", "avi"}), 3.0, ".wav", true},
        {"mp3 with bytes after its last frame",
         ".mp3",
         {"-f", "lavfi", "-i", "sine=d=3", "-c:a", "libmp3lame"},
         3.0,
         ".mp3",
         false,
         QByteArray("bytes after the last frame ").repeated(40),
         0.1},
        {"vorbis starting 8 s after the picture",
         ".mkv",
         {"-f", "lavfi", "-i", "testsrc=s=32x24:r=5:d=10", "-itsoffset", "8", "-f", "lavfi", "-i",
          "sine=d=2", "-c:v", "mpeg4", "-c:a", "libvorbis"},
         2.0,
         ".ogg"},
    };
    const QString program = copyProgram(dir.filePath("prog"), true);
    ASSERT_FALSE(program.isEmpty());
    QStringList files;
    for (const auto &in : inputs) {
        const QString path = dir.filePath(QString(in.name) + in.ext);
        ASSERT_TRUE(in.pipe ? ffmpegToPipe(in.make, path) : runFfmpeg(in.make + QStringList{path}))
            << in.name;
        if (QString(in.name).startsWith("riff")) {
            ASSERT_TRUE(riffCountsItsHeader(path));
        }
        if (!in.appended.isEmpty())
            kelvara::test::writeFile(path, kelvara::test::readFile(path) + in.appended);
        files << path;
    }
    for (const TOutput mode : {TOutput::Wav, TOutput::Copy}) {
        const QString out = dir.filePath(mode == TOutput::Wav ? "out wav" : "out copy");
        ASSERT_TRUE(QDir().mkpath(out));
        for (const auto &in : inputs)
            kelvara::test::writeFile(
                out + '/' + in.name + (mode == TOutput::Wav ? ".wav" : in.copyExt), Older);
        const TRunResult r = runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                                    "-OVERWRITE=OVERWRITE", "-OUTDIR=" + out}
                                            << modeArgs(dir.path(), mode) << files,
                                        TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, 0) << err;
        for (const auto &in : inputs) {
            const QString output =
                out + '/' + in.name + (mode == TOutput::Wav ? ".wav" : in.copyExt);
            EXPECT_NE(kelvara::test::readFile(output), Older) << in.name << ": " << err;
            EXPECT_NEAR(audioSeconds(output), in.seconds, in.slack) << in.name << ": " << err;
        }
    }
}
