/*
 * Exercises style loading end to end: TVisualStyles scans a folder of descriptor files,
 * TStyleManager registers and activates styles on the application palette, style sheet and system
 * colour resolver, and free functions pick the startup style, switch folders and derive disabled
 * text colours. The manager is a single application-wide instance, so the fixture resets it before
 * and after each test. Each test writes its descriptors into its own temporary folder. Contrast is
 * measured with the WCAG relative-luminance ratio, the same measure the shipped styles are held
 * to.
 */
#include <gtest/gtest.h>

#include "components/StyleServices.h"
#include "foundation/Colors.h"
#include "ui/StyleManager.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cmath>

using namespace kelvara;

namespace
{

// Builds a minimal descriptor with six palette roles and CRLF line ends; extra is appended after
// the palette, so plain keys land in [Palette] while a new header opens its own section.
QByteArray Descriptor(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Style]\r\nName=" + name +
           "\r\n[Palette]\r\nWindow=#333333\r\nWindowText=#C8C8C8\r\nBase=#202020\r\n"
           "Text=#C8C8C8\r\nButton=#2D2D2D\r\nButtonText=#C8C8C8\r\n" +
           extra;
}

} // namespace

// The style state is the whole application's: every test returns to the Windows look.
class StyleManagerTest : public ::testing::Test
{
  protected:
    // Resetting here as well as in TearDown means a style left active by any earlier test cannot
    // change what this one sees.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        TStyleManager::Instance().Reset();
    }
    void TearDown() override { TStyleManager::Instance().Reset(); }
    // Parent folders are made first so nested names such as "sub/j-sub.vsf" can be written.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.path() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir tmp;
};

TEST_F(StyleManagerTest, FolderOfStyleFiles)
{
    Write("b-carbon.vsf", Descriptor("Carbon"));
    Write("a-sheet.vsf", Descriptor("Sheeted", "[StyleSheet]\r\nFile=s.qss\r\n"));
    Write("s.qss", "QLabel { font-weight: bold; }");
    Write("c-binary.vsf", QByteArray("\x00\x01\x02VSF\xff\xfe", 9));
    Write("d-noname.vsf", Descriptor(""));
    Write("e-badcolour.vsf", Descriptor("Bad", "Highlight=#12345G\r\n"));
    Write("f-nosheet.vsf", Descriptor("NoSheet", "[StyleSheet]\r\nFile=missing.qss\r\n"));
    Write("f2-escape.vsf", Descriptor("Escape", "[StyleSheet]\r\nFile=../s.qss\r\n"));
    Write("g-second.vsf", Descriptor("carbon"));
    Write("h-windows.vsf", Descriptor("windows"));
    Write("I-UPPER.VSF", Descriptor("Upper"));
    Write("sub/j-sub.vsf", Descriptor("Nested"));
    const QString missingRole = "[Style]\r\nName=Partial\r\n[Palette]\r\nWindow=#333333\r\n";
    Write("k-partial.vsf", missingRole.toUtf8());

    TVisualStyles styles(tmp.path());
    QStringList names;
    for (const TVisualStyle &s : styles.Styles())
        names << s.Name;
    // Only four styles survive: the built-in Windows first, then the valid files in file-name
    // order. Binary, nameless, bad-colour, missing-sheet, escaping-sheet and partial descriptors
    // are dropped, as are a second "carbon", a "windows" that clashes with the built-in, and
    // anything in a subfolder. The upper-case extension is still accepted.
    EXPECT_EQ(names, QStringList({"Windows", "Sheeted", "Carbon", "Upper"}));
    EXPECT_EQ(styles.ActiveStyle().Name, "Windows");
    // Lookup ignores case, and the index counts the built-in style as 0, so Carbon is 2.
    EXPECT_EQ(styles.GetStyleIndex("CARBON"), 2);
    EXPECT_EQ(styles.GetStyleIndex("Nested"), -1);

    // Activation also ignores case, and the manager reports the name as the file spelled it.
    styles.SetStyle("carbon");
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), "Carbon");
    EXPECT_EQ(styles.ActiveStyle().Index, 2);
    styles.SetStyle("Nested"); // unknown: nothing happens
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), "Carbon");
    styles.SetStyle("Sheeted");
    // The sheet named in the descriptor becomes the application's style sheet, and going back to
    // Windows clears it again.
    EXPECT_TRUE(qApp->styleSheet().contains("font-weight: bold"));
    styles.SetStyle("Windows");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(styles.AsText().contains("Index: 3 / Name: Upper\r\n"));
}

