#pragma once
// What every framing rule reads through: bounded reads of the file with the walk's budget and the
// verdicts the rules give; the fields of the pieces it returns are read through the cursor
// (Cursor.h).
#include "engine/framing/reading/Verdict.h"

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
// jumps far), so a walk of tiny units costs a copy per header, not a seek and a read. The budget
// is counted in what the walk does, never in time, so the same file gets the same verdict on any
// machine at any load: every read spends one unit and the bytes it takes from the file (a large
// piece its whole length, a window refill the window), and a rule spends more units for what it
// counts inside what it read (Spend). Once the units or the bytes are spent, reads give nothing
// and the verdict tells nothing (Exhausted): a crafted file of millions of units, or of a huge
// movie box, must not hold the run nor fill its memory. A read that stalls (a share that stops
// answering) is no part of this budget: the worker that judges a file is held to the short-call
// limit, which ends the wait, never the verdict.
class TFramingReader
{
  public:
    static constexpr std::int64_t WindowBytes = 64 * 1024;
    static constexpr std::int64_t JumpBytes = 4 * 1024; // the window after a far jump
    static constexpr std::int64_t UnitBudget = 1000000;
    // Bytes a verdict may take from the file, its zero-tail judgement included: well under the
    // 64 MB any file is allowed to cost.
    static constexpr std::int64_t ByteBudget = 48 * 1024 * 1024;

    explicit TFramingReader(platform::OpenFile &file);
    // The same, seeing the file as if it ended after its first size bytes.
    TFramingReader(platform::OpenFile &file, std::int64_t size);
    // A file a caller holds as a QFile, read through a descriptor of the reader's own opened by
    // its name.
    explicit TFramingReader(QFile &file);
    // The first size bytes of what parent reads, spending parent's budget: a second look at the
    // same file within one verdict costs what it reads, not a fresh budget.
    TFramingReader(TFramingReader &parent, std::int64_t size);
    ~TFramingReader();
    TFramingReader(const TFramingReader &) = delete;
    TFramingReader &operator=(const TFramingReader &) = delete;
    std::int64_t Size() const { return FSize; }
    // Up to length bytes at offset (fewer at the end of the file, none past it; none once the
    // budget is spent).
    QByteArray Read(std::int64_t offset, std::int64_t length);
    // The same, kept as the window whatever its length, so a walk that goes on through it reads
    // nothing twice (a piece near the end that a walk picks up in).
    QByteArray Hold(std::int64_t offset, std::int64_t length);
    // How many reads were made: the tests keep large files from being read whole.
    int Reads() const { return FReads; }
    // How many bytes those reads returned.
    std::int64_t BytesRead() const { return FBytesRead; }
    // How many bytes were taken from the file for them (window refills whole), and how many
    // units were spent, this reader's and those that share its budget.
    std::int64_t FileBytes() const { return FBudget->Bytes; }
    std::int64_t UnitsSpent() const { return FBudget->Units; }
    // Spends units of the budget; false once it is spent.
    bool Spend(std::int64_t units = 1);
    bool Exhausted() const { return FBudget->Exhausted; }
    // Spends what is left: a unit larger than any real file's (a movie box of hundreds of MB)
    // leaves the verdict telling nothing.
    void SpendAll() { FBudget->Exhausted = true; }

  private:
    struct TBudget {
        std::int64_t Units = 0;
        std::int64_t Bytes = 0;
        bool Exhausted = false;
        // The last piece held by a reader of this verdict: a second look near the end (the
        // bytes before a file's zeros) takes from it what it already read.
        QByteArray Held;
        std::int64_t HeldAt = -1;
    };
    // Spends bytes taken from the file; false (and nothing read) once they would pass the budget.
    bool SpendBytes(std::int64_t bytes);
    // One positioned read of length bytes: fewer only at the file's end or on an error.
    QByteArray ReadFile(std::int64_t offset, std::int64_t length);
    // The same for a held piece, its bytes spent, taking what the verdict's last held piece
    // already has.
    QByteArray ReadHeld(std::int64_t offset, std::int64_t length);

    std::unique_ptr<platform::OpenFile> FOwnFile;
    platform::OpenFile *FFile = nullptr;
    std::int64_t FSize = 0;
    int FReads = 0;
    std::int64_t FBytesRead = 0;
    QByteArray FWindow;
    std::int64_t FWindowAt = -1;
    TBudget FOwnBudget;
    TBudget *FBudget = &FOwnBudget;
};

// A size field that declares nothing: 0, all ones, or, in a 4-byte field, one in the band
// 0x7FFFF000-0x7FFFFFFF less a header's bytes that runs past the file's end (a sound
// recorder's 0x7FFFFFFF, an editor's 0x7FFFF000). Any other size declares what it says.
bool PlaceholderSize(std::uint64_t declared, std::uint64_t available, unsigned fieldBytes = 4);

// The verdicts every rule gives.
TFraming FramingResult(TFramingVerdict verdict, TFramingCut cut, std::int64_t wholeBytes);
inline TFraming CutVerdict(TFramingCut cut, std::int64_t wholeBytes)
{
    return FramingResult(TFramingVerdict::Cut, cut, wholeBytes);
}
inline TFraming WholeVerdict(std::int64_t wholeBytes)
{
    return FramingResult(TFramingVerdict::Whole, TFramingCut::None, wholeBytes);
}

// The piece's bytes, for what is no field: a search byte by byte, a checksum over a span. Fields
// are read through the cursor (Cursor.h).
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
