/*
 * Implements the wake word as a non-blocking eventfd counter: Give adds one and Clear reads the
 * counter back to zero. WaitForInput polls a list of descriptors for input and copies each result
 * into its entry.
 */
#include "platform/Wake.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kelvara::platform
{

// fd_ is -1 when eventfd fails; every method checks for that.
WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeSignal::Give()
{
    // The counter cannot overflow with one write per word, so the write does not fail.
    const std::uint64_t one = 1;
    if (fd_ >= 0 && ::write(fd_, &one, sizeof one) < 0)
        return;
}

void WakeSignal::Clear()
{
    std::uint64_t count = 0;
    // One read returns and resets the whole counter, so three Gives are cleared at once; at zero
    // the non-blocking read fails with EAGAIN.
    if (fd_ >= 0 && ::read(fd_, &count, sizeof count) < 0)
        count = 0; // nothing to clear
}

int WaitForInput(std::vector<Watched> &watched, int timeoutMs)
{
    std::vector<pollfd> fds;
    fds.reserve(watched.size());
    for (const Watched &w : watched)
        fds.push_back({w.fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    for (std::size_t i = 0; i < watched.size(); ++i) {
        // After a timeout or an error every flag is cleared; an entry with a negative fd is
        // skipped by poll and reports nothing.
        const short got = ready > 0 ? fds[i].revents : short(0);
        watched[i].readable = got & POLLIN;
        watched[i].hungUp = got & POLLHUP;
        watched[i].failed = got & POLLERR;
    }
    return ready;
}

} // namespace kelvara::platform
