#include "engine/Framing.h"

#include "engine/FramingBoxes.h"
#include "engine/FramingChunks.h"
#include "engine/FramingFrames.h"
#include "engine/FramingPackets.h"
#include "engine/FramingStreams.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

namespace kelvara
{

namespace
{
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TFramingReader::TFramingReader(QFile &file)
    : FFile(file), FSize(file.size()), FStartedMs(steadyMs())
{
}

bool TFramingReader::Spend(std::int64_t units)
{
    if (FExhausted)
        return false;
    FUnits += units;
    // The clock is looked at now and then: a unit costs less than a look.
    if (FUnits > UnitBudget || ((FUnits & 1023) < units && steadyMs() - FStartedMs > TimeBudgetMs))
        FExhausted = true;
    return !FExhausted;
}

TFramingReader::TFramingReader(QFile &file, std::int64_t size)
    : FFile(file), FSize(std::clamp<std::int64_t>(size, 0, file.size())), FStartedMs(steadyMs())
{
}

QByteArray TFramingReader::Read(std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length <= 0 || offset >= FSize || !Spend())
        return {};
    ++FReads;
    length = std::min<std::int64_t>(length, FSize - offset);
    QByteArray bytes;
    if (FWindowAt >= 0 && offset >= FWindowAt && offset + length <= FWindowAt + FWindow.size()) {
        bytes = FWindow.mid(offset - FWindowAt, length);
    } else if (length > WindowBytes / 2) {
        // A large piece (a movie box, a track list) is read as it is, past the window.
        if (FFile.seek(offset))
            bytes = FFile.read(length);
    } else {
        // A walk that goes on past the window gets a whole window; one that jumps far (over a
        // cluster, a movie's data) a small one, as it may jump on again at once.
        const bool near = FWindowAt >= 0 && offset >= FWindowAt &&
                          offset <= FWindowAt + FWindow.size() + WindowBytes;
        const std::int64_t refill = std::max(near ? WindowBytes : JumpBytes, length);
        FWindowAt = -1;
        if (FFile.seek(offset)) {
            FWindow = FFile.read(std::min<std::int64_t>(refill, FSize - offset));
            FWindowAt = offset;
            bytes = FWindow.left(length);
        }
    }
    FBytesRead += bytes.size();
    return bytes;
}

bool PlaceholderSize(std::uint64_t declared, std::uint64_t available, unsigned fieldBytes)
{
    if (declared == 0)
        return true;
    const std::uint64_t allOnes =
        fieldBytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * fieldBytes)) - 1;
    if (declared == allOnes)
        return true;
    // The band's low end leaves room for the header bytes a writer takes off its round size.
    return fieldBytes == 4 && declared >= 0x7FFFF000u - 4096 && declared <= 0x7FFFFFFFu &&
           declared > available;
}

