#include "engine/Framing.h"

#include "engine/FramingBoxes.h"
#include "engine/FramingChunks.h"
#include "engine/FramingFrames.h"
#include "engine/FramingPackets.h"
#include "engine/FramingStreams.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelvara
{

TFramingReader::TFramingReader(QFile &file) : FFile(file), FSize(file.size()) {}

QByteArray TFramingReader::Read(std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length <= 0 || offset >= FSize)
        return {};
    ++FReads;
    if (!FFile.seek(offset))
        return {};
    QByteArray bytes = FFile.read(std::min<std::int64_t>(length, FSize - offset));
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

TFraming ReadFraming(const QString &fileName)
{
    // Only a regular file is read: a name may lead to a device or a pipe.
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TFramingReader reader(file);
    const QByteArray head = reader.Read(0, 4096);
    const QString suffix = fi.suffix().toLower();
    for (const TFramingRule &rule : FramingRules()) {
        if (rule.Matches(head, suffix)) {
            TFraming f = rule.Judge(reader);
            f.Container = QString::fromLatin1(rule.Container);
            return f;
        }
    }
    return {};
}

} // namespace kelvara
