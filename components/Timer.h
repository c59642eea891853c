#pragma once
// A repeating timer that counts its ticks and, with a limit, stops itself after the last
// allowed tick and says so.
//
// Usage (a debounce: one tick 400 ms after the last restart):
//   auto *timer = new TQzpTimer(this);
//   timer->SetEnabled(false);
//   timer->SetInterval(400);
//   timer->SetRepeatCountLimit(1);
//   timer->OnTimer = [this](QObject *) { Refresh(); };
//   ... timer->Restart();   // on every event
// Timer() is the tick; tests call it directly to drive the counting rules without a clock.
#include "components/Common.h"

#include <QObject>
#include <QTimer>

namespace kelvara
{

class TQzpTimer : public QObject
{
    Q_OBJECT
  public:
    // Enabled at 1000 ms, no limit, the counter at 0, clearing on start.
    explicit TQzpTimer(QObject *Owner = nullptr);
    ~TQzpTimer() override;

    quint32 Counter() const { return FCounter; }
    void SetCounter(quint32 Value) { FCounter = Value; }
    // Ticks after which the timer stops; 0: no limit.
    quint32 RepeatCountLimit() const { return FRepeatCountLimit; }
    void SetRepeatCountLimit(quint32 Value) { FRepeatCountLimit = Value; }
    bool ClearCounterOnStart() const { return FClearCounterOnStart; }
    void SetClearCounterOnStart(bool Value) { FClearCounterOnStart = Value; }
    TQzpTagExt &TagExt() { return FTagExt; }

    bool Enabled() const { return FEnabled; }
    // Enabling keeps the counter (Start clears it); an interval of 0 never ticks.
    void SetEnabled(bool Value);
    int Interval() const { return FInterval; }
    // A new interval restarts the countdown of an enabled timer.
    void SetInterval(int Milliseconds);
    // Milliseconds to the next tick; 0 when overdue, -1 when it is not counting down.
    int RemainingTime() const { return FTimer.remainingTime(); }

    // Clears the counter (with ClearCounterOnStart), then enables.
    void Start();
    // Disables; the counter stays.
    void Stop();
    // Stop, then Start: the countdown begins anew.
    void Restart();

    // The tick: counts and fires OnTimer while below the limit; at the limit it stops and
    // fires OnRepeatCountLimitReached, in the same tick as the last OnTimer.
    void Timer();

    TNotifyEvent OnTimer;
    TNotifyEvent OnRepeatCountLimitReached;

  private:
    void UpdateTimer();

    QTimer FTimer;
    bool FEnabled = true;
    int FInterval = 1000;
    quint32 FCounter = 0;
    quint32 FRepeatCountLimit = 0;
    bool FClearCounterOnStart = true;
    TQzpTagExt FTagExt;
};

} // namespace kelvara
