// Stream containers judged by their own units: hand-made frames, pages and packets (a last unit
// one byte short, trailing tags, placeholder and overlong sizes), and real files made with the
// encoder the way tools write them (to a file, to a pipe, tagged, without a Xing header), each
// whole and cut at a few points.
#include "engine/framing/streams/Streams.h"
#include "engine/framing/Framing.h"
#include "engine/tags/Metadata.h"
#include "tests/support/Files.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace
{

using V = TFramingVerdict;
using C = TFramingCut;

// ---- hand-made units ------------------------------------------------------------------------

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes a frame.
QByteArray mp3Frame()
{
    QByteArray f(417, '\0');
    f[0] = char(0xFF);
    f[1] = char(0xFB);
    f[2] = char(0x90);
    return f;
}

QByteArray mp3Frames(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += mp3Frame();
    return b;
}

// A first frame holding a Xing header with its frame and byte counts.
QByteArray xingFrame(quint32 frames, quint32 bytes)
{
    QByteArray f = mp3Frame();
    f.replace(36, 4, "Xing");
    char counts[12];
    qToBigEndian<quint32>(3, counts);
    qToBigEndian<quint32>(frames, counts + 4);
    qToBigEndian<quint32>(bytes, counts + 8);
    f.replace(40, 12, QByteArray(counts, 12));
    return f;
}

QByteArray id3v2(int bodyBytes)
{
    QByteArray h("ID3\x04\x00\x00", 6);
    h += char((bodyBytes >> 21) & 0x7F);
    h += char((bodyBytes >> 14) & 0x7F);
    h += char((bodyBytes >> 7) & 0x7F);
    h += char(bodyBytes & 0x7F);
    return h + QByteArray(bodyBytes, '\0');
}

// An ID3v2.4 tag with a footer, as appended after the audio.
QByteArray id3v2WithFooter(int bodyBytes)
{
    QByteArray tag = id3v2(bodyBytes);
    tag[5] = char(0x10);
    QByteArray footer = tag.left(10);
    footer.replace(0, 3, "3DI");
    return tag + footer;
}

QByteArray id3v1Tag()
{
    return "TAG" + QByteArray(125, ' ');
}

QByteArray apeTag()
{
    // Header and footer of 32 bytes each around one item; the size counts items and footer.
    const QByteArray item =
        QByteArray("\x05\0\0\0\0\0\0\0", 8) + "Title" + QByteArray(1, '\0') + "hello";
    const auto frame = [&](bool header) {
        QByteArray f = "APETAGEX";
        char fields[24] = {};
        qToLittleEndian<quint32>(2000, fields);
        qToLittleEndian<quint32>(quint32(item.size() + 32), fields + 4);
        qToLittleEndian<quint32>(1, fields + 8);
        qToLittleEndian<quint32>(0x80000000u | (header ? 0x20000000u : 0), fields + 12);
        return f + QByteArray(fields, 24);
    };
    return frame(true) + item + frame(false);
}

QByteArray lyrics3()
{
    const QByteArray body = "LYRICSBEGININD00002"
                            "11"
                            "LYR00005hello";
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

// ADTS, AAC LC at 44.1 kHz stereo, frames of the given length.
QByteArray adtsFrame(int length = 300)
{
    QByteArray f(length, '\0');
    f[0] = char(0xFF);
    f[1] = char(0xF1);
    f[2] = char(0x50);
    f[3] = char(0x80 | ((length >> 11) & 3));
    f[4] = char((length >> 3) & 0xFF);
    f[5] = char(((length & 7) << 5) | 0x1F);
    f[6] = char(0xFC);
    return f;
}

quint32 oggCrc(const QByteArray &b)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0;
    for (const char ch : b)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(ch)) & 0xFF];
    return crc;
}

// One Ogg page of one packet (up to 255 * 255 bytes).
QByteArray oggPage(quint8 type, qint64 granule, const QByteArray &packet, quint32 serial = 7,
                   quint32 sequence = 0)
{
    QByteArray p("OggS\0", 5);
    p += char(type);
    char fields[20];
    qToLittleEndian<qint64>(granule, fields);
    qToLittleEndian<quint32>(serial, fields + 8);
    qToLittleEndian<quint32>(sequence, fields + 12);
    qToLittleEndian<quint32>(0, fields + 16);
    p += QByteArray(fields, 20);
    QByteArray lacing;
    qsizetype left = packet.size();
    while (left >= 255) {
        lacing += char(255);
        left -= 255;
    }
    lacing += char(left);
    p += char(lacing.size());
    p += lacing + packet;
    const quint32 crc = oggCrc(p);
    qToLittleEndian<quint32>(crc, p.data() + 22);
    return p;
}

