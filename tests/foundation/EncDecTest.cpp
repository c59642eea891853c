/*
 * Checks TDec against input made by the test packer. The input is a 52-byte key header whose byte
 * 4 holds the mode, followed by data handled in 32768-byte blocks. The decode helper runs
 * DecodeStream between two QBuffers, records each progress value passed to DecProc and can abort
 * on a chosen callback. The tests cover round trips in every mode, input shorter than the header,
 * progress rounding, what an abort leaves behind, and in-place decoding of a buffer and a file.
 */
#include <gtest/gtest.h>

#include "foundation/EncDec.h"
#include "tests/foundation/SzlPacker.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <vector>

using namespace kelvara;
using namespace szltest;

namespace
{

struct Decoded {
    bool ok = false;
    QByteArray out;
    std::vector<qint32> percents;
    bool aborted = false;
};

// Output starts as `out`, so a test can see whether it was left alone. Callbacks are counted from
// 1, so an abortAtCall of 0 never aborts; DecProc returning false on call N stops the decode.
Decoded decode(QByteArray in, QByteArray out = {}, int abortAtCall = 0)
{
    QBuffer input(&in);
    input.open(QIODevice::ReadOnly);
    Decoded d;
    d.out = out;
    QBuffer output(&d.out);
    output.open(QIODevice::ReadWrite);
    TDec dec;
    dec.DecProc = [&](qint32 percent) {
        d.percents.push_back(percent);
        return static_cast<int>(d.percents.size()) != abortAtCall;
    };
    d.ok = dec.DecodeStream(input, output);
    d.aborted = dec.Aborted;
    return d;
}

} // namespace

// A fresh decoder has no callback, no abort and 0 % progress.
TEST(EncDec, StartsIdle)
{
    TDec dec;
    EXPECT_FALSE(dec.Aborted);
    EXPECT_EQ(dec.PercentComplete, 0);
    EXPECT_FALSE(dec.DecProc);
}

// The sizes fall around 32768, where the byte index restarts, and include 0 and several full
// blocks.
TEST(EncDec, EveryModeReadsWhatThePackerScrambled)
{
    // Sizes around the block boundary: the byte index starts again in every block.
    for (quint8 mode : {0, 1, 2, 3, 255})
        for (qsizetype size : {0, 1, 2, 300, 32767, 32768, 32769, 70001}) {
            const QByteArray data = sampleData(size);
            const Decoded d = decode(scramble(data, mode));
            EXPECT_TRUE(d.ok) << int(mode) << " " << size;
            EXPECT_EQ(d.out, data) << int(mode) << " " << size;
        }
}

TEST(EncDec, ModeZeroOnlyDropsTheHeaderAndModesDiffer)
{
    const QByteArray data = sampleData(1000);
    // Mode 0 leaves the data unchanged, so the output is just the input without its header.
    EXPECT_EQ(scramble(data, 0).mid(52), data);
    EXPECT_EQ(decode(keyHeader(0) + data).out, data);
    // Data scrambled in mode 2 and read as mode 1 is wrong exactly where corrections apply.
    QByteArray asMode1 = scramble(data, 2);
    // Rewrites the mode byte so data scrambled in mode 2 is read as mode 1; modes 1 and 2 differ
    // only at indices from 1 upward that are multiples of 3, 5, 7 or 11.
    asMode1[4] = 1;
    const QByteArray wrong = decode(asMode1).out;
    ASSERT_EQ(wrong.size(), data.size());
    for (int i = 0; i < 200; ++i) {
        const bool corrected = i > 0 && (i % 3 == 0 || i % 5 == 0 || i % 7 == 0 || i % 11 == 0);
        if (!corrected) {
            EXPECT_EQ(wrong[i], data[i]) << i;
        }
    }
    EXPECT_NE(wrong, data);
}

// Input shorter than the header fails before any write or callback, while input of exactly the
// header truncates the output and reports 100 once. A trailing empty or partial block also reports
// 100, because the percentage never goes past it.
TEST(EncDec, ShortInputsAndProgress)
{
    // Shorter than the key header: false, output untouched.
    Decoded d = decode(QByteArray(51, 'x'), "keep");
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.out, "keep");
    EXPECT_TRUE(d.percents.empty());

    // Exactly the header: one (empty) block, 100 %, empty output.
    d = decode(keyHeader(2), "old");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.out, "");
    EXPECT_EQ(d.percents, std::vector<qint32>({100}));

    // 65536 bytes: three blocks, the third empty; the percentage is capped.
    const QByteArray data = sampleData(65536);
    d = decode(scramble(data, 1));
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.out, data);
    EXPECT_EQ(d.percents, std::vector<qint32>({50, 100, 100}));

    // Halves round to even: 1 of 8 blocks is 12.5 %, 3 of 8 is 37.5 %.
    d = decode(scramble(sampleData(8 * 32768 + 5), 1));
    EXPECT_EQ(d.percents, std::vector<qint32>({12, 25, 38, 50, 62, 75, 88, 100, 100}));
}

// Aborting on the first callback keeps the first block. A short final block is written zero-padded
// to a full 32768 bytes before the callback runs.
TEST(EncDec, AnAbortKeepsTheWholeBlocksWrittenSoFar)
{
    const QByteArray data = sampleData(40000);
    Decoded d = decode(scramble(data, 2), {}, 1);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.aborted);
    EXPECT_EQ(d.out, data.left(32768));

    d = decode(scramble(sampleData(100), 2), {}, 1); // a padded short block
    EXPECT_FALSE(d.ok);
    ASSERT_EQ(d.out.size(), 32768);
    EXPECT_EQ(d.out.left(100), sampleData(100));
    EXPECT_EQ(d.out.mid(100), QByteArray(32768 - 100, '\0'));
}

// The one-argument DecodeStream replaces the stream's contents, header removed. The file is sought
// back to 0 because decoding leaves its position elsewhere. A stream shorter than the header is
// left unchanged.
TEST(EncDec, InPlaceOnABufferAndOnAFile)
{
    const QByteArray data = sampleData(50000);
    QByteArray bytes = scramble(data, 2);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TDec dec;
    EXPECT_TRUE(dec.DecodeStream(buffer));
    EXPECT_EQ(bytes, data);
    EXPECT_EQ(dec.PercentComplete, 100);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(scramble(data, 1));
    EXPECT_TRUE(TDec().DecodeStream(file));
    file.seek(0);
    EXPECT_EQ(file.readAll(), data);

    QByteArray shortBytes(10, 'z');
    QBuffer shortBuffer(&shortBytes);
    shortBuffer.open(QIODevice::ReadWrite);
    EXPECT_FALSE(TDec().DecodeStream(shortBuffer));
    EXPECT_EQ(shortBytes, QByteArray(10, 'z'));
}
