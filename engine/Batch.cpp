#include "engine/Batch.h"

#include "engine/Analysis.h"
#include "engine/AnalysisCache.h"
#include "engine/AppStrings.h"
#include "engine/CommandLines.h"
#include "engine/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/EarlyEnd.h"
#include "engine/EndTexts.h"
#include "engine/HungTools.h"
#include "engine/Metadata.h"
#include "engine/OutputCheck.h"
#include "engine/PROCS.h"
#include "engine/PublishReport.h"
#include "engine/ToolPaths.h"
#include "foundation/Colors.h"
#include "foundation/Dialogs.h"
#include "foundation/Files.h"
#include "foundation/Strings.h"
#include "foundation/WinFileSystem.h"
#include "foundation/WinSystem.h"
#include "platform/StopSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <system_error>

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

QString JoinPath(const QString &folder, const QString &name)
{
    const QString dir = ExcludeTrailingDotAndDelimiter(folder);
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString Pad2(std::int32_t n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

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
        FEnv.Wait = [](int ms) { QThread::msleep(ms); };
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

TBatch::TStamp TBatch::StampOf(const QString &fileName)
{
    TStamp st;
    std::error_code ec;
    const auto p = FsPath(fileName);
    if (fileName.isEmpty() || !std::filesystem::exists(p, ec) || ec)
        return st;
    st.Exists = true;
    st.Size = std::filesystem::is_regular_file(p, ec) ? std::filesystem::file_size(p, ec) : 0;
    st.Time = std::filesystem::last_write_time(p, ec);
    return st;
}

void TBatch::Report(const QString &text) const
{
    if (AppParams.RunParams.bAutoConvert)
        ReportLine(text);
}

void TBatch::FinishTemporaryOutput(std::int32_t row, const QString &input, QString &status)
{
    const bool written = FEncoderRan && FExitCode == 0 && !FLastRowFailed && FTemp.Written();
    // Only a complete result is published, and only it replaces an old file; the part of a
    // stopped run stays hidden until the user is asked whether to keep it under a free name.
    if (written && Aborting() && !FReplacing) {
        FPartLeft = true;
        return;
    }
    FOutFile = FFinalOut;
    FFinalOut.clear();
    if (!written || Aborting()) {
        FTemp.Remove();
        FEncoderRan = false; // nothing of the encoder's is left under FOutFile
        return;
    }
    TPublishRules rules;
    rules.Policy = OutputPolicy();
    rules.Replace = FReplacing;
    rules.Base = FOutBase;
    rules.Written = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    rules.Needed = [this, &input](const QString &n) {
        return FSameFiles.Same(n, input) || FInputs.Holds(n);
    };
    const TPublishResult result = PublishTemporaryOutput(FTemp, FOutFile, rules);
    const TPublishWords words = WordPublishResult(result, status, input, FOutFile);
    if (!words.Notice.isEmpty())
        Report(words.Notice);
    if (result.End == TPublishEnd::Published) {
        status = words.Status;
        FOutBefore = {}; // the file of that name is now the encoder's
        if (FEnv.Published)
            FEnv.Published(FOutFile);
        return;
    }
    FEncoderRan = false;
    if (result.End == TPublishEnd::Skipped) {
        status = words.Status;
        return;
    }
    FailRow(row, input, words.Failure);
    status = FStrError;
}

void TBatch::DropTemporaryOutput()
{
    const bool part = FPartLeft;
    FOutFile = FFinalOut;
    FFinalOut.clear();
    FEncoderRan = false;
    FPartLeft = false;
    if (!part) {
        FTemp.Remove();
        return;
    }
    // A run that cannot ask leaves no half-written file that looks converted.
    const int answer = Ask(FormatLangStr(AppStrings.Main.DeleteUnfinished, FOutFile),
                           MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND, IDYES);
    if (answer == IDYES) {
        if (!FTemp.Remove())
            Notify(FormatLangStr(AppStrings.Main.CannotDeleteFile, FOutFile),
                   MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }
    // Kept, under a free name only: an older file is never replaced by a part.
    TPublishRules rules;
    rules.Base = FOutBase;
    rules.Written = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    rules.Needed = [this](const QString &n) { return FInputs.Holds(n); };
    const TPublishResult result = PublishTemporaryOutput(FTemp, FOutFile, rules);
    const TPublishWords words = WordPublishResult(result, QString(), QString(), FOutFile);
    if (!words.Notice.isEmpty())
        Report(words.Notice);
    if (!words.Failure.isEmpty())
        Notify(words.Failure, MB_ICONERROR);
}

bool TBatch::EncoderWroteOutput() const
{
    if (!FEncoderRan || FOutFile.isEmpty())
        return false;
    const TStamp now = StampOf(FOutFile);
    // A file that was there before and is unchanged is the user's, not the encoder's.
    return now.Exists && (!FOutBefore.Exists || !(now == FOutBefore));
}

QString TBatch::GetOutputFileName(std::int32_t xRow, const QString &Ext, bool bChapter,
                                  QString &sStatus, QString &sErr)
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
            name = JoinPath(!rp.OutDir.isEmpty() ? rp.OutDir : row.Directory, name);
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
        name = JoinPath(rp.OutDir, ChangeExt(NameOnly(input), Ext));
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
                                : JoinPath(folder, ChangeExt(NameOnly(input), Ext));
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
    FOutBase = name;
    const auto givenOut = [this](const QString &n) { return FBatchOutputs.Holds(n); };
    if (givenOut(name)) {
        const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3, givenOut);
        if (!renamed.isEmpty())
            Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
        sStatus = AppStrings.Main.OK_Renamed;
        return renamed;
    }

    // Any entry counts, a dangling link too: the encoder would create the file it points to.
    if (platform::EntryExists(name)) {
        switch (OutputPolicy()) {
        case opSkip:
            sStatus = AppStrings.Main.Skipped;
            if (!Batch.SaveBatMode)
                FRows.SetStatus(xRow, sStatus);
            FWin.Progress.SetStatus(sStatus);
            FWin.Progress.SetOutputFile(name);
            sErr = SkipMarker;
            break;
        case opOverwrite:
            sStatus = AppStrings.Main.OK_Overwritten;
            // Never the input itself, whatever name or link leads to it.
            if (FSameFiles.Same(name, input)) {
                const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3);
                if (!renamed.isEmpty())
                    Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
                name = renamed;
            } else if (FInputs.Holds(name)) {
                // Another input of this batch is taken, as the batch's own outputs are.
                const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3, givenOut);
                if (!renamed.isEmpty())
                    Report(FormatLangStr(AppStrings.Main.OutputTakenInBatch, name, renamed));
                sStatus = AppStrings.Main.OK_Renamed;
                name = renamed;
            }
            break;
        default: {
            const QString renamed = UniqueFileName(name, QStringLiteral("_"), 3);
            if (!renamed.isEmpty())
                Report(FormatLangStr(AppStrings.Main.OutputExistsRenamed, name, renamed));
            name = renamed;
            sStatus = AppStrings.Main.OK_Renamed;
            break;
        }
        }
    }
    return name;
}

