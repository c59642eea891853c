/*
 * Checks the CRC-32 and SHA-1 helpers over streams and files against independent results: zlib's
 * crc32, QCryptographicHash and the sha1sum tool. The data comes from Pattern, so sizes around the
 * hashers' block lengths can be made at will. The cases cover start offsets, the progress
 * callback's percents and block numbers, a callback that stops, a file that shrinks while it is
 * hashed, and input that cannot be read. The speed helper and the stopwatch class are checked as
 * well.
 */
#include <gtest/gtest.h>

#include "foundation/HashCRC32.h"
#include "foundation/HashSHA1.h"
#include "foundation/TimeLogger.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>
#include <zlib.h>

using namespace kelvara;

namespace
{

// Byte i is (i*131 + 7) mod 251, for example 7, 138 and 18 for i = 0, 1 and 2. Because 251 divides
// neither block size, consecutive blocks start at different points of the cycle and so differ.
QByteArray Pattern(qsizetype size)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 131 + 7) % 251);
    return b;
}

// Gives the expected lowercase hex digest without using the code under test.
QString Sha1Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

} // namespace

// Each case hashes its data from startPos. from clamps that into 0..size, so a start beyond the
// end hashes nothing and a negative start hashes everything. A crc of 0 means no fixed value is
// checked, except for empty input, whose CRC must be 0.
TEST(HashTest, KnownDigestsBlocksAndOffsets)
{
    struct Case {
        const char *name;
        QByteArray data;
        qint64 startPos;
        std::uint32_t crc;            // 0: computed from the hashed bytes below
        QString sha1;                 // empty: computed
        std::vector<int> crcPercents; // the callback's percents
    };
    const QByteArray big = Pattern(2 * 64512 + 1);
    const QByteArray exact = Pattern(102400);
    const QByteArray tail = Pattern(110);
    const std::vector<Case> cases = {
        {"abc", "abc", 0, 0x352441C2, "a9993e364706816aba3e25717850c26c9cd0d89d", {100}},
        {"empty", "", 0, 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709", {}},
        {"one CRC block", exact, 0, 0, "", {100}},
        {"three SHA blocks", big, 0, 0, "", {100}},
        {"start at 10", tail, 10, 0, "", {100}},
        {"start beyond the end", tail, 500, 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709", {}},
        {"negative start", tail, -5, 0, "", {100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 from = std::clamp<qint64>(c.startPos, 0, c.data.size());
        const QByteArray hashed = c.data.mid(from);
        QBuffer buf;
        buf.setData(c.data);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        std::vector<int> percents;
        // The CRC and then SHA-1 read the same buffer, so SHA-1 gets the right digest only by
        // seeking to its own start instead of using the position the CRC left.
        const auto crc = GetStreamCrc32(
            buf,
            [&](int p, int) {
                percents.push_back(p);
                return true;
            },
            c.startPos);
        ASSERT_TRUE(crc.has_value());
        if (c.crc != 0 || hashed.isEmpty()) {
            EXPECT_EQ(*crc, c.crc);
        }
        if (!c.crcPercents.empty()) {
            EXPECT_EQ(percents.back(), 100);
        }
        // Only the 102400-byte case, which is exactly one CRC block, checks the whole percent
        // list: a single call at 100.
        if (c.data.size() == 102400) {
            EXPECT_EQ(percents, c.crcPercents);
        }
        // When nothing is hashed, the callback is never called.
        if (hashed.isEmpty()) {
            EXPECT_TRUE(percents.empty());
        }

        THashResultRec r;
        std::vector<int> shaPercents;
        ASSERT_TRUE(StreamSha1(
            buf, r,
            [&](int p, int) {
                shaPercents.push_back(p);
                return true;
            },
            c.startPos));
        EXPECT_EQ(r.StrValueLower, c.sha1.isEmpty() ? Sha1Of(hashed) : c.sha1);
        EXPECT_EQ(r.StrValueUpper, r.StrValueLower.toUpper());
        EXPECT_EQ(r.StreamSize, hashed.size());
        EXPECT_EQ(r.IntValue, 0);
        if (!hashed.isEmpty()) {
            EXPECT_EQ(shaPercents.back(), 100);
        }
        // 2*64512 + 1 bytes make two full SHA blocks and one more byte, so there are three
        // progress calls.
        if (c.data.size() == big.size()) {
            EXPECT_EQ(shaPercents.size(), 3u);
        }
    }
}

TEST(HashTest, Crc32AgreesWithOneZlibCallForSizesAndStarts)
{
    // Sizes around the 102400-byte block and a file of several megabytes; each hashed from
    // several start positions, block by block, against one crc32 call over the same bytes.
    const qint64 B = Crc32BlockSize;
    const QByteArray big = Pattern(5 * 1024 * 1024 + 3);
    for (const qint64 size : {qint64(0), qint64(1), B - 1, B, B + B / 2, big.size()}) {
        const QByteArray data = big.left(size);
        // Starts of size-1 and size leave one byte and no bytes to hash. Starts outside 0..size
        // are skipped, such as -1 for size 0 or B for size 1.
        for (const qint64 start : {qint64(0), qint64(1), B - 1, B, size - 1, size}) {
            if (start < 0 || start > size)
                continue;
            SCOPED_TRACE(std::to_string(size) + " from " + std::to_string(start));
            QBuffer buf;
            buf.setData(data);
            ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
            const auto crc = GetStreamCrc32(buf, {}, start);
            ASSERT_TRUE(crc.has_value());
            const auto *bytes = reinterpret_cast<const Bytef *>(data.constData() + start);
            EXPECT_EQ(*crc, std::uint32_t(crc32(0L, bytes, uInt(size - start))));
        }
    }
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/big.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    EXPECT_EQ(GetFileCrc32(path),
              std::uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(big.constData()),
                                  uInt(big.size()))));
}

TEST(HashTest, EmptyFileHasNoSpeedAndCrcZero)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/empty";
    QFile(path).open(QIODevice::WriteOnly);
    bool called = false;
    // value_or(1) makes a missing value fail the comparison with 0, so this also checks that the
    // empty file gives a value at all.
    EXPECT_EQ(GetFileCrc32(path,
                           [&](int, int) {
                               called = true;
                               return true;
                           })
                  .value_or(1),
              0u);
    EXPECT_FALSE(called);
    THashResultRec r;
    ASSERT_TRUE(FileSha1(path, r));
    EXPECT_EQ(r.StreamSize, 0);
    EXPECT_EQ(r.SpeedMBperSec, 0.0f);
}

// sha1sum prints the digest, a space and the name, and section keeps the first field. The test
// needs sha1sum on the PATH.
TEST(HashTest, FileAgreesWithSha1sum)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/data.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Pattern(2 * 64512 + 1));
    f.close();
    QProcess p;
    p.start("sha1sum", {path});
    ASSERT_TRUE(p.waitForFinished());
    const QString expected = QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
    THashResultRec r;
    ASSERT_TRUE(FileSha1(path, r));
    EXPECT_EQ(r.StrValueLower, expected);
}

