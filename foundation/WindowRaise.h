#pragma once
// Bringing a window to the front where the platform can. The offscreen and minimal platforms
// (a run without a display) cannot, and Qt says so on standard error at every try.
class QWidget;

namespace kelvara
{

// Whether the platform can stack windows: false on the offscreen and minimal platforms.
bool PlatformRaisesWindows();

// Window->raise() where the platform can raise windows; nothing elsewhere.
void RaiseWindow(QWidget *Window);

// Makes Window a transient of Owner's window (nullptr: of none), so that the window manager
// keeps it above its owner: a window shown while another stays on top would open beneath it.
void SetOwnerWindow(QWidget *Window, QWidget *Owner);

} // namespace kelvara
