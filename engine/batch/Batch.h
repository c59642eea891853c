#pragma once
// The batch driver: Convert walks the grid's rows and, for every checked row, analyses the
// input, works out the output's name, runs the encoder, logs failures, writes the tags and
// keeps the file dates; afterwards it shows the error window, closes the program or powers
// the computer off. With Batch.SaveBatMode the same walk writes a shell script instead of
// running the encoder. The windows are reached through the small interfaces below, so the
// whole batch runs without them.
#include "engine/batch/BatchInputs.h"
#include "engine/batch/BatchRow.h"
#include "engine/tools/CommandLines.h"
#include "engine/FileRows.h"
#include "engine/batch/OutputPublish.h"
#include "engine/tools/Progress.h"
#include "engine/Settings.h"
#include "engine/Types.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// --- The batch script ------------------------------------------------------------------------
// A POSIX shell script of the batch's encoder commands, UTF-8 without a mark, LF line ends:
//   #!/bin/sh
//   # UTF-8 encoding
//
//   ffmpeg='/usr/bin/ffmpeg'
//   # //////// file 1 ////…(93 slashes)
//   "$ffmpeg" -y -i '/media/a b.webm' -vn … '/out/a b.mp3'
//
//   printf 'Press Enter to continue...'; read -r _

// An argument as the shell must see it: as it is when it holds only ASCII letters, digits
// and _ . / : = , + -, else in single quotes with every ' written as '\''. Empty gives ''.
QString ShellQuote(const QString &arg);
// Always in single quotes (the encoder's path in the script's assignment).
QString ShellSingleQuote(const QString &text);

class TBatchScript
{
  public:
    // The head: "#!/bin/sh", "# UTF-8 encoding" and an empty line.
    void Begin();
    // ffmpeg='<path>'
    void AddEncoder(const QString &ffmpegPath);
    // "# //////// file k " and 93 slashes.
    void AddFileHeader(int k);
    // "$ffmpeg" and the arguments, each quoted as the shell needs.
    void AddCommand(const QStringList &args);
    // An empty line and the line that waits for Enter.
    void End();
    void Clear() { FLines.clear(); }

    const QStringList &Lines() const { return FLines; }
    // The file's bytes: UTF-8, every line ended by LF.
    QByteArray Bytes() const;
    // Writes the script atomically with mode 0755; false when it could not be written.
    bool Save(const QString &fileName) const;

  private:
    QStringList FLines;
};

// --- The windows the batch speaks to ------------------------------------------------------

// The error window: its caption, and showing it after a batch with failures.
class IBatchErrorWindow
{
  public:
    virtual ~IBatchErrorWindow() = default;
    virtual void SetErrorCaption(const QString &caption) = 0;
    virtual void ShowErrors() = 0;
    virtual void ShowErrorsModal() = 0;
};

// The main window as the batch needs it.
class IBatchHost
{
  public:
    virtual ~IBatchHost() = default;
    // Toolbar, grid, panels and actions off for the batch, and on again afterwards.
    virtual void DisableAll() = 0;
    virtual void EnableAll() = 0;
    // Stops a running player.
    virtual void ClosePreview() = 0;
    // Closes the main window; during a batch the program then ends when the batch is over.
    virtual void CloseMainWindow() = 0;
    virtual void HideMainWindow() = 0;
    virtual bool MainWindowMinimized() const = 0;
    virtual void RestoreMainWindow() = 0;
    virtual void MinimizeMainWindow() = 0;
    // Whether a window shown now reaches a screen anybody looks at (not so on a platform that
    // draws into memory): a run that closes by itself must never wait on one that does not.
    virtual bool WindowsSeen() const { return true; }
};

// Message boxes: text, caption and the MB_ flags of foundation/Dialogs.h; the result is the
// ID of the button pressed.
class IBatchMessages
{
  public:
    virtual ~IBatchMessages() = default;
    virtual int MessageBox(const QString &text, const QString &caption, unsigned flags) = 0;
};

// The windows of one batch; all must outlive it. Pump nullptr: QCoreApplication's events.
struct TBatchWindows {
    IBatchHost &Host;
    IProgressView &Progress;
    IBatchErrorWindow &Errors;
    IBatchMessages &Messages;
    IEventPump *Pump = nullptr;
};

