/*
 * Wraps the ffmpeg and ffprobe programs found on the search path for the suites. It runs them with
 * timeouts and builds short tone and test-picture files. It caches generated media per process in
 * temporary folders, reads durations, codecs and tags back, and rewrites a Matroska file's cluster
 * headers. Generated media is made on first request and kept until the process ends, failures
 * included.
 */
#include "tests/support/Media.h"

#include "tests/support/Files.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>

namespace kelvara::test {

QString ffmpegPath()
{
    return QStandardPaths::findExecutable("ffmpeg");
}

QString ffprobePath()
{
    return QStandardPaths::findExecutable("ffprobe");
}

bool runFfmpeg(const QStringList &args, QString *output)
{
    QProcess p;
    // Merged channels, so output gets error messages together with anything on standard output; -y
    // overwrites an existing output file.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpegPath(), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // A run over 120 s fails and leaves output untouched.
    if (!p.waitForFinished(120000))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeMedia(const QString &path, double seconds, const QStringList &codecArgs, bool video)
{
    // Three decimals, e.g. 1.5 gives "1.500"; the same length bounds both inputs and, through -t,
    // the output.
    const QString len = QString::number(seconds, 'f', 3);
    QStringList args{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + len};
    if (video)
        args += QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + len};
    // With no codec arguments ffmpeg picks codecs from the path's extension.
    args += codecArgs;
    args += QStringList{"-t", len, path};
    return runFfmpeg(args);
}

QByteArray encodedMedia(const QString &ext, double seconds)
{
    static QTemporaryDir dir;
    static QMap<QString, QByteArray> made;
    // Keyed by lower-case extension and length, e.g. "mp3/2.000"; the extension is given without
    // its dot.
    const QString key = ext.toLower() + u'/' + QString::number(seconds, 'f', 3);
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    // Files are numbered by how many entries the cache holds, so each new key gets a new name in a
    // folder that lives until exit.
    const QString path = dir.filePath(QString::number(made.size()) + u'.' + ext.toLower());
    QByteArray bytes;
    if (dir.isValid() && makeMedia(path, seconds, {})) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    // A failed encode is cached as empty bytes too, so it is not retried.
    made.insert(key, bytes);
    return bytes;
}

QString runFfprobe(const QStringList &args)
{
    QProcess p;
    p.start(ffprobePath(), QStringList{"-v", "error"} + args);
    // Empty on a 60 s timeout or a nonzero exit; only standard output is returned.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

double probeDuration(const QString &path)
{
    const QString out = runFfprobe(
        {"-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
    bool ok = false;
    const double d = out.trimmed().toDouble(&ok);
    // -1 when the output is not a number, e.g. empty after a failed probe.
    return ok ? d : -1;
}

QString probeAudioCodec(const QString &path)
{
    // The codec of the first audio stream, empty when there is none or the probe fails.
    return runFfprobe({"-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of",
                       "default=nw=1:nk=1", path})
        .trimmed();
}

QString sampleChapterTitle(int chapter)
{
    // The unescaped forms of the first two chapter titles written below; the second holds a real
    // backslash before n, not a line end.
    return chapter == 0 ? QStringLiteral("Intro: a=b #1") : QStringLiteral("back\\nslash");
}

QString sampleDescription()
{
    return QStringLiteral("Line one\n[Verse 1]\nkey=value\ttab");
}

QString sampleMedia(Sample s)
{
    static QTemporaryDir dir;
    static QMap<int, QString> made;
    // Cached per sample, failures too, so each is built at most once per process.
    if (made.contains(int(s)))
        return made.value(int(s));

    // Every sample starts from a 1.5 s 440 Hz tone as input 0.
    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1.5");
    const QString pic = QStringLiteral("testsrc=size=320x240:rate=25:duration=1.5");
    QStringList args{"-f", "lavfi", "-i", sine};
    QString name;
    switch (s) {
    case Sample::Mp4H264Aac:
        name = "h264-aac.mp4";
        args += {"-f", "lavfi", "-i", pic, "-c:v", "libx264", "-pix_fmt", "yuv420p",
                 "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                 "-c:a", "aac"};
        break;
    case Sample::WebmOpus:
        name = "vp8-opus.webm";
        args += {"-f", "lavfi", "-i", pic, "-c:v", "libvpx", "-c:a", "libopus"};
        break;
    case Sample::MkvChapters: {
        name = "chapters.mkv";
        // Chapter titles in ffmetadata escape "=", ";", "#", "\\" and line ends with "\\".
        const QString meta = dir.filePath("chapters.txt");
        QFile f(meta);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The escapes decode to the titles sampleChapterTitle returns; the third chapter has no
        // title.
        f.write(";FFMETADATA1\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=Intro: a\\=b \\#1\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=back\\\\nslash\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=1500\n");
        f.close();
        // Inputs 0 and 1 are two tones mapped as two audio streams, and input 2, the metadata
        // file, supplies only the chapters; the second audio stream is tagged "ger".
        args += {"-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=1.5", "-i",
                 meta, "-map", "0", "-map", "1", "-map_chapters", "2", "-c:a", "libvorbis",
                 "-metadata:s:a:1", "language=ger", "-metadata", "description=" + sampleDescription()};
        break;
    }
    case Sample::WavMono:
        // Only the tone, so the file holds a single sound stream with ffmpeg's default WAV codec.
        name = "mono.wav";
        break;
    case Sample::TsLargeStart:
        name = "large-start.ts";
        // -output_ts_offset 10 shifts every timestamp by 10 s, so the stream starts well above
        // zero.
        args += {"-f", "lavfi", "-i", pic, "-c:v", "mpeg2video", "-c:a", "mp2",
                 "-output_ts_offset", "10"};
        break;
    }
    const QString path = dir.filePath(name);
    args += {"-t", "1.5", path};
    // An invalid temporary folder or a failed run yields an empty path.
    const QString result = dir.isValid() && runFfmpeg(args) ? path : QString();
    made.insert(int(s), result);
    return result;
}

QMap<QString, QString> probeTags(const QString &path)
{
    QMap<QString, QString> tags;
    const QString out = runFfprobe(
        {"-show_entries", "format_tags:stream_tags", "-of", "default=nw=1", path});
    for (const QString &line : out.split('\n')) {
        if (!line.startsWith("TAG:"))
            continue;
        const qsizetype eq = line.indexOf('=');
        // eq > 4 skips a line whose key after "TAG:" is empty; format and stream tags share one
        // map, and a later line with the same key replaces the earlier one.
        if (eq > 4)
            tags.insert(line.mid(4, eq - 4).toLower(), line.mid(eq + 1));
    }
    return tags;
}

// A live Matroska file's clusters rewritten with unknown sizes, as browsers' recorders write
// them: the same blocks, each cluster running until the next.
bool withOpenClusters(const QString &from, const QString &to)
{
    const QByteArray b = readFile(from);
    // Reads a variable-length number whose length is one plus the leading zero bits of its first
    // byte, e.g. 0x81 has length 1 and, as a size, value 1. An ID keeps the marker bit, a size
    // drops it.
    const auto vint = [&b](qsizetype at, int &length, bool id) {
        const quint8 first = quint8(b.at(at));
        length = 1;
        while (length <= 8 && !(first & (0x80 >> (length - 1))))
            ++length;
        quint64 v = id ? first : first & (0xFF >> length);
        for (int i = 1; i < length; ++i)
            v = (v << 8) | quint8(b.at(at + i));
        return v;
    };
    // The EBML header, then the segment's header (of unknown size, as a live file's is).
    int idLength = 0, sizeLength = 0;
    vint(0, idLength, true);
    // The EBML header is skipped whole by its size, then the segment's ID and size bytes are
    // copied as they are.
    const quint64 headerSize = vint(idLength, sizeLength, false);
    qsizetype p = idLength + sizeLength + qsizetype(headerSize);
    vint(p, idLength, true);
    vint(p + idLength, sizeLength, false);
    p += idLength + sizeLength;
    QByteArray out = b.left(p);
    // Each element after the segment header is copied with its content; only elements with ID
    // 0x1F43B675 get the fixed 12-byte header in place of their own.
    while (p < b.size()) {
        const quint64 id = vint(p, idLength, true);
        const quint64 size = vint(p + idLength, sizeLength, false);
        const qsizetype content = p + idLength + sizeLength;
        // An element that claims more bytes than remain stops the rewrite with false before
        // anything is written.
        if (content + qsizetype(size) > b.size())
            return false;
        if (id == 0x1F43B675)
            out += QByteArray("\x1F\x43\xB6\x75\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
        else
            out += b.mid(p, idLength + sizeLength);
        out += b.mid(content, qsizetype(size));
        p = content + qsizetype(size);
    }
    return writeAll(to, out);
}

} // namespace kelvara::test
