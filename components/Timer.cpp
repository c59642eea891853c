#include "components/Timer.h"

namespace kelvara
{

TQzpTimer::TQzpTimer(QObject *Owner) : QObject(Owner)
{
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &TQzpTimer::Timer);
    UpdateTimer();
}

TQzpTimer::~TQzpTimer()
{
    FEnabled = false;
    FTimer.stop();
}

void TQzpTimer::UpdateTimer()
{
    FTimer.stop();
    // A 0 ms Qt timer fires on every pass of the event loop; the platform's never fires.
    if (FEnabled && FInterval > 0)
        FTimer.start(FInterval);
}

void TQzpTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TQzpTimer::SetInterval(int Milliseconds)
{
    if (Milliseconds == FInterval)
        return;
    FInterval = Milliseconds;
    UpdateTimer();
}

void TQzpTimer::Start()
{
    if (FClearCounterOnStart)
        FCounter = 0;
    SetEnabled(true);
}

void TQzpTimer::Stop()
{
    SetEnabled(false);
}

void TQzpTimer::Restart()
{
    Stop();
    Start();
}

void TQzpTimer::Timer()
{
    if (FRepeatCountLimit == 0 || FCounter < FRepeatCountLimit) {
        ++FCounter;
        if (OnTimer)
            OnTimer(this);
        // The handler may have changed the limit.
        if (FRepeatCountLimit == 0 || FCounter < FRepeatCountLimit)
            return;
    }
    Stop();
    if (OnRepeatCountLimitReached)
        OnRepeatCountLimitReached(this);
}

} // namespace kelvara
