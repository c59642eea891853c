#pragma once
// What an unattended run says on standard error. Nobody watches such a run, so every input it
// did not convert and every row that failed is named there, one line each, behind the
// program's name, so a script can tell the program's own lines from anything else.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace kelvara
{

// Text with each "%s" replaced by the next of args, left to right. A "%s" inside an argument
// (a file may be named so) stays as it is.
QString ConsoleText(const QString &text, std::initializer_list<QString> args);

// "Kelvara: " + text, the form of every line the program writes on standard error.
QString ConsoleLine(const QString &text);

// The text with every control character written out (\n, \r, \t, \x1b, \x7f, \u009b), so a
// name or a tool's line cannot start a line of its own or steer the terminal.
QString EscapeControls(const QString &text);

// Writes ConsoleLine(text) and a line end to standard error (or to the sink a test set), its
// control characters escaped: one report is always one line.
void ReportLine(const QString &text);
// The same for a line that has its "Kelvara: " already.
void WriteConsoleLine(const QString &line);

// Replaces where ReportLine writes (nullptr: standard error); returns the previous sink.
using TReportSink = std::function<void(const QString &line)>;
TReportSink SetReportSink(TReportSink sink);

// A tool's captured lines with each of names that holds a line feed put back together: the
// runner splits the tool's output at every line feed, the ones inside a name too.
QStringList JoinSplitNames(const QStringList &output, const QStringList &names);

// The encoder's last message lines in a run's captured output, oldest first: at most max
// lines, leaving out blank and progress lines and the indented report of streams and tags.
QStringList LastMessageLines(const QStringList &output, int max = 3);

} // namespace kelvara
