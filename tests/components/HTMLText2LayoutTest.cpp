#include <gtest/gtest.h>

#include "components/HTMLText2Layout.h"

#include <QStringList>

#include <functional>
#include <limits>

using namespace kelvara;

namespace
{

// Every character is Size / 2 pixels wide (one more when bold); every text Size + 2 high.
class FixedMetrics : public ITextMeasure
{
  public:
    // Two examples of the rule: 10 pt gives 5 pixels a character and 12 high, and 15 pt bold gives
    // 8 a character and 17 high.
    QSize TextExtent(const TVHFont &font, const QString &text) override
    {
        return QSize(int(text.size()) * (font.Size / 2 + (font.Bold ? 1 : 0)), font.Size + 2);
    }
};

TVHLayoutSettings BaseSettings()
{
    TVHLayoutSettings s;
    s.Font.Name = QStringLiteral("Test");
    s.Font.Size = 10;
    s.BitmapWidth = 100;
    for (int h = 0; h < 3; ++h) {
        s.Headers[std::size_t(h)].Font.Name = QStringLiteral("Arial");
        s.Headers[std::size_t(h)].Font.Size = 18 - 3 * h;
        s.Headers[std::size_t(h)].Font.Bold = true;
    }
    return s;
}

// Words as "text@l,t,r,b"; a blank is "_", a size other than 10 follows the text as ":8",
// other kinds are "k<id>" with their text in parentheses.
QString Compact(const TVHWordList &words)
{
    QStringList parts;
    for (const TVHWord &w : words) {
        QString s;
        if (w.TagID != wkText)
            s = QStringLiteral("k%1").arg(w.TagID) +
                (w.Text.isEmpty() ? QString() : QStringLiteral("(%1)").arg(w.Text));
        else
            s = w.Space ? QStringLiteral("_") : w.Text;
        // The size suffix applies to blanks as well, so a shrunken blank shows as _:7.
        if (w.TagID == wkText && w.Font.Size != 10)
            s += QStringLiteral(":%1").arg(w.Font.Size);
        s += QStringLiteral("@%1,%2,%3,%4")
                 .arg(w.Rect.Left)
                 .arg(w.Rect.Top)
                 .arg(w.Rect.Right)
                 .arg(w.Rect.Bottom);
        parts << s;
    }
    return parts.join(u' ');
}

// Copies of the builder's results, so the builder can go out of scope.
struct TLayout {
    TVHWordList Words;
    TVHLinkDataList Links;
    int Lines, Width, Height;
};

TLayout Layout(const QString &text, const std::function<void(TVHLayoutSettings &)> &change = {})
{
    TVHLayoutSettings s = BaseSettings();
    s.Text = text;
    // change runs after Text is set, so it may alter any setting, the text included.
    if (change)
        change(s);
    FixedMetrics metrics;
    TBuilder b(s, metrics);
    b.Run();
    return {b.Words, b.Links, b.Lines, b.CalcWidth, b.CalcHeight};
}

} // namespace

