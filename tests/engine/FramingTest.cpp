// Whole or cut, told by the file's own framing: the box containers (MP4, Matroska, WAV, AVI,
// FLV) against hand-made bytes, against real files written every way the tools write them
// (to a file, to a pipe, fragmented, moov first, with tags), whole and cut, and against large
// files that must not be read whole.
#include <gtest/gtest.h>

#include "engine/framing/streams/Frames.h"
#include "engine/framing/Framing.h"
#include "engine/framing/Rules.h"
#include "engine/framing/streams/Streams.h"
#include "tests/support/CutMedia.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"
#include "tests/support/Printers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

using V = TFramingVerdict;
using C = TFramingCut;

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray fill(int n, char c = 'x')
{
    return QByteArray(n, c);
}

QByteArray dropLast(QByteArray b, int n = 1)
{
    b.chop(n);
    return b;
}

// ---- MP4 ----

QByteArray box(const char *type, const QByteArray &content)
{
    return be32(quint32(8 + content.size())) + type + content;
}

QByteArray box64(const char *type, const QByteArray &content)
{
    QByteArray size(8, '\0');
    qToBigEndian(quint64(16 + content.size()), size.data());
    return be32(1) + type + size + content;
}

// A movie header (version 0) with a time scale and duration; a media header likewise.
QByteArray timeHeader(const char *type, quint32 scale, quint32 duration)
{
    return box(type, QByteArray(4, '\0') + be32(0) + be32(0) + be32(scale) + be32(duration) +
                         fill(type == QByteArray("mvhd") ? 80 : 4, '\0'));
}

QByteArray trak(quint32 scale, quint32 duration, const QByteArray &edits = {})
{
    return box("trak", edits + box("mdia", timeHeader("mdhd", scale, duration)));
}

// An edit list (version 0) of (segment duration, media time) entries.
QByteArray edts(std::initializer_list<std::pair<quint32, qint32>> entries)
{
    QByteArray e = QByteArray(4, '\0') + be32(quint32(entries.size()));
    for (const auto &[duration, time] : entries)
        e += be32(duration) + be32(quint32(time)) + be32(0x00010000);
    return box("edts", box("elst", e));
}

const QByteArray ftyp = box("ftyp", "isom\0\0\2\0isomiso2mp41");
// Two tracks: 3 s of 44100 Hz with an edit list leaving the priming out, 2 s without one.
const QByteArray moov = box("moov", timeHeader("mvhd", 1000, 3000) +
                                        trak(44100, 133344, edts({{3000, 1024}})) + trak(25, 50));
const QByteArray mdat = box("mdat", fill(64));

// A track whose sample table puts two chunks of samples (10 + 20 bytes, then 30) at offset.
QByteArray sampledTrak(quint32 offset)
{
    const QByteArray stsz =
        box("stsz", be32(0) + be32(0) + be32(3) + be32(10) + be32(20) + be32(30));
    const QByteArray stsc =
        box("stsc", be32(0) + be32(2) + be32(1) + be32(2) + be32(1) + be32(2) + be32(1) + be32(1));
    const QByteArray stco = box("stco", be32(0) + be32(2) + be32(offset) + be32(offset + 30));
    const QByteArray dref = box("dinf", box("dref", be32(0) + be32(1) + box("url ", be32(1))));
    return box("trak", box("mdia", timeHeader("mdhd", 1000, 1000) +
                                       box("minf", dref + box("stbl", stsz + stsc + stco))));
}

// The movie box first, then a data box of size 0 (to the end) holding the samples.
QByteArray movieFirst()
{
    const qsizetype moovSize = box("moov", sampledTrak(0)).size();
    const quint32 data = quint32(ftyp.size() + moovSize + 8);
    return ftyp + box("moov", sampledTrak(data)) + be32(0) + "mdat" + fill(60);
}

// ---- WAV ----

// 16-bit stereo PCM at 44100 Hz: four bytes a sample frame.
const QByteArray fmt16 =
    "fmt " + le32(16) + le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16);

QByteArray wav(quint32 riffSize, quint32 dataSize, const QByteArray &data,
               const QByteArray &after = {}, const QByteArray &before = {})
{
    return "RIFF" + le32(riffSize) + "WAVE" + fmt16 + before + "data" + le32(dataSize) + data +
           after;
}

// A whole one: riffSize counts everything after its field.
QByteArray wavWhole(const QByteArray &data, const QByteArray &after = {},
                    const QByteArray &before = {})
{
    return wav(quint32(4 + fmt16.size() + before.size() + 8 + data.size() + after.size()),
               quint32(data.size()), data, after, before);
}

const QByteArray listChunk = "LIST" + le32(14) + "INFOISFT" + le32(2) + "ab";
const QByteArray id3v1 = "TAG" + fill(125, ' ');

// ---- Matroska ----

// An element with a one-byte ID or a longer one, its size as an 8-byte number.
QByteArray element(const QByteArray &id, const QByteArray &content)
{
    QByteArray size(8, '\0');
    qToBigEndian(quint64(content.size()), size.data());
    size[0] = char(0x01);
    return id + size + content;
}

QByteArray elementUnknown(const QByteArray &id, const QByteArray &content)
{
    return id + QByteArray::fromHex("01FFFFFFFFFFFFFF") + content;
}

const QByteArray idEbml = QByteArray::fromHex("1A45DFA3");
const QByteArray idSegment = QByteArray::fromHex("18538067");
const QByteArray idCluster = QByteArray::fromHex("1F43B675");
const QByteArray ebmlHead = element(idEbml, element(QByteArray::fromHex("4282"), "matroska"));

