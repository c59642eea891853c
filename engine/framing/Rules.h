#pragma once
// The table of framing rules: one row for each container a rule knows.
#include "engine/framing/reading/Reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvara
{

// One row of the table of rules: how strongly a file's first bytes (and its name's extension,
// lower case, without the dot) show the container, the walk that judges it, and what the rest
// of the program asks of it.
struct TFramingRule {
    const char *Container;
    TProbe (*Probe)(const QByteArray &head, const QString &suffix);
    TFraming (*Judge)(TFramingReader &reader);
    // The names the container is given: between equal probes the one a file is named for wins.
    QStringList Suffixes;
    // The unit its data is framed in, as a cut's words name it.
    TFramingUnit Unit = TFramingUnit::Frame;
    // The outputs of this type the program writes (by extension, which picks the encoder's
    // writer), each to a file it can seek in: a whole one shows itself whole.
    QStringList Written = {};
    // Those of them whose writer puts the length into the header once the data is written: a
    // whole one declares its length exactly.
    QStringList LengthWritten = {};
    // The lengths its tracks declare say where each ends, not how long it lasts (a Matroska
    // track's duration tag): beside other tracks, one may start late.
    bool TrackLengthsAreEnds = false;
};

// The table, a listing in no order that matters.
const QList<TFramingRule> &FramingRules();

// The rule that judges a file: the one whose probe shows the container most strongly; between
// equal probes the one the file is named for, then the container's name, so a pick never
// depends on where a row stands. Null when no rule knows the file.
const TFramingRule *PickFramingRule(const QByteArray &head, const QString &suffix);

// The rule of the outputs the program writes under an extension (lower case, without the dot);
// null when it writes none a rule knows.
const TFramingRule *WrittenFramingRule(const QString &suffix);

} // namespace kelvara
