#pragma once
// The progress of a conversion: the parser of the encoder's progress lines in ToolOutput, the
// texts they give the progress window, the application title and the main window's caption,
// the two-stage abort (the quit key, then force after one second), the encoder's log filter
// and the termination of the encoder's processes. No widgets here: the window implements
// IProgressView, and the batch driver talks to the window through it as well.
#include "engine/AppStrings.h"
#include "engine/AppTitle.h"
#include "engine/Types.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// --- The window's side --------------------------------------------------------------------

// What the batch driver and the line handler change on the progress window.
class IProgressView
{
  public:
    virtual ~IProgressView() = default;

    virtual void SetInputFile(const QString &text) = 0;
    virtual void SetOutputFile(const QString &text) = 0;
    // Shown (repainted) at once: it may be set while a tool blocks the event loop.
    virtual void SetStatus(const QString &text) = 0;
    virtual void SetStatusColor(TColor color) = 0; // $00BBGGRR
    virtual void SetPosition(int percent) = 0;     // the bar, 0..100
    virtual void SetTime(const QString &text) = 0;
    virtual void SetSize(const QString &text) = 0;
    virtual void SetBitrate(const QString &text) = 0;
    virtual void SetSpeed(const QString &text) = 0;
    // Empties the time, size, bit-rate and speed labels.
    virtual void ClearStats() = 0;
    virtual void SetCaption(const QString &text) = 0;     // the progress window's own caption
    virtual void SetAppTitle(const QString &text) = 0;    // the application's title
    virtual void SetMainCaption(const QString &text) = 0; // the main window's caption
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
    virtual bool ViewVisible() const = 0;
    // The Abort action's (and its button's) text: "Abort" during a batch, "Close" otherwise.
    virtual void SetAbortText(const QString &text) = 0;
    virtual bool CloseAfterConversion() const = 0;
};

// The progress window while no batch runs: its own caption ("Conversion") and its button's text
// ("Close", the button then closes the window). Worded here alone: for the window's start and
// its language step, and at every end of a batch, however it ended.
void ShowProgressIdle(IProgressView &view);

// Lets pending events run; tests count the calls.
class IEventPump
{
  public:
    virtual ~IEventPump() = default;
    virtual void ProcessEvents() = 0;
};

// QCoreApplication::processEvents().
class TQtEventPump : public IEventPump
{
  public:
    void ProcessEvents() override;
};

// --- Parsing ------------------------------------------------------------------------------

// The values of the newest progress line. A value whose key the line lacks stays unset.
struct TProgressInfo {
    std::optional<QString> TimeText;    // "00:00:30.00"
    std::optional<QString> SizeText;    // "1.00 MB" (or as the encoder printed it)
    std::optional<QString> BitrateText; // "279.6 kbits/s"
    std::optional<QString> SpeedText;   // "12.3x"
    std::int64_t TimeSec = 0;           // the position, whole seconds; 0 when unreadable
    double Seconds = 0;                 // the position; 0 when unreadable or below 0
    std::int64_t SizeKiB = -1;          // the output's size so far in kB; -1 when unreadable
    int Percent = 0;                    // 0..100; 0 = no percentage
};

// A line of the encoder's own progress report: it begins the line and is made of key=value
// items only, "size=" and "time=" among them ("size=  79kB time=00:00:05.02 bitrate=..."). A
// tag, chapter title or file name that holds both keys is printed indented or after other
// words, so it never is one.
bool IsProgressLine(const QString &line);

// Scans lines from the last towards the first: nullopt when a line beginning with "Multiple
// frames in a packet from stream" comes first, or no progress line comes after the output's
// header ("Output #0, ..."); else the parse of the newest progress line against the current
// file's length in seconds.
std::optional<TProgressInfo> ParseProgressOutput(const QStringList &lines,
                                                 std::int64_t durationSec);
// One progress line, without the scan. The one reading of the encoder's "time=": the window
// and the early-end check take the position from here.
TProgressInfo ParseProgressLine(const QString &line, std::int64_t durationSec = 0);

// What a parsed line shows beside the labels (only when Percent > 0).
struct TProgressTexts {
    QString Status;                     // "Converting file: 3 / 10  ::::  Complete: 45 %"
    QString Caption;                    // "Progress: 45% (3 / 10)"
    QString AppTitle;                   // during a batch "(3/10) 45 % - Kelvara"
    std::optional<QString> MainCaption; // set only during a batch: the same text
};
TProgressTexts ProgressTexts(int percent, std::int32_t fileNo, std::int32_t fileCount,
                             bool conversionRunning, const TProgressModuleStrings &strings);

// The time label's text: time + " / " + the length as hh:mm:ss.
QString ProgressTimeText(const QString &timeText, std::int64_t durationSec);

// A new file's start: the bar at 0 %, no figures of the file before, and the titles naming
// this file's number at 0 % until its first progress line.
void ShowFileStart(IProgressView &view, const TBatchState &batch,
                   const TProgressModuleStrings &strings);

// Puts a parse on the view: the bar and the texts when Percent > 0, the labels of the values
// found always. The batch figures come from batch.
void ApplyProgress(IProgressView &view, const TProgressInfo &info, const TBatchState &batch,
                   const TProgressModuleStrings &strings);

// --- The encoder's log and processes ------------------------------------------------------

// Deletes the blank lines and the known noise of the encoder from lines (in place, the rest
// keeps its order); the global form filters ToolOutput.
void FilterFFmpegLog(QStringList &lines);
void FilterFFmpegLog();

// Kills (SIGKILL, which the runner reports as exit code 1) every child of this program whose
// executable is AppPath (a name without a folder is taken from the current folder). True when
// at least one was killed.
bool TerminateApp(const QString &AppPath);

// --- The line handler and the abort -------------------------------------------------------

// conev and the two-stage abort, without a window. The globals it reads and sets: Batch,
// ToolOutput, AppParams (the encoder's path), AppStrings.
class TProgressHandler : public QObject
{
    Q_OBJECT
  public:
    static constexpr int AbortEscalationMs = 1000;
    static constexpr int ForceAbortWaitMs = 500;

    // view may be nullptr (no window: lines are only parsed); pump nullptr = TQtEventPump.
    explicit TProgressHandler(IProgressView *view, IEventPump *pump = nullptr,
                              QObject *parent = nullptr);

    // The console runner's line handler: events first, then the hard abort's force, then the
    // newest progress line onto the view.
    void conev(std::uint32_t pID, const QString &OutputLine);
    // The Abort action: during a batch the quit key once and the escalation timer; without a
    // batch the window hides; nothing while an abort is pending.
    void actAbortExecute();
    // The escalation: ForceAbort, and the timer stops.
    void tmAbortTimer();

    QTimer tmAbort; // 1000 ms, disabled at start

    // Replaceable for tests: how the hard abort waits and ends the encoder.
    std::function<void(int ms)> Wait;
    std::function<bool(const QString &appPath)> Terminate;

  private:
    IProgressView *FView;
    IEventPump *FPump;
    TQtEventPump FDefaultPump;
};

} // namespace kelvara
