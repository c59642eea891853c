// Large files whose units follow one another with no index (FLV tags, an AVI "movi" list written
// to a pipe, Matroska clusters of known and unknown size) are judged by their start and a piece
// at their end: whole, cut inside the last unit, cut exactly at a unit's edge, ended in zeros,
// and cut with a false unit ID inside the data where the end's search begins. Each verdict reads
// a small part of the file, counted in bytes by the system (/proc/self/io).
#include <gtest/gtest.h>

#include "engine/framing/boxes/EndWalks.h"
#include "engine/framing/Framing.h"
#include "tests/support/Files.h"
#include "tests/support/Printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <string>

using namespace kelvara;
using namespace kelvara::test;

namespace endwalkcases
{

using V = TFramingVerdict;
using C = TFramingCut;

QByteArray be(quint64 v, int n)
{
    QByteArray b(n, '\0');
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        b[i] = char(v & 0xFF);
    return b;
}

QByteArray le(quint64 v, int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i, v >>= 8)
        b[i] = char(v & 0xFF);
    return b;
}

// Bytes that look like compressed sound: no pattern, the same on every run.
QByteArray noise(int n, quint32 &seed)
{
    QByteArray b(n, '\0');
    for (char &c : b) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return b;
}

qint64 bytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of units after a head, as a writer to a pipe leaves it, and a false unit that the
// search near the end must pass over.
struct TContainer {
    const char *Name;
    QByteArray Head;
    std::function<QByteArray(const QByteArray &data)> Unit;
    // A unit's header bytes before its data.
    int UnitHeader;
    QByteArray FalseUnit; // an ID and size, whole, with bytes after it that no unit starts
    bool EvenPlaces;      // units start at even places of the file
};

// Matroska sizes as two-byte numbers.
QByteArray ebmlSize2(int n)
{
    return be(quint64(0x4000 | n), 2);
}

QByteArray simpleBlock(const QByteArray &data)
{
    const QByteArray content = QByteArray("\x81\x00\x00\x80", 4) + data;
    return QByteArray("\xA3", 1) + ebmlSize2(int(content.size())) + content;
}

const QByteArray EbmlHead("\x1A\x45\xDF\xA3\x80", 5);
const QByteArray OpenSegment("\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
const QByteArray OpenCluster("\x1F\x43\xB6\x75\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xE7\x81\x00", 15);

QList<TContainer> containers()
{
    return {
        {"flv", QByteArray("FLV\x01\x04", 5) + be(9, 4) + be(0, 4),
         [](const QByteArray &data) {
             return QByteArray("\x08", 1) + be(quint64(data.size()), 3) + be(0, 4) + be(0, 3) +
                    data + be(quint64(11 + data.size()), 4);
         },
         11,
         QByteArray("\x08", 1) + be(20, 3) + be(0, 7) + QByteArray(20, '\x55') + be(31, 4) +
             QByteArray(12, '\xFF'),
         false},
        {"avi",
         "RIFF" + le(0, 4) + "AVI " + "LIST" + le(4, 4) + "hdrl" + "LIST" + le(0, 4) + "movi",
         [](const QByteArray &data) {
             QByteArray c = "01wb" + le(quint64(data.size()), 4) + data;
             if (data.size() & 1)
                 c += '\0';
             return c;
         },
         8, "00wb" + le(20, 4) + QByteArray(20, '\x55') + QByteArray(12, '\xFF'), true},
        {"matroska", EbmlHead + OpenSegment + OpenCluster, simpleBlock, 7,
         QByteArray("\xA3\x40\x14\x81", 4) + QByteArray(19, '\x55') + QByteArray(12, '\0'), false},
        // Clusters of known size, each of a few blocks, found again by the cluster's ID.
        {"matroska", EbmlHead + OpenSegment,
         [](const QByteArray &data) {
             QByteArray blocks = QByteArray("\xE7\x81\x00", 3);
             for (int i = 0; i < 4; ++i)
                 blocks += simpleBlock(data.mid(i * data.size() / 4, data.size() / 4));
             return QByteArray("\x1F\x43\xB6\x75", 4) +
                    be(quint64(0x01) << 56 | quint64(blocks.size()), 8) + blocks;
         },
         15, QByteArray("\x1F\x43\xB6\x75\x88\xE7\x81\x00", 8) + QByteArray(12, '\0'), false},
    };
}

enum class TEnd { Whole, CutInsideLast, CutAtUnit, Zeros, FalseIdThenCut };

struct TEndCase {
    const char *What;
    TEnd End;
    V Verdict;
    C Cut;
};

const TEndCase EndCases[] = {
    {"whole", TEnd::Whole, V::Whole, C::None},
    {"cut inside the last unit", TEnd::CutInsideLast, V::Cut, C::EndsInsideLastUnit},
    {"cut exactly at a unit's edge", TEnd::CutAtUnit, V::Whole, C::None},
    {"ended in zeros", TEnd::Zeros, V::Cut, C::ZeroTail},
    {"cut, a false ID where the search begins", TEnd::FalseIdThenCut, V::Cut,
     C::EndsInsideLastUnit},
};

} // namespace endwalkcases

