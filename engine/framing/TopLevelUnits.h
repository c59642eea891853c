#pragma once
// What keeps a file from the tag library, told before it opens the file: that library keeps an
// entry for every top-level box of an MP4 and every chunk of a RIFF file, so a crafted file of
// millions of tiny units would cost gigabytes inside the program's process; and it holds each
// tag, picture and metadata box it reads whole in memory, so one of hundreds of MB costs as much.
#include <QString>
#include <cstdint>

namespace kelvara
{

// More top-level units than any real file holds (a fragmented MP4 of a day in one-second
// fragments has under 200,000).
inline constexpr std::int64_t MaxTagUnits = 250000;
// A tag larger than any real one (a cover is a few MB): an ID3v2 or APE tag, a RIFF or AIFF
// chunk of tags, a FLAC file's metadata, an ASF header, an MP4 movie box (its metadata inside).
inline constexpr std::int64_t MaxTagBytes = 64 * 1024 * 1024;

enum class TTagGuard {
    Readable,     // the tag library may read the file
    TooManyUnits, // more than MaxTagUnits top-level units, or too many to count within the budget
    TooLarge,     // a tag or a box holding them larger than MaxTagBytes
};

// Why fileName is kept from the tag library, if it is. Files that cannot be read, and containers
// whose tags the library finds at known places, are Readable.
TTagGuard TagReadGuard(const QString &fileName);

// Whether fileName is an MP4 or RIFF file with more than MaxTagUnits top-level units (or one
// whose count could not be had within the framing reader's budget).
bool TooManyTopLevelUnits(const QString &fileName);

} // namespace kelvara
