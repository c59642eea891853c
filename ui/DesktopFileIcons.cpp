#include "ui/DesktopFileIcons.h"

#include "ui/Glyphs.h"

#include <QMimeDatabase>
#include <QPixmap>

namespace kelvara
{

QIcon TDesktopFileIconSource::IconOf(const QString &fName)
{
    static const QMimeDatabase mimes;
    const QMimeType mime = mimes.mimeTypeForFile(fName);
    for (const QString &name : {mime.iconName(), mime.genericIconName()}) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name))
            continue;
        // One picture at the grid's size, so every row of the type shows the same.
        const QPixmap pixmap = QIcon::fromTheme(name).pixmap(QSize(GridIconSize, GridIconSize));
        if (!pixmap.isNull())
            return QIcon(pixmap);
    }
    return ProgramGlyphIcon(TGlyphKind::FileGeneric);
}

} // namespace kelvara
