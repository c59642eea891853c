#pragma once
// The framing of MPEG program streams (MPG, MPEG, VOB): pack headers and PES packets, each
// with its length, and the program end code where the writer puts one. The walk follows the
// units of a window at the file's end; a row of the table in engine/framing/Rules.cpp.
#include "engine/framing/reading/Reader.h"

namespace kelvara
{

// A pack header first (MPEG-1 or MPEG-2).
TProbe MatchesMpegPs(const QByteArray &head, const QString &suffix);
// The last pack's units whole: a packet that runs past the end shows the cut; one cut at a
// pack's edge cannot be seen.
TFraming JudgeMpegPs(TFramingReader &reader);

} // namespace kelvara
