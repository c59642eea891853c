#pragma once
// The tools that did not answer a short run in time. A call that reads a file may hang on that
// file alone (a slow disk or share), so every file gets its own run and its own limit; only the
// same call on the same, unchanged file and program is answered again from its own hang,
// without starting the tool. A tool that hangs on every file must not cost the limit on each
// of them: once HangsInARow calls of one kind (the same program asked the same, the input file
// "-i <file>" left out) have hung with none of that kind answering between, the program is
// taken as hanging for the rest of the run (said once on standard error) and such calls are
// answered at once. Any answer of that kind of call resets the count.
#include <QString>
#include <QStringList>

namespace kelvara
{

inline constexpr int HangsInARow = 3;

// How a call is answered without starting the tool.
enum class THungBefore {
    No,        // it is run
    ThisCall,  // the same call hung before: it was ended by its limit then
    EveryCall, // this kind of call hung HangsInARow times in a row: the tool is not started
};

THungBefore ToolHungBefore(const QString &exe, const QStringList &args);
// The call of exe with args was ended by its limit.
void NoteToolHung(const QString &exe, const QStringList &args);
// The call of exe with args ended within its limit (whatever its exit code).
void NoteToolAnswered(const QString &exe, const QStringList &args);
// Forgets every tool that hung (for tests).
void ForgetHungTools();

} // namespace kelvara
