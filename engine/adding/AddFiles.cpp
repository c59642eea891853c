#include "engine/adding/AddFiles.h"

#include "engine/analysis/Analysis.h"
#include "engine/analysis/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/batch/BatchInputs.h"
#include "engine/CloseGuard.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/framing/TopLevelUnits.h"
#include "engine/analysis/MediaInfoAhead.h"
#include "engine/analysis/MediaInfoLib.h"
#include "engine/tags/Metadata.h"
#include "engine/batch/OutputPublish.h"
#include "engine/PROCS.h"
#include "engine/tools/ToolPaths.h"
#include "engine/tools/ToolRuns.h"
#include "foundation/FileSearch.h"
#include "foundation/Files.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <optional>

namespace kelvara
{

namespace
{
// The window began to close, or a stopping signal came (also before the window's stop
// handling exists, while the command line's files are added): no more files are taken.
bool Stopping()
{
    return Closing || platform::StopSignalNumber() != 0;
}

QString LimitSeconds()
{
    return QString::number(ShortRunLimitMs / 1000.0);
}
} // namespace

TAddFilesTools DefaultAddFilesTools()
{
    TAddFilesTools tools;
    // The program's own reads of the file, each on a worker with the short-call limit: a
    // stalled share must not hold the adding (the row is added from what is known).
    tools.AnalyzeMediaInfo = [](const QString &path, TVideoFileInfo &info) {
        if (ReadMediaInfoAside(path, GetMediaInfoDll(AppParams), ShortRunLimitMs, info) ==
            TAsideRead::TimedOut)
            ReportLine(ConsoleText(AppStrings.Console.MediaInfoNotAdded, {path, LimitSeconds()}));
    };
    // The batch reuses this report while the file stays unchanged.
    tools.AnalyzeFFmpeg = [](const QString &path, TVideoFileInfo &info) {
        AnalyzeWithFFmpegReused(path, GetFFmpegExe(AppParams), info);
    };
    tools.MediaInfoJob = [](const QString &path) -> TMediaInfoJob {
        const QString lib = GetMediaInfoDll(AppParams);
        if (!LoadMediaInfo(lib))
            return {};
        return [path, lib] { return RecordMediaInfoAnswers(path, lib); };
    };
    tools.StartFFmpegAhead = [](const QString &path, TToolRuns &runs,
                                std::shared_ptr<const TMediaInfoAnswers> mediaInfo)
        -> std::function<void(TVideoFileInfo &)> {
        TReportAhead ahead;
        if (!StartReportAhead(path, GetFFmpegExe(AppParams), runs, ahead))
            return {};
        return [&runs, ahead, mediaInfo](TVideoFileInfo &info) {
            // Another encoder chosen meanwhile (the loop lets events run): its own report.
            if (GetFFmpegExe(AppParams) == ahead.Encoder)
                AnalyzeWithReportAhead(runs, ahead, info, mediaInfo.get());
            else
                AnalyzeWithFFmpegReused(ahead.File, GetFFmpegExe(AppParams), info);
        };
    };
    tools.ReadChapters = [](const QString &path, TVideoFileInfo &info) {
        ReadChaptersFFprobe(path, GetFFprobeExe(AppParams), info);
    };
    tools.ReadTags = [](const QString &path, TTagRec &tags, QString &rowStatus) {
        struct TRead {
            TTagGuard Guard = TTagGuard::Readable;
            TTagRec Tags;
        };
        auto read = std::make_shared<TRead>();
        const TAsideRead done = RunAside(
            [path, read] {
                read->Guard = TagReadGuard(path);
                if (read->Guard == TTagGuard::Readable)
                    ReadTags(path, read->Tags);
            },
            ShortRunLimitMs);
        if (done == TAsideRead::Read) {
            tags = read->Tags;
            if (read->Guard == TTagGuard::TooManyUnits) {
                ReportLine(ConsoleText(AppStrings.Main.TagsNotReadUnits, {path}));
                rowStatus = AppStrings.Main.ReadyTagsNotRead;
            } else if (read->Guard == TTagGuard::TooLarge) {
                ReportLine(ConsoleText(AppStrings.Main.TagsNotReadSize,
                                       {path, QString::number(MaxTagBytes / (1024 * 1024))}));
                rowStatus = AppStrings.Main.ReadyTagsTooLarge;
            }
        } else if (done == TAsideRead::TimedOut) {
            ReportLine(ConsoleText(AppStrings.Console.TagsNotAdded, {path, LimitSeconds()}));
        }
    };
    return tools;
}
// --- The adding loops -----------------------------------------------------------------------

// Marks a running loop; the window's actions follow when the outermost loop starts and ends.
class TFileAdder::TAddingScope
{
  public:
    explicit TAddingScope(TFileAdder &adder) : FAdder(adder)
    {
        if (FAdder.FAddingLevel++ == 0) {
            FAdder.FTarget.AddingStarts();
            FAdder.View().InitControls();
        }
    }
    ~TAddingScope()
    {
        if (--FAdder.FAddingLevel == 0)
            FAdder.View().InitControls();
    }
    TAddingScope(const TAddingScope &) = delete;
    TAddingScope &operator=(const TAddingScope &) = delete;

