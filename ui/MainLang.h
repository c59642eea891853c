#pragma once
// The main window's language method and start-up language; the actions' caption fields are
// rows of the action table (MainActions.h). TFormMain::SetLang, InitLang and
// PrepareLangIniList are defined in MainLang.cpp.
#include "engine/AppStrings.h"
#include "ui/MainActions.h"

#include <span>

class QAction;

namespace kelvara
{

class TFormMain;

} // namespace kelvara
