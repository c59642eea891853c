#pragma once
// SHA-1 of a stream or a file, read in blocks of 64512 bytes, with its time and speed.

#include "foundation/HashCommon.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace kelvara
{

inline constexpr qint64 Sha1BlockSize = 0xFC00;

// Hashes the bytes from StartPos (held within 0..size) to the end; true when all of them were
// hashed. False on a stop by OnProgress or a read that fails or ends early; Result then holds
// only StreamSize.
bool StreamSha1(QIODevice &Stream, THashResultRec &Result, const THashProgress &OnProgress = {},
                qint64 StartPos = 0);

// False as well when the file cannot be opened for reading.
bool FileSha1(const QString &FileName, THashResultRec &Result,
              const THashProgress &OnProgress = {});

// The digest bytes as hexadecimal digits, upper case.
QString DigestToHexStr(const QByteArray &Digest);

} // namespace kelvara
