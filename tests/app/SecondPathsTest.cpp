// The built program on one folder reached by two paths: a kernel bind mount (the same device
// and inodes) and a bindfs mirror (FUSE: the inode numbers kept, a device and locks of its
// own). Inputs and outputs on both paths: no input is replaced, every input gets an output of
// its own, and two runs at once, one on each path, keep each other's files. An overlay's lower
// folder and its merged folder: an input is never replaced through the other. Each test mounts
// what it can and skips where nothing mounts.
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Mounts.h"
#include "tests/support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace kelvara::test;

namespace
{

class SecondPathsRealTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A copy of the program whose settings accept FLAC, WAV and MP3 inputs.
        program = copyProgram(dir.filePath("prog"), "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
        ASSERT_FALSE(program.isEmpty());
        real = dir.filePath("real");
        ASSERT_TRUE(QDir().mkpath(real));
    }
    // Runs body with the folder real shown at a second path, a bind mount and a bindfs mirror
    // in turn, where each can be mounted. Empty when one could, else why none could.
    QString
    onEverySecondPath(const std::function<void(const std::string &fs, const QString &second)> &body)
    {
        QStringList why;
        int tried = 0;
        for (const TMountKind kind : {TMountKind::Bind, TMountKind::Bindfs}) {
            const QString second = dir.filePath(QString("second%1").arg(int(kind)));
            if (!QDir().mkpath(second))
                continue;
            const TTestMount mount(kind, real, second);
            if (!mount.Mounted()) {
                why << QString(MountKindName(kind)) + ": " + mount.Why();
                continue;
            }
            ++tried;
            body(MountKindName(kind), second);
        }
        return tried > 0 ? QString() : why.join("; ");
    }
    TRunResult run(const QStringList &args) const { return runAutoConvert(program, args); }

    QTemporaryDir dir;
    QString program, real;
};

// In one folder y.flac (1 s), y.wav (2 s), v.flac (3 s) and v.mp3 (4 s), named half by the
// folder's own path and half by the second one, outputs beside them or all through the second
// path, under "Overwrite" and "Rename": the second y.mp3 is the first one's output, v.mp3 is an
// input and is v.mp3's own output. Every input stays byte for byte, and each gets one output.
TEST_F(SecondPathsRealTool, NoInputOrOutputIsReplacedThroughASecondPath)
{
    const struct {
        const char *name;
        double seconds;
        QStringList codec;
    } inputs[] = {{"y.flac", 1, {"-c:a", "flac"}},
                  {"y.wav", 2, {"-c:a", "pcm_s16le"}},
                  {"v.flac", 3, {"-c:a", "flac"}},
                  {"v.mp3", 4, {"-c:a", "libmp3lame"}}};
    QMap<QString, QByteArray> original;
    for (const auto &in : inputs) {
        ASSERT_TRUE(makeMedia(real + '/' + in.name, in.seconds, in.codec)) << in.name;
        original[in.name] = readFile(real + '/' + in.name);
    }
    const QString skipped = onEverySecondPath([&](const std::string &fs, const QString &second) {
        const struct {
            const char *policy;
            bool outDir; // every output through the second path, every input by the first
        } cases[] = {{"OVERWRITE", false}, {"RENAME", false}, {"OVERWRITE", true}};
        for (const auto &c : cases) {
            const std::string what = fs + ", " + c.policy + (c.outDir ? ", -OUTDIR" : "");
            for (const QString &f : filesIn(real))
                if (!original.contains(f))
                    QFile::remove(real + '/' + f);
            QStringList args{QString("-OVERWRITE=") + c.policy};
            if (c.outDir)
                args << "-OUTDIR=" + second;
            for (int i = 0; i < 4; ++i)
                args << (c.outDir || i % 2 == 0 ? real : second) + '/' + inputs[i].name;
            const TRunResult r = run(args);
            ASSERT_TRUE(r.Finished) << what;
            EXPECT_EQ(r.ExitCode, 0) << what << r.StdErr.toStdString();
            for (const auto &in : inputs)
                EXPECT_TRUE(readFile(real + '/' + in.name) == original[in.name])
                    << what << ": the input " << in.name << " was replaced";
            QList<int> lengths;
            for (const QString &f : filesIn(real))
                if (!original.contains(f))
                    lengths << qRound(probeDuration(real + '/' + f));
            std::sort(lengths.begin(), lengths.end());
            EXPECT_EQ(lengths, QList<int>({1, 2, 3, 4}))
                << what << ": " << filesIn(real).join(' ').toStdString() << "\n"
                << r.StdErr.toStdString();
        }
    });
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
}

