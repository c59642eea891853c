#pragma once
// The inputs of one batch, so that no output replaces a file the batch still needs: an output
// name is an input when it is the same file (device and inode, also through links), or, in a
// folder whose file system folds case, the same name but for case.
#include <QSet>
#include <QString>
#include <cstdint>
#include <utility>

namespace kelvara
{

class TBatchInputs
{
  public:
    void Clear();
    // An input of the batch, as it is now.
    void Add(const QString &path);
    bool Holds(const QString &name) const;

  private:
    QSet<std::pair<std::uint64_t, std::uint64_t>> FIds;
    QSet<QString> FFoldedNames; // the case-folded paths of inputs in folders that fold case
    QSet<QString> FInputs;      // every path added, to add each once
};

// Whether the file system of path's folder folds case, seen on the existing file path: its
// name with the case of every letter swapped names the same file.
bool FolderFoldsCase(const QString &path);

} // namespace kelvara
