#pragma once
// How many units a file holds at its top level, counted before the tag library opens it: that
// library keeps an entry for every top-level box of an MP4 and every chunk of a RIFF file, so a
// crafted file of millions of tiny units would cost gigabytes inside the program's process.
#include <QString>
#include <cstdint>

namespace kelvara
{

// More top-level units than any real file holds (a fragmented MP4 of a day in one-second
// fragments has under 200,000).
inline constexpr std::int64_t MaxTagUnits = 250000;

// Whether fileName is an MP4 or RIFF file with more than MaxTagUnits top-level units (or one
// whose count could not be had within the framing reader's budget). Files of other containers,
// and files that cannot be read, are not: the tag library reads those at known places.
bool TooManyTopLevelUnits(const QString &fileName);

} // namespace kelvara
