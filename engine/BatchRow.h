#pragma once
// One row of a batch: what the row knows while its steps run (gone when the row ends), and the
// one outcome it ends with, which the batch words on the row, the console and the error log.
// The steps themselves are the batch's (engine/BatchRow.cpp; the name beside the rules of
// output names in engine/Batch.cpp), in the order a row takes them: wait, analyse, wait, name,
// folder, command line, temporary file, encode, judge, check the output, tags, dates, publish,
// status.
#include "engine/EarlyEnd.h"
#include "engine/framing/Framing.h"
#include "engine/PROCS.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kelvara
{

enum class TBatchEnd;

// A file as it was at one moment: whether it was there, its size and its time of last write.
struct TOutputStamp {
    bool Exists = false;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Time{};
    bool operator==(const TOutputStamp &) const = default;
    static TOutputStamp Of(const QString &fileName);
};

// What a failed row logs: the reason the console gives, the error log's text, the command line
// and the encoder's lines as it wrote them.
struct TRowFailure {
    QString Reason;
    QString LogEntry;
    QString Params;
    QStringList Output;
};

// The state of one row while its steps run.
struct TRow {
    std::int32_t Index = -1;
    int Number = 0; // its place among the checked rows, from 1
    QString Input;
    bool Chapter = false;
    QString Ext;
    // What the row will show.
    QString Status;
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
    // Whether the encoder was started for File, File as it was before, and the exit code.
    bool EncoderRan = false;
    TOutputStamp Before;
    std::uint32_t ExitCode = 0;
    QString Params;
    QStringList RunArgs;
    TFileTimes Times;
    bool TimesRead = false;
    // The encoder wrote File (what is left of it once an empty result went).
    bool Wrote = false;
    // The output is no good (a failure, or tags stopped midway), and what the failure logs.
    bool Failed = false;
    std::optional<TRowFailure> Failure;
    // A stop ended the tags: the console says the row stopped.
    bool TagsStopped = false;
    // The encoder had ended well before the tags and publishing.
    bool EndedWell = false;
    // Publishing: another run took the name and the policy skipped; a line for the console.
    bool PublishSkipped = false;
    QString Notice;
    // A stop left the temporary file unpublished, for the final clean-up to offer.
    bool PartLeft = false;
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

struct TRowOutcome {
    TRowEnd End = TRowEnd::Failed;
    // What the row and the progress window show, in the error colour or not; a row skipped by
    // its name shows that already.
    bool ShowStatus = true;
    QString Status;
    bool ErrorColour = true;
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
};

} // namespace kelvara
