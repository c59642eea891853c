#pragma once
// Builds small PE and NE files byte by byte from the format's layout, for the executable
// reader's tests.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtEndian>

namespace petest
{

struct Section {
    QByteArray name; // up to 8 bytes
    quint32 rawOffset = 0;
};

struct Pe {
    bool pe64 = true;
    quint16 magic = 0; // 0: from pe64
    quint16 machine = 0x8664;
    quint16 characteristics = 0x2002; // DLL | executable image
    qint32 lfanew = 0x80;
    quint16 numberOfSections = 0; // 0: sections.size()
    QVector<Section> sections;
    qint64 truncateAt = -1; // cut the file here
    qint64 minSize = 0;     // pad with zeros to this size
};

inline void put16(QByteArray &b, qsizetype at, quint16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    qToLittleEndian(v, b.data() + at);
}
inline void put32(QByteArray &b, qsizetype at, quint32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, '\0');
    qToLittleEndian(v, b.data() + at);
}
inline void putBytes(QByteArray &b, qsizetype at, const QByteArray &bytes)
{
    if (b.size() < at + bytes.size())
        b.resize(at + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
}

inline QByteArray build(const Pe &p)
{
    QByteArray b(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 60, static_cast<quint32>(p.lfanew));
    const qsizetype sig = p.lfanew;
    if (sig >= 0 && sig < 1 << 20) {
        putBytes(b, sig, QByteArray("PE\0\0", 4));
        const qsizetype fh = sig + 4;
        put16(b, fh, p.machine);
        put16(b, fh + 2,
              p.numberOfSections ? p.numberOfSections : static_cast<quint16>(p.sections.size()));
        put16(b, fh + 16, p.pe64 ? 240 : 224);
        put16(b, fh + 18, p.characteristics);
        const qsizetype oh = fh + 20;
        put16(b, oh, p.magic ? p.magic : (p.pe64 ? 0x020B : 0x010B));
        const qsizetype ohSize = p.pe64 ? 240 : 224;
        b.resize(std::max(b.size(), oh + ohSize), '\0');
        const qsizetype st = oh + ohSize;
        for (int i = 0; i < p.sections.size(); ++i) {
            const qsizetype at = st + i * 40;
            QByteArray name = p.sections[i].name.left(8);
            name.resize(8, '\0');
            putBytes(b, at, name);
            put32(b, at + 20, p.sections[i].rawOffset);
        }
        b.resize(std::max(b.size(), st + p.sections.size() * 40), '\0');
    }
    if (b.size() < p.minSize)
        b.resize(p.minSize, '\0');
    if (p.truncateAt >= 0)
        b.truncate(p.truncateAt);
    return b;
}

// A 16-bit executable: the DOS header and "NE" 05 0A at the new header's offset.
inline QByteArray buildNe()
{
    QByteArray b(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 60, 0x40);
    putBytes(b, 0x40, QByteArray("NE\x05\x0A", 4));
    b.resize(0x80, '\0');
    return b;
}

} // namespace petest
