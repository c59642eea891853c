#pragma once
// The table of framing rules: one row for each container a rule knows.
#include "engine/framing/Reader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvara
{

// One row of the table of rules: how strongly a file's first bytes (and its name's extension,
// lower case, without the dot) show the container, the names the container is given, and the
// walk that judges it.
struct TFramingRule {
    const char *Container;
    TProbe (*Probe)(const QByteArray &head, const QString &suffix);
    TFraming (*Judge)(TFramingReader &reader);
    QStringList Suffixes;
};

// The table, a listing in no order that matters.
const QList<TFramingRule> &FramingRules();

// The rule that judges a file: the one whose probe shows the container most strongly; between
// equal probes the one the file is named for, then the container's name, so a pick never
// depends on where a row stands. Null when no rule knows the file.
const TFramingRule *PickFramingRule(const QByteArray &head, const QString &suffix);

} // namespace kelvara
