#pragma once
// Small file helpers the suites share.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace kelvara::test
{

// Writes bytes to path, replacing what was there; a file that cannot be opened fails the test.
void writeFile(const QString &path, const QByteArray &bytes);

// Writes a script to path that only its owner may read, write and run; false when it cannot.
bool writeScript(const QString &path, const QByteArray &text);

// The whole content of a file, empty when it cannot be read.
QByteArray readFile(const QString &path);
// The whole content of a file, "<missing>" when it cannot be read.
QByteArray readAll(const QString &path);
// Writes bytes to path; false when it cannot.
bool writeAll(const QString &path, const QByteArray &bytes);

// Every file of a folder by name, the hidden ones a run may have left behind too.
QStringList filesIn(const QString &dir);
// The permission bits of a file, 0 when it cannot be read.
mode_t modeOf(const QString &path);

} // namespace kelvara::test
