#pragma once
// Processes through /proc: the executable of a process, this program's children, SIGKILL.

#include <QString>
#include <sys/types.h>
#include <vector>

namespace kelvara::platform
{

// The executable's path as the kernel knows it (already canonical), without the
// " (deleted)" mark of a replaced file; empty when it cannot be read.
QString ProcessExePath(pid_t pid);
// The parent process id from /proc/<pid>/stat, or -1.
pid_t ProcessParentId(pid_t pid);
// Children of this process whose executable is exePath. Both sides are compared as canonical
// paths, so a link or a relative name for the tool still finds it.
std::vector<pid_t> FindChildProcessesByExe(const QString &exePath);
// Sends SIGKILL; true when the signal was delivered.
bool KillProcess(pid_t pid);

} // namespace kelvara::platform
