#pragma once
// Whether the displays the environment names answer, asked before Qt opens one: a display that
// is named but gone (a stale forwarded session, a variable a container inherited) would end the
// program in Qt's abort.
#include <QString>

namespace kelvara::platform
{

// DISPLAY's X server takes a connection (its local socket, or TCP for a host name); no
// handshake, so a server that refuses the user still counts as answering.
bool X11DisplayAnswers(const QString &display);
// WAYLAND_DISPLAY's compositor takes a connection: a socket by that path when absolute, else
// in runtimeDir (XDG_RUNTIME_DIR), which must then be given.
bool WaylandDisplayAnswers(const QString &display, const QString &runtimeDir);

} // namespace kelvara::platform
