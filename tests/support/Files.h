#pragma once
// Small file helpers the suites share.
#include <QByteArray>
#include <QString>

namespace kelvara::test
{

// Writes bytes to path, replacing what was there; a file that cannot be opened fails the test.
void writeFile(const QString &path, const QByteArray &bytes);

// Writes a script to path that only its owner may read, write and run; false when it cannot.
bool writeScript(const QString &path, const QByteArray &text);

// The whole content of a file, empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace kelvara::test
