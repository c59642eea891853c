#pragma once
// The frame-chain follower of the streams whose frames carry a sync word and their length
// (MPEG audio, ADTS, AC-3, E-AC-3, DTS): frames followed by their lengths from one header on,
// and the search for a stream's first frame.
#include "engine/framing/reading/Cursor.h"

#include <cstdint>

namespace kelvara
{

enum class TChainEnd {
    Reached, // the last frame ends where the bytes end
    Overrun, // the last frame's header declares more bytes than are left
    Break,   // bytes that are no frame of the stream
};

struct TChain {
    int Frames = 0;
    std::int64_t End = 0; // where the chain stops, in the buffer
    TChainEnd How = TChainEnd::Break;
};

// Follows w's frames from the header at q while each is of the stream (its key, the fields
// every frame of one stream shares, is key). length(h, &k) is a frame's length from the header
// at the cursor h (headerBytes of it lie in w), 0 when none starts there; startsHeader(tail)
// says whether the bytes at the very end (fewer than a header) start one, so that the file
// stops inside it: the end rule is the format's, since a sync word is one byte in some formats
// and four in others.
template <typename TLength, typename TStartsHeader>
TChain FollowChain(const QByteArray &w, std::int64_t q, std::uint32_t key, int headerBytes,
                   TLength length, TStartsHeader startsHeader)
{
    TFramingCursor h(w);
    const std::int64_t n = w.size();
    TChain c;
    c.End = q;
    for (;;) {
        const std::int64_t p = c.End;
        if (p == n) {
            c.How = TChainEnd::Reached;
            return c;
        }
        if (n - p < headerBytes) {
            // A header's first bytes at the very end: the file stops inside it.
            c.How = startsHeader(h.Seek(p).Bytes(n - p)) ? TChainEnd::Overrun : TChainEnd::Break;
            return c;
        }
        std::uint32_t k = 0;
        const int len = length(h.Seek(p), &k);
        if (len == 0 || k != key) {
            c.How = TChainEnd::Break;
            return c;
        }
        if (p + len > n) {
            c.How = TChainEnd::Overrun;
            return c;
        }
        c.End = p + len;
        ++c.Frames;
    }
}

// The first frame in head: a header whose next frame follows it, or whose frame fills (or
// overruns) the audioBytes the stream has; -1 when there is none. syncAt(h) looks at the bytes
// at the cursor h before a header is parsed there; length is as for FollowChain, and key
// receives the first frame's.
template <typename TLength, typename TSyncAt>
std::int64_t FirstFrame(const QByteArray &head, std::int64_t audioBytes, int headerBytes,
                        TLength length, TSyncAt syncAt, std::uint32_t *key)
{
    TFramingCursor h(head);
    const std::int64_t n = head.size();
    for (std::int64_t q = 0; q + headerBytes <= n; ++q) {
        if (!syncAt(h.Seek(q)))
            continue;
        const int len = length(h.Seek(q), key);
        if (len == 0)
            continue;
        if (q + len >= audioBytes)
            return q;
        if (q + len + headerBytes > n)
            continue;
        std::uint32_t k = 0;
        if (length(h.Seek(q + len), &k) != 0 && k == *key)
            return q;
    }
    return -1;
}

} // namespace kelvara
