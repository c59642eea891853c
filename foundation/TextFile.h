#pragma once
// Reading text files whose encoding is not known in advance (language files, version files,
// file lists, compressed INI lists): the byte-order mark decides, and without one the bytes
// are UTF-8 when they are valid UTF-8, else Windows-1252.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;
class QStringDecoder;

namespace kelvara
{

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

// Reads text one line at a time under the rules of DecodeText and SplitLines, holding no more
// than a block of the file and the line being read, so a long list never sits in memory whole.
// Without a byte-order mark the device is read once beforehand to learn whether it is all
// UTF-8, so it must be seekable.
class TTextLineReader
{
  public:
    // device is open for reading, at its start. More than maxBytes (0: no limit) is never read;
    // a device that holds more ends the reading with TooLong.
    explicit TTextLineReader(QIODevice &device, qint64 maxBytes = 0);
    ~TTextLineReader();
    TTextLineReader(const TTextLineReader &) = delete;
    TTextLineReader &operator=(const TTextLineReader &) = delete;

    // The next line without its line end; false at the end, on a read error and past maxBytes.
    bool ReadLine(QString &line);
    bool TooLong() const { return FTooLong; }
    bool Failed() const { return FFailed; }

  private:
    enum class TEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
    bool ReadBlock(QByteArray &block);
    bool Fill();

    QIODevice &FDevice;
    qint64 FMaxBytes;
    qint64 FBytesRead = 0;
    TEncoding FEncoding = TEncoding::Utf8;
    std::unique_ptr<QStringDecoder> FDecoder;
    QString FPending;
    qsizetype FPos = 0;  // start of the next line in FPending
    qsizetype FScan = 0; // FPending before this holds no line end of the next line
    bool FEnd = false;
    bool FTooLong = false;
    bool FFailed = false;
};

} // namespace kelvara
