// The cost of adding and converting: 20 generated 5-second WebM files (VP8 and Opus, for
// which adding runs the encoder's report) added to the grid with the default analysis, once
// one file at a time and once with the reports side by side, and converted to MP3 by the
// batch, beside the same 20 encoder command lines (the batch's exported script) run one after
// another by the shell. Prints the wall times, adding per row both ways, the cost per row
// beyond the two fixed 150 ms waits of every row for the batch and for the whole unattended
// run (adding side by side and the batch), the tool starts per row and the machine's load;
// beside them the encoder's reports alone, side by side, the floor of adding on this machine;
// the batch once more without the reused analyses, for comparison.

#include "engine/adding/AddFiles.h"
#include "engine/analysis/Analysis.h"
#include "engine/analysis/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/batch/Batch.h"
#include "engine/tools/ConRun.h"
#include "engine/PROCS.h"
#include "engine/tools/Progress.h"
#include "engine/Settings.h"
#include "engine/tools/ToolPaths.h"
#include "engine/tools/ToolRuns.h"
#include "platform/Power.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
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
constexpr double TargetMsPerRow = 80.0; // adding and batch together
constexpr double TargetAddingSpeedUp = 4.0;

using Clock = std::chrono::steady_clock;

QString LoadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QStringLiteral("?");
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

constexpr double TargetAnalysesPerRow = 1.0;

// The grid: filled by adding, walked by the batch.
struct TRows : IFileRows, IFileRowTarget {
    std::vector<TFileRow> rows;
    int RowCount() const override { return int(rows.size()); }
    const TFileRow &Row(int i) const override { return rows.at(std::size_t(i)); }
    void SetStatus(int i, const QString &s) override { rows.at(std::size_t(i)).Status = s; }
    bool IsFileOnList(const QString &f) const override
    {
        for (const TFileRow &r : rows)
            if (r.FullFileName == f)
                return true;
        return false;
    }
    void AppendRows(const QVector<TFileRow> &added) override
    {
        for (const TFileRow &r : added)
            rows.push_back(r);
    }
};

// Every tool the program starts, by kind.
struct TStarts {
    int analyses = 0, probes = 0, conversions = 0;
    int total() const { return analyses + probes + conversions; }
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
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(len),
                     "-c:a",
                     "libopus",
                     "-b:a",
                     "96k",
                     "-c:v",
                     "libvpx",
                     "-b:v",
                     "200k",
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

    std::printf("making %d inputs of %.0f s (VP8 and Opus)...\n", Files, FileSeconds);
    QStringList inputs;
    for (int i = 0; i < Files; ++i) {
        const QString path =
            tmp.filePath(QStringLiteral("in/track %1.webm").arg(i + 1, 2, 10, QLatin1Char('0')));
        QDir().mkpath(QFileInfo(path).path());
        if (!MakeInput(ffmpeg, path, i))
            return 1;
        inputs << path;
    }

    InitAppParams(AppParams);
    AppParams.ffmpeg = ffmpeg;
    AppParams.FileAnalysis = faFull; // the program's default
    AppStrings.SetEN();

    // Every tool start, by kind, wherever it is started (one run or side by side).
    TStarts starts;
    bool countConversions = false;
    SetToolStartObserver([&](const QString &exe, const QStringList &args) {
        if (args.size() == 2 && args[0] == "-i")
            ++starts.analyses;
        else if (QFileInfo(exe).fileName() == "ffprobe")
            ++starts.probes;
        else if (countConversions)
            ++starts.conversions;
    });
    const QString loadBefore = LoadAverage();

    // Adding one file at a time, as the command line added before.
    TRows single;
    double addingSingle = 0;
    {
        TFileAdder adder(single);
        const auto start = Clock::now();
        for (const QString &f : inputs)
            adder.AddInput(f);
        addingSingle = Seconds(Clock::now() - start);
        if (int(single.rows.size()) != Files)
            return 1;
    }
    ClearAnalysisReuse();

    // The encoder's reports alone, side by side as adding runs them: the least adding side by
    // side can cost on this machine.
    double reportsOnly = 0;
    {
        TToolRuns runs;
        const auto start = Clock::now();
        std::vector<int> tickets;
        for (const QString &f : inputs)
            tickets.push_back(runs.Queue(ffmpeg, {"-i", f}));
        for (const int t : tickets)
            runs.Wait(t);
        reportsOnly = Seconds(Clock::now() - start);
    }

