#pragma once
// The main window's secondary windows: made after the main window in the program's order,
// with the actions that show them bound; listed and closed together; and the window in front,
// which owns the message boxes. TFormMain::CreateSecondaryForms, FrontWindow, SecondaryForms,
// CloseAllSecondaryForms and actEditOutputDirListExecute are defined in MainSecondaryForms.cpp.
#include "ui/Main.h"
