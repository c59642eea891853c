#pragma once
// A flip panel's open height follows what its body needs: header, body, margins and border,
// again whenever the body's needs change (a language's texts, a style's fonts), open or closed.
#include <functional>

namespace kelvara
{

class TQZNxFlipPanel;

void FitFlipPanelHeight(TQZNxFlipPanel &Panel);
// Fits Panel now and after each change of its body's layout; Changed runs after each refit.
void KeepFlipPanelFitted(TQZNxFlipPanel &Panel, std::function<void()> Changed = {});

} // namespace kelvara