TEST_F(StyleManagerTest, ActivationReachesEveryWidgetAndTheColourResolver)
{
    const QString file = Write("carbon.vsf", Descriptor("Carbon", "Highlight=#265F78\r\n"));
    // A file can be registered only once; loading the same path a second time returns false.
    ASSERT_TRUE(TStyleManager::Instance().LoadFromFile(file));
    EXPECT_FALSE(TStyleManager::Instance().LoadFromFile(file)); // registered already
    // The label is never shown, yet it still takes the new palette, so activation reaches widgets
    // that are not visible.
    QWidget hidden;
    QLabel label(&hidden);
    ASSERT_TRUE(TStyleManager::Instance().TrySetStyle("Carbon"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xC8, 0xC8, 0xC8));
    // System colours resolve through the active style: clBtnFace takes the Button role #2D2D2D,
    // and clHighlight takes the extra Highlight key.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBToColor(0x2D, 0x2D, 0x2D));
    EXPECT_EQ(ColorToRGB(clHighlight), RGBToColor(0x26, 0x5F, 0x78));
    EXPECT_TRUE(StyleServices().IsStyled());
    EXPECT_EQ(StyleServices().ActiveStyleName(), "Carbon");
    // value_or(0) turns a missing panel colour into a mismatch instead of an exception.
    EXPECT_EQ(StyleServices().StyleColor(scPanel).value_or(0), RGBToColor(0x33, 0x33, 0x33));

    ASSERT_TRUE(TStyleManager::Instance().TrySetStyle("windows"));
    // Going back to Windows restores the stock button face #F0F0F0 and clears the styled flag.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBToColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_FALSE(StyleServices().IsStyled());
    EXPECT_FALSE(TStyleManager::Instance().TrySetStyle("Unknown"));
}

