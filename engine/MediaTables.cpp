/*
 * Maps an audio codec name to the file extension a copied stream gets, and fits a bit rate onto
 * the fixed MP3 step table. CodecToExt tries the ordered CodecExtRules through Matches.
 * RoundUpToStdBitrate clamps the rate, rounds it up to a step, and then snaps a few values down to
 * the step just below.
 */
#include "engine/MediaTables.h"

#include <algorithm>

namespace kelvara
{

namespace
{

// The empty slots that fill each rule's six-pattern array after its listed patterns are Unused, so
// they never match.
bool Matches(const TCodecPattern &p, const QString &codec)
{
    const QLatin1StringView name(p.Name.data(), qsizetype(p.Name.size()));
    switch (p.Match) {
    case TCodecMatch::Equals:
        return codec == name;
    case TCodecMatch::Contains:
        return codec.contains(name);
    case TCodecMatch::BeginsWith:
        return codec.startsWith(name);
    case TCodecMatch::Unused:
        break;
    }
    return false;
}

constexpr std::array<std::uint16_t, 32> StdBitrates = {
    32,  40,  48,  56,  64,  80,  96,  112, 128,  160,  192,  224,  256,  320,  384,  448,
    512, 576, 640, 704, 768, 832, 896, 960, 1024, 1088, 1152, 1216, 1280, 1344, 1408, 1472};

// Bit rates just above a common step are taken as that step, not rounded up to the next.
struct TSnapRange {
    std::uint16_t Low, High;
};
constexpr std::array<TSnapRange, 5> SnapRanges = {
    {{128, 130}, {160, 170}, {192, 200}, {224, 230}, {256, 266}}};

} // namespace

QString CodecToExt(const QString &codec, const QString &defaultExt)
{
    // Rule names are lower case, so " MP3Float" becomes "mp3float" and matches Has("mp3"), giving
    // "mp3". When no rule matches, defaultExt is returned unchanged.
    const QString c = codec.toLower().trimmed();
    for (const TCodecExtRule &rule : CodecExtRules)
        for (const TCodecPattern &p : rule.Patterns)
            if (Matches(p, c))
                return TableStr(rule.Ext);
    return defaultExt;
}

std::uint16_t RoundUpToStdBitrate(std::uint16_t bitrate, std::uint16_t defaultBitrate,
                                  std::uint8_t min, std::uint16_t max)
{
    // The clamp comes first. Examples: 140 rounds up to 160; 129 rounds to 160 and is then snapped
    // back to 128; a value above 1472 but within max has no step and gets defaultBitrate.
    if (bitrate < min)
        return min;
    if (bitrate > max)
        return max;
    std::uint16_t result = defaultBitrate;
    const auto step = std::find_if(StdBitrates.begin(), StdBitrates.end(),
                                   [&](std::uint16_t b) { return b >= bitrate; });
    if (step != StdBitrates.end())
        result = *step;
    for (const TSnapRange &r : SnapRanges)
        if (bitrate >= r.Low && bitrate <= r.High)
            return r.Low;
    return result;
}

} // namespace kelvara