TEST(HTMLText2Layout, WordsLinesAndSizes)
{
    // Margins of 3 and 7, enabled: with no text the width is just 3 + 7 = 10.
    const auto margins = [](TVHLayoutSettings &s) { s.InternalMargins = {3, 7, true}; };
    const auto autoWidth = [](TVHLayoutSettings &s) { s.AutoWidth = true; };
    const struct {
        const char *name;
        const char *text;
        std::function<void(TVHLayoutSettings &)> change;
        const char *words;
        int lines, width, height;
    } cases[] = {
        {"empty", "", {}, "", 0, 0, 0},
        {"empty with margins", "", margins, "", 0, 10, 0},
        {"only a break", "\r\n", [](TVHLayoutSettings &s) { s.ExtraLineSpacing = 3; }, "", 1, 0,
         15},
        {"wraps before 100, blank removed",
         "aaaa bbbb cccc dddd eeee",
         {},
         "aaaa@0,0,20,12 _@20,0,25,12 bbbb@25,0,45,12 _@45,0,50,12 cccc@50,0,70,12 "
         "_@70,0,75,12 dddd@75,0,95,12 eeee@0,12,20,24",
         2,
         95,
         24},
        {"auto width without maximum: one line", "aaaa bbbb cccc dddd eeee", autoWidth,
         "aaaa@0,0,20,12 _@20,0,25,12 bbbb@25,0,45,12 _@45,0,50,12 cccc@50,0,70,12 "
         "_@70,0,75,12 dddd@75,0,95,12 _@95,0,100,12 eeee@100,0,120,12",
         1, 120, 12},
        {"auto width wraps at the maximum", "aaaa bbbb cccc",
         [](TVHLayoutSettings &s) {
             s.AutoWidth = true;
             s.MaxWidth = 40;
         },
         "aaaa@0,0,20,12 bbbb@0,12,20,24 cccc@0,24,20,36", 3, 20, 36},
        {"TF continues wrapped lines at the tab",
         "<TF:30>aaaa bbbb cccc dddd",
         {},
         "aaaa@30,0,50,12 _@50,0,55,12 bbbb@55,0,75,12 _@75,0,80,12 cccc@80,0,100,12 "
         "dddd@30,12,50,24",
         2,
         100,
         24},
        {"T does not",
         "<T:30>aaaa bbbb cccc dddd",
         {},
         "aaaa@30,0,50,12 _@50,0,55,12 bbbb@55,0,75,12 _@75,0,80,12 cccc@80,0,100,12 "
         "dddd@0,12,20,24",
         2,
         100,
         24},
        {"list margin on wrapped lines, 0 after a break",
         "<LI>aaaa bbbb cccc dddd<BR>x",
         {},
         "k12@20,0,20,12 aaaa@20,0,40,12 _@40,0,45,12 bbbb@45,0,65,12 _@65,0,70,12 "
         "cccc@70,0,90,12 dddd@20,12,40,24 x@0,24,5,36",
         3,
         90,
         36},
        {"right before a tab and after the last",
         "<R>ab</R><T:60>cd<R>ef",
         {},
         "ab@50,0,60,12 cd@60,0,70,12 ef@90,0,100,12",
         1,
         80,
         12},
        {"centred", "<C>ab", {}, "ab@45,0,55,12", 1, 10, 12},
        {"unclosed bold, extra closings",
         "</B></B><B>a</B></B>b<B>c",
         {},
         "a@0,0,6,12 b@6,0,11,12 c@11,0,17,12",
         1,
         17,
         12},
        {"HR -10 and full", "<HR:-10></HR>", {}, "k10@0,0,90,12 k10@0,0,100,12", 3, 0, 12},
        {"HR -10 with margins 3/7", "<HR:-10><HR>", margins, "k10@0,0,86,12 k10@0,0,100,12", 3, 10,
         12},
        {"HR from the tab", "<TF:40>a<HR>", {}, "a@40,0,45,12 k10@40,0,100,12", 2, 45, 12},
        {"closing LI starts a bullet", "</LI>a", {}, "k12@20,0,20,12 a@20,0,25,12", 1, 25, 12},
        {"subscript word, blank, word",
         "<SUB>a b</SUB>d",
         {},
         "a:8@0,0,4,15 _:7@4,0,7,11 b:6@7,0,10,10 d@10,0,15,12",
         1,
         15,
         12},
        {"subscript of 12 tokens stops at 1 pt",
         "<SUB>a a a a a a ",
         {},
         "a:8@0,0,4,15 _:7@4,0,7,11 a:6@7,0,10,10 _:5@10,0,12,8 a:4@12,0,14,7 "
         "_:3@14,0,15,5 a:2@15,0,16,4 _:1@16,0,16,2 a:1@16,0,16,2 _:1@16,0,16,2 "
         "a:1@16,0,16,2 _:1@16,0,16,2",
         1,
         16,
         10},
        {"superscript", "<SUP>a</SUP>", {}, "a:7@0,0,3,10", 1, 3, 9},
        {"header font, then the body font",
         "<H1>Big</H1> x",
         {},
         ":18@0,0,0,20 Big:18@0,0,30,20 _@30,0,35,12 x@35,0,40,12",
         1,
         40,
         20},
        {"invalid token", "a<zz>", {}, "a@0,0,5,12 <?>@5,0,20,12", 1, 20, 12},
        {"word spacing", "a b", [](TVHLayoutSettings &s) { s.ExtraWordSpacing = 2; },
         "a@0,0,7,12 _@7,0,14,12 b@14,0,21,12", 1, 21, 12},
        {"word wider than the line",
         "aaaaaaaaaaaaaaaaaaaaaa",
         {},
         "aaaaaaaaaaaaaaaaaaaaaa@0,12,110,24",
         2,
         110,
         24},
        {"image, band, background and line",
         "<IMG:3>a<LC:clRed><BBC:clRed><LN><IMG:x.png>",
         {},
         "k14(3)@0,0,0,0 a@0,0,5,12 k11@5,0,0,12 k15@5,0,0,0 k20@5,0,0,0 k14(x.png)@5,0,0,12",
         1,
         5,
         12},
        {"right image", "<R><IMG:3>", {}, "k14(3)@100,0,100,0", 1, 0, 12},
        {"centred image", "<C><IMG:3>", {}, "k14(3)@50,0,50,0", 1, 0, 12},
        {"tab at the 32-bit maximum, wrapped", "<T:2147483647>a", margins, "a@0,12,5,24", 2,
         std::numeric_limits<int>::max(), 24},
        {"tab at the 32-bit maximum, auto width", "<T:2147483647>a", autoWidth,
         "a@2147483647,0,2147483647,12", 1, std::numeric_limits<int>::max(), 12},
        {"font size capped", "<FS:2147483647>a", autoWidth, "a:1000@0,0,500,1002", 1, 500, 1002},
    };
    // In the last cases, with margins a tab at the int maximum wraps the word and the width stays
    // the maximum. With auto width the word's left and right both stay at the maximum. The font
    // size is capped at 1000, so a is 500 by 1002.
    for (const auto &c : cases) {
        const TLayout l = Layout(QString::fromUtf8(c.text), c.change);
        EXPECT_EQ(Compact(l.Words).toStdString(), c.words) << c.name;
        EXPECT_EQ(l.Lines, c.lines) << c.name;
        EXPECT_EQ(l.Width, c.width) << c.name;
        EXPECT_EQ(l.Height, c.height) << c.name;
    }
}

