#pragma once
// The main window's part of the visual styles: its designed colours as the WINDOWS palette,
// the toolbar skins, the start-up style steps and the recolouring after every style change.
// The TFormMain methods are defined in MainStyles.cpp:
//   ApplyStyle(Name)     the one way to switch styles at run time (the options window uses it)
//   SetAllStyleColors()  SetStyleColors of every window that exists, in the program's order
//   SetStyleColors(Name) the main window's own recolouring
//   PrepareSkins()       the ten built-in toolbar skins, "main" selected
#include "ui/VisualStyles.h"

namespace kelvara
{

class TQZAdvSplitter;
class TQZNxFlipPanel;
class TQZNxTrackBar6;

// The designed colours of the main window's parts into the WINDOWS entries they own: the grid
// (0-9, 12-22), the template flip panel (23-26, 29-32), the splitter (36-38) and the volume
// track bar (53-61). Applying the palette then brings the design back.
void FillMainWindowsColors(TStyleColors &C, TQZNxFlipPanel &Template,
                           const TQZAdvSplitter &Splitter, const TQZNxTrackBar6 &Volume);

} // namespace kelvara
