#pragma once
// The framing of raw audio streams besides MPEG audio and ADTS: sync frames with their sizes
// (AC-3, E-AC-3, DTS), access units (TrueHD, MLP), blocks with a sample index (WavPack), a
// header's total and a seek table of frame sizes (TTA, Monkey's Audio), packets with an end
// packet (Musepack), and frames of fixed sizes (GSM, AMR). Each walk reads the start and a
// window at the end; rows of the table in engine/framing/Rules.cpp.
#include "engine/framing/reading/Reader.h"

namespace kelvara
{

// AC-3 and E-AC-3 frames (0x0B77 and a frame size).
TProbe MatchesAc3(const QByteArray &head, const QString &suffix);
TFraming JudgeAc3(TFramingReader &reader);

// DTS core frames (0x7FFE8001), with their DTS-HD extension substreams.
TProbe MatchesDts(const QByteArray &head, const QString &suffix);
TFraming JudgeDts(TFramingReader &reader);

// TrueHD and MLP access units, a major sync now and then.
TProbe MatchesTrueHd(const QByteArray &head, const QString &suffix);
TFraming JudgeTrueHd(TFramingReader &reader);

// WavPack blocks ("wvpk"): the last block ends the stream, and at the total samples the first
// block declares.
TProbe MatchesWavPack(const QByteArray &head, const QString &suffix);
TFraming JudgeWavPack(TFramingReader &reader);

// TTA ("TTA1"): the frames its seek table sizes, for the samples its header counts.
TProbe MatchesTta(const QByteArray &head, const QString &suffix);
TFraming JudgeTta(TFramingReader &reader);

// Monkey's Audio ("MAC ", the descriptor of 3.98 and later): the bytes its descriptor counts.
TProbe MatchesApe(const QByteArray &head, const QString &suffix);
TFraming JudgeApe(TFramingReader &reader);

// Musepack SV8 ("MPCK"): packets to the stream end packet.
TProbe MatchesMusepack(const QByteArray &head, const QString &suffix);
TFraming JudgeMusepack(TFramingReader &reader);

// Raw GSM 06.10 (".gsm"): 33-byte frames, each with its signature nibble.
TProbe MatchesGsm(const QByteArray &head, const QString &suffix);
TFraming JudgeGsm(TFramingReader &reader);

// AMR and AMR-WB ("#!AMR"): frames whose type gives their size.
TProbe MatchesAmr(const QByteArray &head, const QString &suffix);
TFraming JudgeAmr(TFramingReader &reader);

} // namespace kelvara
