#pragma once
// A file's times as Linux keeps them: access and modification can be read and set; the
// creation (birth) time is read where the file system records it and is never set.
#include <QString>
#include <cstdint>
#include <optional>

namespace kelvara
{

// Nanoseconds since 1970-01-01 UTC.
struct TFileTimesNs {
    std::optional<std::int64_t> Creation; // absent when the file system keeps none
    std::int64_t LastAccess = 0;
    std::int64_t LastWrite = 0;
};

// Reads the times of the file or folder (symbolic links followed); false when it cannot.
bool ReadFileTimesNs(const QString &path, TFileTimesNs &times);

// Sets access and modification times; an absent value leaves that time as it is.
bool WriteFileTimesNs(const QString &path, std::optional<std::int64_t> lastAccess,
                      std::optional<std::int64_t> lastWrite);

} // namespace kelvara