QByteArray simpleBlock(int n)
{
    return element(QByteArray::fromHex("A3"), fill(n));
}

QByteArray cluster(int blocks)
{
    QByteArray c = element(QByteArray::fromHex("E7"), QByteArray(1, '\0'));
    for (int i = 0; i < blocks; ++i)
        c += simpleBlock(20);
    return c;
}

// Info with a TimecodeScale of 1 ms and an 8-byte Duration of 2500 of it.
QByteArray info()
{
    QByteArray d(8, '\0');
    qToBigEndian(2500.0, d.data());
    return element(QByteArray::fromHex("1549A966"),
                   element(QByteArray::fromHex("2AD7B1"), QByteArray::fromHex("0F4240")) +
                       element(QByteArray::fromHex("4489"), d));
}

QByteArray segment(const QByteArray &content)
{
    return ebmlHead + element(idSegment, content);
}

QByteArray pipeSegment(const QByteArray &content)
{
    return ebmlHead + elementUnknown(idSegment, content);
}

// Tracks with two entries (UIDs 7 and 9), and Tags giving the second a DURATION, its value
// followed by the zeros of the room the muxer kept for it.
QByteArray tracks()
{
    const auto entry = [](char uid) {
        return element(QByteArray::fromHex("AE"),
                       element(QByteArray::fromHex("73C5"), QByteArray(1, uid)));
    };
    return element(QByteArray::fromHex("1654AE6B"), entry(7) + entry(9));
}

QByteArray tags()
{
    const QByteArray targets = element(QByteArray::fromHex("63C0"),
                                       element(QByteArray::fromHex("63C5"), QByteArray(1, 9)));
    const QByteArray simple =
        element(QByteArray::fromHex("67C8"),
                element(QByteArray::fromHex("45A3"), "DURATION") +
                    element(QByteArray::fromHex("4487"), QByteArray("00:00:01.500000000\0\0", 20)));
    return element(QByteArray::fromHex("1254C367"),
                   element(QByteArray::fromHex("7373"), targets + simple));
}

const QByteArray voidElement = element(QByteArray::fromHex("EC"), fill(10, '\0'));
const QByteArray cues = element(QByteArray::fromHex("1C53BB6B"), fill(6));

// ---- AVI ----

QByteArray chunk(const char *id, const QByteArray &content)
{
    QByteArray c = id + le32(quint32(content.size())) + content;
    if (content.size() & 1)
        c += '\0';
    return c;
}

QByteArray list(const char *type, const QByteArray &content, quint32 size = 0)
{
    return "LIST" + le32(size ? size : quint32(4 + content.size())) + type + content;
}

const QByteArray hdrl = list("hdrl", chunk("avih", fill(56, '\0')));
const QByteArray movi = list("movi", chunk("00dc", fill(30)) + chunk("01wb", fill(21)));
const QByteArray idx1 = chunk("idx1", fill(32, '\0'));
// An OpenDML header: 10 frames in the first part, 20 in all.
const QByteArray openDmlHdrl =
    list("hdrl", chunk("avih", fill(16, '\0') + le32(10) + fill(36, '\0')) +
                     list("odml", chunk("dmlh", le32(20) + fill(244, '\0'))));

QByteArray riff(const char *form, const QByteArray &content, quint32 size = 0)
{
    return "RIFF" + le32(size ? size : quint32(4 + content.size())) + form + content;
}

// ---- FLV ----

QByteArray flvTag(int type, const QByteArray &data, quint32 previous = 0)
{
    QByteArray t(11, '\0');
    t[0] = char(type);
    t[1] = char(data.size() >> 16);
    t[2] = char(data.size() >> 8);
    t[3] = char(data.size());
    return t + data + be32(previous ? previous : quint32(11 + data.size()));
}

QByteArray amfNumber(const char *name, double v)
{
    QByteArray n(8, '\0');
    qToBigEndian(v, n.data());
    const QByteArray key(name);
    return QByteArray(1, '\0') + char(key.size()) + key + '\0' + n;
}

QByteArray onMetaData(double duration, double fileSize)
{
    return QByteArray::fromHex("02000A") + "onMetaData" + QByteArray::fromHex("0800000002") +
           amfNumber("duration", duration) + amfNumber("filesize", fileSize) +
           QByteArray::fromHex("000009");
}

const QByteArray flvHeader = QByteArray("FLV\x01\x05", 5) + be32(9) + be32(0);

QByteArray flv(double duration, double declaredExtra, const QByteArray &tags)
{
    // The metadata's file size is the whole file's: the header, this tag and the others.
    const QByteArray probe = flvTag(18, onMetaData(duration, 0));
    const double size = double(flvHeader.size() + probe.size() + tags.size()) + declaredExtra;
    return flvHeader + flvTag(18, onMetaData(duration, size)) + tags;
}

const QByteArray flvAudio = flvTag(8, fill(40)) + flvTag(8, fill(41));

struct TByteCase {
    const char *Name;
    QByteArray Bytes;
    V Verdict;
    C Cut = C::None;
    const char *Container = "";
    // Where a whole file's units end when bytes none of them frames follow; -1: its size.
    qsizetype UnitsEnd = -1;
};