  private:
    TFileAdder &FAdder;
};

namespace
{
// Ends the window's update bracket however the loop ends.
class TUpdateBracket
{
  public:
    explicit TUpdateBracket(IAddFilesView &view) : FView(view) { FView.BeginUpdate(); }
    ~TUpdateBracket()
    {
        if (FOpen)
            FView.EndUpdate();
    }
    void Pause()
    {
        FView.EndUpdate();
        FOpen = false;
    }
    void Resume()
    {
        FView.BeginUpdate();
        FOpen = true;
    }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

  private:
    IAddFilesView &FView;
    bool FOpen = true;
};
} // namespace

TFileAdder::TFileAdder(IFileRowTarget &target, IAddFilesView *view, TAddFilesTools tools)
    : FTarget(target), FView(view), FTools(std::move(tools)), FToolRunSlots(DefaultToolRunSlots())
{
}

namespace
{
// The settings a file's analysis reads: a file analysed ahead under other ones (changed in
// the events of the loop) is analysed again when its turn comes.
struct TAnalysisSettings {
    bool AcceptAllMediaFiles = false;
    TFileAnalysis FileAnalysis = faFull;
    QString MediaInfoDll;
    bool operator==(const TAnalysisSettings &) const = default;
};

TAnalysisSettings CurrentAnalysisSettings()
{
    return {AppParams.AcceptAllMediaFiles, AppParams.FileAnalysis, AppParams.MediaInfoDll};
}
} // namespace

// A file analysed ahead of its turn: the media library's record, its tags and the encoder's
// report running beside the others.
struct TFileAdder::TPrepared {
    QString Path;     // empty: nothing was prepared, the file is added the one-at-a-time way
    int Reading = -1; // the media library's reading on a worker, not yet taken
    TAnalysisSettings Settings;
    TVideoFileInfo Info;
    TTagRec Tags;
    QString Status; // the row's status when not "Ready"
    std::shared_ptr<const TMediaInfoAnswers> MediaInfo;
    std::function<void(TVideoFileInfo &)> AnalyzeAhead;
};

bool TFileAdder::AddToList(const QString &fName, bool checked)
{
    return AddInput(fName, checked) == TAddResult::Added;
}

TAddResult TFileAdder::AddInput(const QString &fName, bool checked)
{
    return AddPrepared(fName, checked, nullptr);
}

TAddResult TFileAdder::Check(const QString &fName, QString &path) const
{
    const TAddResult judged = JudgeInputName(fName, path);
    if (judged != TAddResult::Added)
        return judged;
    if (FTarget.IsFileOnList(path))
        return TAddResult::Duplicate;
    return TAddResult::Added;
}

void TFileAdder::Prepare(const QString &fName, TToolRuns &runs, TMediaInfoAhead &readings,
                         QSet<QString> &prepared, TPrepared &out)
{
    QString path;
    // A second name for a file prepared already is left to its turn: it is a row by then.
    if (Check(fName, path) != TAddResult::Added || prepared.contains(path))
        return;
    prepared.insert(path);
    out.Path = path;
    if (!IsAnalysed(AppParams.FileAnalysis)) {
        StartReport(out, runs);
        return;
    }
    if (FTools.AnalyzeMediaInfo && FTools.MediaInfoJob)
        if (TMediaInfoJob job = FTools.MediaInfoJob(path)) {
            out.Reading = readings.Queue(std::move(job));
            return; // the rest once the worker has read the file
        }
    if (FTools.AnalyzeMediaInfo)
        FTools.AnalyzeMediaInfo(path, out.Info);
    if (FTools.ReadTags)
        FTools.ReadTags(path, out.Tags, out.Status);
    StartReport(out, runs);
}

void TFileAdder::FinishReading(TPrepared &out, TToolRuns &runs, TMediaInfoAhead &readings)
{
    auto answers = std::make_shared<TMediaInfoAnswers>(readings.Take(out.Reading));
    out.Reading = -1;
    if (FillFromMediaInfoAnswers(*answers, out.Path, GetMediaInfoDll(AppParams), out.Info))
        out.MediaInfo = std::move(answers);
    else if (FTools.AnalyzeMediaInfo) // changed since, or another library by now
        FTools.AnalyzeMediaInfo(out.Path, out.Info);
    if (FTools.ReadTags)
        FTools.ReadTags(out.Path, out.Tags, out.Status);
    StartReport(out, runs);
}

void TFileAdder::StartReport(TPrepared &out, TToolRuns &runs)
{
    // Taken after the analysis: finding the media library's file fills in its path.
    out.Settings = CurrentAnalysisSettings();
    if (out.Settings.FileAnalysis == faFull && FTools.AnalyzeFFmpeg && FTools.StartFFmpegAhead &&
        NeedsEncoderReport(out.Info))
        out.AnalyzeAhead = FTools.StartFFmpegAhead(out.Path, runs, out.MediaInfo);
}

TAddResult TFileAdder::AddPrepared(const QString &fName, bool checked, TPrepared *prepared)
{
    QString path;
    const TAddResult check = Check(fName, path);
    if (check != TAddResult::Added)
        return check;

    TVideoFileInfo info;
    TTagRec tags;
    QString status;
    std::function<void(TVideoFileInfo &)> analyzeAhead;
    const TFileAnalysis analysis = AppParams.FileAnalysis;
    const bool analysed = IsAnalysed(analysis);
    if (prepared && prepared->Path == path && prepared->Settings == CurrentAnalysisSettings()) {
        info = std::move(prepared->Info);
        tags = std::move(prepared->Tags);
        status = std::move(prepared->Status);
        analyzeAhead = std::move(prepared->AnalyzeAhead);
    } else if (analysed) {
        if (FTools.AnalyzeMediaInfo)
            FTools.AnalyzeMediaInfo(path, info);
        if (FTools.ReadTags)
            FTools.ReadTags(path, tags, status);
    }
    if (analysis == faFull && FTools.AnalyzeFFmpeg && NeedsEncoderReport(info)) {
        if (analyzeAhead)
            analyzeAhead(info);
        else
            FTools.AnalyzeFFmpeg(path, info);
    }
    const std::int64_t size = std::max<std::int64_t>(GetFileSize64(path), 0);
    const int icon = FTools.FileIconIndex ? FTools.FileIconIndex(path) : -1;

    if (info.MenuExists && AppParams.SplitChapters && FTools.ReadChapters) {
        info.ToolTimedOut.clear(); // the prober's word alone (the row does not keep it)
        FTools.ReadChapters(path, info);
        // The file stays one row: a user who asked for its chapters is told why there are none.
        if (!info.ToolTimedOut.isEmpty())
            ReportLine(ConsoleText(AppStrings.Console.ChaptersNotRead, {path, info.ToolTimedOut}));
    } else
        info.ChapterCount = 0; // the chapters are only used when the file is split

    // An analysis may have let events run; a window that began to close gets no more rows.
    if (Stopping())
        return TAddResult::Closing;
    QVector<TFileRow> rows =
        BuildFileRows(path, checked, size, analysed, info, tags, icon, FTools.ChapterIcon);
    if (!status.isEmpty())
        rows.front().Status = status;
    FTarget.AppendRows(rows);
    // Inside a loop the window catches up every few files and at the end, not per file.
    if (!Adding())
        View().InitControls();
    return TAddResult::Added;
}

void TFileAdder::AddPaths(const QStringList &names, const std::function<bool(qsizetype i)> &between,
                          const std::function<void(qsizetype i, TAddResult r)> &done)
{
    // Destroyed when the loop ends, however it ends: the reports still running are killed
    // first, then the workers finish the files they are reading (not after a stop).
    TMediaInfoAhead readings(FToolRunSlots);
    TToolRuns runs(FToolRunSlots);
    // Far enough ahead to keep every slot busy behind files that need no report (MP4).
    const qsizetype reach = 4 * qsizetype(runs.Slots());
    std::deque<TPrepared> ahead; // names[i] .. names[next - 1]
    QSet<QString> prepared;
    qsizetype next = 0;
    // Each file read by a worker gets its tags and its report started as soon as it is read,
    // also while the loop waits for a report, so that no slot stays empty.
    runs.SetWake(readings.WakeFd(), [&] {
        readings.ClearWake();
        if (Stopping())
            return; // no file is taken further
        for (TPrepared &p : ahead)
            if (p.Reading >= 0 && readings.Finished(p.Reading))
                FinishReading(p, runs, readings);
    });
    qsizetype handled = 0; // names[0] .. names[handled - 1] were added or turned down
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (between && !between(i))
            break;
        if (Stopping())
            break;
        while (next < names.size() &&
               (next == i || (next - i < reach &&
                              runs.Unfinished() + readings.Unfinished() < 2 * runs.Slots()))) {
            ahead.emplace_back();
            Prepare(names[next], runs, readings, prepared, ahead.back());
            ++next;
        }
        TPrepared &front = ahead.front();
        runs.WaitUntil([&] { return front.Reading < 0 || readings.Finished(front.Reading); },
                       front.Reading >= 0 ? ShortRunLimitMs : -1);
        if (front.Reading >= 0 && !readings.Finished(front.Reading)) {
            if (Stopping())
                break; // a stopping signal ended the wait: the reader may never come back
            // The library did not read it in time (a stalled share): the row is added from
            // what the encoder reports, and the next file is not held.
            readings.Abandon(front.Reading);
            front.Reading = -1;
            ReportLine(
                ConsoleText(AppStrings.Console.MediaInfoNotAdded, {front.Path, LimitSeconds()}));
            StartReport(front, runs);
        }
        if (front.Reading >= 0)
            FinishReading(front, runs, readings);
        TPrepared current = std::move(front);
        ahead.pop_front();
        const TAddResult r = AddPrepared(names[i], true, &current);
        if (r != TAddResult::Closing)
            handled = i + 1;
        if (done)
            done(i, r);
        if (Stopping())
            break;
    }
    if (Stopping())
        FNotReached += int(std::count_if(names.begin() + handled, names.end(),
                                         [](const QString &name) { return !name.isEmpty(); }));
    // A stop does not wait for a file the media library is still reading.
    if (platform::StopSignalNumber() != 0)
        readings.LeaveBusyReaders();
}

