/*
 * Implements the splitter bar: finding the neighbour it resizes, dragging and double-clicking,
 * keeping the size in an INI file, and painting. A left-button press runs FindControl to find the
 * neighbour, then records the start position, the start size and the largest allowed size in the
 * drag fields (FControl, FDownPos, FDownSize, FMaxSize, FNewSize). Each move turns the mouse
 * offset into a size, clamps it, offers it to OnCanResize, and then resizes the neighbour or moves
 * the rubber-band line. Release applies the last size and ends the drag in StopSizing.
 * ApplyControlSize either sets a fixed size inside the parent's layout or sets the neighbour's
 * geometry directly.
 */
#include "components/AdvSplitter.h"

#include "components/Canvas.h"
#include "foundation/Math.h"
#include "foundation/MemIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMouseEvent>
#include <QRubberBand>
#include <QStandardPaths>
#include <algorithm>

namespace kelvara
{

namespace
{

// Searches nested layouts recursively, so a widget placed by a sub-layout of the parent's layout
// also counts as held.
bool LayoutHolds(const QLayout *Layout, const QWidget *W)
{
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem *item = Layout->itemAt(i);
        if (item->widget() == W)
            return true;
        if (const QLayout *sub = item->layout(); sub && LayoutHolds(sub, W))
            return true;
    }
    return false;
}

// A control its parent's layout places: its size is then its fixed size in that layout.
bool InLayout(const QWidget *W)
{
    // Only the direct parent's layout is searched; a widget whose parent has no layout is placed
    // by its geometry alone.
    const QWidget *p = W->parentWidget();
    return p && p->layout() && LayoutHolds(p->layout(), W);
}

// The smallest extent a layout gives the widget, as Qt's layouts work it out.
int MinimumExtent(const QWidget *W, bool Horizontal)
{
    // Qt's policies decide the extent: Ignored gives 0; a policy with the shrink flag (such as
    // Preferred) gives the minimum size hint; Fixed or Minimum give the larger of the two hints.
    // An explicit minimum width or height replaces the result.
    const QSizePolicy::Policy policy =
        Horizontal ? W->sizePolicy().horizontalPolicy() : W->sizePolicy().verticalPolicy();
    const int hint = Horizontal ? W->sizeHint().width() : W->sizeHint().height();
    const int minHint = Horizontal ? W->minimumSizeHint().width() : W->minimumSizeHint().height();
    int extent = 0;
    if (policy != QSizePolicy::Ignored)
        extent = (policy & QSizePolicy::ShrinkFlag) ? minHint : std::max(hint, minHint);
    const int explicitMin = Horizontal ? W->minimumWidth() : W->minimumHeight();
    if (explicitMin > 0)
        extent = explicitMin;
    return std::max(0, extent);
}

// The platform's bounds test: the right and bottom edges lie outside.
bool Holds(int L, int T, int R, int B, const QPoint &P)
{
    // For example, with L=10 and R=20, x=10 is inside and x=20 is not.
    return P.x() >= L && P.x() < R && P.y() >= T && P.y() < B;
}

// The sibling holding P, among the visible and enabled ones; a zero-wide or zero-high one
// is widened by a pixel, towards the bar's side when WidenBack.
QWidget *SiblingAt(const QWidget *Self, const QPoint &P, bool WidenBack,
                   const QWidget *Skip = nullptr)
{
    // Siblings are tried in the parent's child order, and the first one holding P wins.
    QWidget *parent = Self->parentWidget();
    if (!parent)
        return nullptr;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == Self || w == Skip || w->isWindow() || !w->isVisibleTo(parent) ||
            !w->isEnabledTo(parent))
            continue;
        const QRect g = w->geometry();
        int l = g.x(), t = g.y(), r = g.x() + g.width(), b = g.y() + g.height();
        // Example: the bar is at x=200 and a collapsed neighbour sits at x=200 with width 0. With
        // WidenBack its span becomes [199,200), which holds the probe point 199 that FindControl
        // uses for alLeft.
        if (g.width() == 0)
            WidenBack ? --l : ++r;
        if (g.height() == 0)
            WidenBack ? --t : ++b;
        if (Holds(l, t, r, b, P))
            return w;
    }
    return nullptr;
}

