#pragma once
// What the pack asks of the platform's style engine, behind one replaceable object.
//
// Usage:
//   if (StyleServices().IsStyled() && (StyleElements() & seClient))
//       if (auto c = StyleServices().StyleColor(scPanel)) fill = *c;
//   // tests: auto old = SetStyleServices(std::make_unique<MyFake>()); ...
//   //        SetStyleServices(std::move(old));   // or nullptr for the default
#include "foundation/Colors.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelvara
{

// The parts of a pack control that follow the active style (a bit set).
enum TStyleElement : unsigned { seFont = 1, seClient = 2, seBorder = 4 };
using TStyleElements = unsigned;
inline constexpr TStyleElements DefaultStyleElements = seFont | seClient | seBorder;

// Colours a style may give; append new elements at the end.
enum TStyleColor {
    scPanel, // the panel background fill
    // The push button's text, one per element state; by default the palette's ButtonText.
    scButtonTextNormal,
    scButtonTextHot,
    scButtonTextPressed,
    scButtonTextDefaulted,
    scButtonTextDisabled,
};

class IStyleServices
{
  public:
    virtual ~IStyleServices() = default;
    virtual QString ActiveStyleName() const = 0;
    // A style other than the system look is active.
    virtual bool IsStyled() const = 0;
    // The style's colour for Element, when it has one.
    virtual std::optional<TColor> StyleColor(TStyleColor Element) const = 0;
};

// The system look: "Windows", not styled, no colours but the push-button text (ButtonText).
class TDefaultStyleServices : public IStyleServices
{
  public:
    QString ActiveStyleName() const override;
    bool IsStyled() const override;
    std::optional<TColor> StyleColor(TStyleColor Element) const override;
};

// The installed object (process-wide, GUI thread).
IStyleServices &StyleServices();
// Installs Services (null: the default) and returns the one installed before (null when that
// was the default).
std::unique_ptr<IStyleServices> SetStyleServices(std::unique_ptr<IStyleServices> Services);

} // namespace kelvara
