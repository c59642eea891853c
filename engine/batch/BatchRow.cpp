#include "engine/batch/Batch.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/RunAside.h"
#include "engine/analysis/Analysis.h"
#include "engine/batch/EarlyEnd.h"
#include "engine/batch/OutputCheck.h"
#include "engine/batch/PublishReport.h"
#include "engine/tags/Metadata.h"
#include "engine/tools/ConRun.h"
#include "engine/tools/EndTexts.h"
#include "foundation/Colors.h"
#include "foundation/Dialogs.h"
#include "foundation/Files.h"
#include "foundation/WinFileSystem.h"
#include "platform/StopSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

namespace kelvara
{

namespace
{

TTagPanel TagPanelOf(const TMainSettings &s)
{
    TTagPanel p;
    p.Artist = s.TagArtist;
    p.Album = s.TagAlbum;
    p.Title = s.TagTitle;
    p.Genre = s.TagGenre;
    p.Year = s.TagYear;
    p.Comment = s.TagComment;
    p.TrackNo = s.TagTrackNo;
    p.TrackCount = s.TagTrackCount;
    p.AutoNumbering = s.TagAutoNumbering;
    p.AddEncoderInfo = s.TagAddEncoderInfo;
    p.TagSettings = s.TagSettings;
    p.MP3TagsToWrite = s.MP3TagsToWrite;
    return p;
}

TOutputMade OutputMade(const TMainSettings &s, const TRow &r, bool wholeFile)
{
    // Extract to WAV decodes; every other extract copies the stream.
    const bool copied = s.OutputFormat == ofExtract && r.Ext != QStringLiteral(".WAV");
    return copied && !wholeFile ? TOutputMade::PartCopied : TOutputMade::Whole;
}

// What the row asks its output to hold; a copy may keep the zeros its input ends in.
TAskedLength AskedOfOutput(const TMainSettings &s, const TRow &r, TConvertedRange range)
{
    TAskedLength a = AskedLength(r.InputFraming, r.Report, range);
    if (s.OutputFormat == ofExtract && r.Ext != QStringLiteral(".WAV")) {
        a.ZerosKept = std::max<std::int64_t>(r.InputFraming.ZeroTailBytes, 0);
        // A copy of the whole of one stream holds the input's packets, repacked.
        if (!range.Chapter && !range.TimeRange && r.Report.StreamCount == 1 &&
            r.InputFraming.PacketBytes >= 0)
            a.PacketBytes = std::max<std::int64_t>(r.InputFraming.PacketBytes, 0);
    }
    return a;
}

// Whether the row converts its whole file (no chapter, no range): one that ends early is broken.
bool RowConvertsWholeFile(const TRow &r)
{
    return !r.Chapter && EncodingParams.StartOffsetMs <= 0 && EncodingParams.EndOffsetMs < 0;
}

// The part of its input the row converts.
TConvertedRange RowRange(const TRow &r, const IFileRows &rows)
{
    if (r.Chapter)
        return {true, rows.Row(r.Index).ChapterStart / 1000.0,
                rows.Row(r.Index).ChapterEnd / 1000.0};
    TConvertedRange range;
    range.TimeRange = !RowConvertsWholeFile(r);
    range.StartSeconds = std::max(EncodingParams.StartOffsetMs, 0) / 1000.0;
    range.EndSeconds = EncodingParams.EndOffsetMs >= 0 ? EncodingParams.EndOffsetMs / 1000.0 : -1;
    return range;
}

// Whether now is the file that was there before: its kind, size and time of last write as they
// were.
bool RowFileUnchanged(const platform::FileFacts &before, const platform::FileFacts &now)
{
    const auto size = [](const platform::FileFacts &f) { return f.regular ? f.size : 0; };
    return before.regular == now.regular && size(before) == size(now) &&
           before.lastWrite == now.lastWrite;
}

} // namespace

TRowOutcome TRowOutcome::EndingBatch(const QString &message, unsigned flags, TBatchEnd end)
{
    TRowOutcome o;
    o.End = TRowEnd::EndsBatch;
    o.ShowStatus = false;
    o.Message = message;
    o.MessageFlags = flags;
    o.BatchEnd = end;
    return o;
}

TRowOutcome TRowOutcome::Failing(const QString &reason)
{
    TRowOutcome o;
    o.End = TRowEnd::Failed;
    o.Failure = TRowFailure{reason, reason, QString(), {}, false};
    return o;
}

TRowOutcome TRowOutcome::Ending(TRowEnd end)
{
    TRowOutcome o;
    o.End = end;
    return o;
}

TRowOutcome TBatch::ConvertRow(TRow &r, TCmdLineEnv &cmdEnv)
{
    FEnv.Wait(150);
    Batch.ConvertFileNo = r.Number;
    r.Input = FRows.Row(r.Index).FullFileName;
    // Until its first progress line the window speaks of this file only, not of the last.
    FWin.Progress.SetInputFile(r.Input);
    FWin.Progress.SetOutputFile(QString());
    FWin.Progress.SetStatus(AppStrings.Main.PleaseWait);
    FWin.Progress.SetStatusColor(ColorToRGB(clWindowText));
    ShowFileStart(FWin.Progress, Batch, AppStrings.Progress); // painted as the analysis runs
    Analyse(r);
    FEnv.Wait(150);
    if (auto end = CheckAnalysis(r))
        return *end;
    if (auto end = NameOutput(r))
        return *end;
    if (auto end = MakeOutputFolder(r))
        return *end;
    if (auto end = BuildCommandLine(r, cmdEnv))
        return *end;
    // From the encoder on, the first step that ends the row says how; the later ones clean up.
    std::optional<TRowOutcome> end;
    if (!Batch.SaveBatMode) {
        if (auto made = CreateTemporaryFile(r))
            return *made;
        end = Encode(r);
        if (end && end->End == TRowEnd::EndsBatch)
            return *end;
        if (!end)
            end = Judge(r);
    }
    // The encoder's step is over: the bar full, or where the stopped or failed file ended.
    r.StopSeen = Aborting();
    if (!r.StopSeen && !end)
        FWin.Progress.SetPosition(100);
    CheckOutput(r);
    if (!end)
        end = WriteTags(r);
    KeepDates(r);
    if (auto published = Publish(r, end.has_value()))
        end = published;
    return Finish(r, std::move(end));
}

void TBatch::Analyse(TRow &r)
{
    ClearVideoFileInfo(CurrentFileInfo);
    FEnv.Analyze(r.Input, EncodingParams.ffmpeg, CurrentFileInfo);
    r.Chapter = FRows.Row(r.Index).FileType == 1;
}

std::optional<TRowOutcome> TBatch::CheckAnalysis(TRow &r)
{
    FWin.Progress.SetInputFile(r.Input);
    FWin.Progress.SetStatusColor(ColorToRGB(clWindowText));
    // An encoder that hangs on the report would hang on the conversion as well.
    if (!CurrentFileInfo.ToolTimedOut.isEmpty())
        return TRowOutcome::Failing(CurrentFileInfo.ToolTimedOut);
    return {};
}

std::optional<TRowOutcome> TBatch::MakeOutputFolder(TRow &r)
{
    const QString outDir = QFileInfo(r.Output).path();
    if (!DirExists(outDir))
        QDir().mkpath(outDir);
    if (!DirExists(outDir))
        return TRowOutcome::EndingBatch(FormatLangStr(AppStrings.Main.CantCreateDirectory, outDir),
                                        MB_ICONWARNING | MB_TOPMOST, TBatchEnd::Stopped);
    return {};
}

std::optional<TRowOutcome> TBatch::BuildCommandLine(TRow &r, TCmdLineEnv &cmdEnv)
{
    FWin.Progress.SetPosition(0);
    FWin.Progress.SetOutputFile(r.Output);
    ToolOutput.clear();
    FWin.Progress.SetStatus(AppStrings.Main.PleaseWait);
    FWin.Pump->ProcessEvents();

    EncodingParams.fIn = r.Input;
    EncodingParams.fOut = r.Output;
    QString rejected;
    cmdEnv.Warn = [&rejected](const QString &message) {
        if (rejected.isEmpty())
            rejected = message;
    };
    GetEncodingParams(EncodingParams, FSettings, CurrentFileInfo, true, &FRows, r.Index, cmdEnv);
    cmdEnv.Warn = nullptr;
    ApplyWavDecodeRule(EncodingParams, FSettings, r.Ext);

    Batch.CurrentDurationSec = EncodingParams.DurationMs / 1000;
    if (EncodingParams.StartOffsetMs > 0 && EncodingParams.EndOffsetMs < 0)
        Batch.CurrentDurationSec =
            std::int64_t(CurrentFileInfo.Seconds) - EncodingParams.StartOffsetMs / 1000;

    if (r.Chapter && !ChapterRangeValid(FRows.Row(r.Index))) {
        // Without its own range a chapter row would convert the whole file.
        const TFileRow &row = FRows.Row(r.Index);
        return TRowOutcome::Failing(
            ConsoleText(AppStrings.Main.ChapterNoTimeRange,
                        {QString::number(row.ChapterNo), QString::number(row.ChapterStart),
                         QString::number(row.ChapterEnd)}));
    }
    // The encoder would write a header without a second of audio, and exit 0.
    if (TimeRangeOutsideFile(EncodingParams, FSettings, FRows, r.Index, CurrentFileInfo))
        return TRowOutcome::Failing(AppStrings.Main.TimeRangeOutsideFile);

    FScript.AddFileHeader(r.Number);
    if (EncodingParams.ParamsAudio == ParamsErrorMarker) {
        // A rejected bit-rate or sampling text: say so, never end silently.
        return TRowOutcome::EndingBatch(
            rejected.isEmpty()
                ? FormatLangStr(AppStrings.Main.AudioBitrateMustBeInteger, FSettings.AudioBitrate)
                : rejected,
            MB_ICONWARNING | MB_TOPMOST, TBatchEnd::Stopped);
    }
    r.ExitCode = 0;
    FScript.AddCommand(EncodingParams.Args_OnePass);
    return {};
}

std::optional<TRowOutcome> TBatch::CreateTemporaryFile(TRow &r)
{
    ToolOutput.clear();
    r.Params = EncodingParams.Params_OnePass;
    FWin.Progress.ClearStats();
    if (AppParams.KeepFileDates)
        r.TimesRead = GetFileTimes(r.Input, r.Times);
    r.RunArgs = EncodingParams.Args_OnePass;
    if (Aborting())
        return {};
    // The encoder writes a temporary file in the output's folder (a rename there is atomic)
    // that keeps the extension the encoder picks the format by; only the complete result is
    // published under the output's name, without replacing a file another run wrote there
    // meanwhile. An old file stays until the new one is complete. The shown, logged and
    // exported command keeps the output's name.
    if (!FTemp.Create(r.Output, r.Replacing, FInputs.Rule()))
        return TRowOutcome::Failing(
            FTemp.NumbersUnkept()
                ? FormatLangStr(AppStrings.Main.FolderKeepsNoFileNumbers, r.Output)
                : CannotWriteText(r.Output, FTemp.Error(), r.Replacing));
    if (const std::optional<bool> folds = FTemp.FoldsCase())
        FSameFiles.Learn(QFileInfo(r.Output).path(), *folds);
    r.Publishing = true;
    r.File = FTemp.FileName();
    for (QString &arg : r.RunArgs)
        if (arg == r.Output)
            arg = r.File;
    // A mirror or an overlay numbers files of its own: only the file just made says whether
    // the output's folder is an input's or another output's by another path.
    if (FSameFiles.ProbeFolders(FTemp.FileName(), FInputs.Folders() + FBatchOutputs.Folders()))
        AvoidFoundFiles(r);
    return {};
}

void TBatch::AvoidFoundFiles(TRow &r)
{
    if (!r.Replacing)
        return;
    const auto givenOut = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    if (!FInputs.Holds(r.Output, r.Input) && !givenOut(r.Output))
        return;
    // The name the policy would replace is an input, or an output of this batch: a free one.
    const QString renamed = UniqueFileName(r.Output, QStringLiteral("_"), 3, givenOut);
    if (renamed.isEmpty())
        return; // publishing refuses the name, as it refuses every input
    Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, r.Output, renamed));
    r.Output = renamed;
    r.Replacing = false;
    r.Name = TNameFound::Renamed;
}

