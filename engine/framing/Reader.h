#pragma once
// What every framing rule reads through: bounded reads of the file with the walk's budget, the
// integers read from the pieces it returns, and the verdicts the rules give.
#include "engine/framing/Framing.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

class QFile;

namespace kelvara
{

namespace platform
{
class OpenFile;
}

// Bounded reads of one open file, with the walk's budget. Reads come through one window of the
// reader's own (a positioned read of WindowBytes where the walk moves on, of JumpBytes where it
// jumps far), so a walk of tiny units costs a copy per header, not a seek and a read. Every read
// spends one unit, and a rule spends more for what it counts inside what it read (Spend); once the
// units or the time are spent, reads give nothing and the verdict tells nothing (Exhausted): a
// crafted file of millions of units must not hold the run.
class TFramingReader
{
  public:
    static constexpr std::int64_t WindowBytes = 64 * 1024;
    static constexpr std::int64_t JumpBytes = 4 * 1024; // the window after a far jump
    static constexpr std::int64_t UnitBudget = 1000000;
    static constexpr int TimeBudgetMs = 1500;

    explicit TFramingReader(platform::OpenFile &file);
    // The same, seeing the file as if it ended after its first size bytes.
    TFramingReader(platform::OpenFile &file, std::int64_t size);
    // A file a caller holds as a QFile, read through a descriptor of the reader's own opened by
    // its name.
    explicit TFramingReader(QFile &file);
    ~TFramingReader();
    TFramingReader(const TFramingReader &) = delete;
    TFramingReader &operator=(const TFramingReader &) = delete;
    std::int64_t Size() const { return FSize; }
    // Up to length bytes at offset (fewer at the end of the file, none past it; none once the
    // budget is spent).
    QByteArray Read(std::int64_t offset, std::int64_t length);
    // How many reads were made: the tests keep large files from being read whole.
    int Reads() const { return FReads; }
    // How many bytes those reads returned.
    std::int64_t BytesRead() const { return FBytesRead; }
    // Spends units of the budget; false once it is spent.
    bool Spend(std::int64_t units = 1);
    bool Exhausted() const { return FExhausted; }

  private:
    // One positioned read of length bytes: fewer only at the file's end or on an error.
    QByteArray ReadFile(std::int64_t offset, std::int64_t length);

    std::unique_ptr<platform::OpenFile> FOwnFile;
    platform::OpenFile *FFile = nullptr;
    std::int64_t FSize = 0;
    int FReads = 0;
    std::int64_t FBytesRead = 0;
    QByteArray FWindow;
    std::int64_t FWindowAt = -1;
    std::int64_t FUnits = 0;
    std::int64_t FStartedMs = 0;
    bool FExhausted = false;
};

// A size field that declares nothing: 0, all ones, or, in a 4-byte field, one in the band
// 0x7FFFF000-0x7FFFFFFF less a header's bytes that runs past the file's end (a sound
// recorder's 0x7FFFFFFF, an editor's 0x7FFFF000). Any other size declares what it says.
bool PlaceholderSize(std::uint64_t declared, std::uint64_t available, unsigned fieldBytes = 4);

// The verdicts every rule gives, and the integers it reads from what the reader returned (bytes
// past the piece read as zeros).
TFraming FramingResult(TFramingVerdict verdict, TFramingCut cut, std::int64_t wholeBytes);
inline TFraming CutVerdict(TFramingCut cut, std::int64_t wholeBytes)
{
    return FramingResult(TFramingVerdict::Cut, cut, wholeBytes);
}
inline TFraming WholeVerdict(std::int64_t wholeBytes)
{
    return FramingResult(TFramingVerdict::Whole, TFramingCut::None, wholeBytes);
}
std::uint64_t ReadBe(const QByteArray &bytes, qsizetype at, int n);
std::uint64_t ReadLe(const QByteArray &bytes, qsizetype at, int n);
std::uint8_t ReadByte(const QByteArray &bytes, qsizetype at);
// The same for a field that counts only when it lies whole in the piece: 0 when the piece ends
// inside it (a size cut short declares nothing).
std::uint64_t ReadBeWithin(const QByteArray &bytes, qsizetype at, int n);
std::uint64_t ReadLeWithin(const QByteArray &bytes, qsizetype at, int n);
// The piece's bytes, for walks that look at them one by one after checking the length.
inline const unsigned char *BytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}
// A four-character code as chunk and box names are written: printable ASCII.
bool FourCharCode(const QByteArray &bytes, qsizetype at);

// How strongly a file's first bytes (and its name) show a container, weakest first: the name's
// extension alone; frames or packets whose sync words and headers follow one another, or a
// container's units gated by its names; a signature at a fixed place.
enum class TProbe { None, ByName, ByFrames, BySignature };
inline TProbe ProbeIf(bool shown, TProbe strength)
{
    return shown ? strength : TProbe::None;
}

} // namespace kelvara
