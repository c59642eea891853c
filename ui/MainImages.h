#pragma once
// The main window's image lists: the light images the program draws (pilMain_Light), their
// translucent dark-style copies (pilMain_Dark), and the navigation toolbar's pair of icon sets
// (dark icons for light faces, light icons for dark faces). Actions are bound to an image by
// list and index, as in an action list; switching the lists re-sets every bound action's icon,
// and the toolbar, the menus and the PNG buttons follow their actions.
//
// Usage:
//   const int i = lists.AddMain(ProgramGlyph(TGlyphKind::TagCopy));
//   lists.SetActionImage(actTagCopy, TImageListKind::Main, i);
//   lists.PrepareImageList_Dark();     // after all light images are in
//   lists.UseDarkStyle(IsDarkStyle(AppParams.StyleName));
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVector>

class QAction;

namespace kelvara
{

enum class TImageListKind { Main, Nav };

class TMainImageLists
{
  public:
    // Adds an image to pilMain_Light; its index.
    int AddMain(const QImage &Light);
    // Adds one navigation icon in both sets; its index.
    int AddNav(const QImage &DarkIcon, const QImage &LightIcon);
    // Empties pilMain_Dark, then adds every light image faded by 190 (alpha a becomes
    // nearbyint(a / 256 x 191)).
    void PrepareImageList_Dark();

    // Binds the action to an image (-1: none) and sets its icon from the lists in use.
    void SetActionImage(QAction *Action, TImageListKind Kind, int Index);
    // Dark: pilMain_Dark and the light navigation icons; else pilMain_Light and the dark ones.
    void UseDarkStyle(bool Dark);
    bool DarkStyle() const { return FDark; }

    // The image an index gives in the list in use; null when out of range.
    QImage Image(TImageListKind Kind, int Index) const;
    const QVector<QImage> &MainLight() const { return FMainLight; }
    const QVector<QImage> &MainDark() const { return FMainDark; }
    // Unbinds every action (their icons go) and empties the lists.
    void Clear();

  private:
    struct TBinding {
        QPointer<QAction> Action;
        TImageListKind Kind;
        int Index;
    };
    void ApplyIcon(const TBinding &Binding) const;
    QVector<QImage> FMainLight, FMainDark, FNavDarkIcons, FNavLightIcons;
    QList<TBinding> FBindings;
    bool FDark = false;
};

} // namespace kelvara
