#include "engine/framing/Rules.h"

#include "engine/framing/Boxes.h"
#include "engine/framing/Chunks.h"
#include "engine/framing/Frames.h"
#include "engine/framing/Packets.h"
#include "engine/framing/Streams.h"

#include <QStringList>

namespace kelvara
{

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

} // namespace kelvara
