#pragma once
// Whether a media file is whole or cut, told by the file itself: every container frames its
// data with sizes (boxes, elements, chunks, tags, pages, frames, packets). A file is cut when
// its last unit ends before the size it declares or a declared size runs past the file's end;
// whole when its last unit is whole (trailing tags, padding and void elements allowed) and its
// declared sizes fit. A placeholder size (0, all ones, or one of the few values just under
// 2 GiB that tools writing to a pipe leave) declares nothing. A run of zeros at the end, past
// the few KB of padding whole files carry, is where units must go on: a cut, unless the units
// before it are whole and reach a length the file declares. Files are read in bounded pieces
// (their start, their end, a walk of top-level units), never whole when they are large.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class QFile;

namespace kelvara
{

enum class TFramingVerdict {
    Unknown, // no rule knows the container, or nothing in it can show a cut
    Whole,
    Cut,
};

// What shows a cut; each has its words in the string table.
enum class TFramingCut {
    None,
    EndsInsideLastUnit, // the file ends inside its last box, element, chunk, tag, page or frame
    DeclaredPastEnd,    // a size the file declares runs past its end
    EndsBeforeDeclared, // the units stop before the size a header declares
    NoEndOfStream,      // a stream whose end is marked (Ogg's last page) lacks the mark
    Damaged,            // a unit where one must start does not (a broken size chain)
    MissingPart,        // a part every whole file has is missing (an MP4's movie box, a
                        // WAV's data, an AVI's "movi" list): the file ends before it
    ZeroTail,           // the file ends in zeros where its units must go on
};

struct TFraming {
    TFramingVerdict Verdict = TFramingVerdict::Unknown;
    TFramingCut Cut = TFramingCut::None;
    // The rule's container: "mp4", "matroska", "wav", "avi", "flv", "ogg", "mp3", "adts",
    // "flac", "mpegts", "aiff", "asf", "realmedia", "qcp", "dtshd", "amv", "wavpack", "tta", "ape",
    // "musepack", "amr", "truehd", "dts", "ac3", "mpegps", "gsm"; empty when none matched.
    QString Container;
    // Exact lengths the file declares, in seconds, by the encoder's stream index (0 where a
    // stream has none, or only an estimate): an MP4 track's sample table, a FLAC STREAMINFO
    // sample count, a Xing frame count whose byte count matches the file.
    QList<double> StreamSeconds;
    // The exact length of the whole file where it declares one (a finished Matroska segment's
    // Duration); 0 when it declares none.
    double FileSeconds = 0;
    // Where the whole data stops: the end of the last whole unit (the file's size when whole);
    // -1 when unknown.
    std::int64_t WholeBytes = -1;
    // The end of the last bytes that may well be zeros in a whole file (sample data that is
    // silence): zeros before it are content, not a cut. -1 when there are none.
    std::int64_t ZerosAllowedTo = -1;
    // The file's writer filled in its count at the end, but it is no exact length: a count that
    // takes in bytes after the last frame (as a copy keeps them), or the last granule of a
    // stream whose samples start late (where it ends, not how long it lasts).
    bool CountInexact = false;
    // How many zero bytes end the file past that and past the padding whole files carry
    // (where units must go on); 0 when none.
    std::int64_t ZeroTailBytes = 0;
    // The walk spent its budget before it could tell (the verdict is Unknown).
    bool OverBudget = false;
};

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

    explicit TFramingReader(QFile &file);
    // The same, seeing the file as if it ended after its first size bytes.
    TFramingReader(QFile &file, std::int64_t size);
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
    QFile &FFile;
    std::int64_t FSize = 0;
    int FReads = 0;
    std::int64_t FBytesRead = 0;
    QByteArray FWindow;
    std::int64_t FWindowAt = -1;
    std::int64_t FUnits = 0;
    std::int64_t FStartedMs = 0;
    bool FExhausted = false;
};

// One row of the table of rules: whether a file's first bytes (and its name's extension,
// lower case, without the dot) belong to the container, and the walk that judges it.
struct TFramingRule {
    const char *Container;
    bool (*Matches)(const QByteArray &head, const QString &suffix);
    TFraming (*Judge)(TFramingReader &reader);
};

// The table, in the order the rules are asked (the first that matches judges).
const QList<TFramingRule> &FramingRules();

// The verdict for a file; Unknown when it cannot be opened, no rule matches, or the walk spent
// its budget (then OverBudget is set, for the checks of what the program wrote).
TFraming ReadFraming(const QString &fileName);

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

// Zeros whole files carry at their end (a block's padding): a longer run is no padding.
constexpr std::int64_t ZeroPaddingBytes = 16 * 1024;

} // namespace kelvara
