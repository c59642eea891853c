/*
 * Lays out markup text as a flat list of positioned words. Run reads the tokens, walks them once
 * in ProcessTokens with a running pen position and stacks of font attributes, wrapping lines as
 * they fill, and then shifts right- and centre-aligned runs in AlignGroups. Each word records the
 * group open when it was added, and LGroupBound holds each group's right limit. AlignGroups
 * depends on both, so it must run after ProcessTokens. Words, Links, CalcWidth, CalcHeight and
 * Lines are the results.
 */
#include "components/HTMLText2Layout.h"

#include <algorithm>
#include <limits>

namespace kelvara
{

namespace
{

// Positions are worked out in 64 bits, since tab positions and line ends come straight from
// the text, and clamped into 32 bits where they are stored.
int Store(qint64 v)
{
    // For example, 3,000,000,000 is stored as 2,147,483,647.
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ClampPoints(qint64 size)
{
    // Sizes of 0 or below become 1 point.
    return int(std::clamp<qint64>(size, 1, MaxFontPoints));
}

// Subscript reduction r(S) and offset b(S).
int SubReduction(int s)
{
    // For example, 10 points loses 2, and anything from 30 up loses 9. Callers pass clamped sizes,
    // so s is at least 1.
    if (s >= 1 && s <= 8)
        return 1;
    if (s >= 9 && s <= 11)
        return 2;
    if (s >= 12 && s <= 14)
        return 3;
    if (s >= 15 && s <= 18)
        return 4;
    if (s >= 19 && s <= 22)
        return 5;
    if (s >= 23 && s <= 29)
        return 7;
    return 9;
}

int SubOffset(int s)
{
    // For example, 5 gives -2, 12 gives 1, and 10, not listed, gives 0.
    switch (s) {
    case 9:
    case 13:
    case 14:
    case 20:
        return -1;
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
        return 1;
    case 21:
    case 22:
        return -3;
    default:
        return s >= 1 && s <= 8 ? -2 : 0;
    }
}

// Superscript reduction r'(S) and adjustment a(S).
int SupReduction(int s)
{
    // Past 17 the halving rule applies, for example 20 gives 20/2-4 = 6 and 18 gives 5; 1 to 8
    // give 1.
    switch (s) {
    case 9:
        return 2;
    case 10:
    case 11:
        return 3;
    case 12:
    case 13:
        return 4;
    case 14:
    case 15:
        return 5;
    case 16:
    case 17:
        return 6;
    default:
        return s >= 1 && s <= 8 ? 1 : s / 2 - 4;
    }
}

int SupAdjustment(int s)
{
    // For example, 12 gives 1-6 = -5 and 20 gives -9.
    if (s >= 1 && s <= 8)
        return -2;
    if (s == 9)
        return -3;
    if (s == 10)
        return -5;
    return 1 - s / 2;
}

} // namespace

// All text measuring goes through Measure, so the builder works with any ITextMeasure supplied.
TBuilder::TBuilder(const TVHLayoutSettings &settings, ITextMeasure &measure)
    : Lb(settings), Measure(measure)
{
}

void TBuilder::Run()
{
    // ProcessTokens fills Words, Links and LGroupBound, which AlignGroups then reads.
    ReadTokens();
    ProcessTokens();
    AlignGroups();
}

void TBuilder::ReadTokens()
{
    // The kelvara:: qualifier picks the free tokenizer rather than this member. Its tokens are
    // appended to L.
    TListToken tokens = kelvara::ReadTokens(Lb.Text);
    L.insert(L.end(), tokens.begin(), tokens.end());
}

void TBuilder::ProcessTokens()
{
    TVHFont font = Lb.Font;
    // The working font is clamped before it seeds the size stack below, so every size that stack
    // holds is in range.
    font.Size = ClampPoints(font.Size);
    qint64 x = 0, y = 0;
    qint64 lineHeight = 0;
    qint64 widest = 0;
    int lines = 0;
    // Set by a TabF token, so that wrapped lines start again at tabPos.
    bool tabContinue = false;
    qint64 tabPos = 0;
    TColor backColor = clNone;
    Qt::AlignmentFlag align = Qt::AlignLeft;
    bool linkOpen = false;
    int linkIndex = -1;
    bool inLI = false, inLI2 = false, inSub = false, inSup = false;
    std::array<bool, 3> inHeader = {false, false, false};
    // Height of the last measured text; images take it as their height.
    int lastHeight = 0;

    // Each stack starts with the base value, and Top is the value in force as tags open and close.
    TListStack<bool> bold(font.Bold), italic(font.Italic), underline(font.Underline),
        strike(font.StrikeOut);
    TListStack<QString> name(font.Name);
    TListStack<int> size(font.Size);
    TListStack<TColor> color(font.Color), back(clNone);
    TListStack<Qt::AlignmentFlag> aligns(Qt::AlignLeft);

    // Records the height in lastHeight as a side effect.
    auto extent = [&](const QString &text) {
        const QSize sz = Measure.TextExtent(font, text);
        lastHeight = sz.height();
        return sz;
    };
    auto headerIndex = [&]() {
        for (int h = 0; h < 3; ++h)
            if (inHeader[std::size_t(h)])
                return h;
        return -1;
    };
    auto addWord = [&](qint64 left, qint64 top, qint64 right, qint64 bottom, const QString &text,
                       bool space, TColor extra, int kind) {
        TVHWord w;
        w.Rect = {Store(left), Store(top), Store(right), Store(bottom)};
        w.Text = text;
        // A word belongs to the group whose bound has not yet been pushed, so each push closes the
        // group.
        w.Group = int(LGroupBound.size());
        w.Align = align;
        w.Font = font;
        w.BColor = backColor;
        w.Link = linkOpen;
        w.LinkID = linkIndex;
        w.Space = space;
        w.ExtraColor = extra;
        w.TagID = kind;
        Words.push_back(std::move(w));
    };
    auto breakLine = [&]() {
        // An empty line takes its height from a space, for example 16 plus ExtraLineSpacing 2
        // moves y by 18.
        if (lineHeight == 0)
            lineHeight = extent(QStringLiteral(" ")).height();
        y += lineHeight + Lb.ExtraLineSpacing;
        lineHeight = 0;
        widest = std::max(widest, x);
        x = 0;
        // The second list level wins over the first, and both win over a tab position.
        if (tabContinue)
            x = tabPos;
        if (inLI)
            x = Lb.LIMargin;
        if (inLI2)
            x = Lb.LI2Margin;
        // The finished line's group aligns against the full bitmap width.
        LGroupBound.push_back(Lb.BitmapWidth);
        ++lines;
    };
    // Used when a header closes, since opening it replaced the whole font.
    auto restoreFont = [&]() {
        font.Bold = bold.Top();
        font.Italic = italic.Top();
        font.Underline = underline.Top();
        font.StrikeOut = strike.Top();
        font.Name = name.Top();
        font.Size = size.Top();
        font.Color = color.Top();
        backColor = back.Top();
        align = aligns.Top();
    };
    auto headerFont = [&](int h) {
        font = Lb.Headers[std::size_t(h)].Font;
        font.Size = ClampPoints(font.Size);
    };

    for (std::size_t i = 0; i < L.size(); ++i) {
        const TToken &t = L[i];
        switch (t.Kind) {
        case ttBold:
        case ttItalic:
        case ttUnderline:
        case ttStrike:
            (t.Kind == ttBold        ? bold
             : t.Kind == ttItalic    ? italic
             : t.Kind == ttUnderline ? underline
                                     : strike)
                .AddOrDel(t, true);
            // All four are copied, although only one stack changed.
            font.Bold = bold.Top();
            font.Italic = italic.Top();
            font.Underline = underline.Top();
            font.StrikeOut = strike.Top();
            break;
        case ttFontName:
            name.AddOrDel(t, t.Text);
            font.Name = name.Top();
            break;
        case ttFontSize:
            size.AddOrDel(t, ClampPoints(t.Value));
            font.Size = size.Top();
            break;
        case ttFontColor:
            color.AddOrDel(t, TColor(t.Value));
            font.Color = color.Top();
            break;
        case ttBackColor:
            back.AddOrDel(t, TColor(t.Value));
            backColor = back.Top();
            break;
        case ttAlignLeft:
        case ttAlignCenter:
        case ttAlignRight:
            aligns.AddOrDel(t, t.Kind == ttAlignLeft     ? Qt::AlignLeft
                               : t.Kind == ttAlignCenter ? Qt::AlignHCenter
                                                         : Qt::AlignRight);
            align = aligns.Top();
            break;
        case ttTab:
        case ttTabF:
            // The pen jumps to the tab column, and the bound pushed makes the text before it align
            // against that column.
            x = t.Value;
            tabContinue = t.Kind == ttTabF;
            tabPos = x;
            LGroupBound.push_back(t.Value);
            break;
        case ttBreak:
            // Tab and list state clear before breaking, so the next line starts at 0.
            tabContinue = false;
            inLI = false;
            inLI2 = false;
            breakLine();
            break;
        case ttLink:
            if (!t.TagClose) {
                // The link's text stays empty until the closing tag fills it.
                Links.push_back(TVHLinkData{t.Text, QString()});
                linkOpen = true;
                linkIndex = int(Links.size()) - 1;
            } else {
                if (linkIndex >= 0 && linkIndex < int(Links.size()))
                    Links[std::size_t(linkIndex)].Text = L.GetLinkText(int(i));
                linkOpen = false;
                linkIndex = -1;
            }
            break;
        case ttHorizontalLine: {
            qint64 end = t.Value;
            // 0 means full width, and a negative value counts from the right: width 300 and -20
            // give 280.
            if (t.Value == 0)
                end = Lb.BitmapWidth;
            else if (t.Value < 0)
                end = qint64(Lb.BitmapWidth) + t.Value;
            if (t.Value != 0 && Lb.InternalMargins.Enabled)
                end = end - Lb.InternalMargins.Right + Lb.InternalMargins.Left;
            const qint64 start = tabContinue ? tabPos : x;
            const int h = extent(QStringLiteral("1")).height();
            // x and y stay put; the rule still counts as a line and closes a group.
            addWord(start, y, end, y + h, QString(), false, 0, wkHorizontalLine);
            LGroupBound.push_back(Lb.BitmapWidth);
            ++lines;
            break;
        }
        case ttHeader1:
        case ttHeader2:
        case ttHeader3: {
            // Relies on the three header kinds being consecutive enum values.
            const int h = t.Kind - ttHeader1;
            if (!t.TagClose) {
                inHeader[std::size_t(h)] = true;
                const TVHHeaderLayout &header = Lb.Headers[std::size_t(h)];
                headerFont(h);
                align = header.Alignment;
                if (!header.Transparent)
                    backColor = header.BackgroundColor;
                const int height = extent(QString()).height();
                // An empty marker word that carries the header's font and colours at the pen
                // position.
                addWord(x, y, x, y + height, QString(), false, clNone, wkText);
            } else {
                inHeader[std::size_t(h)] = false;
                restoreFont();
            }
            break;
        }
        case ttLineColor: {
            const int h = extent(QStringLiteral("1")).height();
            addWord(x, y, 0, y + h, QString(), false, TColor(t.Value), wkLineColor);
            break;
        }
        case ttListItem:
        case ttListItem2: {
            const bool second = t.Kind == ttListItem2;
            // Wrapped lines return to this margin while the list flag is set.
            x = second ? Lb.LI2Margin : Lb.LIMargin;
            const QSize sz = extent(t.Text);
            addWord(x, y, x + sz.width(), y + sz.height(), t.Text, false, 0,
                    second ? wkListItem2 : wkListItem);
            (second ? inLI2 : inLI) = true;
            LGroupBound.push_back(Store(x));
            break;
        }
        case ttImage:
            addWord(x, y, 0, y + lastHeight, t.Text, false, 0, wkImage);
            break;
        case ttBodyBackgroundColor:
            addWord(x, y, 0, 0, QString(), false, TColor(t.Value), wkBodyBackground);
            break;
        case ttSubscript:
        case ttSuperscript:
            (t.Kind == ttSubscript ? inSub : inSup) = !t.TagClose;
            if (t.TagClose) {
                const int h = headerIndex();
                if (h >= 0)
                    headerFont(h);
                else
                    font.Size = size.Top();
            }
            break;
        case ttLine:
            addWord(x, y, 0, 0, QString(), false, TColor(t.Value), wkLine);
            break;
        case ttText:
        case ttSpace:
        case ttInvalid: {
            qint64 offset = 0;
            if (inSub || inSup) {
                const int h = headerIndex();
                const int s =
                    h >= 0 ? ClampPoints(Lb.Headers[std::size_t(h)].Font.Size) : font.Size;
                // The reduction compounds from token to token, but never below 1 point.
                if (inSub) {
                    // Example at 10 points outside a header: 10 becomes 8, then 7 (s is now 8),
                    // and so on down to 1. Inside a header s stays the header size.
                    font.Size =
                        ClampPoints(qint64(font.Size) - SubReduction(s) + Lb.SubFontSizeDelta);
                    // The half-height is measured at the already reduced size.
                    offset = qint64(SubOffset(s)) + Lb.SubPosYDelta +
                             extent(QStringLiteral("1")).height() / 2;
                } else {
                    font.Size =
                        ClampPoints(qint64(font.Size) - SupReduction(s) + Lb.SupFontSizeDelta);
                    offset = -(qint64(SupAdjustment(s)) + Lb.SupPosYDelta) -
                             extent(QStringLiteral("1")).height() / 2;
                }
            }
            const bool space = t.Kind == ttSpace;
            const QString text = t.Kind == ttInvalid ? QStringLiteral("<?>")
                                 : space             ? QStringLiteral(" ")
                                                     : t.Text;
            const QSize sz = extent(text);
            const qint64 width = qint64(sz.width()) + Lb.ExtraWordSpacing;
            // With AutoWidth, lines wrap only when MaxWidth is positive. Otherwise they wrap at
            // the bitmap width, for example x 90 plus width 15 against 100.
            const bool fits = Lb.AutoWidth ? !(Lb.MaxWidth > 0 && x + width > Lb.MaxWidth)
                                           : !(x + width > Lb.BitmapWidth);
            if (!fits) {
                // A trailing space is removed and the pen pulled back before the break, and a
                // space that overflows is dropped.
                if (!Words.empty() && Words.back().Space) {
                    x -= qint64(Words.back().Rect.Right) - Words.back().Rect.Left;
                    Words.pop_back();
                }
                breakLine();
                if (space)
                    break;
            }
            lineHeight = std::max<qint64>(lineHeight, sz.height());
            // The sub/superscript offset moves only the bottom edge.
            addWord(x, y, x + width, y + sz.height() + offset, text, space, clNone, wkText);
            x += width;
            break;
        }
        }
    }

    if (!Words.empty())
        breakLine();
    qint64 width = widest;
    if (Lb.InternalMargins.Enabled)
        width += qint64(Lb.InternalMargins.Left) + Lb.InternalMargins.Right;
    CalcWidth = Store(width);
    CalcHeight = Store(y);
    Lines = lines;
}

void TBuilder::AlignGroups()
{
    // Walks runs of consecutive words with equal Group. For example, a bound of 200, a first Left
    // of 0 and widths 50 and 30 give used 80 and shift 120, so right-aligned words move 120 and
    // centred ones 60.
    std::size_t first = 0;
    while (first < Words.size()) {
        const int group = Words[first].Group;
        std::size_t last = first;
        qint64 used = Words[first].Rect.Left;
        while (last < Words.size() && Words[last].Group == group) {
            const TRect &r = Words[last].Rect;
            used += qint64(r.Right) - r.Left;
            ++last;
        }
        // Words whose group has no bound are left where they are.
        if (group >= 0 && std::size_t(group) < LGroupBound.size()) {
            const qint64 shift = LGroupBound[std::size_t(group)] - used;
            for (std::size_t i = first; i < last; ++i) {
                TVHWord &w = Words[i];
                const qint64 by = w.Align == Qt::AlignRight     ? shift
                                  : w.Align == Qt::AlignHCenter ? shift / 2
                                                                : 0;
                if (by != 0) {
                    w.Rect.Left = Store(w.Rect.Left + by);
                    w.Rect.Right = Store(w.Rect.Right + by);
                }
            }
        }
        first = last;
    }
}

} // namespace kelvara
