#pragma once
// The program's own reads of a user's file (its tags, its framing, the media library's answers)
// run on a worker of their own while the calling thread waits with a limit: a stalled share
// can hold such a read for ever, and it must not hold the program. The workers still running
// are counted, those a stop left busy among them.
#include <atomic>
#include <functional>

namespace kelvara
{

// The library's worker threads still running, those left busy by a stop among them. While
// one is inside the library, the process must not run the libraries' exit code beneath it.
int MediaInfoReadersAlive();
// The count behind MediaInfoReadersAlive: a worker that reads a user's file counts itself here
// for its lifetime (the media library's readers ahead as well as RunAside's).
extern std::atomic<int> AsideReadersAlive;

// How a reading waited for with a limit ended.
enum class TAsideRead {
    Read,      // info is filled from the library's answers
    NoLibrary, // no library to read with: info is as it was
    TimedOut,  // not done within the limit: left to finish on its own, info as it was
    Stopped,   // a stopping signal came first: the same
};

// Runs job on a worker of its own and waits for it at most limitMs and not past a stopping
// signal: for the program's own reads of a user's file (its tags, its framing), which a
// stalled share can hold for ever. Read when job has returned; otherwise the worker is left
// to finish on its own (it counts among MediaInfoReadersAlive), so job must own what it
// writes to (a shared_ptr), and the caller must not look at that again.
TAsideRead RunAside(std::function<void()> job, int limitMs);
// How RunAside starts its worker (detached); throws std::system_error when no thread can be
// had. Tests put a stand-in here that fails as a machine out of threads does.
extern void (*StartAsideThread)(std::function<void()> body);

// One step of a wait for a worker's wake (wakeFd) or a stopping signal, at most leftMs; true
// when the wake came. On the window's thread of the interactive program the steps are short
// and paint and timer events run between them, so the window repaints while the read is
// waited for.
bool AsideWaitStep(int wakeFd, long long leftMs);

} // namespace kelvara