QString DefaultIniFileName()
{
    // "/opt/app/kelvara" gives "/opt/app/kelvara.INI", and "C:/x/app.v2.exe" gives
    // "C:/x/app.v2.INI", because completeBaseName drops only the last suffix.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    if (exe.suffix().isEmpty())
        return exe.filePath() + QStringLiteral(".INI");
    return exe.path() + u'/' + exe.completeBaseName() + QStringLiteral(".INI");
}

} // namespace

// --- TSplitterAppearance ------------------------------------------------------------------

void TSplitterAppearance::Assign(const TSplitterAppearance &Source)
{
    // FDirectionType and the grip colours are not copied, and OnChange is not called.
    FBorderColor = Source.FBorderColor;
    FColor = Source.FColor;
    FColorTo = Source.FColorTo;
    FBorderColorHot = Source.FBorderColorHot;
    FColorHot = Source.FColorHot;
    FColorHotTo = Source.FColorHotTo;
    FDirection = Source.FDirection;
    FSteps = Source.FSteps;
}

void TSplitterAppearance::Changed(TColor &Field, TColor Value)
{
    // Setting an equal colour sends no notification, so a handler that repaints is not called for
    // nothing.
    if (Field == Value)
        return;
    Field = Value;
    if (OnChange)
        OnChange(*this);
}

void TSplitterAppearance::SetBorderColor(TColor Value)
{
    Changed(FBorderColor, Value);
}

void TSplitterAppearance::SetBorderColorHot(TColor Value)
{
    Changed(FBorderColorHot, Value);
}

void TSplitterAppearance::SetColor(TColor Value)
{
    Changed(FColor, Value);
}

void TSplitterAppearance::SetColorTo(TColor Value)
{
    Changed(FColorTo, Value);
}

void TSplitterAppearance::SetColorHot(TColor Value)
{
    Changed(FColorHot, Value);
}

void TSplitterAppearance::SetColorHotTo(TColor Value)
{
    Changed(FColorHotTo, Value);
}

void TSplitterAppearance::SetDirection(TGradientDirection Value)
{
    if (FDirection == Value)
        return;
    FDirection = Value;
    if (OnChange)
        OnChange(*this);
}

// --- TQZAdvSplitter -----------------------------------------------------------------------

TQZAdvSplitter::TQZAdvSplitter(QWidget *Parent) : QWidget(Parent)
{
    // Any colour or direction change on the appearance repaints the bar.
    FAppearance.OnChange = [this](TSplitterAppearance &) { update(); };
    // Applies the default alignment, which through SetWidth gives the bar its fixed width of
    // FWidth pixels and its cursor.
    SetAlign(alLeft);
}

TQZAdvSplitter::~TQZAdvSplitter() = default;

void TQZAdvSplitter::SetAlign(TSplitterAlign Value)
{
    // Runs SetWidth again so the fixed axis, the size policy and the cursor follow the new
    // alignment.
    FAlign = Value;
    SetWidth(FWidth);
}

void TQZAdvSplitter::SetWidth(int Value)
{
    FWidth = std::max(0, Value);
    if (Vertical()) {
        // The constraint on the other axis is cleared first; otherwise a fixed height left over
        // from an earlier top or bottom alignment would stay in force.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(FWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SplitHCursor);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(FWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SplitVCursor);
    }
}

void TQZAdvSplitter::SetGlyph(const QImage &Value)
{
    FGlyph = Value;
    update();
}

void TQZAdvSplitter::SetGripStyle(TSplitterGripStyle Value)
{
    if (FGripStyle == Value)
        return;
    FGripStyle = Value;
    update();
}

