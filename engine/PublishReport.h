#pragma once
// How a row tells what became of its output after the encoder: the row's status and the line an
// automatic run writes on standard error, worded from what publishing did, and the failure's
// text of a write that failed, with the system's reason.
#include "engine/OutputPublish.h"

#include <QString>

namespace kelvara
{

struct TPublishWords {
    QString Status;  // what the row shows
    QString Notice;  // a line for standard error, or empty
    QString Failure; // the row failed: its reason, else empty
};

// The words for result; status is what the row showed before (its name's policy), input the
// row's file and output the name the file was published under (or meant for).
TPublishWords WordPublishResult(const TPublishResult &result, const QString &status,
                                const QString &input, const QString &output);

// "Cannot save file (No space left on device): <output>", or where an older file was to be
// replaced, that it is kept; the system's words for error.
QString CannotWriteText(const QString &output, int error, bool replacing);

} // namespace kelvara
