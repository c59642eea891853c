#include "engine/Batch.h"

#include "engine/Analysis.h"
#include "engine/AppStrings.h"
#include "engine/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/EarlyEnd.h"
#include "engine/EndTexts.h"
#include "engine/MediaInfoAhead.h"
#include "engine/Metadata.h"
#include "engine/OutputCheck.h"
#include "engine/PublishReport.h"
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

} // namespace

TOutputStamp TOutputStamp::Of(const QString &fileName)
{
    TOutputStamp st;
    std::error_code ec;
    const auto p = std::filesystem::path(QFile::encodeName(fileName).toStdString());
    if (fileName.isEmpty() || !std::filesystem::exists(p, ec) || ec)
        return st;
    st.Exists = true;
    st.Size = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
    st.Time = std::filesystem::last_write_time(p, ec);
    return st;
}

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
    if (!Batch.SaveBatMode) {
        if (auto end = CreateTemporaryFile(r))
            return *end;
        if (auto end = Encode(r))
            return *end;
        Judge(r);
    }
    // The encoder's step is over: the bar full, or where the stopped or failed file ended.
    if (Aborting())
        r.Status = FStrAborted;
    else if (!r.Failed)
        FWin.Progress.SetPosition(100);
    CheckOutput(r);
    WriteTags(r);
    KeepDates(r);
    Publish(r);
    return Finish(r);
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
        return FailedRow(CurrentFileInfo.ToolTimedOut);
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
        return FailedRow(
            ConsoleText(AppStrings.Main.ChapterNoTimeRange,
                        {QString::number(row.ChapterNo), QString::number(row.ChapterStart),
                         QString::number(row.ChapterEnd)}));
    }
    // The encoder would write a header without a second of audio, and exit 0.
    if (TimeRangeOutsideFile(EncodingParams, FSettings, FRows, r.Index, CurrentFileInfo))
        return FailedRow(AppStrings.Main.TimeRangeOutsideFile);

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
        return FailedRow(FTemp.NumbersUnkept()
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
    r.Status = AppStrings.Main.OK_Renamed;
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
        if (read == TAsideRead::TimedOut && !Aborting()) {
            Fail(r, ConsoleText(AppStrings.Console.FileNotAnswered,
                                {r.Input, QString::number(ShortRunLimitMs / 1000.0),
                                 QFileInfo(r.Input).absolutePath()}));
            r.Status = FStrError;
        }
        return {}; // the temporary file goes when the row is published
    }
    r.InputFraming = *framing;
    r.Before = TOutputStamp::Of(r.File);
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
        o.ShowStatus = true;
        o.Status = FStrError;
        return o;
    }
    return {};
}

