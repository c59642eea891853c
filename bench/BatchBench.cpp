// The batch driver's own cost: 20 generated 5-second files converted to MP3 by the batch,
// beside the same 20 encoder command lines (the batch's exported script) run one after another
// by the shell. Prints both wall times, their ratio, and the batch's cost per row beyond the
// two fixed 150 ms waits of every row.

#include "engine/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/Batch.h"
#include "engine/ConRun.h"
#include "engine/PROCS.h"
#include "engine/Progress.h"
#include "engine/Settings.h"
#include "engine/ToolPaths.h"
#include "platform/Power.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kelvara;

namespace
{

constexpr int Files = 20;
constexpr double FileSeconds = 5.0;
constexpr double FixedWaitsPerRow = 0.300;
constexpr double TargetMsPerRow = 60.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct TRows : IFileRows {
    std::vector<TFileRow> rows;
    int RowCount() const override { return int(rows.size()); }
    const TFileRow &Row(int i) const override { return rows.at(std::size_t(i)); }
    void SetStatus(int i, const QString &s) override { rows.at(std::size_t(i)).Status = s; }
};

struct THost : IBatchHost {
    void DisableAll() override {}
    void EnableAll() override {}
    void ClosePreview() override {}
    void CloseMainWindow() override {}
    void HideMainWindow() override {}
    bool MainWindowMinimized() const override { return false; }
    void RestoreMainWindow() override {}
    void MinimizeMainWindow() override {}
};

// A view that keeps the texts, as a window's labels would.
struct TView : IProgressView {
    QString texts[8];
    void SetInputFile(const QString &t) override { texts[0] = t; }
    void SetOutputFile(const QString &t) override { texts[1] = t; }
    void SetStatus(const QString &t) override { texts[2] = t; }
    void SetStatusColor(TColor) override {}
    void SetPosition(int) override {}
    void SetTime(const QString &t) override { texts[3] = t; }
    void SetSize(const QString &t) override { texts[4] = t; }
    void SetBitrate(const QString &t) override { texts[5] = t; }
    void SetSpeed(const QString &t) override { texts[6] = t; }
    void ClearStats() override {}
    void SetCaption(const QString &t) override { texts[7] = t; }
    void SetAppTitle(const QString &) override {}
    void SetMainCaption(const QString &) override {}
    void ShowView() override {}
    void HideView() override {}
    bool ViewVisible() const override { return false; }
    void SetAbortText(const QString &) override {}
    bool CloseAfterConversion() const override { return false; }
};

struct TErrors : IBatchErrorWindow {
    void SetErrorCaption(const QString &) override {}
    void ShowErrors() override {}
    void ShowErrorsModal() override {}
};

struct TMessages : IBatchMessages {
    int count = 0;
    int MessageBox(const QString &text, const QString &, unsigned) override
    {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        ++count;
        return 7; // No
    }
};

struct TNoPower : platform::PowerControl {
    bool PowerOff() override { return false; }
};

bool MakeInput(const QString &ffmpeg, const QString &path, int i)
{
    const QString len = QString::number(FileSeconds, 'f', 3);
    QStringList args{"-hide_banner",
                     "-loglevel",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2")
                         .arg(300 + 20 * i)
                         .arg(len),
                     "-c:a",
                     "libopus",
                     "-b:a",
                     "96k",
                     path};
    return RunCaptured(ffmpeg, args, nullptr) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    platform::SetPowerControl(std::make_unique<TNoPower>());

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QTemporaryDir tmp;
    if (ffmpeg.isEmpty() || !tmp.isValid())
        return 1;

    std::printf("making %d inputs of %.0f s...\n", Files, FileSeconds);
    TRows rows;
    for (int i = 0; i < Files; ++i) {
        const QString path =
            tmp.filePath(QStringLiteral("in/track %1.webm").arg(i + 1, 2, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(path).path());
        if (!MakeInput(ffmpeg, path, i))
            return 1;
        TFileRow r;
        r.FullFileName = path;
        r.FileName = QFileInfo(path).fileName();
        r.Directory = QFileInfo(path).path();
        rows.rows.push_back(r);
    }

    InitAppParams(AppParams);
    AppParams.ffmpeg = ffmpeg;
    AppStrings.SetEN();

    TMainSettings settings;
    settings.OutDirMode = 4;
    settings.OutputFormat = ofMP3;
    settings.AudioBitrate = "128";
    settings.OutputExists = 1;
    settings.TagSettings = 0; // the tags are copied, as by default

    THost host;
    TView view;
    TErrors errors;
    TMessages messages;
    TQtEventPump pump;
    TProgressHandler handler(&view, &pump);
    ConsoleLineHandler = [&handler](std::uint32_t pid, const QString &line) {
        handler.conev(pid, line);
    };

    // The same command lines as a script, run by the shell into a folder of their own.
    settings.OutDir = tmp.filePath("shell");
    Batch.SaveBatMode = true;
    Batch.BatFileName = tmp.filePath("batch.sh");
    TBatch(rows, settings, TBatchWindows{host, view, errors, messages, &pump}).actConvertExecute();
    Batch.SaveBatMode = false;
    if (!QFileInfo::exists(Batch.BatFileName))
        return 1;

    ConsoleLineHandler = nullptr; // the shell's output is read but not parsed
    auto start = Clock::now();
    RunCaptured("/bin/sh", {"-c", "sh \"$0\" </dev/null", Batch.BatFileName}, nullptr);
    const double shell = Seconds(Clock::now() - start);

    ConsoleLineHandler = [&handler](std::uint32_t pid, const QString &line) {
        handler.conev(pid, line);
    };
    settings.OutDir = tmp.filePath("batch");
    start = Clock::now();
    const TBatchEnd end = TBatch(rows, settings, TBatchWindows{host, view, errors, messages, &pump})
                              .actConvertExecute();
    const double batch = Seconds(Clock::now() - start);
    ConsoleLineHandler = nullptr;

    const double overheadMs = (batch - shell - Files * FixedWaitsPerRow) * 1000.0 / Files;

    // The part of that cost which is the per-row analysis (the encoder's report, MediaInfo):
    // one more start of the encoder for every row.
    start = Clock::now();
    for (const TFileRow &r : rows.rows) {
        TVideoFileInfo info;
        AnalyzeWithFFmpeg(r.FullFileName, ffmpeg, info);
    }
    const double analysisMs = Seconds(Clock::now() - start) * 1000.0 / Files;
    // The script's last line waits for Enter and meets the end of its input, so its exit code
    // is not the encoder's.
    std::printf("shell loop, %d encoder runs:       %8.3f s\n", Files, shell);
    std::printf("batch driver, %d rows:             %8.3f s (errors %d)\n", Files, batch,
                Batch.ErrorCount);
    std::printf("ratio batch / shell:                %8.2f\n", batch / shell);
    std::printf("fixed waits (2 x 150 ms per row):   %8.3f s\n", Files * FixedWaitsPerRow);
    std::printf("batch cost per row beyond waits:    %8.1f ms (target: under %.0f ms)\n",
                overheadMs, TargetMsPerRow);
    std::printf("  of which the row's analysis:      %8.1f ms\n", analysisMs);
    std::printf("  the driver's own cost per row:    %8.1f ms\n", overheadMs - analysisMs);
    const bool ok = end == TBatchEnd::Completed && Batch.ErrorCount == 0 && messages.count == 0;
    return ok ? 0 : 2;
}
