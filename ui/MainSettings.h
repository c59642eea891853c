#pragma once
// The main window's settings as records: the controls read into the encoder settings and set
// back from them, the window's state for the settings INI, and the INI loaded at start-up and
// saved at the close. TFormMain::GetMainSettings, SetMainSettings, GetWindowState,
// SetWindowState, LoadSettingsFromIni and SaveSettingsToIni are defined in MainSettings.cpp.
#include "ui/Main.h"