namespace
{

// Linearises each sRGB channel and weights it by the eye's sensitivity. White gives 1.0 and black
// 0, so their ratio is (1 + 0.05) / (0 + 0.05) = 21.
double Luminance(const QColor &c)
{
    auto ch = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
}
double GuidelineContrast(const QColor &a, const QColor &b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// Each shipped file must parse, carry its expected name, map to its palette index, and keep the
// window, field and button text at 4.5:1 on their grounds.
TEST(ShippedStylesTest, EachIsValidReadableAndSelectsItsPalette)
{
    const QString dir = QStringLiteral(KELVARA_SOURCE_DIR "/app/styles");
    const struct {
        const char *file;
        const char *name;
        int palette;
    } styles[] = {
        {"auric-mod.vsf", "Auric Mod", spAuric},
        {"carbon.vsf", "Carbon", spCarbon},
        {"charcoal-dark-slate-mod.vsf", "Charcoal Dark Slate Mod", spCharcoal},
        {"iceberg-classico.vsf", "Iceberg Classico", spIceberg},
        {"luna-mod.vsf", "Luna Mod", spLuna},
        {"silver.vsf", "Silver", spSilver},
        {"slate-classico-mod.vsf", "Slate Classico Mod", spSlate},
        {"tabletdark.vsf", "TabletDark", spTabletDark},
        {"cobalt-xemedia.vsf", "Cobalt XEMedia", spCobalt},
    };
    for (const auto &s : styles) {
        SCOPED_TRACE(s.file);
        const auto d = ReadStyleFile(dir + "/" + s.file);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->Name, s.name);
        EXPECT_EQ(GetStyleColorsIndex(d->Name), s.palette);
        const QPalette &p = d->Palette;
        EXPECT_GE(GuidelineContrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 4.5);
        EXPECT_GE(GuidelineContrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5);
        EXPECT_GE(GuidelineContrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5);
    }
}

// The settings may name a style whose file is gone, or a styles folder of their own.
TEST_F(StyleManagerTest, SettingsStyleNameAndStylesFolder)
{
    TVisualStyles styles(tmp.path() + "/missing");
    // A folder that does not exist leaves only the built-in look. A startup name that matches no
    // style, or is empty, falls back to "Windows"; a name that matches in any case is returned as
    // given.
    EXPECT_EQ(styles.Count(), 1); // only the built-in look
    EXPECT_EQ(StartupStyleName(styles, "Carbon"), "Windows");
    EXPECT_EQ(StartupStyleName(styles, ""), "Windows");
    EXPECT_EQ(StartupStyleName(styles, "windows"), "windows");

    Write("own/carbon.vsf", Descriptor("Carbon"));
    // Switching folders rescans them, so the Carbon file becomes the second style; naming the
    // current folder again returns false and changes nothing.
    EXPECT_TRUE(ChangeStylesDirectory(styles, tmp.path() + "/own"));
    EXPECT_EQ(styles.Directory(), tmp.path() + "/own");
    ASSERT_EQ(styles.Count(), 2);
    EXPECT_EQ(styles.Styles()[1].Name, "Carbon");
    EXPECT_EQ(StartupStyleName(styles, "CARBON"), "CARBON");
    EXPECT_FALSE(ChangeStylesDirectory(styles, tmp.path() + "/own")); // the same folder
    EXPECT_EQ(styles.Count(), 2);
}

// A disabled text keeps 2:1 to the enabled text and to its ground; the style's own colour is
// kept where it does. A descriptor without disabled grounds gives fields and buttons that take
// no input the window's.
TEST_F(StyleManagerTest, DisabledTextsStandApartAndDisabledGroundsComeFromTheDescriptor)
{
    // Preferred is the style's own disabled colour. It is kept only when it is 2:1 from both the
    // text and the ground: #A6A6A6 sits too near #E6E6E6 text, and #404040 is lost on #333333.
    const struct {
        const char *Name;
        QColor Preferred, Text, Ground;
        bool KeepsPreferred;
    } cases[] = {
        {"style colour apart and legible", QColor(0x8A, 0x8A, 0x8A), QColor(0xC8, 0xC8, 0xC8),
         QColor(0x32, 0x32, 0x32), true},
        {"style colour too near the text", QColor(0xA6, 0xA6, 0xA6), QColor(0xE6, 0xE6, 0xE6),
         QColor(0x48, 0x48, 0x48), false},
        {"style colour lost on the ground", QColor(0x40, 0x40, 0x40), QColor(0xC8, 0xC8, 0xC8),
         QColor(0x33, 0x33, 0x33), false},
        {"no style colour, light ground", QColor(), QColor(0, 0, 0), QColor(0xF0, 0xF0, 0xF0),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QColor d = DisabledTextColor(c.Preferred, c.Text, c.Ground);
        EXPECT_EQ(d == c.Preferred, c.KeepsPreferred) << d.name().toStdString();
        EXPECT_GE(GuidelineContrast(d, c.Text), DisabledContrast);
        EXPECT_GE(GuidelineContrast(d, c.Ground), DisabledContrast);
    }
    // Text and ground too near for both: the colour between them that comes nearest.
    const QColor text(0x90, 0x90, 0x90), ground(0x60, 0x60, 0x60);
    // #909090 and #606060 are too close for any colour to reach 2:1 from both, so the best
    // in-between colour is only held above 1.2.
    const QColor d = DisabledTextColor(QColor(), text, ground);
    EXPECT_GT(std::min(GuidelineContrast(d, text), GuidelineContrast(d, ground)), 1.2);

    const auto given = ReadStyleFile(Write(
        "given.vsf", Descriptor("Given", "DisabledBase=#404040\r\nDisabledButton=#414141\r\n")));
    const auto derived = ReadStyleFile(Write("derived.vsf", Descriptor("Derived")));
    ASSERT_TRUE(given && derived);
    EXPECT_EQ(given->Palette.color(QPalette::Disabled, QPalette::Base), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(given->Palette.color(QPalette::Disabled, QPalette::Button), QColor(0x41, 0x41, 0x41));
    // Without DisabledBase and DisabledButton keys, disabled fields and buttons take the Window
    // colour #333333, while the active Base keeps its own #202020.
    for (const auto role : {QPalette::Base, QPalette::Button})
        EXPECT_EQ(derived->Palette.color(QPalette::Disabled, role), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(derived->Palette.color(QPalette::Active, QPalette::Base), QColor(0x20, 0x20, 0x20));
}
