/*
 * Tests the in-memory INI store TQzpMemIniFile and the TIniDocument it exposes through Ini(). It
 * covers parsing of hand-edited text, the case rules for names, the encodings read and written,
 * saving only through UpdateFile, numbered and zlib-compressed string lists, and the handling of
 * lines the reader cannot use. Files are written with exact bytes, so what UpdateFile writes can
 * be compared byte for byte. Several tests drive TIniDocument directly to show that its name
 * indexes and its late parsing of sections give the same answers whatever reads, writes, copies,
 * erasures or case changes come first.
 */
#include <gtest/gtest.h>

#include "foundation/MemIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zlib.h>

using namespace kelvara;

namespace
{

// Returns an empty array for a file that cannot be opened, so a comparison then fails instead of
// stopping the test.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the keys in file order with duplicates kept, as ReadSection returns them.
QStringList sectionKeys(const TQzpMemIniFile &ini, const QString &section)
{
    QStringList keys;
    ini.ReadSection(section, keys);
    return keys;
}

// Rebuilds a list's compressed form outside the store: each item in UTF-8 followed by CR LF,
// packed by compress2 at the default level. Its size is what the CBUF piece test aims for.
qsizetype compressedSize(const QStringList &items)
{
    QByteArray raw;
    for (const QString &s : items)
        raw += s.toUtf8() + "\r\n";
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()),
              Z_DEFAULT_COMPRESSION);
    return qsizetype(size);
}

class MemIniFileTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path(const QString &name = "test.ini") const { return dir.filePath(name); }
};

} // namespace

// What a hand-edited file may hold, and what each read gives.
TEST_F(MemIniFileTest, ParsesNamesValuesCommentsAndBlanks)
{
    // The text holds a key before any section, a comment, spaces around names and values with a
    // second "=" inside the value, an empty value, a duplicate key in other case, a line without
    // "=", a padded header, and a second Main header in capitals. The cases show that the stray
    // lines are ignored, spaces are trimmed, the first duplicate wins and the second header merges
    // into the first.
    writeBytes(path(), "orphan=before any section\r\n"
                       "[Main]\r\n"
                       "; a comment=not a key\r\n"
                       "  Key One  =  value with = inside  \r\n"
                       "\r\n"
                       "empty=\n"
                       "dup=first\n"
                       "DUP=second\n"
                       "no equals sign\n"
                       "[  Other  ]\r\n"
                       "x=1\r\n"
                       "[MAIN]\r\n"
                       "late=merged\r\n");
    TQzpMemIniFile ini(path());
    EXPECT_FALSE(ini.LoadFailed());
    const struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"main", "key one", "value with = inside"},
        {"MAIN", "KEY ONE", "value with = inside"},
        {"Main", "empty", ""},
        {"Main", "dup", "first"},
        {"Main", "late", "merged"},
        {"other", "X", "1"},
        {"Main", "; a comment", "<default>"},
        {"Main", "orphan", "<default>"},
        {"Main", "no equals sign", "<default>"},
        {"Missing", "x", "<default>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString(c.expected))
            << c.section << "." << c.key;
    EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("main", "absent"));
    // Sections keep the spelling of their first header. Keys keep their own spelling, and
    // duplicates are listed.
    EXPECT_EQ(ini.Ini().ReadSections(), QStringList({"Main", "Other"}));
    EXPECT_EQ(sectionKeys(ini, "MAIN"), QStringList({"Key One", "empty", "dup", "DUP", "late"}));
}

// By default names match without regard to case. After SetCaseSensitive(true), only the exact
// spelling finds the key.
TEST_F(MemIniFileTest, CaseSensitiveNamesWhenAsked)
{
    TQzpMemIniFile ini(path());
    ini.WriteString("S", "Key", "a");
    EXPECT_EQ(ini.ReadString("s", "KEY", "-"), "a");
    ini.SetCaseSensitive(true);
    EXPECT_TRUE(ini.CaseSensitive());
    EXPECT_EQ(ini.ReadString("s", "KEY", "-"), "-");
    EXPECT_EQ(ini.ReadString("S", "Key", "-"), "a");
}

