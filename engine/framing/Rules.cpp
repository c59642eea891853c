#include "engine/framing/Rules.h"

#include "engine/framing/Boxes.h"
#include "engine/framing/Chunks.h"
#include "engine/framing/Frames.h"
#include "engine/framing/Packets.h"
#include "engine/framing/Streams.h"

namespace kelvara
{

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
