/*
 * Tests reading and unpacking a container whose 47-byte header gives a payload size, two fields of
 * given lengths that are skipped, a descramble flag and mode bytes. The payload is zlib data,
 * scrambled when the flag is non-zero. Containers are built with pack, scramble and zlibCompress
 * from SzlPacker.h. Each container is decoded both into a separate output device and in place over
 * its own buffer. On failure both targets must stay byte for byte as they were, and size
 * mismatches must also fail IsValidSzlStream.
 */
#include <gtest/gtest.h>

#include "foundation/ZlibUtils.h"
#include "tests/foundation/SzlPacker.h"

#include <QBuffer>
#include <QTemporaryFile>

using namespace kelvara;
using namespace szltest;

namespace
{

// The buffer wraps the caller's array, so after decoding the array holds the result, or holds the
// input unchanged on failure.
int decodeInPlace(QByteArray &bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    return SzlDecodeStreamInPlace(buffer);
}

// bytes is taken by value so the buffer points at a local copy.
bool isValid(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return IsValidSzlStream(buffer);
}

} // namespace

TEST(ZlibUtils, ReadsTheHeaderFields)
{
    QByteArray bytes = pack({zlibCompress("abc"), "first", "second!", 7, 0});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // After seeking to 20 the position still ends at 47, and a 46-byte stream is too short. So the
    // header is read as the first 47 bytes whatever the position was before.
    buffer.seek(20);
    TSzlHeader header;
    ASSERT_EQ(ReadSzlHeader(buffer, header), SzlOk);
    EXPECT_EQ(buffer.pos(), 47);
    EXPECT_EQ(header.PayloadSize, zlibCompress("abc").size());
    EXPECT_EQ(header.FieldALength, 5);
    EXPECT_EQ(header.FieldBLength, 7);
    // Descramble holds pack's fourth argument, and the reserved bytes hold what pack writes there.
    EXPECT_EQ(header.Descramble, 7);
    EXPECT_EQ(header.Reserved1[0], 'A');
    EXPECT_EQ(header.Reserved2[8], 0xEE);

    QByteArray shortBytes(46, '\0');
    QBuffer shortBuffer(&shortBytes);
    shortBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadSzlHeader(shortBuffer, header), SzlStreamTooShort);
}

TEST(ZlibUtils, UnpacksPlainAndScrambledPayloads)
{
    struct Case {
        const char *what;
        QByteArray data;
        QByteArray fieldA, fieldB;
        quint8 flag; // 0: plain zlib data
        quint8 mode; // descrambler mode when scrambled
    };
    // This is large enough for the descrambler to work over several blocks.
    const QByteArray big = sampleData(200000); // several descrambler blocks
    const Case cases[] = {
        {"abc", "abc", {}, {}, 0, 0},
        {"empty text", "", {}, {}, 0, 0},
        {"fields skipped", "skin lines\r\nmore", "AAAA", QByteArray(300, 'b'), 0, 0},
        {"mode 2", big, "x", "yz", 1, 2},
        {"mode 1, other flag", big, {}, "q", 0x80, 1},
        {"mode 0", "plain", {}, {}, 1, 0},
    };
    for (const Case &c : cases) {
        const QByteArray compressed = zlibCompress(c.data);
        // Any non-zero flag means scrambled, including 0x80.
        const QByteArray payload = c.flag ? scramble(compressed, c.mode) : compressed;
        const QByteArray container = pack({payload, c.fieldA, c.fieldB, c.flag, 0});
        EXPECT_TRUE(isValid(container)) << c.what;

        QByteArray in = container;
        QBuffer input(&in);
        input.open(QIODevice::ReadOnly);
        // The output starts longer than some results, so matching exactly proves the output is cut
        // to the decoded length.
        QByteArray out = "previous content, longer than some outputs";
        QBuffer output(&out);
        output.open(QIODevice::ReadWrite);
        EXPECT_EQ(SzlDecodeStream(input, output), SzlOk) << c.what;
        EXPECT_EQ(out, c.data) << c.what;

        QByteArray inPlace = container;
        EXPECT_EQ(decodeInPlace(inPlace), SzlOk) << c.what;
        EXPECT_EQ(inPlace, c.data) << c.what;
    }
    // A flagged payload too short to descramble is inflated as it is.
    QByteArray shortFlagged = pack({zlibCompress("a"), {}, {}, 2, 0});
    EXPECT_EQ(decodeInPlace(shortFlagged), SzlOk);
    // zlibCompress("a") is short enough to be inflated unscrambled, unlike the 30-byte flagged
    // payload below, which fails.
    EXPECT_EQ(shortFlagged, "a");
}

