/*
 * Holds the table of framing rules and picks rows from it. PickFramingRule runs every row's probe
 * on the file's first bytes and extension and keeps the strongest match. WrittenFramingRule finds
 * the row whose Written list holds an extension. The table is a function-local static built once,
 * so pointers into it stay valid for the program's run.
 */
#include "engine/framing/Rules.h"

#include "engine/framing/boxes/Boxes.h"
#include "engine/framing/boxes/Chunks.h"
#include "engine/framing/streams/Frames.h"
#include "engine/framing/streams/Packets.h"
#include "engine/framing/streams/Streams.h"

#include <cstring>

namespace kelvara
{

// Two rows share the container "mp4" and JudgeMp4 but have different probes and extensions. Only
// the first has Written outputs, so WrittenFramingRule never returns the second.
const QList<TFramingRule> &FramingRules()
{
    using U = TFramingUnit;
    // ADTS, MP2, AC-3 and the like declare no length; FLAC's writer fills its sample count in
    // only when it encodes (a copy keeps the input's, 0 from a pipe): no length is written.
    // clang-format off
    static const QList<TFramingRule> rules = {
        {"aiff",      MatchesAiff,      JudgeAiff,      {"aif", "aiff", "aifc"}},
        {"ac3",       MatchesAc3,       JudgeAc3,       {"ac3", "eac3"}},
        {"adts",      MatchesAdts,      JudgeAdts,      {"aac", "adts"},
         U::Frame,   {"aac"}},
        {"amr",       MatchesAmr,       JudgeAmr,       {"amr", "awb"}},
        {"amv",       MatchesAmv,       JudgeAmv,       {"amv"}},
        {"ape",       MatchesApe,       JudgeApe,       {"ape"}},
        {"asf",       MatchesAsf,       JudgeAsf,       {"asf", "wma", "wmv"}},
        {"avi",       IsAvi,            JudgeAvi,       {"avi"},
         U::Chunk,   {"avi"}},
        {"dts",       MatchesDts,       JudgeDts,       {"dts"}},
        {"dtshd",     MatchesDtsHd,     JudgeDtsHd,     {"dtshd"}},
        {"flac",      MatchesFlac,      JudgeFlac,      {"flac"},
         U::Frame,   {"flac"}},
        {"flv",       IsFlv,            JudgeFlv,       {"flv"},
         U::Tag,     {"flv"}},
        {"gsm",       MatchesGsm,       JudgeGsm,       {"gsm"}},
        {"matroska",  IsMatroska,       JudgeMatroska,  {"mkv", "mka", "mk3d", "webm"},
         U::Element, {"mka", "mkv", "webm"}, {"mka"}, true},
        {"mp3",       MatchesMp3,       JudgeMp3,       {"mp3", "mp2", "mp1", "mpa", "mpga"},
         U::Frame,   {"mp3", "mp2"}, {"mp3"}},
        {"mp4",       IsMp4,            JudgeMp4,       {"mp4", "m4a", "m4v", "m4b", "mov", "qt", "3gp", "3g2"},
         U::Box,     {"m4a", "m4b", "mp4", "mov"}, {"m4a", "mp4"}},
        {"mp4",       IsMp4ByName,      JudgeMp4,       {"f4v", "f4a", "f4b", "f4p", "m4r", "m4p", "3gpp", "3gp2", "3ga", "mp4v"},
         U::Box},
        {"mpegps",    MatchesMpegPs,    JudgeMpegPs,    {"mpg", "mpeg", "vob", "m2p", "ps"}},
        {"mpegts",    MatchesMpegTs,    JudgeMpegTs,    {"ts", "m2ts", "mts"},
         U::Packet,  {"ts"}},
        {"musepack",  MatchesMusepack,  JudgeMusepack,  {"mpc"}},
        {"ogg",       MatchesOgg,       JudgeOgg,       {"ogg", "oga", "ogv", "opus", "spx"},
         U::Page,    {"ogg", "oga", "opus"}, {"ogg"}},
        {"qcp",       MatchesQcp,       JudgeQcp,       {"qcp"}},
        {"realmedia", MatchesRealMedia, JudgeRealMedia, {"rm", "ra", "rmvb"}},
        {"truehd",    MatchesTrueHd,    JudgeTrueHd,    {"thd", "mlp", "truehd"}},
        {"tta",       MatchesTta,       JudgeTta,       {"tta"}},
        {"wav",       IsWav,            JudgeWav,       {"wav"},
         U::Chunk,   {"wav"}, {"wav"}},
        {"wavpack",   MatchesWavPack,   JudgeWavPack,   {"wv"}},
    };
    // clang-format on
    return rules;
}

const TFramingRule *PickFramingRule(const QByteArray &head, const QString &suffix)
{
    const TFramingRule *best = nullptr;
    TProbe bestProbe = TProbe::None;
    // Whether the kept row lists the file's extension, so a later row of equal probe strength can
    // be compared on it without asking again.
    bool bestNamed = false;
    for (const TFramingRule &rule : FramingRules()) {
        const TProbe probe = rule.Probe(head, suffix);
        if (probe == TProbe::None)
            continue;
        const bool named = rule.Suffixes.contains(suffix);
        // Between equal probes, a named row beats an unnamed one; otherwise the smaller container
        // name wins. Example: a head both the mp3 and adts probes take ByFrames, named x.aac, goes
        // to "adts" because it lists "aac". With neither name listed it also goes to "adts", since
        // strcmp puts it before "mp3". Two rows with the same name and naming never replace each
        // other, so the earlier one stays.
        const bool better =
            !best || probe > bestProbe ||
            (probe == bestProbe &&
             (named != bestNamed ? named : std::strcmp(rule.Container, best->Container) < 0));
        if (better) {
            best = &rule;
            bestProbe = probe;
            bestNamed = named;
        }
    }
    // Null when every probe gave None.
    return best;
}

const TFramingRule *WrittenFramingRule(const QString &suffix)
{
    // Each extension appears in only one row's Written list, so the first match is the only one
    // and table order does not decide it.
    for (const TFramingRule &rule : FramingRules())
        if (rule.Written.contains(suffix))
            return &rule;
    return nullptr;
}

} // namespace kelvara