std::optional<TRowOutcome> TBatch::Encode(TRow &r)
{
    if (Aborting())
        return {};
    // The program's own read of the input, on a worker with the short-call limit: a share that
    // stops answering fails this file alone, and a stop is not held by it.
    auto framing = std::make_shared<TFraming>();
    const TAsideRead read =
        RunAside([framing, input = r.Input] { *framing = ReadFraming(input); }, ShortRunLimitMs);
    if (read != TAsideRead::Read) {
        // The temporary file goes when the row is published.
        if (read == TAsideRead::TimedOut && !Aborting())
            return TRowOutcome::Failing(
                ConsoleText(AppStrings.Console.FileNotAnswered,
                            {r.Input, QString::number(ShortRunLimitMs / 1000.0),
                             QFileInfo(r.Input).absolutePath()}));
        return {};
    }
    r.InputFraming = *framing;
    r.Before = platform::ReadFileFacts(r.File);
    r.EncoderRan = true;
    try {
        r.ExitCode = FEnv.Run(EncodingParams.ffmpeg, r.RunArgs, &ToolOutput);
        NameOutputInLines(ToolOutput, r.File, r.Output);
    } catch (const EOSError &e) {
        // Every row would meet the same: the batch ends, naming the tool and why.
        r.EncoderRan = false;
        TRowOutcome o =
            TRowOutcome::EndingBatch(ToolCannotStartText(EncodingParams.ffmpeg, e.Message()),
                                     MB_ICONERROR, TBatchEnd::Failed);
        o.ShowStatus = true; // the row shows the error
        return o;
    }
    return {};
}

