#pragma once
// What the main window does with its two information windows: the file-information window
// shown, hidden and refreshed for the selected row, and the tools report shown.

class QWidget;

namespace kelvara
{

class TFormMain;

// Flips the file-information window; once visible it shows the selected row (row 0 is
// selected when the grid has rows and none is). A missing encoder is reported instead.
void ShowHideFileInfo(TFormMain &Form);
// The file-information window's part of the selected row's refresh: nothing while it and
// the command-line window are hidden, else the row's file analysed and shown with its name
// and size in the caption.
void RefreshFileInfo(TFormMain &Form, int Row);
// The tools report (labels 18 wide) replaces the tools window's text; the window is shown.
void ShowToolsInfo(TFormMain &Form);
// The warning that the encoder is missing, over Owner.
void ShowFFmpegMissing(QWidget *Owner);

} // namespace kelvara