QVector<TAddResult> TFileAdder::AddInputs(const QStringList &names)
{
    QVector<TAddResult> results(names.size(), TAddResult::Closing);
    TAddingScope adding(*this);
    AddPaths(names, {}, [&](qsizetype i, TAddResult r) { results[i] = r; });
    return results;
}

void TFileAdder::AddFiles(const QStringList &fileNames)
{
    if (Adding() || fileNames.isEmpty())
        return;
    TAddingScope adding(*this);
    View().UpdateInitialFolders(QFileInfo(fileNames.first()).path());
    Closing = false;
    AddPaths(fileNames, {}, {});
    View().CalcFooter();
}

bool TFileAdder::SearchCallback()
{
    ++FSearchCount;
    if (FSearchCount % 30 == 0)
        ProcessPendingEvents();
    return !Stopping();
}

QStringList TFileAdder::SearchAccepted(const QString &folder)
{
    QStringList files;
    FSearchCount = 0;
    SearchFiles(QStringLiteral("*.*"), folder, files, 20, true, true, {}, {},
                [this](int) { return SearchCallback(); });
    const bool all = AppParams.AcceptAllMediaFiles;
    for (qsizetype i = files.size() - 1; i >= 0 && !Stopping(); --i)
        if (!IsAcceptedInputFile(files[i], all) ||
            IsTemporaryOutputName(QFileInfo(files[i]).fileName()))
            files.removeAt(i);
    return files;
}

