#pragma once
// Whether a conversion of a whole file reached the input's end: the length the encoder should
// reach (what the file declares, less its start, for the track being converted) against the
// progress it reported, and the demuxers' own words that the data stopped early.
#include "engine/Types.h"

#include <QString>
#include <QStringList>

namespace kelvara
{

// What a conversion's captured output says about its input (the first "Input #0" report).
struct TInputReport {
    // The length from the "Duration:" line in seconds; 0 when the line is missing or "N/A".
    double DurationSeconds = 0;
    // The "start:" of the same line (0 when missing).
    double StartSeconds = 0;
    // The demuxer guessed the length from the bit rate: the file declares none.
    bool DurationEstimated = false;
    // The input stream the first output stream is made from ("Stream mapping:"), -1 unknown.
    int MappedStream = -1;
    // A demuxer said the data ends before the length its header gives.
    bool EndedPrematurely = false;
};

TInputReport ReadInputReport(const QStringList &output);

// The length in seconds a whole-file conversion must reach; 0 when nothing tells it. The
// length the file declares wins over what the media library measured from the same (maybe cut)
// file; the converted track may end before the file's longest stream by as much as the library
// says it does.
double LengthToReach(const TInputReport &report, const TVideoFileInfo &info);

// For a whole file: the message that the input ended early when the progress falls more than
// a second (and more than 2 %) short of the length to reach, or a demuxer said the data ended
// early; empty when the run converted the whole input.
QString InputEndedEarlyText(const QStringList &output, const TVideoFileInfo &info);

} // namespace kelvara
