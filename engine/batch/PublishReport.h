#pragma once
// How a row tells what became of its output after the encoder: the line an automatic run writes
// on standard error, worded from what publishing did, and the failure's text of a write that
// failed, with the system's reason.
#include "engine/batch/OutputPublish.h"

#include <QString>

namespace kelvara
{

struct TPublishWords {
    QString Notice;  // a line for standard error, or empty
    QString Failure; // the row failed: its reason, else empty
};

// The words for result; input is the row's file and output the name the file was published
// under (or meant for). The row's status is the batch's to word, from result.
TPublishWords WordPublishResult(const TPublishResult &result, const QString &input,
                                const QString &output);

// "Cannot save file (No space left on device): <output>", or where an older file was to be
// replaced, that it is kept; the system's words for error.
QString CannotWriteText(const QString &output, int error, bool replacing);

} // namespace kelvara
