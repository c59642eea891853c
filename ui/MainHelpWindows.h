#pragma once
// Placing the main window's small secondary windows.
class QWidget;

namespace kelvara
{

// Shows Form over the centre of Owner (on Owner's screen when it has none yet) and raises it.
void ShowCentredOver(QWidget *Form, const QWidget *Owner);

} // namespace kelvara
