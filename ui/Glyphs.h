#pragma once
// The program's own glyphs, drawn in code at run time: no image file is shipped or taken from
// an icon theme. Each is a 16 x 16 ARGB32 image, drawn once and cached. Mid-tone inks with a
// light edge keep them readable on light and dark button faces.
#include <QIcon>
#include <QImage>

namespace kelvara
{

enum class TGlyphKind {
    TagCopy,     // two sheets
    TagPaste,    // a clipboard with a sheet
    TagClear,    // a cross
    EditList,    // lines and a pen
    ExpandAll,   // two chevrons down
    CollapseAll, // two chevrons up
    HomePage,    // a house
    WebPage,     // a globe
    StayOnTop,   // a pin
    Program,     // the program's own mark (window and tray icon)
    FileGeneric, // a sheet with a folded corner: a file whose type has no icon
    Chapter,     // a bookmark: the grid's chapter rows
};
inline constexpr int GlyphKindCount = 12;

const QImage &ProgramGlyph(TGlyphKind Kind);
// The glyph as an action's icon (the buttons take it back at 16 x 16).
QIcon ProgramGlyphIcon(TGlyphKind Kind);

} // namespace kelvara
