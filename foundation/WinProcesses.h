#pragma once
// The executable of a running process.

#include <QString>
#include <cstdint>

namespace kelvara
{

// The full, canonical path of the process's executable, or an empty text.
QString GetProcessFileName(std::uint32_t ProcessId);

// Whether two executable paths name the same program, compared as canonical paths (exactly:
// Linux names are case-sensitive).
bool SameExecutable(const QString &A, const QString &B);

} // namespace kelvara
