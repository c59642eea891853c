#include "tests/support/CutMedia.h"

#include "tests/support/Files.h"
#include "tests/support/Media.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <cstring>

namespace kelvara::test
{

namespace
{

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ');
}

// 30 s of flv1 video and MP3 audio; the length is in the file's metadata.
const char *const Flv = "-f lavfi -i testsrc=s=160x120:r=25:d=30 -f lavfi -i sine=f=440:d=30 "
                        "-c:v flv1 -c:a libmp3lame -b:a 64k";
const char *const Mp4 =
    "-f lavfi -i testsrc=s=160x120:r=25:d=10 -f lavfi -i sine=d=10 -c:v mpeg4 -c:a aac";
// Audio only, starting at 2.98 s: the header's 10 s count the delay in.
const char *const OffsetMp4 = "-itsoffset 3 -f lavfi -i sine=d=7 -c:a aac";
// 50 s of silence, then 10 s of noise: the encoder guesses the length from the first frames.
const char *const QuietAdts = "-f lavfi -i anullsrc=r=44100:cl=stereo -f lavfi -i anoisesrc=d=10 "
                              "-filter_complex [0]atrim=0:50[a];[a][1]concat=n=2:v=0:a=1 -c:a aac";
// A 10 s track and a 6 s one marked as the default, which the encoder's own choice takes too.
const char *const TwoTracks =
    "-f lavfi -i testsrc=s=160x120:r=25:d=10 -f lavfi -i sine=d=10 -f lavfi -i "
    "sine=f=880:d=6 -map 0 -map 1 -map 2 -c:v mpeg4 -c:a aac "
    "-disposition:a:0 0 -disposition:a:1 default";
// Matroska written as a live stream: no length anywhere; cut, the demuxer says it ended early.
const char *const LiveMkv = "-f lavfi -i sine=d=10 -c:a libvorbis -live 1";
const char *const Opus5 = "-f lavfi -i sine=d=5 -c:a libopus";
const char *const Mp3 = "-f lavfi -i sine=d=10 -c:a libmp3lame";
const char *const Vorbis = "-f lavfi -i sine=d=10 -c:a libvorbis";
// 10 s of picture and 5 s of sound.
const char *const VideoLongerMkv = "-f lavfi -i testsrc=s=160x120:r=25:d=10 -f lavfi -i sine=d=5 "
                                   "-c:v mpeg4 -c:a libvorbis";
// Audio only; the muxer's delay makes it start at 1.4 s.
const char *const Ts = "-f lavfi -i sine=d=10 -c:a mp2";
const char *const Wav = "-f lavfi -i sine=d=10 -c:a pcm_s16le";
const char *const Avi =
    "-f lavfi -i testsrc=s=160x120:r=25:d=10 -f lavfi -i sine=d=10 -c:v mpeg4 -c:a libmp3lame";

// 8 s of picture and 5 s of sound that starts at offset: 3 starts it after a 3 s wait, -2 two
// seconds before the picture, 0 ends it first.
QStringList lateAudio(const char *offset, const char *codecs)
{
    return words("-f lavfi -i testsrc=s=160x120:r=25:d=8 -itsoffset") + QStringList{offset} +
           words("-f lavfi -i sine=d=5") + words(codecs);
}
const char *const AviCodecs = "-c:v mpeg4 -c:a libmp3lame";

// 5 s of sound and a subtitle whose last cue ends at 12 s.
QStringList subtitled(const char *codecs)
{
    const QByteArray srt = "1\n00:00:01,000 --> 00:00:02,000\nhello\n\n"
                           "2\n00:00:11,000 --> 00:00:12,000\nthe last cue\n";
    return words("-f lavfi -i sine=d=5 -f srt -i") +
           QStringList{"data:text/plain;base64," + QString::fromLatin1(srt.toBase64())} +
           words("-map 0 -map 1") + words(codecs);
}

QStringList tagged(const char *make, const char *tag)
{
    return words(make) + QStringList{"-metadata", QString::fromUtf8(tag)};
}

// Doubles the length the header gives: FLV's onMetaData "duration", Matroska's segment
// Duration, MP4's movie header. False when the field is not found.
bool doubleLength(QByteArray &b, const QString &ext)
{
    const auto doubleAt = [&b](qsizetype at) {
        const double v = qFromBigEndian<double>(b.constData() + at);
        qToBigEndian(v * 2, b.data() + at);
    };
    if (ext == ".flv") {
        // The AMF name "duration" (its 16-bit length first), then a number (type 0).
        const qsizetype at =
            b.indexOf(QByteArray::fromHex("0008") + "duration" + QByteArray(1, '\0'));
        if (at < 0)
            return false;
        doubleAt(at + 11);
        return true;
    }
    if (ext == ".mkv" || ext == ".webm") {
        const qsizetype at = b.indexOf(QByteArray("\x44\x89\x88", 3)); // an 8-byte float
        if (at < 0)
            return false;
        doubleAt(at + 3);
        return true;
    }
    if (ext == ".mp4") {
        const qsizetype at = b.indexOf("mvhd");
        if (at < 0 || b.at(at + 4) != 0) // version 0: 32-bit times
            return false;
        char *duration = b.data() + at + 4 + 16;
        qToBigEndian(qFromBigEndian<quint32>(duration) * 2, duration);
        return true;
    }
    return false;
}

// The RIFF size and the data chunk's size as a WAV written to a pipe holds them.
bool sizesUnknown(QByteArray &b)
{
    const qsizetype data = b.indexOf("data");
    if (!b.startsWith("RIFF") || data < 0)
        return false;
    std::memset(b.data() + 4, 0xff, 4);
    std::memset(b.data() + data + 4, 0xff, 4);
    return true;
}

} // namespace