std::vector<TByteCase> byteCases()
{
    const QByteArray wholeMp4 = ftyp + box("free", {}) + mdat + moov;
    const QByteArray wholeMkv = segment(info() + element(idCluster, cluster(3)) +
                                        element(idCluster, cluster(2)) + cues + voidElement);
    const QByteArray frames = fill(400); // 100 whole sample frames
    const QByteArray wholeAvi = riff("AVI ", hdrl + movi + idx1);
    return {
        // MP4
        {"mp4 whole, movie box last", wholeMp4, V::Whole, C::None, "mp4"},
        {"mp4 movie box first", ftyp + moov + mdat, V::Whole, C::None, "mp4"},
        {"mp4 last box one byte short", dropLast(wholeMp4), V::Cut, C::EndsInsideLastUnit},
        {"mp4 data box one byte short", dropLast(ftyp + moov + mdat), V::Cut,
         C::EndsInsideLastUnit},
        {"mp4 4 bytes after its last box, the samples before them", wholeMp4 + be32(100), V::Whole},
        {"mp4 16 zeros after its last box", wholeMp4 + fill(16, '\0'), V::Whole},
        {"mp4 bytes after the data box, no movie box yet", ftyp + mdat + be32(100), V::Cut,
         C::EndsInsideLastUnit},
        {"mp4 data box of size 0 runs to the end", ftyp + moov + be32(0) + "mdat" + fill(99),
         V::Whole},
        {"mp4 samples where the table says", movieFirst(), V::Whole},
        {"mp4 data box to the end, its last sample one byte short", dropLast(movieFirst()), V::Cut,
         C::EndsBeforeDeclared},
        {"mp4 64-bit size", ftyp + moov + box64("mdat", fill(50)), V::Whole},
        {"mp4 64-bit size one byte short", dropLast(ftyp + moov + box64("mdat", fill(50))), V::Cut,
         C::EndsInsideLastUnit},
        {"mp4 ends before its movie box", ftyp + box("free", {}) + mdat, V::Cut, C::MissingPart},
        {"mp4 fragments",
         ftyp + moov + box("moof", fill(20)) + mdat + box("moof", fill(20)) + mdat +
             box("mfra", fill(16)),
         V::Whole},
        {"mp4 fragment header without its data",
         ftyp + moov + box("moof", fill(20)) + mdat + box("moof", fill(20)), V::Cut,
         C::EndsBeforeDeclared},
        {"mp4 a box size smaller than its header", ftyp + be32(4) + "free" + moov, V::Cut,
         C::Damaged},
        {"mp4 a size chain into bytes that are no box", ftyp + be32(12) + "free" + moov, V::Cut,
         C::Damaged},
        // Matroska
        {"mkv whole with cues and void after the clusters", wholeMkv, V::Whole, C::None,
         "matroska"},
        {"mkv last element one byte short", dropLast(wholeMkv), V::Cut, C::EndsInsideLastUnit},
        {"mkv cut at an element: the segment's size runs past the end",
         dropLast(wholeMkv, int(voidElement.size())), V::Cut, C::DeclaredPastEnd},
        {"mkv half an element header", dropLast(wholeMkv, int(voidElement.size()) - 3), V::Cut,
         C::EndsInsideLastUnit},
        {"mkv tags after the clusters",
         segment(info() + tracks() + element(idCluster, cluster(2)) + tags() + voidElement),
         V::Whole},
        {"mkv tags after the clusters one byte short",
         dropLast(segment(info() + tracks() + element(idCluster, cluster(2)) + tags())), V::Cut,
         C::EndsInsideLastUnit},
        {"mkv bytes after the segment", wholeMkv + fill(300, '\x07'), V::Whole},
        {"mkv from a pipe, cut at a cluster: nothing shows it",
         pipeSegment(info() + element(idCluster, cluster(3))), V::Whole},
        {"mkv from a pipe, last cluster one byte short",
         dropLast(pipeSegment(info() + element(idCluster, cluster(3)))), V::Cut,
         C::EndsInsideLastUnit},
        {"mkv clusters of unknown size",
         pipeSegment(info() + elementUnknown(idCluster, cluster(3)) +
                     elementUnknown(idCluster, cluster(2)) + cues),
         V::Whole},
        {"mkv cluster of unknown size, last block one byte short",
         dropLast(pipeSegment(info() + elementUnknown(idCluster, cluster(3)))), V::Cut,
         C::EndsInsideLastUnit},
        {"mkv element of unknown size that is no cluster",
         pipeSegment(elementUnknown(QByteArray::fromHex("1654AE6B"), fill(10))), V::Cut,
         C::Damaged},
        {"mkv element running past its segment",
         ebmlHead + idSegment + QByteArray::fromHex("0100000000000010") + cluster(3), V::Cut,
         C::Damaged},
        {"mkv a size chain into zeros", segment(info() + fill(40, '\0')), V::Cut, C::Damaged},
        {"mkv header only", ebmlHead, V::Cut, C::MissingPart},
        // WAV
        {"wav whole", wavWhole(frames), V::Whole, C::None, "wav"},
        {"wav data one byte short", dropLast(wavWhole(frames)), V::Cut, C::EndsInsideLastUnit},
        {"wav cut at a sample frame: the sizes run past the end", dropLast(wavWhole(frames), 4),
         V::Cut, C::EndsInsideLastUnit},
        {"wav trailing chunk lost: the RIFF size runs past the end",
         dropLast(wavWhole(frames, listChunk), int(listChunk.size())), V::Cut, C::DeclaredPastEnd},
        {"wav trailing chunk one byte short", dropLast(wavWhole(frames, listChunk)), V::Cut,
         C::EndsInsideLastUnit},
        {"wav trailing LIST chunk", wavWhole(frames, listChunk), V::Whole},
        {"wav LIST before the data", wavWhole(frames, {}, listChunk), V::Whole},
        {"wav ID3v1 after the RIFF", wavWhole(frames) + id3v1, V::Whole},
        {"wav an odd chunk without its pad byte at the end",
         wavWhole(frames, "id3 " + le32(5) + "abcde"), V::Whole},
        {"wav from a pipe: all ones", wav(0xFFFFFFFF, 0xFFFFFFFF, frames), V::Whole},
        {"wav from a recorder: 0x7FFFFFFF", wav(0x7FFFFFFF, 0x7FFFFFFF, frames), V::Whole},
        {"wav from an editor: 0x7FFFF000", wav(0x7FFFF000, 0x7FFFF000 - 36, frames), V::Whole},
        {"wav sizes left 0", wav(0, 0, frames), V::Whole},
        {"wav from a pipe, cut inside a sample frame", wav(0xFFFFFFFF, 0xFFFFFFFF, fill(402)),
         V::Cut, C::EndsInsideLastUnit},
        {"wav from a recorder, cut inside a sample frame", wav(0x7FFFFFFF, 0x7FFFFFFF, fill(401)),
         V::Cut, C::EndsInsideLastUnit},
        {"wav data size past the end below the placeholders", wav(0x00100000, 0x000FFF00, frames),
         V::Cut, C::EndsInsideLastUnit},
        {"wav ends before its data", "RIFF" + le32(0xFFFFFFFF) + "WAVE" + fmt16, V::Cut,
         C::MissingPart},
        {"wav declaring 2.2 GB, cut", wav(0x83000000, 0x82FFFFDC, frames), V::Cut,
         C::EndsInsideLastUnit},
        {"wav sizes under the placeholders' band, cut", wav(0x7FFF8000, 0x7FFF7FDC, frames), V::Cut,
         C::EndsInsideLastUnit},
        {"wav RIFF size counting its own header",
         wav(quint32(12 + fmt16.size() + 8 + frames.size()), quint32(frames.size()), frames),
         V::Whole},
        {"wav RIFF size counting its own header, a chunk after the data",
         wav(quint32(12 + fmt16.size() + 8 + frames.size() + listChunk.size()),
             quint32(frames.size()), frames, listChunk),
         V::Cut, C::DeclaredPastEnd},
        {"wav of silence", wavWhole(fill(64 * 1024, '\0')), V::Whole},
        {"wav of silence from a pipe", wav(0xFFFFFFFF, 0xFFFFFFFF, fill(64 * 1024, '\0')),
         V::Whole},
        {"wav zeros over the chunks after its data",
         wavWhole(frames, listChunk + fill(32 * 1024, '\0')), V::Cut, C::ZeroTail},
        {"wav a few KB of zeros after its chunks", wavWhole(frames, listChunk + fill(4096, '\0')),
         V::Whole},
        // AVI
        {"avi whole", wholeAvi, V::Whole, C::None, "avi"},
        {"avi index one byte short", dropLast(wholeAvi), V::Cut, C::EndsInsideLastUnit},
        {"avi cut before its index", dropLast(wholeAvi, int(idx1.size())), V::Cut,
         C::DeclaredPastEnd},
        {"avi with an OpenDML part", wholeAvi + riff("AVIX", movi), V::Whole},
        {"avi OpenDML part one byte short", dropLast(wholeAvi + riff("AVIX", movi)), V::Cut,
         C::EndsInsideLastUnit},
        {"avi bytes after its end", wholeAvi + fill(300, '\x03'), V::Whole, C::None, "avi",
         wholeAvi.size()},
        {"avi OpenDML, cut after its first part", riff("AVI ", openDmlHdrl + movi + idx1), V::Cut,
         C::EndsBeforeDeclared},
        {"avi OpenDML with its second part",
         riff("AVI ", openDmlHdrl + movi + idx1) + riff("AVIX", movi), V::Whole},
        {"avi from a pipe", riff("AVI ", hdrl + list("movi", movi.mid(12), 0xFFFFFFFF), 0xFFFFFFFF),
         V::Whole},
        {"avi from a pipe, last chunk one byte short",
         dropLast(riff("AVI ", hdrl + list("movi", movi.mid(12), 0xFFFFFFFF), 0xFFFFFFFF), 2),
         V::Cut, C::EndsInsideLastUnit},
        {"avi without its movi list", riff("AVI ", hdrl), V::Cut, C::MissingPart},
        // FLV
        {"flv whole", flv(2.5, 0, flvAudio), V::Whole, C::None, "flv"},
        {"flv without the size after its last tag (a writer's habit)",
         dropLast(flv(2.5, 0, flvAudio), 4), V::Whole},
        {"flv cut at a tag without the size after it, the file size past the end",
         dropLast(flv(2.5, 0, flvAudio), 56 + 4), V::Cut, C::EndsBeforeDeclared},
        {"flv last tag one byte short", dropLast(flv(2.5, 0, flvAudio), 5), V::Cut,
         C::EndsInsideLastUnit},
        {"flv half a tag header after the end", flv(2.5, 5, flvAudio) + fill(5, '\x08'), V::Cut,
         C::EndsInsideLastUnit},
        {"flv cut at a tag: the metadata's file size runs past the end",
         flv(2.5, 52, flvTag(8, fill(40))), V::Cut, C::EndsBeforeDeclared},
        {"flv from a pipe: no file size", flvHeader + flvTag(18, onMetaData(0, 0)) + flvAudio,
         V::Whole},
        {"flv a tag's trailing size wrong", flv(2.5, 0, flvTag(8, fill(40), 40)), V::Cut,
         C::Damaged},
        {"flv header only", flvHeader, V::Cut, C::MissingPart},
    };
}

} // namespace

