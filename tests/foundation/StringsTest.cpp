/*
 * Tests the string helpers in Strings.h, StringsExt.h and TStr.h against expected results. Most
 * tests walk a table of input and output pairs and stream the input into the failure message, so a
 * failing row names itself. Positions from these helpers are one-based, and 0 means "not found".
 * Tests that depend on the locale switch it through StringsLocale, which puts the old default back
 * when it goes out of scope.
 */
#include <gtest/gtest.h>

#include "foundation/Strings.h"
#include "foundation/StringsExt.h"
#include "foundation/TStr.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>

using namespace kelvara;

namespace
{

// Switches the user's locale for one test and puts the old one back.
struct StringsLocale {
    // Members are initialised before the constructor body runs, so this captures the default
    // locale before setDefault replaces it.
    QLocale saved;
    explicit StringsLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~StringsLocale() { QLocale::setDefault(saved); }
};

} // namespace

// Each bound is stripped at most once and only at its own end, so "[[a]]" loses one bracket per
// side and "]a[" stays unchanged.
TEST(Strings, StripBoundsRemovesEachBoundOnceAndIndependently)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"[a", "a"},      {"a]", "a"},    {"[]", ""}, {"", ""},
        {"[[a]]", "[a]"}, {"]a[", "]a["}, {"[", ""}, // the prefix takes the only character; no
                                                     // suffix is left to remove
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripBounds(c.in, "[", "]"), c.out) << c.in.toStdString();
    EXPECT_EQ(StripBounds("<<x>>", "<<", ">>"), "x");
    EXPECT_EQ(StripBounds("x", "", ""), "x");
}

TEST(Strings, SplitStrToArrayKeepsEmptyInnerPiecesAndDropsAnEmptyRest)
{
    struct Case {
        QString in;
        QStringList out;
    };
    const Case cases[] = {
        {"a,,b,", {"a", "", "b"}},   {",", {""}},       {"", {}}, {"a", {"a"}},
        {" a , b ", {" a ", " b "}}, {",a", {"", "a"}},
    };
    for (const auto &c : cases) {
        // The list starts non-empty, so the expectation shows that SplitStrToArray replaces the
        // list's contents rather than appending to them.
        QStringList parts{"stale"};
        SplitStrToArray(c.in, parts, ",");
        EXPECT_EQ(parts, c.out) << c.in.toStdString();
    }
    QStringList parts;
    // The separator may be several characters long, and the empty piece after the final "::" is
    // dropped.
    SplitStrToArray("a::b::", parts, "::");
    EXPECT_EQ(parts, QStringList({"a", "b"}));
    // With an empty separator the whole input comes back as a single piece.
    SplitStrToArray("a,b", parts, "");
    EXPECT_EQ(parts, QStringList({"a,b"}));
}

TEST(Strings, SplitAndTrimAppendsTrimmedPieces)
{
    // Unlike SplitStrToArray, this keeps what the list already holds and appends to it.
    QStringList list{"kept"};
    SplitAndTrim(" a , ,b ", &list, ",");
    EXPECT_EQ(list, QStringList({"kept", "a", "", "b"}));

    list.clear();
    // The last piece trims to empty and is dropped, but an empty inner piece such as " , " is
    // kept.
    SplitAndTrim("a,  ", &list, ",");
    EXPECT_EQ(list, QStringList({"a"}));
    SplitAndTrim("\tx\t;y", &list, ";");
    EXPECT_EQ(list, QStringList({"a", "x", "y"}));

    SplitAndTrim("a,b", nullptr, ","); // no list: nothing happens, nothing crashes
}

TEST(Strings, DigitAndCharacterPositionsAreOneBased)
{
    EXPECT_EQ(FirstNonDigitPos("2021a"), 5);
    EXPECT_EQ(FirstNonDigitPos("123"), 0);
    EXPECT_EQ(FirstNonDigitPos(""), 0);
    EXPECT_EQ(FirstNonDigitPos("x1"), 1);
    // U+0663 is a digit only outside ASCII; the test expects it to count as a non-digit, so the
    // result is 2.
    EXPECT_EQ(FirstNonDigitPos(QString::fromUtf16(u"1\u0663")),
              2); // Arabic-Indic digit is no digit
    EXPECT_TRUE(CharIsDigit(u'0'));
    EXPECT_FALSE(CharIsDigit(u'a'));
    EXPECT_EQ(CharCount(u'a', "banana"), 3);
    EXPECT_EQ(CharCount(u'z', ""), 0);
    EXPECT_EQ(LastCharPos("a/b/c", u'/'), 4);
    EXPECT_EQ(LastCharPos("abc", u'/'), 0);
}