struct TBatch::TEncoderRun {
    // The encoder ended well (exit 0, no stop).
    bool RanWell = false;
    // The row converts its whole file (no chapter, no range).
    bool WholeFile = false;
    // The encoder ended by a signal the runner saw.
    bool Signalled = false;
};

TBatch::TEncoderRun TBatch::ReadEncoderRun(TRow &r) const
{
    TEncoderRun run;
    run.RanWell = r.EncoderRan && r.ExitCode == 0 && !Aborting();
    r.Report = ReadInputReport(ToolOutput);
    run.WholeFile = RowConvertsWholeFile(r);
    run.Signalled = r.ExitCode == ExitCodeSignaled && LastRunEndSignal != 0;
    return run;
}

std::optional<TRowFailure> TBatch::EncoderFailure(const TRow &r, const TEncoderRun &run) const
{
    // An encoder that ends well without having got past 0 s wrote no audio: the file it
    // leaves is a header no player opens.
    // (A sound of a few milliseconds ends at time 0.00: the encoder's count of what it wrote
    // tells it from a header alone.)
    const bool noAudio =
        run.RanWell && !(r.Report.ConvertedSeconds > 0) && !r.Report.PacketsWritten;
    const QString endedEarly =
        run.RanWell ? InputEndedEarlyText(r.Report, r.InputFraming, RowRange(r, FRows)) : QString();
    // An encoder that gave up on an input its framing shows cut gave up on the cut: say what
    // shows it beside the exit code (a signal's end is the signal's, never the input's).
    const bool gaveUpOnCut = r.EncoderRan && r.ExitCode != 0 && !run.Signalled && !Aborting() &&
                             r.InputFraming.Verdict == TFramingVerdict::Cut;
    const QString cutShown =
        gaveUpOnCut ? FormatLangStr(AppStrings.Main.InputEndedEarly,
                                    FramingCutText(r.InputFraming) + QStringLiteral(", ") +
                                        EncoderEndText(r.ExitCode))
                    : QString();
    // A signal ended the encoder (a wrapper may hide it behind exit 0): said as such, never as
    // an early end of the input.
    const int encoderSignal =
        r.EncoderRan && !Aborting() && !run.Signalled ? r.Report.EndSignal : 0;
    const QString signalText =
        encoderSignal != 0
            ? ConsoleText(AppStrings.Console.EndedBySignal,
                          {SignalName(encoderSignal), QString::number(encoderSignal)})
            : QString();
    if (r.ExitCode == 0 && !noAudio && endedEarly.isEmpty() && signalText.isEmpty())
        return {};
    TRowFailure f;
    f.Output = ToolOutput;
    f.Params = r.Params;
    const QString reason = !signalText.isEmpty()   ? signalText
                           : !endedEarly.isEmpty() ? endedEarly
                           : noAudio               ? AppStrings.Main.NoAudioWritten
                           : !cutShown.isEmpty()   ? cutShown
                                                   : QString();
    f.ShowsExitCode = reason.isEmpty();
    // The error log holds the encoder's lines as filtered for it.
    FilterFFmpegLog();
    const QString head =
        !reason.isEmpty() ? reason : QStringLiteral("ExitCode: ") + QString::number(r.ExitCode);
    f.LogEntry = head + QStringLiteral("\r\n") + ToolOutput.join(QStringLiteral("\r\n"));
    f.Reason = !reason.isEmpty() ? reason : EncoderEndText(r.ExitCode, f.Output);
    return f;
}