QString TQZAdvSplitter::Version()
{
    const unsigned v = unsigned(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

QWidget *TQZAdvSplitter::FindControl() const
{
    if (!parentWidget())
        return nullptr;
    // The probe point lies one pixel past the bar on the neighbour's side: x()-1 for alLeft,
    // x()+width() for alRight.
    QPoint p = pos();
    switch (FAlign) {
    case alTop:
        p.setY(y() - 1);
        break;
    case alBottom:
        p.setY(y() + height());
        break;
    case alLeft:
        p.setX(x() - 1);
        break;
    case alRight:
        p.setX(x() + width());
        break;
    default:
        return nullptr;
    }
    // The probe is moved to the middle of the bar's length, so a neighbour that covers only part
    // of the bar's span is found only if it covers the middle.
    if (Vertical())
        p.ry() += height() / 2;
    else
        p.rx() += width() / 2;
    return SiblingAt(this, p, FAlign == alTop || FAlign == alLeft);
}

namespace
{

int ControlSize(const QWidget *C, bool Vertical)
{
    // A control in a layout whose minimum equals its maximum has a fixed size; that size is used
    // because the layout may not have placed it yet.
    if (InLayout(C)) {
        if (Vertical && C->minimumWidth() == C->maximumWidth())
            return C->maximumWidth();
        if (!Vertical && C->minimumHeight() == C->maximumHeight())
            return C->maximumHeight();
    }
    return Vertical ? C->width() : C->height();
}

} // namespace

int TQZAdvSplitter::GetControlSize() const
{
    const QWidget *c = FindControl();
    return c ? ControlSize(c, Vertical()) : 0;
}

bool TQZAdvSplitter::CanResize(int &NewSize)
{
    // Accepted by default; the handler may also change NewSize, and the changed value is the one
    // that gets applied.
    bool accept = true;
    if (OnCanResize)
        OnCanResize(this, NewSize, accept);
    return accept;
}

void TQZAdvSplitter::ApplyControlSize(QWidget *Control, int NewSize)
{
    // Negative sizes become 0.
    NewSize = std::max(0, NewSize);
    if (InLayout(Control)) {
        if (Vertical())
            Control->setFixedWidth(NewSize);
        else
            Control->setFixedHeight(NewSize);
        // Placed at once, so the next look for the neighbour sees the new positions.
        Control->parentWidget()->layout()->activate();
    } else {
        const QRect g = Control->geometry();
        switch (FAlign) {
        case alTop:
            Control->resize(g.width(), NewSize);
            break;
        case alBottom:
            // For a neighbour below the bar, its bottom edge stays where it is and its top edge
            // moves. Example: y=300, height 100, new size 150 gives y=250.
            Control->setGeometry(g.x(), g.y() + g.height() - NewSize, g.width(), NewSize);
            break;
        case alLeft:
            Control->resize(NewSize, g.height());
            break;
        case alRight:
            // A neighbour left of the bar keeps its left edge in the same way, while its right
            // edge, next to the bar, moves.
            Control->setGeometry(g.x() + g.width() - NewSize, g.y(), NewSize, g.height());
            break;
        default:
            return;
        }
    }
    Control->update();
}

void TQZAdvSplitter::SetControlSize(int NewSize)
{
    // Returns for alNone and alClient, which have no neighbour side.
    if (!Vertical() && FAlign != alTop && FAlign != alBottom)
        return;
    if (!CanResize(NewSize))
        return;
    if (QWidget *c = FindControl())
        ApplyControlSize(c, NewSize);
}

void TQZAdvSplitter::RestoreSnappedControl()
{
    QWidget *parent = parentWidget();
    // Runs only with AutoSnap on, and only when both the bar's x and y are at most MinSize.
    if (!AutoSnap || x() > MinSize || y() > MinSize || !parent)
        return;
    // For a vertical bar, the test point is the bar's rightmost column at its top row; for a
    // horizontal bar, it is the bottom row at the left column.
    const QPoint test =
        Vertical() ? QPoint(x() + width() - 1, y()) : QPoint(x(), y() + height() - 1);
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w == this || w->isWindow() || !w->isVisibleTo(parent) || !w->isEnabledTo(parent))
            continue;
        const QRect g = w->geometry();
        if ((Vertical() ? g.width() : g.height()) != 0)
            continue;
        // Only collapsed siblings reach this point; each is widened by one pixel to the left or
        // upwards before the test.
        const int l = g.x() - (Vertical() ? 1 : 0);
        const int t = g.y() - (Vertical() ? 0 : 1);
        if (!Holds(l, t, g.x() + g.width(), g.y() + g.height(), test))
            continue;
        // A layout places its own controls; only a free one is moved.
        if (!InLayout(w)) {
            if (Vertical())
                w->move(x() - 1, w->y());
            else
                w->move(w->x(), y() - 1);
        }
        // Only the first collapsed sibling found is handled, and that happens even when it sits in
        // a layout and is not moved.
        return;
    }
}

