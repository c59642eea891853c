// What analysing one file costs: milliseconds per file for the encoder's report, MediaInfo and
// the prober wrapper, each beside a bare ffprobe run of the same files. The files are made
// with ffmpeg's generators into a temporary folder.
#include "engine/analysis/Analysis.h"
#include "engine/analysis/FFprobe.h"
#include "engine/analysis/MediaInfoLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <functional>

using namespace kelvara;

namespace
{

constexpr int FileCount = 50;

// Makes one file with ffmpeg's generators and returns false if ffmpeg does not finish within a
// minute or ends with a non-zero code, so a missing encoder or muxer stops the bench before
// anything is timed.
bool makeFile(const QString &ffmpeg, const QString &path, int n)
{
    // The length runs from 1.0 to 1.9 seconds with the last digit of n: n = 13 gives "1.3", n = 20
    // gives "1.0".
    const QString len = QString::number(1.0 + (n % 10) / 10.0, 'f', 1);
    // The tone rises 10 Hz per file, so no two files are the same: n = 4 plays 340 Hz.
    QStringList args{
        "-hide_banner", "-loglevel",
        "error",        "-y",
        "-f",           "lavfi",
        "-i",           "sine=frequency=" + QString::number(300 + 10 * n) + ":duration=" + len};
    // Only kinds 0 to 2 get a test picture; kind 3 (Vorbis) and kind 4 (WAV) are audio alone.
    const int kind = n % 5;
    if (kind < 3)
        args += {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + len};
    switch (kind) {
    case 0:
        args += {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
        break;
    case 1:
        args += {"-c:v", "libvpx", "-c:a", "libopus"};
        break;
    case 2:
        args += {"-c:v", "mpeg2video", "-c:a", "mp2"};
        break;
    case 3:
        args += {"-c:a", "libvorbis"};
        break;
    default:
        break; // WAV
    }
    // The output is cut to the same length as the generated inputs.
    args += {"-t", len, path};
    QProcess p;
    p.start(ffmpeg, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Returns the mean wall time per file in milliseconds: 250,000,000 ns over 50 files gives 5.0 ms.
// The first file runs once untimed, so the list must not be empty.
double msPerFile(const QStringList &files, const std::function<void(const QString &)> &fn)
{
    fn(files.first()); // warm the caches and load the library once
    QElapsedTimer t;
    t.start();
    for (const QString &f : files)
        fn(f);
    return double(t.nsecsElapsed()) / 1e6 / files.size();
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    // A tool that closes its pipe early does not end the bench.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    const QString mediaInfo = "libmediainfo.so.0";
    if (ffmpeg.isEmpty() || ffprobe.isEmpty()) {
        std::fprintf(stderr, "ffmpeg and ffprobe are needed\n");
        return 1;
    }
    // The generated files go when the folder does, at the end of main.
    QTemporaryDir dir;
    // Indexed by n % 5 like the kinds in makeFile, so each extension gets its codecs: n = 7 makes
    // "file7.ts" with MPEG-2 video and MP2 audio.
    static const char *const ext[] = {"mp4", "webm", "ts", "mkv", "wav"};
    QStringList files;
    for (int n = 0; n < FileCount; ++n) {
        const QString path = dir.filePath(QString("file%1.%2").arg(n).arg(ext[n % 5]));
        if (!makeFile(ffmpeg, path, n)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        files << path;
    }
    // The analysis functions load the same library that the MediaInfo row names directly.
    AppParams.MediaInfoDll = mediaInfo;

    // Every other row is divided by this one.
    const double bare = msPerFile(files, [&](const QString &f) {
        RunToolDefault(ffprobe, {"-hide_banner", "-i", f});
    });
    const double report = msPerFile(files, [&](const QString &f) {
        TVideoFileInfo info;
        ParseFFmpegReport(RunToolDefault(ffmpeg, {"-i", f}).Lines, info);
    });
    const double mi = msPerFile(files, [&](const QString &f) {
        TVideoFileInfo info;
        AnalyzeWithMediaInfo(f, mediaInfo, info);
    });
    const double full = msPerFile(files, [&](const QString &f) {
        TVideoFileInfo info;
        AnalyzeWithFFmpeg(f, ffmpeg, info);
    });
    const double chapters = msPerFile(files, [&](const QString &f) {
        TVideoFileInfo info;
        ReadChaptersFFprobe(f, ffprobe, info);
    });
    // The text is built and thrown away, so its formatting counts in the time.
    const double prober = msPerFile(files, [&](const QString &f) {
        TFFProbe p;
        p.ReadFile(ffprobe, f);
        (void)p.AsText("  ");
    });

    std::printf("Analysis of %d generated files (ms per file; ratio to a bare ffprobe run)\n",
                FileCount);
    const auto row = [&](const char *name, double ms) {
        // The ratio is against the bare run: 12 ms beside a bare 4 ms prints 3.00x.
        std::printf("  %-44s %8.2f ms  %6.2fx\n", name, ms, ms / bare);
    };
    row("bare ffprobe -i", bare);
    row("encoder's report (ffmpeg -i + parse)", report);
    row("MediaInfo (library, in process)", mi);
    row("AnalyzeWithFFmpeg (report + MediaInfo)", full);
    row("chapters through the prober", chapters);
    row("TFFProbe (format, streams, chapters)", prober);
    return 0;
}
