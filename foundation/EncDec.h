#pragma once
// The block descrambler of the resource container's payloads.
//
// Input: a 52-byte key header, then the scrambled data. Header byte 4 is the mode: 0 = data
// unchanged, 2 = base descrambling with corrections, any other value = base descrambling only.
// The data is worked in blocks of 32768 bytes; i is the byte's index within its block, and all
// arithmetic is on bytes, wrapping around:
//   base:        b = b - K(i) - (i mod 256), K(i) = key[11] for even i, key[23] for odd i
//   mode 2, i>0: i mod 3 = 0:  b = b - key[7]
//                i mod 5 = 0:  b = b + key[13] + key[31]
//                i mod 7 = 0:  b = b - key[19] + key[41]
//                i mod 11 = 0: b = b + key[47]
// A packer scrambles with the inverse of these steps; data scrambled otherwise cannot be read.
//
// Output devices must be resizable: a QBuffer or a file.
#include <QIODevice>
#include <QtGlobal>

#include <functional>

namespace kelvara
{

inline constexpr int DecKeyHeaderSize = 52;
inline constexpr int DecModeOffset = 4;
inline constexpr int DecBlockSize = 32768;

// Progress callback: gets the percentage, returns false to abort.
using TDecProc = std::function<bool(qint32 Percent)>;

class TDec
{
  public:
    TDec();
    ~TDec();

    bool Aborted = false;
    qint32 PercentComplete = 0;
    TDecProc DecProc;

    // Descrambles the input (read from its start) into the output, which is emptied first.
    // False when the input is shorter than the key header (output untouched), when aborted
    // (the output keeps the whole blocks written so far) or when the output cannot be resized.
    bool DecodeStream(QIODevice &InputStream, QIODevice &OutputStream);
    // The same, in place.
    bool DecodeStream(QIODevice &Stream);
};

// Sets a QBuffer's or a file's size and leaves its position at the new end; false for other
// devices.
bool SetStreamSize(QIODevice &Stream, qint64 Size);

} // namespace kelvara