std::vector<TCutMediaCase> cutMediaCases()
{
    using E = TMediaEdit;
    using S = TSaid;
    using O = TOutput;
    // clang-format off
    return {
        {"flv half", ".flv", words(Flv), 0.5, O::Mp3, 0, ".mp3", S::OfLength},
        {"flv 95", ".flv", words(Flv), 0.95, O::Mp3, 0, ".mp3", S::OfLength},
        {"flv half copied", ".flv", words(Flv), 0.5, O::Copy, 0, ".mp3", S::OfLength},
        {"flv whole", ".flv", words(Flv), 1.0, O::Mp3, 0, ".mp3"},
        {"mp4 whole", ".mp4", words(Mp4), 1.0, O::Mp3, 0, ".mp3"},
        {"offset", ".mp4", words(OffsetMp4), 1.0, O::Mp3, 0, ".mp3"},
        {"offset copied", ".mp4", words(OffsetMp4), 1.0, O::Copy, 0, ".m4a"},
        {"quiet start", ".aac", words(QuietAdts), 1.0, O::Mp3, 0, ".mp3"},
        {"two tracks", ".mp4", words(TwoTracks), 1.0, O::Mp3, 2, ".mp3"},
        {"live cut", ".mkv", words(LiveMkv), 0.5, O::Mp3, 0, ".mp3", S::NoLength},
        {"live whole", ".mkv", words(LiveMkv), 1.0, O::Mp3, 0, ".mp3"},
        // The demuxers' words and the progress keys in a name or a tag are the user's.
        {"Session 4: partial file", ".webm", words(Opus5), 1.0, O::Mp3, 0, ".mp3"},
        {"titled", ".webm", tagged(Opus5, "title=Take 2: partial file"), 1.0, O::Mp3, 0, ".mp3"},
        {"File ended prematurely", ".mp3", words(Mp3), 1.0, O::Mp3, 0, ".mp3"},
        {"File ended prematurely copied", ".mp3", words(Mp3), 1.0, O::Copy, 0, ".mp3"},
        {"standup time=09:30", ".flv", words(Flv), 0.5, O::Mp3, 0, ".mp3", S::OfLength},
        {"commented", ".mp3", tagged(Mp3, "comment=recorded at time=01:00:00"), 0.5, O::Mp3, 0,
         ".mp3", S::OfLength},
        {"progress titled", ".mkv", tagged(Vorbis, "title=size=1kB time=02:00:00.00 bitrate=1k"),
         0.5, O::Mp3, 0, ".mp3", S::OfLength},
        {"progress titled whole", ".mkv",
         tagged(Vorbis, "title=size=1kB time=00:00:01.00 bitrate=1k [mp3 @ 0x1] File ended "
                        "prematurely"), 1.0, O::Mp3, 0, ".mp3"},
        // The length to reach is the converted track's.
        {"subtitle longer", ".mkv", subtitled("-c:a libvorbis -c:s srt"), 1.0, O::Mp3, 0, ".mp3"},
        {"subtitle longer no library", ".mp4", subtitled("-c:a aac -c:s mov_text"), 1.0, O::Mp3,
         0, ".mp3", S::Nothing, E::Cut, true},
        {"video longer no library", ".mkv", words(VideoLongerMkv), 1.0, O::Mp3, 0, ".mp3",
         S::Nothing, E::Cut, true},
        {"video longer cut no library", ".mkv", words(VideoLongerMkv), 0.5, O::Mp3, 0, ".mp3",
         S::NoLength, E::Cut, true},
        {"ts start", ".ts", words(Ts), 1.0, O::Mp3, 0, ".mp3"},
        // One wrong length field: the library shows the file whole where it sees cuts.
        {"doubled mkv", ".mkv", words(Vorbis), 1.0, O::Mp3, 0, ".mp3", S::Nothing,
         E::DoubleLength},
        {"doubled mp4", ".mp4", words(Mp4), 1.0, O::Mp3, 0, ".mp3", S::Nothing, E::DoubleLength},
        {"doubled flv", ".flv", words(Flv), 1.0, O::Mp3, 0, ".mp3", S::OfLength, E::DoubleLength},
        {"wav cut", ".wav", words(Wav), 0.5, O::Mp3, 0, ".mp3", S::NoLength},
        {"wav from a pipe", ".wav", words(Wav), 1.0, O::Mp3, 0, ".mp3", S::Nothing, E::NoSize},
        {"wav with bytes after its end", ".wav", words(Wav), 1.0, O::Mp3, 0, ".mp3", S::Nothing,
         E::Appended},
        // Without its index the encoder measures the cut AVI itself; the library sees the cut.
        {"avi cut", ".avi", words(Avi), 0.5, O::Mp3, 0, ".mp3", S::OfLength},
        {"avi with bytes after its end", ".avi", words(Avi), 1.0, O::Mp3, 0, ".mp3", S::Nothing,
         E::Appended},
        // Sound that starts late, before the picture, or ends first. An AVI counts the wait into
        // the track's length and the encoder leaves it out: the track's bytes show it whole.
        {"avi late audio", ".avi", lateAudio("3", AviCodecs), 1.0, O::Mp3, 0, ".mp3"},
        {"avi late audio to wav", ".avi", lateAudio("3", AviCodecs), 1.0, O::Wav, 0, ".wav"},
        {"avi late audio copied", ".avi", lateAudio("3", AviCodecs), 1.0, O::Copy, 0, ".mp3"},
        {"avi late ac3 copied", ".avi", lateAudio("3", "-c:v mpeg4 -c:a ac3"), 1.0, O::Copy, 0,
         ".ac3"},
        {"avi late audio only", ".avi", words("-itsoffset 3 -f lavfi -i sine=d=5 -c:a libmp3lame"),
         1.0, O::Mp3, 0, ".mp3"},
        // All its sound is kept, but the file is cut; and bytes after its end make the library
        // call it cut, where only the track's length can show it whole.
        {"avi late audio cut", ".avi", lateAudio("3", AviCodecs), 0.97, O::Mp3, 0, ".mp3",
         S::OfLength},
        {"avi late audio with bytes after its end", ".avi", lateAudio("3", AviCodecs), 1.0,
         O::Mp3, 0, ".mp3", S::OfLength, E::Appended},
        {"avi audio first", ".avi", lateAudio("-2", AviCodecs), 1.0, O::Mp3, 0, ".mp3"},
        {"avi audio shorter", ".avi", lateAudio("0", AviCodecs), 1.0, O::Mp3, 0, ".mp3"},
        {"mp4 late audio copied", ".mp4", lateAudio("3", "-c:v mpeg4 -c:a aac"), 1.0, O::Copy, 0,
         ".m4a"},
        {"mkv late audio to wav", ".mkv", lateAudio("3", "-c:v mpeg4 -c:a libvorbis"), 1.0,
         O::Wav, 0, ".wav"},
        {"mkv audio first", ".mkv", lateAudio("-2", "-c:v mpeg4 -c:a libvorbis"), 1.0, O::Mp3, 0,
         ".mp3"},
        {"webm late audio", ".webm", lateAudio("3", "-c:v libvpx -c:a libopus"), 1.0, O::Mp3, 0,
         ".mp3"},
        {"flv late audio copied", ".flv", lateAudio("3", "-c:v flv -c:a libmp3lame"), 1.0,
         O::Copy, 0, ".mp3"},
    };
    // clang-format on
}

