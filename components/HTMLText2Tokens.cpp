/*
 * Cuts the markup label's text into tokens and reads their tag parameters. ReadTokens walks the
 * text once; it sends each "<...>" span to ReadTag, which looks up the upper-cased name in
 * TagRules and checks the parameter against the rule's TForm, and it sends each word run through
 * ReadAmpersand to replace named entities. Whatever cannot be read becomes a ttInvalid token
 * instead of an error. Colour parameters go through ParamToColor, which tries the hex, rgb and
 * name readings in turn. GetLinkText reads back over a finished list to collect a link's visible
 * text.
 */
#include "components/HTMLText2Tokens.h"

#include "foundation/Conversion.h"

#include <iterator>
#include <string_view>

namespace kelvara
{

namespace
{

// How a tag takes its parameter and whether it may close.
enum class TForm {
    Plain,         // no parameter; closes
    PlainOpenOnly, // no parameter; never closes
    NonEmptyText,  // a parameter that is not empty; closes
    PositiveSize,  // an integer above 0; closes
    Color,         // a colour; closes
    ColorOpenOnly, // a colour; never closes
    // "<A>" and "<IMG>" pass with empty text, while "<A:>" is refused.
    OptionalText,  // with or without a parameter, but not a bare ":"; closes
    PositiveTab,   // an integer above 0; never closes
    // An unreadable number does not fail; it gives 0.
    SignedNumber,  // an integer or nothing; closes
    IgnoredParam,  // any parameter ignored; closes
    AnyText,       // any parameter as text; closes
    ColorOrBlack,  // a colour, "clBlack" when none is given; closes
};

// One row of the tag table: the upper-case tag name, the token kind it yields and how its
// parameter is checked.
struct TTagRule {
    std::u16string_view Name;
    TTokenKind Kind;
    TForm Form;
};

// Searched front to back for an exact name after ASCII upper-casing, so tags are case-insensitive
// ("<fs:10>" matches "FS"), and "LI" and "LI2" do not clash.
constexpr TTagRule TagRules[] = {
    {u"BR", ttBreak, TForm::PlainOpenOnly},
    {u"B", ttBold, TForm::Plain},
    {u"I", ttItalic, TForm::Plain},
    {u"U", ttUnderline, TForm::Plain},
    {u"S", ttStrike, TForm::Plain},
    {u"FN", ttFontName, TForm::NonEmptyText},
    {u"FS", ttFontSize, TForm::PositiveSize},
    {u"FC", ttFontColor, TForm::Color},
    {u"BC", ttBackColor, TForm::Color},
    {u"A", ttLink, TForm::OptionalText},
    {u"L", ttAlignLeft, TForm::Plain},
    {u"C", ttAlignCenter, TForm::Plain},
    {u"R", ttAlignRight, TForm::Plain},
    {u"T", ttTab, TForm::PositiveTab},
    {u"TF", ttTabF, TForm::PositiveTab},
    {u"HR", ttHorizontalLine, TForm::SignedNumber},
    {u"H1", ttHeader1, TForm::IgnoredParam},
    {u"H2", ttHeader2, TForm::IgnoredParam},
    {u"H3", ttHeader3, TForm::IgnoredParam},
    {u"LC", ttLineColor, TForm::ColorOpenOnly},
    {u"LI", ttListItem, TForm::AnyText},
    {u"LI2", ttListItem2, TForm::AnyText},
    {u"IMG", ttImage, TForm::OptionalText},
    {u"BBC", ttBodyBackgroundColor, TForm::ColorOpenOnly},
    {u"SUB", ttSubscript, TForm::IgnoredParam},
    {u"SUP", ttSuperscript, TForm::IgnoredParam},
    {u"LN", ttLine, TForm::ColorOrBlack},
};

// The entity's full spelling, with its "&" and ";", and the single UTF-16 code unit that replaces
// it.
struct TEntity {
    std::u16string_view Name;
    char16_t Char;
};

// The order matters: "&lt;" and "&gt;" go before "&amp;", so "&amp;lt;" shows "&lt;".
constexpr TEntity Entities[] = {
    {u"&lt;", u'\u003C'},          {u"&gt;", u'\u003E'},       {u"&euro;", u'\u20AC'},
    {u"&cent;", u'\u00A2'},        {u"&pound;", u'\u00A3'},    {u"&yen;", u'\u00A5'},
    {u"&amp;", u'\u0026'},         {u"&copy;", u'\u00A9'},     {u"&reg;", u'\u00AE'},
    {u"&sect;", u'\u00A7'},        {u"&deg;", u'\u00B0'},      {u"&sup2;", u'\u00B2'},
    {u"&sup3;", u'\u00B3'},        {u"&Integral;", u'\u222B'}, {u"&micro;", u'\u00B5'},
    {u"&para;", u'\u00B6'},        {u"&middot;", u'\u00B7'},   {u"&plusmn;", u'\u00B1'},
    {u"&times;", u'\u00D7'},       {u"&divide;", u'\u00F7'},   {u"&Omega;", u'\u03A9'},
    {u"&alpha;", u'\u03B1'},       {u"&beta;", u'\u03B2'},     {u"&gamma;", u'\u03B3'},
    {u"&Gamma;", u'\u0393'},       {u"&delta;", u'\u03B4'},    {u"&Delta;", u'\u0394'},
    {u"&pi;", u'\u03C0'},          {u"&Pi;", u'\u03A0'},       {u"&Sigma;", u'\u03A3'},
    {u"&bull;", u'\u2022'},        {u"&ndash;", u'\u2013'},    {u"&trade;", u'\u2122'},
    {u"&SmallCircle;", u'\u2218'},
};
// Guards the table's size, so adding or removing an entry means changing this count too.
static_assert(std::size(Entities) == 34);

// Wraps a table string view as a QString for comparison and replacement.
QString View(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Only a to z are raised, so tag matching does not depend on the locale: "img" becomes "IMG", and
// any non-ASCII letter stays as it is.
QString AsciiUpper(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - (u'a' - u'A')));
    return result;
}

// The program's integer reader, 0 for an unreadable text.
qint32 IntOrZero(const QString &s)
{
    return StrToIntDef(s, 0);
}

// Empty text is false, so TryTextToByte refuses "", signs and blanks before the integer reader
// sees them.
bool AllDecimalDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

} // namespace

