#pragma once
// The appliers that carry a visual style's palette into the program-drawn parts: grids, the
// progress bar, header panels. Each takes a copy of the palette (GetStyleColors); applying the
// WINDOWS palette brings the designed look back, so the windows fill it from their design.
#include "ui/Progress.h"
#include "ui/VisualStyles.h"

#include <initializer_list>

class QTableView;
class QTreeView;

namespace kelvara
{

class TFileGrid;
class THeaderPanel;
class TQZNxFlipPanel;
class TQZNxTrackBar6;
class TQzpLinkLabel;
class TQzpPngButton;
class TQzpButtonAppearance;

// The text of a selection in an unfocused grid: the palette's selection text where it reads on
// the inactive selection, else the grid's text.
TColor InactiveSelectionTextColor(const TStyleColors &C);

// A table view: background, texts, selection, grid lines, header sections, row indicator and
// corner. Headers, corner and grid lines go through a style sheet on the view, which the
// applier owns. Nothing happens when the view has no columns.
void SetGridStyleColors(QTableView *Grid, const TStyleColors &C);
// The file grid: the view as above, plus its cells, unchecked rows and footer. Whether cell
// colours take the dark rules follows the settings' style name.
void SetGridStyleColors(TFileGrid *Grid, const TStyleColors &C);
// A tree view: background, texts, selection and its header sections, as for a table.
void SetGridStyleColors(QTreeView *Grid, const TStyleColors &C);

void SetProgressBarStyleColors(TProgressLevelBar *Bar, const TStyleColors &C);
void SetHeaderPanelStyleColors(THeaderPanel *Panel, const TStyleColors &C);
// NotWindows: the framed gradient header of the styles; else the Windows top gradient without
// a border.
void SetFlipPanelStyleColors(TQZNxFlipPanel *Panel, const TStyleColors &C, bool NotWindows);
void SetLinkLabelStyleColors(TQzpLinkLabel *Label, const TStyleColors &C);
void SetTrackBarStyleColors(TQZNxTrackBar6 *Bar, const TStyleColors &C);

// A PNG button's look under a style: all style elements; the system look under Windows; the
// style's colour map and "Segoe UI" 8 for the styles with a button look of their own; else
// nothing more (the button draws through the style, with its palette).
void SetPngButtonStyle(TQzpPngButton *Button, const QString &StyleName);
// A button whose focus shows only as its focused face's border: that border stands 3:1 apart
// from every shade of the face.
void KeepFocusedBorderSeen(TQzpButtonAppearance &Appearance);
// The hidden button whose appearance the windows' buttons copy under the Windows style (the
// main window's btnT); null when there is none.
void SetPngButtonTemplate(TQzpPngButton *Template);
TQzpPngButton *PngButtonTemplate();
// The buttons of a window: SetPngButtonStyle on each, and under the Windows style each then
// copies the template's appearance (when there is a template).
void SetWindowButtonsStyle(std::initializer_list<TQzpPngButton *> Buttons,
                           const QString &StyleName);

// Under the Windows style, the gradient panels of a window take back the gradients a panel is
// made with there: a window made under another style keeps that style's face in them.
void RestorePanelGradients(QWidget *Window, const QString &StyleName);

// The file grid's designed colours into the grid entries (0-9, 12-22) of a palette.
void FillGridWindowsColors(TStyleColors &C);
// The progress bar's designed colours into entries 44, 45 and 47-52; 46 is left alone.
void FillProgressWindowsColors(TStyleColors &C, const TProgressLevelBar::TColors &Designed);
// The header panel's designed colours into entries 33-35.
void FillHeaderPanelWindowsColors(TStyleColors &C);

} // namespace kelvara
