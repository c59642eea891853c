#pragma once
// The walks of the containers that frame their data in sized units one after another: MP4
// boxes (MOV, 3GP, M4A alike), Matroska/WebM elements, RIFF chunks (WAV and AVI) and FLV tags.
// Each walk reads only unit headers and the few small units that hold lengths; where units
// follow one another with no index, a large file's are walked at its start and near its end
// (EndWalks.h). One file per container (Mp4.cpp, Matroska.cpp, Wav.cpp, Avi.cpp, Flv.cpp), what
// they share in SizedUnits.h.
#include "engine/framing/reading/Reader.h"

namespace kelvara
{

// An ISO media file: "ftyp" (or a movie box) first.
TProbe IsMp4(const QByteArray &head, const QString &suffix);
// The MP4 family's other names (Flash video, ringtones, protected music), judged as MP4 when
// they start as old QuickTime files may.
TProbe IsMp4ByName(const QByteArray &head, const QString &suffix);
// Top-level boxes whole (64-bit sizes, size 0 to the end), a movie box present, no fragment
// header without its data; exact lengths from each track's media header and edit list.
TFraming JudgeMp4(TFramingReader &reader);

// An EBML file (Matroska, WebM).
TProbe IsMatroska(const QByteArray &head, const QString &suffix);
// The segment's elements whole and within its size (unknown when written to a pipe); clusters
// of unknown size walked by their blocks; in a large segment, the clusters and blocks from a
// piece near its end on; a finished segment's Duration and the tracks' DURATION tags as exact
// lengths.
TFraming JudgeMatroska(TFramingReader &reader);

// A RIFF (or RF64) WAVE file.
TProbe IsWav(const QByteArray &head, const QString &suffix);
// RIFF and data sizes fit (or are placeholders), the data ends on a sample frame, the chunks
// after it are whole; the data's length is exact for PCM.
TFraming JudgeWav(TFramingReader &reader);

// A RIFF AVI file, with its OpenDML "AVIX" parts.
TProbe IsAvi(const QByteArray &head, const QString &suffix);
// Every RIFF part and its chunks whole; a "movi" list of placeholder size (written to a pipe)
// walked by its chunks, in a large file those from a piece near its end on.
TFraming JudgeAvi(TFramingReader &reader);

// An FLV file.
TProbe IsFlv(const QByteArray &head, const QString &suffix);
// Every tag whole with its trailing size equal to it (in a large file the first tags and those
// from a piece near its end on); onMetaData's "filesize" not past the end, and its "duration"
// exact when its "filesize" is the file's.
TFraming JudgeFlv(TFramingReader &reader);

} // namespace kelvara