// c.mp3 in an overlay's lower folder, named by that folder or by the merged one over it, its
// output named c.mp3 by the other path (by -OUTDIR or -OUTFILE), under every policy: the
// input's bytes stay as seen through both paths; "Overwrite" and "Rename" make a numbered output
// beside it, "Skip" none. Where the merged folder holds a copy of its own (in the upper layer),
// that copy is no input, and "Overwrite" replaces it.
TEST_F(SecondPathsRealTool, AnInputIsNeverReplacedThroughAnOverlay)
{
    const QString made = dir.filePath("c.mp3");
    ASSERT_TRUE(makeMedia(made, 1, {"-c:a", "libmp3lame"}));
    const QByteArray original = readFile(made), older = "an older output in the upper layer";
    const QString lower = real, merged = dir.filePath("merged"), upper = merged + ".upper";
    const struct {
        const char *policy;
        bool numbered; // a numbered output beside the input, else none
    } policies[] = {{"OVERWRITE", true}, {"RENAME", true}, {"SKIP", false}};
    // Each case on an overlay of its own, made anew: the last one wrote into the upper layer.
    const auto mountAgain = [&](bool upperCopy) {
        for (const QString &f : filesIn(lower))
            QFile::remove(lower + '/' + f);
        QDir(upper).removeRecursively();
        QDir(merged + ".work").removeRecursively();
        EXPECT_TRUE(QFile::copy(made, lower + "/c.mp3") && QDir().mkpath(merged) &&
                    QDir().mkpath(upper));
        if (upperCopy)
            writeFile(upper + "/c.mp3", older);
        return std::make_unique<TTestMount>(TMountKind::OverlayOver, lower, merged);
    };
    for (const bool inputByMerged : {false, true})
        for (const auto &p : policies)
            for (const bool outFile : {false, true}) {
                const std::string what =
                    std::string(inputByMerged ? "merged to lower" : "lower to merged") + ", " +
                    p.policy + (outFile ? ", -OUTFILE" : ", -OUTDIR");
                const auto mount = mountAgain(false);
                if (!mount->Mounted())
                    GTEST_SKIP() << "overlay: " << mount->Why().toStdString();
                const QString in = (inputByMerged ? merged : lower) + "/c.mp3";
                const QString out = inputByMerged ? lower : merged;
                const TRunResult r =
                    run({QString("-OVERWRITE=") + p.policy,
                         outFile ? "-OUTFILE=" + out + "/c.mp3" : "-OUTDIR=" + out, in});
                ASSERT_TRUE(r.Finished) << what;
                EXPECT_EQ(r.ExitCode, 0) << what << ": " << r.StdErr.toStdString();
                for (const QString &seen : {lower, merged})
                    EXPECT_TRUE(readFile(seen + "/c.mp3") == original)
                        << what << ": the input as seen in " << seen.toStdString()
                        << " was replaced";
                EXPECT_EQ(QFileInfo::exists(out + "/c_001.mp3"), p.numbered)
                    << what << ": " << filesIn(out).join(' ').toStdString() << "\n"
                    << r.StdErr.toStdString();
                if (p.numbered) {
                    EXPECT_NEAR(probeDuration(out + "/c_001.mp3"), 1.0, 0.2) << what;
                }
            }

    const auto mount = mountAgain(true);
    ASSERT_TRUE(mount->Mounted()) << mount->Why().toStdString();
    ASSERT_EQ(readFile(merged + "/c.mp3"), older);
    const TRunResult r = run({"-OVERWRITE=OVERWRITE", "-OUTDIR=" + merged, lower + "/c.mp3"});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    EXPECT_TRUE(readFile(lower + "/c.mp3") == original);
    EXPECT_NEAR(probeDuration(merged + "/c.mp3"), 1.0, 0.2) << "the upper copy was not replaced";
    EXPECT_EQ(filesIn(merged), QStringList{"c.mp3"}) << r.StdErr.toStdString();
}

