/*
 * Checks a splitter bar widget end to end: how it paints its gradient, grips and hot border, how
 * it finds and resizes the widget beside it, what double-clicks and mouse drags do to that
 * widget's size, and how the size is kept in an ini file. TSplitFixture builds the shared scene: a
 * stretching area, the bar aligned right and a neighbour fixed at 200 in a 500 x 100 horizontal
 * layout, with OnMoved calls counted in Moved. Its Mouse sends press, move and release events
 * whose global point is shifted by dx from a point inside the bar, so a drag is given as offsets
 * from where it started. Render sizes a bar with no parent before rendering it, so the pixel
 * checks know its exact width and height.
 */
#include <gtest/gtest.h>

#include "components/AdvSplitter.h"
#include "foundation/MemIniFile.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

// A bar of the given size, rendered without a parent.
QImage Render(TQZAdvSplitter &s, int W, int H)
{
    // Both the fixed size and the resize are set, so the rendered image has exactly W x H pixels
    // even after SetAlign has given the bar its own thickness.
    s.setFixedSize(W, H);
    s.resize(W, H);
    return RenderWidget(s);
}

// With both gradient ends the same colour the face is flat, so any pixel that differs from it
// belongs to the grip or the glyph.
void SetFlat(TQZAdvSplitter &s, TColor c)
{
    s.Appearance().SetColor(c);
    s.Appearance().SetColorTo(c);
}

// Stretching area, bar, neighbour fixed at 200, in a 500 x 100 parent.
struct TSplitFixture {
    // Parent owns the area, the bar and the neighbour through Qt parenting; they go with the
    // fixture.
    QWidget Parent;
    QWidget *Area;
    TQZAdvSplitter *Bar;
    QWidget *Neighbour;
    // Counts OnMoved calls; the tests compare it with the number of resizes they expect.
    int Moved = 0;

    TSplitFixture()
    {
        auto *layout = new QHBoxLayout(&Parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Area = new QWidget(&Parent);
        Bar = new TQZAdvSplitter(&Parent);
        Bar->setObjectName("spTest");
        // Aligned right, the bar sizes the widget after it in the layout, and a drag to the left
        // makes that widget wider.
        Bar->SetAlign(alRight);
        Neighbour = new QWidget(&Parent);
        // The area has stretch 1 and takes the rest: 500 - 3 - 200 = 297 at the start.
        Neighbour->setFixedWidth(200);
        layout->addWidget(Area, 1);
        layout->addWidget(Bar);
        layout->addWidget(Neighbour);
        Parent.resize(500, 100);
        // The parent is shown and the layout activated so that widths are settled before any test
        // reads them.
        Parent.show();
        layout->activate();
        Bar->OnMoved = [this](QObject *) { ++Moved; };
    }

    // dx is the horizontal distance from the press point; the event's local position is worked out
    // again from the shifted global point, so it can fall outside the bar.
    void Mouse(QEvent::Type type, int dx)
    {
        const QPoint local(1, 50);
        const QPoint global = Bar->mapToGlobal(QPoint(1, 50)) + QPoint(dx, 0);
        // A release reports no buttons held, as a real release does; press and move report the
        // left button.
        QMouseEvent e(type, Bar->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        Q_UNUSED(local);
        QApplication::sendEvent(Bar, &e);
    }
};

} // namespace

TEST(AdvSplitter, BandsChangeAcrossTheBarsThicknessAndHotColoursFollowTheMouse)
{
    TQZAdvSplitter right;
    right.SetAlign(alRight);
    right.Appearance().SetColor(0x000000);
    right.Appearance().SetColorTo(0x404040);
    right.SetGripStyle(sgNone);
    // Aligned right, the gradient runs across x: all three columns hold the same colour in every
    // row that is checked.
    QImage img = Render(right, 3, 40);
    // Halves to even put band 16 into column 0; away from zero would leave 15 there.
    for (int y : {0, 20, 39}) {
        EXPECT_EQ(PixelAt(img, 0, y), 0x101010u);
        EXPECT_EQ(PixelAt(img, 1, y), 0x2F2F2Fu);
        EXPECT_EQ(PixelAt(img, 2, y), 0x3F3F3Fu);
    }

    TQZAdvSplitter bottom;
    bottom.SetAlign(alBottom);
    bottom.Appearance().SetColor(0x000000);
    bottom.Appearance().SetColorTo(0x404040);
    bottom.SetGripStyle(sgNone);
    // Aligned at the bottom, the same three bands run down the rows instead.
    img = Render(bottom, 40, 3);
    for (int x : {0, 39}) {
        EXPECT_EQ(PixelAt(img, x, 0), 0x101010u);
        EXPECT_EQ(PixelAt(img, x, 1), 0x2F2F2Fu);
        EXPECT_EQ(PixelAt(img, x, 2), 0x3F3F3Fu);
    }

    // Hot colours after the mouse entered; a border colour outlines the bar.
    right.Appearance().SetColorHot(0x202020);
    right.Appearance().SetColorHotTo(0x202020);
    right.Appearance().SetBorderColorHot(0x0000FF);
    // After the enter event the flat hot colour fills the middle column, and the hot border covers
    // columns 0 and 2 and rows 0 and 39.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&right, &enter);
    img = RenderWidget(right);
    EXPECT_EQ(PixelAt(img, 1, 20), 0x202020u);
    for (QPoint p : {QPoint(0, 20), QPoint(2, 20), QPoint(1, 0), QPoint(1, 39)})
        EXPECT_EQ(PixelAt(img, p.x(), p.y()), 0x0000FFu) << p.x() << "," << p.y();
    // Leave brings back the normal gradient, so the middle column has band 0x2F2F2F again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&right, &leave);
    img = RenderWidget(right);
    EXPECT_EQ(PixelAt(img, 1, 20), 0x2F2F2Fu);
}

TEST(AdvSplitter, GripStylesOnAColumnAndARow)
{
    // Right-aligned 3 x 200: y0 = 83, mx = 1.
    const auto column = [](TSplitterGripStyle grip, TColor face) {
        TQZAdvSplitter s;
        s.SetAlign(alRight);
        SetFlat(s, face);
        s.SetGripStyle(grip);
        return Render(s, 3, 200);
    };
    QImage img = column(sgFlatDots, 0xFFFFFF);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 3; ++x) {
            // Flat dots take columns 0 and 1 from row 84 to row 117, two rows on and two off:
            // 84-85, 88-89, and so on up to 116-117, nine dots in all, each 0xA5A5A5.
            const bool dot = x <= 1 && y >= 84 && y <= 117 && (y - 84) % 4 < 2;
            ASSERT_EQ(PixelAt(img, x, y), dot ? 0xA5A5A5u : 0xFFFFFFu) << x << "," << y;
        }