std::optional<TRowOutcome> TBatch::OutputFailure(const TRow &r, const TEncoderRun &run) const
{
    if (!run.RanWell)
        return {};
    // Removed while it was written (its folder too), or left empty: no success.
    if (!FTemp.Written())
        return TRowOutcome::Failing(ConsoleText(AppStrings.Main.OutputMissing, {r.Output}));
    // An encoder that ended well may still have left a cut file.
    if (const QString notWhole =
            OutputNotWholeText(r.File, r.Output, r.Report, TOutputStage::Encoded,
                               OutputMade(FSettings, r, run.WholeFile),
                               AskedOfOutput(FSettings, r, RowRange(r, FRows)));
        !notWhole.isEmpty())
        return TRowOutcome::Failing(notWhole);
    return {};
}

std::optional<TRowOutcome> TBatch::Judge(TRow &r)
{
    const TEncoderRun run = ReadEncoderRun(r);
    if (std::optional<TRowFailure> failure = EncoderFailure(r, run)) {
        // Only what the encoder wrote: a failure before it opened the output leaves an older
        // file of that name alone.
        if (EncoderWroteOutput(r))
            ForceDeleteFile(r.File);
        TRowOutcome o = TRowOutcome::Ending(TRowEnd::Failed);
        o.Failure = std::move(failure);
        return o;
    }
    return OutputFailure(r, run);
}

