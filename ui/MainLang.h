#pragma once
// The main window's language method and start-up language: the rows that say which text of
// the string table each action takes. TFormMain::SetLang, InitLang and PrepareLangIniList are
// defined beside them (MainLang.cpp).
#include "engine/AppStrings.h"

#include <span>

class QAction;

namespace kelvara
{

class TFormMain;

// One action of the main window: its design name (also its objectName), the field that gives
// its caption and hint (null: another method words it), and the field that gives the caption
// of the toolbar button bound to it (null: the caption).
struct TMainActionRow {
    const char *Name;
    QAction *(*Action)(const TFormMain &); // null while the window has no such action
    QString TMainModuleStrings::*Caption;
    QString TMainModuleStrings::*ButtonCaption;
};
std::span<const TMainActionRow> MainActionRows();

// Gives every action of the window that exists its design name as objectName.
void NameMainActions(const TFormMain &Form);

} // namespace kelvara