TEST(Framing, HandMadeBytesShowWholeOrCut)
{
    QTemporaryDir dir;
    for (const TByteCase &c : byteCases()) {
        const QString path = dir.filePath("case");
        writeFile(path, c.Bytes);
        const TFraming f = ReadFraming(path);
        EXPECT_EQ(f.Verdict, c.Verdict) << c.Name;
        EXPECT_EQ(f.Cut, c.Cut) << c.Name;
        if (*c.Container) {
            EXPECT_EQ(f.Container, QString::fromLatin1(c.Container)) << c.Name;
        }
        if (c.Verdict == V::Whole)
            EXPECT_EQ(f.WholeBytes, c.UnitsEnd >= 0 ? c.UnitsEnd : c.Bytes.size()) << c.Name;
        else
            EXPECT_LE(f.WholeBytes, c.Bytes.size()) << c.Name;
    }
}

TEST(Framing, ExactLengthsComeFromWhatTheFileDeclaresExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("case");

    // MP4: the edit list's played 3 s (not the media header's 3.02 s), the second track's
    // media header; and with the wait of an empty edit left out.
    writeFile(path, ftyp + mdat + moov);
    TFraming f = ReadFraming(path);
    ASSERT_EQ(f.StreamSeconds.size(), 2);
    EXPECT_DOUBLE_EQ(f.StreamSeconds[0], 3.0);
    EXPECT_DOUBLE_EQ(f.StreamSeconds[1], 2.0);
    writeFile(path, ftyp + mdat +
                        box("moov", timeHeader("mvhd", 1000, 5000) +
                                        trak(44100, 88200, edts({{3000, -1}, {2000, 0}}))));
    f = ReadFraming(path);
    ASSERT_EQ(f.StreamSeconds.size(), 1);
    EXPECT_DOUBLE_EQ(f.StreamSeconds[0], 2.0);

    // A fragmented MP4's movie extends header declares the whole movie's length up front.
    writeFile(path, ftyp +
                        box("moov", timeHeader("mvhd", 1000, 0) +
                                        box("mvex", box("mehd", be32(0) + be32(20040)))) +
                        box("moof", fill(20)) + mdat);
    EXPECT_DOUBLE_EQ(ReadFraming(path).FileSeconds, 20.04);

    // WAV: PCM data counts its sample frames; a pipe's WAV declares nothing.
    writeFile(path, wavWhole(fill(176400 / 2)));
    f = ReadFraming(path);
    ASSERT_EQ(f.StreamSeconds.size(), 1);
    EXPECT_DOUBLE_EQ(f.StreamSeconds[0], 0.5);
    writeFile(path, wav(0xFFFFFFFF, 0xFFFFFFFF, fill(176400 / 2)));
    EXPECT_TRUE(ReadFraming(path).StreamSeconds.isEmpty());

    // Matroska: a finished segment's Duration; a pipe's segment has no length to trust.
    writeFile(path, segment(info() + element(idCluster, cluster(2))));
    EXPECT_DOUBLE_EQ(ReadFraming(path).FileSeconds, 2.5);
    writeFile(path, pipeSegment(info() + element(idCluster, cluster(2))));
    EXPECT_EQ(ReadFraming(path).FileSeconds, 0);
    // Each track's DURATION tag, by the tracks' order; none for a track without one.
    writeFile(path, segment(info() + tracks() + element(idCluster, cluster(2)) + tags()));
    EXPECT_EQ(ReadFraming(path).StreamSeconds, (QList<double>{0, 1.5}));
    writeFile(path, pipeSegment(info() + tracks() + element(idCluster, cluster(2)) + tags()));
    EXPECT_TRUE(ReadFraming(path).StreamSeconds.isEmpty());

    // FLV: the duration only where the metadata's file size is the file's.
    writeFile(path, flv(2.5, 0, flvAudio));
    EXPECT_DOUBLE_EQ(ReadFraming(path).FileSeconds, 2.5);
    writeFile(path, flv(2.5, -3, flvAudio));
    EXPECT_EQ(ReadFraming(path).FileSeconds, 0);
}

