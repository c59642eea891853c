// Preloaded into the program, this stands in for folders whose locks are not the local kind,
// as KELVARA_TEST_LOCKS says: "none", no locks at all (an NFS mount whose lock service cannot
// be reached: every flock fails with ENOLCK); "nfs", locks emulated with byte-range locks, which
// need the file open for writing (EBADF on a file opened for reading only).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

extern "C" int flock(int fd, int operation)
{
    const char *mode = std::getenv("KELVARA_TEST_LOCKS");
    if (mode && std::strcmp(mode, "nfs") == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
            errno = EBADF;
            return -1;
        }
        using TFlock = int (*)(int, int);
        static const auto real = reinterpret_cast<TFlock>(::dlsym(RTLD_NEXT, "flock"));
        return real ? real(fd, operation) : -1;
    }
    errno = ENOLCK;
    return -1;
}
