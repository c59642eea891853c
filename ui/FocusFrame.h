#pragma once
// A ring round a control while it has the keyboard's focus, for controls whose own painting
// shows none (the file grid before a row is chosen, the comment box). It is drawn by a child
// that lies over the control and lets every click through.
class QWidget;

namespace kelvara
{

// From now on; the ring takes the colour the control's palette gives a highlight.
void KeepFocusFrame(QWidget *Control);

} // namespace kelvara
