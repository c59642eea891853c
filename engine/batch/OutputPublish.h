#pragma once
// Publishing a row's output: the encoder writes a hidden temporary file beside the output (a
// rename there is atomic), and only the complete result takes the output's name. A running
// batch holds a lock on each temporary file of its own, so the next run into that folder can
// tell the leftovers of a killed run from the files of a run still going, and removes them.
// Locks do not reach every path to a folder (a FUSE mirror locks its own files) nor every
// folder (an NFS mount without its lock service), so a leftover is removed only when it is
// this user's, nobody holds it locked, and nobody has written it for some minutes: a run still
// converting writes its file every second.
#include "engine/batch/BatchInputs.h"
#include "engine/Types.h"
#include "platform/OpenFile.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace kelvara
{

// The one rule of the program's temporary names: ".kelvara-part-", twelve letters or digits,
// and the extension of the output the file is for (the encoder picks the format by it), or
// none where the output has none. No person names a file so; a user's ".kelvara-notes.txt" is
// no such name.
QString TemporaryOutputName(const QString &output, const QString &letters);
// Whether name (a file name without its folder) is one the rule makes.
bool IsTemporaryOutputName(const QString &name);
// Twelve random letters and digits for a new temporary name.
QString NewTemporaryLetters();

// How long a leftover must have gone unwritten before a sweep removes it.
inline constexpr int DefaultLeftoverAgeMs = 10 * 60 * 1000;
extern int LeftoverAgeMs;
// The age a test sets through the environment (KELVARA_LEFTOVER_AGE_MS): the default when value
// is empty or no number, never under a second nor over the default.
int LeftoverAgeFromSetting(const QString &value);

// Removes the program's temporary outputs in folder that are leftovers beyond doubt: regular
// files of that name only, this user's, unwritten for minAgeMs, held by no running program
// (by a lock, or as one of this program's own through any path), never an input of the batch
// (isInput), never one that cannot be locked here. How many went.
int RemoveLeftoverTemporaryOutputs(const QString &folder, const TIsInput &isInput = {},
                                   int minAgeMs = LeftoverAgeMs);

// Where output is the name holder of a run killed while publishing there (see MoveNoReplace),
// the complete file it held the name for takes the name now: what that run converted is
// published, and no later run takes the holder for an output. Only while the file it names is
// this user's leftover (locked by nobody, or unwritten for minAgeMs where the folder has no
// locks); a holder whose file is gone is removed. True when output names the published file.
bool CompleteHeldPublish(const QString &output, int minAgeMs = LeftoverAgeMs);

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
    // writable by the encoder, with the rights of the file it will replace (replace: output
    // is that file) from its creation, less the umask, else a new file's: nothing is readable
    // for a moment that the older file kept private. The first time in a folder, the leftovers
    // of killed runs there go first (not the batch's inputs). False when no file could be made,
    // with Error() set.
    bool Create(const QString &output, bool replace = false, const TIsInput &isInput = {});
    const QString &FileName() const { return FName; }
    // Whether the folder folds case, as the file showed right after its creation (its own name
    // with the ASCII letters' case swapped opens it); nullopt when it could not tell.
    std::optional<bool> FoldsCase() const { return FFoldsCase; }
    // The system's error number of the last step that failed.
    int Error() const { return FError; }
    // Create failed as the folder does not keep a file's numbers (device and inode) from one
    // call to the next: the file it made is removed, and no other name would fare better.
    bool NumbersUnkept() const { return FNumbersUnkept; }
    // Whether the file is still there under its name and holds at least a byte.
    bool Written() const;
    // Gives the file mode (the permission bits). A file system that refuses a change of rights
    // (FAT, a share) keeps its own, and that is no failure; false for any other error.
    bool SetMode(platform::FileMode mode);
    // Deletes the file (only while its name is still this file) and lets go of it; false when
    // it stays.
    bool Remove();
    // The file was published under the output's name: only the lock goes.
    void Release();
    // A new batch: every folder is swept again.
    void ForgetFolders() { FSwept.clear(); }

  private:
    QString FName;
    platform::OpenFile FFile; // open while held; locked where the folder has locks
    int FError = 0;
    bool FNumbersUnkept = false;
    std::optional<bool> FFoldsCase;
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
    // The batch's inputs: never replaced, whatever the policy.
    TIsInput IsInput;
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
