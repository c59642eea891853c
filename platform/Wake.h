#pragma once
// Waiting on several descriptors at once (tool pipes, the stop signals, a reader's word), and
// the word a worker thread leaves for such a wait.
#include <vector>

namespace kelvara::platform
{

// A descriptor readable from the first Give until Clear; Give is safe from any thread.
class WakeSignal
{
  public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    // -1 when the system gave none (then nothing can wait for it).
    int Fd() const { return fd_; }
    void Give();
    void Clear();

  private:
    int fd_ = -1;
};

// One descriptor to wait on, and what the wait found on it.
struct Watched {
    int fd = -1;
    bool readable = false;
    bool hungUp = false; // the other end closed
    bool failed = false;
};

// Waits until a descriptor of watched is readable, has hung up or failed, or timeoutMs has
// passed (negative: no limit), and says so in each. The number of descriptors that showed
// anything: 0 after the time, negative when a signal came between (the caller looks and waits
// again).
int WaitForInput(std::vector<Watched> &watched, int timeoutMs);

} // namespace kelvara::platform