    // Adding with the reports side by side, as the open dialog or the command line adds.
    const TStarts beforeAdding = starts;
    TRows rows;
    TFileAdder adder(rows);
    auto start = Clock::now();
    adder.AddFiles(inputs);
    const double adding = Seconds(Clock::now() - start);
    const TStarts afterAdding = starts;
    if (int(rows.rows.size()) != Files)
        return 1;
    for (int i = 0; i < Files; ++i) // the same rows either way
        if (!(rows.rows[std::size_t(i)] == single.rows[std::size_t(i)]))
            return 3;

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
    const auto attach = [&handler] {
        ConsoleLineHandler = [&handler](std::uint32_t pid, const QString &line) {
            handler.conev(pid, line);
        };
    };
    TBatchEnv env;
    env.Run = [&countConversions](const QString &exe, const QStringList &args,
                                  QStringList *lines) {
        countConversions = true;
        const std::uint32_t code = RunCaptured(exe, args, lines, 0, QString());
        countConversions = false;
        return code;
    };
    const auto convert = [&](const QString &outDir) {
        settings.OutDir = outDir;
        return TBatch(rows, settings, TBatchWindows{host, view, errors, messages, &pump}, env)
            .actConvertExecute();
    };

    // The same command lines as a script, run by the shell into a folder of their own. The
    // export analyses too; its starts are not the conversion's.
    attach();
    Batch.SaveBatMode = true;
    Batch.BatFileName = tmp.filePath("batch.sh");
    convert(tmp.filePath("shell"));
    Batch.SaveBatMode = false;
    if (!QFileInfo::exists(Batch.BatFileName))
        return 1;
    ConsoleLineHandler = nullptr; // the shell's output is read but not parsed
    start = Clock::now();
    RunCaptured("/bin/sh", {"-c", "sh \"$0\" </dev/null", Batch.BatFileName}, nullptr);
    const double shell = Seconds(Clock::now() - start);

    attach();
    const TStarts beforeBatch = starts;
    start = Clock::now();
    const TBatchEnd end = convert(tmp.filePath("batch"));
    const double batch = Seconds(Clock::now() - start);
    const int batchErrors = Batch.ErrorCount;
    const TStarts afterBatch = starts;

    // For comparison: the batch once more with every file analysed afresh.
    ClearAnalysisReuse();
    start = Clock::now();
    convert(tmp.filePath("fresh"));
    const double fresh = Seconds(Clock::now() - start);
    ConsoleLineHandler = nullptr;
    SetToolStartObserver({});

    const double waits = Files * FixedWaitsPerRow;
    const double addingSingleMs = addingSingle * 1000.0 / Files;
    const double addingMs = adding * 1000.0 / Files;
    const double batchMs = (batch - shell - waits) * 1000.0 / Files;
    const double wholeMs = (adding + batch - shell - waits) * 1000.0 / Files;
    const double freshMs = (fresh - shell - waits) * 1000.0 / Files;
    const TStarts added{afterAdding.analyses - beforeAdding.analyses,
                        afterAdding.probes - beforeAdding.probes, 0};
    const double analysesPerRow =
        double(added.analyses + afterBatch.analyses - beforeBatch.analyses) / Files;
    const double startsPerRow =
        double(added.total() + afterBatch.total() - beforeBatch.total()) / Files;

    // The script's last line waits for Enter and meets the end of its input, so its exit code
    // is not the encoder's.
    std::printf("shell loop, %d encoder runs:         %8.3f s\n", Files, shell);
    std::printf("adding %d files one at a time:        %8.3f s\n", Files, addingSingle);
    std::printf("adding %d files side by side (%d):    %8.3f s\n", Files, adder.ToolRunSlots(),
                adding);
    std::printf("the %d reports alone, side by side:  %8.3f s\n", Files, reportsOnly);
    std::printf("batch driver, %d rows:               %8.3f s (errors %d)\n", Files, batch,
                batchErrors);
    std::printf("fixed waits (2 x 150 ms per row):     %8.3f s\n", waits);
    std::printf("cost per row beyond the shell and the waits:\n");
    std::printf("adding per row, one at a time:        %8.1f ms\n", addingSingleMs);
    std::printf("adding per row, side by side:         %8.1f ms (%.1fx faster, target %.0fx)\n",
                addingMs, addingSingleMs / addingMs, TargetAddingSpeedUp);
    std::printf("  the reports alone, side by side:    %8.1f ms (at most %.1fx faster)\n",
                reportsOnly * 1000.0 / Files, addingSingleMs / (reportsOnly * 1000.0 / Files));
    std::printf("  batch:                              %8.1f ms\n", batchMs);
    std::printf("  adding side by side and batch:      %8.1f ms (target: under %.0f ms)\n",
                wholeMs, TargetMsPerRow);
    std::printf("  batch, every file analysed afresh:  %8.1f ms\n", freshMs);
    std::printf("tool starts per row, adding + batch:  %8.2f (encoder reports %.2f, target %.0f;"
                " prober %.2f; conversions %.2f)\n",
                startsPerRow, analysesPerRow, TargetAnalysesPerRow,
                double(added.probes + afterBatch.probes - beforeBatch.probes) / Files,
                double(afterBatch.conversions - beforeBatch.conversions) / Files);
    std::printf("load average before and after:        %s / %s (%d cores)\n",
                loadBefore.toLatin1().constData(), LoadAverage().toLatin1().constData(),
                QThread::idealThreadCount());
    const bool ok = end == TBatchEnd::Completed && batchErrors == 0 && messages.count == 0;
    return ok ? 0 : 2;
}
