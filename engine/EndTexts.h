#pragma once
// What ended a run or a tool, in the words of an automatic run's report: the line a run ends
// with when a stopping signal ended it, and what ended an encoder that failed. The batch says
// the stop; a run stopped before its batch began (at start-up, while its files were being
// added) says it in the batch's place.
#include <QString>
#include <cstdint>

namespace kelvara
{

// "stopped by SIGINT: 2 of 5 files converted, the rest were not started", for signo; without
// the rest when every file had been started (the stop came with the last one, or after it).
QString StoppedBySignalText(int signo, int converted, int files, bool restLeft);

// Why the encoder's run failed, from its exit code: the signal that ended it
// (LastRunEndSignal) when one did, else the exit code.
QString EncoderEndText(std::uint32_t exitCode);

} // namespace kelvara
