#pragma once
// Collects the files that match a mask in a folder and its subfolders down to a given depth.

#include <QString>
#include <QStringList>
#include <functional>

namespace kelvara
{

// Returning false from OnDir or OnFile ends the whole search; from OnEnum, the reading of the
// current folder's subfolders only.
using TSearchOnDir = std::function<bool(int FolderCount, const QString &Folder)>;
using TSearchOnFile =
    std::function<bool(int FolderCount, int FileCount, int FolderIndex, const QString &FileName)>;
using TSearchOnEnum = std::function<bool(int EntryNumber)>;

// Appends to Results the matching files of StartDir first, then those of its subfolders
// (sorted), each folder's files sorted by name the same way (letter case ignored, the
// user's locale). Depth 0 lists StartDir alone. Symbolic
// links stand for Windows reparse points; a folder (device, inode) is entered only once, so a
// link to an ancestor cannot repeat rows or loop.
void SearchFiles(const QString &Mask, const QString &StartDir, QStringList &Results, int Depth,
                 bool AcceptDirReparsePoints, bool AcceptFileReparsePoints,
                 const TSearchOnDir &OnDir = {}, const TSearchOnFile &OnFile = {},
                 const TSearchOnEnum &OnEnum = {});

// Windows mask rules: "*" and "?" as wildcards, letter case ignored, "*.*" matches every name
// (also one without a dot); "[" is an ordinary character.
bool MatchesFileMask(const QString &Name, const QString &Mask);

} // namespace kelvara
