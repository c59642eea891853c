#pragma once
// The place a rule reads its fields at, in one piece the reader returned.
#include "engine/framing/reading/Reader.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace kelvara
{

// Fields read one after the other from a piece of the file, each moving the place on. A field
// that runs past the piece (a read that came back short) reads as zeros, its bytes as far as
// the piece goes, and sets the error state: a walk reads its fields and then asks once whether
// they were all there, instead of counting offsets into the piece by hand. Past the piece's
// end the place stays at the end.
class TFramingCursor
{
  public:
    TFramingCursor() = default;
    explicit TFramingCursor(QByteArray piece) : FPiece(std::move(piece)) {}
    // The piece of up to length bytes at offset: one read of the reader, with its budget.
    TFramingCursor(TFramingReader &reader, std::int64_t offset, std::int64_t length)
        : FPiece(reader.Read(offset, length))
    {
    }

    const QByteArray &Piece() const { return FPiece; }
    qsizetype Size() const { return FPiece.size(); }
    qsizetype Pos() const { return FPos; }
    // Whether n bytes from the place lie in the piece.
    bool Has(qsizetype n) const { return FPos + n <= FPiece.size(); }
    bool AtEnd() const { return FPos >= FPiece.size(); }
    // A field or skip ran past the piece.
    bool Failed() const { return FFailed; }

    // The hot few are inline: a probe tries a header at every byte of a file's first 64 KiB.
    TFramingCursor &Seek(qsizetype at)
    {
        if (at < 0 || at > FPiece.size())
            FFailed = true;
        FPos = std::clamp<qsizetype>(at, 0, FPiece.size());
        return *this;
    }
    TFramingCursor &Skip(qsizetype n) { return Seek(FPos + n); }
    // An n-byte integer; bytes past the piece read as zeros.
    std::uint64_t Be(int n)
    {
        const std::uint64_t v = BeHere(n);
        Advance(n);
        return v;
    }
    std::uint64_t Le(int n)
    {
        const std::uint64_t v = LeHere(n);
        Advance(n);
        return v;
    }
    std::uint8_t Byte()
    {
        const std::uint8_t v = Has(1) ? static_cast<std::uint8_t>(FPiece.at(FPos)) : 0;
        Advance(1);
        return v;
    }
    // The same for a field that counts only when it lies whole in the piece: 0 when the piece
    // ends inside it (a size cut short declares nothing).
    std::uint64_t BeWithin(int n)
    {
        const std::uint64_t v = Has(n) ? BeHere(n) : 0;
        Advance(n);
        return v;
    }
    std::uint64_t LeWithin(int n)
    {
        const std::uint64_t v = Has(n) ? LeHere(n) : 0;
        Advance(n);
        return v;
    }
    // The next n bytes, fewer where the piece ends.
    QByteArray Bytes(qsizetype n);
    // Whether the next four bytes are a four-character code; the place stays.
    bool AtFourCharCode() const { return FourCharCode(FPiece, FPos); }

    // The length of the EBML variable-length number at the place, from the marker bit in its
    // first byte: 1 to 8, 0 when that byte holds none or lies past the piece.
    int EbmlLength() const;
    // An EBML element ID, its marker bit kept as IDs are written, and an element size, its
    // marker bit dropped: all value bits set is a size the writer did not know, told by
    // unknown. A number with no marker bit reads nothing and, like one past the piece, sets
    // the error state.
    std::uint32_t EbmlId();
    std::uint64_t EbmlSize(bool &unknown);

  private:
    // Moves the place on by n, noting a field that runs past the piece.
    void Advance(qsizetype n)
    {
        if (!Has(n))
            FFailed = true;
        FPos = std::min(FPos + n, FPiece.size());
    }
    // The n-byte integer at the place, bytes past the piece read as zeros.
    std::uint64_t BeHere(int n) const;
    std::uint64_t LeHere(int n) const;

    QByteArray FPiece;
    qsizetype FPos = 0;
    bool FFailed = false;
};

} // namespace kelvara
