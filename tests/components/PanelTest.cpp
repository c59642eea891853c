/*
 * Renders panels and basic panels to images and checks pixels for borders, the gradient split,
 * margins, bars, lines, captions and style fills. It then checks their events, repainting after
 * appearance changes, anchoring and item collections. RenderPanel fixes a widget's size and
 * renders it, and pixels the panel leaves unpainted read as SentinelColor. A fake style engine,
 * installed through a scope object that later restores the previous engine, lets a test change
 * where the fill colour comes from.
 */
#include <gtest/gtest.h>

#include "components/BasicPanel.h"
#include "components/Panel.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// Written in TColor order, with red in the lowest byte.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

QImage RenderPanel(QWidget &w, int W, int H)
{
    w.setFixedSize(W, H);
    return RenderWidget(w);
}

// Equal ends make a gradient one flat colour, so each row's pixel shows which gradient painted it.
void SetSolid(TQzpGradientEx &g, TColor c)
{
    g.SetColorFrom(c);
    g.SetColorTo(c);
}

// A style engine with a look of its own.
class TFakeStyle : public IStyleServices
{
  public:
    TFakeStyle(QString name, bool styled) : FName(std::move(name)), FStyled(styled) {}
    QString ActiveStyleName() const override { return FName; }
    bool IsStyled() const override { return FStyled; }
    // Every style colour query answers 0x303030, the value the fill test looks for.
    std::optional<TColor> StyleColor(TStyleColor) const override { return 0x303030; }

  private:
    QString FName;
    bool FStyled;
};

// Installs a style for its lifetime.
struct TStyleScope {
    // SetStyleServices returns the engine it replaces. The scope keeps that engine and puts it
    // back in the destructor, so one test's style never carries into the next.
    explicit TStyleScope(std::unique_ptr<IStyleServices> s) : Old(SetStyleServices(std::move(s))) {}
    ~TStyleScope() { SetStyleServices(std::move(Old)); }
    std::unique_ptr<IStyleServices> Old;
};

} // namespace

// In a 100 by 40 panel, the top border is white and the bottom border grey at both corners, so the
// borders paint over the corners. The upper gradient ends at row 19 and the bottom gradient starts
// at row 20.
TEST(Panel, DefaultLookPaintsBordersOverCornersAndTwoGradients)
{
    TQzpPanel p;
    const QImage img = RenderPanel(p, 100, 40);
    const struct {
        int X, Y;
        TColor Expected;
    } pixels[] = {{0, 0, 0xFFFFFF},  {99, 0, 0xFFFFFF},  {0, 39, 0xA0A0A0},  {99, 39, 0xA0A0A0},
                  {50, 1, 0xFAFAFA}, {50, 19, 0xE4E4E4}, {50, 20, 0xE3E3E3}, {50, 38, 0xD9D9D9}};
    for (const auto &px : pixels)
        EXPECT_EQ(PixelAt(img, px.X, px.Y), px.Expected) << px.X << "," << px.Y;
}

TEST(Panel, GradientSplitFollowsThePercentRoundedHalvesToEven)
{
    // The upper gradient gets Height x Percent / 100 rows, rounded half to even. At 50 percent, 5
    // rows give 2.5, so 2 red rows, and 7 rows give 3.5, so 4 red rows.
    const struct {
        int Height, Percent, Margin;
        int RedRows;     // rows painted by the upper gradient
        int SentinelEnd; // rows left at the bottom
    } cases[] = {
        {5, 50, 0, 2, 0},  {7, 50, 0, 4, 0},   {8, 0, 0, 0, 0},
        {8, 100, 0, 8, 0}, {10, 150, 2, 4, 3}, // a byte above 100 paints as 100
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Height << " rows, " << c.Percent << "%");
        TQzpPanel p;
        p.Appearance().SetDrawBorder(false);
        SetSolid(p.Appearance().UpperGradient(), Red);
        SetSolid(p.Appearance().BottomGradient(), Blue);
        p.Appearance().SetUpperGradientPercent(std::uint8_t(c.Percent));
        p.Appearance().SetBorderToGradientMargin(c.Margin);
        const QImage img = RenderPanel(p, 20, c.Height);
        // With a margin, the gradient area starts at row Margin + 1 and leaves as many rows
        // unpainted at the bottom. For 10 rows with margin 2, rows 3 to 6 are red and rows 7 to 9
        // stay sentinel.
        const int top = c.Margin ? c.Margin + 1 : 0;
        for (int y = top; y < c.Height; ++y) {
            TColor expected = y < top + c.RedRows ? Red : Blue;
            if (y >= c.Height - c.SentinelEnd)
                expected = SentinelColor;
            EXPECT_EQ(PixelAt(img, 10, y), expected) << "row " << y;
        }
    }
}

