// A stand-in for the media library whose reading of a file is slow, for the stops that must not
// wait for it: it opens no file except those whose name holds "slow read" (the call takes 8 s)
// or "never read" (the call never returns). Before such a reading it makes "<file>.reading", so
// a test knows the reading has begun. Like a real library, its state is torn down when the
// process exits, under the lock a reading holds: an exit that runs the libraries' exit code
// beneath a busy reading waits for it. Loaded by the program through -MEDIAINFO=.
#include <cstddef>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <wchar.h>

namespace
{

int handle; // every reading shares it: the program only passes it back
std::mutex readingLock;

struct TTeardown {
    ~TTeardown() { const std::lock_guard<std::mutex> lock(readingLock); }
} teardown;

std::string narrow(const wchar_t *name)
{
    std::string out;
    for (; name && *name; ++name)
        out += static_cast<char>(*name < 0x80 ? *name : '?');
    return out;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void *MediaInfo_New()
{
    return &handle;
}

__attribute__((visibility("default"))) std::size_t MediaInfo_Open(void *, const wchar_t *name)
{
    const std::string file = narrow(name);
    const bool slow = file.find("slow read") != std::string::npos;
    const bool never = file.find("never read") != std::string::npos;
    if (!slow && !never)
        return 0;
    const std::lock_guard<std::mutex> lock(readingLock);
    const int marker = ::open((file + ".reading").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (marker >= 0)
        ::close(marker);
    for (int s = 0; never || s < 8; ++s)
        ::sleep(1);
    return 0;
}

__attribute__((visibility("default"))) const wchar_t *MediaInfo_Option(void *, const wchar_t *,
                                                                       const wchar_t *)
{
    return L"";
}

__attribute__((visibility("default"))) const wchar_t *MediaInfo_Inform(void *, std::size_t)
{
    return L"";
}

__attribute__((visibility("default"))) const wchar_t *MediaInfo_Get(void *, int, std::size_t,
                                                                    const wchar_t *, int, int)
{
    return L"";
}

__attribute__((visibility("default"))) void MediaInfo_Close(void *) {}
__attribute__((visibility("default"))) void MediaInfo_Delete(void *) {}
}
