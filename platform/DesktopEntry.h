#pragma once
// The XDG desktop entry that stands in for a Windows shortcut (".desktop", mode 0755).

#include <QString>

namespace kelvara::platform
{

struct DesktopEntry {
    QString name;       // Name=
    QString comment;    // Comment= (left out when empty)
    QString executable; // Exec=, one quoted argument
    QString workingDir; // Path= (left out when empty)
};

// The file's text: string values escaped and Exec quoted by the Desktop Entry rules.
QString DesktopEntryText(const DesktopEntry &entry);
// Quotes one Exec argument ("..." with \" \` \$ \\ inside, % doubled), before string escaping.
QString QuoteExecArgument(const QString &argument);
// Writes a new entry, whole, with mode 0755. An entry already at fileName (a dangling link
// too) is never replaced: false then, as on any other failure.
bool WriteDesktopEntry(const QString &fileName, const DesktopEntry &entry);

} // namespace kelvara::platform