void TBatch::Judge(TRow &r)
{
    // An encoder that ends well without having got past 0 s wrote no audio: the file it
    // leaves is a header no player opens.
    const bool ranWell = r.EncoderRan && r.ExitCode == 0 && !Aborting();
    r.Report = ReadInputReport(ToolOutput);
    // (A sound of a few milliseconds ends at time 0.00: the encoder's count of what it wrote
    // tells it from a header alone.)
    const bool noAudio = ranWell && !(r.Report.ConvertedSeconds > 0) && !r.Report.PacketsWritten;
    // A whole file or a chapter that converts only in part is broken.
    const bool wholeFile =
        !r.Chapter && EncodingParams.StartOffsetMs <= 0 && EncodingParams.EndOffsetMs < 0;
    const TConvertedRange range{r.Chapter, FRows.Row(r.Index).ChapterStart / 1000.0,
                                FRows.Row(r.Index).ChapterEnd / 1000.0};
    const QString endedEarly = ranWell && (wholeFile || r.Chapter)
                                   ? InputEndedEarlyText(r.Report, r.InputFraming, range)
                                   : QString();
    // An encoder that gave up on an input its framing shows cut gave up on the cut: say what
    // shows it beside the exit code (a signal's end is the signal's, never the input's).
    const bool signalled = r.ExitCode == ExitCodeSignaled && LastRunEndSignal != 0;
    const bool gaveUpOnCut = r.EncoderRan && r.ExitCode != 0 && !signalled && !Aborting() &&
                             r.InputFraming.Verdict == TFramingVerdict::Cut;
    const QString cutShown =
        gaveUpOnCut ? FormatLangStr(AppStrings.Main.InputEndedEarly,
                                    FramingCutText(r.InputFraming) + QStringLiteral(", ") +
                                        EncoderEndText(r.ExitCode))
                    : QString();
    // A signal ended the encoder (a wrapper may hide it behind exit 0): said as such, never as
    // an early end of the input.
    const int encoderSignal = r.EncoderRan && !Aborting() && !signalled ? r.Report.EndSignal : 0;
    const QString signalText =
        encoderSignal != 0
            ? ConsoleText(AppStrings.Console.EndedBySignal,
                          {SignalName(encoderSignal), QString::number(encoderSignal)})
            : QString();
    if (r.ExitCode != 0 || noAudio || !endedEarly.isEmpty() || !signalText.isEmpty()) {
        TRowFailure f;
        f.Output = ToolOutput;
        f.Params = r.Params;
        const QString reason = !signalText.isEmpty()   ? signalText
                               : !endedEarly.isEmpty() ? endedEarly
                               : noAudio               ? AppStrings.Main.NoAudioWritten
                               : !cutShown.isEmpty()   ? cutShown
                                                       : QString();
        r.Status = !reason.isEmpty()
                       ? FStrError
                       : FStrError + QStringLiteral(" (") + QString::number(r.ExitCode) + u')';
        FilterFFmpegLog();
        const QString head =
            !reason.isEmpty() ? reason : QStringLiteral("ExitCode: ") + QString::number(r.ExitCode);
        f.LogEntry = head + QStringLiteral("\r\n") + ToolOutput.join(QStringLiteral("\r\n"));
        f.Reason = !reason.isEmpty() ? reason : EncoderEndText(r.ExitCode, f.Output);
        r.Failure = f;
        r.Failed = true;
        // Only what the encoder wrote: a failure before it opened the output leaves an older
        // file of that name alone.
        if (EncoderWroteOutput(r))
            ForceDeleteFile(r.File);
    } else if (ranWell && !FTemp.Written()) {
        // Removed while it was written (its folder too), or left empty: no success.
        Fail(r, ConsoleText(AppStrings.Main.OutputMissing, {r.Output}));
        r.Status = FStrError;
    } else if (const QString notWhole =
                   ranWell ? OutputNotWholeText(r.File, r.Output, r.Report, TOutputStage::Encoded,
                                                OutputMade(FSettings, r, wholeFile))
                           : QString();
               !notWhole.isEmpty()) {
        // An encoder that ended well may still have left a cut file.
        Fail(r, notWhole);
        r.Status = FStrError;
    }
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

void TBatch::WriteTags(TRow &r)
{
    // The part of a row stopped before gets none: it is offered as the encoder left it.
    if (r.ExitCode != 0 || r.Failed || Batch.SaveBatMode || !r.Wrote || Aborting() ||
        (FSettings.OutputFormat != ofMP3 && FSettings.OutputFormat != ofExtract))
        return;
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
        const bool wholeFile =
            !r.Chapter && EncodingParams.StartOffsetMs <= 0 && EncodingParams.EndOffsetMs < 0;
        if (const QString notWhole =
                OutputNotWholeText(r.File, r.Output, r.Report, TOutputStage::Tagged,
                                   OutputMade(FSettings, r, wholeFile));
            !notWhole.isEmpty()) {
            Fail(r, notWhole);
            r.Status = FStrError;
        }
        return;
    }
    if (Aborting()) {
        r.Failed = true;
        r.Status = FStrAborted;
        r.TagsStopped = platform::StopSignalNumber() != 0;
    } else {
        Fail(r, CannotWriteText(r.Output, error, r.Replacing));
        r.Status = FStrError;
    }
}

void TBatch::KeepDates(TRow &r)
{
    if (AppParams.KeepFileDates && r.TimesRead && !Batch.SaveBatMode && r.Wrote)
        SetFileTimes(r.File, r.Times);
}

