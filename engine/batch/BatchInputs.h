#pragma once
// The inputs of one batch: the files of its checked rows and those the user named that were
// refused. No output replaces one of them and no sweep removes one, whatever path leads to it.
#include "engine/batch/SameFiles.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kelvara
{

// Whether a file is one of the run's inputs: the one question asked before a file is removed or
// replaced.
using TIsInput = std::function<bool(const QString &path)>;

// Which input a path is.
enum class TInputMatch {
    None,
    RowInput,   // the input of the row that asks, as the file is now
    OtherInput, // another input of the batch (or the row's own, as it was when added)
};

class TBatchInputs
{
  public:
    explicit TBatchInputs(const TSameFiles &same) : FSame(same), FFiles(same) {}
    void Clear() { FFiles.Clear(); }
    void Add(const QString &path) { FFiles.Add(path); }
    // The inputs' folders, each once.
    QStringList Folders() const { return FFiles.Folders(); }
    // Which input path is; rowInput, the input of the row that asks (none: empty), is compared
    // as it is now.
    TInputMatch Match(const QString &path, const QString &rowInput = {}) const;
    bool Holds(const QString &path, const QString &rowInput = {}) const
    {
        return Match(path, rowInput) != TInputMatch::None;
    }
    // Holds, for the units that remove or replace files. It refers to this set, which must
    // outlive it.
    TIsInput Rule(const QString &rowInput = {}) const;

  private:
    const TSameFiles &FSame;
    TBatchFiles FFiles;
};

// Files the user named as inputs that were refused when added (a name of the program's own
// temporary outputs): no batch of this run removes or replaces them either.
void NoteRefusedInput(const QString &path);
QStringList RefusedInputs();

} // namespace kelvara
