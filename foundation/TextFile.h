#pragma once
// Reading text files whose encoding is not known in advance (language files, version files,
// file lists, compressed INI lists): the byte-order mark decides, and without one the bytes
// are UTF-8 when they are valid UTF-8, else Windows-1252.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kelvara {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);

// Windows-1252 bytes as text; the five bytes the code page leaves undefined map to the
// control characters of the same value, as the Windows conversion does.
QString DecodeWindows1252(QByteArrayView bytes);

// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE and is dropped; without one the
// bytes are UTF-8 when valid, else Windows-1252.
QString DecodeText(QByteArrayView bytes);

// UTF-8 with an optional leading byte-order mark (dropped); malformed bytes become U+FFFD.
QString DecodeUtf8(QByteArrayView bytes);

// Reads a whole file through DecodeText. False (text emptied, error set) when the file
// cannot be opened or read.
bool ReadTextFile(const QString &path, QString &text, QString *error = nullptr);

// Lines as a text list takes them: CR LF, LF and a lone CR each end a line; a line break at
// the very end adds no empty line.
QStringList SplitLines(const QString &text);

} // namespace kelvara