void TBatch::Publish(TRow &r)
{
    // Publishing may drop the encoder's part of a stopped row; whether it ended well is kept
    // for the stop's word on the row.
    r.EndedWell = r.EncoderRan && r.ExitCode == 0 && !r.Failed;
    if (!r.Publishing)
        return;
    const bool written = r.EndedWell && FTemp.Written();
    // Only a complete result is published, and only it replaces an old file; the part of a
    // stopped run stays hidden until the user is asked whether to keep it under a free name.
    // A run stopped before its first second of audio left only a header: nothing to offer.
    if (written && Aborting() && !r.Replacing && r.Report.ConvertedSeconds > 0) {
        r.PartLeft = true;
        FLeftPart = TLeftPart{r.Output, r.Base};
        return;
    }
    r.Publishing = false;
    r.File = r.Output;
    if (!written || Aborting()) {
        FTemp.Remove();
        r.EncoderRan = false; // nothing of the encoder's is left under the output's name
        return;
    }
    TPublishRules rules;
    rules.Policy = OutputPolicy();
    rules.Replace = r.Replacing;
    rules.Base = r.Base;
    rules.Written = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    rules.IsInput = FInputs.Rule(r.Input);
    const TPublishResult result = PublishTemporaryOutput(FTemp, r.Output, rules);
    r.File = r.Output;
    const TPublishWords words = WordPublishResult(result, r.Status, r.Input, r.Output);
    r.Notice = words.Notice;
    if (result.End == TPublishEnd::Published) {
        r.Status = words.Status;
        r.Before = {}; // the file of that name is now the encoder's
        if (FEnv.Published)
            FEnv.Published(r.Output);
        return;
    }
    r.EncoderRan = false;
    if (result.End == TPublishEnd::Skipped) {
        r.Status = words.Status;
        r.PublishSkipped = true;
        return;
    }
    Fail(r, words.Failure);
    r.Status = FStrError;
}

TRowOutcome TBatch::Finish(TRow &r)
{
    // A row published before a stop came is converted; a part left by the stop is not.
    const bool converted =
        !Batch.SaveBatMode && r.EncoderRan && r.ExitCode == 0 && !r.Failed && !r.PartLeft;
    if (converted && r.Status.isEmpty())
        r.Status = AppStrings.Main.OK; // under its own name, told apart from an untried row
    if (Batch.SaveBatMode || (r.ExitCode == 0 && r.EncoderRan && EncoderWroteOutput(r)))
        FBatchOutputs.Add(r.File);

    TRowOutcome o;
    o.End = Batch.SaveBatMode ? TRowEnd::Scripted
            : converted
                ? (r.Status == AppStrings.Main.OK_Renamed ? TRowEnd::Renamed : TRowEnd::Converted)
            : r.Failure        ? TRowEnd::Failed
            : r.PublishSkipped ? TRowEnd::Skipped
                               : TRowEnd::Stopped;
    o.Status = r.Status;
    o.ErrorColour = Aborting() || r.ExitCode != 0 || r.Failed;
    o.Failure = r.Failure;
    o.Notice = r.Notice;
    o.EndsWalk = Aborting();
    // Its encoder ended well before the stop was seen and nothing was published: the row is
    // stopped all the same.
    o.TellStop = r.TagsStopped || (o.EndsWalk && r.EndedWell && !converted && !r.Failed &&
                                   !Batch.SaveBatMode && platform::StopSignalNumber() != 0);
    return o;
}

TRowOutcome TBatch::FailedRow(const QString &reason) const
{
    TRowOutcome o;
    o.End = TRowEnd::Failed;
    o.Status = FStrError;
    o.Failure = TRowFailure{reason, reason, QString(), {}};
    return o;
}

void TBatch::Fail(TRow &r, const QString &reason)
{
    r.Failed = true;
    r.Failure = TRowFailure{reason, reason, QString(), {}};
}

bool TBatch::EncoderWroteOutput(const TRow &r)
{
    if (!r.EncoderRan || r.File.isEmpty())
        return false;
    const TOutputStamp now = TOutputStamp::Of(r.File);
    // A file that was there before and is unchanged is the user's, not the encoder's.
    return now.Exists && (!r.Before.Exists || !(now == r.Before));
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
        FWin.Progress.SetStatus(o.Status);
        FWin.Progress.SetStatusColor(o.ErrorColour ? AppParams.ColorError : AppParams.ColorOK);
        if (!Batch.SaveBatMode)
            FRows.SetStatus(r.Index, o.Status);
    }
    if (!o.Message.isEmpty())
        Notify(o.Message, o.MessageFlags);
}

} // namespace kelvara
