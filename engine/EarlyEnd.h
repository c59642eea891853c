#pragma once
// Whether a conversion of a whole file reached the input's end: the length the encoder should
// reach (what the file declares, less its start, for the track being converted) against the
// progress it reported, the demuxers' own words that the data stopped early, and the media
// library's word on whether the file is cut. Only the encoder's own lines count: the input's
// report (its name, tags and chapters) never says anything here.
#include "engine/Types.h"

#include <QString>
#include <QStringList>

namespace kelvara
{

// What a conversion's captured output says about its input (the first "Input #0" report).
struct TInputReport {
    // The encoder's name of the input's format ("mpegts", "mov,mp4,m4a,3gp,3g2,mj2").
    QString Format;
    // The length from the "Duration:" line in seconds; 0 when the line is missing or "N/A".
    double DurationSeconds = 0;
    // The "start:" of the same line (0 when missing).
    double StartSeconds = 0;
    // The demuxer guessed the length from the bit rate: the file declares none it could use.
    bool DurationEstimated = false;
    // The demuxer ignored the header's size: the file was written without one (to a pipe).
    bool SizeNotDeclared = false;
    // The input's streams of every kind (video, audio, subtitles, data).
    int StreamCount = 0;
    // The input stream the first output stream is made from ("Stream mapping:"), -1 unknown.
    int MappedStream = -1;
    // A demuxer or decoder said the data ends before the length its header gives.
    bool EndedPrematurely = false;
    // The furthest time of the encoder's progress lines in seconds; 0 when there is none.
    double ConvertedSeconds = 0;
};

TInputReport ReadInputReport(const QStringList &output);

// The length in seconds a whole-file conversion must reach; 0 when nothing tells it. The
// length the file declares wins over what the media library measured from the same (maybe cut)
// file; the converted track may end before the file's longest stream by as much as the library
// says it does. Without the track's own length a file of several streams gives none.
double LengthToReach(const TInputReport &report, const TVideoFileInfo &info);

// True when the media library shows the file whole where its header's length may be wrong: the
// library sees cuts in this container, found none, and the conversion reached its length of
// the converted track (in an AVI, what the track's bytes last: audio that starts late is
// counted in from the file's start, and the encoder leaves the wait out).
bool LibraryShowsWhole(const TInputReport &report, const TVideoFileInfo &info);

// For a whole file: the message that the input ended early when the progress falls more than
// a second (and more than 2 %) short of the length to reach, a demuxer said the data ended
// early, or the library found the file cut where the encoder's length could not show it (the
// progress falls short of the library's length of the track, or the encoder guessed the
// length); empty when the run converted the whole input.
QString InputEndedEarlyText(const QStringList &output, const TVideoFileInfo &info);
// The same from the run's report, read once.
QString InputEndedEarlyText(const TInputReport &report, const TVideoFileInfo &info);

} // namespace kelvara