namespace
{

// Old QuickTime files start with any top-level box; the MP4 family's other names (Flash
// video, ringtones, protected music) are judged as MP4 when their content is.
bool IsMp4ByName(const QByteArray &head, const QString &suffix)
{
    static const QStringList Suffixes = {"f4v", "f4a",  "f4b",  "f4p", "m4r",
                                         "m4p", "3gpp", "3gp2", "3ga", "mp4v"};
    const QByteArray first = head.mid(4, 4);
    return head.size() >= 8 && Suffixes.contains(suffix) &&
           (first == "mdat" || first == "wide" || first == "free" || first == "skip");
}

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

bool DeclaresLength(const TFraming &f)
{
    return f.FileSeconds > 0 || std::any_of(f.StreamSeconds.begin(), f.StreamSeconds.end(),
                                            [](double s) { return s > 0; });
}

// A file that ends in more zeros than padding is judged as if it ended where they start: the
// units before them are whole only when they reach a length the file declares (which the
// conversion is then held to); else the zeros stand where units must go on.
TFraming WithZeroTail(QFile &file, const TFramingRule &rule, TFramingReader &reader, TFraming f)
{
    const std::int64_t size = reader.Size();
    const std::int64_t floor = std::max<std::int64_t>(f.ZerosAllowedTo, 0);
    if (f.Verdict == TFramingVerdict::Whole && size - floor <= ZeroPaddingBytes)
        return f;
    const std::int64_t start = ZeroRunStart(reader, floor);
    TFraming cut;
    cut.Verdict = TFramingVerdict::Cut;
    cut.Cut = TFramingCut::ZeroTail;
    cut.StreamSeconds = f.StreamSeconds;
    cut.FileSeconds = f.FileSeconds;
    cut.WholeBytes = start;
    cut.ZeroTailBytes = start >= 0 ? size - start : size - floor;
    if (start >= 0 && size - start <= ZeroPaddingBytes) {
        // A few KB of zeros after the last unit are padding (a FLAC encoder's, a copy's last
        // block): where the rule cannot tell the file's end, the units before them are judged,
        // and zeros after a cut unit stand where it goes on. (A few zero bytes may be a size
        // field's high bytes: no run to judge.)
        if (f.Verdict != TFramingVerdict::Unknown || start <= floor || size - start < MinZeroRun)
            return f;
        TFramingReader before(file, start);
        TFraming g = rule.Judge(before);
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
    if (start < 0 || f.Verdict == TFramingVerdict::Cut)
        return cut;
    TFramingReader before(file, start);
    TFraming g = rule.Judge(before);
    if (g.Verdict == TFramingVerdict::Whole && DeclaresLength(g)) {
        g.ZeroTailBytes = size - start;
        g.WholeBytes = start;
        return g;
    }
    if (g.Verdict == TFramingVerdict::Cut && g.WholeBytes >= 0)
        cut.WholeBytes = std::min(g.WholeBytes, start);
    return cut;
}

} // namespace

const QList<TFramingRule> &FramingRules()
{
    // Containers framed by sized boxes first; the streams after them, MP3 last since its sync
    // word matches loosely.
    // clang-format off
    static const QList<TFramingRule> rules = {
        {"mp4", IsMp4, JudgeMp4},
        {"mp4", IsMp4ByName, JudgeMp4},
        {"matroska", IsMatroska, JudgeMatroska},
        {"wav", IsWav, JudgeWav},
        {"avi", IsAvi, JudgeAvi},
        {"flv", IsFlv, JudgeFlv},
        {"aiff", MatchesAiff, JudgeAiff},
        {"asf", MatchesAsf, JudgeAsf},
        {"realmedia", MatchesRealMedia, JudgeRealMedia},
        {"qcp", MatchesQcp, JudgeQcp},
        {"dtshd", MatchesDtsHd, JudgeDtsHd},
        {"amv", MatchesAmv, JudgeAmv},
        {"wavpack", MatchesWavPack, JudgeWavPack},
        {"tta", MatchesTta, JudgeTta},
        {"ape", MatchesApe, JudgeApe},
        {"musepack", MatchesMusepack, JudgeMusepack},
        {"amr", MatchesAmr, JudgeAmr},
        {"truehd", MatchesTrueHd, JudgeTrueHd},
        {"dts", MatchesDts, JudgeDts},
        {"ac3", MatchesAc3, JudgeAc3},
        {"mpegps", MatchesMpegPs, JudgeMpegPs},
        {"gsm", MatchesGsm, JudgeGsm},
        {"ogg", MatchesOgg, JudgeOgg},
        {"flac", MatchesFlac, JudgeFlac},
        {"adts", MatchesAdts, JudgeAdts},
        {"mpegts", MatchesMpegTs, JudgeMpegTs},
        {"mp3", MatchesMp3, JudgeMp3},
    };
    // clang-format on
    return rules;
}

TFraming FramingResult(TFramingVerdict verdict, TFramingCut cut, std::int64_t wholeBytes)
{
    TFraming f;
    f.Verdict = verdict;
    f.Cut = cut;
    f.WholeBytes = wholeBytes;
    return f;
}

std::uint8_t ReadByte(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at < b.size() ? static_cast<std::uint8_t>(b.at(at)) : 0;
}

std::uint64_t ReadBe(const QByteArray &b, qsizetype at, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | ReadByte(b, at + i);
    return v;
}

std::uint64_t ReadLe(const QByteArray &b, qsizetype at, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | ReadByte(b, at + i);
    return v;
}

std::uint64_t ReadBeWithin(const QByteArray &b, qsizetype at, int n)
{
    return at >= 0 && at + n <= b.size() ? ReadBe(b, at, n) : 0;
}

std::uint64_t ReadLeWithin(const QByteArray &b, qsizetype at, int n)
{
    return at >= 0 && at + n <= b.size() ? ReadLe(b, at, n) : 0;
}

bool FourCharCode(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return false;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = ReadByte(b, at + i);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

TFraming ReadFraming(const QString &fileName)
{
    // Only a regular file is read: a name may lead to a device or a pipe.
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return {};
    QFile file(fileName);
    // Unbuffered: the reader's window is the only buffer, each refill one read at its place.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    TFramingReader reader(file);
    const QByteArray head = reader.Read(0, 4096);
    const QString suffix = fi.suffix().toLower();
    for (const TFramingRule &rule : FramingRules()) {
        if (rule.Matches(head, suffix)) {
            TFraming f = rule.Judge(reader);
            if (!reader.Exhausted())
                f = WithZeroTail(file, rule, reader, f);
            if (reader.Exhausted()) {
                f = TFraming{};
                f.OverBudget = true;
            }
            f.Container = QString::fromLatin1(rule.Container);
            return f;
        }
    }
    return {};
}

} // namespace kelvara
