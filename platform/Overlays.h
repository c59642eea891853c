#pragma once
// Where a file shown by a kernel overlay really is. An overlay's merged folder shows its layers'
// files under a device of its own, often with the lower file's inode number, size and time: by
// those a file seen through it and the same file by its layer's path look like two files on
// two devices, or like one file where they are two (a copy in the upper layer). The overlay's
// own account (its layers, from the mount table) names the file each merged path shows.
#include <QString>

namespace kelvara::platform
{

// The path in an overlay's layers that path (on the overlay's merged folder) shows: the upper
// layer's entry where it has one, else the first lower layer's; for a name that is no entry
// yet, the upper layer's (where a new file goes). Links in path's folders are followed. Empty
// when path is on no overlay, or its layers cannot be seen from here (a container's root).
QString OverlayLayerPath(const QString &path);

} // namespace kelvara::platform
