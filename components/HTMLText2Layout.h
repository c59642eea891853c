#pragma once
// The markup label's layout: tokens become positioned words (text, blanks, bullets, lines,
// bands, images, background markers) in the coordinates of the label's bitmap, plus the
// links and the measured size. A pure function of the label's settings and a text measure.

#include "components/HTMLText2Tokens.h"
#include "foundation/Colors.h"
#include "foundation/Rects.h"

#include <QSize>
#include <QString>

#include <array>
#include <vector>

namespace kelvara
{

// Point sizes beyond this are no real use and would only overflow the pixel arithmetic.
inline constexpr int MaxFontPoints = 1000;

// A font as the layout sees it; sizes in points.
struct TVHFont {
    QString Name;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clWindowText;
    bool operator==(const TVHFont &) const = default;
};

// The kinds of words (TVHWord::TagID).
inline constexpr int wkText = -1; // also blanks and invalid tokens
inline constexpr int wkHorizontalLine = 10;
inline constexpr int wkLineColor = 11;
inline constexpr int wkListItem = 12;
inline constexpr int wkListItem2 = 13;
inline constexpr int wkImage = 14;
inline constexpr int wkBodyBackground = 15;
inline constexpr int wkLine = 20;

struct TVHWord {
    TRect Rect;
    QString Text; // the word, the blank, the custom bullet or the image reference
    int Group = 0;
    Qt::AlignmentFlag Align = Qt::AlignLeft; // left, right or Qt::AlignHCenter
    TVHFont Font;
    TColor BColor = clNone;
    bool Link = false;
    int LinkID = -1;
    bool Space = false;
    bool Hover = false;
    TColor ExtraColor = clNone; // band, line or background colour
    int TagID = wkText;
};
using TVHWordList = std::vector<TVHWord>;

struct TVHLinkData {
    QString Target;
    QString Text;
};
using TVHLinkDataList = std::vector<TVHLinkData>;

struct TVHHeaderLayout {
    TVHFont Font;
    Qt::AlignmentFlag Alignment = Qt::AlignLeft;
    bool Transparent = true;
    TColor BackgroundColor = clBtnFace;
};

struct TVHInternalMarginsLayout {
    int Left = 8;
    int Right = 8;
    bool Enabled = false;
};

// What the layout reads of the label.
struct TVHLayoutSettings {
    QString Text;
    TVHFont Font;
    int BitmapWidth = 0;
    bool AutoWidth = false;
    int MaxWidth = 0;
    int ExtraLineSpacing = 0;
    int ExtraWordSpacing = 0;
    TVHInternalMarginsLayout InternalMargins;
    int LIMargin = 20;
    int LI2Margin = 35;
    std::array<TVHHeaderLayout, 3> Headers;
    int SubPosYDelta = 0;
    int SubFontSizeDelta = 0;
    int SupPosYDelta = 0;
    int SupFontSizeDelta = 0;
};

// Width and height of a text in a font, in pixels.
class ITextMeasure
{
  public:
    virtual ~ITextMeasure() = default;
    virtual QSize TextExtent(const TVHFont &font, const QString &text) = 0;
};

// One layout run: ReadTokens, ProcessTokens, AlignGroups, in this order (or Run).
class TBuilder
{
  public:
    TBuilder(const TVHLayoutSettings &settings, ITextMeasure &measure);

    void ReadTokens();
    void ProcessTokens();
    void AlignGroups();
    void Run();

    TListToken L;
    std::vector<int> LGroupBound; // the right bound of each group, group 0 first
    TVHWordList Words;
    TVHLinkDataList Links;
    int CalcWidth = 0;
    int CalcHeight = 0;
    int Lines = 0;

  private:
    const TVHLayoutSettings &Lb;
    ITextMeasure &Measure;
};

} // namespace kelvara
