#include "engine/Framing.h"

#include "engine/FramingBoxes.h"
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
    return fieldBytes == 4 && declared >= 0x7FFF0000u && declared > available;
}

const QList<TFramingRule> &FramingRules()
{
    // Containers framed by sized boxes first; the streams after them, MP3 last since its sync
    // word matches loosely.
    // clang-format off
    static const QList<TFramingRule> rules = {
        {"mp4", IsMp4, JudgeMp4},
        {"matroska", IsMatroska, JudgeMatroska},
        {"wav", IsWav, JudgeWav},
        {"avi", IsAvi, JudgeAvi},
        {"flv", IsFlv, JudgeFlv},
        {"ogg", MatchesOgg, JudgeOgg},
        {"flac", MatchesFlac, JudgeFlac},
        {"adts", MatchesAdts, JudgeAdts},
        {"mpegts", MatchesMpegTs, JudgeMpegTs},
        {"mp3", MatchesMp3, JudgeMp3},
    };
    // clang-format on
    return rules;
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