int TQZAdvSplitter::MaxControlSize() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return FDownSize;
    // The widget on the other side keeps MinSize and its own minimum.
    QPoint p;
    int room = 0;
    switch (FAlign) {
    case alLeft:
        p = QPoint(x() + width(), y() + height() / 2);
        // Example for alLeft: parent width 800, bar at x=200 with width 3 gives room 597 before
        // the other side is checked.
        room = parent->width() - (x() + width());
        break;
    case alRight:
        p = QPoint(x() - 1, y() + height() / 2);
        room = x();
        break;
    case alTop:
        p = QPoint(x() + width() / 2, y() + height());
        room = parent->height() - (y() + height());
        break;
    case alBottom:
        p = QPoint(x() + width() / 2, y() - 1);
        room = y();
        break;
    default:
        return FDownSize;
    }
    // FControl is skipped, so the neighbour is never taken as the widget on the other side.
    if (const QWidget *other =
            SiblingAt(this, p, FAlign == alRight || FAlign == alBottom, FControl))
        room = (Vertical() ? other->width() : other->height()) -
               std::max(MinSize, MinimumExtent(other, Vertical()));
    else
        room -= MinSize;
    return FDownSize + std::max(0, room);
}

int TQZAdvSplitter::SizeForMouse(const QPoint &GlobalPos) const
{
    // Uses global positions, so the offset stays right even after the bar has moved under the
    // mouse.
    const QPoint d = GlobalPos - FDownPos;
    switch (FAlign) {
    case alLeft:
        return FDownSize + d.x();
    case alRight:
        // The neighbour is on the right, so moving the mouse to the right shrinks it. Example:
        // FDownSize 200, d.x +30 gives 170.
        return FDownSize - d.x();
    case alTop:
        return FDownSize + d.y();
    case alBottom:
        return FDownSize - d.y();
    default:
        return FDownSize;
    }
}

void TQZAdvSplitter::ShowLine(int NewSize)
{
    if (!FLine)
        return;
    // The line moves with the bar's edge. Example for alLeft: FDownSize 200, NewSize 240 gives
    // shift -40, so the line moves 40 pixels right.
    const int shift = FDownSize - NewSize;
    QRect g = geometry();
    switch (FAlign) {
    case alLeft:
        g.translate(-shift, 0);
        break;
    case alRight:
        g.translate(shift, 0);
        break;
    case alTop:
        g.translate(0, -shift);
        break;
    case alBottom:
        g.translate(0, shift);
        break;
    default:
        break;
    }
    FLine->setGeometry(g);
    FLine->show();
    // Raised so that siblings do not hide the line.
    FLine->raise();
}

void TQZAdvSplitter::StopSizing()
{
    if (FControl) {
        FControl = nullptr;
        if (FLine) {
            // deleteLater is used because StopSizing can run from inside the bar's own mouse
            // handling.
            FLine->deleteLater();
            FLine = nullptr;
        }
    }
    // Fired after every double-click too, even when no drag was in progress.
    if (OnMoved)
        OnMoved(this);
}

void TQZAdvSplitter::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    // Runs first, so a neighbour that was collapsed to zero and left out of place is found by
    // FindControl.
    RestoreSnappedControl();
    FControl = FindControl();
    if (!FControl)
        return;
    FDownPos = Event->globalPosition().toPoint();
    FDownSize = ControlSize(FControl, Vertical());
    FNewSize = FDownSize;
    // The largest size is computed once per drag, from the positions at the moment of the press.
    FMaxSize = MaxControlSize();
    if (ResizeStyle == rsLine || ResizeStyle == rsPattern) {
        FLine = new QRubberBand(Vertical() ? QRubberBand::Line : QRubberBand::Line, parentWidget());
        ShowLine(FNewSize);
    }
}

void TQZAdvSplitter::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FControl)
        return;
    // Clamping to the maximum comes before the minimum check. Example with MinSize 30: a size of
    // 20 snaps to 0 when AutoSnap is on, and becomes 30 otherwise.
    int size = std::min(SizeForMouse(Event->globalPosition().toPoint()), FMaxSize);
    if (size < MinSize)
        size = AutoSnap ? 0 : MinSize;
    // A size equal to the last one is not offered to OnCanResize again; a veto keeps the previous
    // FNewSize.
    if (size == FNewSize || !CanResize(size))
        return;
    FNewSize = size;
    if (ResizeStyle == rsUpdate)
        ApplyControlSize(FControl, size);
    else
        ShowLine(size);
}

