/*
 * Turns the time range's hour, minute, second and millisecond spin-edit values into clamped
 * milliseconds, and puts a settings record's encoder fields back to their defaults while leaving
 * the output folder and metadata fields as they are.
 */
#include "engine/Settings.h"

namespace kelvara
{

namespace
{

// Example: 1 h, 2 min, 3 s and 4 ms give 3600000 + 120000 + 3000 + 4 = 3723004 ms.
std::int32_t partsToMs(std::int32_t h, std::int32_t m, std::int32_t s, std::int32_t ms)
{
    // 64-bit on the way, so that no typed value can overflow before the result is clamped.
    const std::int64_t v =
        std::int64_t(h) * 3600000 + std::int64_t(m) * 60000 + std::int64_t(s) * 1000 + ms;
    // Example: 1000 hours would be 3600000000 ms, so the result is held at INT32_MAX.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return std::int32_t(v);
}

} // namespace

std::int32_t TimeStartMsOf(const TMainSettings &s)
{
    return partsToMs(s.TimeStartH, s.TimeStartM, s.TimeStartS, s.TimeStartMs);
}

std::int32_t TimeEndMsOf(const TMainSettings &s)
{
    return partsToMs(s.TimeEndH, s.TimeEndM, s.TimeEndS, s.TimeEndMs);
}

void SetDefaultEncoderSettings(TMainSettings &s)
{
    // The texts take the record's own automatic word, so they match what the combo boxes compare
    // with.
    s.AudioBitrate = s.AutoWord;
    s.BitrateMode = 0;
    s.Preset = 3;
    s.AudioSampling = s.AutoWord;
    s.AudioChannels = s.AutoWord;
    s.AudioChannelsIndex = 0;
    s.StereoMode = 0;
    s.AlgoQuality = 0;
    s.Lowpass = false;
    s.LowpassFreq = 16000;
    s.Volume = 100;
    s.OutputFormat = ofMP3;
    s.AudioTrack = 0;
    s.AfterConversion = 0;
    s.TimeStart = false;
    s.TimeStartH = s.TimeStartM = s.TimeStartS = s.TimeStartMs = 0;
    s.TimeEnd = false;
    s.TimeEndH = s.TimeEndM = s.TimeEndS = s.TimeEndMs = 0;
}

} // namespace kelvara