QByteArray vorbisId(quint32 rate = 48000)
{
    QByteArray id("\x01vorbis\0\0\0\0\x02", 12);
    char r[4];
    qToLittleEndian<quint32>(rate, r);
    return id + QByteArray(r, 4) + QByteArray(14, '\0');
}

// A Vorbis stream of 48 kHz: id page, headers, pages of 4800 samples each, the last marked.
QByteArray oggVorbis(int dataPages, bool endMarked = true, qsizetype pageBytes = 1000)
{
    QByteArray b = oggPage(2, 0, vorbisId());
    b += oggPage(0, 0, QByteArray("\x03vorbis") + QByteArray(20, 'c'), 7, 1);
    for (int i = 1; i <= dataPages; ++i)
        b += oggPage(i == dataPages && endMarked ? 4 : 0, i * 4800LL, QByteArray(pageBytes, 'a'), 7,
                     quint32(i + 1));
    return b;
}

QByteArray tsPackets(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i) {
        QByteArray p(188, char(0xFF));
        p[0] = 0x47;
        p[1] = 0x01;
        p[2] = 0x00;
        p[3] = char(0x10 | (i & 0xF));
        b += p;
    }
    return b;
}

QByteArray junk(int n)
{
    QByteArray b;
    for (quint32 i = 0; i < quint32(n); ++i)
        b.append(char((i * 2654435761u) >> 13));
    return b;
}

struct TStreamByteCase {
    const char *Name;
    const char *Ext;
    QByteArray Bytes;
    V Verdict;
    C Cut = C::None;
    const char *Container = "";
};

struct TStreamRealCase;

class FramingStreams : public ::testing::Test
{
  protected:
    void checkRealCases(const std::vector<TStreamRealCase> &cases);

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    TFraming judge(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        return ReadFraming(path(name));
    }

