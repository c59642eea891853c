#include "engine/framing/Framing.h"

#include "engine/framing/Rules.h"
#include "platform/FileSystem.h"
#include "platform/OpenFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelvara
{

namespace
{

// How far back a zero run is followed: a longer one is no padding wherever it starts.
constexpr std::int64_t ZeroWalkBytes = 16 * 1024 * 1024;
// The shortest run of zeros judged as one: the high bytes of a size field are zeros too.
constexpr std::int64_t MinZeroRun = 16;

// Where the run of zero bytes that ends the file starts, looking no further back than floor;
// -1 when it runs on past the walk's reach.
std::int64_t ZeroRunStart(TFramingReader &reader, std::int64_t floor)
{
    constexpr std::int64_t Block = 64 * 1024;
    std::int64_t at = reader.Size();
    while (at > floor) {
        if (reader.Size() - at >= ZeroWalkBytes)
            return -1;
        const std::int64_t from = std::max(floor, at - Block);
        const QByteArray bytes = reader.Read(from, at - from);
        if (bytes.size() != at - from)
            return at;
        for (qsizetype i = bytes.size(); i > 0; --i)
            if (bytes.at(i - 1) != '\0')
                return from + i;
        at = from;
    }
    return at;
}

// The end of an APE tag's footer the zero run at start begins in (its last bytes are reserved
// zeros, its flags may be zero too); -1 when none.
std::int64_t TagFooterEnd(TFramingReader &reader, std::int64_t start)
{
    constexpr std::int64_t Footer = 32;
    const std::int64_t from = std::max<std::int64_t>(start - Footer, 0);
    const qsizetype at = reader.Read(from, start - from).lastIndexOf("APETAGEX");
    return at >= 0 ? from + at + Footer : -1;
}

bool DeclaresLength(const TFraming &f)
{
    const auto any = [](const QList<double> &l) {
        return std::any_of(l.begin(), l.end(), [](double s) { return s > 0; });
    };
    return f.FileSeconds > 0 || any(f.StreamSeconds) || any(f.HeldSeconds);
}

// Whether the verdict on the bytes before the zeros shows whole units up to where they start:
// a walk may take the head of a cut unit for bytes that are none of the stream's.
bool UnitsReach(const TFraming &g, std::int64_t start)
{
    return g.Verdict == TFramingVerdict::Whole && g.WholeBytes >= start;
}

// A file that ends in zeros is judged as if it ended where they start, whatever the first
// verdict: zeros that start exactly after a whole unit may pad a file up to the padding whole
// files carry, and any length when the units before them reach a length the file declares
// (which the conversion is then held to); zeros that start inside a unit stand where it goes on.
// The run never starts inside the walk's last whole unit: a unit may end in a few zero bytes.
// The units before the zeros are judged on the verdict's one budget.
TFraming WithZeroTail(const TFramingRule &rule, TFramingReader &reader, TFraming f)
{
    const std::int64_t size = reader.Size();
    const std::int64_t floor = std::max<std::int64_t>(f.ZerosAllowedTo, 0);
    if (f.Verdict == TFramingVerdict::Whole && size - floor <= ZeroPaddingBytes)
        return f;
    std::int64_t start = ZeroRunStart(reader, floor);
    TFraming cut;
    cut.Verdict = TFramingVerdict::Cut;
    cut.Cut = TFramingCut::ZeroTail;
    cut.StreamSeconds = f.StreamSeconds;
    cut.FileSeconds = f.FileSeconds;
    // Where the walk stopped before the file's end: the end of its last whole unit.
    const std::int64_t unitsEnd = f.WholeBytes >= 0 && f.WholeBytes < size ? f.WholeBytes : -1;
    // The end of the unit inside the last one that the zeros start in or at, where the walk
    // tells them (a fragment's samples); a unit may end in a few zero bytes.
    const auto inner = std::lower_bound(f.InnerEnds.begin(), f.InnerEnds.end(), start);
    const std::int64_t innerEnd = start > floor && inner != f.InnerEnds.end() ? *inner : -1;
    if (innerEnd > start && innerEnd - start < MinZeroRun)
        start = innerEnd;
    const bool insideUnits =
        start >= 0 && start > floor && innerEnd != start && (unitsEnd > start || innerEnd > start);
    if (insideUnits && unitsEnd > start &&
        (unitsEnd - start < MinZeroRun || (f.PaddedFrom >= 0 && start >= f.PaddedFrom))) {
        start = unitsEnd; // a unit may end in a few zero bytes, or in its own padding
    } else if (start > floor && TagFooterEnd(reader, start) > start) {
        start = TagFooterEnd(reader, start); // a trailing tag's footer ends in zero bytes
    } else if (insideUnits && f.Verdict != TFramingVerdict::Cut) {
        // The zeros start inside a unit whose header the walk took whole: no writer leaves
        // that, however short the run.
        TFramingReader before(reader, start);
        const TFraming g = rule.Judge(before);
        cut.WholeBytes = g.Verdict == TFramingVerdict::Cut && g.WholeBytes >= 0
                             ? std::min(g.WholeBytes, start)
                             : start;
        cut.ZeroTailBytes = size - start;
        return cut;
    }
    cut.WholeBytes = start;
    cut.ZeroTailBytes = start >= 0 ? size - start : size - floor;
    if (start >= 0 && size - start <= ZeroPaddingBytes) {
        // A few KB of zeros after the last unit are padding (a FLAC encoder's, a copy's last
        // block): the units before them are judged, and zeros after a cut unit stand where it
        // goes on. (A few zero bytes may be a size field's high bytes: no run to judge.)
        if (f.Verdict == TFramingVerdict::Whole || start <= floor || size - start < MinZeroRun)
            return f;
        TFramingReader before(reader, start);
        TFraming g = rule.Judge(before);
        if (f.Verdict == TFramingVerdict::Cut)
            return UnitsReach(g, start) ? g : f; // else cut for what the walk found
        if (g.Verdict == TFramingVerdict::Whole)
            return g;
        if (g.Verdict != TFramingVerdict::Cut)
            return f;
        if (g.WholeBytes >= 0)
            cut.WholeBytes = std::min(g.WholeBytes, start);
        return cut;
    }
    if (f.Verdict == TFramingVerdict::Cut && f.WholeBytes >= 0)
        cut.WholeBytes = start >= 0 ? std::min(f.WholeBytes, start) : f.WholeBytes;
    if (start < 0)
        return cut;
    TFramingReader before(reader, start);
    TFraming g = rule.Judge(before);
    if (g.Verdict == TFramingVerdict::Whole && DeclaresLength(g) &&
        (f.Verdict != TFramingVerdict::Cut || UnitsReach(g, start))) {
        g.ZeroTailBytes = size - start;
        g.WholeBytes = start;
        return g;
    }
    if (g.Verdict == TFramingVerdict::Cut && g.WholeBytes >= 0)
        cut.WholeBytes = std::min(g.WholeBytes, start);
    return cut;
}

} // namespace

TFraming ReadFraming(const QString &fileName)
{
    // Only a regular file is read: a name may lead to a device or a pipe.
    if (!platform::IsRegularFile(fileName))
        return {};
    // Read by position: the reader's window is the only buffer, each refill one read at its place.
    platform::OpenFile file = platform::OpenFile::Open(QFile::encodeName(fileName), true);
    if (!file.IsOpen())
        return {};
    TFramingReader reader(file);
    const QByteArray head = reader.Read(0, 4096);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const TFramingRule *rule = PickFramingRule(head, suffix);
    if (!rule)
        return {};
    TFraming f = rule->Judge(reader);
    if (!reader.Exhausted())
        f = WithZeroTail(*rule, reader, f);
    if (reader.Exhausted()) {
        f = TFraming{};
        f.OverBudget = true;
    }
    f.Container = QString::fromLatin1(rule->Container);
    f.Unit = rule->Unit;
    f.TrackLengthsAreEnds = rule->TrackLengthsAreEnds;
    // The end of the last whole unit lies in the file, whatever a header claims.
    f.WholeBytes = std::min(f.WholeBytes, reader.Size());
    return f;
}

} // namespace kelvara
