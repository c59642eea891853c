/*
 * Builds the icon cache on ilIcons and adds the chapter picture. It then gives the list to the
 * grid and installs the adder's icon lookup. The destructor undoes all three.
 */
#include "ui/FileGridIcons.h"

#include "ui/FileGrid.h"
#include "ui/Glyphs.h"

namespace kelvara
{

TFileGridIcons::TFileGridIcons(TFileGrid &grid, std::unique_ptr<IFileIconSource> source)
    : FGrid(&grid), FIcons(std::make_unique<TFileIcons>(ilIcons, std::move(source)))
{
    FileIcons = FIcons.get();
    ChapterIconIndex =
        FIcons->AddIcon(QStringLiteral(".CHAPTER"), ProgramGlyphIcon(TGlyphKind::Chapter));
    grid.SetImageList(&ilIcons);
    TAddFilesTools &tools = grid.Adder().Tools();
    // Reads the global, so the lookup returns -1 once the destructor has cleared it.
    tools.FileIconIndex = [](const QString &path) {
        return FileIcons ? FileIcons->GetFileIconIndex(path) : -1;
    };
    tools.ChapterIcon = ChapterIconIndex;
}

TFileGridIcons::~TFileGridIcons()
{
    if (FGrid) {
        FGrid->SetImageList(nullptr);
        FGrid->Adder().Tools().FileIconIndex = nullptr;
    }
    // The global is cleared only if it is still this cache.
    if (FileIcons == FIcons.get())
        FileIcons = nullptr;
}

} // namespace kelvara