    // The encoder writing to its standard output, redirected into the file as a shell does.
    bool makeThroughPipe(const QString &file, const QStringList &args, const QString &format)
    {
        QProcess p;
        p.setStandardOutputFile(file);
        p.start(ffmpegPath(), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args +
                                  QStringList{"-f", format, "pipe:1"});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // The file's first share of bytes (or its first bytes when keep is a count), as `head -c`
    // leaves it.
    QString cutCopy(const QString &file, double keep, const QString &tag)
    {
        QByteArray b = readFile(file);
        b.truncate(keep > 1 ? qsizetype(keep) : qsizetype(b.size() * keep));
        const QString out = file + '.' + tag + '.' + QFileInfo(file).suffix();
        writeFile(out, b);
        return out;
    }
};

TEST_F(FramingStreams, HandMadeUnitsAreJudgedByTheirOwnSizes)
{
    const QByteArray frames = mp3Frames(20);
    const QByteArray oneShort = frames.left(frames.size() - 1);
    const QByteArray pages = oggVorbis(5);
    // clang-format off
    const std::vector<TStreamByteCase> cases = {
        {"mp3 frames", ".mp3", frames, V::Whole, C::None, "mp3"},
        {"mp3 last frame one byte short", ".mp3", oneShort, V::Cut, C::EndsInsideLastUnit},
        {"mp3 last header cut", ".mp3", frames + mp3Frame().left(2), V::Cut,
         C::EndsInsideLastUnit},
        {"mp3 with ID3v2 and ID3v1", ".mp3", id3v2(300) + frames + id3v1Tag(), V::Whole},
        {"mp3 behind an ID3v2 larger than the start read", ".mp3", id3v2(100000) + frames,
         V::Whole, C::None, "mp3"},
        {"mp3 with APEv2", ".mp3", frames + apeTag(), V::Whole},
        {"mp3 with an ID3v2 after it", ".mp3", frames + id3v2WithFooter(300), V::Whole},
        {"mp3 short with an ID3v2 after it", ".mp3", oneShort + id3v2WithFooter(300), V::Cut,
         C::EndsInsideLastUnit},
        {"mp3 with APEv2, Lyrics3 and ID3v1", ".mp3", frames + apeTag() + lyrics3() + id3v1Tag(),
         V::Whole},
        {"mp3 short with ID3v1", ".mp3", oneShort + id3v1Tag(), V::Cut, C::EndsInsideLastUnit},
        {"mp3 ID3v1 cut short", ".mp3", frames + id3v1Tag().left(100), V::Cut,
         C::EndsInsideLastUnit},
        {"mp3 APEv2 cut short", ".mp3", frames + apeTag().left(50), V::Cut,
         C::EndsInsideLastUnit},
        {"mp3 ID3v2 past the end", ".mp3", id3v2(5000).left(2000), V::Cut, C::DeclaredPastEnd},
        {"mp3 bytes after the frames", ".mp3", frames + junk(3000), V::Whole},
        {"mp3 bytes between frames", ".mp3", frames.left(4000) + junk(500) + frames.mid(4000),
         V::Whole},
        {"mp3 Xing bytes past the end", ".mp3", xingFrame(20, 21 * 417 + 417) + frames, V::Cut,
         C::DeclaredPastEnd},
        {"mp3 Xing bytes matching", ".mp3", xingFrame(20, 21 * 417) + frames, V::Whole},
        {"mp3 Xing bytes zero", ".mp3", xingFrame(0, 0) + frames, V::Whole},
        {"mp3 Xing bytes all ones", ".mp3", xingFrame(20, 0xFFFFFFFFu) + frames, V::Whole},
        {"adts frames", ".aac", adtsFrame().repeated(30), V::Whole, C::None, "adts"},
        {"adts last frame one byte short", ".aac", adtsFrame().repeated(30).chopped(1), V::Cut,
         C::EndsInsideLastUnit},
        {"adts with ID3v2 and APEv2", ".aac", id3v2(100) + adtsFrame().repeated(30) + apeTag(),
         V::Whole},
        {"adts behind an ID3v2 larger than the start read", ".aac",
         id3v2(100000) + adtsFrame().repeated(30), V::Whole, C::None, "adts"},
        {"ogg pages", ".ogg", pages, V::Whole, C::None, "ogg"},
        {"ogg last page one byte short", ".ogg", pages.chopped(1), V::Cut,
         C::EndsInsideLastUnit},
        {"ogg last page header cut", ".ogg", pages + QByteArray("OggS\0", 5), V::Cut,
         C::EndsInsideLastUnit},
        {"ogg cut inside its first page's header", ".ogg", pages.left(20), V::Cut,
         C::EndsInsideLastUnit},
        {"ogg without its last page", ".ogg", oggVorbis(5, false), V::Cut, C::NoEndOfStream},
        {"ogg bytes after the last page", ".ogg", pages + junk(3000), V::Whole},
        {"ogg bytes between pages", ".ogg", pages.left(2000) + junk(500) + pages.mid(2000),
         V::Whole},
        {"flac STREAMINFO past the end", ".flac", QByteArray("fLaC\x80\x00\x00\x22", 8) +
         QByteArray(20, '\0'), V::Cut, C::DeclaredPastEnd, "flac"},
        {"ts packets", ".ts", tsPackets(40), V::Whole, C::None, "mpegts"},
        {"ts last packet one byte short", ".ts", tsPackets(40).chopped(1), V::Cut,
         C::EndsInsideLastUnit},
        {"ts bytes after the packets", ".ts", tsPackets(40) + junk(3000), V::Whole},
    };
    // clang-format on
    for (const TStreamByteCase &c : cases) {
        const TFraming f = judge(QString::fromLatin1(c.Name) + c.Ext, c.Bytes);
        EXPECT_EQ(f.Verdict, c.Verdict) << c.Name;
        EXPECT_EQ(f.Cut, c.Cut) << c.Name;
        if (*c.Container) {
            EXPECT_EQ(f.Container, QString::fromLatin1(c.Container)) << c.Name;
        }
    }
}

TEST_F(FramingStreams, WholeDataStopsAtTheLastWholeUnit)
{
    const QByteArray frames = mp3Frames(20);
    EXPECT_EQ(judge("tagged.mp3", frames + id3v1Tag()).WholeBytes, frames.size() + 128);
    EXPECT_EQ(judge("junk.mp3", frames + junk(3000)).WholeBytes, frames.size());
    EXPECT_EQ(judge("short.mp3", frames.chopped(1)).WholeBytes, frames.size() - 417);
    EXPECT_EQ(judge("short.ts", tsPackets(10).chopped(7)).WholeBytes, 9 * 188);
}

// A VBRI header (as the Fraunhofer encoder writes it) with its byte and frame counts.
QByteArray vbriFrame(quint32 frames, quint32 bytes)
{
    QByteArray f = mp3Frame();
    char fields[18] = {'V', 'B', 'R', 'I', 0, 1};
    qToBigEndian<quint32>(bytes, fields + 10);
    qToBigEndian<quint32>(frames, fields + 14);
    f.replace(36, 18, QByteArray(fields, 18));
    return f;
}

TEST_F(FramingStreams, AFrameCountIsAnExactLengthOnlyWhereItsByteCountIsTheStreams)
{
    const QByteArray frames = mp3Frames(20);
    const double twenty = 20 * 1152 / 44100.0;
    struct TCount {
        const char *Name;
        QByteArray Bytes;
        double Seconds; // 0: no exact length
    };
    const std::vector<TCount> cases = {
        {"xing.mp3", xingFrame(20, 21 * 417) + frames + id3v1Tag(), twenty},
        {"xing without its own frame.mp3", xingFrame(20, 20 * 417) + frames, twenty},
        {"xing bytes short of the file.mp3", xingFrame(20, 11 * 417) + frames, 0},
        {"xing frames too many for its bytes.mp3", xingFrame(2000, 21 * 417) + frames, 0},
        {"vbri.mp3", vbriFrame(20, 21 * 417) + frames, twenty},
        {"vbri bytes short of the file.mp3", vbriFrame(20, 11 * 417) + frames, 0},
        {"no header.mp3", frames, 0},
    };
    for (const TCount &c : cases) {
        const TFraming f = judge(QString::fromLatin1(c.Name), c.Bytes);
        EXPECT_EQ(f.Verdict, V::Whole) << c.Name;
        EXPECT_NEAR(f.StreamSeconds.value(0), c.Seconds, 1e-9) << c.Name;
    }
    const TFraming past = judge("vbri past the end.mp3", vbriFrame(20, 30 * 417) + frames);
    EXPECT_EQ(past.Verdict, V::Cut);
    EXPECT_EQ(past.Cut, C::DeclaredPastEnd);
}

TEST_F(FramingStreams, AnOggStreamsLastGranuleIsItsExactLength)
{
    const TFraming f = judge("five.ogg", oggVorbis(5));
    ASSERT_EQ(f.StreamSeconds.size(), 1);
    EXPECT_DOUBLE_EQ(f.StreamSeconds[0], 0.5);
    // A stream whose first samples carry a late granule was cut out of a longer one: its last
    // granule is no length.
    QByteArray late = oggPage(2, 0, vorbisId());
    late += oggPage(0, 0, QByteArray("\x03vorbis") + QByteArray(20, 'c'), 7, 1);
    late += oggPage(0, 48000LL * 3600, QByteArray(1000, 'a'), 7, 2);
    late += oggPage(4, 48000LL * 3600 + 4800, QByteArray(1000, 'a'), 7, 3);
    const TFraming g = judge("late.ogg", late);
    EXPECT_EQ(g.Verdict, V::Whole);
    EXPECT_TRUE(g.StreamSeconds.isEmpty());
}

TEST_F(FramingStreams, LargeFilesAreReadInAFewPieces)
{
    struct TLarge {
        const char *Name;
        QByteArray Bytes;
        TFraming (*Judge)(TFramingReader &);
        V Verdict;
    };
    // About 4 MB each: many times what the walks read.
    const QByteArray mp3 = id3v2(1000) + mp3Frames(10000) + id3v1Tag();
    const QByteArray ogg = oggVorbis(1000, true, 4000);
    const QByteArray ts = tsPackets(22000);
    const std::vector<TLarge> cases = {
        {"large.mp3", mp3, JudgeMp3, V::Whole},
        {"large cut.mp3", mp3.left(mp3.size() - 300), JudgeMp3, V::Cut},
        {"large.aac", adtsFrame(700).repeated(6000), JudgeAdts, V::Whole},
        {"large.ogg", ogg, JudgeOgg, V::Whole},
        {"large cut.ogg", ogg.left(ogg.size() - 5000), JudgeOgg, V::Cut},
        {"large.ts", ts, JudgeMpegTs, V::Whole},
    };
    for (const TLarge &c : cases) {
        writeFile(path(c.Name), c.Bytes);
        QFile file(path(c.Name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TFramingReader reader(file);
        EXPECT_EQ(c.Judge(reader).Verdict, c.Verdict) << c.Name;
        EXPECT_LE(reader.Reads(), 20) << c.Name;
        EXPECT_LT(reader.BytesRead(), 1024 * 1024) << c.Name;
    }
}

} // namespace

namespace
{

// How the real file is written.
enum class TWay {
    File, // the encoder writes the file and goes back to its headers
    Pipe, // the encoder writes to its standard output, redirected into the file
};

// What is changed in the whole file before it is judged.
enum class TPatch {
    None,
    XingFramesDoubled,    // the Xing/Info frame count doubled, the bytes left as they are
    XingFramesDoubledSum, // the same in a constant bit rate file, its LAME checksum made to fit
    Joined,               // the file twice, one after the other (a chained Ogg, joined MP3s)
    Id3v2InFront,         // an ID3v2 tag put before the file (as some taggers do to FLAC)
    Id3v1Appended,        // an ID3v1 tag put after it
    CopiedWithJunk,       // bytes put after its last frame, then the stream copied by ffmpeg,
                          // whose header then counts them
};

struct TStreamRealCase {
    const char *Name; // the file's name, with its extension
    QString Make;     // the encoder's arguments before the output
    TWay Way = TWay::File;
    const char *Format = ""; // the muxer, when written to a pipe
    const char *Container = "";
    double Exact = 0; // the exact length the file must declare; 0: none may be given
    std::vector<double> Cuts = {0.5, 0.985};
    // Whether a cut at the end of the last whole unit (the next unit missing) shows: a Xing,
    // FLAC or Ogg count does; a stream written to a pipe holds nothing that can.
    bool BoundaryShows = true;
    TPatch Patch = TPatch::None;
    int Stream = 0; // the encoder's index of the stream whose exact length is checked
};

std::uint16_t lameCrc(const QByteArray &b)
{
    std::uint16_t c = 0;
    for (const char ch : b) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? std::uint16_t((c >> 1) ^ 0xA001) : std::uint16_t(c >> 1);
    }
    return c;
}

// Doubles the frame count of the Xing/Info header; with fixSum, the LAME tag's checksum over
// the frame's first 190 bytes is made to agree (as a tool rewriting the header would).
bool doubleXingFrames(QByteArray &b, bool fixSum)
{
    qsizetype at = b.indexOf("Info");
    if (at < 0)
        at = b.indexOf("Xing");
    const qsizetype frame = b.lastIndexOf("\xFF", at);
    if (at < 0 || frame < 0 || !(qFromBigEndian<quint32>(b.constData() + at + 4) & 1))
        return false;
    char *frames = b.data() + at + 8;
    qToBigEndian(qFromBigEndian<quint32>(frames) * 2, frames);
    if (!fixSum)
        return true;
    const qsizetype crcAt = at + 8 + 4 + 4 + 100 + 4 + 34; // all four fields, then the tag
    if (crcAt + 2 - frame != 192)                          // the stereo MPEG-1 layout
        return false;
    QByteArray first = b.mid(frame, 190);
    qToBigEndian(lameCrc(first), b.data() + crcAt);
    return true;
}

constexpr const char *Sine3 = "-f lavfi -i sine=f=440:d=3";
constexpr const char *StereoSine3 = "-f lavfi -i sine=f=440:d=3 -ac 2";
// Three seconds of silence, then four of tone: an encoder guessing from the first frames'
// bit rate guesses far too long.
constexpr const char *QuietStart =
    "-f lavfi -i anullsrc=r=44100:cl=stereo -f lavfi -i sine=f=440:d=4 -filter_complex "
    "[0]atrim=0:3,asetpts=N/SR/TB[a];[a][1]concat=n=2:v=0:a=1";

QString makeArgs(const char *input, const char *codec)
{
    return QString::fromLatin1(input) + ' ' + QString::fromLatin1(codec);
}

} // namespace

// Makes each case's file, judges it whole, then cut at each share of its bytes and where its
// last whole unit ends.
void FramingStreams::checkRealCases(const std::vector<TStreamRealCase> &cases)
{
    for (const TStreamRealCase &c : cases) {
        const std::string what = c.Name;
        const QString file = path(QString::fromLatin1(c.Name));
        const QStringList make = c.Make.split(u' ', Qt::SkipEmptyParts);
        const bool made = c.Way == TWay::File
                              ? runFfmpeg(make + QStringList{file})
                              : makeThroughPipe(file, make, QString::fromLatin1(c.Format));
        ASSERT_TRUE(made) << what;
        if (c.Patch != TPatch::None) {
            QByteArray b = readFile(file);
            if (c.Patch == TPatch::Joined)
                b += b;
            else if (c.Patch == TPatch::Id3v1Appended)
                b += id3v1Tag();
            else if (c.Patch == TPatch::CopiedWithJunk)
                b += QByteArray("bytes after the last frame ").repeated(100);
            else if (c.Patch == TPatch::Id3v2InFront)
                b.prepend(QByteArray("ID3\x03\0\0\0\0\x08\0", 10) + QByteArray(1024, '\0'));
            else
                ASSERT_TRUE(doubleXingFrames(b, c.Patch == TPatch::XingFramesDoubledSum)) << what;
            writeFile(file, b);
            if (c.Patch == TPatch::CopiedWithJunk) {
                const QString source = file + ".source.mp3";
                ASSERT_TRUE(QFile::rename(file, source)) << what;
                ASSERT_TRUE(runFfmpeg({"-i", source, "-c:a", "copy", file})) << what;
            }
        }

        const TFraming whole = ReadFraming(file);
        EXPECT_EQ(whole.Container, QString::fromLatin1(c.Container)) << what;
        EXPECT_EQ(whole.Verdict, V::Whole) << what;
        EXPECT_EQ(whole.WholeBytes, QFileInfo(file).size()) << what;
        const double exact = whole.StreamSeconds.value(c.Stream);
        if (c.Exact > 0) {
            EXPECT_NEAR(exact, c.Exact, 0.03) << what;
            // The prober counts the encoder's padding in that the decoder leaves out.
            EXPECT_NEAR(exact, probeDuration(file), 0.06) << what;
            for (int i = 0; i < whole.StreamSeconds.size(); ++i)
                EXPECT_TRUE(i == c.Stream || whole.StreamSeconds[i] == 0.0) << what;
        } else {
            EXPECT_EQ(exact, 0.0) << what;
        }

        std::int64_t boundary = -1;
        for (const double keep : c.Cuts) {
            const QString cut = cutCopy(file, keep, QString::number(keep));
            const TFraming f = ReadFraming(cut);
            EXPECT_EQ(f.Verdict, V::Cut) << what << " cut at " << keep;
            EXPECT_NE(f.Cut, C::None) << what << " cut at " << keep;
            EXPECT_LT(f.WholeBytes, QFileInfo(cut).size()) << what << " cut at " << keep;
            if (f.Cut == C::EndsInsideLastUnit)
                boundary = f.WholeBytes;
        }
        // Cut where its last whole unit ends: only a count the file declares can show it.
        ASSERT_GT(boundary, 0) << what;
        const TFraming f = ReadFraming(cutCopy(file, double(boundary), "boundary"));
        EXPECT_EQ(f.Verdict, c.BoundaryShows ? V::Cut : V::Whole) << what;
    }
}

// MP3 written to a file (with its Info or Xing header), to a pipe, without a Xing header,
// tagged, with a wrong frame count, joined; and MPEG layer II.
TEST_F(FramingStreams, RealTool_Mp3FilesAreWholeAndCutOnesCut)
{
    const QString mp3Cbr = makeArgs(Sine3, "-c:a libmp3lame");
    const QString mp3Vbr = makeArgs(StereoSine3, "-c:a libmp3lame -q:a 2");
    const QString mp3Quiet = makeArgs(QuietStart, "-c:a libmp3lame -q:a 4 -write_xing 0");
    const QString mp3Tagged = makeArgs(
        Sine3, "-c:a libmp3lame -write_id3v1 1 -metadata title=Take -metadata artist=Someone");
    // clang-format off
    checkRealCases({
        {"cbr.mp3", mp3Cbr, TWay::File, "", "mp3", 3.0},
        {"vbr.mp3", mp3Vbr, TWay::File, "", "mp3", 3.0},
        {"piped.mp3", mp3Cbr, TWay::Pipe, "mp3", "mp3", 0, {0.5, 0.985}, false},
        {"quiet start without xing.mp3", mp3Quiet, TWay::File, "", "mp3", 0, {0.5, 0.985},
         false},
        {"tagged.mp3", mp3Tagged, TWay::File, "", "mp3", 3.0, {0.9995, 0.5, 0.985}},
        {"wrong count.mp3", mp3Cbr, TWay::File, "", "mp3", 0, {0.5, 0.985}, true,
         TPatch::XingFramesDoubled},
        {"wrong count vbr.mp3", mp3Vbr, TWay::File, "", "mp3", 0, {0.5, 0.985}, true,
         TPatch::XingFramesDoubled},
        {"wrong count summed.mp3", makeArgs(StereoSine3, "-c:a libmp3lame"),
         TWay::File, "", "mp3", 0, {0.5, 0.985}, true, TPatch::XingFramesDoubledSum},
        {"joined.mp3", mp3Cbr, TWay::File, "", "mp3", 0, {0.4, 0.985}, false, TPatch::Joined},
        {"copied with junk.mp3", mp3Cbr, TWay::File, "", "mp3", 0, {0.5, 0.985}, true,
         TPatch::CopiedWithJunk},
        {"layer2.mp2", makeArgs(Sine3, "-c:a mp2"), TWay::File, "", "mp3", 0, {0.5, 0.985},
         false},
    });
    // clang-format on
    // The copy with its last bytes lost to zeros (a copy stopped in a pre-allocated file): the
    // count its header keeps runs past the frames.
    QByteArray zeroed = readFile(path("copied with junk.mp3"));
    zeroed.replace(zeroed.size() - 1024, 1024, QByteArray(1024, '\0'));
    EXPECT_EQ(judge("copied with junk zeroed.mp3", zeroed).Verdict, V::Cut);
}

// Ogg Vorbis, Opus, FLAC and Speex, to a file and to a pipe, chained, and with a picture
// stream first.
TEST_F(FramingStreams, RealTool_OggFilesAreWholeAndCutOnesCut)
{
    const QString vorbis = makeArgs(StereoSine3, "-c:a libvorbis");
    const QString theora = "-f lavfi -i testsrc=s=160x120:r=25:d=3 " +
                           makeArgs(Sine3, "-c:v libtheora -c:a libvorbis");
    // clang-format off
    checkRealCases({
        {"vorbis.ogg", vorbis, TWay::File, "", "ogg", 3.0, {0.5, 0.9, 0.99}},
        {"piped vorbis.ogg", vorbis, TWay::Pipe, "ogg", "ogg", 3.0, {0.5, 0.9, 0.99}},
        {"opus.opus", makeArgs(StereoSine3, "-c:a libopus"), TWay::File, "", "ogg", 3.0,
         {0.5, 0.9, 0.99}},
        {"flac.oga", makeArgs(Sine3, "-c:a flac"), TWay::File, "", "ogg", 3.0,
         {0.5, 0.9, 0.99}},
        {"chained.ogg", vorbis, TWay::File, "", "ogg", 0, {0.4, 0.9, 0.99}, true,
         TPatch::Joined},
        {"theora.ogv", theora, TWay::File, "", "ogg", 3.0, {0.5, 0.9, 0.99}, true,
         TPatch::None, 1},
        {"speex.spx", makeArgs(Sine3, "-ar 16000 -c:a libspeex"), TWay::File, "", "ogg", 3.0,
         {0.5, 0.9, 0.99}},
        // Its samples start 8 s in: the last granule says where it ends, not how long it lasts.
        {"late vorbis.ogg",
         "-f lavfi -i testsrc=s=32x24:r=5:d=10 -itsoffset 8 -f lavfi -i sine=d=2 -map 1:a "
         "-c:a libvorbis",
         TWay::File, "", "ogg", 0, {0.5, 0.9}},
    });
    // clang-format on
}

// Native FLAC to a file (its sample count filled in), tagged, behind an ID3v2 tag, with an
// ID3v1 tag after it, and to a pipe (no count).
TEST_F(FramingStreams, RealTool_FlacFilesAreWholeAndCutOnesCut)
{
    const QString flac = makeArgs(StereoSine3, "-c:a flac");
    const QString flacTagged =
        makeArgs(Sine3, "-c:a flac -metadata title=Take -metadata artist=Someone");
    // clang-format off
    checkRealCases({
        {"native.flac", flac, TWay::File, "", "flac", 3.0, {0.5, 0.99}},
        {"tagged.flac", flacTagged, TWay::File, "", "flac", 3.0, {0.5, 0.99}},
        {"behind ID3v2.flac", flac, TWay::File, "", "flac", 3.0, {0.5, 0.99}, true,
         TPatch::Id3v2InFront},
        {"ID3v1 after.flac", flac, TWay::File, "", "flac", 3.0, {0.5, 0.99}, true,
         TPatch::Id3v1Appended},
        {"piped.flac", flac, TWay::Pipe, "flac", "flac", 0, {0.5, 0.99}, false},
    });
    // clang-format on
}

// AAC in ADTS frames (plain, to a pipe, tagged, with a quiet start) and MPEG transport
// streams of 188 and 192-byte packets.
TEST_F(FramingStreams, RealTool_AdtsAndTransportStreamsAreWholeAndCutOnesCut)
{
    const QString aac = makeArgs(StereoSine3, "-c:a aac");
    const QString aacTagged =
        makeArgs(Sine3, "-c:a aac -write_id3v2 1 -write_apetag 1 -metadata title=Take");
    const QString ts = makeArgs(Sine3, "-c:a mp2");
    // clang-format off
    checkRealCases({
        {"adts.aac", aac, TWay::File, "", "adts", 0, {0.5, 0.985}, false},
        {"piped adts.aac", aac, TWay::Pipe, "adts", "adts", 0, {0.5, 0.985}, false},
        {"tagged adts.aac", aacTagged, TWay::File, "", "adts", 0, {0.5, 0.985}, false},
        {"quiet start adts.aac", makeArgs(QuietStart, "-c:a aac"), TWay::File, "", "adts", 0,
         {0.5, 0.985}, false},
        {"stream.ts", ts, TWay::File, "", "mpegts", 0, {0.5013, 0.9871}, false},
        {"piped stream.ts", ts, TWay::Pipe, "mpegts", "mpegts", 0, {0.5013, 0.9871}, false},
        {"stream.m2ts", makeArgs(Sine3, "-c:a ac3 -mpegts_m2ts_mode 1"), TWay::File, "",
         "mpegts", 0, {0.5013, 0.9871}, false},
    });
    // clang-format on
}

// The program writes tags into its outputs after the encoder; the outputs must read back whole
// with the same length, a large cover in front of the audio or pages rewritten.
TEST_F(FramingStreams, RealTool_OutputsTaggedByTheProgramStayWhole)
{
    struct TTagged {
        const char *Name;
        QString Make;
        TTagType Kind;
    };
    TTagRec rec;
    rec.Title = "Take 2";
    rec.Artist = "Someone";
    rec.Comment = QString(2000, u'c');
    rec.CoverPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + junk(200000);
    const std::vector<TTagged> cases = {
        {"cbr.mp3", makeArgs(Sine3, "-c:a libmp3lame"), ttID3v2},
        {"cbr id3v1.mp3", makeArgs(Sine3, "-c:a libmp3lame"), ttID3v1},
        {"vbr.mp3", makeArgs(StereoSine3, "-c:a libmp3lame -q:a 2"), ttAutomatic},
        {"vorbis.ogg", makeArgs(StereoSine3, "-c:a libvorbis"), ttAutomatic},
        {"opus.opus", makeArgs(StereoSine3, "-c:a libopus"), ttAutomatic},
        {"native.flac", makeArgs(StereoSine3, "-c:a flac"), ttAutomatic},
    };
    for (const TTagged &c : cases) {
        const std::string what = c.Name;
        const QString file = path(QString::fromLatin1(c.Name));
        ASSERT_TRUE(runFfmpeg(c.Make.split(u' ', Qt::SkipEmptyParts) + QStringList{file})) << what;
        const TFraming before = ReadFraming(file);
        ASSERT_EQ(before.Verdict, V::Whole) << what;
        ASSERT_EQ(before.StreamSeconds.size(), 1) << what;

        ASSERT_TRUE(WriteTags(file, rec, c.Kind)) << what;
        const TFraming after = ReadFraming(file);
        EXPECT_EQ(after.Verdict, V::Whole) << what;
        EXPECT_EQ(after.WholeBytes, QFileInfo(file).size()) << what;
        EXPECT_EQ(after.StreamSeconds, before.StreamSeconds) << what;
        EXPECT_EQ(ReadFraming(cutCopy(file, 0.985, "cut")).Verdict, V::Cut) << what;
    }
}