TEST(Panel, MarginKeepsClearOfVisibleBordersOnly)
{
    TQzpPanel p;
    p.Appearance().SetBorderToGradientMargin(2);
    p.Appearance().Borders().Left().Pen().SetWidth(3);
    p.Appearance().Borders().Right().Pen().SetWidth(5);
    p.Appearance().Borders().Right().SetVisible(false);
    SetSolid(p.Appearance().UpperGradient(), Red);
    const QImage img = RenderPanel(p, 40, 30);
    // The 3-wide left border plus the margin of 2 leaves columns 3 and 4 empty. The hidden right
    // border adds no width, so only the margin clears columns 38 and 39. The 1-pixel top border
    // and the margin clear rows 1 and 2.
    EXPECT_EQ(PixelAt(img, 5, 3), Red);
    for (int y = 3; y < 15; ++y) {
        EXPECT_EQ(PixelAt(img, 3, y), SentinelColor);
        EXPECT_EQ(PixelAt(img, 4, y), SentinelColor);
        EXPECT_EQ(PixelAt(img, 38, y), SentinelColor);
        EXPECT_EQ(PixelAt(img, 39, y), SentinelColor);
        EXPECT_EQ(PixelAt(img, 37, y), Red);
    }
    for (int x = 5; x < 37; ++x) {
        EXPECT_EQ(PixelAt(img, x, 1), SentinelColor);
        EXPECT_EQ(PixelAt(img, x, 2), SentinelColor);
    }
}

TEST(Panel, ParentBackgroundLeavesTheInsideButDrawsBarsAndBorders)
{
    // With a parent background, the panel stops filling itself, so the inside stays sentinel. The
    // bar on rows 5 to 10 and the white and grey borders still paint.
    TQzpPanel p;
    p.SetParentBackground(true);
    TQzpPanelHorizontalBar &bar = p.HorizontalBars().Add();
    bar.SetDrawGradient(false);
    bar.SetBackgroundColor(Green);
    bar.SetPosY(5);
    bar.SetHeight(6);
    const QImage img = RenderPanel(p, 50, 30);
    EXPECT_FALSE(p.autoFillBackground());
    EXPECT_EQ(PixelAt(img, 25, 3), SentinelColor);
    EXPECT_EQ(PixelAt(img, 25, 25), SentinelColor);
    EXPECT_EQ(PixelAt(img, 25, 8), Green);
    EXPECT_EQ(PixelAt(img, 25, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 25, 29), 0xA0A0A0u);
}

