// The main window under the visual styles: the start-up steps, the switch at run time and the
// way back to the designed Windows look.
#include "ui/MainStyles.h"

#include "components/AdvSplitter.h"
#include "components/BasicPanel.h"
#include "components/Canvas.h"
#include "components/Panel.h"
#include "components/PngButton.h"
#include "components/StyleServices.h"
#include "engine/Types.h"
#include "tests/support/Pixels.h"
#include "ui/Errors.h"
#include "ui/FileGrid.h"
#include "ui/Glyphs.h"
#include "ui/Main.h"
#include "ui/MainImages.h"
#include "ui/MainPanels.h"
#include "ui/SkinManager.h"
#include "ui/StyleManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// Every test starts and ends in the Windows look with no styles loaded: the palette, sheet,
// colour resolver and style colours are the application's.
class MainStyles : public ::testing::Test
{
  protected:
    // Serves as the program folder handed to TFormMain, so the settings file and styles folders
    // are written inside it and removed with the fixture.
    QTemporaryDir dir;

    void SetUp() override
    {
        // A failed ASSERT in SetUp ends the test before its body, so no form is built on a folder
        // that does not exist.
        ASSERT_TRUE(dir.isValid());
        // The style manager is a singleton that outlives each form, so it is reset at both ends; a
        // style activated by one test cannot reach the next.
        TStyleManager::Instance().Reset();
    }
    void TearDown() override { TStyleManager::Instance().Reset(); }

