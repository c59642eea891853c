#pragma once
// The name filters of the main window's file dialogs, built from the string table. Qt reads a
// filter as "text (p1 p2 ...)", so each is the table's text with its patterns in one group of
// blank-separated patterns; Linux names are case-sensitive, so each pattern comes in both cases.
#include <QFileDialog>
#include <QString>

namespace kelvara
{

struct TMainModuleStrings;

enum class TDialogFilter {
    OpenProfile,
    SaveProfile,
    OpenFileList,
    SaveFileList,
    SaveBAT, // the batch script, a shell script here
    Open,    // the media files to add
};

// The filter of one dialog. The open dialog lists the default input extensions, or with
// AcceptAllMediaFiles every media extension in table order.
QString DialogFilter(TDialogFilter Kind, const TMainModuleStrings &Strings,
                     bool AcceptAllMediaFiles = false);

// The options every dialog with such a filter takes: the user sees the table's text as it
// stands, without the pattern group behind it.
inline constexpr QFileDialog::Options DialogFilterOptions = QFileDialog::HideNameFilterDetails;

} // namespace kelvara