// The link, font colour and back colour in force when a word is emitted are copied into it. TColor
// keeps red in the low byte, so clRed reads 0x0000FF and clLime 0x00FF00.
TEST(HTMLText2Layout, WordsCarryTheStateInForce)
{
    const TLayout l = Layout(QStringLiteral("<FC:clRed><BC:clLime><A:https://x.example>go "
                                            "<B>on</B></A></BC></FC> x"),
                             [](TVHLayoutSettings &s) { s.Font.Color = clWindowText; });
    ASSERT_EQ(l.Links.size(), 1u);
    EXPECT_EQ(l.Links[0].Target, QStringLiteral("https://x.example"));
    // The link text joins its words with the blank between them.
    EXPECT_EQ(l.Links[0].Text, QStringLiteral("go on"));
    ASSERT_EQ(l.Words.size(), 5u);
    // Words 0 to 2 are go, the blank and on, all inside the link and both colour tags.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(l.Words[std::size_t(i)].Link);
        EXPECT_EQ(l.Words[std::size_t(i)].LinkID, 0);
        EXPECT_EQ(l.Words[std::size_t(i)].Font.Color, 0x0000FFu);
        EXPECT_EQ(l.Words[std::size_t(i)].BColor, 0x00FF00u);
        EXPECT_EQ(l.Words[std::size_t(i)].ExtraColor, clNone);
    }
    EXPECT_TRUE(l.Words[2].Font.Bold);
    // Word 4, x, follows every closing tag, so link, font colour and back colour are back to the
    // label's own.
    EXPECT_FALSE(l.Words[4].Link);
    EXPECT_EQ(l.Words[4].LinkID, -1);
    EXPECT_EQ(l.Words[4].Font.Color, clWindowText);
    EXPECT_EQ(l.Words[4].BColor, clNone);
}

TEST(HTMLText2Layout, HeaderSettingsAndGroups)
{
    const TLayout l = Layout(QStringLiteral("<H2>Head</H2><BR>a<T:50>b"), [](TVHLayoutSettings &s) {
        s.Headers[1].Alignment = Qt::AlignRight;
        s.Headers[1].Transparent = false;
        s.Headers[1].BackgroundColor = 0x123456;
    });
    ASSERT_EQ(l.Words.size(), 4u);
    // "Head" at 15 pt bold: 8 px a character, right-aligned on the bitmap's 100.
    EXPECT_EQ(Compact({l.Words[1]}).toStdString(), "Head:15@68,0,100,17");
    // With Transparent off, Head carries Headers[1]'s background colour.
    EXPECT_EQ(l.Words[1].BColor, 0x123456u);
    // Group numbers rise across the break and again at the tab: Head 0, a 1, b 2.
    EXPECT_EQ(l.Words[1].Group, 0);
    EXPECT_EQ(l.Words[2].BColor, clNone) << "the closing tag restores the back colour";
    EXPECT_EQ(l.Words[2].Align, Qt::AlignLeft);
    EXPECT_EQ(l.Words[2].Group, 1);
    EXPECT_EQ(l.Words[3].Group, 2);
}
