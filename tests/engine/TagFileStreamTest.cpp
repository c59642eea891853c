// The stream the tag library writes through: its moves give the bytes the library asks for, and
// a write that fails (here past a file-size limit, as on a full disk) is kept, not dropped.
#include "engine/tags/TagFileStream.h"
#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kelvara;

namespace
{

TagLib::ByteVector bytes(const QByteArray &b)
{
    return TagLib::ByteVector(b.constData(), static_cast<unsigned int>(b.size()));
}

// Inserts and removals on a file larger than one moved chunk, against the same edits of a copy
// in memory.
TEST(TagFileStream, InsertsAndRemovalsGiveTheBytesAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray start(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < start.size(); ++i)
        start[i] = char(i * 7 + i / 4099);
    const struct {
        const char *what;
        unsigned long at, replace;
        QByteArray data;
    } cases[] = {
        {"a tag in front", 0, 0, QByteArray(2 * 1024 * 1024 + 5, 'T')},
        {"a larger tag in its place", 0, 10, QByteArray(5000, 'L')},
        {"a smaller tag in its place", 100, 1024 * 1024 + 3, QByteArray("small")},
        {"the same size", 42, 5, QByteArray("12345")},
        {"a removal", 7, 2 * 1024 * 1024, QByteArray()},
        {"at the end", 1u << 30, 0, QByteArray("ID3v1 at the end")},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath("song.mp3");
        test::writeFile(path, start);
        QByteArray expected = start;
        const qsizetype at = std::min<qsizetype>(qsizetype(c.at), expected.size());
        expected.replace(at, std::min<qsizetype>(qsizetype(c.replace), expected.size() - at),
                         c.data);
        TTagFileStream stream(path);
        ASSERT_TRUE(stream.isOpen()) << c.what;
        if (c.data.isEmpty())
            stream.removeBlock(c.at, c.replace);
        else
            stream.insert(bytes(c.data), c.at, c.replace);
        EXPECT_EQ(stream.Close(), 0) << c.what;
        EXPECT_TRUE(test::readFile(path) == expected) << c.what;
    }
}

TEST(TagFileStream, ReadsSeeksAndWritesLikeAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.mp3");
    test::writeFile(path, "0123456789");
    TTagFileStream stream(path);
    EXPECT_EQ(stream.length(), 10);
    stream.seek(-4, TagLib::IOStream::End);
    EXPECT_EQ(stream.tell(), 6);
    EXPECT_EQ(stream.readBlock(100), bytes("6789"));
    EXPECT_TRUE(stream.readBlock(10).isEmpty());
    stream.seek(2);
    stream.writeBlock(bytes("ab"));
    stream.seek(1, TagLib::IOStream::Current);
    EXPECT_EQ(stream.readBlock(2), bytes("56"));
    stream.truncate(8);
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(test::readFile(path), "01ab4567");

    TTagFileStream missing(dir.filePath("missing.mp3"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.Error(), ENOENT);
}

// A tag that would grow the file past what it may hold: the stream says so (the library's own
// stream would have left a cut file and said nothing).
TEST(TagFileStream, AWriteThatFailsIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("song.mp3");
    test::writeFile(path, QByteArray(64 * 1024, 'A'));
    TTagFileStream stream(path);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 100 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    stream.insert(bytes(QByteArray(128 * 1024, 'C')), 0, 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(stream.Error(), EFBIG);
    stream.writeBlock(bytes("later writes go through")); // the first failure stays the one said
    EXPECT_EQ(stream.Close(), EFBIG);
}

} // namespace
