/*
 * Keeps the encoder's "-i" output per file in a store shared by the whole process, so analysing an
 * unchanged file again replays the kept report instead of starting the encoder. A report is reused
 * only while SameFileState finds the file unchanged and the encoder path matches. Reports come
 * from AnalyzeWithFFmpegReused running the tool itself, or from StartReportAhead queuing the run
 * on TToolRuns followed by AnalyzeWithReportAhead waiting for it. At most MaxKept names are held,
 * oldest first out.
 */
#include "engine/analysis/AnalysisCache.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/analysis/MediaInfoAhead.h"
#include "engine/tools/ToolRuns.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <deque>
#include <utility>

namespace kelvara
{

namespace
{

// Enough for the grids people fill; beyond it the oldest reports go and those files are
// simply analysed again.
constexpr int MaxKept = 4096;

struct TKept {
    platform::FileFacts Facts; // the file while the encoder read it
    QString Encoder;
    TToolOutput Report;
};

struct TReuse {
    QHash<QString, TKept> Kept;
    // Keep appends only new names, so a file kept again keeps its old place; eviction follows
    // first insertion, not last use.
    std::deque<QString> Order; // the kept names, oldest first, each once
    TToolRunner Runner;
};

TReuse &Reuse()
{
    static TReuse r;
    return r;
}

void Keep(const QString &file, TKept kept)
{
    TReuse &r = Reuse();
    if (!r.Kept.contains(file))
        r.Order.push_back(file);
    r.Kept.insert(file, std::move(kept));
    // The oldest names are dropped until the store is back within MaxKept.
    while (r.Kept.size() > MaxKept && !r.Order.empty()) {
        r.Kept.remove(r.Order.front());
        r.Order.pop_front();
    }
}

} // namespace

void AnalyzeWithFFmpegReused(const QString &fileName, const QString &ffmpegExe,
                             TVideoFileInfo &info, const TToolRunner &run,
                             const TMediaInfoStep &library)
{
    const auto analyze = [&](const TToolRunner &runner) {
        if (library)
            AnalyzeWithFFmpegUsing(fileName, ffmpegExe, info, runner, library);
        else
            AnalyzeWithFFmpeg(fileName, ffmpegExe, info, runner);
    };
    // A given run takes precedence over the runner set by SetAnalysisRunner; with neither,
    // RunToolDefault is used.
    const TToolRunner &fresh = run ? run : Reuse().Runner;
    const auto before = platform::ReadRegularFileFacts(fileName);
    const QStringList args{QStringLiteral("-i"), fileName};

    const auto found = Reuse().Kept.constFind(fileName);
    if (before && found != Reuse().Kept.constEnd() &&
        platform::SameFileState(found->Facts, before) && found->Encoder == ffmpegExe) {
        const TToolOutput report = found->Report;
        // The kept report is replayed through a runner, so the parsing path is the same as for a
        // fresh run.
        analyze([&](const QString &, const QStringList &) { return report; });
        return;
    }

    bool ran = false;
    TToolOutput report;
    // ran stays false when the analysis returns before running the tool, as it does for a missing
    // file or encoder.
    analyze([&](const QString &exe, const QStringList &a) {
        ran = true;
        report = fresh ? fresh(exe, a) : RunToolDefault(exe, a);
        return report;
    });
    // Kept only when the file stayed as it was while the encoder read it, and the encoder
    // could be started at all.
    // An older report left behind no longer matches the file's stamp and is never used.
    if (ran && report.ExitCode != -1 && before &&
        platform::SameFileState(platform::ReadRegularFileFacts(fileName), before))
        Keep(fileName, TKept{*before, ffmpegExe, std::move(report)});
}

void AnalyzeForConversion(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info)
{
    AnalyzeWithFFmpegReused(
        fileName, ffmpegExe, info, {}, [](const QString &file, TVideoFileInfo &record) {
            if (ReadMediaInfoAside(file, AppParams.MediaInfoDll, ShortRunLimitMs, record) ==
                TAsideRead::TimedOut)
                ReportLine(ConsoleText(AppStrings.Console.MediaInfoNotRead,
                                       {file, QString::number(ShortRunLimitMs / 1000.0)}));
        });
}

bool StartReportAhead(const QString &fileName, const QString &ffmpegExe, TToolRuns &runs,
                      TReportAhead &ahead)
{
    // A set runner turns off reading ahead, since the queued run would not go through it.
    if (Reuse().Runner || !QFileInfo(fileName).isFile() || !QFileInfo(ffmpegExe).isFile())
        return false;
    const auto before = platform::ReadRegularFileFacts(fileName);
    const auto found = Reuse().Kept.constFind(fileName);
    if (before && found != Reuse().Kept.constEnd() &&
        platform::SameFileState(found->Facts, before) && found->Encoder == ffmpegExe)
        return false;
    ahead = TReportAhead{fileName, ffmpegExe, before,
                         runs.Queue(ffmpegExe, {QStringLiteral("-i"), fileName})};
    return true;
}

void AnalyzeWithReportAhead(TToolRuns &runs, const TReportAhead &ahead, TVideoFileInfo &info,
                            const TMediaInfoAnswers *mediaInfo)
{
    // Waits until the queued run for this ticket is finished.
    TToolOutput report = runs.Wait(ahead.Ticket);
    AnalyzeWithFFmpeg(
        ahead.File, ahead.Encoder, info,
        [&](const QString &, const QStringList &) { return report; }, mediaInfo);
    if (report.ExitCode != -1 && ahead.Before &&
        platform::SameFileState(platform::ReadRegularFileFacts(ahead.File), ahead.Before))
        Keep(ahead.File, TKept{*ahead.Before, ahead.Encoder, std::move(report)});
}

TToolRunner SetAnalysisRunner(TToolRunner run)
{
    // The previous runner is returned so that the caller can put it back.
    return std::exchange(Reuse().Runner, std::move(run));
}

void ClearAnalysisReuse()
{
    // Both are cleared together so that Order keeps listing exactly the kept names.
    Reuse().Kept.clear();
    Reuse().Order.clear();
}

int AnalysisReuseCount()
{
    return int(Reuse().Kept.size());
}

} // namespace kelvara