QString makeCutMedia(const QString &dir, const TCutMediaCase &c)
{
    const QString input = dir + '/' + c.Name + c.Ext;
    const QString whole = dir + "/whole " + c.Name + c.Ext;
    if (!runFfmpeg(c.Make + QStringList{whole}))
        return {};
    QByteArray bytes = readFile(whole);
    QFile::remove(whole);
    if (bytes.isEmpty())
        return {};
    switch (c.Edit) {
    case TMediaEdit::Cut:
        bytes.truncate(qsizetype(bytes.size() * c.Keep));
        break;
    case TMediaEdit::DoubleLength:
        if (!doubleLength(bytes, c.Ext))
            return {};
        break;
    case TMediaEdit::NoSize:
        if (!sizesUnknown(bytes))
            return {};
        break;
    case TMediaEdit::Appended:
        // Bytes the media library takes for the head of a part that runs past the end.
        for (quint32 i = 0; i < 3000; ++i)
            bytes.append(char((i * 2654435761u) >> 13));
        break;
    }
    writeFile(input, bytes);
    return input;
}

QString checkEndedEarlyText(const QString &text, TSaid said)
{
    static const QRegularExpression ofLength(
        QStringLiteral("input ended early: (\\d+\\.\\d\\d) s of (\\d+\\.\\d\\d) s converted"));
    static const QRegularExpression noLength(
        QStringLiteral("input ended early: \\d+\\.\\d\\d s converted"));
    if (said == TSaid::NoLength)
        return noLength.match(text).hasMatch() ? QString() : "no unknown-length wording";
    const QRegularExpressionMatch m = ofLength.match(text);
    if (!m.hasMatch())
        return "no \"of\" wording";
    if (m.captured(1).toDouble() >= m.captured(2).toDouble())
        return "converted the whole length";
    return {};
}

} // namespace kelvara::test