    // The shipped styles in the program's styles folder.
    void ShipStyles(const QString &folder = QStringLiteral("styles"))
    {
        // KELVARA_SOURCE_DIR is a string literal pasted before "/app/styles", so the style files
        // come from the source tree.
        const QDir source(QStringLiteral(KELVARA_SOURCE_DIR "/app/styles"));
        // mkpath also succeeds when the folder exists. The default name "styles" is the folder the
        // form finds without a StylesDir key, as the switching test relies on.
        QDir().mkpath(dir.filePath(folder));
        // Only *.vsf files are copied. An ASSERT inside this void helper returns from the helper
        // alone, and the calling test goes on.
        for (const QString &name : source.entryList({QStringLiteral("*.vsf")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), dir.filePath(folder + u'/' + name)));
    }
    void WriteIni(const QByteArray &text)
    {
        // Kelvara.ini in the program folder is the file the form reads at construction
        // (AppParams.IniName).
        QFile ini(dir.filePath(QStringLiteral("Kelvara.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // QFile closes in its destructor, so the text is on disk before the test builds the form.
        ini.write(text);
    }
};

QRgb Rgb(TColor c)
{
    // Turned into a QRgb so it compares with a palette colour's rgb(), whose alpha is always 255.
    return ToQColor(c).rgb();
}

// What a PNG button's look is made of, to compare two of them.
QList<TColor> Look(const TQzpPngButton &b)
{
    // The DefaultDrawing setting comes first, cast to TColor so the whole look fits one list. Five
    // states with three colours each follow, so a look has 1 + 5 x 3 = 16 entries.
    QList<TColor> look{static_cast<TColor>(b.Appearance().DefaultDrawing())};
    // Reached through a const_cast; the appearance is only read here.
    const TQzpButtonAppearance &a = const_cast<TQzpPngButton &>(b).Appearance();
    // The states are always read in this order, so two looks compare entry by entry.
    for (const TQzpItemStateParams *s :
         {&a.Normal(), &a.Hot(), &a.Down(), &a.Focused(), &a.Disabled()})
        look << s->Color() << s->Border().Color() << s->UpperGradient().ColorFrom();
    return look;
}

// The main and error windows as pictures, for a look at them.
void SaveRenders(TFormMain &form, const char *style)
{
    // With no KELVARA_RENDER_DIR nothing is written. The folder it names must already exist,
    // because save() creates no folders.
    if (!qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
        return;
    const QString dir = qEnvironmentVariable("KELVARA_RENDER_DIR") + u'/';
    form.grab().save(dir + "main-" + style + ".png");
    TFormErrors *errors = form.FormErrors();
    // An overlong path line shows how the errors window lays out wide text. It stays in that
    // window for the rest of the test.
    errors->AppendLines({QStringLiteral("1: /home/user/Music/A very long folder name/and an "
                                        "even longer file name of a concert recording.mkv")});
    // A fixed size, so the error renders of different styles compare side by side.
    errors->resize(640, 240);
    errors->grab().save(dir + "errors-" + style + ".png");
}

// An opaque pixel of the copy glyph, to see which image list a button's glyph came from.
QPoint OpaqueGlyphPixel()
{
    const QImage &g = ProgramGlyph(TGlyphKind::TagCopy);
    // The scan goes row by row from the top-left, so the first fully opaque pixel is returned. The
    // button's glyph is then read at that same point.
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if (qAlpha(g.pixel(x, y)) == 255)
                return {x, y};
    // A glyph with no opaque pixel gives (0, 0), and the alpha checks would then read that corner.
    return {};
}

} // namespace

TEST(MainWindowsColors, TheDesignedColoursFillTheirWindowsEntries)
{
    // Each setter gets its own value, so an entry filled from the wrong property shows as a
    // mismatch.
    TQZNxFlipPanel flip;
    flip.SetColor(0x010203);
    flip.SetHeaderColor(0x040506);
    flip.SetHeaderColorTo(0x070809);
    flip.SetHeaderHotBorderColor(0x0A0B0C);
    flip.HeaderFont().SetColor(0x0D0E0F);
    flip.SetHeaderHotColor(0x101112);
    flip.SetToggleTriangleColor(0x131415);
    flip.SetToggleTriangleHotColor(0x161718);
    TQZAdvSplitter splitter;
    // SetupMainSplitter gives the splitter its designed colours. The table checks these as
    // literals, not as values read back.
    SetupMainSplitter(splitter);
    TQZNxTrackBar6 volume;
    volume.SetTickMarkColor(0x202122);
    volume.SetSignsColor(0x232425);

    // Value-initialised, so every entry starts at zero.
    TStyleColors c{};
    // A marker that must come back unchanged. scFlipBorderColor instead takes the panel's header
    // hot border colour, 0x0A0B0C.
    c[scFlipHeaderHotBorderColor] = 0x777777; // not the main window's: left alone
    FillMainWindowsColors(c, flip, splitter, volume);
    // Grid selection gets a fixed value that none of the three controls supplies.
    EXPECT_EQ(c[scGridSelection], 0xC7D6BAu);
    const std::pair<TStyleColorIndex, TColor> expected[] = {
        {scFlipPanelColor, 0x010203},
        {scFlipHeaderColor, 0x040506},
        {scFlipHeaderColorTo, 0x070809},
        {scFlipBorderColor, 0x0A0B0C},
        {scFlipHeaderFont, 0x0D0E0F},
        {scFlipHeaderHotColor, 0x101112},
        {scFlipTriangleColor, 0x131415},
        {scFlipTriangleHotColor, 0x161718},
        {scFlipHeaderHotBorderColor, 0x777777},
        {scSplitterColor, 0xF0F0F0},
        {scSplitterHotColor, 0xDADADA},
        {scSplitterGripColor, 0xA5A5A5},
        {scTrackTickMark, 0x202122},
        {scTrackSigns, 0x232425},
        {scTrackThumb, volume.ThumbColor()},
        {scTrackProgress, volume.ProgressColor()}};
    for (const auto &[entry, colour] : expected)
        EXPECT_EQ(c[entry], colour) << "entry " << int(entry);
}

TEST(MainImages, TheDarkListIsTheLightOneFadedAndActionsFollowTheSwitch)
{
    TMainImageLists lists;
    QImage light(16, 16, QImage::Format_ARGB32);
    // Opaque everywhere except one half-transparent pixel, so the fading is checked at two alpha
    // levels.
    light.fill(qRgba(10, 20, 30, 255));
    light.setPixel(0, 0, qRgba(10, 20, 30, 128));
    // AddMain returns the index that SetActionImage takes later.
    const int index = lists.AddMain(light);
    // The dark list is built from the main list and holds one faded copy per image.
    lists.PrepareImageList_Dark();
    ASSERT_EQ(lists.MainDark().size(), 1);
    EXPECT_EQ(qAlpha(lists.MainDark()[0].pixel(1, 1)), 190); // 255 / 256 x 191, rounded
    EXPECT_EQ(qAlpha(lists.MainDark()[0].pixel(0, 0)), 96);  // 128 / 256 x 191 = 95.5
    // Only alpha fades: the colour channels keep the light image's values.
    EXPECT_EQ(qRed(lists.MainDark()[0].pixel(1, 1)), 10);

    QAction action;
    // The action is bound to a list kind and an index rather than to one image, so UseDarkStyle
    // can swap its icon afterwards.
    lists.SetActionImage(&action, TImageListKind::Main, index);
    // Pixel (1, 1) is opaque in the light image, read through the icon's 16x16 pixmap.
    const auto alphaOf = [&] { return qAlpha(action.icon().pixmap(16, 16).toImage().pixel(1, 1)); };
    EXPECT_EQ(alphaOf(), 255);
    lists.UseDarkStyle(true);
    EXPECT_EQ(alphaOf(), 190);
    lists.UseDarkStyle(false);
    EXPECT_EQ(alphaOf(), 255);
    // The list holds one image, so index 7 is out of range; the previous icon is expected to be
    // cleared, not kept.
    lists.SetActionImage(&action, TImageListKind::Main, 7); // out of range: no icon
    EXPECT_TRUE(action.icon().isNull());
}

TEST_F(MainStyles, ASettingsStyleThatIsNotListedStartsInTheWindowsLook)
{
    // No styles folder at all: the settings' Carbon would leave standard widgets in the
    // Windows look under Carbon's panels.
    WriteIni("[MAIN]\r\nLeft=10\r\nStyleName=Carbon\r\n");
    // The form reads the ini from the given folder during construction, with no styles folder
    // present.
    TFormMain form(dir.path());
    // AppParams is process-wide, so the name the start-up fell back to is read after construction.
    EXPECT_EQ(AppParams.StyleName, QStringLiteral("Windows"));
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Windows"));
    EXPECT_FALSE(AppParams.DarkStyle);
    EXPECT_EQ(form.GetWindowState().ActiveStyleName, QStringLiteral("Windows"));
    // The audio panel keeps its designed header colour, so no style colours were put on it.
    EXPECT_EQ(form.fpAudio->HeaderColor(), DesignedFlipPanelLook.HeaderColor);
}

TEST_F(MainStyles, ASettingsStylesFolderIsListedAndItsStyleActivated)
{
    ShipStyles(QStringLiteral("own"));
    // StylesDir points at the "own" folder, and StyleName is written in lower case.
    WriteIni(("[MAIN]\r\nLeft=10\r\nStylesDir=" + dir.filePath(QStringLiteral("own")) +
              "\r\nStyleName=carbon\r\n")
                 .toUtf8());
    TFormMain form(dir.path());
    ASSERT_NE(form.VisualStyles(), nullptr);
    // Found at an index above zero: the folder was listed.
    EXPECT_GT(form.VisualStyles()->GetStyleIndex(QStringLiteral("Cobalt XEMedia")), 0);
    // The lower-case "carbon" from the settings activates the style under its listed spelling.
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Carbon"));
    EXPECT_EQ(form.GetWindowState().ActiveStyleName, QStringLiteral("Carbon"));
    // Carbon counts as a dark style, so DarkStyle is set at the start.
    EXPECT_TRUE(AppParams.DarkStyle);
    EXPECT_EQ(SkinManager().CurrentSkin(), QStringLiteral("Carbon"));
}

TEST_F(MainStyles, SwitchingRecoloursEveryPartAndWindowsBringsTheDesignBack)
{
    ShipStyles();
    TFormMain form(dir.path());
    // This creates the errors window that FormErrors() returns in the checks below.
    form.CreateSecondaryForms();
    // The tag panel is expanded so btnTagCopy is laid out when its look and glyph are read.
    form.fpTag->SetExpanded(true);
    QVector<TFileRow> rows;
    for (int i = 0; i < 3; ++i) {
        TFileRow r;
        r.Directory = QStringLiteral("/home/user/Music/A very long folder name");
        r.FileName =
            QStringLiteral("%1 - an even longer file name of a concert recording.mkv").arg(i + 1);
        r.FullFileName = r.Directory + u'/' + r.FileName;
        // The middle row is unchecked, so grabs show both row states.
        r.Active = i != 1;
        rows << r;
    }
    form.Grid()->Model().AppendRows(rows);
    form.Grid()->SetFooterVisible(true);
    form.Grid()->CalcFooter();
    form.resize(1024, 722);
    form.show();
    // Grabs taken before the window is exposed would show unpainted widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(SkinManager().CurrentSkin(), QStringLiteral("main"));
    // The designed look and grid picture are taken before any style, to compare after the switch
    // back to Windows.
    const QList<TColor> designedButton = Look(*form.btnTagCopy);
    const QImage designedGrid = form.ng->grab().toImage();
    EXPECT_EQ(Look(*form.btnTagCopy), Look(*form.btnT)); // the Windows look copies btnT

    // An unknown name is refused and the settings' style name stays as it was.
    EXPECT_FALSE(form.ApplyStyle(QStringLiteral("No Such Style")));
    EXPECT_EQ(AppParams.StyleName, QStringLiteral("Windows"));

    // Accepted in lower case. AppParams keeps this spelling while the manager reports "Carbon".
    ASSERT_TRUE(form.ApplyStyle(QStringLiteral("carbon")));
    // Lets the queued style-change events reach the widgets before palettes are read or grabs
    // taken.
    QApplication::processEvents();
    const TStyleColors &carbon = VisualStyleColors[spCarbon];
    EXPECT_EQ(AppParams.StyleName, QStringLiteral("carbon"));
    EXPECT_TRUE(AppParams.DarkStyle);
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Carbon"));
    EXPECT_EQ(SkinManager().CurrentSkin(), QStringLiteral("Carbon"));
    SaveRenders(form, "carbon");
    EXPECT_EQ(form.pnNav->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button)); // clBtnFace, resolved again
    // The skin's toolbar colour (the style shades it by a step or two).
    const QColor toolbar(PixelAt(form.tbMain->grab().toImage(), form.tbMain->width() - 3, 3));
    // A tolerance of 4 per channel covers the style's shading.
    EXPECT_NEAR(toolbar.red(), 0x33, 4);
    EXPECT_NEAR(toolbar.blue(), 0x33, 4);
    EXPECT_EQ(form.ng->palette().color(QPalette::Base).rgb(), Rgb(carbon[scGridBackground]));
    // The pack's edit controls resolve their system colours again; disabled, the comment takes
    // the style's ground of a field that takes no input.
    EXPECT_EQ(form.meTagComment->palette().color(QPalette::Base),
              form.meTagComment->isEnabled()
                  ? QApplication::palette().color(QPalette::Base)
                  : QApplication::palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_EQ(form.fpAudio->HeaderColor(), carbon[scFlipHeaderColor]);
    // One pixel of border under a style; the Windows look brings it back to 0.
    EXPECT_EQ(form.fpAudio->BorderWidth(), 1);
    EXPECT_EQ(form.spMain->Appearance().Color(), carbon[scSplitterColor]);
    EXPECT_EQ(form.pnMain->Appearance().Borders().Top().Pen().Color(), carbon[scGridHeaderGrid]);
    EXPECT_EQ(form.pnNav->Appearance().Borders().Left().Pen().Color(), carbon[scGridHeaderGrid]);
    EXPECT_EQ(form.fpAudio->RightCaptionFont().Color(), clWindowText);
    // Carbon has no button look of its own: the buttons draw through the style.
    EXPECT_EQ(form.btnTagCopy->StyleElements(), seFont | seClient | seBorder);
    EXPECT_TRUE(StyleServices().IsStyled());
    // The dark image list: the tag buttons' glyphs are the faded copies.
    EXPECT_TRUE(form.ImageLists().DarkStyle());
    const QPoint opaque = OpaqueGlyphPixel();
    // 190 is the dark list's alpha for an opaque pixel, as in the image-list test.
    EXPECT_EQ(qAlpha(form.btnTagCopy->PngImage().pixel(opaque)), 190);
    // The hints: the grid's background and text, framed in the indicator's hot colour.
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase).rgb(),
              Rgb(carbon[scGridBackground]));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText).rgb(), Rgb(carbon[scGridFont]));
    EXPECT_EQ(HintBorderColor().rgb(), Rgb(carbon[scGridIndicatorHotBackground]));
    // The other windows follow.
    ASSERT_NE(form.FormErrors(), nullptr);
    // The errors window's bottom panel drops its border under a style and gets it back under
    // Windows.
    EXPECT_FALSE(form.FormErrors()->pnBottom->Appearance().DrawBorder());

    // A style with a button look of its own: "Auric Mod" sets the Auric colour map and the Auric
    // skin.
    ASSERT_TRUE(form.ApplyStyle(QStringLiteral("Auric Mod")));
    EXPECT_EQ(form.btnTagCopy->ColorMapType(), cmtVclAuric);
    EXPECT_EQ(form.tbAudioVolume->ProgressFillMode(), pfmFull);
    EXPECT_EQ(SkinManager().CurrentSkin(), QStringLiteral("Auric"));
    SaveRenders(form, "auric");
    // TabletDark is only switched to and rendered, so the return to Windows starts from a third
    // style.
    ASSERT_TRUE(form.ApplyStyle(QStringLiteral("TabletDark")));
    SaveRenders(form, "tabletdark");

    ASSERT_TRUE(form.ApplyStyle(QStringLiteral("Windows")));
    QApplication::processEvents();
    EXPECT_FALSE(AppParams.DarkStyle);
    EXPECT_EQ(SkinManager().CurrentSkin(), QStringLiteral("main"));
    // In the Windows look the toolbar carries no style sheet at all.
    EXPECT_TRUE(form.tbMain->styleSheet().isEmpty());
    EXPECT_FALSE(form.ImageLists().DarkStyle());
    EXPECT_EQ(qAlpha(form.btnTagCopy->PngImage().pixel(opaque)), 255);
    EXPECT_EQ(Look(*form.btnTagCopy), designedButton);
    EXPECT_EQ(form.fpAudio->HeaderColor(), DesignedFlipPanelLook.HeaderColor);
    EXPECT_EQ(form.fpAudio->BorderWidth(), 0);
    EXPECT_EQ(form.spMain->Appearance().Color(), 0xF0F0F0u);
    EXPECT_EQ(form.pnMain->Appearance().Borders().Top().Pen().Color(), 0xB7B7B7u);
    EXPECT_EQ(form.tbAudioVolume->ProgressFillMode(), pfmFullWithBorder);
    EXPECT_TRUE(form.FormErrors()->pnBottom->Appearance().DrawBorder());
    // The colours come back; the grid's size may differ, as the panels beside it follow their
    // captions' room.
    const QImage grid = form.ng->grab().toImage();
    // A negative offset counts from the far edge: for a width of 500, (-6 + 500) % 500 = 494,
    // while (3 + 500) % 500 stays 3. So two grabs of different sizes compare at matching points.
    for (const QPoint at : {QPoint(3, 3), QPoint(-6, -6)}) // a header and the empty background
        EXPECT_EQ(grid.pixel((at.x() + grid.width()) % grid.width(),
                             (at.y() + grid.height()) % grid.height()),
                  designedGrid.pixel((at.x() + designedGrid.width()) % designedGrid.width(),
                                     (at.y() + designedGrid.height()) % designedGrid.height()));
    SaveRenders(form, "windows");
}

