#pragma once
// The markup label's tag language and its reading: tokens, the tokeniser, the tag reader,
// colour parameters, named entities, link texts and the style stacks of the layout. Pure
// functions of a text; nothing here fails: what cannot be read becomes an invalid token.

#include "foundation/Colors.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace kelvara
{

enum TTokenKind {
    ttInvalid,
    ttBold,
    ttItalic,
    ttUnderline,
    ttStrike,
    ttFontName,
    ttFontSize,
    ttFontColor,
    ttBackColor,
    ttTab,
    ttTabF,
    ttSpace,
    ttBreak,
    ttText,
    ttLink,
    ttAlignLeft,
    ttAlignCenter,
    ttAlignRight,
    ttHorizontalLine,
    ttHeader1,
    ttHeader2,
    ttHeader3,
    ttLineColor,
    ttListItem,
    ttListItem2,
    ttImage,
    ttBodyBackgroundColor,
    ttSubscript,
    ttSuperscript,
    ttLine,
};

struct TToken {
    TTokenKind Kind = ttInvalid;
    bool TagClose = false; // the tag text began with "/"
    QString Text;          // word, blank, font name, link target, custom bullet, image reference
    qint32 Value = 0;      // font size, colour, tab position or line end; 0 when none
};

class TListToken : public std::vector<TToken>
{
  public:
    // The visible text of the link that ends before IEnd: the texts and blanks back to the
    // nearest link token, formatting tags dropped.
    QString GetLinkText(int IEnd) const;
};

// A push-down list whose bottom element (the label's own setting) is never removed.
template <typename T> class TListStack
{
  public:
    explicit TListStack(T bottom) : Items{std::move(bottom)} {}
    // Opening token: push; closing token: pop, but never the bottom element.
    void AddOrDel(const TToken &token, T value)
    {
        if (!token.TagClose)
            Items.push_back(std::move(value));
        else if (Items.size() > 1)
            Items.pop_back();
    }
    T Top() const { return Items.back(); }
    std::size_t Count() const { return Items.size(); }

  private:
    std::vector<T> Items;
};

// Cuts a markup text into tokens, in text order; CR LF is a line break.
TListToken ReadTokens(const QString &text);
// Reads the text between "<" and ">"; on success appends exactly one token and returns true.
bool ReadTag(const QString &tag, TListToken &list);
void AddToken(TListToken &list, TTokenKind kind, bool tagClose, qint32 value, const QString &text);
// The named entities replaced, one entity after another in the table's order.
QString ReadAmpersand(const QString &text);
// A text put into markup so that it reads back as these very words: "&", "<" and ">" escaped.
QString EscapeMarkupText(const QString &text);

// The colour a tag parameter names ("#rrggbb", "#rgb", "rgb(r,g,b)", "r g b", a colour name
// or number); clNone when it names none.
TColor ParamToColor(const QString &text);
bool TryHtmlHexToColor(const QString &text, TColor &color);
bool TryRgbTextToColor(const QString &text, TColor &color);
bool TryHexTextToInt64(const QString &text, qint64 &value);
bool TryHexToByteValue(const QString &text, quint8 &value);
bool TryTextToByte(const QString &text, quint8 &value);
TColor RGBBytesToColor(quint8 r, quint8 g, quint8 b);
TColor ByteToGray(quint8 value);
QString RemoveAllText(const QString &text, const QString &part, bool ignoreCase);

// The zero-based index of the first character of text that is in chars; -1 when none is.
int PosOfFirstChar(QStringView text, QStringView chars);

} // namespace kelvara