TEST(Panel, DecorationsKeepClearOfTheBorderWidths)
{
    // A centred line sits WL - WR right of the middle.
    {
        TQzpPanel p;
        p.Appearance().Borders().Left().Pen().SetWidth(2);
        p.Appearance().Borders().Right().SetVisible(false);
        // A width of 100 gives a middle of 50. The 2-pixel left border and the hidden right border
        // shift the line by 2 - 0, to column 52.
        TQzpPanelVerticalLine &line = p.VerticalLines().Add();
        line.SetLinePosition(vlpCenter);
        line.Pen().SetColor(Red);
        const QImage img = RenderPanel(p, 100, 40);
        EXPECT_EQ(PixelAt(img, 52, 20), Red);
        EXPECT_NE(PixelAt(img, 51, 20), Red);
        EXPECT_NE(PixelAt(img, 53, 20), Red);
    }
    // A bar 25 percent from the bottom: P = 24.5 rounds to 24, so rows 65 to 74.
    {
        TQzpPanel p;
        TQzpPanelHorizontalBar &bar = p.HorizontalBars().Add();
        bar.SetBarPosition(hbpPercentFromBottom);
        bar.SetPosY(25);
        bar.SetHeight(10);
        bar.SetDrawGradient(false);
        bar.SetBackgroundColor(Green);
        bar.Border().SetColor(Blue);
        const QImage img = RenderPanel(p, 40, 100);
        EXPECT_NE(PixelAt(img, 20, 64), Blue);
        // Rows 65 and 74 are the bar's blue border, with green between them.
        EXPECT_EQ(PixelAt(img, 20, 65), Blue);
        EXPECT_EQ(PixelAt(img, 20, 70), Green);
        EXPECT_EQ(PixelAt(img, 20, 74), Blue);
        EXPECT_NE(PixelAt(img, 20, 75), Blue);
    }
    // Items that draw nothing leave the panel as it is without them.
    TQzpPanel plain;
    const QImage expected = RenderPanel(plain, 60, 40);
    const std::vector<std::pair<const char *, std::function<void(TQzpPanel &)>>> skipped = {
        {"blank caption", [](TQzpPanel &p) { p.Captions().Add().SetText("   "); }},
        {"bar of height 0", [](TQzpPanel &p) { p.HorizontalBars().Add().SetHeight(0); }},
        {"clear line", [](TQzpPanel &p) { p.VerticalLines().Add().Pen().SetStyle(psClear); }},
        {"invisible line", [](TQzpPanel &p) { p.HorizontalLines().Add().SetVisible(false); }},
        {"invisible bar", [](TQzpPanel &p) { p.HorizontalBars().Add().SetVisible(false); }},
    };
    for (const auto &[name, add] : skipped) {
        TQzpPanel p;
        add(p);
        EXPECT_EQ(RenderPanel(p, 60, 40), expected) << name;
    }
}

TEST(Panel, AStyleOtherThanTheSystemLookFillsWithItsPanelColour)
{
    // Renders a panel with the given style elements, checks the top-left border pixel and returns
    // one pixel just inside the top border.
    const auto inside = [](TStyleElements elements) {
        TQzpPanel p;
        p.SetStyleElements(elements);
        const QImage img = RenderPanel(p, 40, 20);
        EXPECT_EQ(PixelAt(img, 0, 0), 0xFFFFFFu); // the borders stay
        return PixelAt(img, 20, 1);
    };
    {
        // With the default elements, the fill takes the style's colour. With only seFont and
        // seBorder, it keeps the panel's own fill.
        TStyleScope style(std::make_unique<TFakeStyle>("Carbon", true));
        EXPECT_EQ(inside(DefaultStyleElements), 0x303030u);
        EXPECT_NE(inside(seFont | seBorder), 0x303030u);
    }
    {
        // An engine that reports the name "Windows" counts as the system look and gets no style
        // fill, even though it is styled.
        TStyleScope style(std::make_unique<TFakeStyle>("Windows", true));
        EXPECT_NE(inside(DefaultStyleElements), 0x303030u);
    }
}

