#pragma once
// The grid's image list and the program's file-icon cache on it: made with the main window,
// the chapter picture under ".CHAPTER", the grid shows the list in its icon column and the
// adder takes each file's index from the cache where the rows are made.
#include "ui/FileIcons.h"

#include <QPointer>
#include <memory>

namespace kelvara
{

class TFileGrid;

class TFileGridIcons
{
  public:
    // Sets the global FileIcons; the grid must outlive this object or be gone first.
    explicit TFileGridIcons(TFileGrid &grid, std::unique_ptr<IFileIconSource> source =
                                                 std::make_unique<TDesktopFileIconSource>());
    // Takes the list from the grid and clears FileIcons.
    ~TFileGridIcons();
    TFileGridIcons(const TFileGridIcons &) = delete;
    TFileGridIcons &operator=(const TFileGridIcons &) = delete;

    TImageList ilIcons;
    // The index of the chapter rows' picture.
    int ChapterIconIndex = -1;

  private:
    QPointer<TFileGrid> FGrid;
    std::unique_ptr<TFileIcons> FIcons;
};

} // namespace kelvara
