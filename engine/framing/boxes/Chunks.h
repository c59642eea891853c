#pragma once
// The framing of the chunked containers besides RIFF WAVE and AVI: AIFF/AIFC, ASF (WMA, WMV,
// DVR-MS), RealMedia, QCP, DTS-HD files and AMV. Each walk reads the top-level chunk headers and
// the few small chunks that declare lengths. Rows of the table in engine/framing/Rules.cpp.
#include "engine/framing/reading/Reader.h"

namespace kelvara
{

// "FORM" with "AIFF" or "AIFC".
TProbe MatchesAiff(const QByteArray &head, const QString &suffix);
// FORM and chunk sizes fit; the sound data holds the sample frames COMM declares (exact for
// uncompressed sound); written to a pipe, it ends on a sample frame.
TFraming JudgeAiff(TFramingReader &reader);

// An ASF header object first.
TProbe MatchesAsf(const QByteArray &head, const QString &suffix);
// Top-level objects whole; the file properties' file size not past the end; the data object
// holds its packet count of fixed-size packets.
TFraming JudgeAsf(TFramingReader &reader);

// ".RMF" first.
TProbe MatchesRealMedia(const QByteArray &head, const QString &suffix);
// Every chunk whole; the index offset the properties declare not past the end.
TFraming JudgeRealMedia(TFramingReader &reader);

// "RIFF" with "QLCM".
TProbe MatchesQcp(const QByteArray &head, const QString &suffix);
// The RIFF size and its chunks fit.
TFraming JudgeQcp(TFramingReader &reader);

// A DTS-HD file ("DTSHDHDR").
TProbe MatchesDtsHd(const QByteArray &head, const QString &suffix);
// Every chunk whole, the stream's chunk present.
TFraming JudgeDtsHd(TFramingReader &reader);

// An AMV file: "RIFF" with "AMV ".
TProbe MatchesAmv(const QByteArray &head, const QString &suffix);
// Its sizes declare nothing: the end mark shows it whole.
TFraming JudgeAmv(TFramingReader &reader);

} // namespace kelvara
