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

// Writes ConsoleLine(text) and a line end to standard error (or to the sink a test set).
void ReportLine(const QString &text);

// Replaces where ReportLine writes (nullptr: standard error); returns the previous sink.
using TReportSink = std::function<void(const QString &line)>;
TReportSink SetReportSink(TReportSink sink);

// The encoder's last message lines in a run's captured output, oldest first: at most max
// lines, leaving out blank and progress lines and the indented report of streams and tags.
QStringList LastMessageLines(const QStringList &output, int max = 3);

} // namespace kelvara