// The batch's calls outside the windows; each empty one is the real thing.
struct TBatchEnv {
    // GetFFmpegExe(AppParams).
    std::function<QString()> FFmpegExe;
    // AnalyzeWithFFmpeg.
    std::function<void(const QString &file, const QString &ffmpeg, TVideoFileInfo &info)> Analyze;
    // RunCaptured with the encoder.
    std::function<std::uint32_t(const QString &exe, const QStringList &args, QStringList *lines)>
        Run;
    // The two fixed waits of every row: the thread sleeps.
    std::function<void(int ms)> Wait;
    // The desktop, music and documents folders (GetSpecialFolderPath).
    std::function<QString(int folderId)> SpecialFolder;
    // Called right after a row's output was published under its name; empty: nothing.
    std::function<void(const QString &output)> Published;
};

// How a batch ended.
enum class TBatchEnd {
    NoRows,    // no checked row: only the clean-up ran
    Completed, // every checked row was walked
    Aborted,   // an abort ended the walk after its row
    Stopped,   // a message ended it (encoder missing, bad setting, output folder)
    Failed,    // an exception (a tool that cannot be started) ended it
};

// Whether row's time range (the settings' start and end, or the chapter's) leaves nothing to
// convert: it has no length, or it starts at or after the file's known duration. Checked
// before the encoder runs, which would otherwise write an output without audio and exit 0.
bool TimeRangeOutsideFile(const TEncodingParams &ep, const TMainSettings &settings,
                          const IFileRows &rows, std::int32_t row, const TVideoFileInfo &info);

// Whether a run's captured output holds a progress time past 0 s.
bool EncoderReportedProgress(const QStringList &output);
// The furthest progress time in a run's captured output, in seconds; 0 when there is none.
double EncoderProgressSeconds(const QStringList &output);

// The output name of a chapter: head (the folder and the input's name without its extension,
// with " - ") + title + ext, cut to the file system's 255 bytes on a character boundary. The
// title loses its end first, never its leading number; the input's name goes only after it.
QString FitChapterFileName(const QString &head, const QString &title, const QString &ext);

// One run of Convert over the grid's rows with the main window's settings. It reads and sets
// the globals of a batch: Batch, AppParams (KeepFileDates, the tools, RunParams),
// EncodingParams, CurrentFileInfo, ToolOutput, and the error log.
class TBatch
{
  public:
    TBatch(IFileRows &rows, const TMainSettings &settings, const TBatchWindows &windows,
           TBatchEnv env = {});

    // Convert (and, with Batch.SaveBatMode, the script export to Batch.BatFileName): the start,
    // the walk, the final clean-up (however the batch ends) and, after a walk that ended
    // normally or by an abort, the post-batch actions.
    TBatchEnd actConvertExecute();

    // The output file of row xRow for the extension Ext (with its dot). Sets sStatus when the
    // file exists already, sErr to "skip" for a row to skip, or to a message when the batch
    // must stop. Empty when no name is free.
    QString GetOutputFileName(std::int32_t xRow, const QString &Ext, bool bChapter,
                              QString &sStatus, QString &sErr);

  private:
    // What the walk tells the final clean-up: how it ended, and whether its last row failed.
    struct TWalkEnd {
        TBatchEnd End = TBatchEnd::Failed;
        bool LastRowFailed = false;
    };
    void Walk(TWalkEnd &walk);
    void FinalCleanup(const TWalkEnd &walk) noexcept;
    void PostBatchActions(TBatchEnd end);
    // A warning or error box captioned "Kelvara"; in an unattended run it is logged instead,
    // since nobody is there to click it.
    void Notify(const QString &text, unsigned flags);
    int Ask(const QString &text, unsigned flags, int unattendedAnswer);
    // An automatic run at silence level 2, or one that closes by itself where no window is
    // seen.
    bool Unattended() const;
    // In an automatic run, whatever the silence level: the row's input and reason, and the
    // encoder's last message lines of output, on standard error.
    void ReportFailure(const QString &input, const QString &reason,
                       const QStringList &output) const;
    // A stopping signal (SIGINT, SIGTERM, SIGHUP) counts as a hard abort.
    bool Aborting() const;
    // The output name of GetOutputFileName, what the name's rules found, and base the name
    // before a number was added.
    QString OutputName(std::int32_t xRow, const QString &Ext, bool bChapter, TNameFound &found,
                       QString &sErr, QString &base);
    // The policy for an output name that exists: the command line's, else the settings'.
    TOverwriteParams OutputPolicy() const;
    void Report(const QString &text) const; // standard error, in an automatic run

