// The built program over large inputs, its own reads counted by a preloaded shim (its process
// only, not the encoder's): files written to a pipe (AVI, FLV), a live Matroska recording (sized
// clusters as the encoder writes them, and unknown sizes as browsers' recorders write them), all
// of 150 MB or more, are judged by their start and their end; a movie box of 200 MB is too large
// to judge or to read tags from, and the file converts without its tags. The program's memory
// peak (from /proc, at its end) stays near what a one-second file of the same kind costs.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvara::test;

namespace
{
namespace verdictreads
{

struct TCounted {
    TRunResult Run;
    qint64 Positioned = -1; // bytes the program read by position: its framing reader's
    qint64 Sequential = -1; // the media and tag libraries' reads
    qint64 PeakKb = -1;
};

// The program copy in prog converts input by copying its audio, its reads of input counted.
TCounted runCounted(const QString &prog, const QString &input, const QString &out,
                    const QString &profile)
{
    const QString counts = QFileInfo(out).path() + "/counts";
    QFile::remove(counts);
    QProcessEnvironment env;
    env.insert("LD_PRELOAD", QStringLiteral(KELVARA_READCOUNTSHIM));
    env.insert("KELVARA_TEST_COUNT_NAME", "/" + QFileInfo(input).fileName());
    env.insert("KELVARA_TEST_COUNT_TO", counts);
    // A preloaded library comes before the sanitizers' runtime in a test build.
    env.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    TCounted c;
    c.Run = runAutoConvert(prog, {"-PROFILE=" + profile, "-OUTDIR=" + out, input}, env);
    for (const QByteArray &line : readFile(counts).split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "positioned")
            c.Positioned = kv[1].toLongLong();
        else if (kv[0] == "sequential")
            c.Sequential = kv[1].toLongLong();
        else if (kv[0] == "peak")
            c.PeakKb = kv[1].toLongLong();
    }
    return c;
}

// The encoder's file of seconds, written to a pipe (to its output, kept in path) or to path.
bool encode(const QStringList &args, double seconds, const QString &path, bool piped)
{
    QProcess p;
    if (piped)
        p.setStandardOutputFile(path);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(ffmpegPath(), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args +
                              QStringList{"-t", QString::number(seconds), piped ? "pipe:1" : path});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// An M4A (its movie box at its end, as the encoder writes it) with a free box of bytes zeros
// inside the movie box; the zeros are left sparse.
bool withLargeMovieBox(const QString &from, const QString &to, qint64 bytes)
{
    QByteArray b = readFile(from);
    const qsizetype moov = b.lastIndexOf("moov") - 4;
    if (moov < 0)
        return false;
    b.replace(moov, 4, be32(quint32(b.size() - moov + 8 + bytes)));
    b += be32(quint32(8 + bytes)) + "free";
    QFile f(to);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size() && f.resize(b.size() + bytes);
}

} // namespace verdictreads
} // namespace

TEST(VerdictReadsRealTool, LargeInputsAreReadInPartAndConvert)
{
    using namespace verdictreads;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prog = copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    ASSERT_FALSE(prog.isEmpty());
    const QString profile = dir.filePath("extract.ini");
    kelvara::test::writeFile(
        profile, "[MAIN]\nAppName=Kelvara\nAppVer=1.5\n\n[AUDIO]\nOutputFormat=extract\n");
    // Noise in PCM: about 1.5 MB a second in eight channels, made at once; the encoder copies it.
    const QStringList wide{"-f",  "lavfi", "-i",   "anoisesrc=r=48000:a=0.3",
                           "-ac", "8",     "-c:a", "pcm_s32le"};
    const QStringList stereo{"-f",  "lavfi", "-i",   "anoisesrc=r=44100:a=0.3",
                             "-ac", "2",     "-c:a", "pcm_s16le"};
    constexpr qint64 MB = 1024 * 1024;
    const struct {
        const char *name;
        const char *file;
        QStringList args; // the encoder's
        bool piped;
        double seconds;                                                    // of the large file
        std::function<bool(const QString &from, const QString &to)> craft; // made of the real one
        qint64 maxRead; // what the verdict may read by position; 0: under 1 % of the file
        bool tagsRead;
    } cases[] = {
        {"AVI written to a pipe",
         "piped.avi",
         wide + QStringList{"-f", "avi"},
         true,
         105,
         {},
         0,
         true},
        {"FLV written to a pipe",
         "piped.flv",
         stereo + QStringList{"-f", "flv"},
         true,
         900,
         {},
         0,
         true},
        {"a live Matroska recording",
         "live.mka",
         wide + QStringList{"-f", "matroska", "-live", "1"},
         true,
         105,
         {},
         0,
         true},
        {"a live Matroska recording of unknown cluster sizes", "open.mka",
         wide + QStringList{"-f", "matroska", "-live", "1"}, true, 105, withOpenClusters, 0, true},
        {"an M4A whose movie box holds 200 MB", "large movie.m4a",
         QStringList{"-f", "lavfi", "-i", "sine=r=44100", "-c:a", "aac"}, false, 1,
         [](const QString &from, const QString &to) {
             return withLargeMovieBox(from, to, 200 * MB);
         },
         64 * MB, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A one-second file of the same kind, for the memory a run of it costs.
        const QString small = dir.filePath(QStringLiteral("small %1").arg(c.file));
        const QString large = dir.filePath(c.file);
        const QString made = dir.filePath(QStringLiteral("made %1").arg(c.file));
        const auto make = [&](const QString &path, double seconds) {
            if (!c.craft)
                return encode(c.args, seconds, path, c.piped);
            return encode(c.args, seconds, made, c.piped) && c.craft(made, path);
        };
        ASSERT_TRUE(make(small, 1));
        ASSERT_TRUE(make(large, c.seconds));
        const qint64 size = QFileInfo(large).size();
        ASSERT_GE(size, (c.maxRead > 0 ? 200 : 150) * 1000 * 1000);
        const TCounted base = runCounted(prog, small, dir.filePath("out small"), profile);
        const TCounted r = runCounted(prog, large, dir.filePath("out"), profile);
        ASSERT_TRUE(r.Run.Finished);
        EXPECT_EQ(r.Run.ExitCode, 0) << r.Run.StdErr.toStdString();
        ASSERT_GE(r.Positioned, 0) << "no counts were written";
        // Under 1 % of a real file; a crafted one within the bound of any file.
        const qint64 bound = c.maxRead > 0 ? c.maxRead : size / 100;
        EXPECT_LT(r.Positioned, bound) << r.Positioned << " of " << size;
        EXPECT_LT(r.PeakKb, base.PeakKb + 64 * 1024)
            << r.PeakKb << " kB, " << base.PeakKb << " kB for one second";
        EXPECT_EQ(r.Run.StdErr.contains("it is added without its tags"), !c.tagsRead)
            << r.Run.StdErr.toStdString();
        std::printf("%s: %lld of %lld bytes read by position, %lld in sequence, peak %lld kB "
                    "(%lld kB for one second)\n",
                    c.name, static_cast<long long>(r.Positioned), static_cast<long long>(size),
                    static_cast<long long>(r.Sequential), static_cast<long long>(r.PeakKb),
                    static_cast<long long>(base.PeakKb));
        QFile::remove(large);
        QFile::remove(made);
    }
}