TEST(Panel, MouseWheelAndVisibilityEvents)
{
    QWidget parent;
    TQzpPanel *p = new TQzpPanel(&parent);
    int enters = 0, leaves = 0;
    p->OnMouseEnter = [&](QObject *) { ++enters; };
    p->OnMouseLeave = [&](QObject *) { ++leaves; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(p, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p, &leave);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);

    int wheels = 0, downs = 0;
    QPoint screen;
    bool handle = false;
    p->OnMouseWheel = [&](QObject *, Qt::KeyboardModifiers, int delta, QPoint pos, bool &handled) {
        ++wheels;
        screen = pos;
        EXPECT_EQ(delta, -120);
        handled = handle;
    };
    p->OnMouseWheelDown = [&](QObject *, Qt::KeyboardModifiers, QPoint, bool &) { ++downs; };
    // An ignored wheel event is what the application passes on to the parent.
    const auto wheel = [&] {
        QWheelEvent e(QPointF(3, 4), QPointF(103, 204), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p, &e);
        return e.isAccepted();
    };
    // Unhandled, the event stays unaccepted, and OnMouseWheelDown also runs for the negative
    // delta. The position passed on is the global one, (103, 204).
    EXPECT_FALSE(wheel());
    EXPECT_EQ(wheels, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(screen, QPoint(103, 204));
    // Once OnMouseWheel sets handled, the event is accepted and OnMouseWheelDown is skipped.
    handle = true;
    EXPECT_TRUE(wheel());
    EXPECT_EQ(wheels, 2);
    EXPECT_EQ(downs, 1);

    int changing = 0;
    bool hiddenWhenCalled = false;
    // OnVisibleChanging runs before each real change of visibility, so a second hide of a panel
    // that is already hidden calls nothing.
    p->OnVisibleChanging = [&](QObject *) {
        ++changing;
        hiddenWhenCalled = p->isHidden();
    };
    p->hide();
    EXPECT_EQ(changing, 1);
    EXPECT_FALSE(hiddenWhenCalled); // before the change
    p->hide();
    EXPECT_EQ(changing, 1);
    p->show();
    EXPECT_EQ(changing, 2);
}

TEST(Panel, HandlersPaintAfterTheBackgroundInOrder)
{
    TQzpPanel p;
    bool canvasOutside = true;
    // Fills the whole panel red once the background is drawn. The image is red everywhere except
    // one pixel, which shows that the borders are drawn before this handler runs.
    p.OnAfterDrawBackground = [&](QObject *) {
        p.Canvas()->Brush().SetStyle(bsSolid);
        p.Canvas()->Brush().SetColor(Red);
        p.Canvas()->FillRect({0, 0, p.width(), p.height()});
    };
    // OnPaint runs after OnAfterDrawBackground, so its blue pixel lands on top of the red fill.
    p.OnPaint = [&](QObject *) { p.Canvas()->SetPixel(3, 4, Blue); };
    const QImage img = RenderPanel(p, 20, 10);
    // The canvas exists only during painting and is null once rendering ends.
    canvasOutside = p.Canvas() == nullptr;
    EXPECT_TRUE(canvasOutside);
    const std::vector<QPoint> notRed = [&] {
        std::vector<QPoint> v;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                if (PixelAt(img, x, y) != Red)
                    v.push_back({x, y});
        return v;
    }();
    EXPECT_EQ(notRed, (std::vector<QPoint>{{3, 4}}));
    EXPECT_EQ(PixelAt(img, 3, 4), Blue);
}

TEST(Panel, SettingsDeepInTheAppearanceRepaintTheShownPanel)
{
    TQzpPanel p;
    int paints = 0;
    p.OnPaint = [&](QObject *) { ++paints; };
    p.resize(60, 30);
    p.show();
    // Waits for the first paint so that the counts below measure only the repaints the setters
    // cause.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QTRY_VERIFY(paints > 0);
    const std::vector<std::pair<const char *, std::function<void(TQzpPanelAppearance &)>>> setters =
        {
            {"side pen colour", [](auto &a) { a.Borders().Left().Pen().SetColor(Red); }},
            {"side visible", [](auto &a) { a.Borders().Top().SetVisible(false); }},
            {"upper ColorTo", [](auto &a) { a.UpperGradient().SetColorTo(Blue); }},
            {"upper percent", [](auto &a) { a.SetUpperGradientPercent(30); }},
            {"background colour", [](auto &a) { a.SetBackgroundColor(Green); }},
            {"draw border", [](auto &a) { a.SetDrawBorder(false); }},
        };
    // Each setter reaches deep into the appearance, and the shown panel must repaint without an
    // explicit update call.
    for (const auto &[name, set] : setters) {
        SCOPED_TRACE(name);
        paints = 0;
        set(p.Appearance());
        QTRY_VERIFY(paints > 0);
    }
}

TEST(Panel, AnchoredLabelFollowsTheResizedPanel)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Margins of 10 on the left and 80 on the right leave room for the label. A 300-wide window
    // gives the panel 210 pixels, and a 400-wide one gives it 310.
    layout->setContentsMargins(10, 10, 80, 10);
    auto *p = new TQzpPanel(&window);
    layout->addWidget(p);
    auto *label = new QLabel("glued", &window);
    label->resize(40, 15);
    p->AnchoredControls().Right().SetControl(label);
    window.resize(300, 100);
    window.show();
    layout->activate();
    // A Right anchor places the label 3 pixels past the panel's right edge, and the layout's
    // resize keeps it there.
    EXPECT_EQ(label->x(), p->x() + p->width() + 3);
    window.resize(400, 100);
    layout->activate();
    EXPECT_EQ(p->width(), 400 - 90);
    EXPECT_EQ(label->x(), p->x() + p->width() + 3);
}

