/*
 * Drives the flash from the timer's callbacks. Flash restarts the timer, and each tick picks
 * FlashColor or OriginalColor from the tick counter and reports it through OnFlashColorChanged.
 * Reaching the repeat limit, or disabling, ends the flash through FinishFlash, which stops the
 * timer, fires OnFlashFinished and may schedule the object's deletion.
 */
#include "components/Flash.h"

#include "components/Timer.h"

#include <algorithm>

namespace kelvara
{

TQzpFlashBase::TQzpFlashBase(QObject *Owner) : QObject(Owner), FTimer(std::make_unique<TQzpTimer>())
{
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](QObject *) { HandleTimer(); };
    FTimer->OnRepeatCountLimitReached = [this](QObject *) { HandleLimitReached(); };
    // These calls come after the handlers are set, so the timer receives its limit (6) and its
    // interval from the defaults; the field initialisers alone never reach the timer.
    SetFlashCount(3);
    SetFlashInterval(150);
}

TQzpFlashBase::~TQzpFlashBase()
{
    FTimer->Stop();
}

void TQzpFlashBase::SetFlashCount(std::int32_t Value)
{
    FFlashCount = std::clamp(Value, 1, 255);
    FTimer->SetRepeatCountLimit(quint32(2 * FFlashCount));
}

void TQzpFlashBase::SetFlashInterval(std::int32_t Value)
{
    FFlashInterval = std::clamp(Value, 20, 2000);
    FTimer->SetInterval(FFlashInterval);
}

void TQzpFlashBase::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    if (FFlashing)
        FinishFlash();
}

void TQzpFlashBase::Flash()
{
    if (!FEnabled)
        return;
    FFlashing = true;
    FTimer->Start(); // clears the counter
}

void TQzpFlashBase::HandleTimer()
{
    if (!FEnabled)
        return;
    // An odd counter shows FlashColor and an even one OriginalColor.
    FCurrentColor = FTimer->Counter() % 2 == 1 ? FFlashColor : FOriginalColor;
    if (OnFlashColorChanged)
        OnFlashColorChanged(this, FCurrentColor);
}

void TQzpFlashBase::HandleLimitReached()
{
    FinishFlash();
}

void TQzpFlashBase::FinishFlash()
{
    FFlashing = false;
    if (FTimer->Enabled())
        FTimer->Stop();
    if (OnFlashFinished)
        OnFlashFinished(this);
    // This runs inside the timer's own tick: freeing now would pull the timer from under it.
    if (FFreeOnFlashFinished)
        deleteLater();
}

} // namespace kelvara
