#pragma once
// The main window's controls, made and laid out: the toolbar, the grid in its panel, the four
// panels of the settings column and the Metadata panel below the grid, with the splitter and
// the timers. TFormMain::BuildWindow, the Build*Panel steps, NewBoundLabel, BoundLabel and
// FitTagLabelRoom are defined in MainBuild.cpp; the constructor runs BuildWindow first.
#include "ui/Main.h"
