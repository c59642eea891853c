/*
 * Widget tests for TVwHTMLText2. Each case builds a label with MakeLabel, sets its text and
 * options, and renders it with RenderWidget. It then checks single pixels against the colour
 * constants or the rects of the laid-out words. Mouse input goes synchronously through
 * QApplication::sendEvent, so hover state and callbacks are settled when the next line runs. In
 * the HTMLText2Links fixture, opening a link reaches a MarkupOpener that records each URL in
 * Opened, and the previous opener comes back afterwards.
 */
#include <gtest/gtest.h>

#include "components/HTMLText2.h"
#include "platform/Shell.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace kelvara;
using kelvara::test::PixelAt;
using kelvara::test::RenderWidget;

namespace
{

// Asymmetric colours, so a swapped red and blue shows.
constexpr TColor Body = 0xF0E8E0;
constexpr TColor Ink = 0x405060;
constexpr TColor Band = 0x0A0B0C;
constexpr TColor Mark = 0x336699;

// A label with a fixed-pitch 10-point font and the Body and Ink colours, so background and text
// pixels are known in advance.
std::unique_ptr<TVwHTMLText2> MakeLabel(int w, int h)
{
    auto label = std::make_unique<TVwHTMLText2>();
    label->resize(w, h);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    label->setFont(font);
    label->SetColor(Body);
    label->SetFontColor(Ink);
    return label;
}

// Returns the first word of the given kind, and with exactly this text when text is not empty.
const TVHWord &WordWith(const TVwHTMLText2 &label, int kind, const QString &text = {})
{
    for (const TVHWord &w : label.Words())
        if (w.TagID == kind && (text.isEmpty() || w.Text == text))
            return w;
    // When no word matches, the failure is recorded and a static empty word is returned, so the
    // caller's checks still run on a valid reference.
    static const TVHWord none;
    ADD_FAILURE() << "no word of kind " << kind;
    return none;
}

void MoveMouse(QWidget &w, QPoint pos)
{
    // A move with no button held, its global position mapped from the widget.
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Press(QWidget &w, QPoint pos, Qt::MouseButton button)
{
    // A full click: the press carries the button in its held set and the release has none held.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), w.mapToGlobal(QPointF(pos)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w.mapToGlobal(QPointF(pos)),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

void Leave(QWidget &w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

// Integer midpoint of a word's rect, used as a point inside it for hit tests.
QPoint Centre(const TRect &r)
{
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

QImage Solid(TColor c)
{
    QImage image(4, 4, QImage::Format_RGB32);
    // TColor keeps red in the low byte, then green, then blue; this unpacks them for QColor.
    image.fill(QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
    return image;
}

// Records each URL it is asked to open and reports success; ShowItem refuses.
class MarkupOpener : public platform::Opener
{
  public:
    explicit MarkupOpener(QStringList &opened) : Opened(opened) {}
    bool OpenUrl(const QUrl &url) override
    {
        Opened << url.toString();
        return true;
    }
    bool ShowItem(const QString &) override { return false; }

  private:
    QStringList &Opened;
};

class HTMLText2Links : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // SetOpener hands back the opener it replaces. That opener is restored in TearDown, so
        // later tests see the original.
        Previous = platform::SetOpener(std::make_unique<MarkupOpener>(Opened));
    }
    void TearDown() override { platform::SetOpener(std::move(Previous)); }
    QStringList Opened;
    std::unique_ptr<platform::Opener> Previous;
};

} // namespace

TEST(HTMLText2, PaintsBandsLinesBackgroundsBordersAndPictures)
{
    // Three solid pictures at indices 0 to 2, so <IMG:3> finds nothing until a later case adds a
    // fourth.
    TVwPngCollection pictures;
    for (TColor c : {0x010203u, 0x040506u, 0x070809u})
        pictures.Add(Solid(c));
    const struct {
        const char *name;
        const char *text;
        std::function<void(TVwHTMLText2 &)> setup;
        std::function<void(TVwHTMLText2 &, const QImage &)> check;
    } cases[] = {
        {"band, line and body background, right and bottom edges left out",
         "<LC:$0A0B0C>a<BR><BR><LN:$336699>b<BR><BR><BBC:$0A0B0C>",
         [](TVwHTMLText2 &l) {
             l.InternalMargins().SetLeft(3);
             l.InternalMargins().SetRight(5);
             l.InternalMargins().SetEnabled(true);
         },
         [](TVwHTMLText2 &l, const QImage &img) {
             const TVHWord &band = WordWith(l, wkLineColor);
             // The text bitmap starts at x 3 and is width - 3 - 5 wide, so right is the first
             // column past the band's far end.
             const int right = 3 + band.Rect.Left + (l.width() - 8); // bitmap at x 3
             EXPECT_EQ(PixelAt(img, 3, band.Rect.Top), Band);
             EXPECT_EQ(PixelAt(img, right - 1, band.Rect.Bottom - 1), Band);
             EXPECT_EQ(PixelAt(img, right, band.Rect.Top), Body);
             EXPECT_EQ(PixelAt(img, right - 1, band.Rect.Bottom), Body);
             const TVHWord &line = WordWith(l, wkLine);
             EXPECT_EQ(PixelAt(img, 3 + line.Rect.Left, line.Rect.Top), Mark);
             // The line runs to width - 6, the last column before the 5-pixel right margin, and is
             // one pixel high.
             EXPECT_EQ(PixelAt(img, l.width() - 6, line.Rect.Top), Mark);
             EXPECT_EQ(PixelAt(img, l.width() - 5, line.Rect.Top), Body);
             EXPECT_EQ(PixelAt(img, l.width() - 6, line.Rect.Top + 1), Body);
             const TVHWord &bg = WordWith(l, wkBodyBackground);
             // The body background reaches the widget's bottom row but stays out of both margins:
             // columns 2 and width - 5 remain Body.
             EXPECT_EQ(PixelAt(img, 3, bg.Rect.Top), Band);
             EXPECT_EQ(PixelAt(img, l.width() - 6, l.height() - 1), Band);
             EXPECT_EQ(PixelAt(img, 2, l.height() - 1), Body);
             EXPECT_EQ(PixelAt(img, l.width() - 5, l.height() - 1), Body);
         }},
        {"HR of LineHeight 3, centred in its word", "x<BR><HR>",
         [](TVwHTMLText2 &l) { l.TagHRParams().SetLineHeight(3); },
         [](TVwHTMLText2 &l, const QImage &img) {
             const TRect r = WordWith(l, wkHorizontalLine).Rect;
             // first is the top of the 3 rule rows, one above the word's middle row. The loop also
             // checks the row above and the row below, which must stay Body.
             const int first = r.Top + (r.Bottom - r.Top) / 2 - 1;
             for (int y = first - 1; y <= first + 3; ++y) {
                 const TColor want = y >= first && y < first + 3 ? Ink : Body;
                 EXPECT_EQ(PixelAt(img, 0, y), want) << y;
                 EXPECT_EQ(PixelAt(img, l.width() - 1, y), want) << y;
             }
         }},
        {"border pen width 2: two rings", "",
         [](TVwHTMLText2 &l) {
             l.Border().Pen().SetColor(Mark);
             l.Border().Pen().SetWidth(2);
             l.Border().SetVisible(true);
         },
         [](TVwHTMLText2 &l, const QImage &img) {
             const int w = l.width(), h = l.height();
             // Width 2 paints the two outermost rings; the third pixel in from each side is Body.
             for (int i = 0; i < 3; ++i) {
                 const TColor want = i < 2 ? Mark : Body;
                 EXPECT_EQ(PixelAt(img, i, h / 2), want) << i;
                 EXPECT_EQ(PixelAt(img, w / 2, i), want) << i;
                 EXPECT_EQ(PixelAt(img, w - 1 - i, h / 2), want) << i;
                 EXPECT_EQ(PixelAt(img, w / 2, h - 1 - i), want) << i;
             }
         }},
        {"vaCenter", "<BBC:$0A0B0C>x", [](TVwHTMLText2 &l) { l.SetVerticalAlignment(vaCenter); },
         [](TVwHTMLText2 &l, const QImage &img) {
             // Centred text starts at half the spare height, and the row above its background is
             // still Body.
             const int top = l.height() / 2 - l.TextHeight() / 2;
             ASSERT_GT(top, 0);
             EXPECT_EQ(PixelAt(img, l.width() - 1, top - 1), Body);
             EXPECT_EQ(PixelAt(img, l.width() - 1, top), Band);
         }},
        {"vaBottom", "<BBC:$0A0B0C>x", [](TVwHTMLText2 &l) { l.SetVerticalAlignment(vaBottom); },
         [](TVwHTMLText2 &l, const QImage &img) {
             // Bottom alignment puts the text's top at height - TextHeight.
             const int top = l.height() - l.TextHeight();
             EXPECT_EQ(PixelAt(img, l.width() - 1, top - 1), Body);
             EXPECT_EQ(PixelAt(img, l.width() - 1, top), Band);
         }},
        {"AutoHeight puts the text at the top of a label as high as it", "<BBC:$0A0B0C>x<BR>y",
         [](TVwHTMLText2 &l) {
             l.SetVerticalAlignment(vaBottom);
             l.SetAutoHeight(true);
         },
         [](TVwHTMLText2 &l, const QImage &img) {
             // AutoHeight shrinks the label to the text, so with no spare height vaBottom leaves
             // the band at row 0.
             EXPECT_EQ(l.height(), l.TextHeight());
             EXPECT_EQ(PixelAt(img, l.width() - 1, 0), Band);
         }},
        {"margins 8/8", "<BBC:$0A0B0C>x",
         [](TVwHTMLText2 &l) { l.InternalMargins().SetEnabled(true); },
         [](TVwHTMLText2 &l, const QImage &img) {
             // Default margins are 8 on each side, so on the bottom row the background spans
             // columns 8 to width - 9.
             const int y = l.height() - 1;
             EXPECT_EQ(PixelAt(img, 7, y), Body);
             EXPECT_EQ(PixelAt(img, 8, y), Band);
             EXPECT_EQ(PixelAt(img, l.width() - 9, y), Band);
             EXPECT_EQ(PixelAt(img, l.width() - 8, y), Body);
         }},
        {"image 3 of 3 items: none", "<IMG:3>",
         [&](TVwHTMLText2 &l) { l.SetPngCollection(&pictures); },
         [](TVwHTMLText2 &, const QImage &img) { EXPECT_EQ(PixelAt(img, 0, 0), Body); }},
        {"image 3 of 4 items, left", "<IMG:3>",
         [&](TVwHTMLText2 &l) {
             // The fourth picture stays in the shared collection, so the right and centred cases
             // after this one depend on it; the order of cases matters.
             pictures.Add(Solid(Mark));
             l.SetPngCollection(&pictures);
         },
         [](TVwHTMLText2 &, const QImage &img) {
             // Picture 3 is the 4 by 4 Mark square at the top-left: columns and rows 0 to 3.
             EXPECT_EQ(PixelAt(img, 0, 0), Mark);
             EXPECT_EQ(PixelAt(img, 3, 3), Mark);
             EXPECT_EQ(PixelAt(img, 4, 3), Body);
             EXPECT_EQ(PixelAt(img, 3, 4), Body);
         }},
        {"image right", "<R><IMG:3>", [&](TVwHTMLText2 &l) { l.SetPngCollection(&pictures); },
         [](TVwHTMLText2 &l, const QImage &img) {
             // Right-aligned, the square takes the last 4 columns.
             EXPECT_EQ(PixelAt(img, l.width() - 5, 0), Body);
             EXPECT_EQ(PixelAt(img, l.width() - 4, 0), Mark);
             EXPECT_EQ(PixelAt(img, l.width() - 1, 0), Mark);
         }},
        {"image centred", "<C><IMG:3>", [&](TVwHTMLText2 &l) { l.SetPngCollection(&pictures); },
         [](TVwHTMLText2 &l, const QImage &img) {
             // Centred, the 4-pixel square starts 2 left of the middle.
             const int left = l.width() / 2 - 2;
             EXPECT_EQ(PixelAt(img, left - 1, 0), Body);
             EXPECT_EQ(PixelAt(img, left, 0), Mark);
             EXPECT_EQ(PixelAt(img, left + 3, 0), Mark);
             EXPECT_EQ(PixelAt(img, left + 4, 0), Body);
         }},
        {"hover colour after a mouse move", "<A:https://x.example>link</A>",
         [](TVwHTMLText2 &l) {
             l.StyleLinkNormal().SetBackColor(Band);
             l.StyleLinkHover().SetBackColor(Mark);
             // The mouse moves before rendering, so the hover style is in force when the label is
             // painted.
             MoveMouse(l, Centre(l.Words().front().Rect));
         },
         [](TVwHTMLText2 &l, const QImage &img) {
             const TRect r = l.Words().front().Rect;
             EXPECT_TRUE(l.IsLinkHover());
             EXPECT_EQ(PixelAt(img, r.Left, r.Bottom - 1), Mark);
             EXPECT_EQ(PixelAt(img, r.Left, r.Bottom), Body);
         }},
    };
    // Each case gets a fresh 120 by 100 label, and the text is set before setup, so each setter in
    // setup acts on an already laid-out label.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto label = MakeLabel(120, 100);
        label->SetText(QString::fromUtf8(c.text));
        if (c.setup)
            c.setup(*label);
        const QImage image = RenderWidget(*label);
        c.check(*label, image);
    }
}

TEST(HTMLText2, PaintsTheWordsText)
{
    auto label = MakeLabel(200, 40);
    label->SetText(QStringLiteral("<BC:$336699>ab</BC> <FC:$0000C0>cd"));
    const QImage image = RenderWidget(*label);
    // Words 0 and 2 are ab and cd; word 1 is the blank.
    const TVHWord &ab = label->Words()[0];
    const TVHWord &cd = label->Words()[2];
    // The opaque cell of "ab", and glyphs of "cd" in red, not in blue.
    EXPECT_EQ(PixelAt(image, ab.Rect.Left, ab.Rect.Bottom - 1), Mark);
    EXPECT_EQ(PixelAt(image, ab.Rect.Left, ab.Rect.Bottom), Body);
    // red counts glyph pixels whose red channel dominates, and exact counts pixels in exactly the
    // font colour. With red in TColor's low byte, $0000C0 is a red.
    int red = 0, exact = 0;
    for (int y = cd.Rect.Top; y < cd.Rect.Bottom; ++y)
        for (int x = cd.Rect.Left; x < cd.Rect.Right; ++x) {
            int r, g, b;
            ColorToRGBInts(PixelAt(image, x, y), r, g, b);
            red += r > 0x80 && g < 0x80 && b < 0x80;
            exact += PixelAt(image, x, y) == 0x0000C0u;
        }
    EXPECT_GT(red, 5);
    EXPECT_GT(exact, 0);
}

TEST(HTMLText2, NarrowerThanItsMarginsPaintsOnlyTheBackground)
{
    QStringList warnings;
    // Only a captureless lambda converts to QtMessageHandler, so the warnings list is reached
    // through a static pointer.
    static QStringList *sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { *sink << m; });
    auto label = MakeLabel(10, 20);
    label->InternalMargins().SetEnabled(true);
    label->SetText(QStringLiteral("<BBC:$0A0B0C>text <HR>"));
    label->Border().SetVisible(true);
    const QImage image = RenderWidget(*label);
    // The previous handler comes back as soon as rendering is done, before any check.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    // At 10 pixels wide with 8-pixel margins there is no room for text. Only the border and the
    // body colour are painted, and Qt must print no warning.
    EXPECT_EQ(PixelAt(image, 0, 0), 0x000000u); // the border
    for (int x = 1; x < 9; ++x)
        EXPECT_EQ(PixelAt(image, x, 10), Body) << x;
}

TEST(HTMLText2, DejaVuSansMonoWrapsAtTheSameWord)
{
    // Skipped when the font is missing, since every width here depends on it.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono")))
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    // 10 pt is 13 px: about 7.8 px a character, so "aaaa bbbb " fits 100 px and "cccc" does
    // not; measured at 10 px everything would fit on one line.
    auto label = MakeLabel(100, 60);
    label->SetText(QStringLiteral("aaaa bbbb cccc"));
    ASSERT_EQ(label->Words().size(), 4u);
    EXPECT_EQ(label->Lines(), 2);
    const TVHWord &c = label->Words()[3];
    EXPECT_EQ(c.Text, QStringLiteral("cccc"));
    EXPECT_EQ(c.Rect.Left, 0);
    EXPECT_EQ(c.Rect.Top, QFontMetrics(TVwHTMLText2::ToQFont(c.Font)).height());
    EXPECT_EQ(TVwHTMLText2::ToQFont(c.Font).pixelSize(), 13);
}

TEST(HTMLText2, SettersDefaultsAndUpdates)
{
    TVwHTMLText2 label;
    EXPECT_TRUE(label.AutoOpenLink());
    EXPECT_EQ(label.SelectedLinkID(), -1);
    EXPECT_EQ(label.Color(), clBtnFace);
    EXPECT_EQ(label.FontColor(), clWindowText);
    EXPECT_EQ(label.StyleLinkNormal().FontColor(), 0xFF0000u);
    EXPECT_EQ(label.StyleLinkHover().FontColor(), 0x0000FFu);
    EXPECT_EQ(label.TagH1Params().Font().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(label.TagH2Params().Font().Size(), 15);
    EXPECT_EQ(label.TagH3Params().Font().Style(), TFontStyles(fsBold));
    EXPECT_EQ(label.TagH1Params().BackgroundColor(), clBtnFace);
    EXPECT_EQ(label.TagLIParams().Margin(), 20);
    EXPECT_EQ(label.TagLI2Params().Margin(), 35);
    EXPECT_EQ(TVwHTMLText2::GetBulletText(label.TagLIParams()), QStringLiteral("\u2022"));
    EXPECT_EQ(TVwHTMLText2::GetBulletText(label.TagLI2Params()), QStringLiteral("-"));
    EXPECT_EQ(label.InternalMargins().Left(), 8);
    // Out-of-range spacings are clamped: 50 lines becomes 10 and -3 words becomes 0.
    label.SetExtraLineSpacing(50);
    label.SetExtraWordSpacing(-3);
    EXPECT_EQ(label.ExtraLineSpacing(), 10);
    EXPECT_EQ(label.ExtraWordSpacing(), 0);

    label.resize(300, 50);
    // Between BeginUpdate and EndUpdate, settings are stored but not laid out; EndUpdate lays out
    // once.
    label.BeginUpdate();
    label.SetText(QStringLiteral("one <B>two</B>"));
    label.TagLIParams().SetMargin(40);
    EXPECT_TRUE(label.Words().empty()) << "no layout inside an update";
    label.EndUpdate();
    EXPECT_EQ(label.Words().size(), 3u);

    // Settings objects lay the label out again; a custom string counts only when used.
    label.SetText(QStringLiteral("<LI>x"));
    const int before = label.Words()[0].Rect.Left;
    // Changing the LI margin through its settings object moves the bullet at once.
    label.TagLIParams().SetMargin(60);
    EXPECT_EQ(label.Words()[0].Rect.Left, 60);
    EXPECT_NE(before, 60);
    label.TagLIParams().SetBulletType(btCustomString);
    label.TagLIParams().SetCustomString(QStringLiteral("*"));
    EXPECT_EQ(TVwHTMLText2::GetBulletText(label.TagLIParams()), QStringLiteral("*"));

    // A new font lays out again.
    label.SetText(QStringLiteral("wide"));
    const int narrow = label.TextWidth();
    QFont big = label.font();
    big.setPointSize(30);
    // setFont alone triggers a new layout.
    label.setFont(big);
    EXPECT_GT(label.TextWidth(), narrow);

    // A freed collection is forgotten.
    auto pictures = std::make_unique<TVwPngCollection>();
    pictures->Add(Solid(Mark));
    label.SetPngCollection(pictures.get());
    EXPECT_FALSE(label.GetPngImage(0).isNull());
    // Destroying the collection clears the label's pointer, and GetPngImage then returns a null
    // image.
    pictures.reset();
    EXPECT_EQ(label.PngCollection(), nullptr);
    EXPECT_TRUE(label.GetPngImage(0).isNull());
}

TEST(HTMLText2, AutoSizeResizesAloneAndFeedsALayout)
{
    auto label = MakeLabel(300, 10);
    label->SetText(QStringLiteral("one line<BR>two lines"));
    label->SetAutoWidth(true);
    label->SetAutoHeight(true);
    // Standalone, AutoWidth and AutoHeight resize the label to its text.
    EXPECT_EQ(label->width(), label->TextWidth());
    EXPECT_EQ(label->height(), label->TextHeight());
    EXPECT_GT(label->TextHeight(), 10);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *managed = new TVwHTMLText2(&window);
    layout->addWidget(managed);
    managed->resize(300, 10);
    managed->SetText(QStringLiteral("one line<BR>two lines"));
    managed->SetAutoHeight(true);
    // Inside a layout the label does not resize itself; it reports TextHeight through sizeHint
    // instead.
    EXPECT_EQ(managed->height(), 10) << "the layout sizes it";
    EXPECT_EQ(managed->sizeHint().height(), managed->TextHeight());
}

TEST_F(HTMLText2Links, EnterAndLeaveInOrderWithTheCursor)
{
    auto label = MakeLabel(300, 40);
    label->SetText(QStringLiteral("<A:a>AAA</A> <A:b>BBB</A>"));
    QStringList events;
    // Each callback appends its event, so the final string shows the order of calls.
    label->OnLinkEnter = [&](TVwHTMLText2 *, int id, const TVHLinkData &d) {
        events << QStringLiteral("enter %1 %2").arg(id).arg(d.Target);
    };
    label->OnLinkLeave = [&](TVwHTMLText2 *, int id, const TVHLinkData &d) {
        events << QStringLiteral("leave %1 %2").arg(id).arg(d.Target);
    };
    label->setCursor(Qt::IBeamCursor);
    const QPoint a = Centre(label->Words()[0].Rect);
    const QPoint b = Centre(label->Words()[2].Rect);
    MoveMouse(*label, a);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // A move within the same link fires nothing.
    MoveMouse(*label, a + QPoint(1, 0));
    // Moving straight from link 0 onto link 1 reports only the enter of link 1.
    MoveMouse(*label, b);
    EXPECT_EQ(label->SelectedLinkID(), 1);
    // An empty spot leaves link 1 and puts back the cursor set before.
    MoveMouse(*label, QPoint(290, 35));
    EXPECT_EQ(label->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(label->DefaultCursor().shape(), Qt::IBeamCursor);
    MoveMouse(*label, a);
    Leave(*label);
    // Leave on the widget ends hover on link 0 and resets SelectedLinkID to -1.
    EXPECT_EQ(events.join(u','),
              QStringLiteral("enter 0 a,enter 1 b,leave 1 b,enter 0 a,leave 0 a"));
    EXPECT_FALSE(label->IsLinkHover());
    EXPECT_EQ(label->SelectedLinkID(), -1);
}

TEST_F(HTMLText2Links, HandledAndAutoOpenLink)
{
    auto label = MakeLabel(300, 40);
    label->SetText(QStringLiteral("<A:https://x.example/a>link</A>"));
    // clicked counts left clicks, on the link or off it; the right click adds none.
    QSignalSpy clicks(label.get(), &TVwHTMLText2::clicked);
    int linkClicks = 0, rightClicks = 0;
    bool handle = true;
    label->OnLinkClick = [&](TVwHTMLText2 *, int id, const TVHLinkData &d, bool &handled) {
        EXPECT_EQ(id, 0);
        EXPECT_EQ(d.Text, QStringLiteral("link"));
        ++linkClicks;
        handled = handle;
    };
    label->OnLinkRightClick = [&](TVwHTMLText2 *, int, const TVHLinkData &, bool &) {
        ++rightClicks;
    };
    const QPoint p = Centre(label->Words()[0].Rect);
    MoveMouse(*label, p);
    // First click: the handler sets handled, so nothing opens.
    Press(*label, p, Qt::LeftButton);
    EXPECT_TRUE(Opened.isEmpty()) << "handled";
    handle = false;
    label->SetAutoOpenLink(false);
    Press(*label, p, Qt::LeftButton);
    EXPECT_TRUE(Opened.isEmpty()) << "AutoOpenLink off";
    label->SetAutoOpenLink(true);
    Press(*label, p, Qt::LeftButton);
    // Only this left click opens, with handled false and AutoOpenLink on. The right click goes to
    // OnLinkRightClick and never to OnLinkClick.
    Press(*label, p, Qt::RightButton);
    EXPECT_EQ(Opened, QStringList{QStringLiteral("https://x.example/a")});
    EXPECT_EQ(linkClicks, 3);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(clicks.count(), 3);
    // Off the link a click is a plain click.
    MoveMouse(*label, QPoint(290, 35));
    Press(*label, QPoint(290, 35), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_EQ(linkClicks, 3);
}

TEST_F(HTMLText2Links, OnlyWebAndMailAddressesOpen)
{
    // Only http and https targets with a host and mailto targets with an address reach the opener,
    // matched regardless of letter case. Every other target is kept in LinkData but not opened.
    const struct {
        const char *target;
        bool opens;
    } cases[] = {
        {"https://x.example/p?q=1", true},
        {"HTTP://X.EXAMPLE", true},
        {"mailto:someone@x.example", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"", false},
        {"http:foo", false},
        {"https://", false},
        {"mailto:", false},
    };
    for (const auto &c : cases) {
        Opened.clear();
        auto label = MakeLabel(300, 40);
        const QString target = QString::fromUtf8(c.target);
        // An empty target is written as a bare <A> tag.
        label->SetText(target.isEmpty() ? QStringLiteral("<A>go</A>")
                                        : QStringLiteral("<A:%1>go</A>").arg(target));
        ASSERT_EQ(label->LinkData().size(), 1u) << c.target;
        ASSERT_EQ(label->LinkData()[0].Target, target);
        const QPoint p = Centre(label->Words()[0].Rect);
        MoveMouse(*label, p);
        Press(*label, p, Qt::LeftButton);
        EXPECT_EQ(Opened.size(), c.opens ? 1 : 0) << c.target;
    }
}

TEST_F(HTMLText2Links, ANewTextEndsTheHover)
{
    auto label = MakeLabel(300, 40);
    label->SetText(QStringLiteral("<A:https://x.example>link</A> <A:https://y.example>two</A>"));
    QStringList events;
    label->OnLinkLeave = [&](TVwHTMLText2 *l, int id, const TVHLinkData &d) {
        events << QStringLiteral("leave %1 %2 %3").arg(id).arg(d.Target).arg(l->LinkData().size());
    };
    label->OnLinkRightClick = [&](TVwHTMLText2 *, int, const TVHLinkData &, bool &) {
        events << QStringLiteral("right");
    };
    const QPoint p = Centre(label->Words()[2].Rect);
    MoveMouse(*label, p);
    ASSERT_EQ(label->SelectedLinkID(), 1);
    // A new text ends the hover: the leave callback runs while LinkData still holds the old two
    // links, as the 2 in the event shows.
    label->SetText(QStringLiteral("plain words only"));
    EXPECT_EQ(events, QStringList{QStringLiteral("leave 1 https://y.example 2")});
    EXPECT_FALSE(label->IsLinkHover());
    EXPECT_EQ(label->SelectedLinkID(), -1);
    EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor);
    // Clicks at the old link's spot now hit plain text, so nothing opens and no right-click event
    // is added.
    Press(*label, p, Qt::LeftButton);
    Press(*label, p, Qt::RightButton);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(events.size(), 1);
}
