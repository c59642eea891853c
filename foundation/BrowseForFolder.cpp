#include "foundation/BrowseForFolder.h"

#include <QFileDialog>

namespace kelvara
{

QString BrowseForFolder(const QString &Title, const QString &InitialFolder, QWidget *OwnerHandle)
{
    const QString chosen = QFileDialog::getExistingDirectory(OwnerHandle, Title, InitialFolder,
                                                             QFileDialog::ShowDirsOnly);
    return chosen; // empty on cancel; the dialog offers local folders only
}

} // namespace kelvara
