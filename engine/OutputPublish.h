#pragma once
// Publishing a row's output: the encoder writes a hidden temporary file beside the output (a
// rename there is atomic), and only the complete result takes the output's name. A running
// batch holds a lock on each temporary file of its own, so the next run into that folder can
// tell the leftovers of a killed run from the files of a run still going, and removes them.
// Where the folder has no locks (an NFS mount without its lock service), the file is written
// unlocked and the sweep leaves what it cannot lock alone.
#include "engine/Types.h"

#include <QSet>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace kelvara
{

// Whether name (a file name without its folder) is one of the program's temporary outputs:
// ".kelvara-part-", twelve letters or digits, and an extension the program writes outputs
// with. No person names a file so; a user's ".kelvara-notes.txt" is no such name.
bool IsTemporaryOutputName(const QString &name);

// A path the sweep must leave, whatever its name (an input of the batch).
using TKeepFile = std::function<bool(const QString &path)>;

// Removes the program's temporary outputs in folder that no running program holds locked:
// regular files of that name only, never one that keep names, never one that cannot be locked
// here. How many went.
int RemoveLeftoverTemporaryOutputs(const QString &folder, const TKeepFile &keep = {});

// The temporary file of one row, locked (where the folder has locks) from its creation until it
// is published or removed.
class TTemporaryOutput
{
  public:
    TTemporaryOutput() = default;
    ~TTemporaryOutput() { Release(); }
    TTemporaryOutput(const TTemporaryOutput &) = delete;
    TTemporaryOutput &operator=(const TTemporaryOutput &) = delete;

    // A new empty file ".kelvara-part-XXXXXXXXXXXX.<output's extension>" in output's folder,
    // writable by the encoder. The first time in a folder, the leftovers of killed runs there go
    // first (not those keep names). False when no file could be made, with Error() set.
    bool Create(const QString &output, const TKeepFile &keep = {});
    const QString &FileName() const { return FName; }
    // The system's error number of the last step that failed.
    int Error() const { return FError; }
    // Whether the file is still there under its name and holds at least a byte.
    bool Written() const;
    // Gives the file mode (the permission bits). A file system that refuses a change of rights
    // (FAT, a share) keeps its own, and that is no failure; false for any other error.
    bool SetMode(mode_t mode);
    // Deletes the file (only while its name is still this file) and lets go of it; false when
    // it stays.
    bool Remove();
    // The file was published under the output's name: only the lock goes.
    void Release();
    // A new batch: every folder is swept again.
    void ForgetFolders() { FSwept.clear(); }

  private:
    QString FName;
    int FFile = -1; // open while held; locked where the folder has locks
    int FError = 0;
    QSet<QString> FSwept;
};

// What a batch's rules say about the name a complete temporary file is published under.
struct TPublishRules {
    TOverwriteParams Policy = opRename;
    // The name is an existing file that the policy replaces.
    bool Replace = false;
    // The row's output name before a number was added to it.
    QString Base;
    // Names this batch has written already (numbered names skip them).
    std::function<bool(const QString &name)> Written;
    // Names the batch still needs: its inputs (never replaced, whatever the policy).
    std::function<bool(const QString &name)> Needed;
};

enum class TPublishEnd {
    Published, // the output names the complete file
    Skipped,   // another run took the name meanwhile and the policy is "Skip"; the file is gone
    Refused,   // it could not be published; an older file is kept, the temporary file gone
};

// What became of a temporary file, for the batch to word on the row and the console.
struct TPublishResult {
    TPublishEnd End = TPublishEnd::Refused;
    // The name the file was meant for when another one took its place (it was taken), else
    // empty.
    QString Taken;
    // Taken is an input of the batch (else another program wrote it meanwhile).
    bool TakenByInput = false;
    // The output replaced a file of its name.
    bool Replaced = false;
    // Refused while a file of the name was to be replaced (it is kept).
    bool ReplaceRefused = false;
    // The system's error number of a refusal (0 when no name was left).
    int Error = 0;
};

// Publishes temp under output. The published file keeps the mode of the file it replaces (as
// the file itself has it) or gets a new file's. A name another run wrote since it was found
// free, or an input of the batch, follows the policy; output becomes the name taken.
TPublishResult PublishTemporaryOutput(TTemporaryOutput &temp, QString &output,
                                      const TPublishRules &rules);

// The temporary file's name in the encoder's lines replaced by the output's: every message
// names the user's file.
void NameOutputInLines(QStringList &lines, const QString &temp, const QString &output);

} // namespace kelvara
