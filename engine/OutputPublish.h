#pragma once
// Publishing a row's output: the encoder writes a hidden temporary file beside the output (a
// rename there is atomic), and only the complete result takes the output's name. A running
// batch holds a lock on each temporary file of its own, so the next run into that folder can
// tell the leftovers of a killed run from the files of a run still going, and removes them.
#include "engine/Types.h"

#include <QSet>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace kelvara
{

// Whether name (a file name without its folder) is one of the program's temporary outputs:
// ".kelvara-", six letters or digits, and the output's extension if it has one.
bool IsTemporaryOutputName(const QString &name);

// Removes the program's temporary outputs in folder that no running program holds locked
// (regular files of that name pattern only); how many went.
int RemoveLeftoverTemporaryOutputs(const QString &folder);

// The temporary file of one row, locked from its creation until it is published or removed.
class TTemporaryOutput
{
  public:
    TTemporaryOutput() = default;
    ~TTemporaryOutput() { Release(); }
    TTemporaryOutput(const TTemporaryOutput &) = delete;
    TTemporaryOutput &operator=(const TTemporaryOutput &) = delete;

    // A new empty file ".kelvara-XXXXXX.<output's extension>" in output's folder, writable by
    // the encoder. The first time in a folder, the leftovers of killed runs there go first.
    // False when no file could be made.
    bool Create(const QString &output);
    const QString &FileName() const { return FName; }
    bool Holding() const { return FLock >= 0; }
    // Gives the file mode (the permission bits); a file system that refuses keeps its own.
    void SetMode(mode_t mode) const;
    // Deletes the file (only while its name is still this file) and lets go of it; false when
    // it stays.
    bool Remove();
    // The file was published under the output's name: only the lock goes.
    void Release();
    // A new batch: every folder is swept again.
    void ForgetFolders() { FSwept.clear(); }

  private:
    QString FName;
    int FLock = -1;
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
    // A line for standard error in an automatic run.
    std::function<void(const QString &text)> Report;
};

enum class TPublishEnd {
    Published,     // output names the complete file
    Skipped,       // another run took the name meanwhile and the policy is "Skip"
    CannotSave,    // no name could be claimed; the temporary file is gone
    CannotReplace, // the old file could not be replaced; it is kept, the temporary file gone
};

// Publishes temp under output. The published file keeps the mode of the file it replaces (as
// the file itself has it) or gets a new file's. A name another run wrote since it was found
// free follows the policy: output becomes the name taken and status what the row shows.
TPublishEnd PublishTemporaryOutput(TTemporaryOutput &temp, QString &output, const QString &input,
                                   const TPublishRules &rules, QString &status);

// The temporary file's name in the encoder's lines replaced by the output's: every message
// names the user's file.
void NameOutputInLines(QStringList &lines, const QString &temp, const QString &output);

} // namespace kelvara
