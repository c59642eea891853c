#pragma once
// The table of framing rules: one row for each container a rule knows.
#include "engine/framing/Reader.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelvara
{

// One row of the table of rules: whether a file's first bytes (and its name's extension,
// lower case, without the dot) belong to the container, and the walk that judges it.
struct TFramingRule {
    const char *Container;
    bool (*Matches)(const QByteArray &head, const QString &suffix);
    TFraming (*Judge)(TFramingReader &reader);
};

// The table, in the order the rules are asked (the first that matches judges).
const QList<TFramingRule> &FramingRules();

} // namespace kelvara
