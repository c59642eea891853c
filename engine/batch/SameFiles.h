#pragma once
// Which paths are one file, so that no output replaces a file the batch still needs, nor another
// output of the batch, whatever path leads to it. Two paths are one file by what the file
// system says: the same device and inode (links, bind mounts), or through a FUSE mirror that
// shows the files under a device of its own, the same inode number, size and time of last
// write. A path through a kernel overlay is the path of the file its layers hold there (the
// overlay's own account), and is judged as that path. A name that is no file yet, or a spelling of
// a name in a folder that folds case (on exFAT and FAT through FUSE each spelling has its own inode
// number), is one with another when their folders are one by that rule and the folder takes the two
// names for one: the case of ASCII letters where the folder folds case, and of other letters only
// where the folder itself opens the one under the other's spelling (exFAT keeps apart pairs such as
// the Kelvin sign and k, which Unicode folds together).
#include "platform/FileSystem.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara
{

// Whether the file system of folder folds case: the name of one of its entries, its ASCII
// letters' case swapped, opens a file although no entry of that spelling is listed. nullopt
// when the folder cannot be read or has no entry with a letter to ask by, or when each entry
// it asked by vanished before it answered (another run publishing). listed, for tests, is
// called after the listing with the entry about to be asked by.
std::optional<bool> FolderFoldsCase(const QString &folder,
                                    const std::function<void(const QString &entry)> &listed = {});

// What a batch knows of its folders: whether each folds case (asked once, or learnt from a
// file of the run's own), and which paths are one file.
class TSameFiles
{
  public:
    // Asks whether a folder folds case (FolderFoldsCase, or a stand-in for tests).
    using TFoldsCase = std::function<std::optional<bool>(const QString &folder)>;
    explicit TSameFiles(TFoldsCase foldsCase = {});
    void Clear();
    // What a file of the run's own in folder showed (its temporary output, whose existence the
    // run controls): kept for the batch in place of an answer by the folder's listing.
    void Learn(const QString &folder, bool folds);
    // The folders that are ownFile's own folder by another path, asked of the file system by
    // that file's name: a new file of the run's own (its temporary output) is found under
    // the name in each of them. Asked where device and inode cannot tell (a FUSE folder, or
    // a pair on two devices: a mirror, an overlay, a network share), once per pair of folders
    // for the batch. folders are as links lead to them (TBatchFiles::Folders). True when it
    // found a pair not known before.
    bool ProbeFolders(const QString &ownFile, const QStringList &folders);
    // Whether folders a and b are one folder by two paths where device and inode cannot tell
    // (a FUSE folder, or a pair on two devices): a new hidden file of the program's temporary
    // naming, made in one of them, is found under its name in the other; it goes at once. Asked
    // once per pair until ForgetAsked. A pair where neither folder can be written stays two.
    bool AskFolders(const QString &a, const QString &b);
    // Forgets what the asking learnt (for the next adding run: mounts change between).
    void ForgetAsked();
    // Whether a and b are one file.
    bool Same(const QString &a, const QString &b) const;

    // Where a path is: its folder as links lead to it, that folder's facts and the name in it.
    struct TPlace {
        QString Folder;
        std::optional<platform::FileFacts> FolderFacts;
        QString Name;
    };
    TPlace PlaceOf(const QString &path) const;
    // Whether two places are in one folder.
    bool SameFolder(const TPlace &a, const TPlace &b) const;
    // Whether the folder of a (one with b's) takes the names of a and b for one.
    bool SameName(const TPlace &a, const TPlace &b) const;

  private:
    bool Folds(const QString &folder) const;
    // The folder that stands for every path the probes found to be one with folder.
    QString OneOf(const QString &folder) const;
    TFoldsCase FFoldsCase;
    QHash<QString, QString> FOneWith; // by resolved folder: another path to it, towards its stand
    QSet<QString> FProbed;            // pairs of resolved folders asked, "a\nb"
    mutable QHash<QString, bool> FFolds; // by resolved folder, where the folder could tell
};

// A set of the batch's files (its inputs, or the outputs it has written), held as files.
class TBatchFiles
{
  public:
    explicit TBatchFiles(const TSameFiles &same) : FSame(same) {}
    void Clear();
    // A file of the set, as it is now (or as a name only, where it is no file yet).
    void Add(const QString &path);
    // The folders of the set's files, each once.
    QStringList Folders() const;
    // Whether path is one of the set's files.
    bool Holds(const QString &path) const;

  private:
    struct TEntry {
        QString Path;
        TSameFiles::TPlace Place;
        std::optional<platform::FileFacts> Facts;
    };
    const TSameFiles &FSame;
    QVector<TEntry> FEntries;
    QMultiHash<QString, int> FByName;        // by the name's widest fold (Unicode's)
    QMultiHash<std::uint64_t, int> FByInode; // by inode number
};

} // namespace kelvara
