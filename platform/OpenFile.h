#pragma once
// A file held open by the program, closed when its owner lets go of it: the one place that
// opens, locks, reads and writes files by descriptor. Paths are the file system's bytes
// (QFile::encodeName), so a name that is no valid text still names its own file.
#include "platform/FileSystem.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace kelvara::platform
{

// How an exclusive lock asked for without waiting ended.
enum class LockResult {
    Locked,
    HeldElsewhere, // another open file of it holds the lock
    NoLocks,       // the folder gives no locks (an NFS mount without its lock service)
};

// How a change of the permission bits ended.
enum class ModeResult {
    Set,
    Refused, // the file system keeps no modes of its own (FAT, some shares): no failure
    Failed,
};

class OpenFile
{
  public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(OpenFile &&other) noexcept;
    OpenFile &operator=(OpenFile &&other) noexcept;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // An existing file, links followed, for reading only or for reading and writing.
    static OpenFile Open(const QByteArray &path, bool readOnly);
    // A new file of that name with these permission bits (less the umask), for reading and
    // writing; never an entry that exists (NameTaken() then).
    static OpenFile CreateNew(const QByteArray &path, FileMode mode);
    // The entry itself to lock it: never through a link, never waiting on a FIFO. Opened for
    // writing where it may be (NFS emulates locks with byte-range locks, which need that), else
    // for reading.
    static OpenFile OpenToLock(const QByteArray &path);

    bool IsOpen() const { return fd_ >= 0; }
    // The system's error number of the last step that failed (the opening included), else 0.
    int Error() const { return error_; }
    // The opening failed because an entry of the name exists.
    bool NameTaken() const;

    // Whether path still names this file (nobody removed or replaced it meanwhile).
    bool IsNamedBy(const QByteArray &path) const;
    std::optional<FileFacts> Facts() const;
    // The size now; nullopt when it cannot be learnt.
    std::optional<std::int64_t> Size();
    // An exclusive lock, without waiting; it lasts while the file is open.
    LockResult TryLock();
    ModeResult SetMode(FileMode mode);

    // One read or write at an offset, retried when a signal came between: the bytes moved, 0 at
    // the end of the file (or for a write that moved nothing), -1 on an error.
    std::int64_t ReadAt(std::int64_t at, char *data, std::int64_t size);
    std::int64_t WriteAt(std::int64_t at, const char *data, std::int64_t size);
    bool Truncate(std::int64_t length);

    // Closes the file; false when the close failed (a share says there what it could not
    // write), with Error() set.
    bool Close();

  private:
    explicit OpenFile(int fd, int error) : fd_(fd), error_(error) {}
    bool Failed();
    int fd_ = -1;
    int error_ = 0;
};

} // namespace kelvara::platform