// Walks back from the token before IEnd, with IEnd clamped to the size, and prepends texts and
// blanks until any ttLink token, opening or closing, which is left out; formatting tokens are
// skipped. For example, [A, B, "go", space, "on", /B, /A] with IEnd 6 gives "go on". IEnd 0 or
// below gives an empty text, and with no link before IEnd the walk reaches the list's start.
QString TListToken::GetLinkText(int IEnd) const
{
    QString result;
    for (qsizetype i = std::min<qsizetype>(IEnd, qsizetype(size())) - 1; i >= 0; --i) {
        const TToken &token = (*this)[std::size_t(i)];
        if (token.Kind == ttLink)
            break;
        if (token.Kind == ttSpace || token.Kind == ttText)
            result.prepend(token.Text);
    }
    return result;
}

void AddToken(TListToken &list, TTokenKind kind, bool tagClose, qint32 value, const QString &text)
{
    list.push_back(TToken{kind, tagClose, text, value});
}

// tag is the text between the brackets. The first colon splits name from parameter, so "FN:a:b"
// gives the name "FN" and the parameter "a:b". On false nothing is appended and the caller adds an
// invalid token.
bool ReadTag(const QString &tag, TListToken &list)
{
    QString rest = tag;
    const bool closing = rest.startsWith(u'/');
    if (closing)
        rest.remove(0, 1);
    const qsizetype colon = rest.indexOf(u':');
    const bool hasParam = colon >= 0;
    const QString name = AsciiUpper(hasParam ? rest.left(colon) : rest);
    const QString param = hasParam ? rest.mid(colon + 1) : QString();
    // A closing tag takes no parameter at all, not even an empty one, so "/B:" is refused.
    if (closing && hasParam)
        return false;

    const TTagRule *rule = nullptr;
    for (const TTagRule &r : TagRules)
        if (name == View(r.Name)) {
            rule = &r;
            break;
        }
    if (!rule)
        return false;

    const TTokenKind kind = rule->Kind;
    // Tags that never close refuse their closing form; every other closing tag yields value 0 and
    // no text, whatever its form.
    if (closing) {
        switch (rule->Form) {
        case TForm::PlainOpenOnly:
        case TForm::ColorOpenOnly:
        case TForm::PositiveTab:
            return false;
        default:
            break;
        }
        // A closing line keeps the colour of its default, which is black (0).
        AddToken(list, kind, true, 0, QString());
        return true;
    }

    switch (rule->Form) {
    case TForm::Plain:
    case TForm::PlainOpenOnly:
        // A plain tag with a colon, even "<B:>", is refused.
        if (hasParam)
            return false;
        AddToken(list, kind, false, 0, QString());
        return true;
    case TForm::NonEmptyText:
        if (param.isEmpty())
            return false;
        AddToken(list, kind, false, 0, param);
        return true;
    case TForm::PositiveSize:
    case TForm::PositiveTab: {
        // An unreadable, missing or negative parameter becomes 0 or less, so "FS:abc", "FS:" and
        // "FS:-3" all fail.
        const qint32 value = IntOrZero(param);
        if (value <= 0)
            return false;
        AddToken(list, kind, false, value, QString());
        return true;
    }
    case TForm::Color:
    case TForm::ColorOpenOnly: {
        const TColor color = ParamToColor(param);
        // clNone is the value ParamToColor returns when it reads no colour.
        if (color == clNone)
            return false;
        AddToken(list, kind, false, qint32(color), QString());
        return true;
    }
    case TForm::OptionalText:
        if (hasParam && param.isEmpty())
            return false;
        AddToken(list, kind, false, 0, param);
        return true;
    case TForm::SignedNumber:
        // Never fails: "HR", "HR:" and "HR:x" all give the value 0.
        AddToken(list, kind, false, IntOrZero(param), QString());
        return true;
    case TForm::IgnoredParam:
        AddToken(list, kind, false, 0, QString());
        return true;
    case TForm::AnyText:
        AddToken(list, kind, false, 0, param);
        return true;
    case TForm::ColorOrBlack: {
        // A missing parameter falls back to black, but a given parameter that cannot be read still
        // fails.
        const TColor color = ParamToColor(param.isEmpty() ? QStringLiteral("clBlack") : param);
        if (color == clNone)
            return false;
        AddToken(list, kind, false, qint32(color), QString());
        return true;
    }
    }
    return false;
}

