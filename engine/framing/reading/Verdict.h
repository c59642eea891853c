#pragma once
// What a framing walk tells of a file: whether it is whole or cut, what shows a cut, and the
// lengths and places the file declares, for the checks of what the program wrote.
#include <QList>
#include <QString>
#include <cstdint>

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

// The unit a container frames its data in, by the word the texts use for it.
enum class TFramingUnit { Frame, Box, Element, Chunk, Tag, Page, Packet };

struct TFraming {
    TFramingVerdict Verdict = TFramingVerdict::Unknown;
    TFramingCut Cut = TFramingCut::None;
    // The rule's container: "mp4", "matroska", "wav", "avi", "flv", "ogg", "mp3", "adts",
    // "flac", "mpegts", "aiff", "asf", "realmedia", "qcp", "dtshd", "amv", "wavpack", "tta", "ape",
    // "musepack", "amr", "truehd", "dts", "ac3", "mpegps", "gsm"; empty when none matched.
    QString Container;
    // The unit the rule's container frames its data in (a frame when none matched).
    TFramingUnit Unit = TFramingUnit::Frame;
    // Its tracks' declared lengths say where each ends, not how long it lasts (its rule's).
    bool TrackLengthsAreEnds = false;
    // Exact lengths the file declares, in seconds, by the encoder's stream index (0 where a
    // stream has none, or only an estimate): an MP4 track's sample table, a FLAC STREAMINFO
    // sample count, a Xing frame count whose byte count matches the file.
    QList<double> StreamSeconds;
    // The exact length of the whole file where it declares one (a finished Matroska segment's
    // Duration); 0 when it declares none.
    double FileSeconds = 0;
    // Exact lengths the file declares that the encoder's time need not reach, by the encoder's
    // stream index: a WavPack total (a copy's time stops at its last block's start), an AVI
    // audio stream's length, the play time of an ASF file of one stream. What a conversion
    // writes is held to them by its own length.
    QList<double> HeldSeconds;
    // Where the whole data stops: the end of the last whole unit (the file's size when whole);
    // -1 when unknown.
    std::int64_t WholeBytes = -1;
    // Where the last whole unit's own padding starts (an ASF packet's, which its header
    // counts): zeros from there to WholeBytes are the unit's. -1 when none is known.
    std::int64_t PaddedFrom = -1;
    // Where the units inside the file's last fragment end (an MP4 fragment's samples, by its
    // track runs), in order: zeros that start at one start after a whole unit, zeros that start
    // before one inside it. Empty when none are told.
    QList<std::int64_t> InnerEnds;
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
    // The bytes of the data packets the file declares (an ASF data object's count times their
    // one size); -1 when it declares none. A copy repacks the packets it read: one that holds
    // far fewer bytes than its input lost what its demuxer skipped (zeros in the middle).
    std::int64_t PacketBytes = -1;
    // The walk spent its budget before it could tell (the verdict is Unknown).
    bool OverBudget = false;
};

// Zeros whole files carry at their end (a block's padding): a longer run is no padding.
constexpr std::int64_t ZeroPaddingBytes = 16 * 1024;

} // namespace kelvara
