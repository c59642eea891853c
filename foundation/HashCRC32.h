#pragma once
// CRC-32 (zlib's, the ISO-HDLC polynomial) of a stream or a file, read in blocks of 102400
// bytes.

#include "foundation/HashCommon.h"

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <optional>

namespace kelvara
{

inline constexpr qint64 Crc32BlockSize = 102400;

// The CRC of the bytes from StartPos (held within 0..size) to the end of the stream. Empty
// when a read fails or ends early: a file that shrinks while it is read never loops. A stop
// by OnProgress gives the partial CRC, which the caller must not use.
std::optional<std::uint32_t> GetStreamCrc32(QIODevice &Stream, const THashProgress &OnProgress = {},
                                            qint64 StartPos = 0);

// Empty as well when the file cannot be opened for reading.
std::optional<std::uint32_t> GetFileCrc32(const QString &FileName,
                                          const THashProgress &OnProgress = {});

} // namespace kelvara