void TBatch::CheckOutput(TRow &r)
{
    // An empty result of the encoder's goes; a 0-byte file of the user's stays.
    if (r.EncoderRan && EncoderWroteOutput(r) && GetFileSize64(r.File) == 0)
        ForceDeleteFile(r.File);
    // Tags and dates only on what the encoder wrote: an abort before the run leaves an older
    // file of that name as it was.
    r.Wrote = r.EncoderRan && EncoderWroteOutput(r);
}

std::optional<TRowOutcome> TBatch::WriteTags(TRow &r)
{
    // The part of a row stopped before gets none: it is offered as the encoder left it.
    if (r.ExitCode != 0 || Batch.SaveBatMode || !r.Wrote || Aborting() ||
        (FSettings.OutputFormat != ofMP3 && FSettings.OutputFormat != ofExtract))
        return {};
    // A disk that fills while the tags go in leaves a cut file: never published. A stop ends
    // the tags at once, and the file, changed only in part, goes.
    bool inputTagsLate = false;
    const int error = ApplyOutputTags(
        r.Input, r.File, r.Index, FRows, TagPanelOf(FSettings), [this] { return Aborting(); },
        &inputTagsLate);
    if (inputTagsLate)
        ReportLine(ConsoleText(AppStrings.Console.TagsNotCopied,
                               {r.Input, QString::number(ShortRunLimitMs / 1000.0)}));
    if (error == 0) {
        // The tags must leave the file whole.
        if (const QString notWhole =
                OutputNotWholeText(r.File, r.Output, r.Report, TOutputStage::Tagged,
                                   OutputMade(FSettings, r, RowConvertsWholeFile(r)),
                                   AskedOfOutput(FSettings, r, RowRange(r, FRows)));
            !notWhole.isEmpty())
            return TRowOutcome::Failing(notWhole);
        return {};
    }
    if (Aborting()) {
        // Stopped, not failed: nothing is logged, and the console says so for a signal.
        TRowOutcome o = TRowOutcome::Ending(TRowEnd::Stopped);
        o.Aborted = true;
        o.TellStop = platform::StopSignalNumber() != 0;
        return o;
    }
    return TRowOutcome::Failing(CannotWriteText(r.Output, error, r.Replacing));
}

