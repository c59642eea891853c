#include "engine/batch/Batch.h"

#include "engine/analysis/Analysis.h"
#include "engine/analysis/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/tools/CommandLines.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/batch/EarlyEnd.h"
#include "engine/tools/EndTexts.h"
#include "engine/tools/HungTools.h"
#include "engine/PROCS.h"
#include "engine/batch/PublishReport.h"
#include "engine/tools/ToolPaths.h"
#include "foundation/Colors.h"
#include "foundation/Dialogs.h"
#include "foundation/Files.h"
#include "foundation/Strings.h"
#include "foundation/WinFileSystem.h"
#include "foundation/WinSystem.h"
#include "platform/Sleep.h"
#include "platform/StopSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

namespace kelvara
{

// --- The batch script ------------------------------------------------------------------------

namespace
{

bool IsShellPlain(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"_./:=,+-").contains(c);
}

} // namespace

QString ShellSingleQuote(const QString &text)
{
    QString r = text;
    r.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + r + u'\'';
}

QString ShellQuote(const QString &arg)
{
    if (!arg.isEmpty() && std::all_of(arg.begin(), arg.end(), IsShellPlain))
        return arg;
    return ShellSingleQuote(arg);
}

void TBatchScript::Begin()
{
    FLines << QStringLiteral("#!/bin/sh") << QStringLiteral("# UTF-8 encoding") << QString();
}

void TBatchScript::AddEncoder(const QString &ffmpegPath)
{
    FLines << QStringLiteral("ffmpeg=") + ShellSingleQuote(ffmpegPath);
}

void TBatchScript::AddFileHeader(int k)
{
    FLines << QStringLiteral("# //////// file ") + QString::number(k) + u' ' + QString(93, u'/');
}

void TBatchScript::AddCommand(const QStringList &args)
{
    QString line = QStringLiteral("\"$ffmpeg\"");
    for (const QString &a : args)
        line += u' ' + ShellQuote(a);
    FLines << line;
}

void TBatchScript::End()
{
    FLines << QString() << QStringLiteral("printf 'Press Enter to continue...'; read -r _");
}

QByteArray TBatchScript::Bytes() const
{
    QByteArray b;
    for (const QString &line : FLines)
        b += line.toUtf8() + '\n';
    return b;
}

bool TBatchScript::Save(const QString &fileName) const
{
    if (fileName.isEmpty())
        return false;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Bytes();
    if (f.write(bytes) != bytes.size())
        return false;
    // A script is run by the user: rwxr-xr-x, whatever the umask says.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                     QFileDevice::ExeOther);
    return f.commit();
}

// --- The batch --------------------------------------------------------------------------------