TOverwriteParams TBatch::OutputPolicy() const
{
    const TRunParams &rp = AppParams.RunParams;
    return rp.bOverwriteParams           ? rp.Overwrite
           : FSettings.OutputExists == 1 ? opOverwrite
           : FSettings.OutputExists == 2 ? opSkip
                                         : opRename;
}

void TBatch::FailRow(std::int32_t row, const QString &input, const QString &entry)
{
    const QString status = FStrError;
    ++Batch.ErrorCount;
    AddErrorLogEntry(entry, input, FFinalOut.isEmpty() ? FOutFile : FFinalOut, QString(),
                     Batch.ErrorCount);
    ReportFailure(input, entry, {});
    FWin.Progress.SetStatus(status);
    FWin.Progress.SetStatusColor(AppParams.ColorError);
    if (!Batch.SaveBatMode)
        FRows.SetStatus(row, status);
    FLastRowFailed = true;
}

TBatchEnd TBatch::actConvertExecute()
{
    // The final clean-up runs however the walk ends, an exception included.
    struct TCleanupGuard {
        TBatch &b;
        ~TCleanupGuard() { b.FinalCleanup(); }
    };

    TBatchEnd end = TBatchEnd::Failed;
    try {
        FCleanedUp = false;
        TCleanupGuard guard{*this};
        end = Walk();
    } catch (const std::exception &e) {
        Notify(QString::fromLocal8Bit(e.what()), MB_ICONERROR);
        end = TBatchEnd::Failed;
    }
    Batch.ConvertedCount = FConverted;
    if (const int signo = platform::StopSignalNumber(); signo != 0 && !Batch.SaveBatMode) {
        Report(StoppedBySignalText(signo, FConverted, Batch.ConvertFileCount,
                                   Batch.ConvertFileNo < Batch.ConvertFileCount));
        Batch.StopReported = true;
    }
    if (end == TBatchEnd::Completed || end == TBatchEnd::Aborted) {
        PostBatchActions();
    } else if ((end == TBatchEnd::Stopped || end == TBatchEnd::Failed) && Unattended() &&
               AppParams.RunParams.bAutoClose) {
        // The reason is logged; an unattended run ends rather than wait on a window.
        FWin.Host.CloseMainWindow();
    }
    return end;
}

