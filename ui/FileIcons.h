#pragma once
// The icons of the grid's icon column: one per file extension, asked of the icon source once
// and then answered from a cache, plus the program's own icons under made-up extensions (the
// chapter rows' ".CHAPTER").
#include "ui/DesktopFileIcons.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QVector>
#include <memory>

namespace kelvara
{

// The window's list of icons; an index into it is what a row keeps.
class TImageList
{
  public:
    // Keeps its own copy; -1 for a null icon.
    int Add(const QIcon &icon);
    int Count() const { return int(FIcons.size()); }
    // A null icon for an index out of range.
    QIcon Icon(int index) const;

  private:
    QVector<QIcon> FIcons;
};

class TFileIcons
{
  public:
    // imageList is not owned and must outlive the cache.
    explicit TFileIcons(TImageList &imageList, std::unique_ptr<IFileIconSource> source =
                                                   std::make_unique<TDesktopFileIconSource>());
    virtual ~TFileIcons() = default;

    // The image index of the icon of the file's type, or -1; the source is asked once per
    // extension (letter case ignored), and a failure is remembered too.
    int GetFileIconIndex(const QString &fName);
    // Adds icon under the extension Ext ("CHAPTER" or ".chapter" alike) and returns its index;
    // an extension already known keeps its index and nothing is added; -1 for a null icon.
    int AddIcon(const QString &Ext, const QIcon &Icon);

    TImageList &ImageList() { return FImageList; }

  private:
    QHash<QString, int> FIconList;
    TImageList &FImageList;
    std::unique_ptr<IFileIconSource> FSource;
};

// The program's one cache, created and freed by the main window; may be null before.
extern TFileIcons *FileIcons;

} // namespace kelvara
