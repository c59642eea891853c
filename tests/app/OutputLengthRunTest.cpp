// The program run as a script runs it, each row held to what its output holds against what the
// row asked for: a hole of zeros in the data, zeros over a file's end that start inside a unit
// and a time range that runs into a cut fail by name and keep the user's older output byte for
// byte; a whole file with zeros appended, zeros that start exactly after a unit of a stream that
// declares no length, a range clipped to the input's length, an AIFF sox wrote to a pipe, audio
// that starts after the picture and MP3 inside a WAV convert.
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace kelvara::test;

namespace
{

const QByteArray Older = "the user's older output";

QString programIn(const QString &folder)
{
    return copyProgram(folder, "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
}

// The arguments that choose the output: a profile for WAV and copy, and any more lines of it.
QStringList profileArgs(const QString &dir, TOutput output, const QByteArray &more = {})
{
    const QString profile = dir + "/profile.ini";
    QByteArray text = "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=";
    text += output == TOutput::Copy ? "extract\n" : output == TOutput::Wav ? "WAV\n" : "MP3\n";
    writeFile(profile, text + more);
    return {"-PROFILE=" + profile};
}

// The line of the standard error that names input, empty when none does.
QString lineNaming(const QString &err, const QString &input)
{
    for (const QString &line : err.split(u'\n'))
        if (line.contains('"' + input + '"'))
            return line;
    return {};
}

// Where the units of a file end: its packets' ends as ffprobe reads them, an Ogg file's pages.
std::vector<qsizetype> unitEnds(const QString &path)
{
    std::vector<qsizetype> ends;
    const QByteArray bytes = readFile(path);
    if (bytes.startsWith("OggS")) {
        for (qsizetype at = bytes.indexOf("OggS", 1); at > 0; at = bytes.indexOf("OggS", at + 1))
            ends.push_back(at);
        ends.push_back(bytes.size());
        return ends;
    }
    const QJsonArray packets =
        QJsonDocument::fromJson(
            runFfprobe({"-v", "error", "-show_entries", "packet=pos,size", "-of", "json", path})
                .toUtf8())
            .object()
            .value("packets")
            .toArray();
    for (const QJsonValue &p : packets) {
        const qsizetype pos = p.toObject().value("pos").toString().toLongLong();
        if (pos > 0)
            ends.push_back(pos + p.toObject().value("size").toString().toLongLong());
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// What is done to a whole file.
enum class TDamage {
    Hole,        // 64 KiB of zeros a third of the way in, the size kept
    ZerosInside, // zeros from 95 % of the bytes on, starting inside a unit
    ZerosAfter,  // zeros from the first unit's end at or after 95 % on
    Appended,    // 20 KB of zeros after the whole file
};
const char *damageName(TDamage d)
{
    return d == TDamage::Hole          ? "hole"
           : d == TDamage::ZerosInside ? "zeros inside a unit"
           : d == TDamage::ZerosAfter  ? "zeros after a unit"
                                       : "zeros appended";
}

// How a container tells its length.
enum class TDeclares {
    Length,  // exactly (a sample count, sample tables, a frame count, the last granule)
    Nothing, // raw frames, or a file written as it goes (fragments, clusters of unknown size):
             // only the framing tells
    Pcm,     // a WAV's samples: zeros are silence
};

struct TContainer {
    const char *Name;
    const char *Ext;
    QStringList Make; // the encoder's arguments before the output
    TDeclares Declares;
    bool OpenClusters = false; // its clusters rewritten with unknown sizes, as a recorder's are
};

// Eight seconds of each, large enough for a hole of 64 KiB to lie inside the data; the raw
// streams' last 5 % stays within the padding whole files carry.
const std::vector<TContainer> &containers()
{
    static const QStringList tone{"-f", "lavfi", "-i", "sine=d=8,aformat=channel_layouts=stereo"};
    static const QStringList noise{"-f", "lavfi", "-i",
                                   "anoisesrc=d=8:a=0.2,aformat=channel_layouts=stereo"};
    static const std::vector<TContainer> all{
        {"flac", ".flac", noise + QStringList{"-ac", "1", "-c:a", "flac"}, TDeclares::Length},
        {"m4a", ".m4a", tone + QStringList{"-c:a", "aac"}, TDeclares::Length},
        {"mp3", ".mp3", tone + QStringList{"-c:a", "libmp3lame"}, TDeclares::Length},
        {"ogg", ".ogg", noise + QStringList{"-c:a", "libvorbis", "-q:a", "6"}, TDeclares::Length},
        {"mka", ".mka", noise + QStringList{"-c:a", "libvorbis", "-q:a", "6"}, TDeclares::Length},
        {"wav", ".wav", tone + QStringList{"-c:a", "pcm_s16le"}, TDeclares::Pcm},
        {"ac3", ".ac3", tone + QStringList{"-c:a", "ac3"}, TDeclares::Nothing},
        {"adts", ".aac", tone + QStringList{"-c:a", "aac", "-f", "adts"}, TDeclares::Nothing},
        {"wma", ".wma", tone + QStringList{"-c:a", "wmav2"}, TDeclares::Length},
        {"wv", ".wv", tone + QStringList{"-c:a", "wavpack"}, TDeclares::Length},
        {"avi", ".avi", tone + QStringList{"-c:a", "libmp3lame"}, TDeclares::Length},
        {"fragmented mp4", ".mp4",
         tone + QStringList{"-c:a", "aac", "-movflags", "frag_keyframe+empty_moov"},
         TDeclares::Nothing},
        {"live webm", ".webm", noise + QStringList{"-c:a", "libvorbis", "-q:a", "6", "-live", "1"},
         TDeclares::Nothing, true},
    };
    return all;
}

// Whether the row fails (nullopt: nothing the file holds can tell, so the outcome is not held).
std::optional<bool> rowFails(const TContainer &c, TDamage d, TOutput mode)
{
    if (c.Declares == TDeclares::Pcm)
        return false; // zeros in PCM are silence; zeros after its data chunk frame nothing
    switch (d) {
    case TDamage::Hole:
        // The middle is not searched where no length is declared, but a file this small of
        // clusters of unknown size is walked block by block, and the zeros break that chain.
        if (c.Declares == TDeclares::Nothing)
            return c.OpenClusters;
        // A copy holds what its input holds, zeros and all: FLAC's parser takes the zeros
        // into the frame before them (the copy is the input byte for byte), MP4's sample
        // tables keep every sample at its size with the zeros as its content. Nothing its
        // framing tells a cheap read shows the hole. (ASF's demuxer skips the zeroed packets:
        // the copy holds far fewer packet bytes than the input declares, and fails.)
        if (mode == TOutput::Copy && (QString(c.Name) == "flac" || QString(c.Name) == "m4a"))
            return std::nullopt;
        return true;
    case TDamage::ZerosInside:
        return true;
    case TDamage::ZerosAfter:
        return c.Declares == TDeclares::Length; // raw frames may end in a few KB of padding
    case TDamage::Appended:
        // Any length of zeros after units that reach the declared length; a copy of an MP3
        // counts them in its header, as a copy stopped in a pre-allocated file does.
        return c.Declares == TDeclares::Nothing ||
               (mode == TOutput::Copy && QString(c.Name) == "mp3");
    }
    return std::nullopt;
}

QString outputExtOf(const TContainer &c, TOutput mode)
{
    if (mode == TOutput::Mp3)
        return ".mp3";
    if (mode == TOutput::Wav || QString(c.Name) == "wav")
        return ".wav";
    if (QString(c.Name) == "mka" || QString(c.Name) == "live webm")
        return ".ogg";
    if (QString(c.Name) == "fragmented mp4")
        return ".m4a";
    if (QString(c.Name) == "adts")
        return ".m4a";
    if (QString(c.Name) == "avi")
        return ".mp3";
    return c.Ext;
}

// The damaged copy of whole into path; false when the file has no unit edge to start from.
bool damage(const QString &whole, const QString &path, TDamage d)
{
    QByteArray b = readFile(whole);
    const qsizetype n = b.size();
    const std::vector<qsizetype> ends = unitEnds(whole);
    if (ends.size() < 4)
        return false;
    const qsizetype at = qsizetype(n * 0.95);
    const auto next = std::lower_bound(ends.begin(), ends.end(), at);
    switch (d) {
    case TDamage::Hole: {
        const qsizetype from = n / 3, length = 64 * 1024;
        if (from + length >= n * 9 / 10)
            return false;
        b.replace(from, length, QByteArray(length, '\0'));
        break;
    }
    case TDamage::ZerosInside: {
        // At 95 % where that lies inside a unit, else in the middle of the unit starting there.
        qsizetype from = at;
        if (next != ends.end() && *next == at) {
            if (next + 1 == ends.end())
                return false;
            from = (at + *(next + 1)) / 2;
        }
        b.replace(from, n - from, QByteArray(n - from, '\0'));
        break;
    }
    case TDamage::ZerosAfter:
        // From a unit's end with units after it: zeros after the last unit only hide what no
        // unit frames (a tag).
        if (next == ends.end() || next + 1 == ends.end())
            return false;
        b.replace(*next, n - *next, QByteArray(n - *next, '\0'));
        break;
    case TDamage::Appended:
        b += QByteArray(20000, '\0');
        break;
    }
    writeFile(path, b);
    return true;
}

class OutputLengthRunRealTool_Damage : public ::testing::TestWithParam<TOutput>
{
};

// Every container with every damage in one run of the mode, each output's older file there.
TEST_P(OutputLengthRunRealTool_Damage, EachRowIsHeldToWhatItsOutputHolds)
{
    const TOutput mode = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programIn(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    struct TRow {
        QString Input, Output;
        std::optional<bool> Fails;
        bool Whole; // holds the whole length: zeros appended, or a hole in PCM that is silence
    };
    std::vector<TRow> rows;
    for (const TContainer &c : containers()) {
        const QString whole = dir.filePath(QString("whole ") + c.Name + c.Ext);
        ASSERT_TRUE(runFfmpeg(c.Make + QStringList{whole})) << c.Name;
        if (c.OpenClusters) {
            ASSERT_TRUE(withOpenClusters(whole, whole)) << c.Name;
        }
        for (const TDamage d :
             {TDamage::Hole, TDamage::ZerosInside, TDamage::ZerosAfter, TDamage::Appended}) {
            const QString name = QString(c.Name) + ' ' + damageName(d);
            const QString input = dir.filePath(name + c.Ext);
            if (!damage(whole, input, d)) {
                // A file of large units (Ogg pages, WavPack blocks) may have no edge past 95 %
                // but the last unit's.
                ASSERT_EQ(d, TDamage::ZerosAfter) << name.toStdString();
                continue;
            }
            rows.push_back(
                {input, out + '/' + name + outputExtOf(c, mode), rowFails(c, d, mode),
                 d == TDamage::Appended || (d == TDamage::Hole && c.Declares == TDeclares::Pcm)});
            writeFile(rows.back().Output, Older);
        }
    }
    QStringList args{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                     "-OUTDIR=" + out};
    args << profileArgs(dir.path(), mode);
    for (const TRow &row : rows)
        args << row.Input;
    const TRunResult r = runKelvara(args, TRunSetup{program, {}, 280000, {}});
    ASSERT_TRUE(r.Finished);
    const std::string err = r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 1) << err;
    for (const TRow &row : rows) {
        if (!row.Fails)
            continue;
        const std::string what = QFileInfo(row.Input).fileName().toStdString();
        const QString said = lineNaming(r.StdErr, row.Input);
        EXPECT_EQ(said.contains(" not converted: "), *row.Fails) << what << ": " << err;
        if (*row.Fails) {
            EXPECT_TRUE(said.contains(" not converted: input ended early: ") ||
                        said.contains(" does not read back whole: "))
                << what << ": " << said.toStdString();
            EXPECT_EQ(readFile(row.Output), Older) << what;
        } else {
            EXPECT_NE(readFile(row.Output), Older) << what << ": " << said.toStdString();
            if (row.Whole) {
                EXPECT_NEAR(probeDuration(row.Output), 8.0, 0.1) << what;
            }
        }
    }
    // The run leaves nothing of its own in the folder.
    QStringList expected;
    for (const TRow &row : rows)
        expected << QFileInfo(row.Output).fileName();
    expected.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << err;
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputLengthRunRealTool_Damage,
                         ::testing::Values(TOutput::Mp3, TOutput::Wav, TOutput::Copy),
                         [](const ::testing::TestParamInfo<TOutput> &info) {
                             return std::string(outputName(info.param));
                         });

// Time ranges over a whole 5 s input, the same cut at 3.0 s and one with a hole a third of the
// way in: a range is held to its part clipped to the declared length, so one past the end of a
// whole file converts what there is, and one that runs into a cut or a hole fails.
TEST(OutputLengthRunRealTool, TimeRangesAreHeldToTheirPartOfTheInput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programIn(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const QString wav = dir.filePath("whole.wav"), flac = dir.filePath("noise.flac");
    ASSERT_TRUE(makeMedia(wav, 5, {"-c:a", "pcm_s16le", "-ar", "44100", "-ac", "1"}));
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=d=5:a=0.2", "-c:a", "flac", flac}));
    // The cut WAV keeps 3.0 s of samples exactly: the data chunk declares 5 s.
    const QByteArray w = readFile(wav);
    const qsizetype data = w.indexOf("data") + 8;
    ASSERT_GT(data, 8);
    writeFile(dir.filePath("cut.wav"), w.left(data + 3 * 44100 * 2));
    QByteArray holed = readFile(flac);
    ASSERT_GT(holed.size(), 3 * 64 * 1024);
    holed.replace(holed.size() / 3, 64 * 1024, QByteArray(64 * 1024, '\0'));
    writeFile(dir.filePath("hole.flac"), holed);
    const QStringList inputs{wav, dir.filePath("cut.wav"), flac, dir.filePath("hole.flac")};

    const struct {
        const char *what;
        QByteArray range;  // the profile's lines
        double start, end; // the part a whole input converts
        bool cutFails;     // the cut WAV's row (the hole lies at 1.7 s and on)
        bool holeFails;
    } ranges[] = {
        {"start only", "TimeStart=1\nTimeStartS=2\n", 2, 5, true, true},
        {"end only", "TimeEnd=1\nTimeEndS=4\nTimeEndMs=500\n", 0, 4.5, true, true},
        {"both", "TimeStart=1\nTimeStartS=1\nTimeEnd=1\nTimeEndS=4\nTimeEndMs=500\n", 1, 4.5, true,
         true},
        {"before the cut and the hole", "TimeEnd=1\nTimeEndS=1\n", 0, 1, false, false},
        {"past the end", "TimeStart=1\nTimeStartS=1\nTimeEnd=1\nTimeEndS=9\n", 1, 5, true, true},
    };
    for (const auto &range : ranges) {
        SCOPED_TRACE(range.what);
        const QString out = dir.filePath(QString("out ") + range.what);
        ASSERT_TRUE(QDir().mkpath(out));
        const QStringList outputs{out + "/whole.mp3", out + "/cut.mp3", out + "/noise.mp3",
                                  out + "/hole.mp3"};
        for (const QString &o : outputs)
            writeFile(o, Older);
        const TRunResult r = runKelvara(
            QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                        "-OUTDIR=" + out}
                << profileArgs(dir.path(), TOutput::Mp3, "\n[ADDITIONAL]\n" + range.range)
                << inputs,
            TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, range.cutFails || range.holeFails ? 1 : 0) << err;
        EXPECT_NEAR(probeDuration(outputs[0]), range.end - range.start, 0.1) << err;
        EXPECT_NEAR(probeDuration(outputs[2]), range.end - range.start, 0.1) << err;
        const struct {
            QString input, output;
            bool fails;
        } damaged[] = {{inputs[1], outputs[1], range.cutFails},
                       {inputs[3], outputs[3], range.holeFails}};
        for (const auto &[input, output, fails] : damaged) {
            const QString said = lineNaming(r.StdErr, input);
            EXPECT_EQ(said.contains(" not converted: input ended early: "), fails)
                << said.toStdString() << err;
            if (fails) {
                EXPECT_EQ(readFile(output), Older) << said.toStdString();
            } else {
                EXPECT_NEAR(probeDuration(output), range.end - range.start, 0.1) << err;
            }
        }
    }
}

// An AIFF as sox writes it to a pipe: nothing rewritten.
bool soxToPipe(const QString &input, const QString &path)
{
    QProcess p;
    p.start("/bin/sh", {"-c", "sox \"$0\" -t aiff - | cat > \"$1\"", input, path});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Whole forms that were refused, in MP3, WAV and copy: an AIFF sox wrote to a pipe (its sizes
// its placeholders) and an MP4 whose audio starts 2 s after its picture convert with their
// length; the same AIFF cut inside a sample frame fails.
TEST(OutputLengthRunRealTool, PipeAiffAndLateAudioConvertWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programIn(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(makeMedia(wav, 4, {"-c:a", "pcm_s16le", "-ac", "2"}));
    const QString aiff = dir.filePath("piped.aiff");
    ASSERT_TRUE(soxToPipe(wav, aiff));
    ASSERT_TRUE(readFile(aiff).startsWith(QByteArray("FORM\x7f\x00", 6)));
    // Cut two bytes into a sample frame of four past the sound's start.
    const QByteArray a = readFile(aiff);
    const qsizetype sound = a.indexOf("SSND") + 16;
    writeFile(dir.filePath("piped cut.aiff"), a.left(sound + (a.size() - sound) / 2 / 4 * 4 + 2));
    const QString late = dir.filePath("late.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=32x24:r=5:d=5", "-itsoffset", "2", "-f",
                           "lavfi", "-i", "sine=d=3", "-c:v", "mpeg4", "-c:a", "aac", late}));
    for (const TOutput mode : {TOutput::Mp3, TOutput::Wav, TOutput::Copy}) {
        SCOPED_TRACE(outputName(mode));
        const QString out = dir.filePath(QString("out ") + outputName(mode));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString ext = mode == TOutput::Mp3 ? ".mp3" : ".wav";
        const QStringList outputs{out + "/piped" + (mode == TOutput::Copy ? ".aiff" : ext),
                                  out + "/piped cut" + (mode == TOutput::Copy ? ".aiff" : ext),
                                  out + "/late" + (mode == TOutput::Copy ? ".m4a" : ext)};
        for (const QString &o : outputs)
            writeFile(o, Older);
        const TRunResult r =
            runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                   "-OVERWRITE=OVERWRITE", "-OUTDIR=" + out}
                           << profileArgs(dir.path(), mode)
                           << QStringList{aiff, dir.filePath("piped cut.aiff"), late},
                       TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, 1) << err;
        EXPECT_NEAR(probeDuration(outputs[0]), 4.0, 0.1) << err;
        EXPECT_EQ(readFile(outputs[1]), Older) << err;
        EXPECT_TRUE(lineNaming(r.StdErr, dir.filePath("piped cut.aiff"))
                        .contains(" not converted: input ended early: "))
            << err;
        EXPECT_FALSE(lineNaming(r.StdErr, late).contains(" not converted: ")) << err;
        EXPECT_NE(readFile(outputs[2]), Older) << err;
    }
}

// A WAV named as the output under the MP3 default: the encoder writes MP3 inside a WAV, which
// reads back by its data chunk and is published; from a cut input it is not, and the older
// file stays.
TEST(OutputLengthRunRealTool, Mp3InAWavNamedOutputConverts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programIn(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const QString flac = dir.filePath("tone.flac");
    ASSERT_TRUE(makeMedia(flac, 3, {"-c:a", "flac"}));
    const QByteArray f = readFile(flac);
    writeFile(dir.filePath("cut.flac"), f.left(f.size() * 6 / 10));
    const struct {
        QString input;
        bool fails;
    } runs[] = {{flac, false}, {dir.filePath("cut.flac"), true}};
    for (const auto &[input, fails] : runs) {
        SCOPED_TRACE(input.toStdString());
        const QString output = dir.filePath(QFileInfo(input).baseName() + " out.wav");
        writeFile(output, Older);
        const TRunResult r = runKelvara({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2",
                                         "-OVERWRITE=OVERWRITE", "-OUTFILE=" + output, input},
                                        TRunSetup{program, {}, 240000, {}});
        ASSERT_TRUE(r.Finished);
        const std::string err = r.StdErr.toStdString();
        EXPECT_EQ(r.ExitCode, fails ? 1 : 0) << err;
        if (fails) {
            EXPECT_EQ(readFile(output), Older) << err;
            continue;
        }
        EXPECT_EQ(probeAudioCodec(output), "mp3") << err;
        EXPECT_NEAR(probeDuration(output), 3.0, 0.1) << err;
    }
}

// The Ogg page CRC: polynomial 0x04c11db7, unreflected, over the page with its CRC field zero.
quint32 oggCrc(const QByteArray &page)
{
    quint32 crc = 0;
    for (const char c : page) {
        crc ^= quint32(quint8(c)) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// A Vorbis Ogg whose last page ends in a 00 byte (its last packet's last byte set to 0, the
// page's CRC made again): with 20 KB of zeros appended it is whole and converts at its length;
// with its last page's second half zeroed as well the zeros start inside that page, and the row
// fails over the older output.
TEST(OutputLengthRunRealTool, OggEndingInAZeroByteConvertsWithZerosAppended)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = programIn(dir.filePath("prog"));
    ASSERT_FALSE(program.isEmpty());
    const QString ogg = dir.filePath("tone.ogg");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=d=4:a=0.2", "-c:a", "libvorbis", ogg}));
    QByteArray b = readFile(ogg);
    const qsizetype last = b.lastIndexOf("OggS");
    ASSERT_GT(last, 0);
    b[b.size() - 1] = '\0';
    QByteArray page = b.mid(last);
    page.replace(22, 4, QByteArray(4, '\0'));
    const quint32 crc = oggCrc(page);
    for (int i = 0; i < 4; ++i)
        b[last + 22 + i] = char(crc >> (8 * i));
    const qsizetype body = last + 27 + quint8(b.at(last + 26));
    ASSERT_LT(body + 64, b.size());
    QByteArray inside = b;
    const qsizetype from = (body + b.size()) / 2;
    inside.replace(from, b.size() - from, QByteArray(b.size() - from, '\0'));
    const QString appended = dir.filePath("appended.ogg"), cut = dir.filePath("cut.ogg");
    writeFile(appended, b + QByteArray(20000, '\0'));
    writeFile(cut, inside + QByteArray(20000, '\0'));
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    for (const QString &o : {out + "/appended.mp3", out + "/cut.mp3"})
        writeFile(o, Older);
    const TRunResult r =
        runKelvara(QStringList{"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=OVERWRITE",
                               "-OUTDIR=" + out}
                       << profileArgs(dir.path(), TOutput::Mp3) << QStringList{appended, cut},
                   TRunSetup{program, {}, 240000, {}});
    ASSERT_TRUE(r.Finished);
    const std::string err = r.StdErr.toStdString();
    EXPECT_EQ(r.ExitCode, 1) << err;
    EXPECT_FALSE(lineNaming(r.StdErr, appended).contains(" not converted: ")) << err;
    EXPECT_NEAR(probeDuration(out + "/appended.mp3"), 4.0, 0.1) << err;
    EXPECT_TRUE(lineNaming(r.StdErr, cut).contains(" not converted: input ended early: ")) << err;
    EXPECT_EQ(readFile(out + "/cut.mp3"), Older) << err;
}

} // namespace