// A file of about 256 MB whose data unit is a hole: its walk reads headers only.
TEST(Framing, ALargeFileIsNotReadWhole)
{
    QTemporaryDir dir;
    const qint64 big = 256ll * 1024 * 1024;
    QByteArray bigSize(8, '\0');
    qToBigEndian(quint64(16 + big), bigSize.data());
    QByteArray ebmlBig(8, '\0');
    qToBigEndian(quint64(big), ebmlBig.data());
    ebmlBig[0] = char(0x01);
    const struct {
        const char *Name;
        QByteArray Head; // then big zero bytes, then Tail
        QByteArray Tail;
    } cases[] = {
        {"mp4", ftyp + moov + be32(1) + "mdat" + bigSize, {}},
        {"wav",
         "RIFF" + le32(quint32(4 + fmt16.size() + 8 + big)) + "WAVE" + fmt16 + "data" +
             le32(quint32(big)),
         {}},
        {"matroska", ebmlHead + elementUnknown(idSegment, info()) + idCluster + ebmlBig, cues},
        {"avi",
         riff("AVI ", hdrl, quint32(4 + hdrl.size() + 12 + big + idx1.size())) + "LIST" +
             le32(quint32(4 + big)) + "movi",
         idx1},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.Name);
        writeFile(path, c.Head);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(c.Head.size() + big));
            ASSERT_TRUE(f.seek(c.Head.size() + big));
            f.write(c.Tail);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TFramingReader reader(file);
        const QByteArray head = reader.Read(0, 4096);
        const TFramingRule *rule = PickFramingRule(head, QString());
        ASSERT_NE(rule, nullptr) << c.Name;
        EXPECT_EQ(QString::fromLatin1(rule->Container), QString::fromLatin1(c.Name));
        EXPECT_EQ(rule->Judge(reader).Verdict, V::Whole) << c.Name;
        EXPECT_LT(reader.Reads(), 20) << c.Name;
    }
}

