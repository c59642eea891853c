/*
 * Draws a small focusable picture of a luggage tag whose hint names the TagLib version the program
 * was built against, followed by an address the caller supplies. A left click released inside the
 * picture, or Space, Return or Enter pressed with no modifier, runs OnClick when one is set. When
 * the picture has the focus, a dotted ring is drawn round its edge.
 */
#include "ui/TagLibraryPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <taglib/taglib.h>

namespace kelvara
{

QString TagLibraryHint(const QString &Address)
{
    // The version parts come from TagLib's compile-time macros, so the hint gives the headers
    // built against, not a library found at run time.
    return QStringLiteral("TagLib %1.%2.%3 - %4")
        .arg(TAGLIB_MAJOR_VERSION)
        .arg(TAGLIB_MINOR_VERSION)
        .arg(TAGLIB_PATCH_VERSION)
        .arg(Address);
}

TTagLibraryPicture::TTagLibraryPicture(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("imgTagLibrary"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus); // a link, reached by Tab as the others
    // Takes the fixed size from sizeHint, which is 24 by 24, so layouts can neither stretch nor
    // shrink the picture.
    setFixedSize(sizeHint());
}

void TTagLibraryPicture::SetAddress(const QString &Address)
{
    setToolTip(TagLibraryHint(Address));
}

QSize TTagLibraryPicture::sizeHint() const
{
    return {24, 24};
}

void TTagLibraryPicture::paintEvent(QPaintEvent *)
{
    // A luggage tag with its eyelet and two text lines: the sign of the tags it writes.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // On the 24 by 24 widget the tag spans x 2.5 to 21.5 and y 5.5 to 18.5, so it is 19 wide and
    // 13 high; the half-pixel offsets put the pen's lines on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(2.5, 5.5, -2.5, -5.5);
    QPainterPath tag;
    tag.moveTo(r.left() + 6, r.top());
    tag.lineTo(r.right(), r.top());
    tag.lineTo(r.right(), r.bottom());
    tag.lineTo(r.left() + 6, r.bottom());
    // The left edge comes to a point at the vertical centre (y 12), and the eyelet at x 7.5 sits
    // inside that point.
    tag.lineTo(r.left(), r.center().y());
    tag.closeSubpath();
    p.setPen(QPen(QColor(0x3A, 0x6E, 0xA5), 1.2));
    p.setBrush(QColor(0xF4, 0xD0, 0x6F));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(r.left() + 5, r.center().y()), 1.6, 1.6);
    p.setPen(QPen(QColor(0x3A, 0x6E, 0xA5), 1.4));
    p.drawLine(QPointF(r.left() + 9, r.top() + 4), QPointF(r.right() - 2.5, r.top() + 4));
    p.drawLine(QPointF(r.left() + 9, r.bottom() - 4), QPointF(r.right() - 5, r.bottom() - 4));
    if (hasFocus()) {
        // The dotted ring the buttons show, in the text colour of the panel it stands on.
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen ring(palette().color(QPalette::WindowText), 1, Qt::CustomDashLine);
        ring.setDashPattern({1, 1});
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Shrinking the rect by one pixel keeps the ring's right and bottom edges inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTagLibraryPicture::keyPressEvent(QKeyEvent *Event)
{
    const int key = Event->key();
    // Only an exact NoModifier match counts, so Shift+Space or Ctrl+Enter go on to the base
    // handler.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        Event->modifiers() == Qt::NoModifier) {
        if (OnClick)
            OnClick();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TTagLibraryPicture::mouseReleaseEvent(QMouseEvent *Event)
{
    // The click is taken on release and only inside the rect, so dragging off the picture before
    // letting go cancels it.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
        OnClick)
        OnClick();
}

} // namespace kelvara
