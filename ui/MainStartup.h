#pragma once
// The main window's start-up steps that fill its controls: the settings INI check, the
// designed entries and defaults of every list and field, and the output-folder history read
// from and written back to its list file. TFormMain::CheckIniFile, PrepareControls,
// SetDefaultParams, LoadListFiles, SaveListFiles and LoadComboList are defined in
// MainStartup.cpp.
#include "ui/Main.h"
