// Preloaded into the program, this stands in for a slow share: every positioned read and write
// (the calls the tag writing makes) waits KELVARA_TEST_SLOW_IO_MS for each mebibyte it moves.
// It stands in for a share that stops answering too: in the program's own process (not in the
// tools it starts, which inherit the preload), opening a file whose path ends with
// KELVARA_TEST_STALL_NAME never returns, as a read of a hung network share does not. With
// KELVARA_TEST_STALL_WHEN_FILLED set to a folder, only while that folder holds an entry (the
// share stalls once the batch has begun its output), with KELVARA_TEST_STALL_WHEN_WRITTEN only
// while it holds an entry that is not empty (once the encoder has written);
// KELVARA_TEST_STALL_MARK names a file made when a stall begins.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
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

using TFOpen = FILE *(*)(const char *, const char *);

bool InProgram()
{
    static const bool program = [] {
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0)
            return false;
        exe[n] = 0;
        const char *base = std::strrchr(exe, '/');
        return std::strcmp(base ? base + 1 : exe, "kelvara") == 0;
    }();
    return program;
}

// Whether folder holds an entry (with written: one that is not empty).
bool Holds(const char *folder, bool written)
{
    DIR *dir = ::opendir(folder);
    if (!dir)
        return false;
    bool holds = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (!written || (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && st.st_size > 0))
            holds = true;
    }
    ::closedir(dir);
    return holds;
}

void StallOn(const char *path)
{
    const char *name = std::getenv("KELVARA_TEST_STALL_NAME");
    if (!path || !name || !*name || !InProgram())
        return;
    const size_t length = std::strlen(path), nameLength = std::strlen(name);
    if (length < nameLength || std::strcmp(path + length - nameLength, name) != 0)
        return;
    if (const char *folder = std::getenv("KELVARA_TEST_STALL_WHEN_FILLED"))
        if (!Holds(folder, false))
            return;
    if (const char *folder = std::getenv("KELVARA_TEST_STALL_WHEN_WRITTEN"))
        if (!Holds(folder, true))
            return;
    if (const char *mark = std::getenv("KELVARA_TEST_STALL_MARK"))
        if (FILE *made = Real<TFOpen>("fopen")(mark, "w"))
            std::fclose(made);
    for (;;) {
        timespec t{3600, 0};
        ::nanosleep(&t, nullptr);
    }
}

using TOpen = int (*)(const char *, int, ...);
using TOpenAt = int (*)(int, const char *, int, ...);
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

// Each open call: the mode is read only when the flags say one was given, and the path is
// stalled on before the real call.
#define KELVARA_STALL_OPEN(name, type, params, args)                                               \
    extern "C" int name params                                                                     \
    {                                                                                              \
        static const auto real = Real<type>(#name);                                                \
        mode_t mode = 0;                                                                           \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                               \
            va_list more;                                                                          \
            va_start(more, flags);                                                                 \
            mode = mode_t(va_arg(more, int));                                                      \
            va_end(more);                                                                          \
        }                                                                                          \
        StallOn(path);                                                                             \
        return real args;                                                                          \
    }
KELVARA_STALL_OPEN(open, TOpen, (const char *path, int flags, ...), (path, flags, mode))
KELVARA_STALL_OPEN(open64, TOpen, (const char *path, int flags, ...), (path, flags, mode))
KELVARA_STALL_OPEN(openat, TOpenAt, (int dir, const char *path, int flags, ...),
                   (dir, path, flags, mode))
KELVARA_STALL_OPEN(openat64, TOpenAt, (int dir, const char *path, int flags, ...),
                   (dir, path, flags, mode))

extern "C" FILE *fopen(const char *path, const char *mode)
{
    static const auto real = Real<TFOpen>("fopen");
    StallOn(path);
    return real(path, mode);
}

extern "C" FILE *fopen64(const char *path, const char *mode)
{
    static const auto real = Real<TFOpen>("fopen64");
    StallOn(path);
    return real(path, mode);
}