// Sorts by the current character: "<" starts a tag that runs to the next ">", a lone ">" is
// invalid, each blank is its own token, "/" and "\" are one-character texts, and anything else is
// a word that runs up to the next of those five stop characters.
TListToken ReadTokens(const QString &text)
{
    TListToken list;
    QString s = text;
    // CR LF pairs become break tags before scanning; a lone CR or LF is no stop, so it stays
    // inside a word.
    s.replace(QLatin1String("\r\n"), QLatin1String("<BR>"));
    static const QString wordEnds = QStringLiteral(" <>/\\");
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'<') {
            // A nested "<" does not stop the search, so "<B<I>" hands "B<I" to ReadTag, which
            // refuses it.
            const qsizetype close = s.indexOf(u'>', i + 1);
            // Only the "<" is dropped as invalid, so the text after it still reads as words.
            if (close < 0) {
                AddToken(list, ttInvalid, false, 0, QString());
                ++i;
                continue;
            }
            if (!ReadTag(s.mid(i + 1, close - i - 1), list))
                AddToken(list, ttInvalid, false, 0, QString());
            // A tag is consumed up to and including its ">", whether or not it was read.
            i = close + 1;
        } else if (c == u'>') {
            AddToken(list, ttInvalid, false, 0, QString());
            ++i;
        } else if (c == u' ') {
            AddToken(list, ttSpace, false, 0, QStringLiteral(" "));
            ++i;
        } else if (c == u'/' || c == u'\\') {
            AddToken(list, ttText, false, 0, QString(c));
            ++i;
        } else {
            // The run starts at a non-stop character, so end is -1 or at least 1, and i always
            // advances by the raw word's length, not by the length of the replaced text, which may
            // be shorter.
            const QStringView run = QStringView(s).mid(i);
            const int end = PosOfFirstChar(run, wordEnds);
            const QString word = (end < 0 ? run : run.left(end)).toString();
            AddToken(list, ttText, false, 0, ReadAmpersand(word));
            i += word.size();
        }
    }
    return list;
}

// A word without "&" is returned unchanged without walking the table. Each entity is replaced
// wherever it occurs, case-sensitively, so "a&deg;C" becomes "a°C", while an unknown "&foo;" stays
// as typed.
QString ReadAmpersand(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString s = text;
    for (const TEntity &e : Entities)
        s.replace(View(e.Name), QString(QChar(e.Char)), Qt::CaseSensitive);
    return s;
}

