#pragma once
// Shared pieces of the executable readers: the first four bytes of a file, and one reader
// that never reads outside the file.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

namespace kelvara
{

struct TBitsInfo {
    std::uint8_t B1 = 0, B2 = 0, B3 = 0, B4 = 0;
    QString BitsStr; // the four bytes as characters, others shown as the replacement
};

// The whole file in memory up to MaxMemorySize bytes, else read through the open file. Every
// read is checked against the file's size first (in 64 bits), so no offset taken from the
// file's own headers can reach outside it.
class TBoundedReader
{
  public:
    // False when the file cannot be opened or read.
    bool Open(const QString &FileName, std::int64_t MaxMemorySize);
    void Close();
    bool IsOpen() const { return FOpen; }
    std::int64_t Size() const { return FSize; }
    bool InFile(std::int64_t Offset, std::int64_t Count) const
    {
        return Offset >= 0 && Count >= 0 && Offset <= FSize && Count <= FSize - Offset;
    }
    // Reads exactly Count bytes at Offset, or nothing and false.
    bool Read(std::int64_t Offset, void *Dest, std::int64_t Count);
    bool ReadBytes(std::int64_t Offset, std::int64_t Count, QByteArray &Dest);
    bool InMemory() const { return !FFile; }

  private:
    bool FOpen = false;
    std::int64_t FSize = 0;
    QByteArray FData;
    std::unique_ptr<QFile> FFile;
};

} // namespace kelvara
