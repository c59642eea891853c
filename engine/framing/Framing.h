#pragma once
// Whether a media file is whole or cut, told by the file itself: every container frames its
// data with sizes (boxes, elements, chunks, tags, pages, frames, packets). A file is cut when
// its last unit ends before the size it declares or a declared size runs past the file's end;
// whole when its last unit is whole (trailing tags, padding and void elements allowed) and its
// declared sizes fit. A placeholder size (0, all ones, or one of the few values just under
// 2 GiB that tools writing to a pipe leave) declares nothing. A run of zeros at the end, past
// the few KB of padding whole files carry, is where units must go on: a cut, unless the units
// before it are whole and reach a length the file declares. Files are read in bounded pieces
// (their start, their end, a walk of top-level units), never whole when they are large.
#include "engine/framing/reading/Verdict.h"

#include <QString>

namespace kelvara
{

// The verdict for a file; Unknown when it cannot be opened, no rule matches, or the walk spent
// its budget (then OverBudget is set, for the checks of what the program wrote).
TFraming ReadFraming(const QString &fileName);

} // namespace kelvara
