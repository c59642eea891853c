#pragma once
// One row of a batch: what the row knows while its steps run (gone when the row ends), and the
// one outcome it ends with, which the batch words on the row, the console and the error log.
// The steps themselves are the batch's (engine/batch/BatchRow.cpp; the name beside the rules of
// output names in engine/batch/Batch.cpp), in the order a row takes them: wait, analyse, wait,
// name, folder, command line, temporary file, encode, judge, check the output, tags, dates,
// publish, status.
#include "engine/batch/EarlyEnd.h"
#include "engine/framing/Framing.h"
#include "engine/PROCS.h"
#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kelvara
{

enum class TBatchEnd;

// What the rules of output names found for a row's output (which its status tells).
enum class TNameFound {
    Free,        // the name was free
    Overwritten, // a file of that name exists and the policy overwrites it
    Renamed,     // the output took another name
    Skipped,     // a file of that name exists and the policy skips the row
};

// What a failed row logs: the reason the console gives, the error log's text, the command line
// and the encoder's lines as it wrote them.
struct TRowFailure {
    QString Reason;
    QString LogEntry;
    QString Params;
    QStringList Output;
    // The encoder failed with nothing to say but its exit code, which the row then shows.
    bool ShowsExitCode = false;
};

// What one row has found and done while its steps run.
struct TRow {
    std::int32_t Index = -1;
    int Number = 0; // its place among the checked rows, from 1
    QString Input;
    bool Chapter = false;
    QString Ext;
    // What the rules of output names found (after publishing, what publishing did with the name).
    TNameFound Name = TNameFound::Free;
    // The output's name before a number was added to it, and the output's name (after
    // publishing, the name it took).
    QString Base;
    QString Output;
    // The file the encoder writes: the temporary file beside the output (the output itself in
    // a script); empty before it is known.
    QString File;
    // The temporary file is the batch's to publish as Output.
    bool Publishing = false;
    // Output is an existing file that the overwrite policy replaces.
    bool Replacing = false;
    // Whether the encoder was started for File, File as it was before (none: not there), and
    // the exit code.
    bool EncoderRan = false;
    std::optional<platform::FileFacts> Before;
    std::uint32_t ExitCode = 0;
    QString Params;
    QStringList RunArgs;
    TFileTimes Times;
    bool TimesRead = false;
    // The encoder wrote File (what is left of it once an empty result went).
    bool Wrote = false;
    // A stop was seen once the encoder's step was over.
    bool StopSeen = false;
    // The encoder had ended well, and nothing failed before publishing.
    bool EndedWell = false;
    // The input's own framing, read before the encoder runs: whether it is whole.
    TFraming InputFraming;
    // What the encoder's lines say of the run, read once when it ended.
    TInputReport Report;
};

// How a row ended.
enum class TRowEnd {
    Converted, // published under its own name (or replacing the file of that name)
    Renamed,   // published under another name
    Skipped,   // its output exists and the policy skips it
    Failed,    // for the reason the failure logs
    Stopped,   // a stop came before it was converted
    Scripted,  // its command went into the script
    EndsBatch, // its message ends the batch (a setting, the output folder, the encoder)
};

// How a row ended, with the facts its words are made of (TBatch::WordOutcome).
struct TRowOutcome {
    TRowEnd End = TRowEnd::Failed;
    // Whether the row and the progress window show a status; a row skipped by its name shows
    // that already.
    bool ShowStatus = true;
    // What became of the output's name (the status of a converted, stopped or scripted row).
    TNameFound Name = TNameFound::Free;
    // A stop came once the encoder's step was over, or ended the tags: the row shows it aborted.
    bool Aborted = false;
    std::optional<TRowFailure> Failure;
    QString Notice;        // a line for standard error (a skip, a name taken meanwhile)
    bool TellStop = false; // a stopping signal ended the row: standard error says so
    // EndsBatch: the message, its box's flags and how the batch ends.
    QString Message;
    unsigned MessageFlags = 0;
    std::optional<TBatchEnd> BatchEnd;
    // A stop was seen: no later row starts.
    bool EndsWalk = false;

    // The outcome of a row whose message ends the batch.
    static TRowOutcome EndingBatch(const QString &message, unsigned flags, TBatchEnd end);
    // The outcome of a row that failed for reason, logged without a command line.
    static TRowOutcome Failing(const QString &reason);
    static TRowOutcome Ending(TRowEnd end);
};

} // namespace kelvara