    // --- One row (engine/batch/BatchRow.cpp): its steps in their order, each on the row's facts; a
    // step that ends the row gives its outcome, and the steps after the encoder's still clean up.
    TRowOutcome ConvertRow(TRow &r, TCmdLineEnv &cmdEnv);
    void Analyse(TRow &r);
    std::optional<TRowOutcome> CheckAnalysis(TRow &r);
    std::optional<TRowOutcome> NameOutput(TRow &r);
    std::optional<TRowOutcome> MakeOutputFolder(TRow &r);
    std::optional<TRowOutcome> BuildCommandLine(TRow &r, TCmdLineEnv &cmdEnv);
    std::optional<TRowOutcome> CreateTemporaryFile(TRow &r);
    // The output's name goes to a free one where its folder was found to hold an input or an
    // output of the batch under another path, and the policy would replace that file.
    void AvoidFoundFiles(TRow &r);
    // The batch's end when the encoder cannot be started; a failure when the input does not
    // answer.
    std::optional<TRowOutcome> Encode(TRow &r);
    // Whether what the encoder did is a conversion: its exit code, its progress, the input's
    // end, and what it left in its file.
    std::optional<TRowOutcome> Judge(TRow &r);
    // What the encoder's lines and the row's range say of the run, read once it ended.
    struct TEncoderRun;
    TEncoderRun ReadEncoderRun(TRow &r) const;
    // The encoder failed by its own account (an exit code, a signal, no audio, an early end).
    std::optional<TRowFailure> EncoderFailure(const TRow &r, const TEncoderRun &run) const;
    // The encoder ended well but its file is missing or not whole.
    std::optional<TRowOutcome> OutputFailure(const TRow &r, const TEncoderRun &run) const;
    // What the encoder left in its file.
    void CheckOutput(TRow &r);
    std::optional<TRowOutcome> WriteTags(TRow &r);
    void KeepDates(TRow &r);
    // failed: the row failed before publishing.
    std::optional<TRowOutcome> Publish(TRow &r, bool failed);
    TRowOutcome Finish(const TRow &r, std::optional<TRowOutcome> end);
    // Whether this batch's encoder has written the row's file.
    static bool EncoderWroteOutput(const TRow &r);
    // The status of a row whose output's name went as found.
    static QString NameStatus(TNameFound found);
    // The row status, the console line and the error log of an outcome.
    void WordOutcome(const TRow &r, const TRowOutcome &o);
    QString StatusOf(const TRow &r, const TRowOutcome &o) const;

    IFileRows &FRows;
    const TMainSettings &FSettings;
    TBatchWindows FWin;
    TBatchEnv FEnv;
    TQtEventPump FDefaultPump;

    // What spans the rows of one batch.
    TBatchScript FScript;
    bool FCleanedUp = true;
    // The temporary file of the row being converted (it remembers the folders swept in this
    // batch), held after the walk only for a part a stop left.
    TTemporaryOutput FTemp;
    // The part a stopped row left in FTemp: the output it was for, and that name's base.
    struct TLeftPart {
        QString Output;
        QString Base;
    };
    std::optional<TLeftPart> FLeftPart;
    // The final clean-up's end of the part a stop left: deleted, or kept under a free name.
    void OfferLeftPart(const TLeftPart &part);
    // Which paths are one file (links, bind mounts, mirrors, folders that fold case).
    TSameFiles FSameFiles;
    // The inputs of the checked rows, and those refused when named: never replaced by an
    // output, nor swept.
    TBatchInputs FInputs{FSameFiles};
    // Every output this batch has written (or put into the script).
    TBatchFiles FBatchOutputs{FSameFiles};
    int FConverted = 0; // rows converted in this walk, for the report of a stopped run
    QString FStrError, FStrAborted;
};

} // namespace kelvara