// "a<b" becomes "a&lt;b", and "&lt;" becomes "&amp;lt;", which ReadAmpersand turns back into
// "&lt;".
QString EscapeMarkupText(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            s += QLatin1String("&amp;");
        else if (c == u'<')
            s += QLatin1String("&lt;");
        else if (c == u'>')
            s += QLatin1String("&gt;");
        else
            s += c;
    }
    return s;
}

// Tries the readings in order: a leading "#" goes to the hex reader; text that starts with "rgb"
// in any case, or holds a comma or blank, goes to the rgb reader; anything else, or text those
// readers refuse, goes to the program's colour reader, with "00" put after a leading "$"
// ("$FF00FF" becomes "$00FF00FF").
TColor ParamToColor(const QString &text)
{
    TColor color = clNone;
    if (text.startsWith(u'#') && TryHtmlHexToColor(text, color))
        return color;
    if ((text.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive) || text.contains(u',') ||
         text.contains(u' ')) &&
        TryRgbTextToColor(text, color))
        return color;
    QString s = text;
    if (s.startsWith(u'$'))
        s.insert(1, QLatin1String("00"));
    return StringToColor(s).value_or(clNone);
}

// All blanks and "#" signs are dropped, and three digits double each one, so "#1a2" reads as
// "11aa22". Any length other than six, or a pair that is not hex, fails and leaves color
// untouched.
bool TryHtmlHexToColor(const QString &text, TColor &color)
{
    QString s = text;
    s.remove(u' ');
    s.remove(u'#');
    if (s.size() == 3)
        s = QString(2, s[0]) + QString(2, s[1]) + QString(2, s[2]);
    if (s.size() != 6)
        return false;
    quint8 r = 0, g = 0, b = 0;
    if (!TryHexToByteValue(s.mid(0, 2), r) || !TryHexToByteValue(s.mid(2, 2), g) ||
        !TryHexToByteValue(s.mid(4, 2), b))
        return false;
    color = RGBBytesToColor(r, g, b);
    return true;
}

// Blanks become commas and "rgb" and parentheses are removed, so "rgb(10,20,30)" and "10 20 30"
// both become "10,20,30". Everything after the second comma is the blue part, so a fourth value
// makes it fail.
bool TryRgbTextToColor(const QString &text, TColor &color)
{
    QString s = text;
    s.replace(u' ', u',');
    s = RemoveAllText(s, QStringLiteral("rgb"), true);
    s.remove(u'(');
    s.remove(u')');
    const qsizetype first = s.indexOf(u',');
    quint8 r = 0, g = 0, b = 0;
    // With no comma the whole text is one byte and gives a gray, as "128" does.
    if (first < 0) {
        if (!TryTextToByte(s, r))
            return false;
        color = ByteToGray(r);
        return true;
    }
    const qsizetype second = s.indexOf(u',', first + 1);
    if (second < 0)
        return false;
    if (!TryTextToByte(s.left(first), r) ||
        !TryTextToByte(s.mid(first + 1, second - first - 1), g) ||
        !TryTextToByte(s.mid(second + 1), b))
        return false;
    color = RGBBytesToColor(r, g, b);
    return true;
}

bool TryHexTextToInt64(const QString &text, qint64 &value)
{
    return TryHexToInt64(text, value);
}

bool TryHexToByteValue(const QString &text, quint8 &value)
{
    // Only hexadecimal digits: the "$" the pair is read with rules out signs and blanks.
    for (QChar c : text)
        if (c == u'$' || c == u'+' || c == u'-' || c == u' ')
            return false;
    qint64 v = 0;
    if (!TryHexTextToInt64(text, v) || v < 0 || v > 255)
        return false;
    value = quint8(v);
    return true;
}

// Plain digits only, then a range of 0..255: "256" and "+5" fail, and value changes only on
// success.
bool TryTextToByte(const QString &text, quint8 &value)
{
    if (!AllDecimalDigits(text))
        return false;
    qint32 v = 0;
    if (!TryStrToInt(text, v) || v < 0 || v > 255)
        return false;
    value = quint8(v);
    return true;
}

TColor RGBBytesToColor(quint8 r, quint8 g, quint8 b)
{
    return RGBToColor(r, g, b);
}

TColor ByteToGray(quint8 value)
{
    return GrayColor(value);
}

QString RemoveAllText(const QString &text, const QString &part, bool ignoreCase)
{
    QString s = text;
    return s.remove(part, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

int PosOfFirstChar(QStringView text, QStringView chars)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (chars.contains(text.at(i)))
            return int(i);
    return -1;
}

} // namespace kelvara
