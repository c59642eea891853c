#pragma once
// Placing the main window's small secondary windows, and the box for a link no program opens.
class QString;
class QWidget;

namespace kelvara
{

// Shows Form over the centre of Owner (on Owner's screen when it has none yet) and raises it.
void ShowCentredOver(QWidget *Form, const QWidget *Owner);

// Says that no program could open Address and shows it, selectable, to be copied by hand;
// modal over Owner (may be null).
void ShowAddressNotOpened(const QString &Address, QWidget *Owner);
// Every address the program fails to open is told so from now on, over the active window.
void TellAddressesNotOpened();

} // namespace kelvara
