#include "tests/support/CutMedia.h"

#include "tests/support/Files.h"
#include "tests/support/Media.h"

#include <QFile>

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

} // namespace

std::vector<TCutMediaCase> cutMediaCases()
{
    return {
        {"flv half", ".flv", words(Flv), 0.5, false, 0, ".mp3", true},
        {"flv 95", ".flv", words(Flv), 0.95, false, 0, ".mp3", true},
        {"flv half copied", ".flv", words(Flv), 0.5, true, 0, ".mp3", true},
        {"flv whole", ".flv", words(Flv), 1.0, false, 0, ".mp3", false},
        {"mp4 whole", ".mp4", words(Mp4), 1.0, false, 0, ".mp3", false},
        {"offset", ".mp4", words(OffsetMp4), 1.0, false, 0, ".mp3", false},
        {"offset copied", ".mp4", words(OffsetMp4), 1.0, true, 0, ".m4a", false},
        {"quiet start", ".aac", words(QuietAdts), 1.0, false, 0, ".mp3", false},
        {"two tracks", ".mp4", words(TwoTracks), 1.0, false, 2, ".mp3", false},
        {"live cut", ".mkv", words(LiveMkv), 0.5, false, 0, ".mp3", true},
    };
}

QString makeCutMedia(const QString &dir, const TCutMediaCase &c)
{
    const QString input = dir + '/' + c.Name + c.Ext;
    const QString whole = dir + "/whole " + c.Name + c.Ext;
    if (!runFfmpeg(c.Make + QStringList{whole}))
        return {};
    const QByteArray bytes = readFile(whole);
    QFile::remove(whole);
    if (bytes.isEmpty())
        return {};
    writeFile(input, bytes.left(qsizetype(bytes.size() * c.Keep)));
    return input;
}

} // namespace kelvara::test
