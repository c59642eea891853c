#include "tests/support/Media.h"

#include <QProcess>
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
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ffmpegPath(), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(120000))
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool makeMedia(const QString &path, double seconds, const QStringList &codecArgs, bool video)
{
    const QString len = QString::number(seconds, 'f', 3);
    QStringList args{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + len};
    if (video)
        args += QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + len};
    args += codecArgs;
    args += QStringList{"-t", len, path};
    return runFfmpeg(args);
}

QString runFfprobe(const QStringList &args)
{
    QProcess p;
    p.start(ffprobePath(), QStringList{"-v", "error"} + args);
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
    return ok ? d : -1;
}

QString probeAudioCodec(const QString &path)
{
    return runFfprobe({"-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of",
                       "default=nw=1:nk=1", path})
        .trimmed();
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
        if (eq > 4)
            tags.insert(line.mid(4, eq - 4).toLower(), line.mid(eq + 1));
    }
    return tags;
}

} // namespace kelvara::test