TEST(ZlibUtils, BrokenContainersChangeNothing)
{
    const QByteArray compressed = zlibCompress(sampleData(5000));
    QByteArray corrupt = compressed;
    // Flipping two bytes inside the deflate data breaks the stream itself. Flipping the last byte
    // breaks the Adler-32 trailer that zlib checks.
    corrupt[10] = static_cast<char>(corrupt[10] ^ 0x55);
    corrupt[11] = static_cast<char>(corrupt[11] ^ 0x55);
    QByteArray badChecksum = compressed;
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 1);
    struct Case {
        const char *what;
        QByteArray container;
        int result;
    };
    // The fifth pack argument shifts the stored size, so a mismatch of one in either direction is
    // already rejected by the header check before any inflating.
    const Case cases[] = {
        {"size one more", pack({compressed, {}, {}, 0, 1}), SzlInvalidStream},
        {"size one less", pack({compressed, {}, {}, 0, -1}), SzlInvalidStream},
        {"shorter than the header", QByteArray(46, '\0'), SzlInvalidStream},
        {"empty", QByteArray(), SzlInvalidStream},
        // A negative size that matches a stream shorter than its own fields.
        {"negative size", pack({{}, QByteArray(10, 'a'), {}, 0, -6}).left(47 + 4),
         SzlInvalidStream},
        {"corrupt zlib data", pack({corrupt, {}, {}, 0, 0}), SzlInflateFailed},
        {"wrong checksum", pack({badChecksum, {}, {}, 0, 0}), SzlInflateFailed},
        {"truncated zlib data", pack({compressed.left(compressed.size() / 2), {}, {}, 0, 0}),
         SzlInflateFailed},
        {"empty payload", pack({{}, {}, {}, 0, 0}), SzlInflateFailed},
        {"not scrambled though flagged", pack({compressed, {}, {}, 1, 0}), SzlInflateFailed},
        {"scrambled payload under 52 bytes", pack({QByteArray(30, '\x11'), {}, {}, 2, 0}),
         SzlInflateFailed},
    };
    for (const Case &c : cases) {
        QByteArray in = c.container;
        QBuffer input(&in);
        input.open(QIODevice::ReadOnly);
        QByteArray out = "keep me";
        QBuffer output(&out);
        output.open(QIODevice::ReadWrite);
        EXPECT_EQ(SzlDecodeStream(input, output), c.result) << c.what;
        EXPECT_EQ(out, "keep me") << c.what;

        QByteArray inPlace = c.container;
        EXPECT_EQ(decodeInPlace(inPlace), c.result) << c.what;
        EXPECT_EQ(inPlace, c.container) << c.what;
        // Only the size and length failures must be caught by IsValidSzlStream, because inflate
        // errors are not visible from the header.
        if (c.result == SzlInvalidStream) {
            EXPECT_FALSE(isValid(c.container)) << c.what;
        }
    }
}

TEST(ZlibUtils, UnpacksIntoAFile)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QByteArray(1000, 'o')); // longer than the result: must be cut
    QByteArray in = pack({zlibCompress("skin"), {}, {}, 0, 0});
    QBuffer input(&in);
    input.open(QIODevice::ReadOnly);
    EXPECT_EQ(SzlDecodeStream(input, file), SzlOk);
    // Decoding leaves the file position at the end of the written data, so it must be rewound
    // before reading back.
    file.seek(0);
    EXPECT_EQ(file.readAll(), "skin");
}
