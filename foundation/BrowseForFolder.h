#pragma once
// The folder picker.

#include <QString>

class QWidget;

namespace kelvara
{

// The chosen folder's path, or an empty text when the user cancels. InitialFolder, when not
// empty, is the folder the dialog opens at; otherwise it opens at its default place.
QString BrowseForFolder(const QString &Title, const QString &InitialFolder, QWidget *OwnerHandle);

} // namespace kelvara
