#include "engine/framing/TopLevelUnits.h"

#include "engine/framing/boxes/Boxes.h"
#include "engine/framing/boxes/Chunks.h"
#include "engine/framing/reading/Cursor.h"
#include "engine/framing/reading/Reader.h"
#include "platform/FileSystem.h"
#include "platform/OpenFile.h"

#include <QFile>
#include <QFileInfo>

namespace kelvara
{

namespace
{

enum class TUnits { Mp4, Riff, Aiff };

// Whether a unit of this type, of length bytes in all, holds tags past the bound.
bool LargeTags(TUnits units, const QByteArray &type, std::uint64_t length)
{
    if (length <= std::uint64_t(MaxTagBytes))
        return false;
    switch (units) {
    case TUnits::Mp4:
        return type == "moov" || type == "meta";
    case TUnits::Riff: // a list by its type: an AVI's stream data is a list too
        return type == "INFO" || type == "id3 " || type == "ID3 ";
    case TUnits::Aiff:
        return type == "ID3 ";
    }
    return false;
}

// Walks the units from pos on; the walk ends at a unit that does not fit (the framing verdict
// judges that, not this count).
TTagGuard WalkUnits(TFramingReader &reader, std::int64_t pos, TUnits kind)
{
    const std::int64_t size = reader.Size();
    for (std::int64_t units = 0; pos < size; ++units) {
        if (units > MaxTagUnits)
            return TTagGuard::TooManyUnits;
        TFramingCursor h(reader, pos, 16);
        if (reader.Exhausted())
            return TTagGuard::TooManyUnits;
        if (!h.Has(8))
            return TTagGuard::Readable;
        QByteArray type = kind == TUnits::Mp4 ? h.Seek(4).Bytes(4) : h.Bytes(4);
        if (kind == TUnits::Riff && type == "LIST")
            type = h.Seek(8).Bytes(4);
        std::uint64_t length = 0;
        if (kind == TUnits::Riff) {
            length = h.Seek(4).Le(4);
            length = 8 + length + (length & 1);
        } else if (kind == TUnits::Aiff) {
            length = h.Seek(4).Be(4);
            length = 8 + length + (length & 1);
        } else {
            length = h.Seek(0).Be(4);
            // A large box's size follows its type.
            if (length == 1 && h.Size() >= 16)
                length = h.Seek(8).Be(8);
            if (length == 0) // to the end of the file
                length = std::uint64_t(size - pos);
            if (length < 8)
                return TTagGuard::Readable;
        }
        if (LargeTags(kind, type, std::min<std::uint64_t>(length, std::uint64_t(size - pos))))
            return TTagGuard::TooLarge;
        if (length > std::uint64_t(size - pos))
            return TTagGuard::Readable;
        pos += std::int64_t(length);
    }
    return TTagGuard::Readable;
}

// The bytes of the ID3v2 tag at pos (its header, its synchsafe size, a footer), 0 when none.
std::int64_t Id3v2Bytes(TFramingReader &reader, std::int64_t pos)
{
    TFramingCursor h(reader, pos, 10);
    if (!h.Has(10) || h.Bytes(3) != "ID3")
        return 0;
    h.Skip(1);
    const std::uint8_t flags = h.Skip(1).Byte();
    std::int64_t bytes = 0;
    for (int i = 0; i < 4; ++i)
        bytes = (bytes << 7) | (h.Byte() & 0x7F);
    return 10 + bytes + ((flags & 0x10) ? 10 : 0);
}

// An APEv2 tag's bytes by its footer at the end (before an ID3v1 tag where one is there).
bool LargeApeTag(TFramingReader &reader)
{
    for (const std::int64_t back : {32, 32 + 128}) {
        TFramingCursor footer(reader, reader.Size() - back, 32);
        if (footer.Has(32) && footer.Bytes(8) == "APETAGEX" &&
            footer.Skip(4).Le(4) > std::uint64_t(MaxTagBytes))
            return true;
    }
    return false;
}

// A FLAC file's metadata blocks (pictures, comments) after "fLaC" at pos: more than the bound in
// all.
bool LargeFlacMetadata(TFramingReader &reader, std::int64_t pos)
{
    std::int64_t total = 0;
    for (pos += 4; pos < reader.Size() && !reader.Exhausted();) {
        TFramingCursor h(reader, pos, 4);
        if (!h.Has(4))
            return false;
        const std::uint8_t flags = h.Byte();
        const std::int64_t block = std::int64_t(h.Be(3));
        total += 4 + block;
        if (total > MaxTagBytes)
            return true;
        if (flags & 0x80) // the last block
            return false;
        pos += 4 + block;
    }
    return false;
}

} // namespace

TTagGuard TagReadGuard(const QString &fileName)
{
    if (!platform::IsRegularFile(fileName))
        return TTagGuard::Readable;
    platform::OpenFile file = platform::OpenFile::Open(QFile::encodeName(fileName), true);
    if (!file.IsOpen())
        return TTagGuard::Readable;
    TFramingReader reader(file);
    const QByteArray head = reader.Read(0, 4096);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (IsMp4(head, suffix) != TProbe::None)
        return WalkUnits(reader, 0, TUnits::Mp4);
    // A RIFF file's chunks follow its 12-byte header (an AVI's lists among them).
    if (IsWav(head, suffix) != TProbe::None || IsAvi(head, suffix) != TProbe::None)
        return WalkUnits(reader, 12, TUnits::Riff);
    if (MatchesAiff(head, suffix) != TProbe::None)
        return WalkUnits(reader, 12, TUnits::Aiff);
    // An ASF file's tags and pictures are in its header object.
    if (MatchesAsf(head, suffix) != TProbe::None)
        return TFramingCursor(reader, 16, 8).Le(8) > std::uint64_t(MaxTagBytes)
                   ? TTagGuard::TooLarge
                   : TTagGuard::Readable;
    // Tags at the start (ID3v2, before any stream) and at the end (APEv2).
    const std::int64_t id3 = Id3v2Bytes(reader, 0);
    if (id3 > MaxTagBytes || LargeApeTag(reader))
        return TTagGuard::TooLarge;
    if (TFramingCursor(reader, id3, 4).Bytes(4) == "fLaC" && LargeFlacMetadata(reader, id3))
        return TTagGuard::TooLarge;
    return TTagGuard::Readable;
}

bool TooManyTopLevelUnits(const QString &fileName)
{
    return TagReadGuard(fileName) == TTagGuard::TooManyUnits;
}

} // namespace kelvara