TBatchEnd TBatch::Walk()
{
    FScript.Clear();
    FOutFile.clear();
    FExitCode = 0;
    FLastRowFailed = false;
    // Cleared only where the walk ends as planned: a stop or an exception never shows "Done".
    FStopped = true;
    FWasAborted = false;
    FEncoderRan = false;
    FOutBefore = {};
    FFinalOut.clear();
    FPartLeft = false;
    FTemp.ForgetFolders();
    FReplacing = false;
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
        return TBatchEnd::Stopped;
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
    int k = 0;
    if (checked == 0) {
        FStopped = false;
        return TBatchEnd::NoRows;
    }

    const TRunParams &rp = AppParams.RunParams;
    if (!Batch.SaveBatMode && !(rp.bAutoConvert && rp.Silent > 0))
        FWin.Progress.ShowView();

    for (int row = 0; row < rowCount; ++row) {
        if (!FRows.IsValidRowIndex(row) || !FRows.Row(row).Active)
            continue;
        if (platform::StopSignalNumber() != 0 && Aborting()) {
            FWasAborted = true; // stopped between rows: no later row starts
            break;
        }
        FEnv.Wait(150);
        ++k;
        Batch.ConvertFileNo = k;
        const QString input = FRows.Row(row).FullFileName;

        ClearVideoFileInfo(CurrentFileInfo);
        FEnv.Analyze(input, EncodingParams.ffmpeg, CurrentFileInfo);
        const bool chapter = FRows.Row(row).FileType == 1;
        FEnv.Wait(150);

        FWin.Progress.SetInputFile(input);
        FWin.Progress.SetStatusColor(ColorToRGB(clWindowText));
        if (!CurrentFileInfo.ToolTimedOut.isEmpty()) {
            // An encoder that hangs on the report would hang on the conversion as well.
            FOutFile.clear();
            FailRow(row, input, CurrentFileInfo.ToolTimedOut);
            continue;
        }

        const QString ext = GetExt(FSettings, CurrentFileInfo, true);
        QString status, err;
        FEncoderRan = false;
        FOutBefore = {};
        FLastRowFailed = false;
        FOutFile = GetOutputFileName(row, ext, chapter, status, err);
        if (err == SkipMarker) {
            if (rp.bAutoConvert)
                ReportLine(ConsoleText(AppStrings.Console.RowSkipped, {input, FOutFile}));
            continue;
        }
        if (!err.isEmpty()) {
            Notify(err, MB_ICONWARNING | MB_TOPMOST);
            return TBatchEnd::Stopped;
        }
        // An existing file is replaced (the overwrite policy); a free name is simply written.
        const bool replacing = !FOutFile.isEmpty() && status == AppStrings.Main.OK_Overwritten &&
                               platform::EntryExists(FOutFile);
        if (replacing && !platform::IsReplaceableEntry(FOutFile)) {
            // A FIFO or a device would block the encoder forever; a folder is not a file. A
            // link (dangling or not) is replaced itself, never written through.
            const QString message = FormatLangStr(AppStrings.Main.NotARegularFile, FOutFile);
            FailRow(row, input, message);
            continue;
        }
        if (FOutFile.isEmpty()) {
            // Every numbered name is taken: the encoder must not get an empty name.
            FailRow(row, input,
                    ConsoleText(AppStrings.Main.NoFreeOutputName,
                                {JoinPath(QFileInfo(input).path(), ChangeExt(NameOnly(input), ext))}));
            continue;
        }

        const QString outDir = QFileInfo(FOutFile).path();
        if (!DirExists(outDir))
            QDir().mkpath(outDir);
        if (!DirExists(outDir)) {
            Notify(FormatLangStr(AppStrings.Main.CantCreateDirectory, outDir),
                   MB_ICONWARNING | MB_TOPMOST);
            return TBatchEnd::Stopped;
        }

        FWin.Progress.SetPosition(0);
        FWin.Progress.SetOutputFile(FOutFile);
        ToolOutput.clear();
        FWin.Progress.SetStatus(AppStrings.Main.PleaseWait);
        FWin.Pump->ProcessEvents();

        EncodingParams.fIn = input;
        EncodingParams.fOut = FOutFile;
        QString rejected;
        cmdEnv.Warn = [&rejected](const QString &message) {
            if (rejected.isEmpty())
                rejected = message;
        };
        GetEncodingParams(EncodingParams, FSettings, CurrentFileInfo, true, &FRows, row, cmdEnv);
        cmdEnv.Warn = nullptr;
        ApplyWavDecodeRule(EncodingParams, FSettings, ext);

        Batch.CurrentDurationSec = EncodingParams.DurationMs / 1000;
        if (EncodingParams.StartOffsetMs > 0 && EncodingParams.EndOffsetMs < 0)
            Batch.CurrentDurationSec =
                std::int64_t(CurrentFileInfo.Seconds) - EncodingParams.StartOffsetMs / 1000;

        if (chapter && !ChapterRangeValid(FRows.Row(row))) {
            // Without its own range a chapter row would convert the whole file.
            const TFileRow &r = FRows.Row(row);
            FailRow(row, input,
                    ConsoleText(AppStrings.Main.ChapterNoTimeRange,
                                {QString::number(r.ChapterNo), QString::number(r.ChapterStart),
                                 QString::number(r.ChapterEnd)}));
            continue;
        }

        if (TimeRangeOutsideFile(EncodingParams, FSettings, FRows, row, CurrentFileInfo)) {
            // The encoder would write a header without a second of audio, and exit 0.
            FailRow(row, input, AppStrings.Main.TimeRangeOutsideFile);
            continue;
        }

        FScript.AddFileHeader(k);
        if (EncodingParams.ParamsAudio == ParamsErrorMarker) {
            // A rejected bit-rate or sampling text: say so, never end silently.
            Notify(rejected.isEmpty() ? FormatLangStr(AppStrings.Main.AudioBitrateMustBeInteger,
                                                      FSettings.AudioBitrate)
                                      : rejected,
                   MB_ICONWARNING | MB_TOPMOST);
            return TBatchEnd::Stopped;
        }

        FExitCode = 0;
        FScript.AddCommand(EncodingParams.Args_OnePass);

        TFileTimes times;
        bool timesRead = false;
        if (!Batch.SaveBatMode) {
            ToolOutput.clear();
            const QString params = EncodingParams.Params_OnePass;
            FWin.Progress.ClearStats();
            if (AppParams.KeepFileDates)
                timesRead = GetFileTimes(input, times);
            QStringList runArgs = EncodingParams.Args_OnePass;
            FFinalOut.clear();
            FReplacing = replacing;
            if (!Aborting()) {
                // The encoder writes a temporary file in the output's folder (a rename there is
                // atomic) that keeps the extension the encoder picks the format by; only the
                // complete result is published under the output's name, without replacing a
                // file another run wrote there meanwhile. An old file stays until the new one
                // is complete. The shown, logged and exported command keeps the output's name.
                if (!FTemp.Create(FOutFile, replacing,
                                  [this](const QString &n) { return FInputs.Holds(n); })) {
                    FailRow(row, input, CannotWriteText(FOutFile, FTemp.Error(), replacing));
                    continue;
                }
                if (const std::optional<bool> folds = FTemp.FoldsCase())
                    FSameFiles.Learn(QFileInfo(FOutFile).path(), *folds);
                FFinalOut = FOutFile;
                FOutFile = FTemp.FileName();
                for (QString &arg : runArgs)
                    if (arg == FFinalOut)
                        arg = FOutFile;
            }
            // The input's own framing, read before the encoder runs, tells whether it is whole.
            const TFraming inputFraming = ReadFraming(input);
            if (!Aborting()) {
                FOutBefore = StampOf(FOutFile);
                FEncoderRan = true;
                try {
                    FExitCode = FEnv.Run(EncodingParams.ffmpeg, runArgs, &ToolOutput);
                    NameOutputInLines(ToolOutput, FOutFile, FFinalOut);
                } catch (const EOSError &e) {
                    // Every row would meet the same: the batch ends, naming the tool and why.
                    FEncoderRan = false;
                    FWin.Progress.SetStatus(FStrError);
                    FWin.Progress.SetStatusColor(AppParams.ColorError);
                    FRows.SetStatus(row, FStrError);
                    Notify(ToolCannotStartText(EncodingParams.ffmpeg, e.Message()), MB_ICONERROR);
                    return TBatchEnd::Failed;
                }
            }
            // An encoder that ends well without having got past 0 s wrote no audio: the
            // file it leaves is a header no player opens.
            const bool ranWell = FEncoderRan && FExitCode == 0 && !Aborting();
            const bool noAudio = ranWell && !EncoderReportedProgress(ToolOutput);
            // A whole file or a chapter that converts only in part is broken.
            const bool wholeFile =
                !chapter && EncodingParams.StartOffsetMs <= 0 && EncodingParams.EndOffsetMs < 0;
            const TConvertedRange range{chapter, FRows.Row(row).ChapterStart / 1000.0,
                                        FRows.Row(row).ChapterEnd / 1000.0};
            const QString endedEarly = ranWell && (wholeFile || chapter)
                                           ? InputEndedEarlyText(ToolOutput, inputFraming, range)
                                           : QString();
            if (FExitCode != 0 || noAudio || !endedEarly.isEmpty()) {
                const QStringList rawOutput = ToolOutput;
                const QString reason = !endedEarly.isEmpty() ? endedEarly
                                       : noAudio             ? AppStrings.Main.NoAudioWritten
                                                             : QString();
                status = !reason.isEmpty()
                             ? FStrError
                             : FStrError + QStringLiteral(" (") + QString::number(FExitCode) + u')';
                ++Batch.ErrorCount;
                FilterFFmpegLog();
                const QString head =
                    !reason.isEmpty() ? reason
                                      : QStringLiteral("ExitCode: ") + QString::number(FExitCode);
                AddErrorLogEntry(
                    head + QStringLiteral("\r\n") + ToolOutput.join(QStringLiteral("\r\n")), input,
                    FFinalOut.isEmpty() ? FOutFile : FFinalOut, params, Batch.ErrorCount);
                ReportFailure(input, !reason.isEmpty() ? reason : EncoderEndText(FExitCode),
                              rawOutput);
                FLastRowFailed = true;
                // Only what the encoder wrote: a failure before it opened the output leaves
                // an older file of that name alone.
                if (EncoderWroteOutput())
                    ForceDeleteFile(FOutFile);
            } else if (ranWell && !FTemp.Written()) {
                // Removed while it was written (its folder too), or left empty: no success.
                FailRow(row, input, ConsoleText(AppStrings.Main.OutputMissing, {FFinalOut}));
                status = FStrError;
            } else if (const QString notWhole =
                           ranWell ? OutputNotWholeText(FOutFile, FFinalOut, ToolOutput)
                                   : QString();
                       !notWhole.isEmpty()) {
                // An encoder that ended well may still have left a cut file.
                FailRow(row, input, notWhole);
                status = FStrError;
            }
        }

        if (!Aborting())
            FWin.Progress.SetPosition(100);
        else
            status = FStrAborted;

        // An empty result of the encoder's goes; a 0-byte file of the user's stays.
        if (FEncoderRan && EncoderWroteOutput() && GetFileSize64(FOutFile) == 0)
            ForceDeleteFile(FOutFile);

        // Tags and dates only on what the encoder wrote: an abort before the run leaves an
        // older file of that name as it was.
        // The part of a row stopped before gets none: it is offered as the encoder left it.
        const bool wrote = FEncoderRan && EncoderWroteOutput();
        if (FExitCode == 0 && !FLastRowFailed && !Batch.SaveBatMode && wrote && !Aborting() &&
            (FSettings.OutputFormat == ofMP3 || FSettings.OutputFormat == ofExtract)) {
            // A disk that fills while the tags go in leaves a cut file: never published. A stop
            // ends the tags at once, and the file, changed only in part, goes.
            if (const int error =
                    ApplyOutputTags(input, FOutFile, row, FRows, TagPanelOf(FSettings),
                                    [this] { return Aborting(); })) {
                if (Aborting()) {
                    FLastRowFailed = true;
                    status = FStrAborted;
                    if (platform::StopSignalNumber() != 0)
                        ReportFailure(input, {}, {});
                } else {
                    FailRow(row, input, CannotWriteText(FFinalOut, error, FReplacing));
                    status = FStrError;
                }
            } else if (const QString notWhole = OutputNotWholeText(FOutFile, FFinalOut, ToolOutput,
                                                                   TOutputStage::Tagged);
                       !notWhole.isEmpty()) {
                FailRow(row, input, notWhole); // the tags must leave the file whole
                status = FStrError;
            }
        }

        if (AppParams.KeepFileDates && timesRead && !Batch.SaveBatMode && wrote)
            SetFileTimes(FOutFile, times);

        // Publishing may drop the encoder's part of a stopped row; whether it ended well is
        // kept for the stop's word on the row below.
        const bool endedWell = FEncoderRan && FExitCode == 0 && !FLastRowFailed;
        if (!FFinalOut.isEmpty())
            FinishTemporaryOutput(row, input, status);

        // A row published before a stop came is converted; a part left by the stop is not.
        const bool converted =
            !Batch.SaveBatMode && FEncoderRan && FExitCode == 0 && !FLastRowFailed && !FPartLeft;
        if (converted && status.isEmpty())
            status = AppStrings.Main.OK; // under its own name, told apart from an untried row
        FWin.Progress.SetStatus(status);
        FWin.Progress.SetStatusColor(Aborting() || FExitCode != 0 || FLastRowFailed
                                         ? AppParams.ColorError
                                         : AppParams.ColorOK);
        if (!Batch.SaveBatMode)
            FRows.SetStatus(row, status);

        if (Batch.SaveBatMode || (FExitCode == 0 && FEncoderRan && EncoderWroteOutput()))
            FBatchOutputs.Add(FOutFile);

        if (converted)
            ++FConverted;
        if (Aborting()) {
            // Its encoder ended well before the stop was seen and nothing was published: the
            // row is stopped all the same.
            if (endedWell && !converted && !FLastRowFailed && !Batch.SaveBatMode &&
                platform::StopSignalNumber() != 0)
                ReportFailure(input, {}, {});
            FWasAborted = true;
            break;
        }
    }

    FScript.End();
    if (Batch.SaveBatMode && !FScript.Save(Batch.BatFileName))
        Notify(FormatLangStr(AppStrings.Main.CannotSaveFile, Batch.BatFileName),
               MB_ICONERROR | MB_TOPMOST);
    FStopped = false;
    return FWasAborted ? TBatchEnd::Aborted : TBatchEnd::Completed;
}

void TBatch::FinalCleanup() noexcept
{
    if (FCleanedUp)
        return;
    FCleanedUp = true;
    try {
        if (!FFinalOut.isEmpty() && !FPartLeft)
            DropTemporaryOutput(); // the walk ended inside a row (an exception)
        FilterFFmpegLog();
        FScript.Clear();
        Batch.ConversionRunning = false;
        FWin.Host.EnableAll();
        FWin.Progress.SetAppTitle(AppTitleText());
        ShowProgressIdle(FWin.Progress); // "Close", however the batch ended
        EndBatchHangMemory();

        if (!Aborting() && FExitCode == 0 && !FLastRowFailed && !FStopped)
            FWin.Progress.SetStatus(AppStrings.Main.Done);

        // Only a file never published is offered for deletion: a stop right after a row was
        // published leaves that complete file alone.
        if (!FFinalOut.isEmpty())
            DropTemporaryOutput();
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

void TBatch::PostBatchActions()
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
        if (Batch.ConvertFileCount > 0 && !FWasAborted && Batch.ErrorCount == 0) {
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
