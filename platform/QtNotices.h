#pragma once
// Qt's own notices about the Linux session that mean nothing to this program's user. An
// unattended run (cron, a service) has no runtime folder, and Qt says so on every start; such
// a run's standard error must hold only the program's own lines.
#include <QString>

namespace kelvara
{

// Whether Qt's message is one of those notices.
bool IsQtSessionNotice(const QString &message);

// Drops those notices; every other Qt message goes where it went before. Call once, before
// the application object is made.
void InstallQtNoticeFilter();

} // namespace kelvara
