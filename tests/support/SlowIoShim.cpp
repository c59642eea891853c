// Preloaded into the program, this stands in for a slow share: every positioned read and write
// (the calls the tag writing makes) waits KELVARA_TEST_SLOW_IO_MS for each mebibyte it moves.
#include <cstdlib>
#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace
{

void Wait(size_t bytes)
{
    const char *ms = std::getenv("KELVARA_TEST_SLOW_IO_MS");
    const long perMiB = ms ? std::atol(ms) : 0;
    if (perMiB <= 0)
        return;
    const long wait = perMiB * long((bytes + (1 << 20) - 1) >> 20);
    timespec t{wait / 1000, (wait % 1000) * 1000000};
    while (::nanosleep(&t, &t) != 0) {
    }
}

template <typename T> T Real(const char *name)
{
    return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

using TRead = ssize_t (*)(int, void *, size_t, off_t);
using TWrite = ssize_t (*)(int, const void *, size_t, off_t);

} // namespace

extern "C" ssize_t pread(int fd, void *buf, size_t count, off_t offset)
{
    static const auto real = Real<TRead>("pread");
    Wait(count);
    return real(fd, buf, count, offset);
}

extern "C" ssize_t pread64(int fd, void *buf, size_t count, off_t offset)
{
    static const auto real = Real<TRead>("pread64");
    Wait(count);
    return real(fd, buf, count, offset);
}

extern "C" ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    static const auto real = Real<TWrite>("pwrite");
    Wait(count);
    return real(fd, buf, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    static const auto real = Real<TWrite>("pwrite64");
    Wait(count);
    return real(fd, buf, count, offset);
}