// Where the overlay's lower folder cannot be seen by the path the overlay names (another mount
// covers it, as in a container), and the input is named by a second path to it: the merged
// file, of the input's inode number, size and time, is still the input, and "Overwrite" makes a
// numbered output beside it.
TEST_F(SecondPathsRealTool, AnInputIsNeverReplacedThroughAnOverlayWhoseLowerFolderIsHidden)
{
    const QString made = dir.filePath("c.mp3");
    ASSERT_TRUE(makeMedia(made, 1, {"-c:a", "libmp3lame"}));
    const QByteArray original = readFile(made);
    const QString merged = dir.filePath("merged"), alias = dir.filePath("alias");
    ASSERT_TRUE(QFile::copy(made, real + "/c.mp3"));
    ASSERT_TRUE(QDir().mkpath(merged) && QDir().mkpath(alias));
    const TTestMount overlay(TMountKind::OverlayOver, real, merged);
    if (!overlay.Mounted())
        GTEST_SKIP() << "overlay: " << overlay.Why().toStdString();
    const TTestMount second(TMountKind::Bind, real, alias);
    ASSERT_TRUE(second.Mounted()) << second.Why().toStdString();
    const TTestMount cover(TMountKind::SmallTmpfs, real, 1024 * 1024);
    ASSERT_TRUE(cover.Mounted()) << cover.Why().toStdString();
    ASSERT_FALSE(QFileInfo::exists(real + "/c.mp3"));
    ASSERT_TRUE(readFile(merged + "/c.mp3") == original);

    const TRunResult r = run({"-OVERWRITE=OVERWRITE", "-OUTDIR=" + merged, alias + "/c.mp3"});
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
    for (const QString &seen : {alias, merged})
        EXPECT_TRUE(readFile(seen + "/c.mp3") == original)
            << "the input as seen in " << seen.toStdString() << " was replaced";
    EXPECT_NEAR(probeDuration(merged + "/c_001.mp3"), 1.0, 0.2) << r.StdErr.toStdString();
}

// Two runs at once into one folder, one by its own path and one by the second, under "Rename":
// the second run's sweep meets the first run's part while it is written (through the mirror
// the first run's lock does not reach it) and leaves it; both outputs are whole.
TEST_F(SecondPathsRealTool, TwoRunsAtOnceByTwoPathsKeepEachOthersFiles)
{
    const QString longInput = dir.filePath("long.flv"), shortInput = dir.filePath("short.webm");
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "sine=r=22050:d=900", "-c:a", "pcm_s16le", longInput}));
    ASSERT_TRUE(makeMedia(shortInput, 1, {"-c:a", "libopus"}));
    const double longSeconds = probeDuration(longInput);
    const QString skipped = onEverySecondPath([&](const std::string &fs, const QString &second) {
        for (const QString &f : filesIn(real))
            QFile::remove(real + '/' + f);
        auto first = std::async(std::launch::async, [&] {
            return run({"-OVERWRITE=RENAME", "-OUTDIR=" + real, "-OUTFILE=talk.mp3", longInput});
        });
        // The first run's part is there and growing before the second run starts.
        bool writing = false;
        for (int i = 0; i < 2400 && !writing; ++i) {
            QThread::msleep(50);
            for (const QString &f : filesIn(real))
                writing = writing ||
                          (f.startsWith(".kelvara-part-") && QFileInfo(real + '/' + f).size() > 0);
        }
        EXPECT_TRUE(writing) << fs << ": the first run wrote no part";
        const TRunResult b =
            run({"-OVERWRITE=RENAME", "-OUTDIR=" + second, "-OUTFILE=talk.mp3", shortInput});
        const TRunResult a = first.get();
        ASSERT_TRUE(a.Finished && b.Finished) << fs;
        EXPECT_EQ(a.ExitCode, 0) << fs << a.StdErr.toStdString();
        EXPECT_EQ(b.ExitCode, 0) << fs << b.StdErr.toStdString();
        const QStringList files = filesIn(real);
        EXPECT_EQ(files, QStringList({"talk.mp3", "talk_001.mp3"})) << fs;
        QList<int> lengths;
        for (const QString &f : files)
            lengths << qRound(probeDuration(real + '/' + f));
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, QList<int>({1, qRound(longSeconds)})) << fs;
    });
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
}

} // namespace
