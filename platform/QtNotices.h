#pragma once
// Qt's own notices that mean nothing to this program's user. An unattended run (cron, a
// service) has no runtime folder, and Qt says so on every start; a run on the offscreen
// platform (no display) also hears that the platform cannot raise a window and that a font
// lacks shaping tables for a script. Such a run's standard error must hold only the program's
// own lines; a fault Qt reports (a missing plugin, a failed paint device) still shows.
#include <QString>

namespace kelvara
{

// Whether Qt's message is a notice about the session.
bool IsQtSessionNotice(const QString &message);
// Whether Qt's message is a font or platform notice that the offscreen platform gives.
bool IsQtOffscreenNotice(const QString &message);

// Drops those notices (the offscreen ones only once the run is known to be offscreen); every
// other Qt message goes where it went before. Call once, before the application object is
// made.
void InstallQtNoticeFilter();
// Whether the run uses the offscreen platform: set once the application object exists.
void SetQtOffscreenRun(bool Offscreen);
// While Line is not empty, Qt's fatal failure to start its platform (a display that does not
// answer) writes Line on standard error and ends the program with status 1 instead of SIGABRT
// and a core file. Set before the application object is made, cleared once it exists.
void SetQtPlatformFailureLine(const QString &Line);

} // namespace kelvara