TEST(Panel, CollectionsOwnTheirItemsAndRangeCheck)
{
    TQzpPanel p;
    TQzpPanelCaption &c = p.Captions().Add();
    c.SetText("a");
    EXPECT_EQ(p.Captions().Count(), 1);
    // GetItem returns null for an index out of range on either side instead of failing.
    EXPECT_EQ(p.Captions().GetItem(0), &c);
    EXPECT_EQ(p.Captions().GetItem(1), nullptr);
    EXPECT_EQ(p.Captions().GetItem(-1), nullptr);

    // A caption's Assign copies the look, not the text or Visible, and fires nothing.
    TQzpPanelCaption other;
    other.SetPosX(33);
    other.SetVisible(false);
    other.SetText("b");
    other.Font().SetSize(20);
    int changes = 0;
    c.OnChange = [&](TPersistent *) { ++changes; };
    c.Assign(other);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(c.PosX(), 33);
    EXPECT_EQ(c.Text(), "a");
    EXPECT_TRUE(c.Visible());
    c.Font().SetSize(12); // the font still reports to its caption
    EXPECT_EQ(changes, 1);
}

// --- The basic panel ----------------------------------------------------------------------

TEST(BasicPanel, TheSettingsColumnsLookIsFlatWithALeftAndATopLine)
{
    // Builds the flat look: no gradient, a grey fill, the right and bottom borders hidden, and the
    // left and top lines drawn in 0xB7B7B7.
    const auto render = [](bool parentBackground) {
        TQzpBasicPanel p;
        TQzpBasicPanelAppearance &a = p.Appearance();
        a.SetDrawGradient(false);
        a.SetBackgroundColor(0xE0E0E0);
        a.Borders().Right().SetVisible(false);
        a.Borders().Bottom().SetVisible(false);
        a.Borders().Left().Pen().SetColor(0xB7B7B7);
        a.Borders().Top().Pen().SetColor(0xB7B7B7);
        p.SetParentBackground(parentBackground);
        return RenderPanel(p, 50, 30);
    };
    for (bool parentBackground : {false, true}) {
        SCOPED_TRACE(parentBackground);
        const QImage img = render(parentBackground);
        const TColor inside = parentBackground ? SentinelColor : 0xE0E0E0;
        // Column 0 and row 0 are the lines. Every other pixel is the fill, or sentinel when the
        // parent background is used.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(PixelAt(img, x, y), x == 0 || y == 0 ? 0xB7B7B7u : inside)
                    << x << "," << y;
    }
}

TEST(BasicPanel, SharesThePanelsPaintingAndTheMendedPercent)
{
    TQzpBasicPanel basic;
    TQzpPanel panel;
    // Both appearances get a percent of 200, which paints as 100, and a margin of 1.
    for (TQzpPanelAppearance *a : {&basic.Appearance(), &panel.Appearance()}) {
        a->SetUpperGradientPercent(200);
        a->SetBorderToGradientMargin(1);
    }
    EXPECT_EQ(RenderPanel(basic, 30, 20), RenderPanel(panel, 30, 20));
    // In 20 rows the bottom border is row 19, so the 1-row margin leaves row 18 unpainted.
    EXPECT_EQ(PixelAt(RenderPanel(basic, 30, 20), 10, 18), SentinelColor);
}

TEST(BasicPanel, ForwardsTheWheelToItsEvents)
{
    QWidget parent;
    TQzpBasicPanel *p = new TQzpBasicPanel(&parent);
    int wheels = 0, ups = 0, downs = 0;
    bool handle = false;
    p->OnMouseWheel = [&](QObject *sender, Qt::KeyboardModifiers, int, QPoint, bool &handled) {
        EXPECT_EQ(sender, p);
        ++wheels;
        handled = handle;
    };
    p->OnMouseWheelUp = [&](QObject *, Qt::KeyboardModifiers, QPoint, bool &) { ++ups; };
    p->OnMouseWheelDown = [&](QObject *, Qt::KeyboardModifiers, QPoint, bool &) { ++downs; };
    // Sends a wheel event with the given vertical delta and returns whether the panel accepted it.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(3, 4), QPointF(103, 204), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(wheel(120)); // unhandled: on to the parent
    EXPECT_FALSE(wheel(-120));
    handle = true;
    // Once handled, the downward wheel is accepted and OnMouseWheelDown does not run. After three
    // wheels, up and down have each been counted once.
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(wheels, 3);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
}