void TFileAdder::AddFolder(const QString &folder)
{
    if (Adding())
        return;
    TAddingScope adding(*this);
    Closing = false;
    View().UpdateInitialFolders(folder);
    if (folder.isEmpty())
        return;
    {
        TUpdateBracket update(View());
        const QStringList files = SearchAccepted(folder);
        AddPaths(
            files,
            [&](qsizetype i) {
                if (i % 10 != 0)
                    return true;
                if (Stopping())
                    return false;
                update.Pause();
                ProcessPendingEvents();
                View().ScrollToLastRow();
                View().CalcFooter();
                update.Resume();
                return !Stopping();
            },
            {});
    }
    View().CalcFooter();
}

void TFileAdder::LoadFileList(const QString &lstFile, QStringList *rejected)
{
    if (Adding())
        return;
    TAddingScope adding(*this);
    LoadFileListImpl(lstFile, rejected);
}

void TFileAdder::LoadFileListImpl(const QString &lstFile, QStringList *rejected)
{
    const QString listDir = QFileInfo(ExpandFileName(lstFile)).path();
    // The whole list first, so the files it names go through the one adding path.
    QStringList names;
    const TListRead read = ReadListFile(lstFile, [&](const QString &line) {
        // A blank line names nothing; it still counts for the line numbers.
        names << (line.trimmed().isEmpty() ? QString() : ListLineToPath(line, listDir));
        return true;
    });
    if (!names.isEmpty()) {
        TUpdateBracket update(View());
        AddPaths(
            names,
            [&](qsizetype i) {
                if (i % 10 != 0)
                    return true;
                update.Pause();
                ProcessPendingEvents();
                View().ScrollToLastRow();
                update.Resume();
                return !Stopping();
            },
            [&](qsizetype i, TAddResult r) {
                if (names[i].isEmpty())
                    return;
                const QString why = AddResultText(r, names[i]);
                if (rejected && !why.isEmpty())
                    rejected->append(ConsoleText(AppStrings.Console.ListLine,
                                                 {lstFile, QString::number(i + 1)}) +
                                     why);
            });
    }
    ReportListRead(read, lstFile, rejected);
}