TEST(Strings, PaddingNeverCutsAndTStrForwards)
{
    EXPECT_EQ(PadLeft("abcde", 3, u'0'), "abcde");
    EXPECT_EQ(PadLeft("7", 3, u'0'), "007");
    EXPECT_EQ(PadRight("ab", 4, u'.'), "ab..");
    EXPECT_EQ(PadRight("abcde", 3, u'.'), "abcde");
    // A negative width leaves the string as it is, just as a width shorter than the string does.
    EXPECT_EQ(PadLeft("x", -1, u'0'), "x");
    EXPECT_EQ(TStr::PadLeft("5", 2, u' '), " 5");
    EXPECT_EQ(TStr::PadRight("5", 2, u'-'), "5-");
    EXPECT_EQ(TStr::RemoveAll("aXbxc", "x", true), "abc");
}

TEST(Strings, ReplaceAndRemove)
{
    EXPECT_EQ(ReplaceFirst("a-b-c", "-", "+", false), "a+b-c");
    // With true the match ignores case, so the "X" at index 1 is replaced first; with false the
    // first match is the final "x".
    EXPECT_EQ(ReplaceFirst("aXbx", "x", "_", true), "a_bx");
    EXPECT_EQ(ReplaceFirst("aXbx", "x", "_", false), "aXb_");
    // Matches are taken left to right without overlap: "aa|aa" becomes "bb".
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b", false), "bb"); // left to right, no overlap
    EXPECT_EQ(ReplaceAll("aAa", "a", "", true), "");
    EXPECT_EQ(ReplaceAll("abc", "", "x", false), "abc"); // an empty pattern matches nothing
    EXPECT_EQ(ReplaceFirst("abc", "", "x", false), "abc");
    EXPECT_EQ(RemoveAll("One one ONE", "one", true), "  ");
    EXPECT_EQ(RemoveAll("One one ONE", "one", false), "One  ONE");
    EXPECT_EQ(RemoveAll("abc", "", true), "abc");
    EXPECT_EQ(RemoveSpaces(" a b\tc "), "ab\tc"); // only the space is a blank
    EXPECT_EQ(UpperTrim("\t abc\x01 "), "ABC");
    // The no-break space at the start is kept, while the tab, space and control character in the
    // line above are trimmed.
    EXPECT_EQ(UpperTrim(QString::fromUtf16(u"\u00a0x")), QString::fromUtf16(u"\u00a0X"));
    EXPECT_EQ(SurroundStr("x", u'[', u']'), "[x]");
    EXPECT_EQ(RemoveTrailingChar("a//", u'/'), "a/");
    EXPECT_EQ(RemoveTrailingChar("", u'/'), "");
}

