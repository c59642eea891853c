/*
 * Implements the image list that rows index into and the per-extension icon cache that fills it.
 * TImageList only appends, so an index once returned stays valid for as long as the list lives.
 * TFileIcons keys its cache by the trimmed, upper-cased extension.
 */
#include "ui/FileIcons.h"

#include "foundation/Strings.h"

namespace kelvara
{

TFileIcons *FileIcons = nullptr;

int TImageList::Add(const QIcon &icon)
{
    if (icon.isNull())
        return -1;
    FIcons.append(icon);
    return int(FIcons.size()) - 1;
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= FIcons.size())
        return QIcon();
    return FIcons[index];
}

TFileIcons::TFileIcons(TImageList &imageList, std::unique_ptr<IFileIconSource> source)
    : FImageList(imageList), FSource(std::move(source))
{
}

int TFileIcons::GetFileIconIndex(const QString &fName)
{
    const QString key = UpperTrim(GetFileExtension(fName, false));
    const auto found = FIconList.constFind(key);
    if (found != FIconList.constEnd())
        return found.value();
    // The -1 placeholder is stored before the source is asked, so an extension whose icon comes
    // back null is never asked again.
    FIconList.insert(key, -1);
    if (!FSource)
        return -1;
    const int index = FImageList.Add(FSource->IconOf(fName));
    if (index >= 0)
        FIconList.insert(key, index);
    return index;
}

int TFileIcons::AddIcon(const QString &Ext, const QIcon &Icon)
{
    if (Icon.isNull())
        return -1;
    QString key = UpperTrim(Ext);
    // "chapter" and ".CHAPTER" end up as the same key.
    if (!key.startsWith(u'.'))
        key.prepend(u'.');
    const auto found = FIconList.constFind(key);
    if (found != FIconList.constEnd())
        return found.value();
    const int index = FImageList.Add(Icon);
    FIconList.insert(key, index);
    return index;
}

} // namespace kelvara
