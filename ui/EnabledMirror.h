#pragma once
// A caption that stands apart from its field (a label in the next grid cell) greys with it:
// the label follows every change of the field's enabled state.
#include <QObject>

class QWidget;

namespace kelvara
{

// Label takes Control's enabled state now and on each change; it ends with either widget.
void MirrorEnabled(QWidget *Label, QWidget *Control);

} // namespace kelvara
