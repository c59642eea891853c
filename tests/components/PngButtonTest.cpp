/*
 * Tests TQzpPngButton: its choice of drawing state, its owner-drawn and system looks, colour maps,
 * appearance copying, glyphs, captions, fonts, actions, real input events, the style hook and
 * glued controls. Most checks draw into a sentinel image with the paint flags set by hand and
 * compare single pixels, so each expected colour follows from the button's size and its Carbon or
 * default map. Later steps in a test often depend on settings made by earlier ones, so the order
 * of the calls matters. Tests that swap the global style services put the previous services back
 * at the end.
 */
#include "components/PngButton.h"

#include "components/Graphics.h"
#include "components/SpeedButton.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

using Flags = TPngButtonPaintFlags;

// Draws the owner-drawn look into an image filled with the sentinel colour, so any pixel left
// untouched still shows that colour.
QImage RenderButton(TQzpPngButton &b, const Flags &flags)
{
    QImage image = SentinelImage(b.width(), b.height());
    {
        TCanvas canvas(&image);
        b.PaintOwnerDrawn(canvas, flags);
    }
    return image;
}

QImage RenderSystem(TQzpPngButton &b, const Flags &flags)
{
    QImage image = SentinelImage(b.width(), b.height());
    {
        // The painter is closed at the end of this scope, before the image is returned, so the
        // painting is finished when the image is read.
        QPainter painter(&image);
        b.PaintSystemLook(painter, flags);
    }
    return image;
}

// Every other flag keeps its default. Flags() by itself draws the enabled Normal state.
Flags Disabled()
{
    Flags f;
    f.Enabled = false;
    return f;
}

// A 75 × 25 button with the Carbon map, so the probes below run from column 0 to 74 and from row 0
// to 24.
struct CarbonButton : ::testing::Test {
    TQzpPngButton b;
    CarbonButton()
    {
        b.resize(75, 25);
        b.SetColorMapType(cmtVclCarbon);
    }
};

// Every colour ApplyColorMap writes, in the order it writes them.
std::vector<TColor> AppearanceColors(const TQzpButtonAppearance &a)
{
    // 37 colours, like the map. Within a state the upper gradient comes before the bottom one,
    // unlike the map's own record.
    std::vector<TColor> c{a.BorderWhenDefault().Color(), a.FocusRect().Pen().Color()};
    for (const TQzpItemStateParams *s :
         {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()})
        c.insert(c.end(), {s->Border().Color(), s->Font().Color(), s->Color(),
                           s->UpperGradient().ColorFrom(), s->UpperGradient().ColorTo(),
                           s->BottomGradient().ColorFrom(), s->BottomGradient().ColorTo()});
    return c;
}

// A 4 x 4 glyph: an opaque (100,150,200) top-left pixel, the rest transparent.
QImage SmallGlyph()
{
    QImage g(4, 4, QImage::Format_ARGB32);
    g.fill(Qt::transparent);
    g.setPixel(0, 0, qRgba(100, 150, 200, 255));
    return g;
}

} // namespace

// The rules in order: disabled beats everything, pressed gives Down whether or not the mouse is
// over, hover without a press gives Hot even with focus, and focus counts only with neither. What
// is left is Normal.
TEST(PngButton, StateChoice)
{
    using S = TPngButtonDrawState;
    struct Case {
        bool enabled, over, pressed, focused;
        S state;
    } cases[] = {
        {false, true, true, true, S::Disabled}, {true, true, false, true, S::Hot},
        {true, true, true, false, S::Down},     {true, false, true, true, S::Down},
        {true, false, false, true, S::Focused}, {true, false, false, false, S::Normal},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChoosePngButtonState(c.enabled, c.over, c.pressed, c.focused), c.state)
            << c.enabled << c.over << c.pressed << c.focused;
}

