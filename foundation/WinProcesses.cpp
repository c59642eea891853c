/*
 * Looks up a process's executable through the platform layer and compares executable paths after
 * resolving them.
 */
#include "foundation/WinProcesses.h"

#include "platform/Processes.h"

#include <QFileInfo>

namespace kelvara
{

QString GetProcessFileName(std::uint32_t ProcessId)
{
    // Zero and ids above the signed 32-bit range are refused, so the cast to pid_t never turns
    // negative.
    if (ProcessId == 0 || ProcessId > 0x7fffffffu)
        return {};
    return platform::ProcessExePath(static_cast<pid_t>(ProcessId));
}

bool SameExecutable(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return false;
    const auto canonical = [](const QString &p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        // A path that does not exist has no canonical form, so its absolute path is compared
        // instead.
        return c.isEmpty() ? QFileInfo(p).absoluteFilePath() : c;
    };
    return canonical(A) == canonical(B);
}

} // namespace kelvara
