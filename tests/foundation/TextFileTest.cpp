#include <gtest/gtest.h>

#include "foundation/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvara;

namespace
{

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;
};

} // namespace

// Each form a language, version or list file may come in, with and without a mark.
TEST(TextFile, DecodeTextByMarkThenUtf8ThenWindows1252)
{
    const QString cafe = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC");
    const DecodeCase cases[] = {
        {"utf-8 with mark",
         QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9 \xE2\x82\xAC"),
         cafe},
        {"utf-8 without mark", QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), cafe},
        {"utf-16 le",
         QByteArray("\xFF\xFE"
                    "c\0a\0f\0\xE9\0 \0\xAC\x20",
                    14),
         cafe},
        {"utf-16 be",
         QByteArray("\xFE\xFF"
                    "\0c\0a\0f\0\xE9\0 \x20\xAC",
                    14),
         cafe},
        {"windows-1252", QByteArray("caf\xE9 \x80"), cafe},
        {"1252 quotes and undefined byte", QByteArray("\x93x\x94\x81"),
         QStringLiteral("\u201Cx\u201D\u0081")},
        {"overlong utf-8 is 1252", QByteArray("\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},
        {"encoded surrogate is 1252", QByteArray("\xED\xA0\x80"),
         QStringLiteral("\u00ED\u00A0\u20AC")},
        {"cut sequence at the end is 1252", QByteArray("a\xC3"), QStringLiteral("a\u00C3")},
        {"four-byte utf-8", QByteArray("\xF0\x9F\x8E\xB5"), QString::fromUtf8("\xF0\x9F\x8E\xB5")},
        {"above U+10FFFF is 1252", QByteArray("\xF4\x90\x80\x80"),
         QStringLiteral("\u00F4\u0090\u20AC\u20AC")},
        {"only a mark", QByteArray("\xEF\xBB\xBF"), QString()},
        {"empty", QByteArray(), QString()},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.name;
}

TEST(TextFile, DecodeUtf8SkipsMarkAndReplacesBadBytes)
{
    EXPECT_EQ(DecodeUtf8(QByteArray("\xEF\xBB\xBF"
                                    "a")),
              QString("a"));
    EXPECT_EQ(DecodeUtf8(QByteArray("a\xFF")), QStringLiteral("a\uFFFD"));
}

TEST(TextFile, SplitLinesTakesEveryLineEnd)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\r\n", {"", ""}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFile, ReadTextFileReportsWhatCannotBeRead)
{
    QTemporaryDir dir;
    QString text = "old", error;
    EXPECT_FALSE(ReadTextFile(dir.filePath("missing.txt"), text, &error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(error.isEmpty());

    QFile f(dir.filePath("list.lst"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("caf\xE9\r\n");
    f.close();
    EXPECT_TRUE(ReadTextFile(f.fileName(), text));
    EXPECT_EQ(text, QStringLiteral("caf\u00E9\r\n"));
}

namespace
{

QStringList readLines(const QByteArray &bytes, qint64 maxBytes = 0, bool *tooLong = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TTextLineReader reader(buffer, maxBytes);
    QStringList lines;
    QString line;
    while (reader.ReadLine(line))
        lines << line;
    if (tooLong)
        *tooLong = reader.TooLong();
    return lines;
}

} // namespace

// Line by line gives what the whole file decoded and split gives, also where a line end, a
// CR LF pair or a multi-byte character falls on the boundary of the blocks it is read in, and
// where the only byte that is not UTF-8 comes long after the first block.
TEST(TextFile, LineReaderReadsAsTheWholeFileWould)
{
    constexpr qsizetype block = 64 * 1024;
    const QByteArray filler(block - 1, 'a');
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"plain", "a\r\nb\nc\rd"},
        {"ends", "a\n\n\r\r\n"},
        {"empty", ""},
        {"utf8 mark", "\xEF\xBB\xBF"
                      "caf\xC3\xA9\r\nx"},
        {"utf16le", QByteArray("\xFF\xFE"
                               "a\0\r\0\n\0\xE9\0",
                               10)},
        {"utf16be", QByteArray("\xFE\xFF\0a\0\r\0b", 8)},
        {"cp1252", "caf\xE9\n\x80"},
        {"CR LF across blocks", filler + "\r\nb"},
        {"lone CR at a block end", filler + "\rb"},
        {"CR ends the file at a block end", filler + "\r"},
        {"character across blocks", filler + "\xC3\xA9\n"},
        {"three-byte character across blocks", QByteArray(block - 2, 'a') + "\xE2\x82\xAC"},
        {"late Windows-1252 byte", QByteArray(3 * block, 'a') + "\n\xE9"},
        {"cut sequence at the end", "ab\xC3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readLines(c.bytes), SplitLines(DecodeText(c.bytes))) << c.name;
}

TEST(TextFile, LineReaderStopsPastItsLimit)
{
    bool tooLong = false;
    EXPECT_EQ(readLines("ab\ncd\n", 6, &tooLong), QStringList({"ab", "cd"}));
    EXPECT_FALSE(tooLong);
    // Without a mark the whole file is looked at first: nothing of it is taken.
    EXPECT_EQ(readLines("ab\ncd\ne", 6, &tooLong), QStringList());
    EXPECT_TRUE(tooLong);
    // With one, the lines before the limit are, and the reading says why it stopped.
    QByteArray longer = "\xEF\xBB\xBF" + QByteArray(70 * 1024, 'a') + "\nb";
    EXPECT_EQ(readLines(longer, 70 * 1024 + 4, &tooLong), QStringList{QString(70 * 1024, 'a')});
    EXPECT_TRUE(tooLong);
}