TEST(FramingEndWalks, LargeFilesAreJudgedByTheirEndAndReadInPart)
{
    using namespace endwalkcases;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<TContainer> all = containers();
    for (qsizetype k = 0; k < all.size(); ++k)
        for (const TEndCase &e : EndCases) {
            const TContainer &c = all[k];
            SCOPED_TRACE(std::string(c.Name) + " (container " + std::to_string(k) + "), " + e.What);
            // Units of about a kB, odd sizes among them, to well past the end walk's start.
            quint32 seed = 7;
            QByteArray bytes = c.Head;
            QList<qsizetype> starts;
            for (int i = 0; bytes.size() < EndWalkFrom + 2 * 1024 * 1024; ++i) {
                starts << bytes.size();
                bytes += c.Unit(noise(900 + (i * 37) % 301, seed));
            }
            const qsizetype whole = bytes.size();
            qsizetype wholeBytes = whole;
            switch (e.End) {
            case TEnd::Whole:
                break;
            case TEnd::CutAtUnit:
                bytes.truncate(starts.last());
                break;
            case TEnd::Zeros:
                bytes += QByteArray(64 * 1024, '\0');
                break;
            case TEnd::CutInsideLast:
            case TEnd::FalseIdThenCut:
                bytes.truncate(starts.last() + c.UnitHeader + 100);
                wholeBytes = starts.last();
                break;
            }
            if (e.End == TEnd::FalseIdThenCut) {
                // Inside the data of the unit where the piece at the end begins.
                qsizetype at = bytes.size() - EndPieceBytes(bytes.size());
                const auto unit = std::upper_bound(starts.begin(), starts.end(), at) - 1;
                at = std::max(at, *unit + c.UnitHeader + 8);
                at += c.EvenPlaces && (at & 1);
                ASSERT_LT(at + c.FalseUnit.size(), *(unit + 1));
                bytes.replace(at, c.FalseUnit.size(), c.FalseUnit);
            }
            const QString path = dir.filePath(QStringLiteral("file.%1").arg(c.Name));
            writeFile(path, bytes);
            const qint64 before = bytesReadSoFar();
            const TFraming f = ReadFraming(path);
            const qint64 read = bytesReadSoFar() - before;
            EXPECT_EQ(f.Container, QString::fromLatin1(c.Name));
            EXPECT_EQ(f.Verdict, e.Verdict);
            EXPECT_EQ(f.Cut, e.Cut);
            EXPECT_FALSE(f.OverBudget);
            if (e.End == TEnd::Zeros) // a last chunk's pad byte is a zero too
                EXPECT_TRUE(f.WholeBytes == whole || (c.EvenPlaces && f.WholeBytes == whole - 1))
                    << f.WholeBytes;
            else if (e.Verdict == V::Cut)
                EXPECT_EQ(f.WholeBytes, wholeBytes);
            else
                EXPECT_EQ(f.WholeBytes, bytes.size());
            // The start, the piece at the end, the zeros' walk: never the units between.
            ASSERT_GE(before, 0);
            EXPECT_LT(read, EndPieceBytes(bytes.size()) + 256 * 1024) << read;
        }
}