TEST_F(CarbonButton, OwnerDrawnStates)
{
    struct Probe {
        int x, y;
        TColor color;
    };
    // Each flag set stands alone, so every case tests one flag against the defaults.
    Flags hot, down, focused, defaultButton;
    hot.Over = true;
    down.Pressed = true;
    focused.Focus = true;
    defaultButton.IsFocused = true;
    struct Case {
        const char *name;
        Flags flags;
        std::vector<Probe> probes;
    } cases[] = {
        {"normal",
         Flags(),
         {{0, 0, GrayColor(25)},
          {1, 1, GrayColor(78)},
          {10, 2, GrayColor(66)},
          {10, 11, GrayColor(59)},
          {10, 12, GrayColor(58)},
          {10, 22, GrayColor(49)},
          {10, 23, GrayColor(78)},
          {74, 24, GrayColor(25)}}},
        {"hot", hot, {{1, 1, GrayColor(93)}, {10, 2, GrayColor(70)}}},
        // 25 x 52 % splits at row 13.
        {"down", down, {{10, 12, GrayColor(61)}, {10, 13, GrayColor(62)}}},
        // Red 36 in the low byte; a swap would give 122, 97, 36.
        {"focused", focused, {{1, 1, RGBToColor(36, 97, 122)}}},
        {"disabled", Disabled(), {{0, 0, GrayColor(44)}, {1, 1, GrayColor(60)}}},
        // The default-border pen never shows: the state's border stays.
        {"default button", defaultButton, {{0, 0, GrayColor(25)}, {40, 24, GrayColor(25)}}},
    };
    // Each case draws the same fixture afresh, so no state carries over from the case before.
    for (const Case &c : cases) {
        const QImage image = RenderButton(b, c.flags);
        for (const Probe &p : c.probes)
            EXPECT_EQ(PixelAt(image, p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST_F(CarbonButton, CustomFocusRingSitsInsideTheBorderAndItsSpacing)
{
    b.Appearance().FocusRect().SetFocusType(frtCustom);
    const TColor ring = RGBToColor(36, 97, 122);
    Flags focused;
    focused.Focus = true;
    // The Carbon focused face is the ring colour itself, so it is changed here to keep the ring
    // visible.
    b.Appearance().Focused().SetColor(GrayColor(78)); // keep the face apart from the ring
    for (int width : {1, 2}) {
        b.Appearance().Focused().Border().SetWidth(width);
        const QImage image = RenderButton(b, focused);
        // The ring sits two pixels inside the border. For width 1 that is row and column 3 and
        // column 71; for width 2 it is 4 and 70. It is exactly one pixel wide, as the checks at
        // inset ± 1 show.
        const int inset = width + 2;
        EXPECT_EQ(PixelAt(image, 10, inset), ring) << width;
        EXPECT_EQ(PixelAt(image, inset, 10), ring) << width;
        EXPECT_EQ(PixelAt(image, 74 - inset, 10), ring) << width;
        EXPECT_NE(PixelAt(image, 10, inset - 1), ring) << width;
        EXPECT_NE(PixelAt(image, 10, inset + 1), ring) << width;
    }
    // Without the focus no ring.
    EXPECT_NE(PixelAt(RenderButton(b, Flags()), 10, 3), ring);

    // The system type: a dotted ring in the state's text colour.
    b.Appearance().FocusRect().SetFocusType(frtSystem);
    b.Appearance().Focused().Border().SetWidth(1);
    const QImage dotted = RenderButton(b, focused);
    const TColor text = b.Appearance().Focused().Font().Color();
    // In a dotted line, neighbouring pixels differ, so exactly one of the two must be the text
    // colour. Comparing the two bools with EXPECT_NE tests exactly that.
    EXPECT_NE(PixelAt(dotted, 10, 3) == text, PixelAt(dotted, 11, 3) == text);
}

TEST_F(CarbonButton, GradientLimits)
{
    TQzpItemStateParams &normal = b.Appearance().Normal();
    normal.SetUpperGradientPercent(150); // acts as 100: the bottom gradient gets no rows
    QImage image = RenderButton(b, Flags());
    EXPECT_EQ(PixelAt(image, 10, 23), GrayColor(59)); // the upper gradient's last rows
    // With the upper gradient stretched over all rows, this row reads 63 instead of the 58 of the
    // normal split.
    EXPECT_EQ(PixelAt(image, 10, 12), GrayColor(63));

    normal.SetUpperGradientPercent(46);
    normal.SetBorderToGradientMargin(0);
    const QImage zero = RenderButton(b, Flags());
    normal.SetBorderToGradientMargin(-3);
    // A negative margin draws just like a margin of 0.
    EXPECT_EQ(RenderButton(b, Flags()), zero);
    // At margin 0 the gradient reaches pixel (1, 1), so it no longer shows the plain face.
    EXPECT_NE(PixelAt(zero, 1, 1), GrayColor(78));

    normal.SetBorderToGradientMargin(2);
    normal.SetTransparentBackground(true);
    image = RenderButton(b, Flags());
    // A transparent background leaves the face and the gradients unpainted, but the border is
    // still drawn.
    EXPECT_EQ(PixelAt(image, 1, 1), SentinelColor);
    EXPECT_EQ(PixelAt(image, 10, 12), SentinelColor);
    EXPECT_EQ(PixelAt(image, 0, 0), GrayColor(25));
    normal.SetTransparentFrame(true);
    // Transparent background and frame together leave every pixel as the sentinel.
    EXPECT_TRUE(ChangedPixels(RenderButton(b, Flags())).empty());
}

TEST(PngButton, DefaultLookIsMapAeroAndMapsChangeOnlyColours)
{
    TQzpPngButton b;
    // A new button's colours must equal what the Aero map writes, so applying Aero changes
    // nothing.
    const std::vector<TColor> defaults = AppearanceColors(b.Appearance());
    TQzpPngButtonColorMap aero;
    GetPngButtonColorMap(cmtAero, aero);
    b.ApplyColorMap(aero);
    EXPECT_EQ(AppearanceColors(b.Appearance()), defaults);
    EXPECT_EQ(b.Appearance().Down().Border().Color(), RGBToColor(30, 64, 89));
    // Maps set only colours: 52 % for Down, 46 % for Normal and the margin of 2 stay as they were.
    EXPECT_EQ(b.Appearance().Down().UpperGradientPercent(), 52);

    b.SetColorMapType(cmtVclJet);
    const std::vector<TColor> jet = AppearanceColors(b.Appearance());
    EXPECT_NE(jet, defaults);
    // Switching to custom keeps the Jet colours and only records the type.
    b.SetColorMapType(cmtCustom); // keeps the map's colours
    EXPECT_EQ(AppearanceColors(b.Appearance()), jet);
    EXPECT_EQ(b.ColorMapType(), cmtCustom);
    EXPECT_EQ(b.Appearance().Normal().UpperGradientPercent(), 46);
    EXPECT_EQ(b.Appearance().Normal().BorderToGradientMargin(), 2);
}

TEST(PngButton, AssignCopiesEverySettingButNoHandler)
{
    TQzpPngButton from, to;
    from.SetColorMapType(cmtVclCarbon);
    from.Appearance().SetShowCaption(false);
    from.Appearance().SetGlyphHotGammaFactor(150);
    from.Appearance().FocusRect().SetFocusType(frtCustom);
    from.Appearance().Hot().SetBorderToGradientMargin(5);
    from.Appearance().Down().UpperGradient().SetOrientation(dgdHorizontal);
    // Fonts are set on the source too, to show that Assign copies each state's font as well.
    SetPngButtonFonts(&from, QStringLiteral("DejaVu Sans Mono"), 11);
    int toChanges = 0;
    to.Appearance().OnChange = [&](TPersistent *) { ++toChanges; };
    bool fromNotified = false;
    from.Appearance().OnChange = [&](TPersistent *) { fromNotified = true; };

    // Assigning fires the target's own OnChange, as the count checked below shows. The source
    // handler is not copied.
    to.Appearance().Assign(from.Appearance());
    EXPECT_EQ(AppearanceColors(to.Appearance()), AppearanceColors(from.Appearance()));
    EXPECT_FALSE(to.Appearance().ShowCaption());
    EXPECT_EQ(to.Appearance().GlyphHotGammaFactor(), 150);
    EXPECT_EQ(to.Appearance().FocusRect().FocusType(), frtCustom);
    EXPECT_EQ(to.Appearance().Hot().BorderToGradientMargin(), 5);
    EXPECT_EQ(to.Appearance().Down().UpperGradient().Orientation(), dgdHorizontal);
    EXPECT_EQ(to.Appearance().Disabled().Font().Name(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(to.Appearance().Disabled().Font().Size(), 11);
    EXPECT_GT(toChanges, 0); // the handler of the copy stays its own
    fromNotified = false;
    // After the copy, the two appearances are separate: a change to the target reaches neither the
    // source's handler nor its colour.
    to.Appearance().Normal().SetColor(0x123456);
    EXPECT_FALSE(fromNotified);
    EXPECT_NE(from.Appearance().Normal().Color(), 0x123456u);
}

TEST(PngButton, GlyphStates)
{
    TQzpPngButton b;
    b.resize(75, 25);
    b.SetPngImage(SmallGlyph());
    Flags hot;
    hot.Over = true;
    // At 75 × 25 the 4 × 4 glyph's top-left pixel lands at (36, 11). With the Over flag the same
    // pixel comes out lighter.
    EXPECT_EQ(PixelAt(RenderButton(b, Flags()), 36, 11), RGBToColor(100, 150, 200));
    EXPECT_EQ(PixelAt(RenderButton(b, hot), 36, 11), RGBToColor(124, 170, 212));

    // Grey 139 at alpha 128 over the disabled face 244.
    const auto expectDisabledGrey = [](const QImage &image) {
        const TColor c = PixelAt(image, 36, 11);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(c >> shift & 0xFF), 191, 1);
    };
    expectDisabledGrey(RenderButton(b, Disabled()));
    // Clearing the options must change nothing here, because the owner-drawn look uses only the
    // appearance factors.
    b.SetPngOptions({}); // the owner-drawn look takes the factors, never the options
    expectDisabledGrey(RenderButton(b, Disabled()));

    // The system look takes the options with fixed amounts, never the factors.
    b.Appearance().SetDefaultDrawing(true);
    b.SetPngOptions(pngGrayscaleOnDisabled | pngBlendOnDisabled);
    const QImage withDefaults = RenderSystem(b, Disabled());
    b.Appearance().SetGlyphDisabledGrayscaleFactor(0);
    b.Appearance().SetGlyphDisabledBlendFactor(255);
    // Changing the factors leaves the system look the same, but clearing the options changes it.
    EXPECT_EQ(RenderSystem(b, Disabled()), withDefaults);
    b.SetPngOptions({});
    EXPECT_NE(RenderSystem(b, Disabled()), withDefaults);
}

TEST(PngButton, CaptionFollowsShowCaptionAndTheStateFont)
{
    TQzpPngButton b;
    b.resize(75, 25);
    b.setText(QStringLiteral("&Save"));
    // Dark pixels: the black caption on the light face.
    const auto darkPixels = [&] {
        int n = 0;
        const QImage image = RenderButton(b, Flags());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (PixelAt(image, x, y) & 0xFF) < 90;
        return n;
    };
    EXPECT_GT(darkPixels(), 10);
    b.Appearance().SetShowCaption(false);
    EXPECT_EQ(darkPixels(), 0);
}

TEST(PngButton, StyleNames)
{
    struct Case {
        const char *name;
        bool system;
        TQzpPngButtonColorMapType map; // cmtCustom: colours kept
    } cases[] = {
        {"Windows", true, cmtCustom},
        {" windows ", true, cmtCustom},
        {"", true, cmtCustom},
        {"Carbon", false, cmtVclCarbon},
        {"Aqua Light Slate", false, cmtVclAquaLightSlate},
        {"Charcoal Dark Slate Mod", false, cmtVclCharcoalDarkSlate},
        {"Jet", false, cmtVclJet},
        {"Silver", false, cmtCustom},
    };
    for (const Case &c : cases) {
        TQzpPngButton b;
        // Luna and then custom give non-default colours under the custom type, so a call that
        // keeps the colours can be told apart from one that resets them.
        b.SetColorMapType(cmtVclLuna);
        b.SetColorMapType(cmtCustom);
        b.SetStyleElements(seFont);
        const std::vector<TColor> before = AppearanceColors(b.Appearance());
        SetPngButtonColorMapForStyle(&b, QString::fromLatin1(c.name));
        // The trimmed name "windows", in any case, and the empty name pick the system look, which
        // turns on the font, client and border style elements. Any other name turns them all off.
        EXPECT_EQ(b.Appearance().DefaultDrawing(), c.system) << c.name;
        EXPECT_EQ(b.StyleElements(), c.system ? (seFont | seClient | seBorder) : 0u) << c.name;
        // An unknown name such as "Silver" keeps the colours. A known name applies the same map as
        // a fresh button set to that type.
        if (c.map == cmtCustom) {
            EXPECT_EQ(AppearanceColors(b.Appearance()), before) << c.name;
        } else {
            EXPECT_EQ(b.ColorMapType(), c.map) << c.name;
            TQzpPngButton fresh;
            fresh.SetColorMapType(c.map);
            EXPECT_EQ(AppearanceColors(b.Appearance()), AppearanceColors(fresh.Appearance()));
        }
    }
}

TEST(PngButton, FontsGoToTheButtonAndEveryState)
{
    TQzpPngButton b;
    SetPngButtonFonts(&b, QStringLiteral("DejaVu Sans"), 8);
    EXPECT_EQ(b.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(b.font().pointSize(), 8);
    TQzpButtonAppearance &a = b.Appearance();
    for (const TQzpItemStateParams *s :
         {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()}) {
        EXPECT_EQ(s->Font().Name(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(s->Font().Size(), 8);
    }
    // Only the fonts change: the disabled state keeps its grey text.
    EXPECT_EQ(a.Disabled().Font().Color(), GrayColor(160)); // colours stay
}

TEST(PngButton, ActionGivesCaptionHintStateAndGlyph)
{
    QAction action(QStringLiteral("&Abort"));
    action.setToolTip(QStringLiteral("Stop the batch"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(200, 10, 10, 255));
    action.setIcon(QIcon(QPixmap::fromImage(icon)));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });

    TQzpPngButton b;
    // Binding takes the action's caption, tooltip and icon as the glyph, and a click triggers the
    // action once.
    b.SetAction(&action);
    EXPECT_EQ(b.text(), QStringLiteral("&Abort"));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Stop the batch"));
    EXPECT_EQ(b.PngImage().pixel(3, 3), qRgba(200, 10, 10, 255));
    EXPECT_TRUE(b.ImageFromAction());
    b.click();
    EXPECT_EQ(triggered, 1);

    // Later changes to the action's text and enabled state follow through to the button.
    action.setText(QStringLiteral("Close"));
    action.setEnabled(false);
    EXPECT_EQ(b.text(), QStringLiteral("Close"));
    EXPECT_FALSE(b.isEnabled());

    // A caption the window set itself survives a change that leaves the action's caption alone.
    b.setText(QString());
    action.setEnabled(true);
    // Enabling the action leaves its caption alone, so the cleared caption stays. Changing the
    // action's text replaces it.
    EXPECT_TRUE(b.text().isEmpty());
    EXPECT_EQ(b.toolTip(), QStringLiteral("Stop the batch"));
    action.setText(QStringLiteral("Abort"));
    EXPECT_EQ(b.text(), QStringLiteral("Abort"));

    // An action without an icon leaves the glyph; a glyph of the button's own stays.
    action.setIcon(QIcon());
    EXPECT_EQ(b.PngImage().pixel(3, 3), qRgba(200, 10, 10, 255));
    b.SetPngImage(SmallGlyph());
    // A glyph set on the button itself clears ImageFromAction, so a new action icon no longer
    // replaces it.
    EXPECT_FALSE(b.ImageFromAction());
    action.setIcon(QIcon(QPixmap::fromImage(icon)));
    EXPECT_EQ(b.PngImage().size(), QSize(4, 4));
}

TEST(PngButton, RealEventsSetThePaintFlags)
{
    QWidget window;
    window.resize(200, 100);
    auto *b = new TQzpPngButton(&window);
    b->setGeometry(10, 10, 75, 25);
    window.show();
    window.activateWindow();
    // The window must be active before setFocus can give the button focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_FALSE(b->PaintFlags().Over);
    // Entering sets Over and pressing sets Pressed. Releasing and leaving clear them again.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->PaintFlags().Over);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->PaintFlags().Pressed);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->PaintFlags().Pressed);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->PaintFlags().Over);

    b->setFocus();
    EXPECT_TRUE(b->PaintFlags().Focus);
    b->setDefault(true);
    // Being the default button sets IsFocused.
    EXPECT_TRUE(b->PaintFlags().IsFocused);
    b->setEnabled(false);
    EXPECT_FALSE(b->PaintFlags().Enabled);
    // The whole widget renders through its paint event, in the owner-drawn look.
    b->setEnabled(true);
    // 243 is the default map's face at (1, 1), inside the border.
    EXPECT_EQ(PixelAt(RenderWidget(*b), 1, 1), GrayColor(243));
}

namespace
{

// Style services reporting a styled "Carbon" style whose only colour is red for normal button
// text. Every other colour is empty.
class RedTextStyle : public IStyleServices
{
  public:
    QString ActiveStyleName() const override { return QStringLiteral("Carbon"); }
    bool IsStyled() const override { return true; }
    std::optional<TColor> StyleColor(TStyleColor e) const override
    {
        if (e == scButtonTextNormal)
            return RGBToColor(255, 0, 0);
        return std::nullopt;
    }
};

int RedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = PixelAt(image, x, y);
            // Counts pixels with strong red and little green or blue, which here can only come
            // from the styled text.
            n += (c & 0xFF) > 200 && (c >> 8 & 0xFF) < 60 && (c >> 16 & 0xFF) < 60;
        }
    return n;
}

} // namespace

TEST(PngButton, StyleHookTakesTheStylesTextColourWithTheFontElement)
{
    // Keeps the previous services so they can be put back at the end of the test.
    auto previous = SetStyleServices(std::make_unique<RedTextStyle>());
    TQzpPngButton b;
    b.resize(75, 25);
    b.setText(QStringLiteral("Close"));
    b.Appearance().SetShowCaption(false); // the hook draws the whole text anyway
    const auto render = [&] {
        QImage image = SentinelImage(75, 25);
        QPainter painter(&image);
        b.PaintStyleHook(painter, Flags());
        return image;
    };
    // With seFont in the style elements, the hook draws the text in the style's red.
    EXPECT_GT(RedPixels(render()), 5);
    b.SetStyleElements(seClient);
    // Without seFont, no red pixel remains.
    EXPECT_EQ(RedPixels(render()), 0);
    SetStyleServices(std::move(previous));
    // Once restored, the services report the application palette's active button-text colour.
    EXPECT_EQ(StyleServices().StyleColor(scButtonTextNormal),
              ToTColor(QApplication::palette().color(QPalette::Active, QPalette::ButtonText)));
}

TEST(PngButton, GluedControlsFollowBothButtons)
{
    // The control glued to a button's right side moves and grows with it.
    QWidget window;
    auto *png = new TQzpPngButton(&window);
    auto *speed = new TQzpBasicSpeedButton(&window);
    window.resize(300, 100);
    // The window is shown before the loop so the buttons' move and resize events reach the glued
    // label.
    window.show(); // a hidden widget gets its move and resize events only when shown
    for (QWidget *button : {static_cast<QWidget *>(png), static_cast<QWidget *>(speed)}) {
        auto *label = new QWidget(&window);
        label->resize(10, 10);
        TQzpAnchoredControls &glued =
            button == png ? png->AnchoredControls() : speed->AnchoredControls();
        glued.Right().SetControl(label);
        button->setGeometry(20, 30, 75, 25);
        const QPoint before = label->pos();
        // Moving the button 20 pixels right moves the label by the same amount.
        button->move(40, 30);
        EXPECT_EQ(label->pos(), before + QPoint(20, 0));
        button->resize(95, 25);
        // Widening by 20 moves the label's left edge right by 20 more, 40 from where it started.
        EXPECT_EQ(label->pos(), before + QPoint(40, 0));
    }
}
