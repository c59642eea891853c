/*
 * Wraps one POSIX file descriptor together with the error number of its last failed step. The
 * static openers store the descriptor and errno, and each later call works on fd_. Failed()
 * records errno and returns false, so a failing call can end in one expression. A move hands the
 * descriptor over and leaves the source at -1, so only one object ever closes it.
 */
#include "platform/OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvara::platform
{

OpenFile::~OpenFile()
{
    Close();
}

OpenFile::OpenFile(OpenFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0))
{
}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    // A self-move would close the descriptor before taking it back.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::exchange(other.error_, 0);
    }
    return *this;
}

OpenFile OpenFile::Open(const QByteArray &path, bool readOnly)
{
    const int fd = ::open(path.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    return OpenFile(fd, fd < 0 ? errno : 0);
}

OpenFile OpenFile::CreateNew(const QByteArray &path, FileMode mode)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    return OpenFile(fd, fd < 0 ? errno : 0);
}

OpenFile OpenFile::OpenToLock(const QByteArray &path)
{
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO put in its place is never followed or waited on.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), O_WRONLY | flags);
    // Only a refusal to write is retried read-only; ENOENT, ELOOP from O_NOFOLLOW on a link, and
    // other errors end here.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
        fd = ::open(path.constData(), O_RDONLY | flags); // a file this user may not write
    return OpenFile(fd, fd < 0 ? errno : 0);
}

bool OpenFile::NameTaken() const
{
    return fd_ < 0 && error_ == EEXIST;
}

bool OpenFile::Failed()
{
    error_ = errno;
    return false;
}

bool OpenFile::IsNamedBy(const QByteArray &path) const
{
    struct stat byFd {
    }, byName{};
    // lstat is used, so a link now standing at path does not count as this file, even when it
    // leads there.
    return fd_ >= 0 && ::fstat(fd_, &byFd) == 0 && ::lstat(path.constData(), &byName) == 0 &&
           byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

std::optional<FileFacts> OpenFile::Facts() const
{
    return ReadOpenFileFacts(fd_);
}

std::optional<std::int64_t> OpenFile::Size()
{
    struct stat st {
    };
    if (fd_ < 0)
        return std::nullopt;
    if (::fstat(fd_, &st) != 0) {
        Failed();
        return std::nullopt;
    }
    return std::int64_t(st.st_size);
}

LockResult OpenFile::TryLock()
{
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return LockResult::Locked;
    Failed();
    // EWOULDBLOCK and EINTR count as another holder; every other error, ENOLCK among them, is
    // taken as a file system without locks.
    return error_ == EWOULDBLOCK || error_ == EINTR ? LockResult::HeldElsewhere
                                                    : LockResult::NoLocks;
}

ModeResult OpenFile::SetMode(FileMode mode)
{
    if (fd_ < 0 || ::fchmod(fd_, mode_t(mode)) == 0)
        return ModeResult::Set;
    Failed();
    const int e = error_;
    // These errors are taken as a file system that keeps no modes, not as a failure.
    return e == EPERM || e == EACCES || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS ||
                   e == EINVAL
               ? ModeResult::Refused
               : ModeResult::Failed;
}

std::int64_t OpenFile::ReadAt(std::int64_t at, char *data, std::int64_t size)
{
    for (;;) {
        // A short count is returned as it is, not completed here; only EINTR is retried.
        const ssize_t n = ::pread(fd_, data, size_t(size), off_t(at));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            Failed();
            return -1;
        }
    }
}

std::int64_t OpenFile::WriteAt(std::int64_t at, const char *data, std::int64_t size)
{
    for (;;) {
        const ssize_t n = ::pwrite(fd_, data, size_t(size), off_t(at));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            Failed();
            return -1;
        }
    }
}

bool OpenFile::Truncate(std::int64_t length)
{
    // Failed() returns false, so the expression yields false with the error recorded.
    return fd_ >= 0 && (::ftruncate(fd_, off_t(length)) == 0 || Failed());
}

bool OpenFile::Close()
{
    if (fd_ < 0)
        return true;
    // fd_ is cleared before close, so a failed close is never tried again; the descriptor is
    // released either way.
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 || Failed();
}

} // namespace kelvara::platform
