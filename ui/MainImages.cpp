/*
 * Keeps the main images, their faded dark copies and the two navigation icon sets, plus a list of
 * actions bound to a list kind and an index rather than to an image. ApplyIcon resolves each
 * binding against whichever set FDark selects, so switching style or rebuilding the dark list
 * re-sets every bound icon. PrepareImageList_Dark must run after the light images are added,
 * because it builds the dark list from them. Bindings hold a QPointer, so a destroyed action turns
 * null and is skipped.
 */
#include "ui/MainImages.h"

#include "components/PngSupport.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace kelvara
{

int TMainImageLists::AddMain(const QImage &Light)
{
    FMainLight.append(ToGlyphImage(Light));
    // The new last index: the first image added gives 0.
    return static_cast<int>(FMainLight.size()) - 1;
}

int TMainImageLists::AddNav(const QImage &DarkIcon, const QImage &LightIcon)
{
    FNavDarkIcons.append(ToGlyphImage(DarkIcon));
    FNavLightIcons.append(ToGlyphImage(LightIcon));
    // Both sets grow together, so one index serves either.
    return static_cast<int>(FNavDarkIcons.size()) - 1;
}

void TMainImageLists::PrepareImageList_Dark()
{
    FMainDark.clear();
    for (const QImage &light : FMainLight) {
        // A deep copy, so fading leaves the light list's image untouched.
        QImage copy = light.copy();
        PngBlend(copy, 190);
        FMainDark.append(copy);
    }
    // Actions bound to the main list pick up the rebuilt dark images.
    for (const TBinding &b : FBindings)
        ApplyIcon(b);
}

QImage TMainImageLists::Image(TImageListKind Kind, int Index) const
{
    // The navigation sets are crossed: dark style uses the light icons.
    const QVector<QImage> &list = Kind == TImageListKind::Main
                                      ? (FDark ? FMainDark : FMainLight)
                                      : (FDark ? FNavLightIcons : FNavDarkIcons);
    // An out-of-range index, -1 included, gives a null image, which ApplyIcon turns into an empty
    // icon.
    return Index >= 0 && Index < list.size() ? list[Index] : QImage();
}

void TMainImageLists::ApplyIcon(const TBinding &Binding) const
{
    if (!Binding.Action)
        return;
    const QImage image = Image(Binding.Kind, Binding.Index);
    Binding.Action->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void TMainImageLists::SetActionImage(QAction *Action, TImageListKind Kind, int Index)
{
    if (!Action)
        return;
    // Rebinding an action replaces its earlier binding, and bindings whose action was destroyed
    // are dropped here.
    FBindings.removeIf([Action](const TBinding &b) { return !b.Action || b.Action == Action; });
    const TBinding binding{Action, Kind, Index};
    FBindings.append(binding);
    ApplyIcon(binding);
}

void TMainImageLists::UseDarkStyle(bool Dark)
{
    if (FDark == Dark)
        return;
    FDark = Dark;
    for (const TBinding &b : FBindings)
        ApplyIcon(b);
}

void TMainImageLists::Clear()
{
    for (const TBinding &b : FBindings)
        if (b.Action)
            b.Action->setIcon(QIcon());
    FBindings.clear();
    FMainLight.clear();
    FMainDark.clear();
    FNavDarkIcons.clear();
    FNavLightIcons.clear();
}

} // namespace kelvara
