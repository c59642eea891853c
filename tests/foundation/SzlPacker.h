#pragma once
// A small packer for the resource container and its scrambler, written from the format's
// description (not from the reader), so the tests check the reader against the format.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace szltest
{

// A key header of 52 bytes, every byte different, with the given mode at byte 4.
inline QByteArray keyHeader(quint8 mode)
{
    QByteArray key(52, '\0');
    for (int i = 0; i < 52; ++i)
        key[i] = static_cast<char>(37 * i + 101);
    key[4] = static_cast<char>(mode);
    return key;
}

// The inverse of the descrambler: key header + scrambled data.
inline QByteArray scramble(const QByteArray &data, quint8 mode)
{
    const QByteArray keyBytes = keyHeader(mode);
    auto key = [&](int n) { return static_cast<quint8>(keyBytes[n]); };
    QByteArray out = keyBytes;
    for (qsizetype pos = 0; pos < data.size(); ++pos) {
        const qsizetype i = pos % 32768;
        quint8 b = static_cast<quint8>(data[pos]);
        if (mode != 0) {
            if (mode == 2 && i > 0) {
                if (i % 3 == 0)
                    b = static_cast<quint8>(b + key(7));
                if (i % 5 == 0)
                    b = static_cast<quint8>(b - key(13) - key(31));
                if (i % 7 == 0)
                    b = static_cast<quint8>(b + key(19) - key(41));
                if (i % 11 == 0)
                    b = static_cast<quint8>(b - key(47));
            }
            b = static_cast<quint8>(b + (i % 2 == 0 ? key(11) : key(23)) + (i % 256));
        }
        out.append(static_cast<char>(b));
    }
    return out;
}

inline QByteArray zlibCompress(const QByteArray &data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(data.constData()), static_cast<uLong>(data.size()),
              9);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

struct Container {
    QByteArray payload; // as stored
    QByteArray fieldA, fieldB;
    quint8 flag = 0;
    qint64 sizeDelta = 0; // added to the true payload size in the header
};

inline QByteArray pack(const Container &c)
{
    QByteArray out(47, '\0');
    for (int i = 0; i < 25; ++i)
        out[i] = static_cast<char>('A' + i); // not read by the reader
    qToLittleEndian<qint64>(c.payload.size() + c.sizeDelta, out.data() + 25);
    for (int i = 33; i < 42; ++i)
        out[i] = static_cast<char>(0xEE);
    qToLittleEndian<quint16>(static_cast<quint16>(c.fieldA.size()), out.data() + 42);
    qToLittleEndian<quint16>(static_cast<quint16>(c.fieldB.size()), out.data() + 44);
    out[46] = static_cast<char>(c.flag);
    return out + c.fieldA + c.fieldB + c.payload;
}

// Data that compresses a little but not to nothing.
inline QByteArray sampleData(qsizetype size)
{
    QByteArray data(size, '\0');
    quint32 x = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<char>((x >> 24) % 16 + 'a');
    }
    return data;
}

} // namespace szltest
