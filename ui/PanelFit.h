#pragma once
// A flip panel's open height follows what its body needs: header, body, margins and border,
// again whenever the body's needs change (a language's texts, a style's fonts), open or closed.
#include <functional>

class QWidget;

namespace kelvara
{

class TQZNxFlipPanel;

void FitFlipPanelHeight(TQZNxFlipPanel &Panel);
// Fits Panel now and after each change of its body's layout; Changed runs after each refit.
void KeepFlipPanelFitted(TQZNxFlipPanel &Panel, std::function<void()> Changed = {});
// Panel shares the column Area with Above, which keeps its smallest height: where the column
// is too low for the open panel, the panel takes the rest and its scrolled body scrolls down;
// as the column grows the panel grows back to its full height, with room for the body's bar
// where the column is too narrow for it.
void KeepFlipPanelWithin(TQZNxFlipPanel &Panel, QWidget &Area, const QWidget &Above);

} // namespace kelvara
