#pragma once
// Where a walk of units that follow one another with no index (FLV tags, the chunks of an AVI
// "movi" list written to a pipe, Matroska clusters and their blocks) picks up again near the
// file's end: a file of hundreds of MB is judged by its start and its end, never read whole. The
// place is found in one piece at the end by the units' IDs and sizes, and a unit counts only when
// a second one follows it (or the end does): an ID inside sound data seldom has one. FLV tags
// carry the size of the tag before them, so their walk goes back from the end first. The piece is
// kept as the reader's window, so the walk on from the place reads nothing twice; where it holds
// no such unit it is taken larger a few times, and past that the file's end cannot be told (a
// verdict that tells nothing: zeros there are still judged as zeros).
#include "engine/framing/reading/Reader.h"

#include <optional>

namespace kelvara
{

// A walk with more than this left before the end picks up near it.
inline constexpr std::int64_t EndWalkFrom = 4 * 1024 * 1024;

// How many bytes at the end of a file of size bytes are searched: a small share of a large file,
// enough for two of the largest units real files hold.
std::int64_t EndPieceBytes(std::int64_t size);

// The start of an FLV tag in [from, to) from which whole tags run on, each with its trailing size.
std::optional<std::int64_t> FlvTagNearEnd(TFramingReader &reader, std::int64_t from,
                                          std::int64_t to);

// The start of a stream chunk ("01wb", "00dc") of an AVI "movi" list in [from, to) after which
// another chunk follows.
std::optional<std::int64_t> AviChunkNearEnd(TFramingReader &reader, std::int64_t from,
                                            std::int64_t to);

// A place of a Matroska segment in [from, to) where the walk of its clusters goes on: a cluster
// (its timestamp first), else a block of a cluster that another element follows.
struct TMatroskaPlace {
    std::int64_t At = 0;
    bool InCluster = false; // a block: the walk goes on inside its cluster
};
std::optional<TMatroskaPlace> MatroskaUnitNearEnd(TFramingReader &reader, std::int64_t from,
                                                  std::int64_t to);

// What a Matroska cluster holds; any other ID ends a cluster of unknown size.
bool MatroskaClusterChild(std::uint32_t id);

} // namespace kelvara