void TBatch::KeepDates(TRow &r)
{
    if (AppParams.KeepFileDates && r.TimesRead && !Batch.SaveBatMode && r.Wrote)
        SetFileTimes(r.File, r.Times);
}

std::optional<TRowOutcome> TBatch::Publish(TRow &r, bool failed)
{
    // Publishing may drop the encoder's part of a stopped row; whether it ended well is kept
    // for the stop's word on the row.
    r.EndedWell = r.EncoderRan && r.ExitCode == 0 && !failed;
    if (!r.Publishing)
        return {};
    const bool written = r.EndedWell && FTemp.Written();
    // Only a complete result is published, and only it replaces an old file; the part of a
    // stopped run stays hidden until the user is asked whether to keep it under a free name.
    // A run stopped before its first second of audio left only a header: nothing to offer.
    if (written && Aborting() && !r.Replacing && r.Report.ConvertedSeconds > 0) {
        FLeftPart = TLeftPart{r.Output, r.Base};
        return TRowOutcome::Ending(TRowEnd::Stopped);
    }
    r.Publishing = false;
    r.File = r.Output;
    if (!written || Aborting()) {
        FTemp.Remove();
        r.EncoderRan = false; // nothing of the encoder's is left under the output's name
        return {};
    }
    TPublishRules rules;
    rules.Policy = OutputPolicy();
    rules.Replace = r.Replacing;
    rules.Base = r.Base;
    rules.Written = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    rules.IsInput = FInputs.Rule(r.Input);
    const TPublishResult result = PublishTemporaryOutput(FTemp, r.Output, rules);
    r.File = r.Output;
    const TPublishWords words = WordPublishResult(result, r.Input, r.Output);
    if (result.End == TPublishEnd::Published) {
        // Not under the name it was meant for, or over an older file: the row says so.
        if (!result.Taken.isEmpty())
            r.Name = TNameFound::Renamed;
        else if (result.Replaced)
            r.Name = TNameFound::Overwritten;
        r.Before.reset(); // the file of that name is now the encoder's
        if (FEnv.Published)
            FEnv.Published(r.Output);
        TRowOutcome o = TRowOutcome::Ending(r.Name == TNameFound::Renamed ? TRowEnd::Renamed
                                                                          : TRowEnd::Converted);
        o.Notice = words.Notice;
        return o;
    }
    r.EncoderRan = false;
    TRowOutcome o = result.End == TPublishEnd::Skipped ? TRowOutcome::Ending(TRowEnd::Skipped)
                                                       : TRowOutcome::Failing(words.Failure);
    o.Notice = words.Notice;
    return o;
}

