#include "foundation/ZlibUtils.h"

#include "foundation/EncDec.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace kelvara
{
namespace
{

// The whole zlib stream (RFC 1950) of In; false for corrupt data and for data that ends
// before the stream does, so a damaged payload never passes for a complete one.
bool inflateAll(const QByteArray &In, QByteArray &Out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    constexpr qint64 chunkIn = 1 << 30;
    constexpr int chunkOut = 65536;
    const char *next = In.constData();
    qint64 left = In.size();
    char buf[chunkOut];
    bool ok = false;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            const qint64 n = std::min(left, chunkIn);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
            zs.avail_in = static_cast<uInt>(n);
            next += n;
            left -= n;
        }
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = chunkOut;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        Out.append(buf, chunkOut - static_cast<int>(zs.avail_out));
        if (ret == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (ret == Z_OK)
            continue;
        // Z_BUF_ERROR with room for output means the input ran out; the rest are errors.
        if (ret == Z_BUF_ERROR && (zs.avail_in > 0 || left > 0))
            continue;
        break;
    }
    inflateEnd(&zs);
    return ok;
}

} // namespace

int ReadSzlHeader(QIODevice &Stream, TSzlHeader &Header)
{
    if (Stream.size() < SzlHeaderSize)
        return SzlStreamTooShort;
    unsigned char raw[SzlHeaderSize];
    if (!Stream.seek(0) ||
        Stream.read(reinterpret_cast<char *>(raw), SzlHeaderSize) != SzlHeaderSize)
        return SzlHeaderReadFailed;
    std::memcpy(Header.Reserved1.data(), raw, 25);
    Header.PayloadSize = qFromLittleEndian<qint64>(raw + 25);
    std::memcpy(Header.Reserved2.data(), raw + 33, 9);
    Header.FieldALength = qFromLittleEndian<quint16>(raw + 42);
    Header.FieldBLength = qFromLittleEndian<quint16>(raw + 44);
    Header.Descramble = raw[46];
    return SzlOk;
}

namespace
{

bool validHeader(QIODevice &Stream, TSzlHeader &Header)
{
    if (ReadSzlHeader(Stream, Header) != SzlOk)
        return false;
    // A negative size would let a stream shorter than its own fields pass the size rule.
    const qint64 before = SzlHeaderSize + qint64(Header.FieldALength) + Header.FieldBLength;
    return Header.PayloadSize >= 0 && Stream.size() - before == Header.PayloadSize;
}

} // namespace

bool IsValidSzlStream(QIODevice &Stream)
{
    TSzlHeader header;
    return validHeader(Stream, header);
}

int SzlDecodeStream(QIODevice &Input, QIODevice &Output)
{
    TSzlHeader header;
    if (!validHeader(Input, header))
        return SzlInvalidStream;
    if (!Input.seek(SzlHeaderSize + qint64(header.FieldALength) + header.FieldBLength))
        return SzlInvalidStream;
    QByteArray payload = Input.readAll();
    if (header.Descramble != 0) {
        // A payload too short to descramble stays as it is and fails to inflate below.
        QBuffer buffer(&payload);
        buffer.open(QIODevice::ReadWrite);
        TDec().DecodeStream(buffer);
    }
    QByteArray unpacked;
    if (!inflateAll(payload, unpacked))
        return SzlInflateFailed;
    // Output is emptied only once the data is known to be good.
    if (!SetStreamSize(Output, 0) || Output.write(unpacked) != unpacked.size())
        return SzlInflateFailed;
    return SzlOk;
}

int SzlDecodeStreamInPlace(QIODevice &Stream)
{
    if (!Stream.seek(0))
        return SzlInvalidStream;
    QByteArray copy = Stream.readAll();
    QBuffer temp(&copy);
    temp.open(QIODevice::ReadOnly);
    return SzlDecodeStream(temp, Stream);
}

} // namespace kelvara
