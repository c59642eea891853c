#pragma once
// Test media made with ffmpeg's own generators (lavfi): nothing is committed.
#include <QMap>
#include <QString>
#include <QStringList>

namespace kelvara::test {

// The system's ffmpeg and ffprobe (Debian's package).
QString ffmpegPath();
QString ffprobePath();

// Runs ffmpeg -hide_banner -loglevel error -y <args>; true when it exited 0.
bool runFfmpeg(const QStringList &args, QString *output = nullptr);

// A tone (and, with video, a small test picture) of the given length into path, encoded with
// codecArgs (for example {"-c:a", "libopus"}). The container follows the path's extension.
bool makeMedia(const QString &path, double seconds, const QStringList &codecArgs, bool video = false);

// The bytes of a small real file as the program's encoder writes it (a tone of the given
// length, its format by the extension: "mp3", "wav", "m4a"...), made once per process; for
// stand-in encoders, whose output must read back whole. Empty when ffmpeg failed.
QByteArray encodedMedia(const QString &ext, double seconds = 1.0);

// Runs ffprobe with args and returns its standard output (empty on failure).
QString runFfprobe(const QStringList &args);

// The duration in seconds ffprobe reports for a file, -1 when it cannot tell.
double probeDuration(const QString &path);

// The codec name of the first audio stream, empty when there is none.
QString probeAudioCodec(const QString &path);

// Sample files for the analysis tests, each 1.5 s long, made on first use into a temporary
// folder that lives as long as the test program; empty when ffmpeg failed.
enum class Sample {
    Mp4H264Aac,      // H.264 yuv420p(tv, bt709, progressive) 320x240 and AAC
    WebmOpus,        // VP8 and Opus: the container starts at -0.007
    MkvChapters,     // two Vorbis tracks (the second German), three chapters, tricky tags
    WavMono,         // PCM: the encoder prints a "Guessed Channel Layout" line first
    TsLargeStart,    // MPEG-2 video and MP2 with a start of about 11.4 s
};
QString sampleMedia(Sample s);

// The texts the MKV sample carries, as the tests expect them back.
QString sampleChapterTitle(int chapter); // chapters 0 and 1; chapter 2 has no title
QString sampleDescription();             // the file's "description" tag

// The tags ffprobe reports for a file (format and stream tags), keys in lower case.
QMap<QString, QString> probeTags(const QString &path);

// A live Matroska file's clusters rewritten with unknown sizes, as browsers' recorders write
// them: the same blocks, each cluster running until the next. False when from is no such file.
bool withOpenClusters(const QString &from, const QString &to);

} // namespace kelvara::test