TEST(HashTest, StopsAndFailures)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/data.bin";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(5 * 102400));
    }
    // A callback that stops at block 2.
    int blocks = 0;
    // block is the number reported with each progress call. Returning false at 2 still lets the
    // CRC return a value, while SHA-1 reports failure with StreamSize already set and no digest.
    auto stopAt2 = [&](int, int block) {
        blocks = block;
        return block < 2;
    };
    EXPECT_TRUE(GetFileCrc32(path, stopAt2).has_value());
    EXPECT_EQ(blocks, 2);
    THashResultRec r;
    EXPECT_FALSE(FileSha1(path, r, stopAt2));
    EXPECT_EQ(r.StreamSize, 5 * 102400);
    EXPECT_TRUE(r.StrValueLower.isEmpty());

    // The file shrinks while it is hashed: both end promptly with a failure.
    auto truncate = [&](int, int block) {
        // The file is cut to 1000 bytes during the first progress call, so the next read comes up
        // short. Both hashers then report failure instead of hashing what is left.
        if (block == 1)
            QFile::resize(path, 1000);
        return true;
    };
    EXPECT_FALSE(GetFileCrc32(path, truncate).has_value());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(5 * 102400));
    }
    EXPECT_FALSE(FileSha1(path, r, truncate));
    EXPECT_TRUE(r.StrValueLower.isEmpty());

    // Missing or unreadable files give failure values, never an exception.
    EXPECT_FALSE(GetFileCrc32(tmp.path() + "/missing").has_value());
    EXPECT_FALSE(FileSha1(tmp.path() + "/missing", r));
    // Passing the folder itself as the file also fails.
    EXPECT_FALSE(GetFileCrc32(tmp.path()).has_value());
}

TEST(HashTest, SpeedAndStopwatch)
{
    // With 0 ms, the third argument 7 comes back. 2 MiB in 500 ms gives 4, so a megabyte here is
    // 1024*1024 bytes.
    EXPECT_EQ(CalcSpeedMBperSec(1024 * 1024, 0, 7), 7);
    EXPECT_DOUBLE_EQ(CalcSpeedMBperSec(2 * 1024 * 1024, 500, 0), 4.0);
    // A fresh logger has EndMs 0 and equal start stamps. After EndLog, the elapsed time is not
    // negative.
    TClassTimeLogger t;
    EXPECT_EQ(t.EndMs, 0);
    EXPECT_EQ(t.StartMs, t.StartMs_2);
    t.EndLog();
    EXPECT_GE(t.ElapsedTimeMs(), 0);
}