void TQZAdvSplitter::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    if (FControl) {
        // rsUpdate has already resized the neighbour during the moves; the other styles resize it
        // here, and only if the size differs.
        if (ResizeStyle != rsUpdate && FNewSize != ControlSize(FControl, Vertical()))
            ApplyControlSize(FControl, FNewSize);
        StopSizing();
    }
    // Updated even when no drag happened; this is the value DblClick compares against and
    // SaveState writes.
    FSplitterSize = GetControlSize();
    // OnClick fires only when the release is inside the bar.
    if (OnClick && rect().contains(Event->position().toPoint()))
        OnClick(this);
}

void TQZAdvSplitter::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Not the base handler: that would start another drag.
    if (Event->button() == Qt::LeftButton)
        DblClick();
}

void TQZAdvSplitter::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
    if (DblClickAction == dbaOpenClose) {
        // Example with MinSize 30: the closed size is 31. A double-click on a neighbour of 31
        // restores the remembered size; any other size is remembered and the neighbour closes to
        // 31.
        int target = MinSize + 1;
        if (FSplitterSize == target) {
            target = FOldSplitterSize;
        } else {
            // Before the first drag nothing is remembered: the current size is what reopens.
            FOldSplitterSize = FSplitterSize > 0 ? FSplitterSize : GetControlSize();
        }
        FSplitterSize = target;
        // SetControlSize still goes through OnCanResize, so a veto leaves the neighbour unchanged
        // while FSplitterSize already holds the target.
        SetControlSize(target);
    } else {
        if (DefaultSize <= 0)
            return;
        SetControlSize(DefaultSize);
    }
    // Calls StopSizing for its OnMoved notification; no drag is active here.
    StopSizing();
    if (QWidget *c = FindControl())
        c->update();
    if (parentWidget())
        parentWidget()->update();
}

// --- Persistence --------------------------------------------------------------------------

QString TQZAdvSplitter::RegistryFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/registry.ini");
}

bool TQZAdvSplitter::PersistTarget(QString &FileName, QString &Section)
{
    // The object name is the key the size is stored under, so an unnamed bar keeps nothing.
    if (!Persist.Enable || objectName().isEmpty())
        return false;
    if (Persist.Location == plRegistry) {
        FileName = RegistryFileName();
        // In the registry form, the section joins the key and the section with a backslash, inside
        // the INI file from RegistryFileName.
        Section = Persist.Key + u'\\' + Persist.Section;
        return true;
    }
    if (Persist.Key.isEmpty())
        Persist.Key = DefaultIniFileName();
    if (Persist.Section.isEmpty())
        Persist.Section = objectName();
    FileName = Persist.Key;
    Section = Persist.Section;
    return true;
}

int TQZAdvSplitter::LoadPersistedSize()
{
    QString fileName, section;
    if (!PersistTarget(fileName, section))
        return -1;
    const QFileInfo info(fileName);
    // The file is not opened when the path exists but is not a regular file.
    if (info.exists() && !info.isFile()) // never a FIFO or a device
        return -1;
    const TQzpMemIniFile ini(fileName, TIniEncoding::Utf8);
    if (ini.LoadFailed())
        return -1;
    // A missing key gives -1, the same value as no store.
    return ini.ReadInteger(section, objectName(), -1);
}

bool TQZAdvSplitter::SavePersistedSize(int Size)
{
    QString fileName, section;
    if (!PersistTarget(fileName, section))
        return false;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return false;
    TQzpMemIniFile ini(fileName, TIniEncoding::Utf8);
    // Not writing here means an unreadable file is not replaced by one holding only this value.
    if (ini.LoadFailed()) // an unreadable file is not replaced by one value
        return false;
    // The folder is created first, so the first save into a new configuration location can
    // succeed.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    ini.WriteInteger(section, objectName(), Size);
    return ini.UpdateFile();
}

void TQZAdvSplitter::LoadState()
{
    if (!Persist.Enable)
        return;
    // A -1 here also makes SaveState skip writing until a drag or double-click sets a real size.
    FSplitterSize = LoadPersistedSize();
    if (FSplitterSize != -1)
        SetControlSize(FSplitterSize);
}