TEST_F(MainStyles, HintsAreFramedInTheirOwnColour)
{
    // The application style is set up first, because the frame is drawn through
    // QApplication::style().
    EnsureApplicationStyle();
    // The arguments are background, text and frame. TColor holds red in the low byte: 0x00102030
    // becomes qRgb(0x30, 0x20, 0x10), and 0x000000FF becomes the red frame.
    SetHintColors(0x00102030, 0x00FFFFFF, 0x000000FF);
    QImage image(40, 20, QImage::Format_ARGB32);
    // A green fill, so a pixel the primitive leaves undrawn shows up.
    image.fill(Qt::green);
    {
        // The painter ends with this block, before any pixel is read.
        QPainter p(&image);
        QStyleOption option;
        option.rect = image.rect();
        option.palette = QToolTip::palette();
        QApplication::style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &p);
    }
    // Opposite corners are both red, so the frame runs round the whole rectangle.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0, 0));
    EXPECT_EQ(image.pixel(39, 19), qRgb(0xFF, 0, 0));
    EXPECT_EQ(image.pixel(20, 10), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::white));
}

TEST_F(MainStyles, TheNavigationToolbarTakesTheMenuBarLookUnderCarbonOnly)
{
    ShipStyles();
    TFormMain form(dir.path());
    form.resize(1024, 722);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    struct Case {
        const char *style, *skin;
        bool dark, menuBar;
    };
    // Luna Mod is light with the toolbar look, Carbon is dark with the menu-bar look, and Windows
    // ends the run in the designed look.
    const Case cases[] = {{"Luna Mod", "Luna", false, false},
                          {"Carbon", "Carbon", true, true},
                          {"Windows", "main", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // The styles are applied in table order on one form, so each case also checks that the
        // previous look is undone.
        ASSERT_TRUE(form.ApplyStyle(QLatin1String(c.style)));
        QApplication::processEvents();
        ASSERT_EQ(SkinManager().CurrentSkin(), QLatin1String(c.skin));
        // MenuBarLook reports whether the skin gave tbNav the menu-bar look.
        EXPECT_EQ(SkinManager().MenuBarLook(form.tbNav), c.menuBar);
        if (qEnvironmentVariableIsSet("KELVARA_RENDER_DIR"))
            form.pnNav->grab().save(qEnvironmentVariable("KELVARA_RENDER_DIR") + "/nav-" +
                                    QLatin1String(c.style) + ".png");
        EXPECT_EQ(form.ImageLists().DarkStyle(), c.dark);
        // The toolbar beside it keeps the toolbar look; tbNav differs exactly as a menu bar.
        EXPECT_EQ(form.tbNav->styleSheet() == form.tbMain->styleSheet(), !c.menuBar);
        QString menuBarSheet;
        // The expected sheet is built the same way from the built-in skin of that name, with the
        // menu-bar argument true. If no entry matches or loading fails it stays empty; it is
        // compared only in menu-bar cases.
        for (const TBuiltInSkin &s : BuiltInSkins)
            if (QLatin1String(s.Name) == QLatin1String(c.skin))
                if (const auto lines = LoadSkinFromResource(QLatin1String(s.Resource)))
                    menuBarSheet = SkinStyleSheet(*ParseSkin(*lines), true);
        if (c.menuBar) {
            EXPECT_EQ(form.tbNav->styleSheet(), menuBarSheet);
            // Carbon's menu colour #3A3A3A on an empty part of the bar.
            const QColor face(PixelAt(form.tbNav->grab().toImage(), form.tbNav->width() - 2, 2));
            EXPECT_NEAR(face.red(), 0x3A, 4);
        }
    }
    // After Windows, tbNav carries no sheet.
    EXPECT_TRUE(form.tbNav->styleSheet().isEmpty());
}
