#pragma once
// The framing of stream containers, whose data is a run of self-sized units with no index:
// Ogg pages, native FLAC frames, ADTS and MPEG audio frames, MPEG-TS packets. Each walk reads
// the file's start (tags, codec headers) and a window at its end, and follows the units there:
// the file is cut when its last unit runs past the end, or an end the stream declares (Ogg's
// end-of-stream page, a FLAC or Xing count) is not reached. Rows of the table in
// engine/framing/Rules.cpp; one file per container (Ogg.cpp, Flac.cpp, MpegAudio.cpp for MP3 and
// ADTS, MpegTs.cpp), what they share in StreamParts.h.
#include "engine/framing/reading/Reader.h"

namespace kelvara
{

// Ogg (Vorbis, Opus, FLAC, and any other codec by its pages): "OggS" at the start.
TProbe MatchesOgg(const QByteArray &head, const QString &suffix);
TFraming JudgeOgg(TFramingReader &reader);

// Native FLAC: "fLaC", after ID3v2 tags where a tagger put them there.
TProbe MatchesFlac(const QByteArray &head, const QString &suffix);
TFraming JudgeFlac(TFramingReader &reader);

// AAC in ADTS frames (".aac"), after ID3v2 tags where present.
TProbe MatchesAdts(const QByteArray &head, const QString &suffix);
TFraming JudgeAdts(TFramingReader &reader);

// MPEG transport streams: 188-byte packets, or 192 bytes with a time code first (".m2ts").
TProbe MatchesMpegTs(const QByteArray &head, const QString &suffix);
TFraming JudgeMpegTs(TFramingReader &reader);

// MPEG audio layers I-III (MP3, MP2), with ID3v2 at the start and ID3v1, APEv2 or Lyrics3 at
// the end; a Xing/Info or VBRI header's counts where they agree with the file.
TProbe MatchesMp3(const QByteArray &head, const QString &suffix);
TFraming JudgeMp3(TFramingReader &reader);

// For the other raw audio streams: where the audio starts after ID3v2 tags (-1 when a tag runs
// past the end), and where the trailing tags (ID3v1, APEv2, Lyrics3) begin before end.
std::int64_t AudioStart(TFramingReader &reader);
std::int64_t TrailingTagsStart(TFramingReader &reader, std::int64_t start, std::int64_t end);

} // namespace kelvara
