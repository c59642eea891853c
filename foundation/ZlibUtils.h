#pragma once
// The reader of the program's compressed resource container: a 47-byte header, two variable
// fields and a zlib payload, optionally scrambled (foundation/EncDec.h).
//
// Header (little-endian, no alignment): bytes 0-24 not read; 25: payload size, signed 64-bit;
// 33-41 not read; 42: length A of the first variable field, 44: length B of the second, both
// unsigned 16-bit; 46: descramble flag (0 = plain zlib data). The fields follow at 47, the
// payload at 47 + A + B. A container is valid exactly when the stream is 47 + A + B + payload
// size bytes long and the payload size is not negative.
#include <QIODevice>
#include <QtGlobal>

#include <array>

namespace kelvara
{

inline constexpr int SzlHeaderSize = 47;

// Results.
inline constexpr int SzlOk = 0;
inline constexpr int SzlStreamTooShort = 22; // shorter than the header
inline constexpr int SzlHeaderReadFailed = 25;
inline constexpr int SzlInvalidStream = 40;
inline constexpr int SzlInflateFailed = 41; // corrupt or truncated zlib data

struct TSzlHeader {
    std::array<quint8, 25> Reserved1{};
    qint64 PayloadSize = 0;
    std::array<quint8, 9> Reserved2{};
    quint16 FieldALength = 0;
    quint16 FieldBLength = 0;
    quint8 Descramble = 0;
};

// Reads the header from position 0 and leaves the position behind it.
int ReadSzlHeader(QIODevice &Stream, TSzlHeader &Header);
bool IsValidSzlStream(QIODevice &Stream);
// Unpacks Input into Output (emptied first; a QBuffer or a file). On any failure Output is
// left as it was.
int SzlDecodeStream(QIODevice &Input, QIODevice &Output);
// The same in place; on failure the stream keeps its content.
int SzlDecodeStreamInPlace(QIODevice &Stream);

} // namespace kelvara
