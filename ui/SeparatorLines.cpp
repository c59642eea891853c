/*
 * Draws a one-pixel-high, horizontally expanding bar filled with its colour, and repaints only
 * when SetColor receives a different colour. AddSeparatorLine parents a new bar to a flip panel's
 * body and appends it to that body's layout.
 */
#include "ui/SeparatorLines.h"

#include "components/Canvas.h"
#include "components/FlipPanel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kelvara
{

TSeparatorLine::TSeparatorLine(const char *Name, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QLatin1String(Name));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TSeparatorLine::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TSeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ToQColor(FColor));
}

TSeparatorLine *AddSeparatorLine(TQZNxFlipPanel &Panel, const char *Name)
{
    auto *line = new TSeparatorLine(Name, Panel.Body());
    Panel.BodyLayout()->addWidget(line);
    return line;
}

} // namespace kelvara
