#pragma once
// The settings file as its owner left it: one the owner made read-only is never replaced, and
// one that holds lines the reader could not use is kept as "<name>.bad" before it is
// replaced, so nothing the user wrote into it is lost. The replaced file keeps its mode (the
// atomic save copies it).
#include "foundation/MemIniFile.h"

#include <QString>

namespace kelvara
{

// The file exists and may not be replaced: this user cannot write it, or it has no write bit
// at all (its owner made it read-only; the administrator could still write it).
bool SettingsFileReadOnly(const QString &IniName);

// The line "\"<file>\" is read-only: the settings are not saved", for standard error.
QString SettingsReadOnlyText(const QString &IniName);

// The copy kept of a file with lines that could not be used.
QString BadSettingsCopyName(const QString &IniName);

// What the reader could not use in the file, for the user: empty when every line was used.
QString UnusedSettingsLinesText(const QString &IniName, const TIniDocument &Ini);

// Copies the file byte for byte (and with its mode) to BadSettingsCopyName, replacing an
// older copy, so one copy is kept. False with the reason in Error when it cannot be done.
bool KeepBadSettingsCopy(const QString &IniName, QString *Error = nullptr);

} // namespace kelvara