namespace
{

const QString ProgramCaption = QStringLiteral("Kelvara");
const QString SkipMarker = QStringLiteral("skip");

QString ChangeExt(const QString &fileName, const QString &ext)
{
    return fileName.left(fileName.size() - GetFileExtension(fileName, false).size()) + ext;
}

QString NameOnly(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString InFolder(const QString &folder, const QString &name)
{
    const QString dir = ExcludeTrailingDotAndDelimiter(folder);
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

QString Pad2(std::int32_t n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TimeRangeOutsideFile(const TEncodingParams &ep, const TMainSettings &settings,
                          const IFileRows &rows, std::int32_t row, const TVideoFileInfo &info)
{
    // The range as the encoder gets it: the last step of the command line may have replaced
    // the duration for the player.
    TEncodingParams range = ep;
    GetAdditionalParamsStr(range, settings, false, &rows, row, nullptr);
    if (range.DurationMs == 0)
        return true;
    return range.StartOffsetMs > 0 && info.Duration > 0 && range.StartOffsetMs >= info.Duration;
}

double EncoderProgressSeconds(const QStringList &output)
{
    // Only the encoder's progress lines: a tag or a file name may hold "time=" too.
    return ReadInputReport(output).ConvertedSeconds;
}

bool EncoderReportedProgress(const QStringList &output)
{
    return EncoderProgressSeconds(output) > 0;
}

QString FitChapterFileName(const QString &head, const QString &title, const QString &ext)
{
    const qsizetype slash = head.lastIndexOf(u'/');
    const QString name = head.mid(slash + 1);
    const auto bytes = [](const QString &s) { return QFile::encodeName(s).size(); };
    qsizetype keep = 0; // the chapter's number
    while (keep < title.size() && title[keep].isDigit())
        ++keep;
    QString t = title;
    while (t.size() > keep && bytes(name) + bytes(t) + bytes(ext) > MaxFileNameBytes) {
        t.chop(1);
        if (!t.isEmpty() && t.back().isHighSurrogate())
            t.chop(1); // never half a character
    }
    return FitFileName(head, t + ext);
}

TBatch::TBatch(IFileRows &rows, const TMainSettings &settings, const TBatchWindows &windows,
               TBatchEnv env)
    : FRows(rows), FSettings(settings), FWin(windows), FEnv(std::move(env))
{
    if (!FWin.Pump)
        FWin.Pump = &FDefaultPump;
    if (!FEnv.Analyze)
        FEnv.Analyze = [](const QString &file, const QString &ffmpeg, TVideoFileInfo &info) {
            // A file analysed when it was added and unchanged since is not analysed again.
            AnalyzeForConversion(file, ffmpeg, info);
        };
    if (!FEnv.Run)
        FEnv.Run = [](const QString &exe, const QStringList &args, QStringList *lines) {
            return RunCaptured(exe, args, lines, 0, QString());
        };
    if (!FEnv.Wait)
        FEnv.Wait = [](int ms) { platform::SleepFor(ms); };
    if (!FEnv.SpecialFolder)
        FEnv.SpecialFolder = [](int id) { return GetSpecialFolderPath(id); };
}

bool TBatch::Aborting() const
{
    if (platform::StopSignalNumber() != 0) {
        Batch.AbortRequested = true;
        Batch.ForceAbort = true;
    }
    return Batch.AbortRequested || Batch.ForceAbort;
}

bool TBatch::Unattended() const
{
    const TRunParams &rp = AppParams.RunParams;
    return rp.bAutoConvert && (rp.Silent >= 2 || (rp.bAutoClose && !FWin.Host.WindowsSeen()));
}

void TBatch::Notify(const QString &text, unsigned flags)
{
    // An automatic run says it on standard error too: a script's log is where it is read.
    if (AppParams.RunParams.bAutoConvert)
        ReportLine(QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    if (Unattended()) {
        AddErrorLogEntry(text, QString(), QString(), QString(), 0);
        return;
    }
    FWin.Messages.MessageBox(text, ProgramCaption, flags);
}

void TBatch::ReportFailure(const QString &input, const QString &reason,
                           const QStringList &output) const
{
    if (!AppParams.RunParams.bAutoConvert)
        return;
    if (platform::StopSignalNumber() != 0) {
        // The signal ended the encoder: the file was stopped, it did not fail.
        ReportLine(ConsoleText(AppStrings.Console.RowStopped, {input}));
        return;
    }
    // A reason worded for a message box keeps to one line here.
    // (Its own line breaks are CR LF; a bare one belongs to a name and is shown escaped.)
    QString oneLine = reason;
    oneLine.replace(QRegularExpression(QStringLiteral("(\r\n)+")), QStringLiteral(" "));
    ReportLine(ConsoleText(AppStrings.Console.RowFailed, {input, oneLine}));
    for (const QString &line : LastMessageLines(JoinSplitNames(output, {input})))
        ReportLine(QStringLiteral("  ") + line);
}

int TBatch::Ask(const QString &text, unsigned flags, int unattendedAnswer)
{
    if (Unattended())
        return unattendedAnswer;
    return FWin.Messages.MessageBox(text, ProgramCaption, flags);
}

void TBatch::Report(const QString &text) const
{
    if (AppParams.RunParams.bAutoConvert)
        ReportLine(text);
}

void TBatch::OfferLeftPart(const TLeftPart &part)
{
    // A run that cannot ask leaves no half-written file that looks converted.
    const int answer = Ask(FormatLangStr(AppStrings.Main.DeleteUnfinished, part.Output),
                           MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND, IDYES);
    if (answer == IDYES) {
        if (!FTemp.Remove())
            Notify(FormatLangStr(AppStrings.Main.CannotDeleteFile, part.Output),
                   MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }
    // Kept, under a free name only: an older file is never replaced by a part.
    TPublishRules rules;
    rules.Base = part.Base;
    rules.Written = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    rules.IsInput = FInputs.Rule();
    QString output = part.Output;
    const TPublishResult result = PublishTemporaryOutput(FTemp, output, rules);
    const TPublishWords words = WordPublishResult(result, QString(), output);
    if (!words.Notice.isEmpty())
        Report(words.Notice);
    if (!words.Failure.isEmpty())
        Notify(words.Failure, MB_ICONERROR);
}

QString TBatch::GetOutputFileName(std::int32_t xRow, const QString &Ext, bool bChapter,
                                  QString &sStatus, QString &sErr)
{
    QString base;
    TNameFound found = TNameFound::Free;
    const QString name = OutputName(xRow, Ext, bChapter, found, sErr, base);
    if (found == TNameFound::Skipped)
        sErr = SkipMarker;
    if (found != TNameFound::Free)
        sStatus = NameStatus(found);
    return name;
}

QString TBatch::NameStatus(TNameFound found)
{
    switch (found) {
    case TNameFound::Overwritten:
        return AppStrings.Main.OK_Overwritten;
    case TNameFound::Renamed:
        return AppStrings.Main.OK_Renamed;
    case TNameFound::Skipped:
        return AppStrings.Main.Skipped;
    case TNameFound::Free:
        break;
    }
    return {};
}

QString TBatch::OutputName(std::int32_t xRow, const QString &Ext, bool bChapter, TNameFound &found,
                           QString &sErr, QString &base)
{
    if (!FRows.IsValidRowIndex(xRow))
        return {};
    const TFileRow &row = FRows.Row(xRow);
    const QString input = row.FullFileName;
    const TRunParams &rp = AppParams.RunParams;
    QString name;

    if (rp.bAutoConvert && !rp.OutFile.isEmpty()) {
        name = rp.OutFile;
        if (!name.contains(u'/'))
            name = InFolder(!rp.OutDir.isEmpty() ? rp.OutDir : row.Directory, name);
    } else if (rp.bAutoConvert && !rp.OutDir.isEmpty()) {
        if (!DirExists(rp.OutDir))
            QDir().mkpath(rp.OutDir);
        if (!DirExists(rp.OutDir)) {
            sErr = FormatLangStr(AppStrings.Main.CantCreateDirectory, rp.OutDir);
            // Unattended, the batch logs sErr; nobody could answer a box.
            if (!Unattended())
                FWin.Messages.MessageBox(sErr, ProgramCaption, MB_ICONWARNING | MB_TOPMOST);
            FWin.Host.CloseMainWindow();
            return {};
        }
        name = InFolder(rp.OutDir, ChangeExt(NameOnly(input), Ext));
    } else {
        QString folder;
        switch (FSettings.OutDirMode) {
        case 0:
            break;
        case 1:
            folder = FEnv.SpecialFolder(CSIDL_DESKTOPDIRECTORY);
            break;
        case 2:
            folder = FEnv.SpecialFolder(CSIDL_MYMUSIC);
            break;
        case 3:
            folder = FEnv.SpecialFolder(CSIDL_PERSONAL);
            break;
        default:
            folder = FSettings.OutDir.trimmed();
            break;
        }
        // An empty folder (no custom folder typed, no known desktop) keeps the output beside
        // its input instead of joining the name to the root.
        name = folder.isEmpty() ? ChangeExt(input, Ext)
                                : InFolder(folder, ChangeExt(NameOnly(input), Ext));
    }

    if (bChapter) {
        const QString no = Pad2(row.ChapterNo);
        // A title is one line; what follows a line break is no part of a name.
        QString title =
            row.ChapterTitle.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Chapter ") + no;
        title = SanitizeFileName(title, QStringLiteral("_"), true);
        if (!StartsWithDigits(title))
            title = no + QStringLiteral(" - ") + title;
        name = FitChapterFileName(ChangeExt(name, QString()) + QStringLiteral(" - "), title, Ext);
    }

    // Outputs of one batch never overwrite each other, whatever the policy.
    base = name;
    const auto givenOut = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    if (givenOut(name)) {
        const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3, givenOut);
        if (!renamed.isEmpty())
            Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
        found = TNameFound::Renamed;
        return renamed;
    }

    // A run killed while publishing here may have left the name held for its complete file:
    // that file takes it, and the policy meets a real output.
    if (!Batch.SaveBatMode)
        CompleteHeldPublish(name);
    // Any entry counts, a dangling link too: the encoder would create the file it points to.
    if (platform::EntryExists(name)) {
        switch (OutputPolicy()) {
        case opSkip:
            found = TNameFound::Skipped;
            if (!Batch.SaveBatMode)
                FRows.SetStatus(xRow, NameStatus(found));
            FWin.Progress.SetStatus(NameStatus(found));
            FWin.Progress.SetOutputFile(name);
            break;
        case opOverwrite:
            found = TNameFound::Overwritten;
            // Never the input itself, whatever name or link leads to it.
            if (const TInputMatch match = FInputs.Match(name, input);
                match == TInputMatch::RowInput) {
                const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3);
                if (!renamed.isEmpty())
                    Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
                name = renamed;
            } else if (match == TInputMatch::OtherInput) {
                // Another input of this batch is taken, as the batch's own outputs are.
                const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3, givenOut);
                if (!renamed.isEmpty())
                    Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
                found = TNameFound::Renamed;
                name = renamed;
            }
            break;
        default: {
            const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3);
            if (!renamed.isEmpty())
                Report(FormatLangStr(AppStrings.Main.OutputExistsRenamed, name, renamed));
            name = renamed;
            found = TNameFound::Renamed;
            break;
        }
        }
    }
    return name;
}

std::optional<TRowOutcome> TBatch::NameOutput(TRow &r)
{
    r.Ext = GetExt(FSettings, CurrentFileInfo, true);
    QString err;
    r.Output = OutputName(r.Index, r.Ext, r.Chapter, r.Name, err, r.Base);
    r.File = r.Output;
    if (r.Name == TNameFound::Skipped) {
        TRowOutcome o;
        o.End = TRowEnd::Skipped;
        o.ShowStatus = false; // the name's rule showed it
        o.Notice = ConsoleText(AppStrings.Console.RowSkipped, {r.Input, r.Output});
        return o;
    }
    if (!err.isEmpty())
        return TRowOutcome::EndingBatch(err, MB_ICONWARNING | MB_TOPMOST, TBatchEnd::Stopped);
    // An existing file is replaced (the overwrite policy); a free name is simply written.
    r.Replacing =
        !r.Output.isEmpty() && r.Name == TNameFound::Overwritten && platform::EntryExists(r.Output);
    if (r.Replacing && !platform::IsReplaceableEntry(r.Output)) {
        // A FIFO or a device would block the encoder forever; a folder is not a file. A link
        // (dangling or not) is replaced itself, never written through.
        return TRowOutcome::Failing(FormatLangStr(AppStrings.Main.NotARegularFile, r.Output));
    }
    if (r.Output.isEmpty()) {
        // Every numbered name is taken: the encoder must not get an empty name.
        return TRowOutcome::Failing(ConsoleText(
            AppStrings.Main.NoFreeOutputName,
            {InFolder(QFileInfo(r.Input).path(), ChangeExt(NameOnly(r.Input), r.Ext))}));
    }
    return {};
}

TOverwriteParams TBatch::OutputPolicy() const
{
    const TRunParams &rp = AppParams.RunParams;
    return rp.bOverwriteParams           ? rp.Overwrite
           : FSettings.OutputExists == 1 ? opOverwrite
           : FSettings.OutputExists == 2 ? opSkip
                                         : opRename;
}

TBatchEnd TBatch::actConvertExecute()
{
    // The final clean-up runs however the walk ends, an exception included.
    struct TCleanupGuard {
        TBatch &b;
        const TWalkEnd &walk;
        ~TCleanupGuard() { b.FinalCleanup(walk); }
    };

    TWalkEnd walk;
    try {
        FCleanedUp = false;
        TCleanupGuard guard{*this, walk};
        Walk(walk);
    } catch (const std::exception &e) {
        Notify(QString::fromLocal8Bit(e.what()), MB_ICONERROR);
        walk.End = TBatchEnd::Failed;
    }
    const TBatchEnd end = walk.End;
    Batch.ConvertedCount = FConverted;
    if (const int signo = platform::StopSignalNumber(); signo != 0 && !Batch.SaveBatMode) {
        Report(StoppedBySignalText(signo, FConverted, Batch.ConvertFileCount,
                                   Batch.ConvertFileNo < Batch.ConvertFileCount));
        Batch.StopReported = true;
    }
    if (end == TBatchEnd::Completed || end == TBatchEnd::Aborted) {
        PostBatchActions(end);
    } else if ((end == TBatchEnd::Stopped || end == TBatchEnd::Failed) && Unattended() &&
               AppParams.RunParams.bAutoClose) {
        // The reason is logged; an unattended run ends rather than wait on a window.
        FWin.Host.CloseMainWindow();
    }
    return end;
}

void TBatch::Walk(TWalkEnd &walk)
{
    // Until the walk ends as planned, it ended by an exception.
    walk = TWalkEnd();
    FScript.Clear();
    FLeftPart.reset();
    FTemp.ForgetFolders();
    FBatchOutputs.Clear();
    FConverted = 0;
    FStrError = AppStrings.Main.Error;
    FStrAborted = AppStrings.Main.Aborted;
    BeginBatchHangMemory(); // a tool given up before is asked again

    Batch.ForceAbort = false;
    Batch.AbortRequested = false;
    Batch.ConversionRunning = true;
    ClearErrorLog();
    FWin.Host.ClosePreview();

    EncodingParams.StartOffsetMs = 0;
    AppParams.KeepFileDates = FSettings.KeepDates;
    FWin.Errors.SetErrorCaption(AppStrings.Errors.Caption);

    TCmdLineEnv cmdEnv;
    cmdEnv.FFmpegExe = FEnv.FFmpegExe;
    GetEncodingParams(EncodingParams, FSettings, CurrentFileInfo, false, &FRows, -1, cmdEnv);
    FWin.Host.DisableAll();

    FScript.Begin();
    if (EncodingParams.ffmpeg.isEmpty() || !QFileInfo(EncodingParams.ffmpeg).isFile()) {
        Notify(FFmpegMissingText(), MB_ICONWARNING | MB_TOPMOST);
        walk.End = TBatchEnd::Stopped;
        return;
    }
    FScript.AddEncoder(EncodingParams.ffmpeg);
    FWin.Progress.SetPosition(0);
    FWin.Progress.ClearStats(); // not the last batch's figures beside its first file
    FWin.Progress.SetAbortText(AppStrings.Main.Abort);

    const int rowCount = FRows.RowCount();
    int checked = 0;
    for (int i = 0; i < rowCount; ++i)
        checked += FRows.Row(i).Active ? 1 : 0;
    Batch.ConvertFileCount = checked;
    Batch.ConvertFileNo = 0;
    FSameFiles.Clear();
    FInputs.Clear();
    for (int i = 0; i < rowCount; ++i)
        if (FRows.Row(i).Active)
            FInputs.Add(FRows.Row(i).FullFileName);
    for (const QString &refused : RefusedInputs())
        FInputs.Add(refused);
    if (checked == 0) {
        walk.End = TBatchEnd::NoRows;
        return;
    }

    const TRunParams &rp = AppParams.RunParams;
    if (!Batch.SaveBatMode && !(rp.bAutoConvert && rp.Silent > 0))
        FWin.Progress.ShowView();

    int k = 0;
    bool aborted = false;
    for (int row = 0; row < rowCount; ++row) {
        if (!FRows.IsValidRowIndex(row) || !FRows.Row(row).Active)
            continue;
        if (platform::StopSignalNumber() != 0 && Aborting()) {
            aborted = true; // stopped between rows: no later row starts
            break;
        }
        TRow r;
        r.Index = row;
        r.Number = ++k;
        const TRowOutcome outcome = ConvertRow(r, cmdEnv);
        WordOutcome(r, outcome);
        walk.LastRowFailed = outcome.End == TRowEnd::Failed;
        if (outcome.BatchEnd) {
            walk.End = *outcome.BatchEnd;
            return;
        }
        if (outcome.End == TRowEnd::Converted || outcome.End == TRowEnd::Renamed)
            ++FConverted;
        if (outcome.EndsWalk) {
            aborted = true;
            break;
        }
    }

    FScript.End();
    if (Batch.SaveBatMode && !FScript.Save(Batch.BatFileName))
        Notify(FormatLangStr(AppStrings.Main.CannotSaveFile, Batch.BatFileName),
               MB_ICONERROR | MB_TOPMOST);
    walk.End = aborted ? TBatchEnd::Aborted : TBatchEnd::Completed;
}

void TBatch::FinalCleanup(const TWalkEnd &walk) noexcept
{
    if (FCleanedUp)
        return;
    FCleanedUp = true;
    try {
        if (!FLeftPart)
            FTemp.Remove(); // the walk ended inside a row (an exception, or the encoder)
        FilterFFmpegLog();
        FScript.Clear();
        Batch.ConversionRunning = false;
        FWin.Host.EnableAll();
        FWin.Progress.SetAppTitle(AppTitleText());
        ShowProgressIdle(FWin.Progress); // "Close", however the batch ended
        EndBatchHangMemory();

        // A stop or an exception never shows "Done".
        const bool asPlanned = walk.End == TBatchEnd::Completed || walk.End == TBatchEnd::NoRows ||
                               walk.End == TBatchEnd::Aborted;
        if (!Aborting() && !walk.LastRowFailed && asPlanned)
            FWin.Progress.SetStatus(AppStrings.Main.Done);

        // Only a file never published is offered for deletion: a stop right after a row was
        // published leaves that complete file alone.
        if (FLeftPart) {
            const TLeftPart part = *FLeftPart;
            FLeftPart.reset();
            OfferLeftPart(part);
        }
        Batch.AbortRequested = false;

        if (FWin.Progress.CloseAfterConversion()) {
            FWin.Progress.HideView();
            if (FWin.Host.MainWindowMinimized()) {
                FWin.Host.RestoreMainWindow();
                FWin.Progress.HideView();
                FWin.Host.MinimizeMainWindow();
            }
        }
    } catch (...) {
        // A clean-up step that raises must not stop the others' effect on the flags.
        Batch.ConversionRunning = false;
        Batch.AbortRequested = false;
    }
}

void TBatch::PostBatchActions(TBatchEnd end)
{
    const TRunParams &rp = AppParams.RunParams;
    const QString errorsCaption =
        AppStrings.Main.Errors + QStringLiteral(" (") + QString::number(Batch.ErrorCount) + u')';
    if (rp.bAutoClose) {
        if (Batch.ErrorCount > 0 && rp.Silent != 2) {
            FWin.Errors.SetErrorCaption(errorsCaption);
            // The failures are on standard error already; a window nobody sees would never
            // be closed.
            if (!Batch.ForceAbort && FWin.Host.WindowsSeen())
                FWin.Errors.ShowErrorsModal();
        }
        FWin.Host.HideMainWindow();
        FWin.Progress.HideView();
        FWin.Host.CloseMainWindow();
    } else {
        if (Batch.ErrorCount > 0) {
            if (!Batch.ForceAbort)
                FWin.Errors.ShowErrors();
            FWin.Errors.SetErrorCaption(errorsCaption);
        }
        if (Batch.ConvertFileCount > 0 && end != TBatchEnd::Aborted && Batch.ErrorCount == 0) {
            switch (FSettings.AfterConversion) {
            case 1:
                FWin.Host.CloseMainWindow();
                break;
            case 2:
                PowerOffWindows();
                FWin.Host.CloseMainWindow();
                break;
            default:
                break;
            }
        }
    }
    Batch.ForceAbort = false;
}

} // namespace kelvara
