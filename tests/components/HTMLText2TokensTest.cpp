/*
 * Checks the markup reader that turns tagged text into a token list, the colour-parameter parser,
 * the markup escaper, link-text lookup and the bounded style stack. Two helpers print a token list
 * as one compact string, so each table case compares a single line against what ReadTokens
 * returns. Each test builds its own input and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "components/HTMLText2Tokens.h"

#include <QStringList>

using namespace kelvara;

namespace
{

// Kinds whose Value holds a colour; CompactToken prints an opening tag of these kinds as six
// upper-case hex digits instead of a decimal.
bool IsColorKind(TTokenKind k)
{
    return k == ttFontColor || k == ttBackColor || k == ttLineColor || k == ttBodyBackgroundColor ||
           k == ttLine;
}

// One token as "T(a)", "_", "X", "/B", "FS=12", "FC=$0000FF", "A(target)".
QString CompactToken(const TToken &t)
{
    // Indexed by TToken::Kind, so the entries must stay in the order of the TTokenKind values.
    static const char *const names[] = {
        "X", "B", "I", "U",  "S",  "FN", "FS", "FC", "BC", "T",   "TF",  "_",   "BR",  "T",   "A",
        "L", "C", "R", "HR", "H1", "H2", "H3", "LC", "LI", "LI2", "IMG", "BBC", "SUB", "SUP", "LN"};
    if (t.Kind == ttText)
        return QStringLiteral("T(%1)").arg(t.Text);
    // A space token prints as "_" only when its text is a single blank and as "_?" otherwise, so a
    // wrong space text shows up in the compact string.
    if (t.Kind == ttSpace)
        return t.Text == QLatin1String(" ") ? QStringLiteral("_") : QStringLiteral("_?");
    QString s = (t.TagClose ? QStringLiteral("/") : QString()) + QLatin1String(names[t.Kind]);
    if (!t.Text.isEmpty())
        s += QStringLiteral("(%1)").arg(t.Text);
    // An opening colour tag prints its Value in hex even when it is zero, as "LN=$000000"; every
    // other token, closing colour tags included, prints a decimal Value only when it is non-zero,
    // as "FS=12".
    if (IsColorKind(t.Kind) && !t.TagClose)
        s += QStringLiteral("=$%1").arg(quint32(t.Value), 6, 16, QChar(u'0')).toUpper();
    else if (t.Value != 0)
        s += QStringLiteral("=%1").arg(t.Value);
    return s;
}

// Joins the compact forms with single blanks; an empty list gives an empty string, which the first
// table case expects.
QString CompactToken(const TListToken &list)
{
    QStringList parts;
    for (const TToken &t : list)
        parts << CompactToken(t);
    return parts.join(u' ');
}

} // namespace

// Each case pairs raw markup with its expected compact tokens, and the input is streamed on
// failure so the failing row is named. Inputs such as "<zz>" or "<" expect X, the name printed for
// kind zero.
TEST(HTMLText2Tokens, ReadTokensTable)
{
    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"", ""},
        {"a<b", "T(a) X T(b)"},
        {"a>b", "T(a) X T(b)"},
        {"<<b>c", "X T(c)"}, // the tag text "<b" is no tag
        {"<FS:0><FS:x><T:-5></T><TF><BR/>", "X X X X X X"},
        {"<FS:12>", "FS=12"},
        {"</B:x><B:>", "X X"},
        {"<b>x</B>", "B T(x) /B"},
        {"<A:><A></A>", "X A /A"},
        {"<H1:anything></H1>", "H1 /H1"},
        {"<LC></LC></BBC><LC:clRed>", "X X X LC=$0000FF"},
        {"<LN></LN><LN:>", "LN=$000000 /LN LN=$000000"},
        {"<LN:clNone>", "X"},
        {"a&amp;lt;b &LT;", "T(a&lt;b) _ T(&LT;)"},
        {"&amp;amp;", "T(&amp;)"},
        {"&copy;&bull;&SmallCircle;", "T(\u00A9\u2022\u2218)"},
        {"a  b", "T(a) _ _ T(b)"},
        {"C:\\dir/file", "T(C:) T(\\) T(dir) T(/) T(file)"},
        {"a\r\nb", "T(a) BR T(b)"},
        {"a\nb\rc\td", "T(a\nb\rc\td)"},
        {"<a:https://x.example/p:q>", "A(https://x.example/p:q)"},
        {"<fn:Courier New><FN:>", "FN(Courier New) X"},
        {"<FC:#f00><BC:rgb(0,0,255)></FC></BC>", "FC=$0000FF BC=$FF0000 /FC /BC"},
        {"<HR><HR:-10></HR><HR:x>", "HR HR=-10 /HR HR"},
        {"<T:2147483647><TF:20><T:99999999999>", "T=2147483647 TF=20 X"},
        {"<LI><LI:*></LI><LI2:>", "LI LI(*) /LI LI2"},
        {"<IMG:3><IMG:><IMG>", "IMG(3) X IMG"},
        {"<BBC:255></BBC>", "BBC=$0000FF X"},
        {"<SUB:x></SUB><SUP></SUP>", "SUB /SUB SUP /SUP"},
        {"<L><C><R:x></R>", "L C X /R"},
        {"<", "X"},
        {"<zz>", "X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompactToken(ReadTokens(QString::fromUtf8(c.text))).toStdString(), c.tokens)
            << c.text;
}

// Colours keep red in the lowest byte, so "#FF0000", "#f00" and "rgb(255,0,0)" all read as
// 0x0000FF. Text that fits no accepted form, including a blank after a comma inside rgb(), gives
// clNone.
TEST(HTMLText2Tokens, ParamToColorTable)
{
    const struct {
        const char *text;
        TColor color;
    } cases[] = {
        {"#FF0000", 0x0000FF},
        {"#f00", 0x0000FF},
        {"rgb(255,0,0)", 0x0000FF},
        {"255 0 0", 0x0000FF},
        {"#12345", clNone},
        {"rgb(255, 0, 0)", clNone},
        {"128", 0x000080}, // a colour value, not a gray
        {"rgb(128)", 0x808080},
        {"clNone", clNone},
        {"#123456", 0x563412},
        {"clBtnFace", clBtnFace},
        {"CLRED", 0x0000FF},
        {"$0000FF", 0x0000FF},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"$100000000", clNone},
        {"255", 0x0000FF},
        {"-16777201", clBtnFace},
        {"10 20 30", RGBToColor(10, 20, 30)},
        {"#-10000", clNone},
        {"#GG0000", clNone},
        {"rgb(1,2)", clNone},
        {"", clNone},
        {"red", clNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParamToColor(QString::fromUtf8(c.text)), c.color) << c.text;
}

// Escaping and then reading must round-trip: every token is plain text or a space, and joining
// their Text rebuilds the input exactly, markup characters and runs of blanks included.
TEST(HTMLText2Tokens, EscapedTextReadsBackAsWords)
{
    const char *texts[] = {"a<b>c", "x & y",          "1/2 \\ 3", "&amp;", "&lt;tag&gt;",
                           "<A:x>", "  two  blanks ", "<BR>a&b<", "a>b>>c"};
    for (const char *text : texts) {
        const QString s = QString::fromUtf8(text);
        const TListToken tokens = ReadTokens(EscapeMarkupText(s));
        QString back;
        for (const TToken &t : tokens) {
            EXPECT_TRUE(t.Kind == ttText || t.Kind == ttSpace) << text;
            back += t.Text;
        }
        EXPECT_EQ(back, s);
    }
}

TEST(HTMLText2Tokens, LinkTextStopsAtTheLinkAndDropsTags)
{
    const TListToken tokens = ReadTokens(QStringLiteral("x<A:u>one <B>two</B></A> <A>y</A>"));
    // Indices used below: 1 is A(u), 7 is the /A closing it, 9 is the second A and 11 is its /A.
    ASSERT_EQ(CompactToken(tokens),
              QStringLiteral("T(x) A(u) T(one) _ B T(two) /B /A _ A T(y) /A"));
    // Walks back from the closing /A to its opening A, joining the text and space tokens and
    // skipping the B and /B between them.
    EXPECT_EQ(tokens.GetLinkText(7), QStringLiteral("one two"));
    EXPECT_EQ(tokens.GetLinkText(11), QStringLiteral("y"));
    EXPECT_EQ(tokens.GetLinkText(1), QStringLiteral("x")); // the list's start
    EXPECT_EQ(tokens.GetLinkText(100), QString());         // past the end: back from the last
}

TEST(HTMLText2Tokens, StacksKeepTheirBottom)
{
    // The constructor's 10 is the stack's bottom. A close on a stack that holds only the bottom
    // leaves it in place, and four closes after two opens pop back to that single entry.
    TListStack<int> sizes(10);
    const TToken open{ttFontSize, false, {}, 12};
    const TToken close{ttFontSize, true, {}, 0};
    sizes.AddOrDel(close, 0);
    EXPECT_EQ(sizes.Top(), 10);
    sizes.AddOrDel(open, 12);
    sizes.AddOrDel(open, 14);
    EXPECT_EQ(sizes.Top(), 14);
    for (int i = 0; i < 4; ++i)
        sizes.AddOrDel(close, 0);
    EXPECT_EQ(sizes.Top(), 10);
    EXPECT_EQ(sizes.Count(), 1u);
}
