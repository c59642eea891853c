#pragma once
// The main window's painted containers with their designed settings: the splitter between the
// file area and the settings column, the column's panel, the grid's panel and the two boxes
// of the Audio panel.
#include <QWidget>
#include <initializer_list>

namespace kelvara
{

class TQZAdvSplitter;
class TQzpBasicPanel;
class TQzpPanel;
class TQzpSimplePanel;

// The settings column's widths: shown, and collapsed to its toolbar.
inline constexpr int NavPanelWidth = 382;
inline constexpr int NavPanelCollapsedWidth = 26;
// The point size of the settings column's toolbar captions.
inline constexpr int NavToolbarPointSize = 8;
// The main window's smallest size; a language's longer toolbar captions widen it.
inline constexpr int MainMinimumWidth = 600;
inline constexpr int MainMinimumHeight = 340;

// Right-aligned with flat dots, no border, no double-click action, no persistence.
void SetupMainSplitter(TQZAdvSplitter &spMain);
// A flat button face with a line on the left and at the top, NavPanelWidth wide; Content
// fills it, leaving the lines free.
void SetupNavPanel(TQzpBasicPanel &pnNav, QWidget *Content);
// The grid's panel: flat, with a line on the left and at the top; Content fills the rest.
void SetupGridPanel(TQzpPanel &pnMain, QWidget *Content);
// A simple panel named Name holding Controls in a row, without margins.
TQzpSimplePanel *NewAudioBox(QWidget *Parent, const char *Name,
                             std::initializer_list<QWidget *> Controls);
// No lines, and the colour AudioPanel shows.
void PrepareAudioBox(TQzpSimplePanel &Box, const QWidget &AudioPanel);

} // namespace kelvara
