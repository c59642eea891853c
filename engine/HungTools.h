#pragma once
// The tools that did not answer a short run in time. A tool that hangs on a call hangs on the
// next one of the same kind as well: a batch of many files would otherwise wait the whole
// short-run limit again for every file. A call is of the same kind when it asks the same of
// the same program (its arguments other than the input file, "-i <file>", are the same) and
// the program's file has not been replaced since; such a call is answered at once as timed
// out, without starting the tool.
#include <QString>
#include <QStringList>

namespace kelvara
{

// The call of exe with args has timed out before, on the program's file as it is now.
bool ToolHungBefore(const QString &exe, const QStringList &args);
// Remembers that the call of exe with args was ended by its limit.
void NoteToolHung(const QString &exe, const QStringList &args);
// Forgets every tool that hung (for tests).
void ForgetHungTools();

} // namespace kelvara
