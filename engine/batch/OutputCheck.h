#pragma once
// Whether a file the encoder wrote reads back whole before it is published: its own framing is
// complete, it holds the bytes the encoder reported writing, and the length it declares is no
// longer than the time the encoder reported converting. The file is the program's own, written
// to a file it can seek in, so a header whose length its writer fills in at the end and which
// still declares none lost that rewrite (a share or a FUSE folder that drops writes, a stick
// pulled, an encoder that cuts its own output).
#include "engine/batch/EarlyEnd.h"

#include <QString>

namespace kelvara
{

// When the check runs: on the encoder's file, or after the tags went in (the size then is the
// tags' as well as the encoder's).
enum class TOutputStage { Encoded, Tagged };

// What the row made of its input: a part of it (a chapter, a time range) with the stream copied
// keeps headers that speak of the whole input (FLAC's sample count): its length is the part's.
enum class TOutputMade { Whole, PartCopied };

// Empty when file reads back whole against what the encoder reported of its run and holds, by
// its own framing, what the row asked of it (asked); else the row's failure, naming shownName
// (the output's name the user knows) and what is missing.
QString OutputNotWholeText(const QString &file, const QString &shownName,
                           const TInputReport &report, TOutputStage stage = TOutputStage::Encoded,
                           TOutputMade made = TOutputMade::Whole, const TAskedLength &asked = {});

} // namespace kelvara