bool TQZAdvSplitter::SaveState()
{
    if (!Persist.Enable || FSplitterSize == -1)
        return true;
    return SavePersistedSize(FSplitterSize);
}

// --- Painting -----------------------------------------------------------------------------

namespace
{

// Bands from From to To across R (Horizontal: left to right); consecutive bands overlap by a
// pixel.
void DrawSplitterGradient(TCanvas &Canvas, TColor From, TColor To, int Steps, const TRect &R,
                          bool Horizontal)
{
    // A step count of 0 is treated as one band, so the division by n stays defined.
    const int n = Steps == 0 ? 1 : Steps;
    int fr, fg, fb, tr, tg, tb;
    ColorToRGBInts(ColorToRGB(From), fr, fg, fb);
    ColorToRGBInts(ColorToRGB(To), tr, tg, tb);
    // The change per band for each channel. Example: from 0xFFFFFF to 0xC0C0C0 over 64 steps is
    // about -0.98 per band.
    const double sr = double(tr - fr) / n, sg = double(tg - fg) / n, sb = double(tb - fb) / n;
    const int extent = Horizontal ? R.Right - 1 - R.Left : R.Bottom - 1 - R.Top;
    const double band = double(extent) / n;
    // Each rectangle is drawn one pixel longer than its rounded band. Example: extent 399 over 64
    // bands gives band 6.23 and bandSize 6, so each rectangle spans 7 pixels and overlaps the next
    // by one.
    const int bandSize = int(RoundHalfEven(band));
    for (int i = 0; i < n; ++i) {
        const TColor c = RGBToColor(std::uint8_t(fr + RoundHalfEven(i * sr)),
                                    std::uint8_t(fg + RoundHalfEven(i * sg)),
                                    std::uint8_t(fb + RoundHalfEven(i * sb)));
        Canvas.Pen().SetColor(c);
        Canvas.Brush().SetColor(c);
        const int o = int(RoundHalfEven(i * band));
        if (Horizontal)
            Canvas.Rectangle(R.Left + o, R.Top, R.Left + o + bandSize + 1, R.Bottom);
        else
            Canvas.Rectangle(R.Left, R.Top + o, R.Right, R.Top + o + bandSize + 1);
    }
}

void Line(TCanvas &Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

// A raised (or sunken) line of the grip: a light and a dark pen.
void DrawGripLine3D(TCanvas &Canvas, TPoint P1, TPoint P2, bool Raised, bool VerticalForm)
{
    // A raised line is light on the top-left and dark on the bottom-right; a sunken line swaps the
    // two pens.
    const TColor first = Raised ? TColor(0xFFFFFF) : clBtnShadow;
    const TColor second = Raised ? clBtnShadow : TColor(0xFFFFFF);
    Canvas.Pen().SetColor(first);
    if (!VerticalForm) {
        Canvas.MoveTo(P1.X - 1, P1.Y + 1);
        Canvas.LineTo(P1.X - 1, P1.Y - 1);
        Canvas.LineTo(P2.X + 1, P2.Y - 1);
        Canvas.Pen().SetColor(second);
        Canvas.LineTo(P2.X + 1, P2.Y + 1);
        Canvas.LineTo(P1.X, P1.Y + 1);
    } else {
        Canvas.MoveTo(P1.X - 1, P1.Y - 1);
        Canvas.LineTo(P2.X - 1, P2.Y);
        Canvas.LineTo(P2.X + 1, P2.Y);
        Canvas.Pen().SetColor(second);
        Canvas.LineTo(P2.X + 1, P1.Y);
        Canvas.LineTo(P2.X - 1, P1.Y);
    }
}

} // namespace

void TQZAdvSplitter::Paint(TCanvas &Canvas)
{
    const TRect r{0, 0, width(), height()};
    const bool row = FAlign == alTop || FAlign == alBottom;
    // dtAuto runs the bands across a vertical bar, and dtAutoInvers runs them across a horizontal
    // one.
    const bool column = Vertical();
    bool horizontal = false;
    switch (FAppearance.DirectionType()) {
    case dtFixed:
        horizontal = FAppearance.Direction() == gdHorizontal;
        break;
    case dtAuto:
        horizontal = column;
        break;
    case dtAutoInvers:
        horizontal = row;
        break;
    }
    const TSplitterAppearance &a = FAppearance;
    // While the mouse is over the bar, the hot colour pair and the hot border are used.
    const bool hot = FMouseInControl;
    DrawSplitterGradient(Canvas, hot ? a.ColorHot() : a.Color(), hot ? a.ColorHotTo() : a.ColorTo(),
                         a.Steps(), r, horizontal);
    const TColor border = hot ? a.BorderColorHot() : a.BorderColor();

    if (!FGlyph.isNull()) {
        // The glyph is centred, with one pixel of offset to the right and down.
        Canvas.Draw((r.Right - r.Left - FGlyph.width()) / 2 + r.Left + 1,
                    (r.Bottom - r.Top - FGlyph.height()) / 2 + r.Top + 1, FGlyph, true);
    } else {
        // The grip fills a 34-pixel area centred along the bar; the nine dots are 4 pixels apart.
        const int x0 = (width() - 34) / 2, y0 = (height() - 34) / 2;
        const int mx = r.Left + (r.Right - r.Left) / 2, my = r.Top + (r.Bottom - r.Top) / 2;
        const auto square = [&Canvas](int x, int y, TColor c) {
            Canvas.Brush().SetColor(c);
            Canvas.FillRect({x, y, x + 2, y + 2});
        };
        switch (FGripStyle) {
        case sgDots:
            // For alNone and alClient, neither row nor column holds, so no dots are drawn.
            for (int k = 0; k < 9 && (row || column); ++k) {
                if (row) {
                    // Each dot is a white 2x2 square with a black one a pixel up and to the left,
                    // and its centre pixel is set to ColorTo.
                    square(x0 + 1 + 4 * k, my, 0xFFFFFF);
                    square(x0 + 4 * k, my - 1, 0x000000);
                    Canvas.SetPixel(x0 + 1 + 4 * k, my, a.ColorTo());
                } else {
                    square(mx, y0 + 1 + 4 * k, 0xFFFFFF);
                    square(mx - 1, y0 + 4 * k, 0x000000);
                    Canvas.SetPixel(mx, y0 + 1 + 4 * k, a.ColorTo());
                }
            }
            break;
        case sgSingleLine:
            if (row)
                DrawGripLine3D(Canvas, {x0 + 1, my}, {x0 + 37, my}, true, false);
            else
                DrawGripLine3D(Canvas, {mx - 1, y0 + 1}, {mx - 1, y0 + 37}, true, true);
            break;
        case sgDoubleLine:
            Canvas.Pen().SetColor(a.GripPenColor());
            if (row) {
                Line(Canvas, x0 + 1, my - 1, x0 + 37, my - 1);
                Line(Canvas, x0 + 1, my + 1, x0 + 37, my + 1);
            } else {
                Line(Canvas, mx - 2, y0 + 1, mx - 2, y0 + 37);
                Line(Canvas, mx, y0 + 1, mx, y0 + 37);
            }
            break;
        case sgFlatDots:
            Canvas.Pen().SetColor(a.GripPenColor());
            Canvas.Brush().SetColor(a.GripBrushColor());
            for (int k = 0; k < 9 && (row || column); ++k) {
                if (row)
                    Canvas.Rectangle(x0 + 1 + 4 * k, my - 1, x0 + 3 + 4 * k, my + 1);
                else
                    Canvas.Rectangle(mx - 1, y0 + 1 + 4 * k, mx + 1, y0 + 3 + 4 * k);
            }
            break;
        case sgNone:
            break;
        }
    }

    if (border != clNone) {
        Canvas.Pen().SetColor(border);
        // The brush is cleared so the border rectangle does not paint over the gradient and the
        // grip.
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Rectangle(r);
    }
}

void TQZAdvSplitter::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    // Sets the hot state and repaints, so the hot colours appear at once; leaveEvent undoes it.
    FMouseInControl = true;
    update();
}

void TQZAdvSplitter::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    FMouseInControl = false;
    update();
}

void TQZAdvSplitter::paintEvent(QPaintEvent *)
{
    // Builds a canvas on the bar for each paint, and Paint draws everything onto it.
    TCanvas canvas(this);
    Paint(canvas);
}

} // namespace kelvara
