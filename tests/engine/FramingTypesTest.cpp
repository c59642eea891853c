// Whole or cut, told by the framing of the chunked containers (AIFF, ASF, RealMedia, QCP), the
// raw frame streams (AC-3, E-AC-3, DTS, TrueHD, WavPack, TTA, Monkey's Audio, Musepack, GSM,
// AMR) and MPEG program streams, against hand-made bytes at each rule's edges: whole, with a
// trailing tag, a last unit one byte short, a count declared past the end, and a cut at a
// unit's edge that only a declared count shows.
#include <gtest/gtest.h>

#include "engine/framing/Framing.h"
#include "engine/framing/Rules.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace kelvara;
using namespace kelvara::test;

namespace
{
// A namespace of its own, so that the helpers meet no others of the same name when the suites
// are compiled together.
namespace typecases
{

using V = TFramingVerdict;
using C = TFramingCut;

// Writes v big-endian into a zeroed two-byte array; the three siblings below do the same for their
// widths and byte orders.
QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Takes the array by value, so the caller's copy keeps its bytes; chop(n) removes the last n
// bytes, turning a whole unit into one cut short.
QByteArray dropLast(QByteArray b, int n = 1)
{
    b.chop(n);
    return b;
}

// Concatenates n copies of unit; an n of zero or less gives an empty array.
QByteArray repeat(const QByteArray &unit, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += unit;
    return b;
}

// An APEv2 tag without items, footer only; and an ID3v1 tag.
const QByteArray apeTag = "APETAGEX" + le32(2000) + le32(32) + le32(0) + le32(0) + zeros(8);
// Three marker bytes and 125 spaces make the 128 bytes of an ID3v1 tag, appended after raw frame
// streams.
const QByteArray id3v1 = "TAG" + QByteArray(125, ' ');

// ---- AIFF ----

QByteArray aiffChunk(const char *id, const QByteArray &content)
{
    // The size field counts the content only, without the pad byte added when the content is odd.
    // For example, "abc" gives size 3 and a zero pad, so the chunk takes 4 + 4 + 3 + 1 = 12 bytes.
    return id + be32(quint32(content.size())) + content + (content.size() % 2 ? zeros(1) : "");
}

// 44100 Hz as an 80-bit extended float.
const QByteArray rate44100 = QByteArray::fromHex("400EAC44000000000000");

// Mono 16-bit: two bytes a sample frame.
QByteArray comm(quint32 frames)
{
    // Content is a channel count of 1, the frame count, a sample size of 16, and the 10-byte rate:
    // 18 bytes, so the chunk is 26 bytes with no pad.
    return aiffChunk("COMM", be16(1) + be32(frames) + be16(16) + rate44100);
}

QByteArray ssnd(const QByteArray &sound)
{
    // Two 32-bit zeros come before the sound, and one case sets the first to a large value. A
    // 20-byte sound gives a chunk size of 28 and a chunk of 36 bytes.
    return aiffChunk("SSND", be32(0) + be32(0) + sound);
}

QByteArray aiff(const QByteArray &chunks, qint64 formExtra = 0)
{
    // The FORM size counts the "AIFF" id and the chunks, plus formExtra to declare bytes the file
    // lacks. With comm(10) and ssnd of 20 bytes, the chunks are 26 + 36 = 62, so the size is 66
    // for a 74-byte file; a formExtra of 100 declares 166.
    return "FORM" + be32(quint32(4 + chunks.size() + formExtra)) + "AIFF" + chunks;
}

// ---- ASF ----

const QByteArray asfHeaderId = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
const QByteArray asfDataId = QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");
const QByteArray asfPropsId = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
const QByteArray asfIndexId = QByteArray::fromHex("90080033b1e5cf1189f400a0c90349cb");
// Bytes in each data packet; it also goes twice into the file properties.
constexpr int AsfPacket = 100;

// A header whose file properties declare the file's size and packets; data of `packets`
// packets (its count `count`); then `after`.
QByteArray asf(int packets, int count, const QByteArray &after = {}, qint64 sizeExtra = 0)
{
    // 30 bytes of header-object fields (16 id, 8 size, 4 count, 2 bytes) plus a 104-byte
    // properties object: 16 id, 8 size, 16 zeros, six 64-bit fields and four 32-bit fields.
    const int headerSize = 30 + 104;
    // The data object's fixed part is 16 id, 8 size, 16 zeros, 8 count and 2 bytes, so three
    // packets give 50 + 300 = 350.
    const int dataSize = 50 + packets * AsfPacket;
    // asf(3, 3) gives 134 + 350 = 484 bytes. The index adds 40, and a sizeExtra of 40 declares 524
    // bytes for a 484-byte file.
    const quint64 fileSize = quint64(headerSize + dataSize + after.size() + sizeExtra);
    // The packet count is written both here and in the data object. asf(2, 3) declares three
    // packets while holding two.
    const QByteArray props = asfPropsId + le64(104) + zeros(16) + le64(fileSize) + le64(0) +
                             le64(quint64(count)) + le64(0) + le64(0) + le64(0) + le32(2) +
                             le32(AsfPacket) + le32(AsfPacket) + le32(0);
    const QByteArray header =
        asfHeaderId + le64(quint64(headerSize)) + le32(1) + "\x01\x02" + props;
    const QByteArray data = asfDataId + le64(quint64(dataSize)) + zeros(16) + le64(quint64(count)) +
                            "\x01\x01" + repeat(QByteArray(AsfPacket, '\x82'), packets);
    return header + data + after;
}

// 16 id, 8 size and 16 zeros make exactly the 40 bytes its size field declares.
const QByteArray asfIndex = asfIndexId + le64(40) + zeros(16);

// ---- RealMedia ----

QByteArray rmChunk(const char *id, const QByteArray &content)
{
    // Unlike aiffChunk, the size here counts the id and the size field too, and there is no
    // padding.
    return id + be32(quint32(8 + content.size())) + content;
}

QByteArray rmPacket()
{
    // Twelve bytes of fields and eight 'p' bytes make 20, the value of the second field. The test
    // that drops 18 bytes leaves only the first two zero bytes of the last packet.
    return be16(0) + be16(20) + be16(0) + be32(0) + be16(0) + QByteArray(8, 'p');
}

QByteArray realMedia(int packets, int count, quint32 dataSizeExtra = 0)
{
    // The .RMF chunk has 10 bytes of content, making 18 in all, and the PROP chunk has 42, making
    // 50, so the head is 68 bytes.
    const QByteArray head =
        rmChunk(".RMF", be16(0) + be32(0) + be32(4)) + rmChunk("PROP", be16(0) + zeros(40));
    // The DATA content is 2 + 4 + 4 bytes plus 20 per packet, carrying the declared count; three
    // packets make a 78-byte chunk.
    QByteArray data =
        rmChunk("DATA", be16(0) + be32(quint32(count)) + be32(0) + repeat(rmPacket(), packets));
    // Rewrites the DATA size at offset 4 with the actual size plus dataSizeExtra; with no extra it
    // equals what rmChunk wrote. realMedia(3, 3, 18) declares 96 bytes for a 78-byte chunk.
    qToBigEndian(quint32(data.size()) + dataSizeExtra, data.data() + 4);
    return head + data;
}

// ---- WavPack ----

// A block of 100 samples at index, 44100 Hz, with the first and last block flags (or only
// the first: a frame whose channels go on in another block).
QByteArray wvBlock(quint32 total, quint32 index, bool final = true)
{
    // A final block adds 0x1000; passing false leaves it out, which the "frame without its last
    // block" case uses to end mid-frame.
    const quint32 flags = (9u << 23) | 0x800u | (final ? 0x1000u : 0u);
    const QByteArray payload(40, '\x5a');
    // 32 header bytes and the 40-byte payload make a 72-byte block. The size field holds 64, the
    // block length less the id and size field, and it is why the large-file test takes mid(72) to
    // skip one block.
    return "wvpk" + le32(quint32(24 + payload.size())) + le16(0x410) + zeros(2) + le32(total) +
           le32(index) + le32(100) + le32(flags) + le32(0) + payload;
}

QByteArray wavPack(quint32 total, int blocks)
{
    QByteArray b;
    for (int i = 0; i < blocks; ++i)
        b += wvBlock(total, quint32(i * 100));
    return b;
}

// ---- TTA and Monkey's Audio ----

// 50000 mono samples at 44100 Hz: two frames (of 46080 samples and the rest).
QByteArray tta(const QByteArray &frame1, const QByteArray &frame2, quint32 declared2 = 0)
{
    // Frame sizes follow the fixed header fields. A declared2 of zero means "use the real size,"
    // so a declared second size of 0 cannot be tested; 500 declares more than the 20 bytes
    // present.
    return "TTA1" + le16(1) + le16(1) + le16(16) + le32(44100) + le32(50000) + le32(0) +
           le32(quint32(frame1.size())) + le32(declared2 ? declared2 : quint32(frame2.size())) +
           le32(0) + frame1 + frame2;
}

QByteArray ape(const QByteArray &frames, quint32 declared)
{
    // The frame bytes follow the header, and declared is written separately from them.
    // ape(zeros(39), 40) declares one byte more than it holds, and DeclaredLengths expects (73728
    // + 1000) / 44100 seconds from these fields.
    return "MAC " + le16(3990) + le16(0) + le32(52) + le32(24) + le32(4) + le32(0) +
           le32(declared) + le32(0) + le32(0) + zeros(16) + le16(2000) + le16(0) + le32(73728) +
           le32(1000) + le32(2) + le16(16) + le16(2) + le32(44100) + le32(0) + frames;
}

// ---- sync frames ----

// AC-3 at 48 kHz, 32 kbit/s: 128 bytes a frame.
const QByteArray ac3Frame = QByteArray::fromHex("0b770000004000") + zeros(121);
// E-AC-3 giving its size: 128 bytes.
const QByteArray eac3Frame = QByteArray::fromHex("0b77003f308000") + zeros(121);
// A DTS core frame of 512 bytes.
const QByteArray dtsFrame = QByteArray::fromHex("7ffe8001fc3c1ff000") + zeros(503);

// TrueHD access units of 64 bytes, a major sync in every eighth.
QByteArray trueHd(int units)
{
    // Each unit is 2 fixed bytes, a 16-bit index, 4 sync-or-filler bytes and 56 bytes of 0x22: 64
    // in all. Forty units make 2560 bytes, with the sync pattern in units 0, 8, 16, 24 and 32.
    QByteArray b;
    for (int i = 0; i < units; ++i) {
        QByteArray u = QByteArray::fromHex("f020") + be16(quint16(i));
        u += i % 8 == 0 ? QByteArray::fromHex("f8726fba") : QByteArray(4, '\x11');
        b += u + QByteArray(56, '\x22');
    }
    return b;
}

// ---- GSM, AMR, MPEG program streams ----

const QByteArray gsmFrame = "\xd4" + QByteArray(32, '\x40');
// AMR 12.2 kbit/s: a header byte and 31 bytes.
const QByteArray amrFrame = "\x3c" + QByteArray(31, '\x55');

// An MPEG-2 pack header and an audio PES packet of 100 bytes of payload.
const QByteArray psPack = QByteArray::fromHex("000001ba440004000401001027f8") +
                          QByteArray::fromHex("000001c00064") + QByteArray(100, '\xff');
// Each psPack is 14 + 6 + 100 = 120 bytes, so six make 720 before this end code. The "pack header
// cut" case appends only the first 9 bytes of a seventh.
const QByteArray psEnd = QByteArray::fromHex("000001b9");

// A DTS-HD file: a header chunk, then the given chunks.
QByteArray dtsHdChunk(const char *id, const QByteArray &content)
{
    // A chunk is an 8-byte id, a 64-bit big-endian content size and the content, with no padding.
    QByteArray size(8, '\0');
    qToBigEndian(quint64(content.size()), size.data());
    return id + size + content;
}

QByteArray dtsHd(const QByteArray &chunks)
{
    // The header chunk takes 16 + 20 = 36 bytes. Called with no chunks, it yields a file with no
    // stream, which the MissingPart case uses.
    return dtsHdChunk("DTSHDHDR", zeros(20)) + chunks;
}

// An AMV file's start as its writer leaves it: every size 0.
const QByteArray amv = "RIFF" + zeros(4) + "AMV LIST" + zeros(4) + "hdrlamvh" + le32(56) +
                       zeros(56) + "LIST" + zeros(4) + "movi" + "00dc" + le32(4) + zeros(4);

// One row: a name, a suffix used with the content to pick the rule, the bytes, and the expected
// verdict and cut.
struct TCase {
    // Also the file's base name, so it must make a valid file name, and the label printed on a
    // failed check.
    const char *Name;
    const char *Suffix;
    QByteArray Bytes;
    V Verdict;
    C Cut;
};

TEST(FramingTypes, EachRuleJudgesItsEdges)
{
    // 20 bytes are 10 mono 16-bit frames, matching comm(10). The "ending in silence" case adds
    // 16384 frames as 32768 zero bytes.
    const QByteArray sound(20, '\x10');
    // Appending "SE" with its size byte ends the stream; without it, the case expects
    // NoEndOfStream.
    const QByteArray mpck =
        "MPCK" + QByteArray("SH\x08", 3) + zeros(5) + QByteArray("AP\x10", 3) + zeros(13);
    // 12 bytes of fmt chunk and 14 of data chunk give the 26 that a RIFF size of 4 + 26 covers
    // exactly; 4 + 40 declares 14 bytes more than the file holds.
    const QByteArray qcpChunks = "fmt " + le32(4) + zeros(4) + "data" + le32(6) + zeros(6);
    // TTA traced: 30 + 20 frame bytes follow the header. Dropping 25 removes the second frame and
    // 5 bytes of the first, so the expected cut is DeclaredPastEnd rather than EndsInsideLastUnit.
    // "ac3 cut at a frame" expects Whole, since five whole frames show no cut.
    const TCase cases[] = {
        {"aiff whole", "aiff", aiff(comm(10) + ssnd(sound)), V::Whole, C::None},
        {"aiff ending in silence", "aiff", aiff(comm(10 + 16384) + ssnd(sound + zeros(32768))),
         V::Whole, C::None},
        {"aiff with a tag chunk", "aif", aiff(comm(10) + ssnd(sound) + aiffChunk("ID3 ", "abc")),
         V::Whole, C::None},
        {"aiff sound one byte short", "aiff", dropLast(aiff(comm(10) + ssnd(sound))), V::Cut,
         C::EndsInsideLastUnit},
        {"aiff frames past the sound", "aiff", aiff(comm(11) + ssnd(sound)), V::Cut,
         C::EndsBeforeDeclared},
        {"aiff sound offset past its chunk", "aiff",
         aiff(comm(10) + aiffChunk("SSND", be32(0x47474747) + be32(0) + sound)), V::Cut,
         C::EndsBeforeDeclared},
        {"aiff form past the end", "aiff", aiff(comm(10) + ssnd(sound), 100), V::Cut,
         C::DeclaredPastEnd},
        {"aiff tag chunk cut", "aiff",
         dropLast(aiff(comm(10) + ssnd(sound) + aiffChunk("ID3 ", "abcd"))), V::Cut,
         C::EndsInsideLastUnit},
        {"aiff without sound", "aiff", aiff(comm(10)), V::Cut, C::MissingPart},
        {"aiff from a pipe", "aiff",
         "FORM" + be32(0) + "AIFF" + comm(0) + "SSND" + be32(0) + zeros(8) + sound, V::Whole,
         C::None},
        {"aiff from a pipe, half a sample frame", "aiff",
         "FORM" + be32(0) + "AIFF" + comm(0) + "SSND" + be32(0) + zeros(8) + sound + "x", V::Cut,
         C::EndsInsideLastUnit},

        {"asf whole", "wma", asf(3, 3), V::Whole, C::None},
        {"asf with its index", "wmv", asf(3, 3, asfIndex), V::Whole, C::None},
        {"asf packet one byte short", "wma", dropLast(asf(3, 3)), V::Cut, C::EndsInsideLastUnit},
        {"asf index cut", "asf", dropLast(asf(3, 3, asfIndex)), V::Cut, C::EndsInsideLastUnit},
        {"asf packets past the data", "wma", asf(2, 3), V::Cut, C::EndsBeforeDeclared},
        {"asf file size past the end", "wma", asf(3, 3, {}, 40), V::Cut, C::DeclaredPastEnd},

        {"realmedia whole", "rm", realMedia(3, 3), V::Whole, C::None},
        {"realmedia whole, its data size counted twice", "ra", realMedia(3, 3, 18), V::Whole,
         C::None},
        {"realmedia with the writer's zero bytes", "rm", realMedia(3, 3) + zeros(8), V::Whole,
         C::None},
        {"realmedia packet one byte short", "rm", dropLast(realMedia(3, 3)), V::Cut,
         C::EndsInsideLastUnit},
        {"realmedia packets past the end", "rmvb", realMedia(2, 3), V::Cut, C::EndsBeforeDeclared},
        {"realmedia cut in a packet's first zero bytes", "rm", dropLast(realMedia(3, 3), 18),
         V::Cut, C::EndsInsideLastUnit},
        {"realmedia from a pipe", "ra", realMedia(3, 0), V::Whole, C::None},
        {"realmedia from a pipe, cut", "ra", dropLast(realMedia(3, 0), 3), V::Cut,
         C::EndsInsideLastUnit},

        {"qcp whole", "qcp", "RIFF" + le32(4 + 26) + "QLCM" + qcpChunks, V::Whole, C::None},
        {"qcp riff past the end", "qcp", "RIFF" + le32(4 + 40) + "QLCM" + qcpChunks, V::Cut,
         C::DeclaredPastEnd},
        {"qcp data one byte short", "qcp", dropLast("RIFF" + le32(4 + 26) + "QLCM" + qcpChunks),
         V::Cut, C::EndsInsideLastUnit},

        {"dts-hd file whole", "dtshd", dtsHd(dtsHdChunk("STRMDATA", repeat(dtsFrame, 2))), V::Whole,
         C::None},
        {"dts-hd stream one byte short", "dtshd",
         dropLast(dtsHd(dtsHdChunk("STRMDATA", repeat(dtsFrame, 2)))), V::Cut,
         C::EndsInsideLastUnit},
        {"dts-hd without its stream", "dtshd", dtsHd({}), V::Cut, C::MissingPart},

        {"amv whole", "amv", amv + "AMV_END_", V::Whole, C::None},
        {"amv without its end mark", "amv", amv, V::Cut, C::NoEndOfStream},

        {"wavpack whole", "wv", wavPack(300, 3), V::Whole, C::None},
        {"wavpack with a tag", "wv", wavPack(300, 3) + apeTag, V::Whole, C::None},
        {"wavpack block one byte short", "wv", dropLast(wavPack(300, 3)), V::Cut,
         C::EndsInsideLastUnit},
        {"wavpack total past the blocks", "wv", wavPack(400, 3), V::Cut, C::EndsBeforeDeclared},
        {"wavpack frame without its last block", "wv", wavPack(400, 3) + wvBlock(400, 300, false),
         V::Cut, C::EndsInsideLastUnit},
        {"wavpack from a pipe, cut at a block", "wv", wavPack(0xFFFFFFFF, 3), V::Whole, C::None},

        {"tta whole", "tta", tta(zeros(30), zeros(20)), V::Whole, C::None},
        {"tta with a tag", "tta", tta(zeros(30), zeros(20)) + apeTag, V::Whole, C::None},
        {"tta last frame one byte short", "tta", dropLast(tta(zeros(30), zeros(20))), V::Cut,
         C::EndsInsideLastUnit},
        {"tta frames past the end", "tta", tta(zeros(30), zeros(20), 500), V::Cut,
         C::EndsInsideLastUnit},
        {"tta first frame cut", "tta", dropLast(tta(zeros(30), zeros(20)), 25), V::Cut,
         C::DeclaredPastEnd},

        {"ape whole", "ape", ape(zeros(40), 40), V::Whole, C::None},
        {"ape with a tag", "ape", ape(zeros(40), 40) + apeTag, V::Whole, C::None},
        {"ape one byte short", "ape", ape(zeros(39), 40), V::Cut, C::DeclaredPastEnd},

        {"musepack whole", "mpc", mpck + QByteArray("SE\x03", 3), V::Whole, C::None},
        {"musepack with a tag", "mpc", mpck + QByteArray("SE\x03", 3) + apeTag, V::Whole, C::None},
        {"musepack without its end", "mpc", mpck, V::Cut, C::NoEndOfStream},

        {"ac3 whole", "ac3", repeat(ac3Frame, 8), V::Whole, C::None},
        {"ac3 with a tag", "ac3", repeat(ac3Frame, 8) + id3v1, V::Whole, C::None},
        {"ac3 frame one byte short", "ac3", dropLast(repeat(ac3Frame, 8)), V::Cut,
         C::EndsInsideLastUnit},
        {"ac3 a header's first bytes", "ac3", repeat(ac3Frame, 8) + ac3Frame.left(3), V::Cut,
         C::EndsInsideLastUnit},
        {"ac3 cut at a frame", "ac3", repeat(ac3Frame, 5), V::Whole, C::None},
        {"eac3 whole", "eac3", repeat(eac3Frame, 8), V::Whole, C::None},
        {"eac3 frame one byte short", "eac3", dropLast(repeat(eac3Frame, 8)), V::Cut,
         C::EndsInsideLastUnit},
        {"dts whole", "dts", repeat(dtsFrame, 6), V::Whole, C::None},
        {"dts frame one byte short", "dts", dropLast(repeat(dtsFrame, 6)), V::Cut,
         C::EndsInsideLastUnit},
        {"truehd whole", "thd", trueHd(40), V::Whole, C::None},
        {"truehd unit one byte short", "thd", dropLast(trueHd(40)), V::Cut, C::EndsInsideLastUnit},
        {"truehd with an ac3 frame after its units", "thd", trueHd(40) + ac3Frame, V::Unknown,
         C::None},

        {"gsm whole", "gsm", repeat(gsmFrame, 20), V::Whole, C::None},
        {"gsm inside a frame", "gsm", repeat(gsmFrame, 20) + gsmFrame.left(5), V::Cut,
         C::EndsInsideLastUnit},
        {"gsm-named bytes of no frames", "gsm", "\xd0" + QByteArray(700, 'x'), V::Unknown, C::None},
        {"amr whole", "amr", "#!AMR\n" + repeat(amrFrame, 20), V::Whole, C::None},
        {"amr frame one byte short", "amr", dropLast("#!AMR\n" + repeat(amrFrame, 20)), V::Cut,
         C::EndsInsideLastUnit},

        {"mpeg-ps whole", "mpg", repeat(psPack, 6) + psEnd, V::Whole, C::None},
        {"mpeg-ps without an end code", "vob", repeat(psPack, 6), V::Whole, C::None},
        {"mpeg-ps padded after its end code", "mpg", repeat(psPack, 6) + psEnd + zeros(100),
         V::Whole, C::None},
        {"mpeg-ps packet one byte short", "mpg", dropLast(repeat(psPack, 6)), V::Cut,
         C::EndsInsideLastUnit},
        {"mpeg-ps pack header cut", "mpeg", repeat(psPack, 6) + psPack.left(9), V::Cut,
         C::EndsInsideLastUnit},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TCase &c : cases) {
        // Each case gets its own file in the temporary directory, named by its case so that every
        // row's file stays apart.
        const QString path = dir.filePath(QString::fromLatin1(c.Name) + '.' + c.Suffix);
        writeFile(path, c.Bytes);
        const TFraming f = ReadFraming(path);
        EXPECT_EQ(f.Verdict, c.Verdict) << c.Name;
        EXPECT_EQ(f.Cut, c.Cut) << c.Name;
        // The end of the last whole unit lies in the file, whatever its sizes claim.
        EXPECT_LE(f.WholeBytes, c.Bytes.size()) << c.Name;
    }
}

// The lengths the headers declare exactly.
TEST(FramingTypes, DeclaredLengths)
{
    const struct {
        const char *Name;
        QByteArray Bytes;
        // Expected length. For AIFF it is 10 frames at 44100 Hz; for TTA it is the 50000 declared
        // samples, not the frame bytes.
        double Seconds;
    } cases[] = {
        {"a.aiff", aiff(comm(10) + ssnd(QByteArray(20, '\x10'))), 10.0 / 44100},
        {"a.tta", tta(zeros(30), zeros(20)), 50000.0 / 44100},
        {"a.ape", ape(zeros(40), 40), (73728.0 + 1000) / 44100},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.Name);
        writeFile(path, c.Bytes);
        const TFraming f = ReadFraming(path);
        // Each of these files has one stream, so exactly one length must come back before its
        // value is compared.
        ASSERT_EQ(f.StreamSeconds.size(), 1) << c.Name;
        EXPECT_DOUBLE_EQ(f.StreamSeconds[0], c.Seconds) << c.Name;
    }
}

// The MP4 family's other names go to the MP4 rule by their content, old QuickTime files too.
TEST(FramingTypes, Mp4FamilyByContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 16-byte ftyp box followed by an 8-byte mdat box with no payload.
    const QByteArray ftypFirst = be32(16) + "ftypisom" + be32(0) + be32(8) + "mdat";
    // A file whose first box is mdat, with no ftyp at all.
    const QByteArray mdatFirst = be32(16) + "mdat" + zeros(8);
    for (const char *name : {"a.f4v", "a.m4b", "a.m4r", "a.3g2", "a.f4a"}) {
        for (const QByteArray &bytes : {ftypFirst, mdatFirst}) {
            // Both byte variants are written to the same path in turn, and each is judged right
            // after its write.
            const QString path = dir.filePath(name);
            writeFile(path, bytes);
            EXPECT_EQ(ReadFraming(path).Container, QStringLiteral("mp4")) << name;
        }
    }
}

// Large files are read in pieces: their start, a window at their end, the chunk headers.
TEST(FramingTypes, LargeFilesAreNotReadWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 256 MiB of zeros sit between Head and Tail, 32 times the 8 MiB read limit checked below.
    const qint64 big = 256LL * 1024 * 1024;
    const struct {
        const char *Name;
        QByteArray Head; // then big bytes of zeros, then Tail
        QByteArray Tail;
        V Verdict;
    } cases[] = {
        {"a.aiff",
         "FORM" + be32(quint32(4 + comm(0).size() + 16 + big)) + "AIFF" + comm(0) + "SSND" +
             be32(quint32(8 + big)) + zeros(8),
         {},
         V::Whole},
        {"a.mpg", psPack, repeat(psPack, 4) + psEnd, V::Whole},
        {"a.ac3", repeat(ac3Frame, 4), repeat(ac3Frame, 8), V::Whole},
        {"a.wv", wavPack(300, 1), wavPack(300, 3).mid(72), V::Whole},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.Name);
        writeFile(path, c.Head);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Growing the file fills the gap with zeros without writing them through this test;
            // the Tail is then written at the new end.
            ASSERT_TRUE(f.resize(c.Head.size() + big));
            ASSERT_TRUE(f.seek(c.Head.size() + big));
            f.write(c.Tail);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TFramingReader reader(file);
        // The first 4096 bytes and the suffix pick the rule. If none is picked, only the
        // byte-count check below runs for that case.
        const QByteArray head = reader.Read(0, 4096);
        const QString suffix = QString::fromLatin1(c.Name).section('.', 1);
        if (const TFramingRule *r = PickFramingRule(head, suffix)) {
            EXPECT_EQ(r->Judge(reader).Verdict, c.Verdict) << c.Name;
        }
        // The reader counts every byte it fetched, including those read to pick the rule.
        EXPECT_LT(reader.BytesRead(), 8 * 1024 * 1024) << c.Name;
    }
}

} // namespace typecases
} // namespace
