#pragma once
// Window and system helpers: the top-most switch, powering off, the program and temp folders.

#include <QString>

class QWidget;

namespace kelvara
{

// Moves a window into or out of the top-most band without moving or sizing it. Needs Widgets:
// it is defined in the GUI library (kelvara_foundation_gui, beside the message boxes).
bool SetTopMost(QWidget *Handle, bool TopMost);

// Powers the computer off through the platform's power control (systemctl poweroff; tests
// install a fake). False on any failure.
bool PowerOffWindows();

// The folder of the running executable, without a trailing delimiter.
QString GetAppDir();

// The user's temporary folder with its trailing "/", or Default when the system has none.
QString GetTempDir(const QString &Default = QString());

} // namespace kelvara
