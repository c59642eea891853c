#pragma once
// Whether a conversion reached the end of what it converts, told by the input file itself: its
// framing (read before the encoder runs) shows it whole or cut, and a length counts only where
// the file declares it exactly (an MP4 sample table, FLAC's sample count, a Xing frame count
// that fits the file, a finished Matroska segment's duration). Estimates (the encoder's guess
// from the bit rate, the media library's) never fail a row. Only the encoder's own lines
// count: the input's and the output's report (their names, tags and chapters) say nothing.
#include "engine/framing/Framing.h"

#include <QString>
#include <QStringList>

namespace kelvara
{

// What a conversion's captured output says about its input (the first "Input #0" report).
struct TInputReport {
    // The input's streams of every kind (video, audio, subtitles, data).
    int StreamCount = 0;
    // The input stream the first output stream is made from ("Stream mapping:"), -1 unknown.
    int MappedStream = -1;
    // The sampling rate of that stream in Hz; 0 when unknown.
    int SampleRate = 0;
    // A demuxer or decoder said the data ends before the length its header gives.
    bool EndedPrematurely = false;
    // The furthest time of the encoder's progress lines in seconds; 0 when there is none. It
    // is the output's end time: a track that starts late ends later than it lasts.
    double ConvertedSeconds = 0;
    // The output's size in kB by the encoder's last progress line (the one after it finished
    // the file); -1 when there is none.
    std::int64_t WrittenKiB = -1;
    // The encoder's summary gives the share of the output that is not its packets: some were
    // written, however short (a sound of a few milliseconds ends at time 0.00).
    bool PacketsWritten = false;
    // The signal the encoder says it was ended by ("Exiting normally, received signal 15."),
    // even where a wrapper around it exits 0; 0 when none.
    int EndSignal = 0;
};

TInputReport ReadInputReport(const QStringList &output);

// Two of the longest frames common audio codecs use (4608 samples) at the sampling rate (44.1
// kHz when unknown): an encoder's last progress line may stand that far before the end.
double FrameSlackSeconds(int sampleRate);

// The exact length in seconds the file declares for the converted stream (the stream's own,
// or the file's when that stream is all the file holds); 0 when it declares none.
double DeclaredSeconds(const TFraming &framing, const TInputReport &report);

// The words for what shows a file cut ("the file ends inside its last frame").
QString FramingCutText(TFramingCut cut);
// The same in the words of the file's container ("... its last box") and its zeros' amount.
QString FramingCutText(const TFraming &framing);

// A length in seconds as the messages give it: one decimal.
QString SecondsText(double seconds);
// A declared length beside the converted one ("declared 240.0 s, converted 60.0 s"); one past
// any real file's is said as "declared more than 1000 hours".
QString DeclaredConvertedText(double declared, double converted);
// A declared length alone ("declared 240.0 s").
QString DeclaredText(double declared);

// The part of the input a row converts: the whole file, a chapter's range, or a time range the
// user set (EndSeconds below 0: to the input's end).
struct TConvertedRange {
    bool Chapter = false;
    double StartSeconds = 0;
    double EndSeconds = 0;
    bool TimeRange = false;
};

// What a row asks its output to hold, by what the input declares: the whole file's declared
// length, or the row's range clipped to it. Seconds is 0 where the input declares nothing (the
// encoder's time is then the only measure).
struct TAskedLength {
    double Seconds = 0;
    double Declared = 0; // the input's declared length
    bool Part = false;   // a chapter or a time range, from StartSeconds to EndSeconds
    double StartSeconds = 0;
    double EndSeconds = 0;
    // The zeros the input ends in past its whole units, which a stream copy keeps in its last
    // packet; 0 where the row encodes.
    std::int64_t ZerosKept = 0;
    // The data packets' bytes an input of one stream declares (ASF's), which a stream copy of
    // the whole file repacks: far fewer in the copy are packets its demuxer skipped. 0 where
    // none is asked.
    std::int64_t PacketBytes = 0;
};
TAskedLength AskedLength(const TFraming &input, const TInputReport &report,
                         const TConvertedRange &range);

// The shortfall an output may have against what was asked: about one frame of audio (or 50 ms,
// whichever is longer) at the sampling rate.
double OutputShortfallAllowed(int sampleRate);

// The message that the output holds less than was asked ("input ended early: the output holds
// 3.4 s of the 8.0 s the input declares"); empty when it holds enough or nothing was asked.
QString OutputHoldsTooLittleText(double holds, const TAskedLength &asked, int sampleRate);

// The message that a stream copy holds far fewer packet bytes than its input declares
// ("input ended early: the output holds 69 KB of the input's 138 KB of data packets"): more
// than an eighth less (a copy packs packets anew, and may pad them less or more than their
// writer) or 16 KiB (a few packets of any size), whichever is more; empty when it holds enough
// or nothing was asked.
QString OutputPacketsTooFewText(std::int64_t holds, const TAskedLength &asked);

// The message that the input ended early; empty when the row converted what it had to. A
// whole file (or a time range open to its end) fails when its framing shows a cut, a demuxer
// said the data stopped early, or the conversion fell more than two frames short of an exact
// declared length. A chapter or a closed time range fails for the same reasons only where it
// lies in or runs into the missing part; a time range in a whole file that declares no length
// is held to nothing (it may reach past the end).
QString InputEndedEarlyText(const QStringList &output, const TFraming &framing,
                            const TConvertedRange &range = {});
// The same from the run's report, read once for the row.
QString InputEndedEarlyText(const TInputReport &report, const TFraming &framing,
                            const TConvertedRange &range = {});

} // namespace kelvara
