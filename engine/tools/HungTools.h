#pragma once
// The tools that did not answer a short run in time, remembered for one batch. A call that reads
// a file may hang on that file alone (a slow disk or share), so every file gets its own run and
// its own limit; only the same call on the same, unchanged file and program is answered again
// from its own hang, without starting the tool. A tool that hangs on every file must not cost
// the limit on each of them: once HangsInARow calls of one kind (the same program asked the
// same, the input file "-i <file>" left out) have hung with none of that kind answering between,
// the tool is asked something that reads no file of the user's (its version), with the same
// limit. If it answers, the stalls were the files': the count starts again and every later file
// still gets its own run. If not, the tool is taken as hanging for the rest of the batch (said
// once on standard error) and such calls are answered at once. Any answer of that kind of call
// makes it count afresh.
//
// Each batch starts with a clean memory (BeginBatchHangMemory), so a tool given up in one batch
// is asked again in the next; the memory is cleared when a batch ends too, so files added after
// it are asked afresh. Only the automatic batch of a command-line run continues what adding that
// run's files learned just before (KeepHangsForNextBatch): the two are one job.
#include "engine/tools/ShortRuns.h"

#include <QString>
#include <QStringList>

namespace kelvara
{

inline constexpr int HangsInARow = 3;

// How a call is answered without starting the tool.
enum class THungBefore {
    No,        // it is run
    ThisCall,  // the same call hung before: it was ended by its limit then
    EveryCall, // the tool did not answer this kind of call nor its question: it is not started
    Asking,    // the tool is being asked whether it answers at all: the caller that asks it
               // holds such calls until the answer is noted; any other runs them
};

THungBefore ToolHungBefore(const QString &exe, const QStringList &args);
// What a call answered without a run gives (hung is not No): no lines, the exit code -1, timed
// out, and taken as hanging for EveryCall.
TToolOutput HungAnswer(THungBefore hung);

// A short run of exe with args has ended: out as it gave it, TimedOut when its limit ended it
// (whatever the exit code otherwise). A run ended by a stopping signal is not noted. True when
// the tool is to be asked now whether it answers at all: the caller runs it with
// ToolQuestionArgs() and the same limit, and notes the result with NoteToolQuestion.
bool NoteShortRun(const QString &exe, const QStringList &args, const TToolOutput &out);
// The question that reads no file of the user's.
QStringList ToolQuestionArgs();
// The result of the question asked after the hangs of exe with args. A question ended by a
// stopping signal, or not asked at all (its loop ended first: asked is false), leaves the count
// one short of the limit, so the next hang asks again.
void NoteToolQuestion(const QString &exe, const QStringList &args, const TToolOutput &answer,
                      bool asked = true);
// The kind of a call as the counting sees it, for a caller that holds calls while it asks.
QString KindOfCall(const QString &exe, const QStringList &args);

// One short run with the memory, for a caller that runs one at a time: answered from it without
// starting the tool, or run by run and noted, and the tool asked (by run too) when that is due.
TToolOutput RunRemembered(const QString &exe, const QStringList &args, const TToolRunner &run);

// A batch begins: what hung before is forgotten, unless KeepHangsForNextBatch was said since.
void BeginBatchHangMemory();
// The next batch converts the files just added by the same run, and goes on with what hung
// while they were added.
void KeepHangsForNextBatch();
// A batch has ended: what hung in it is forgotten.
void EndBatchHangMemory();
// Forgets everything, as at the program's start (for tests).
void ForgetHungTools();

} // namespace kelvara
