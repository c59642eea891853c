// Preloaded into the program, this counts what its own process reads of one file (not what the
// tools it starts read, though they inherit the preload): every read of a descriptor or stream
// opened on a path that ends with KELVARA_TEST_COUNT_NAME. Reads by position (the program's own
// reader of a file's framing reads so) are counted apart from reads in sequence (the media and
// tag libraries' streams). When the program ends it writes "positioned <bytes>", "sequential
// <bytes>" and "peak <kB>" (its resident memory's peak, from /proc) into the file
// KELVARA_TEST_COUNT_TO.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{

template <typename T> T Real(const char *name)
{
    // RTLD_NEXT finds the next definition after this library's, which is the C library's own. That
    // lets each wrapper call the real function without calling itself.
    return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}

bool InProgram()
{
    // Worked out once and cached. The executable's base name must be kelvara, so tools started
    // with the inherited preload count nothing and report nothing.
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

// The descriptors open on the counted file, and the bytes read through them.
constexpr int MaxFds = 65536;
// Holds one flag per descriptor number, set when that descriptor is opened on the counted file.
// Descriptors at or above MaxFds are never counted.
std::atomic<bool> Counted[MaxFds];
std::atomic<long long> Positioned{0}, Sequential{0};

bool Matches(const char *path)
{
    const char *name = std::getenv("KELVARA_TEST_COUNT_NAME");
    // An unset or empty name counts nothing.
    if (!path || !name || !*name || !InProgram())
        return false;
    const size_t length = std::strlen(path), nameLength = std::strlen(name);
    // A suffix test: with the name a.mp3, /tmp/x/a.mp3 matches, and so does any longer name ending
    // in those letters.
    return length >= nameLength && std::strcmp(path + length - nameLength, name) == 0;
}

int Noted(int fd, const char *path)
{
    // Written on every open, matching or not, so a number the system hands out again after a close
    // takes the new path's answer.
    if (fd >= 0 && fd < MaxFds)
        Counted[fd] = Matches(path);
    return fd;
}

template <typename T> T Add(std::atomic<long long> &bytes, int fd, T n)
{
    // Only positive results add to the totals; errors (-1) and end of file (0) leave them
    // unchanged.
    if (n > 0 && fd >= 0 && fd < MaxFds && Counted[fd])
        bytes += static_cast<long long>(n);
    return n;
}

long long PeakKb()
{
    // Uses the real fopen, so the report's own opening of /proc goes through no wrapper.
    FILE *f = Real<FILE *(*)(const char *, const char *)>("fopen")("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atoll(line + 6);
    std::fclose(f);
    return kb;
}

// Runs as the library unloads at process exit, after the program's own reads are done.
__attribute__((destructor)) void Report()
{
    const char *to = std::getenv("KELVARA_TEST_COUNT_TO");
    if (!to || !InProgram())
        return;
    // Also opened through the real fopen, which keeps the report file's descriptor out of the
    // count.
    if (FILE *f = Real<FILE *(*)(const char *, const char *)>("fopen")(to, "w")) {
        std::fprintf(f, "positioned %lld\nsequential %lld\npeak %lld\n", Positioned.load(),
                     Sequential.load(), PeakKb());
        std::fclose(f);
    }
}

using TOpen = int (*)(const char *, int, ...);
using TOpenAt = int (*)(int, const char *, int, ...);
using TFOpen = FILE *(*)(const char *, const char *);

} // namespace

// Declares each open wrapper under the C name of the call it hides. open's mode argument only
// exists with O_CREAT or O_TMPFILE, so the variadic list is read only then, and mode is 0
// otherwise. O_TMPFILE is tested as a whole because its bits include those of O_DIRECTORY.
#define KELVARA_COUNT_OPEN(name, type, params, args)                                               \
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
        return Noted(real args, path);                                                             \
    }
// The macro body refers to path and flags by name, so each parameter list must use those names.
KELVARA_COUNT_OPEN(open, TOpen, (const char *path, int flags, ...), (path, flags, mode))
KELVARA_COUNT_OPEN(open64, TOpen, (const char *path, int flags, ...), (path, flags, mode))
KELVARA_COUNT_OPEN(openat, TOpenAt, (int dir, const char *path, int flags, ...),
                   (dir, path, flags, mode))
KELVARA_COUNT_OPEN(openat64, TOpenAt, (int dir, const char *path, int flags, ...),
                   (dir, path, flags, mode))

extern "C" FILE *fopen(const char *path, const char *mode)
{
    // The stream's descriptor is noted so that fread can look up its flag through fileno.
    static const auto real = Real<TFOpen>("fopen");
    FILE *f = real(path, mode);
    if (f)
        Noted(::fileno(f), path);
    return f;
}

extern "C" FILE *fopen64(const char *path, const char *mode)
{
    static const auto real = Real<TFOpen>("fopen64");
    FILE *f = real(path, mode);
    if (f)
        Noted(::fileno(f), path);
    return f;
}

extern "C" int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    // Cleared before the real close, so a later descriptor with the same number is not counted
    // until an open marks it.
    if (fd >= 0 && fd < MaxFds)
        Counted[fd] = false;
    return real(fd);
}

extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t)>("read");
    // read and readv move the file position, so they count as sequential. The pread family reads
    // by offset and counts as positioned.
    return Add(Sequential, fd, real(fd, buf, count));
}

extern "C" ssize_t pread(int fd, void *buf, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    return Add(Positioned, fd, real(fd, buf, count, offset));
}

extern "C" ssize_t pread64(int fd, void *buf, size_t count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t, off_t)>("pread64");
    return Add(Positioned, fd, real(fd, buf, count, offset));
}

extern "C" ssize_t readv(int fd, const struct iovec *iov, int count)
{
    static const auto real = Real<ssize_t (*)(int, const struct iovec *, int)>("readv");
    return Add(Sequential, fd, real(fd, iov, count));
}

extern "C" ssize_t preadv(int fd, const struct iovec *iov, int count, off_t offset)
{
    static const auto real = Real<ssize_t (*)(int, const struct iovec *, int, off_t)>("preadv");
    return Add(Positioned, fd, real(fd, iov, count, offset));
}

// A stream's reads go to the system inside the C library, past the calls above.
extern "C" size_t fread(void *buf, size_t size, size_t count, FILE *f)
{
    static const auto real = Real<size_t (*)(void *, size_t, size_t, FILE *)>("fread");
    const size_t n = real(buf, size, count, f);
    // fread returns whole items, so n * size bytes are added and a partial last item is left out.
    // A null stream gives -1, which counts nothing.
    Add(Sequential, f ? ::fileno(f) : -1, static_cast<long long>(n * size));
    return n;
}
