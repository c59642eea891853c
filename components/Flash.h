#pragma once
// The colour flash of the combo box and the memo: the control's background alternates
// between FlashColor and OriginalColor FlashCount times, FlashInterval ms a step, counted by a
// TQzpTimer whose limit is twice the count.
#include "foundation/Colors.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

namespace kelvara
{

class TQzpTimer;

class TQzpFlashBase : public QObject
{
    Q_OBJECT

  public:
    explicit TQzpFlashBase(QObject *Owner = nullptr);
    ~TQzpFlashBase() override;

    TColor FlashColor() const { return FFlashColor; }
    void SetFlashColor(TColor Value) { FFlashColor = Value; }
    bool Flashing() const { return FFlashing; }
    // 1..255; the timer's limit becomes twice the count.
    std::int32_t FlashCount() const { return FFlashCount; }
    void SetFlashCount(std::int32_t Value);
    // Disabling ends a running flash at once.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TColor OriginalColor() const { return FOriginalColor; }
    void SetOriginalColor(TColor Value) { FOriginalColor = Value; }
    TColor CurrentColor() const { return FCurrentColor; }
    // 20..2000 ms.
    std::int32_t FlashInterval() const { return FFlashInterval; }
    void SetFlashInterval(std::int32_t Value);
    // The object releases itself (deleteLater) when a flash ends; owners hold it by QPointer.
    bool FreeOnFlashFinished() const { return FFreeOnFlashFinished; }
    void SetFreeOnFlashFinished(bool Value) { FFreeOnFlashFinished = Value; }

    std::function<void(TQzpFlashBase *Sender, TColor Color)> OnFlashColorChanged;
    std::function<void(TQzpFlashBase *Sender)> OnFlashFinished;

    // Starts a flash when enabled; a start during a flash restarts the count.
    void Flash();
    // The step counter (tests drive its ticks).
    TQzpTimer &Timer() { return *FTimer; }

  private:
    void HandleTimer();
    void HandleLimitReached();
    void FinishFlash();

    std::unique_ptr<TQzpTimer> FTimer;
    TColor FFlashColor = 0x7878FF;
    bool FFlashing = false;
    std::int32_t FFlashCount = 3;
    bool FEnabled = true;
    TColor FOriginalColor = clWindow, FCurrentColor = clWindow;
    std::int32_t FFlashInterval = 150;
    bool FFreeOnFlashFinished = true;
};

} // namespace kelvara