TRowOutcome TBatch::Finish(const TRow &r, std::optional<TRowOutcome> end)
{
    if (Batch.SaveBatMode || (r.ExitCode == 0 && r.EncoderRan && EncoderWroteOutput(r)))
        FBatchOutputs.Add(r.File);

    // A row that nothing ended went into the script, or was stopped (a part a stop left, or
    // nothing of the encoder's published).
    TRowOutcome o =
        end ? std::move(*end)
            : TRowOutcome::Ending(Batch.SaveBatMode ? TRowEnd::Scripted : TRowEnd::Stopped);
    o.Name = r.Name;
    o.Aborted = o.Aborted || r.StopSeen;
    o.EndsWalk = Aborting();
    // Its encoder ended well before the stop was seen and nothing was published: the row is
    // stopped all the same.
    o.TellStop = o.TellStop || (o.EndsWalk && r.EndedWell &&
                                (o.End == TRowEnd::Stopped || o.End == TRowEnd::Skipped) &&
                                platform::StopSignalNumber() != 0);
    return o;
}

bool TBatch::EncoderWroteOutput(const TRow &r)
{
    if (!r.EncoderRan || r.File.isEmpty())
        return false;
    const std::optional<platform::FileFacts> now = platform::ReadFileFacts(r.File);
    // A file that was there before and is unchanged is the user's, not the encoder's.
    return now && (!r.Before || !RowFileUnchanged(*r.Before, *now));
}

QString TBatch::StatusOf(const TRow &r, const TRowOutcome &o) const
{
    if (o.Aborted)
        return FStrAborted;
    switch (o.End) {
    case TRowEnd::Failed:
        return o.Failure && o.Failure->ShowsExitCode
                   ? FStrError + QStringLiteral(" (") + QString::number(r.ExitCode) + u')'
                   : FStrError;
    case TRowEnd::EndsBatch:
        return FStrError;
    case TRowEnd::Skipped:
        return AppStrings.Main.Skipped;
    case TRowEnd::Converted:
    case TRowEnd::Renamed:
    case TRowEnd::Stopped:
    case TRowEnd::Scripted:
        break;
    }
    return NameStatus(o.Name);
}

void TBatch::WordOutcome(const TRow &r, const TRowOutcome &o)
{
    if (!o.Notice.isEmpty())
        Report(o.Notice);
    if (o.Failure) {
        ++Batch.ErrorCount;
        AddErrorLogEntry(o.Failure->LogEntry, r.Input, r.Output, o.Failure->Params,
                         Batch.ErrorCount);
        ReportFailure(r.Input, o.Failure->Reason, o.Failure->Output);
    }
    if (o.TellStop)
        ReportFailure(r.Input, {}, {});
    if (o.ShowStatus) {
        const QString status = StatusOf(r, o);
        const bool errorColour =
            o.End == TRowEnd::Failed || o.End == TRowEnd::EndsBatch || o.EndsWalk;
        FWin.Progress.SetStatus(status);
        FWin.Progress.SetStatusColor(errorColour ? AppParams.ColorError : AppParams.ColorOK);
        if (!Batch.SaveBatMode)
            FRows.SetStatus(r.Index, status);
    }
    if (!o.Message.isEmpty())
        Notify(o.Message, o.MessageFlags);
}

} // namespace kelvara
