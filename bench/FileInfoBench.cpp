// One refresh of the visible file information window on a generated 5-second MKV with
// chapters: the total, split into the tools' time (the encoder's report with the media
// library, the three prober runs) and the program's own (parsing, tree, labels); and the text
// report split into the analysis, the CRC and the tools report.
#include "engine/analysis/Analysis.h"
#include "engine/analysis/FFprobe.h"
#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "engine/Types.h"
#include "foundation/HashCRC32.h"
#include "ui/FileInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>

using namespace kelvara;

namespace
{

// The timer keeps running, so later calls on the same timer give the time since its start, not
// since the last call.
double Ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The chapters come from a metadata file written beside the sample: two chapters, 0 to 2 s and 2
// to 5 s, taken from the second input by -map_metadata 1. The sample is Vorbis audio alone.
bool MakeSample(const QString &path, const QString &dir)
{
    const QString meta = dir + "/chapters.txt";
    QFile f(meta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=5000\ntitle=Two\n");
    f.close();
    QProcess p;
    p.start(QStandardPaths::findExecutable("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=5", "-i", meta, "-map_metadata", "1",
             "-c:a", "libvorbis", path});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    // Without a chosen platform the window is drawn offscreen, so the bench needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString mkv = dir.filePath("sample.mkv");
    if (!MakeSample(mkv, dir.path())) {
        std::printf("could not make the sample\n");
        return 1;
    }
    GetMediaInfoDll(AppParams);
    const QString ffmpeg = GetFFmpegExe(AppParams);
    const QString ffprobe = GetFFprobeExe(AppParams);

    TFormFileInfo w;
    w.show();
    TVideoFileInfo warm;
    AnalyzeWithFFmpeg(mkv, ffmpeg, warm); // loads the media library once, as the program has
    // The window already shows a file before the timed rounds.
    w.UpdateList(warm, 1);

    constexpr int Rounds = 5;
    double total = 0, analysis = 0, probe = 0, update = 0;
    // Each sum is divided by Rounds at the end, so every printed figure is a mean over the five
    // rounds.
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer t;
        t.start();
        TVideoFileInfo info;
        AnalyzeWithFFmpeg(mkv, ffmpeg, info);
        const double a = Ms(t);
        // The refresh and the events it queues, its painting among them, count in all but not in
        // a.
        w.ShowRowFileInfo(info);
        QApplication::processEvents();
        const double all = Ms(t);
        // The prober runs on its own timer outside the refresh. Its time is taken from the
        // refresh's share to leave the program's own: sums of 100 ms and 70 ms over five rounds
        // give 6 ms.
        QElapsedTimer p;
        p.start();
        TFFProbe ffp;
        ffp.ReadFile(ffprobe, mkv);
        probe += Ms(p);
        total += all;
        analysis += a;
        update += all - a;
    }
    const double own = (update - probe) / Rounds;
    std::printf("Refresh %.1f ms: encoder report and media library %.1f ms, three prober runs "
                "%.1f ms, own (parsing, tree, labels) %.1f ms (target under 20 ms)\n",
                total / Rounds, analysis / Rounds, probe / Rounds, own);

    QElapsedTimer t;
    t.start();
    // The report is timed whole, then its parts one by one below.
    const QString report = w.GetInfoAsText();
    const double reportMs = Ms(t);
    t.restart();
    TVideoFileInfo again;
    AnalyzeWithFFmpeg(mkv, ffmpeg, again);
    const double a = Ms(t);
    t.restart();
    // Only the time is kept; the checksum is thrown away.
    GetFileCrc32(mkv);
    const double crc = Ms(t);
    t.restart();
    ToolsInfoText(20);
    const double tools = Ms(t);
    std::printf("Report %.1f ms (%lld characters): analysis %.1f ms, CRC %.1f ms, tools report "
                "%.1f ms\n",
                reportMs, static_cast<long long>(report.size()), a, crc, tools);
    return 0;
}