void TFileAdder::ReportListRead(TListRead why, const QString &lstFile, QStringList *rejected)
{
    if (why == TListRead::Read)
        return;
    const bool automatic = AppParams.RunParams.bAutoConvert;
    if (rejected)
        rejected->append(ListReadText(why, lstFile, true));
    else if (automatic)
        ReportLine(ListReadText(why, lstFile, true));
    // A list that has gone since it was picked or dropped needs no box.
    if (!automatic && why != TListRead::Missing)
        View().ShowMessage(ListReadText(why, lstFile, false));
}

void TFileAdder::AddDropped(const QStringList &names)
{
    if (Adding())
        return;
    TAddingScope adding(*this);
    Closing = false;
    QStringList sorted;
    for (const QString &name : names)
        if (!name.isEmpty())
            sorted.append(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator(a, b); });

    // Dropped files that follow one another are added as one run of the adding path.
    QStringList files;
    const auto addFiles = [&] {
        AddPaths(files, {}, [&](qsizetype i, TAddResult) {
            View().UpdateInitialFolders(QFileInfo(files[i]).path());
        });
        files.clear();
    };
    for (const QString &name : sorted) {
        if (Stopping())
            break;
        const QFileInfo fi(name);
        const bool list = GetFileExtension(name, true).toUpper() == QLatin1String("LST");
        const bool folder = !list && fi.isDir() && AppParams.DragAcceptDirectories;
        if (!list && !folder) {
            files << name;
            continue;
        }
        addFiles();
        if (Stopping())
            break;
        if (list) {
            LoadFileListImpl(name, nullptr);
            continue;
        }
        View().UpdateInitialFolders(name);
        const QStringList found = SearchAccepted(name);
        AddPaths(
            found,
            [&](qsizetype j) {
                if (j % 10 != 0)
                    return true;
                if (Stopping())
                    return false;
                ProcessPendingEvents();
                View().ScrollToLastRow();
                View().CalcFooter();
                return !Stopping();
            },
            {});
    }
    if (!Stopping())
        addFiles();
    View().RenumNg();
    View().CalcFooter();
}

} // namespace kelvara
