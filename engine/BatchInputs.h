#pragma once
// The files of one batch, so that no output replaces a file the batch still needs, nor another
// output of the batch: two names are one file when they lead to the same device and inode
// (links), or when their folders, resolved through links, are one and their names are equal,
// folded where the folder folds case. Whether a folder folds case is asked of the folder
// itself: on exFAT and FAT through FUSE each spelling of a name has its own inode number.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace kelvara
{

// Whether the file system of folder folds case: the name of one of its entries, its ASCII
// letters' case swapped, opens a file although no entry of that spelling is listed. nullopt
// when the folder cannot be read or has no entry with a letter to ask by.
std::optional<bool> FolderFoldsCase(const QString &folder);

// Names of one batch's files made comparable; the answers of the folders are kept for the batch.
class TSameFiles
{
  public:
    // Asks whether a folder folds case (FolderFoldsCase, or a stand-in for tests).
    using TFoldsCase = std::function<std::optional<bool>(const QString &folder)>;
    explicit TSameFiles(TFoldsCase foldsCase = {});
    void Clear() { FFolds.clear(); }
    // Equal keys are one file: the folder resolved through links, and in a folder that folds
    // case, the device with the path folded.
    QString Key(const QString &path) const;

  private:
    bool Folds(const QString &folder) const;
    TFoldsCase FFoldsCase;
    mutable QHash<QString, bool> FFolds; // by resolved folder, where the folder could tell
};

class TBatchInputs
{
  public:
    explicit TBatchInputs(TSameFiles::TFoldsCase foldsCase = {}) : FFiles(std::move(foldsCase)) {}
    void Clear();
    // An input of the batch, as it is now.
    void Add(const QString &path);
    // Whether name is one of the inputs.
    bool Holds(const QString &name) const;
    // Whether a and b are one file.
    bool Same(const QString &a, const QString &b) const;

  private:
    TSameFiles FFiles;
    QSet<std::pair<std::uint64_t, std::uint64_t>> FIds;
    QSet<QString> FKeys;
};

} // namespace kelvara
