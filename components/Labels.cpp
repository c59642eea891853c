/*
 * Adds an ellipsis and anchored controls to the plain label. SetEllipsisPosition switches the
 * width policy, and minimumSizeHint lets a label with an ellipsis shrink to zero width. paintEvent
 * draws the elided text itself unless the label wraps or has no ellipsis. Moves and resizes
 * reposition the anchored controls.
 */
#include "components/Labels.h"

#include <QPainter>
#include <QStyle>

namespace kelvara
{

// epWordEllipsis has no mode of its own in Qt and elides at the end, like epEndEllipsis.
Qt::TextElideMode ElideModeOf(TEllipsisPosition Position)
{
    switch (Position) {
    case epNone:
        break;
    case epPathEllipsis:
        return Qt::ElideMiddle;
    case epEndEllipsis:
    case epWordEllipsis:
        return Qt::ElideRight;
    }
    return Qt::ElideNone;
}

TQzpLabel::TQzpLabel(QWidget *Parent) : QLabel(Parent) {}

TQzpLabel::TQzpLabel(const QString &Caption, QWidget *Parent) : QLabel(Caption, Parent) {}

TQzpLabel::~TQzpLabel() = default;

void TQzpLabel::SetEllipsisPosition(TEllipsisPosition Value)
{
    if (FEllipsisPosition == Value)
        return;
    FEllipsisPosition = Value;
    QSizePolicy policy = sizePolicy();
    // Ignored lets layouts give the label less width than its text needs, and that is when the
    // ellipsis shows.
    policy.setHorizontalPolicy(Value == epNone ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QSize TQzpLabel::minimumSizeHint() const
{
    if (FEllipsisPosition == epNone)
        return QLabel::minimumSizeHint();
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TQzpLabel::moveEvent(QMoveEvent *Event)
{
    QLabel::moveEvent(Event);
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpLabel::resizeEvent(QResizeEvent *Event)
{
    QLabel::resizeEvent(Event);
    FAnchoredControls.UpdateAllControlsPos();
}

void TQzpLabel::paintEvent(QPaintEvent *Event)
{
    // Word wrap takes precedence, so a wrapping label is drawn by QLabel unchanged.
    if (FEllipsisPosition == epNone || wordWrap()) {
        QLabel::paintEvent(Event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown =
        fontMetrics().elidedText(text(), ElideModeOf(FEllipsisPosition), area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace kelvara