// The rule is picked by what the bytes show before what the name says: frames outrank a name,
// a signature outranks frames, and the name only decides between equal shows.
TEST(Framing, TheRuleIsPickedByTheBytesAndTheNameBreaksTies)
{
    const QByteArray mp3Frame = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, '\0');
    const QByteArray adtsFrame =
        QByteArray("\xFF\xF1\x50\x80\x0C\x9F\xFC", 7) + QByteArray(93, '\0');
    QByteArray ts = QByteArray(3 * 188, '\0');
    for (int k = 0; k < 3; ++k)
        ts[k * 188] = 0x47;
    const QByteArray hiddenByTags =
        QByteArray("ID3\x04\x00\x00\x00\x00\x7F\x7F", 10) + QByteArray(300, '\0');
    const struct {
        const char *name;
        QByteArray head;
        const char *container; // nullptr: no rule knows the file
    } cases[] = {
        {"music.aac", mp3Frame + mp3Frame, "mp3"},
        {"music.mp3", adtsFrame + adtsFrame, "adts"},
        {"music.aac", ts, "mpegts"},
        {"music.aac", hiddenByTags, "adts"},
        {"music.mp3", hiddenByTags, "mp3"},
        // A RIFF size whose bytes read as a TrueHD major sync.
        {"music.bin",
         QByteArray("RIFF\xF8\x72\x6F\xBA"
                    "WAVEfmt ",
                    16),
         "wav"},
        {"music.bin", QByteArray(64, 'x'), nullptr},
    };
    for (const auto &c : cases) {
        const TFramingRule *rule =
            PickFramingRule(c.head, QString::fromLatin1(c.name).section('.', 1));
        if (!c.container) {
            EXPECT_EQ(rule, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(rule, nullptr) << c.name;
        EXPECT_STREQ(rule->Container, c.container) << c.name;
    }
}

// A file that shrinks after its size was taken reads short where the walk counted on bytes:
// the walk stops as at any short read instead of reading past what came back.
TEST(Framing, AFileShrinkingUnderTheWalkStopsIt)
{
    QTemporaryDir dir;
    QByteArray tta("TTA1\x01\x00\x01\x00\x10\x00", 10);
    tta += le32(44100) + le32(2 * 46080) + le32(0) + le32(100).repeated(3) + QByteArray(200, '\0');
    const struct {
        const char *Name;
        QByteArray Bytes;
        qint64 Left; // what the file keeps once the reader has its size
        TFraming (*Judge)(TFramingReader &);
        V Verdict;
        C Cut;
        std::int64_t WholeBytes;
    } cases[] = {
        {"a.flac",
         QByteArray("fLaC\x00\x00\x00\x22", 8) + QByteArray(34, '\0') +
             QByteArray("\x81\x00\x00\x00", 4),
         8, JudgeFlac, V::Cut, C::EndsInsideLastUnit, 4},
        {"a.tta", tta, 22, JudgeTta, V::Cut, C::EndsInsideLastUnit, 22},
        {"a.gsm", QByteArray(33 * 10, char(0xD0)), 0, JudgeGsm, V::Unknown, C::None, -1},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.Name);
        writeFile(path, c.Bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        TFramingReader reader(file);
        ASSERT_TRUE(file.resize(c.Left));
        const TFraming f = c.Judge(reader);
        EXPECT_EQ(f.Verdict, c.Verdict) << c.Name;
        EXPECT_EQ(f.Cut, c.Cut) << c.Name;
        EXPECT_EQ(f.WholeBytes, c.WholeBytes) << c.Name;
    }
}

namespace
{

// Runs ffmpeg with its output to standard output, as a tool writing to a pipe does.
bool ffmpegToPipe(const QStringList &args, const QString &path)
{
    QProcess p;
    p.setStandardOutputFile(path);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(ffmpegPath(),
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{"pipe:1"});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What other tools write differently from the encoder, done to its file.
enum class TEdit {
    None,
    RecorderSizes, // a WAV from a sound recorder writing to a pipe: both sizes 0x7FFFFFFF
    EditorSizes,   // a WAV from a sound editor writing to a pipe: both sizes 0x7FFFF000
    DataToTheEnd,  // an MP4's data box of size 0, running to the end of the file
};

struct TRealCase {
    const char *Name;
    const char *Ext;
    std::string Make; // the encoder's arguments before the output
    const char *Pipe; // the muxer's name when written to a pipe, else empty
    const char *Container;
    double Stream0 = 0; // the first stream's exact length; 0: none declared
    double File = 0;    // the file's exact length; 0: none declared
    double Stream1 = 0; // the second stream's, where it has one
    TEdit Edit = TEdit::None;
};

bool edit(QByteArray &b, TEdit e)
{
    const auto put = [&b](qsizetype at, quint32 v) {
        if (at < 0)
            return false;
        qToLittleEndian(v, b.data() + at);
        return true;
    };
    switch (e) {
    case TEdit::None:
        return true;
    case TEdit::RecorderSizes:
        return put(4, 0x7FFFFFFF) && put(b.indexOf("data") + 4, 0x7FFFFFFF);
    case TEdit::EditorSizes:
        return put(4, 0x7FFFF000) && put(b.indexOf("data") + 4, 0x7FFFF000);
    case TEdit::DataToTheEnd: {
        const qsizetype at = b.indexOf("mdat") - 4;
        return at > b.indexOf("moov") && put(at, 0);
    }
    }
    return false;
}

const std::string Tone = "-f lavfi -i sine=f=440:r=44100:d=3 ";
const std::string Picture = "-f lavfi -i testsrc=s=160x120:r=25:d=3 ";

} // namespace

TEST(Framing, RealTool_FilesWrittenEveryWayAreWholeAndTheirCutsCut)
{
    const std::string tone = Tone;
    const std::string pic = Picture;
    const TRealCase cases[] = {
        {"wav to a file", ".wav", tone + "-ac 2 -c:a pcm_s16le", "", "wav", 3.0},
        {"wav with tags", ".wav",
         tone + "-ac 2 -c:a pcm_s16le -metadata title=Take -metadata artist=Someone", "", "wav",
         3.0},
        {"wav to a pipe", ".wav", tone + "-ac 2 -c:a pcm_s16le", "wav", "wav"},
        {"wav from a recorder", ".wav", tone + "-ac 2 -c:a pcm_s16le", "", "wav", 0, 0, 0,
         TEdit::RecorderSizes},
        {"wav from an editor", ".wav", tone + "-ac 2 -c:a pcm_s16le", "", "wav", 0, 0, 0,
         TEdit::EditorSizes},
        {"wav rf64", ".wav", tone + "-ac 2 -c:a pcm_s16le -rf64 always", "", "wav", 3.0},
        {"wav 24-bit to a pipe", ".wav", tone + "-ac 2 -c:a pcm_s24le", "wav", "wav"},
        {"mp4 aac", ".mp4", tone + "-c:a aac", "", "mp4", 3.0},
        {"mp4 video, moov first", ".mp4", pic + tone + "-c:v mpeg4 -c:a aac -movflags +faststart",
         "", "mp4", 3.0},
        {"mp4 moov first, data to the end", ".mp4", tone + "-c:a aac -movflags +faststart", "",
         "mp4", 3.0, 0, 0, TEdit::DataToTheEnd},
        {"mp4 audio starting late", ".mp4",
         pic + "-itsoffset 1 -f lavfi -i sine=d=1.5 -c:v mpeg4 -c:a aac", "", "mp4", 3.0, 0, 1.5},
        {"mp4 fragmented", ".mp4",
         pic + tone + "-c:v mpeg4 -c:a aac -movflags frag_keyframe+empty_moov", "", "mp4"},
        {"mp4 fragmented to a pipe", ".mp4",
         pic + tone + "-c:v mpeg4 -c:a aac -movflags frag_keyframe+empty_moov", "mp4", "mp4"},
        {"m4a with tags", ".m4a", tone + "-c:a aac -metadata title=Take -metadata artist=Someone",
         "", "mp4", 3.0},
        {"mov", ".mov", tone + "-c:a aac", "", "mp4", 3.0},
        {"3gp", ".3gp", tone + "-c:a aac -ar 16000", "", "mp4", 3.0},
        {"mkv vorbis", ".mkv", tone + "-c:a libvorbis", "", "matroska", 3.0, 3.0},
        {"mkv to a pipe", ".mkv", tone + "-c:a libvorbis", "matroska", "matroska"},
        {"mkv mp3 to a pipe", ".mkv", tone + "-c:a libmp3lame", "matroska", "matroska"},
        {"mkv ac3 to a pipe", ".mkv", tone + "-c:a ac3", "matroska", "matroska"},
        {"mkv pcm to a pipe", ".mkv", tone + "-c:a pcm_s16le", "matroska", "matroska"},
        {"mkv picture outlasting the sound", ".mkv",
         pic + "-f lavfi -i sine=d=1.5 -c:v mpeg4 -c:a libvorbis", "", "matroska", 3.0, 3.0, 1.5},
        {"mkv live", ".mkv", tone + "-c:a libvorbis -live 1", "", "matroska"},
        {"webm video and opus", ".webm", pic + tone + "-c:v libvpx -c:a libopus", "", "matroska",
         3.0, 3.0},
        {"avi", ".avi", pic + tone + "-c:v mpeg4 -c:a libmp3lame", "", "avi"},
        {"avi to a pipe", ".avi", pic + tone + "-c:v mpeg4 -c:a libmp3lame", "avi", "avi"},
        {"avi sound outlasting the picture", ".avi",
         "-f lavfi -i testsrc=s=160x120:r=25:d=1 " + tone + "-c:v mpeg4 -c:a libmp3lame", "",
         "avi"},
        {"avi audio only", ".avi", tone + "-c:a pcm_s16le", "", "avi"},
        {"flv", ".flv", pic + tone + "-c:v flv1 -c:a libmp3lame", "", "flv", 0, 3.0},
        {"flv to a pipe", ".flv", pic + tone + "-c:v flv1 -c:a libmp3lame", "flv", "flv"},
    };
    QTemporaryDir dir;
    for (const TRealCase &c : cases) {
        const std::string what = c.Name;
        const QString path = dir.filePath(QStringLiteral("made") + c.Ext);
        const QStringList args = QString::fromStdString(c.Make).trimmed().split(u' ');
        const bool made = *c.Pipe ? ffmpegToPipe(args + QStringList{"-f", c.Pipe}, path)
                                  : runFfmpeg(args + QStringList{path});
        ASSERT_TRUE(made) << what;
        QByteArray whole = readFile(path);
        ASSERT_GT(whole.size(), 1000) << what;
        ASSERT_TRUE(edit(whole, c.Edit)) << what;
        writeFile(path, whole);

        const TFraming f = ReadFraming(path);
        EXPECT_EQ(f.Verdict, V::Whole) << what;
        EXPECT_EQ(f.Container, QString::fromLatin1(c.Container)) << what;
        EXPECT_EQ(f.WholeBytes, whole.size()) << what;
        if (c.Stream0 > 0) {
            ASSERT_FALSE(f.StreamSeconds.isEmpty()) << what;
            EXPECT_NEAR(f.StreamSeconds[0], c.Stream0, 0.05) << what;
        } else {
            EXPECT_TRUE(f.StreamSeconds.isEmpty() || f.StreamSeconds[0] == 0) << what;
        }
        EXPECT_NEAR(f.FileSeconds, c.File, 0.05) << what;
        if (c.Stream1 > 0) {
            ASSERT_GE(f.StreamSeconds.size(), 2) << what;
            EXPECT_NEAR(f.StreamSeconds[1], c.Stream1, 0.05) << what;
        }

        // Cut at a few points, away from a sample frame's edge: a pipe's WAV cut there shows
        // nothing, and converts.
        for (const double keep : {0.3, 0.7, 0.97, -1.0}) {
            qsizetype n = keep < 0 ? whole.size() - 1 : qsizetype(whole.size() * keep);
            if ((whole.size() - n) % 12 == 0)
                --n;
            writeFile(path, whole.left(n));
            const TFraming g = ReadFraming(path);
            EXPECT_EQ(g.Verdict, V::Cut) << what << " kept " << n << " of " << whole.size();
            EXPECT_LE(g.WholeBytes, n) << what;
        }
    }
}

// A WAV written to a pipe declares no sizes: cut inside a sample frame it shows the cut, cut
// at a frame's edge nothing shows it, and it converts.
TEST(Framing, RealTool_AWavFromAPipeCutAtASampleFrameShowsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.wav");
    ASSERT_TRUE(ffmpegToPipe(QString::fromStdString(Tone + "-ac 2 -c:a pcm_s16le -f wav")
                                 .split(u' ', Qt::SkipEmptyParts),
                             path));
    const QByteArray whole = readFile(path);
    for (const int frames : {1, 100, 20000}) {
        writeFile(path, whole.left(whole.size() - 4 * frames));
        const TFraming f = ReadFraming(path);
        EXPECT_EQ(f.Verdict, V::Whole) << frames;
        EXPECT_TRUE(f.StreamSeconds.isEmpty()) << frames;
        writeFile(path, whole.left(whole.size() - 4 * frames - 2));
        EXPECT_EQ(ReadFraming(path).Verdict, V::Cut) << frames;
    }
}

namespace
{

// The file as a copy or a download that sets its size first leaves it when stopped: the bytes
// from the share on are zeros.
QByteArray zeroTail(QByteArray b, double share)
{
    const qsizetype from = qsizetype(double(b.size()) * share);
    std::fill(b.begin() + from, b.end(), '\0');
    return b;
}

bool declaresLength(const TFraming &f)
{
    return f.FileSeconds > 0 || std::any_of(f.StreamSeconds.begin(), f.StreamSeconds.end(),
                                            [](double s) { return s > 0; });
}

} // namespace

// Every container written every way, its end lost to zeros with its size kept, or cut where a
// copy stops (a multiple of 4096 bytes): each shows the cut, or is whole up to the zeros and
// declares the length the conversion is then held to. Zeros in a WAV's sample data are
// silence; a WAV that declares no size, cut at a block, is a whole one as far as it shows.
TEST(Framing, RealTool_ZerosAndBlockCutsShowEveryWayOfWriting)
{
    QTemporaryDir dir;
    for (const TCutMediaCase &c : cutMediaCases()) {
        const std::string what = c.Name.toStdString();
        const QString whole = makeCutMedia(dir.path(), TCutMediaInput{&c, 1.0, c.Name});
        ASSERT_FALSE(whole.isEmpty()) << what;
        const QByteArray bytes = readFile(whole);
        const bool wav = c.Ext == ".wav";
        const bool sizesDeclareNothing =
            wav && (c.Writing == TWriting::Pipe || c.Edit == TMediaEdit::Recorder ||
                    c.Edit == TMediaEdit::Editor);
        const qsizetype block = bytes.size() / 2 / 4096 * 4096;
        // Zeros no longer than the padding a whole file may carry tell the cut only where the
        // units before them show it: these short files' last 5 % are that short.
        const auto beyondPadding = [&bytes](double share) {
            return bytes.size() - qsizetype(double(bytes.size()) * share) > ZeroPaddingBytes;
        };
        const struct {
            const char *damage;
            QByteArray bytes;
            bool whole;
            bool told = true;
        } rows[] = {
            {"zeros from 50 %", zeroTail(bytes, 0.5), wav, wav || beyondPadding(0.5)},
            {"zeros from 95 %", zeroTail(bytes, 0.95), wav, wav || beyondPadding(0.95)},
            {"cut at a block", bytes.left(block), sizesDeclareNothing},
        };
        for (const auto &row : rows) {
            const QString path = dir.filePath("damaged" + c.Ext);
            writeFile(path, row.bytes);
            const TFraming f = ReadFraming(path);
            const bool shown = f.Verdict == V::Cut ||
                               (f.Verdict == V::Whole && f.ZeroTailBytes > 0 && declaresLength(f));
            if (!row.told)
                continue;
            EXPECT_EQ(!shown, row.whole) << what << ", " << row.damage;
            if (row.whole) {
                EXPECT_EQ(f.Verdict, V::Whole) << what << ", " << row.damage;
            }
        }
    }
}