// Every line ends in CR LF, booleans are written as 1 and 0, and the Utf8 encoding puts the mark
// bytes before the first header.
TEST_F(MemIniFileTest, UpdateFileWritesCrLfWithMarkForUtf8)
{
    TQzpMemIniFile ini(path(), TIniEncoding::Utf8);
    ini.WriteString("MAIN", "Name", QStringLiteral("caf\u00E9"));
    ini.WriteInteger("MAIN", "Count", -12);
    ini.WriteBool("Flags", "On", true);
    ini.WriteBool("Flags", "Off", false);
    QString error;
    ASSERT_TRUE(ini.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(readBytes(path()),
              QByteArray("\xEF\xBB\xBF[MAIN]\r\nName=caf\xC3\xA9\r\nCount=-12\r\n"
                         "[Flags]\r\nOn=1\r\nOff=0\r\n"));

    TQzpMemIniFile back(path(), TIniEncoding::Utf8);
    EXPECT_EQ(back.ReadString("MAIN", "Name", ""), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(back.ReadInteger("MAIN", "Count", 0), -12);
    EXPECT_TRUE(back.ReadBool("Flags", "On", false));
    EXPECT_FALSE(back.ReadBool("Flags", "Off", true));
}

// Without an encoding, the file is written as UTF-8 with no mark.
TEST_F(MemIniFileTest, NoEncodingWritesUtf8WithoutMarkAndDetectsOnRead)
{
    {
        TQzpMemIniFile ini(path());
        ini.WriteString("A", "k", QStringLiteral("\u00E9"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\nk=\xC3\xA9\r\n"));

    // This file is not valid UTF-8, so it is read as single-byte text and the byte E9 becomes
    // U+00E9. The u16 file starts with FF FE and is read as UTF-16 even when Utf8 is asked for.
    writeBytes(path("ansi.ini"), "[A]\nk=\xE9\n");
    EXPECT_EQ(TQzpMemIniFile(path("ansi.ini")).ReadString("A", "k", ""), QStringLiteral("\u00E9"));
    // The length is given explicitly because the bytes hold zeros, which would end a plain C
    // string.
    writeBytes(path("u16.ini"), QByteArray("\xFF\xFE[\0A\0]\0\n\0k\0=\0\xE9\0", 16));
    EXPECT_EQ(TQzpMemIniFile(path("u16.ini")).ReadString("A", "k", ""), QStringLiteral("\u00E9"));
    EXPECT_EQ(TQzpMemIniFile(path("u16.ini"), TIniEncoding::Utf8).ReadString("A", "k", ""),
              QStringLiteral("\u00E9"));
}

// Saving belongs to UpdateFile: a store going away writes nothing, and a failed save says so.
TEST_F(MemIniFileTest, DestructorNeverWritesAndFailedSaveIsReported)
{
    {
        TQzpMemIniFile ini(path());
        ini.WriteString("A", "k", "v");
    }
    EXPECT_FALSE(QFile::exists(path()));

    writeBytes(path("plain.txt"), "x");
    // The path runs through a regular file, so the save cannot create its folder. The error must
    // be filled, and plain.txt must be left as it was.
    TQzpMemIniFile ini(path("plain.txt") + "/sub.ini");
    ini.WriteString("A", "k", "v");
    QString error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path("plain.txt")), QByteArray("x"));
}

// A missing file gives an empty store, not a load failure. A folder with the ini's name is a
// failure and comes with a message.
TEST_F(MemIniFileTest, MissingFileIsEmptyAndUnreadableFileIsReported)
{
    TQzpMemIniFile missing(path("none.ini"));
    EXPECT_FALSE(missing.LoadFailed());
    EXPECT_EQ(missing.ReadString("A", "k", "d"), "d");

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    TQzpMemIniFile folder(path("folder.ini"));
    EXPECT_TRUE(folder.LoadFailed());
    EXPECT_FALSE(folder.LoadErrorString().isEmpty());
}

// A FIFO of the settings' name would block a plain open forever, and replacing it by a file
// would take the user's pipe away.
TEST_F(MemIniFileTest, FifoIsReportedNeverOpenedNorReplaced)
{
    // lstat at the end shows that the path is still a pipe, so neither the load nor the failed
    // save replaced it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    TQzpMemIniFile ini(path("fifo.ini"), TIniEncoding::Utf8);
    EXPECT_TRUE(ini.LoadFailed());
    EXPECT_FALSE(ini.LoadErrorString().isEmpty());
    ini.WriteString("A", "k", "v");
    QString error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    EXPECT_FALSE(error.isEmpty());
    struct stat st {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(path("fifo.ini")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The name indexes stay right through every change: the first duplicate is the one read,
// erasing moves later sections, deleting a key uncovers the next duplicate.
TEST_F(MemIniFileTest, IndexesFollowEraseDeleteAndCaseChanges)
{
    TIniDocument doc;
    // A and a form one section holding k=1, K=2, k=3 and late=4 in that order. Reads find the
    // first match, and DeleteKey removes only that first one, which uncovers K=2.
    doc.SetText("[A]\nk=1\nK=2\n[B]\nx=b\n[C]\nx=c\n[a]\nk=3\nlate=4\n");
    EXPECT_EQ(doc.ReadString("a", "K", "-"), "1");
    EXPECT_EQ(doc.ReadString("A", "late", "-"), "4");
    doc.DeleteKey("A", "k");
    EXPECT_EQ(doc.ReadString("A", "k", "-"), "2");
    // Erasing B moves C back by one, and reads of C must still find it.
    doc.EraseSection("b");
    EXPECT_EQ(doc.ReadSections(), QStringList({"A", "C"}));
    EXPECT_EQ(doc.ReadString("C", "x", "-"), "c");
    doc.WriteString("c", "x", "new");
    doc.WriteString("D", "y", "d");
    EXPECT_EQ(doc.ReadString("C", "X", "-"), "new");
    EXPECT_EQ(doc.ReadString("d", "Y", "-"), "d");
    // With case on, writing to "c" creates a new section beside C. Switching case off again
    // rebuilds the lookup, so "c" finds C.
    doc.SetCaseSensitive(true);
    EXPECT_EQ(doc.ReadString("C", "X", "-"), "-");
    EXPECT_EQ(doc.ReadString("C", "x", "-"), "new");
    doc.WriteString("c", "x", "lower");
    EXPECT_EQ(doc.ReadSections(), QStringList({"A", "C", "D", "c"}));
    EXPECT_EQ(doc.ReadString("C", "x", "-"), "new");
    doc.SetCaseSensitive(false);
    EXPECT_EQ(doc.ReadString("c", "x", "-"), "new"); // the first of the two
    doc.Clear();
    EXPECT_FALSE(doc.SectionExists("A"));
}

// An empty or blank current section falls back to MAIN. Any other name is kept as given, spaces
// included, and the calls that take no section name use it.
TEST_F(MemIniFileTest, BlankCurrentSectionIsMain)
{
    TQzpMemIniFile ini(path());
    EXPECT_EQ(ini.CurrentSection(), "MAIN");
    ini.SetCurrentSection("   ");
    EXPECT_EQ(ini.CurrentSection(), "MAIN");
    ini.WriteString("s", "x");
    ini.WriteInteger("i", 5);
    ini.WriteBool("b", true);
    EXPECT_EQ(ini.ReadString("MAIN", "s", ""), "x");
    EXPECT_EQ(ini.ReadInteger("MAIN", "i", 0), 5);
    EXPECT_TRUE(ini.ReadBool("MAIN", "b", false));
    ini.SetCurrentSection(" Other ");
    EXPECT_EQ(ini.CurrentSection(), " Other ");
    ini.WriteString("s", "y");
    EXPECT_EQ(ini.ReadString(" Other ", "s", ""), "y");
    EXPECT_EQ(ini.ReadString("s", ""), "y");
}

// An integer may have a sign and be decimal, or hexadecimal after 0x, 0X or $. Anything else gives
// the default: trailing space, a fraction, an empty value, a bare "0x" or a value past INT32_MAX.
// $FFFFFFFF wraps to -1 as a 32-bit value. ReadBool gives false for a number that is 0, true for
// any other number, and the default for text that is no number.
TEST_F(MemIniFileTest, IntegerAndBooleanTexts)
{
    TQzpMemIniFile ini(path());
    const struct {
        const char *text;
        int value; // read with the default 77
        bool flag; // read with the default true
    } cases[] = {
        {"12", 12, true},
        {"-5", -5, true},
        {"0", 0, false},
        {"0x1F", 31, true},
        {"0X1f", 31, true},
        {"$10", 16, true},
        {"x10", 77, true},
        {"$FFFFFFFF", -1, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", INT32_MIN, true},
        {"2147483648", 77, true},
        {"0x", 77, true},
        {"abc", 77, true},
        {"", 77, true},
        {"1.5", 77, true},
        {"12 ", 77, true},
        {"+3", 3, true},
    };
    for (const auto &c : cases) {
        ini.WriteString("N", "k", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "k", 77), c.value) << c.text;
        EXPECT_EQ(ini.ReadBool("N", "k", true), c.flag) << c.text;
    }
    ini.WriteString("N", "k", "no");
    EXPECT_FALSE(ini.ReadBool("N", "k", false));
    EXPECT_FALSE(ini.ReadBool("N", "missing", false));
    EXPECT_TRUE(ini.ReadBool("N", "missing", true));
}

// The bounds default to "[" and "]", and the bounds in force at the time of the write are the ones
// stored.
TEST_F(MemIniFileTest, WriteBoundStringUsesTheBounds)
{
    TQzpMemIniFile ini(path());
    ini.WriteBoundString("S", "a", "x");
    ini.LeftStringBound = "<";
    ini.RightStringBound = ">";
    ini.WriteBoundString("S", "b", "y");
    EXPECT_EQ(ini.ReadString("S", "a", ""), "[x]");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "<y>");
}

// A plain list is stored as Line_ keys numbered from 001, each item inside the bounds. Writing
// replaces the whole section, dropping other keys. A cap of 2 keeps two items, a cap of 0 still
// keeps one, and an empty list removes the section. Numbers grow past three digits at Line_1000
// and read back in order.
TEST_F(MemIniFileTest, PlainListsAreNumberedAndCapped)
{
    TQzpMemIniFile ini(path());
    ini.WriteString("L", "other", "gone");
    ini.WriteStrings("L", {"a", "b", "c"}, 2, false);
    EXPECT_EQ(sectionKeys(ini, "L"), QStringList({"Line_001", "Line_002"}));
    EXPECT_EQ(ini.ReadString("L", "Line_001", ""), "[a]");
    EXPECT_EQ(ini.ReadString("L", "Line_002", ""), "[b]");

    ini.WriteStrings("L", {"a", "b", "c"}, 0, false);
    EXPECT_EQ(sectionKeys(ini, "L"), QStringList({"Line_001"}));

    ini.WriteStrings("L", {}, 10, false);
    EXPECT_FALSE(ini.Ini().SectionExists("L"));

    QStringList many;
    for (int i = 1; i <= 1001; ++i)
        many << QString::number(i);
    ini.WriteStrings("L", many, 5000, false);
    EXPECT_EQ(ini.ReadString("L", "Line_1000", ""), "[1000]");
    EXPECT_EQ(ini.ReadString("L", "Line_999", ""), "[999]");
    QStringList back;
    ASSERT_TRUE(ini.ReadStrings("L", back, false));
    EXPECT_EQ(back, many);
}

// ReadStrings takes every key's value in order, whatever the key's name. It strips a leading "["
// and a trailing "]" wherever each is present, takes a line without "=" whole, and replaces the
// list, so the empty section E gives an empty list.
TEST_F(MemIniFileTest, PlainListReadTakesEveryKeyAndStripsEachBound)
{
    writeBytes(path(), "[L]\nx=[a\nLine_002=b]\ny=[c\nz=[]\nloose line\n[E]\n");
    TQzpMemIniFile ini(path());
    QStringList items{"kept"};
    ASSERT_TRUE(ini.ReadStrings("L", items, false));
    EXPECT_EQ(items, QStringList({"a", "b", "c", "", "loose line"}));
    ASSERT_TRUE(ini.ReadStrings("E", items, false));
    EXPECT_TRUE(items.isEmpty());
}

// Unlike an empty section, a missing section returns true and leaves the list as it was, for plain
// and compressed reads alike.
TEST_F(MemIniFileTest, MissingSectionLeavesListUnchanged)
{
    TQzpMemIniFile ini(path());
    QStringList items{"kept"};
    EXPECT_TRUE(ini.ReadStrings("none", items, false));
    EXPECT_TRUE(ini.ReadStrings("none", items, true));
    EXPECT_EQ(items, QStringList({"kept"}));
}

// A compressed write replaces the section with CBUF_ keys that hold the zlib data as upper-case
// hex, and empty items survive. Reading also accepts lower-case hex.
TEST_F(MemIniFileTest, CompressedListRoundTripsThroughFile)
{
    const QStringList items{"first line", QStringLiteral("caf\u00E9 \u20AC"), "", "last"};
    {
        TQzpMemIniFile ini(path(), TIniEncoding::Utf8);
        ini.WriteString("C", "stale", "x");
        ini.WriteStrings("C", items, 1, true); // the cap does not apply
        ASSERT_TRUE(ini.UpdateFile());
    }
    TQzpMemIniFile ini(path(), TIniEncoding::Utf8);
    EXPECT_EQ(sectionKeys(ini, "C"), QStringList({"CBUF_001"}));
    const QString hex = ini.ReadString("C", "CBUF_001", "");
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_TRUE(hex.startsWith("78")); // a zlib stream, not raw deflate
    QStringList back;
    ASSERT_TRUE(ini.ReadStrings("C", back, true));
    EXPECT_EQ(back, items);

    ini.WriteString("C", "CBUF_001", hex.toLower());
    back.clear();
    ASSERT_TRUE(ini.ReadStrings("C", back, true));
    EXPECT_EQ(back, items);
}

// 128 compressed bytes make two full pieces and an empty third one.
TEST_F(MemIniFileTest, CompressedListOfExactMultipleOf64GetsEmptyLastPiece)
{
    QStringList items;
    quint32 seed = 12345;
    QString line;
    // Grows one line of random lowercase letters until its compressed size is exactly 128 bytes.
    // If it overshoots, the line is cleared and a new seed is tried. The guard limits the
    // attempts, and the assertion below catches a miss.
    for (int guard = 0; guard < 10000 && compressedSize(items) != 128; ++guard) {
        if (compressedSize(items) > 128) {
            items.clear();
            line.clear();
            seed += 7;
        }
        seed = seed * 1103515245u + 12345u;
        line += QChar(u'a' + (seed >> 16) % 26);
        items = QStringList{line};
    }
    ASSERT_EQ(compressedSize(items), 128);

    TQzpMemIniFile ini(path());
    ini.WriteStrings("C", items, 0, true);
    EXPECT_EQ(sectionKeys(ini, "C"), QStringList({"CBUF_001", "CBUF_002", "CBUF_003"}));
    // 128 bytes are 256 hex characters, so each piece holds 64 bytes as 128 characters and the
    // third piece is present but empty.
    EXPECT_EQ(ini.ReadString("C", "CBUF_001", "").size(), 128);
    EXPECT_EQ(ini.ReadString("C", "CBUF_002", "").size(), 128);
    EXPECT_TRUE(ini.ValueExists("C", "CBUF_003"));
    EXPECT_EQ(ini.ReadString("C", "CBUF_003", "x"), "");
    QStringList back;
    ASSERT_TRUE(ini.ReadStrings("C", back, true));
    EXPECT_EQ(back, items);
}

// Bad data in a compressed list: a non-hexadecimal pair empties the list; data that does not
// inflate fails the read instead of ending the program.
TEST_F(MemIniFileTest, BadCompressedData)
{
    TQzpMemIniFile ini(path());
    ini.WriteStrings("C", {"a", "b"}, 0, true);
    const QString good = ini.ReadString("C", "CBUF_001", "");
    const struct {
        const char *name;
        QString value;
        bool ok;
    } cases[] = {
        {"G1 pair", "G1" + good, true},
        {"truncated stream", good.left(good.size() - 8), false},
        {"not zlib", "00112233445566778899", false},
        {"single character", "7", false},
        {"odd last character ignored", good + "F", true},
    };
    // A "G1" pair empties the list, yet the read reports success. Cutting 8 hex characters (4
    // bytes) off the end, data that is not zlib, and a single character all fail the read and
    // still clear the list. An odd trailing character is ignored.
    for (const auto &c : cases) {
        ini.WriteString("C", "CBUF_001", c.value);
        QStringList items{"old"};
        EXPECT_EQ(ini.ReadStrings("C", items, true), c.ok) << c.name;
        if (QString(c.name) == "odd last character ignored")
            EXPECT_EQ(items, QStringList({"a", "b"})) << c.name;
        else
            EXPECT_TRUE(items.isEmpty()) << c.name;
    }

    // Only keys beginning with exactly "CBUF_" count.
    ini.WriteStrings("C", {"a"}, 0, true);
    // "cbuf_002" differs only in case, so the prefix test is case-sensitive even though key lookup
    // is not.
    ini.WriteString("C", "cbuf_002", "ZZ");
    ini.WriteString("C", "other", "ZZ");
    QStringList items;
    EXPECT_TRUE(ini.ReadStrings("C", items, true));
    EXPECT_EQ(items, QStringList({"a"}));
}

// The lines a text holds that the reader cannot use are found (the first one is named), and
// once they are dropped the text written reads back whole.
TEST(IniDocumentUnusedLines, FoundNamedAndDroppedForTheNextText)
{
    // Line is 1-based within the text, and 0 when every line is used. After DropUnusedText, the
    // text it writes must parse with no unused line and write back unchanged.
    const struct {
        const char *name;
        QString text;
        int line;
        TIniLineFault fault;
    } cases[] = {
        {"all used", "; note\r\n[MAIN]\r\nOutDir=/m\r\n\r\n[B]\r\nplain line\r\n", 0,
         TIniLineFault::None},
        {"a first header without ]", "[MAIN\r\nOutDir=/m\r\n", 1, TIniLineFault::OpenHeader},
        {"a later header without ]", "[A]\r\nx=1\r\n[MAIN\r\nOutDir=/m\r\n", 3,
         TIniLineFault::OpenHeader},
        {"a key before every section", "OutDir=/m\r\n[MAIN]\r\n", 1,
         TIniLineFault::OutsideSection},
        {"bytes that were not UTF-8", "[MAIN]\r\nOutDir=/caf\uFFFD\r\n", 2,
         TIniLineFault::NotText},
        {"a control character", "[MAIN]\r\nx=1\r\nOutDir=/m\x01\r\n", 3, TIniLineFault::NotText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TIniDocument doc;
        doc.SetText(c.text);
        EXPECT_EQ(doc.FirstUnusedLine().Line, c.line);
        EXPECT_EQ(doc.FirstUnusedLine().Fault, c.fault);
        doc.DropUnusedText();
        TIniDocument again;
        again.SetText(doc.Text());
        EXPECT_EQ(again.FirstUnusedLine().Line, 0) << doc.Text().toStdString();
        EXPECT_EQ(again.Text(), doc.Text());
    }
}

// A line that is not text, cleaned for the new file, must not become or remove a section header
// there: every key reads back from the section it was read in, nowhere else.
TEST(IniDocumentUnusedLines, EveryKeyReadsBackFromTheSectionItWasReadIn)
{
    // Each bad line sits between Top and Width in MAIN, and several look like an AUDIO header.
    // Whatever is dropped or cleaned, the result must hold exactly MAIN and AUDIO, and every key
    // must read as it did in the original document.
    const char *const badLines[] = {
        "\x7f[AUDIO]",   "[AUDIO]\x7f",   "\x01 [AUDIO]",   "\x7f[AUDIO]=x", "[AU\x01" "DIO]",
        "\x01;[AUDIO]",  "x\x01=[y]",     "\x01=1",         "[\x01MAIN]",    "Top\x01=9",
        "\xef\xbf\xbd[AUDIO]", "plain line\x01",
    };
    for (const char *bad : badLines) {
        SCOPED_TRACE(QString::fromUtf8(bad).toStdString());
        TIniDocument doc;
        doc.SetText("[MAIN]\r\nTop=1\r\n" + QString::fromUtf8(bad) +
                    "\r\nWidth=2\r\n[AUDIO]\r\nBitrate=3\r\n");
        EXPECT_NE(doc.FirstUnusedLine().Line, 0);
        // The cleaning is done on a copy, so doc keeps the original readings to compare against.
        TIniDocument dropped = doc;
        dropped.DropUnusedText();
        TIniDocument again;
        again.SetText(dropped.Text());
        EXPECT_EQ(again.FirstUnusedLine().Line, 0) << dropped.Text().toStdString();
        EXPECT_EQ(again.ReadSections(), QStringList({"MAIN", "AUDIO"}))
            << dropped.Text().toStdString();
        for (const char *section : {"MAIN", "AUDIO"})
            for (const char *key : {"Top", "Width", "Bitrate"})
                EXPECT_EQ(again.ReadString(section, key, "-"), doc.ReadString(section, key, "-"))
                    << section << "." << key << "\n"
                    << dropped.Text().toStdString();
    }
}

// A header behind a byte-order mark (two files joined) or a control character is the header it
// shows: the keys below it are read in it, not in the section before, and written there.
TEST(IniDocumentUnusedLines, AHeaderBehindAMarkOrControlIsAHeader)
{
    const struct {
        QString line, section;
        TIniLineFault fault;
    } cases[] = {
        {"\uFEFF[FileInfo]", "FileInfo", TIniLineFault::None},
        {"\x7f[PROGRESS]", "PROGRESS", TIniLineFault::NotText},
        {"\x01 [PROGRESS]", "PROGRESS", TIniLineFault::NotText},
        {"\uFEFF\x7f[MetaData]", "MetaData", TIniLineFault::NotText},
        {"\x7f[AUDIO]=]", "AUDIO]=", TIniLineFault::NotText}, // as "[AUDIO]=]" is read
    };
    // In each case the header stays a header, Width is read in it rather than in MAIN, and the
    // written text holds the bare header line on a line of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TIniDocument doc;
        doc.SetText("[MAIN]\r\nTop=1\r\n" + c.line + "\r\nWidth=2\r\n");
        EXPECT_EQ(doc.FirstUnusedLine().Fault, c.fault);
        doc.DropUnusedText();
        TIniDocument again;
        again.SetText(doc.Text());
        EXPECT_EQ(again.ReadSections(), QStringList({"MAIN", c.section}))
            << doc.Text().toStdString();
        EXPECT_EQ(again.ReadString(c.section, "Width", "-"), "2");
        EXPECT_EQ(again.ReadString("MAIN", "Width", "-"), "-");
        EXPECT_EQ(again.ReadString("MAIN", "Top", "-"), "1");
        EXPECT_TRUE(doc.Text().contains("\r\n[" + c.section + "]\r\n")) << doc.Text().toStdString();
    }
}

// A section's lines become entries only when it is first used. Whatever is used first, and
// whatever the document went through before, it reads and writes as though read at once.
TEST(IniDocumentLateSections, ReadAndWrittenAsThoughReadAtOnce)
{
    // big holds twelve keys with spaces around "=", which the written form drops.
    QString big, bigWritten;
    for (int i = 0; i < 12; ++i) {
        big += QString("key%1 = %1\n").arg(i);
        bigWritten += QString("key%1=%1\r\n").arg(i);
    }
    // The text mixes CR LF, lone CR and LF line ends. It also holds a comment, a duplicate key3,
    // an unclosed "[open" header, a second header "a" for A, and a last line with no line end.
    const QString text = "[A]\r\nk=1\r\n; c\r\n[B]\rx=1\rX=2\r[big]\n" + big +
                         "key3=dup\n[open\n\n[a]\nk=2\nlate=3\n[C]\nlast=no line end";
    // Writing merges "a" into A, drops the comment and the blank line, keeps the "[open" line and
    // ends every line with CR LF.
    const QString written = "[A]\r\nk=1\r\nk=2\r\nlate=3\r\n[B]\r\nx=1\r\nX=2\r\n[big]\r\n" +
                            bigWritten + "key3=dup\r\n[open\r\n[C]\r\nlast=no line end\r\n";
    const auto check = [](const TIniDocument &doc, const char *what) {
        EXPECT_EQ(doc.ReadString("a", "K", "-"), "1") << what;
        EXPECT_EQ(doc.ReadSection("A"), QStringList({"k", "k", "late"})) << what;
        EXPECT_EQ(doc.ReadString("b", "x", "-"), "1") << what;
        // "KEY3" finds the first key3, whose value is 3, not the later "dup".
        EXPECT_EQ(doc.ReadString("big", "KEY3", "-"), "3") << what;
        EXPECT_EQ(doc.ReadString("big", "key11", "-"), "11") << what;
        EXPECT_EQ(doc.ReadString("c", "last", "-"), "no line end") << what;
    };

    TIniDocument untouched;
    untouched.SetText(text);
    EXPECT_EQ(untouched.Text(), written);
    check(untouched, "after writing");

    TIniDocument copied;
    copied.SetText(text);
    // copy is taken before any section has been parsed, and the write to the original must not
    // show in it.
    TIniDocument copy = copied;
    copied.WriteString("big", "key3", "changed");
    check(copy, "a copy made before any read");
    EXPECT_EQ(copied.ReadString("big", "key3", "-"), "changed");

    TIniDocument cased;
    cased.SetText(text);
    // A case change made before the first read must still give the late-parsed sections the right
    // lookups, in both directions.
    cased.SetCaseSensitive(true);
    EXPECT_EQ(cased.ReadString("big", "KEY3", "-"), "-");
    EXPECT_EQ(cased.ReadString("big", "key3", "-"), "3");
    cased.SetCaseSensitive(false);
    check(cased, "after a case change");

    TIniDocument erased;
    erased.SetText(text);
    erased.EraseSection("B");
    EXPECT_EQ(erased.ReadSections(), QStringList({"A", "big", "C"}));
    EXPECT_EQ(erased.ReadString("big", "key3", "-"), "3");

    TIniDocument dropped;
    dropped.SetText(text);
    dropped.DropUnusedText();
    EXPECT_FALSE(dropped.Text().contains("[open"));
    check(dropped, "after dropping unused text");

    // A second SetText replaces everything, including sections that were never parsed.
    TIniDocument replaced;
    replaced.SetText(text);
    replaced.SetText("[A]\nk=9\n");
    EXPECT_EQ(replaced.ReadString("A", "k", "-"), "9");
    EXPECT_FALSE(replaced.SectionExists("big"));
}