TEST(Strings, GetFileExtensionLooksOnlyAtTheNamePart)
{
    struct Case {
        QString name;
        QString withDot, withoutDot;
    };
    // The extension comes only from the last path component, so the dot in "dir.d" is ignored.
    // "name." yields "." with the dot and "" without it.
    const Case cases[] = {
        {"/m/a.tar.gz", ".gz", "gz"}, // only the last dot counts
        {"/m/readme", "", ""},        {"/m/dir.d/readme", "", ""}, {"name.", ".", ""}, {"", "", ""},
        {"a.MP3", ".MP3", "MP3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetFileExtension(c.name, false), c.withDot) << c.name.toStdString();
        EXPECT_EQ(GetFileExtension(c.name, true), c.withoutDot) << c.name.toStdString();
    }
}

TEST(Strings, SanitizeFileNameReplacesEveryReservedCharacter)
{
    // The double quote becomes a single quote instead of the replacement text; every other
    // reserved character becomes "_".
    EXPECT_EQ(SanitizeFileName(R"(a"b?c*d:e/f\g<h>i|j)", "_", true), "a'b_c_d_e_f_g_h_i_j");
    // With the last argument false, the double quotes stay as they are.
    EXPECT_EQ(SanitizeFileName(R"("x")", "_", false), R"("x")");
    EXPECT_EQ(SanitizeFileName("a:b", "--", true), "a--b");
    EXPECT_EQ(SanitizeFileName("", "_", true), "");
}

// A trailing "." goes only as a "/." component (Linux names may end in "."), and the root
// keeps its "/".
TEST(Strings, PathDelimiterHelpersKeepTheRootAndDottedNames)
{
    struct Case {
        QString in, out;
    };
    // Only one trailing delimiter is removed, so "a//" becomes "a/", and "a/./" becomes "a/."
    // without a second pass. "/." keeps the root's "/".
    const Case dotAndDelimiter[] = {
        {"/a/b/.", "/a/b"}, {"/a/b/", "/a/b"},  {"/a/b", "/a/b"}, {"/.", "/"},
        {"/", "/"},         {"name.", "name."}, {"a/..", "a/.."}, {"a/b./", "a/b."},
        {".", "."},         {"", ""},           {"a//", "a/"},    {"a/./", "a/."},
    };
    for (const auto &c : dotAndDelimiter)
        EXPECT_EQ(ExcludeTrailingDotAndDelimiter(c.in), c.out) << c.in.toStdString();

    const Case exclude[] = {{"/a/", "/a"}, {"/", "/"}, {"a", "a"}, {"", ""}, {"a.", "a."}};
    for (const auto &c : exclude)
        EXPECT_EQ(ExcludeTrailingPathDelimiter(c.in), c.out) << c.in.toStdString();

    const Case include[] = {{"/a", "/a/"}, {"/a/", "/a/"}, {"/", "/"}, {"", ""}, {"a.", "a./"}};
    for (const auto &c : include)
        EXPECT_EQ(IncludeTrailingPathDelimiter(c.in), c.out) << c.in.toStdString();
}

TEST(Strings, FileSizeToStrPicksTheUnitBeforeRounding)
{
    struct Case {
        qint64 size;
        QString text;
    };
    // The unit is chosen from the raw size: 1048575 is below 1 MB, so it stays in KB even though
    // 1023.999 rounds to 1024.00. GB is the largest unit, so 2^40 becomes 1024.00 GB. The qint64
    // minimum is -2^63 / 2^30 = -8589934592 GB, and the maximum of 2^63-1 rounds up to the same
    // magnitude.
    const Case cases[] = {
        {0, " 0 bytes"},
        {5, " 5 bytes"},
        {-5, "- 5 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {-1048576, "-1.00 MB"},
        {1073741824, "1.00 GB"},
        {1099511627776, "1024.00 GB"}, // no larger unit
        // Exact ties of the hundredths round half to even.
        {1152, "1.12 KB"},                              // 1.125 KB
        {1024 + 384, "1.38 KB"},                        // 1.375 KB
        {1024 * 1024 + 5 * 1024 * 1024 / 8, "1.62 MB"}, // 1.625 MB
        {std::numeric_limits<qint64>::min(), "-8589934592.00 GB"},
        {std::numeric_limits<qint64>::max(), "8589934592.00 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeToStr(c.size, " bytes"), c.text) << c.size;

    // Under the German locale the separator is still ".", so FileSizeToStr does not follow the
    // user locale.
    StringsLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FileSizeToStr(1536, " bytes"), "1.50 KB"); // "." whatever the locale
}

TEST(Strings, DigitGroupingInThrees)
{
    struct Case {
        qint64 value;
        QChar separator;
        QString text;
    };
    // The qint64 minimum has no positive counterpart, so this row checks that grouping handles it
    // without negation overflow.
    const Case cases[] = {
        {1234567, u' ', "1 234 567"},
        {123456, u' ', "123 456"},
        {999, u' ', "999"},
        {0, u' ', "0"},
        {1000, u' ', "1 000"},
        {123456, u',', "123,456"}, // no separator in front of the first digit
        {-1234, u' ', "-1 234"},
        {-123456, u'.', "-123.456"},
        {std::numeric_limits<qint64>::min(), u' ', "-9 223 372 036 854 775 808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Int64ToStrSep(c.value, c.separator), c.text) << c.value;
    EXPECT_EQ(IntToStrSep(1234567, u' '), "1 234 567");
    EXPECT_EQ(IntToStrSep(std::numeric_limits<qint32>::min(), u' '), "-2 147 483 648");
}

TEST(Strings, RandomHexStrShape)
{
    EXPECT_EQ(RandomHexStr(0, "-", false), "");
    EXPECT_EQ(RandomHexStr(-3, "-", false), "");
    // The count is in bytes of two hex digits each, so 4 gives 8 characters; true in the line
    // below selects lowercase and puts the separator between bytes.
    const QString upper = RandomHexStr(4, "", false);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(upper).hasMatch()) << upper.toStdString();
    const QString lower = RandomHexStr(3, ":", true);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{2}:[0-9a-f]{2}:[0-9a-f]{2}$").match(lower).hasMatch())
        << lower.toStdString();
}

TEST(Strings, DecimalSeparatorFollowsTheUserLocale)
{
    {
        // The inner block destroys the German guard, restoring the original locale, before the
        // English guard is created and records that locale as the one to restore.
        StringsLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(DecimalSeparatorChar(), u',');
    }
    StringsLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DecimalSeparatorChar(), u'.');
}
