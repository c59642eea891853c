#pragma once
// What ended a run or a tool, in the words of an automatic run's report: the line a run ends
// with when a stopping signal ended it, and what ended an encoder that failed. The batch says
// the stop; a run stopped before its batch began (at start-up, while its files were being
// added) says it in the batch's place.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kelvara
{

// "stopped by SIGINT: 2 of 5 files converted, the rest were not started", for signo; without
// the rest when every file had been started (the stop came with the last one, or after it).
QString StoppedBySignalText(int signo, int converted, int files, bool restLeft);

// Whether the encoder's report of its first input lists streams and none of them is audio.
bool ReportShowsNoAudioStream(const QStringList &output);

// Why the encoder's run failed, from its exit code and its output: the signal that ended it
// (LastRunEndSignal) when one did, else that the file has no audio stream when the report
// shows that, else the exit code.
QString EncoderEndText(std::uint32_t exitCode, const QStringList &output = {});

} // namespace kelvara