    img = column(sgDots, 0xC0C0C0);
    // sgDots on a 0xC0C0C0 face: dark at column 0 from row 83, the face colour in column 1 and
    // white in column 2 at row 84.
    EXPECT_EQ(PixelAt(img, 0, 83), 0x000000u);
    EXPECT_EQ(PixelAt(img, 0, 84), 0x000000u);
    EXPECT_EQ(PixelAt(img, 1, 84), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(img, 2, 84), 0xFFFFFFu);

    img = column(sgNone, 0xFFFFFF);
    // With no grip, every pixel keeps the flat face colour.
    EXPECT_TRUE(ChangedPixels(img, 0xFFFFFF).empty());

    // A glyph replaces the grip: a 1 x 1 red picture lands at (3-1)/2+1, (200-1)/2+1.
    TQZAdvSplitter glyph;
    glyph.SetAlign(alRight);
    SetFlat(glyph, 0xFFFFFF);
    glyph.SetGripStyle(sgFlatDots);
    QImage pic(1, 1, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    glyph.SetGlyph(pic);
    img = Render(glyph, 3, 200);
    // The single changed pixel is the glyph at (2, 100); none of the flat dots are drawn while a
    // glyph is set.
    EXPECT_EQ(ChangedPixels(img, 0xFFFFFF), (std::vector<QPoint>{{2, 100}}));

    // The row form is the same, transposed.
    TQZAdvSplitter row;
    row.SetAlign(alBottom);
    SetFlat(row, 0xFFFFFF);
    row.SetGripStyle(sgFlatDots);
    // Aligned at the bottom, the dot pattern runs along x in rows 0 and 1, the column case with x
    // and y swapped.
    img = Render(row, 200, 3);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 3; ++y) {
            const bool dot = y <= 1 && x >= 84 && x <= 117 && (x - 84) % 4 < 2;
            ASSERT_EQ(PixelAt(img, x, y), dot ? 0xA5A5A5u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST(AdvSplitter, FindsAndSizesItsNeighbourInALayout)
{
    TSplitFixture f;
    EXPECT_EQ(f.Bar->FindControl(), f.Neighbour);
    EXPECT_EQ(f.Bar->GetControlSize(), 200);
    const int area = f.Area->width();
    // Shrinking the neighbour by 50 gives those 50 pixels to the stretching area through the
    // layout.
    f.Bar->SetControlSize(150);
    EXPECT_EQ(f.Neighbour->width(), 150);
    EXPECT_EQ(f.Area->width(), area + 50);

    // Collapsed to nothing, the neighbour is still found.
    f.Bar->SetControlSize(0);
    EXPECT_EQ(f.Neighbour->width(), 0);
    EXPECT_EQ(f.Bar->FindControl(), f.Neighbour);
    EXPECT_EQ(f.Bar->GetControlSize(), 0);

    // Without a layout the neighbour's geometry changes; its right edge stays.
    QWidget parent;
    parent.resize(300, 50);
    TQZAdvSplitter bar(&parent);
    bar.SetAlign(alRight);
    // The bar covers x 97 to 99 and the free widget x 100 to 299; at size 120 its right edge stays
    // at 300, so x = 300 - 120 = 180.
    bar.setGeometry(97, 0, 3, 50);
    QWidget free(&parent);
    free.setGeometry(100, 0, 200, 50);
    EXPECT_EQ(bar.FindControl(), &free);
    bar.SetControlSize(120);
    EXPECT_EQ(free.geometry(), QRect(180, 0, 120, 50));
}

TEST(AdvSplitter, DoubleClickActions)
{
    struct TCase {
        const char *Name;
        TDblClickAction Action;
        int DefaultSize;
        bool Veto;
        std::vector<int> Sizes; // after each double-click
        int Moved;              // OnMoved per double-click
    };
    const TCase cases[] = {
        // Before any drag nothing is remembered: the current size reopens.
        {"open/close", dbaOpenClose, 0, false, {31, 200, 31}, 1},
        {"default size", dbaDefault, 250, false, {250, 250}, 1},
        {"no default size", dbaDefault, 0, false, {200, 200}, 0},
        {"veto", dbaDefault, 250, true, {200, 200}, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSplitFixture f;
        f.Bar->DblClickAction = c.Action;
        f.Bar->DefaultSize = c.DefaultSize;
        int dblClicks = 0;
        f.Bar->OnDblClick = [&](QObject *) { ++dblClicks; };
        // The veto answers every resize request with accept = false, so the neighbour stays at
        // 200; OnMoved still fires once for each double-click.
        if (c.Veto)
            f.Bar->OnCanResize = [](QObject *, int &, bool &accept) { accept = false; };
        int n = 0;
        for (int size : c.Sizes) {
            f.Bar->DblClick();
            ++n;
            EXPECT_EQ(f.Bar->GetControlSize(), size);
            // Moved adds up over the loop: after n double-clicks it is n times the per-click
            // count, and with no default size nothing is moved at all.
            EXPECT_EQ(f.Moved, n * c.Moved);
        }
        // OnDblClick fires for every double-click, whatever the action, the veto or the size.
        EXPECT_EQ(dblClicks, n);
        if (c.Action == dbaDefault) {
            // No drag has happened in these runs, and dbaDefault double-clicks leave the
            // remembered size at 0.
            EXPECT_EQ(f.Bar->SplitterSize(), 0); // the remembered size stays
        }
    }
}

TEST(AdvSplitter, DragResizesAtReleaseSnapsBelowMinSizeAndReopensFromZero)
{
    TSplitFixture f;
    f.Mouse(QEvent::MouseButtonPress, 0);
    f.Mouse(QEvent::MouseMove, -50);
    EXPECT_EQ(f.Neighbour->width(), 200); // the line shows where the bar goes
    // At release the bar has moved 50 to the left, so the right-hand neighbour grows from 200 to
    // 250, and that size is remembered.
    f.Mouse(QEvent::MouseButtonRelease, -50);
    EXPECT_EQ(f.Bar->GetControlSize(), 250);
    EXPECT_EQ(f.Bar->SplitterSize(), 250);
    EXPECT_EQ(f.Moved, 1);

    // Below MinSize (30) the neighbour snaps to 0, and it can be dragged out again.
    f.Mouse(QEvent::MouseButtonPress, 0);
    // 250 - 230 = 20, which is below MinSize, so with AutoSnap the neighbour closes to 0.
    f.Mouse(QEvent::MouseMove, 230);
    f.Mouse(QEvent::MouseButtonRelease, 230);
    EXPECT_EQ(f.Bar->GetControlSize(), 0);
    f.Mouse(QEvent::MouseButtonPress, 0);
    // Dragging 80 to the left from a closed neighbour opens it to 80.
    f.Mouse(QEvent::MouseMove, -80);
    f.Mouse(QEvent::MouseButtonRelease, -80);
    EXPECT_EQ(f.Bar->GetControlSize(), 80);

    // Without AutoSnap it stops at MinSize; rsUpdate follows the mouse at once.
    f.Bar->AutoSnap = false;
    f.Bar->ResizeStyle = rsUpdate;
    f.Mouse(QEvent::MouseButtonPress, 0);
    // 80 - 70 = 10 is held at MinSize 30; rsUpdate applies it during the move, before any release.
    f.Mouse(QEvent::MouseMove, 70);
    EXPECT_EQ(f.Neighbour->width(), 30);
    f.Mouse(QEvent::MouseButtonRelease, 70);
    EXPECT_EQ(f.Bar->GetControlSize(), 30);

    // The area on the other side keeps MinSize: the neighbour grows no further.
    f.Mouse(QEvent::MouseButtonPress, 0);
    // The neighbour grows until the area is down to MinSize: 500 - 3 - 30 = 467.
    f.Mouse(QEvent::MouseMove, -1000);
    f.Mouse(QEvent::MouseButtonRelease, -1000);
    EXPECT_EQ(f.Area->width(), 30);
    EXPECT_EQ(f.Bar->GetControlSize(), 500 - 3 - 30);

    // OnCanResize can change the size.
    f.Bar->OnCanResize = [](QObject *, int &size, bool &) { size = 100; };
    f.Mouse(QEvent::MouseButtonPress, 0);
    f.Mouse(QEvent::MouseMove, 50);
    f.Mouse(QEvent::MouseButtonRelease, 50);
    EXPECT_EQ(f.Bar->GetControlSize(), 100);
}

TEST(AdvSplitter, PersistsTheNeighboursSizeInAnIniFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.ini");
    {
        TQzpMemIniFile ini(file);
        // The value is keyed by the bar's object name, spTest, in section Window.
        ini.WriteInteger("Window", "spTest", 170);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TSplitFixture f;
    f.Bar->Persist.Enable = true;
    f.Bar->Persist.Key = file;
    f.Bar->Persist.Section = "Window";
    // LoadState applies the stored 170 to the neighbour and remembers it as the splitter size.
    f.Bar->LoadState();
    EXPECT_EQ(f.Bar->GetControlSize(), 170);
    EXPECT_EQ(f.Bar->SplitterSize(), 170);

    f.Mouse(QEvent::MouseButtonPress, 0);
    f.Mouse(QEvent::MouseMove, -30);
    // The drag adds 30 to the neighbour, 170 + 30 = 200, and SaveState writes that value back.
    f.Mouse(QEvent::MouseButtonRelease, -30);
    ASSERT_TRUE(f.Bar->SaveState());
    EXPECT_EQ(TQzpMemIniFile(file).ReadInteger("Window", "spTest", -1), 200);

    // A value that is not there reads -1 and leaves the neighbour alone.
    f.Bar->Persist.Section = "Other";
    EXPECT_EQ(f.Bar->LoadPersistedSize(), -1);
    // A store that is a folder fails to read and to write, and raises nothing.
    f.Bar->Persist.Key = dir.path();
    EXPECT_EQ(f.Bar->LoadPersistedSize(), -1);
    EXPECT_FALSE(f.Bar->SavePersistedSize(10));

    // Off: nothing is read or written.
    f.Bar->Persist.Enable = false;
    EXPECT_EQ(f.Bar->LoadPersistedSize(), -1);
    EXPECT_FALSE(f.Bar->SavePersistedSize(10));
}

TEST(AdvSplitter, EmptyKeyAndSectionBecomeTheProgramsIniAndTheSplittersName)
{
    TQZAdvSplitter s;
    s.setObjectName("spMain");
    s.Persist.Enable = true;
    // Loading with an empty key and section fills them in: the program's path plus ".INI", and the
    // bar's object name.
    s.LoadPersistedSize();
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_EQ(s.Persist.Key, exe + ".INI"); // the test program has no suffix
    EXPECT_EQ(s.Persist.Section, "spMain");
}

TEST(AdvSplitter, RegistryStandInIsAPerUserIni)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // plRegistry writes to an ini file under XDG_CONFIG_HOME, so pointing that at a temporary
    // folder keeps the test away from the user's real settings.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    TQZAdvSplitter s;
    s.setObjectName("spMain");
    s.Persist.Enable = true;
    s.Persist.Location = plRegistry;
    s.Persist.Key = "Software\\Kelvara";
    s.Persist.Section = "Main";
    EXPECT_TRUE(s.SavePersistedSize(321));
    EXPECT_EQ(s.LoadPersistedSize(), 321);
    EXPECT_TRUE(TQZAdvSplitter::RegistryFileName().startsWith(dir.path()));
    // The section joins the key and the section with a backslash, and the entry is named after the
    // bar.
    EXPECT_EQ(TQzpMemIniFile(TQZAdvSplitter::RegistryFileName())
                  .ReadInteger("Software\\Kelvara\\Main", "spMain", -1),
              321);
    // The old value, or its absence, is put back so later tests see the environment unchanged.
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

TEST(AdvSplitter, VersionAndCursor)
{
    TQZAdvSplitter s;
    EXPECT_EQ(TQZAdvSplitter::Version(), "1.5.0.0");
    s.SetAlign(alRight);
    // Aligning sets the resize cursor for the direction of the bar and a thickness of 3 across it.
    EXPECT_EQ(s.cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(s.width(), 3);
    s.SetAlign(alTop);
    EXPECT_EQ(s.cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(s.height(), 3);
}
