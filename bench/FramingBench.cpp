// What a framing verdict costs: bytes read (counted by the system, /proc/self/io) and their share
// of the file, time and the process's peak memory for large files of each container, as the
// encoder writes them (to a file, and to a pipe where that changes the framing: AVI, FLV, live
// Matroska and WebM, and live clusters of unknown size as browsers' recorders write them), and
// crafted ones of a million tiny units, of huge track and tag lists, of large movie boxes and of
// Void elements. The files are made in a temporary folder under /tmp and removed one by one;
// KELVARA_BENCH_FRAMING_MB sets the size of the large ones (1024).
#include "engine/framing/Framing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <functional>

using namespace kelvara;

namespace
{

qint64 procValue(const char *file, const QByteArray &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak of the resident memory starts again from what is resident now.
void resetPeakMemory()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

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

// An EBML element with a size of 8 bytes.
QByteArray ebml(const QByteArray &id, const QByteArray &content)
{
    QByteArray size(8, '\0');
    qToBigEndian(quint64(content.size()) | (quint64(1) << 56), size.data());
    return id + size + content;
}

bool ffmpeg(const QStringList &args, const QString &pipeTo = {})
{
    QProcess p;
    if (!pipeTo.isEmpty())
        p.setStandardOutputFile(pipeTo);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStandardPaths::findExecutable("ffmpeg"),
            QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes head, then unit repeated until the file holds about bytes, then tail.
bool writeRepeated(const QString &path, const QByteArray &head, const QByteArray &unit,
                   qint64 bytes, const QByteArray &tail = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(head);
    if (unit.isEmpty())
        return f.write(tail) == tail.size();
    const QByteArray block = unit.repeated(qMax<qsizetype>(1, (1 << 20) / unit.size()));
    qint64 written = head.size();
    while (written + block.size() <= bytes) {
        if (f.write(block) != block.size())
            return false;
        written += block.size();
    }
    return f.write(tail) == tail.size();
}

// Writes pieces at their places in a file of size bytes, zeros between them, left sparse.
bool writeSparse(const QString &path, qint64 size, const QList<QPair<qint64, QByteArray>> &pieces)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(size))
        return false;
    for (const auto &[at, bytes] : pieces)
        if (!f.seek(at) || f.write(bytes) != bytes.size())
            return false;
    return true;
}

// A live Matroska file's clusters rewritten with unknown sizes, the rest as it is.
bool openClusters(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray b = in.readAll();
    const auto vint = [&b](qsizetype at, int &length, bool id) {
        const quint8 first = at < b.size() ? quint8(b.at(at)) : 0;
        length = 1;
        while (length <= 8 && !(first & (0x80 >> (length - 1))))
            ++length;
        quint64 v = id ? first : first & (0xFF >> length);
        for (int i = 1; i < length && at + i < b.size(); ++i)
            v = (v << 8) | quint8(b.at(at + i));
        return v;
    };
    int idLength = 0, sizeLength = 0;
    vint(0, idLength, true);
    qsizetype p = idLength + 0;
    const quint64 headerSize = vint(p, sizeLength, false);
    p += sizeLength + qsizetype(headerSize);
    vint(p, idLength, true);
    vint(p + idLength, sizeLength, false);
    p += idLength + sizeLength;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(b.left(p));
    while (p < b.size()) {
        const quint64 id = vint(p, idLength, true);
        const quint64 size = vint(p + idLength, sizeLength, false);
        const qsizetype content = p + idLength + sizeLength;
        if (content + qsizetype(size) > b.size())
            return false;
        out.write(id == 0x1F43B675
                      ? QByteArray("\x1F\x43\xB6\x75\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12)
                      : b.mid(p, idLength + sizeLength));
        out.write(b.mid(content, qsizetype(size)));
        p = content + qsizetype(size);
    }
    return true;
}

const char *verdictName(const TFraming &f)
{
    if (f.OverBudget)
        return "unknown (budget)";
    switch (f.Verdict) {
    case TFramingVerdict::Whole:
        return "whole";
    case TFramingVerdict::Cut:
        return "cut";
    default:
        return "unknown";
    }
}

void measure(const char *name, const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    resetPeakMemory();
    const qint64 rssBefore = procValue("/proc/self/status", "VmRSS:");
    const qint64 readBefore = procValue("/proc/self/io", "rchar:");
    QElapsedTimer t;
    t.start();
    const TFraming f = ReadFraming(path);
    const qint64 ms = t.elapsed();
    const qint64 read = procValue("/proc/self/io", "rchar:") - readBefore;
    // The peak is the whole process's (what it held before counts): the rise is a lower bound,
    // the peak an upper one.
    const qint64 peak = procValue("/proc/self/status", "VmHWM:");
    std::printf("%-34s %8.1f MB  read %10.3f MB (%6.3f %%)  %6lld ms  peak %6.1f MB (+%6.1f)  %s\n",
                name, size / 1048576.0, read / 1048576.0, size ? 100.0 * read / size : 0.0,
                static_cast<long long>(ms), peak / 1024.0, (peak - rssBefore) / 1024.0,
                verdictName(f));
    std::fflush(stdout);
    QFile::remove(path);
}

} // namespace

int main()
{
    QTemporaryDir dir(QDir::tempPath() + "/kelvara-framing-XXXXXX");
    if (!dir.isValid() || QStandardPaths::findExecutable("ffmpeg").isEmpty()) {
        std::fprintf(stderr, "FramingBench: no temporary folder or no ffmpeg\n");
        return 1;
    }
    // KELVARA_BENCH_FRAMING_CRAFTED_ONLY=1 leaves the real files out.
    const bool craftedOnly = qEnvironmentVariableIntValue("KELVARA_BENCH_FRAMING_CRAFTED_ONLY") == 1;
    const qint64 mb = qEnvironmentVariableIsSet("KELVARA_BENCH_FRAMING_MB")
                          ? qEnvironmentVariableIntValue("KELVARA_BENCH_FRAMING_MB")
                          : 1024;
    const qint64 bytes = mb << 20;
    // Eight channels of 48 kHz PCM: about 0.75 MB a second, so a large file is made fast.
    const auto pcmSeconds = [&](double bytesPerSecond) {
        return QString::number(qint64(double(bytes) / bytesPerSecond));
    };
    const QStringList wide{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=7.1", "-t",
                           pcmSeconds(768000), "-c:a", "pcm_s16le"};
    const QStringList stereo{"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t",
                             pcmSeconds(176400), "-c:a", "pcm_s16le"};

    std::printf("== real files, as the encoder writes them\n");
    const struct {
        const char *name;
        QString file;
        QStringList args;
        bool piped;
    } real[] = {
        {"mov (mp4 rule)", "real.mov", wide, false},
        {"matroska", "real.mkv", wide, false},
        {"matroska to a pipe (live)", "live.mkv", wide + QStringList{"-f", "matroska"}, true},
        {"wav", "real.wav", wide, false},
        {"avi", "real.avi", wide, false},
        {"avi to a pipe", "piped.avi", wide + QStringList{"-f", "avi"}, true},
        {"flv", "real.flv", stereo, false},
        {"flv to a pipe", "piped.flv", stereo + QStringList{"-f", "flv"}, true},
        {"webm live (sized clusters)", "live.webm",
         QStringList{"-f", "lavfi", "-i", "anoisesrc=r=48000", "-ac", "2", "-t", pcmSeconds(64000),
                     "-c:a", "libopus", "-b:a", "510k", "-f", "webm", "-live", "1"},
         true},
    };
    for (const auto &r : real) {
        if (craftedOnly)
            break;
        const QString path = dir.filePath(r.file);
        const bool made =
            r.piped ? ffmpeg(r.args + QStringList{"pipe:1"}, path) : ffmpeg(r.args + QStringList{path});
        if (!made) {
            std::printf("%-34s could not be made\n", r.name);
            continue;
        }
        // A browser's recorder writes its clusters with unknown sizes: the same file so.
        if (r.file == "live.mkv") {
            const QString open = dir.filePath("open.mkv");
            if (openClusters(path, open))
                measure("matroska live, clusters of unknown size", open);
        }
        measure(r.name, path);
    }

    std::printf("== crafted files\n");
    const QString small = dir.filePath("small.mov");
    ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "1", "-c:a", "pcm_s16le", small});
    QByteArray smallMov;
    {
        QFile f(small);
        if (f.open(QIODevice::ReadOnly))
            smallMov = f.readAll();
    }
    const QByteArray wavHead = "RIFF" + le32(0xFFFFFFF0u) + "WAVE" + "fmt " + le32(16) +
                               QByteArray::fromHex("01000100401f0000803e000002001000");
    const QByteArray aviHead = "RIFF" + le32(0xFFFFFFF0u) + "AVI ";
    const QByteArray ebmlHead = QByteArray("\x1A\x45\xDF\xA3\x80", 5);
    const QByteArray liveSegment = QByteArray("\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
    const QByteArray flacHead = "fLaC" + QByteArray::fromHex("00000022") + QByteArray(34, '\x10');
    // Many tracks, each with a DURATION tag: a comparison of every track with every tag costed
    // minutes.
    const auto tracksAndTags = [&](int count) {
        QByteArray tracks, tags;
        for (int i = 1; i <= count; ++i) {
            const QByteArray uid = QByteArray("\x73\xC5\x84", 3) + be32(quint32(i));
            tracks += QByteArray("\xAE", 1) + char(0x80 | uid.size()) + uid;
            const QByteArray target = QByteArray("\x63\xC5\x84", 3) + be32(quint32(i));
            const QByteArray simple = QByteArray("\x45\xA3\x88", 3) + "DURATION" +
                                      QByteArray("\x44\x87\x92", 3) + "00:00:01.000000000\0";
            const QByteArray body = QByteArray("\x63\xC0", 2) + char(0x80 | target.size()) +
                                    target + QByteArray("\x67\xC8", 2) +
                                    char(0x80 | simple.size()) + simple;
            tags += QByteArray("\x73\x73", 2) + char(0x80 | body.size()) + body;
        }
        return ebmlHead + ebml("\x18\x53\x80\x67", ebml("\x16\x54\xAE\x6B", tracks) +
                                                       ebml("\x12\x54\xC3\x67", tags));
    };
    const struct {
        const char *name;
        std::function<bool(const QString &)> make;
    } crafted[] = {
        {"mp4 of 8-byte boxes",
         [&](const QString &p) { return writeRepeated(p, smallMov, be32(8) + "free", bytes); }},
        {"matroska of Void elements",
         [&](const QString &p) {
             return writeRepeated(p, ebmlHead + liveSegment, QByteArray("\xEC\x80", 2), bytes);
         }},
        {"wav of JUNK chunks",
         [&](const QString &p) {
             return writeRepeated(p, wavHead, QByteArray("JUNK\0\0\0\0", 8), bytes);
         }},
        {"avi of JUNK chunks",
         [&](const QString &p) {
             return writeRepeated(p, aviHead, QByteArray("JUNK\0\0\0\0", 8), bytes);
         }},
        {"flac of padding blocks",
         [&](const QString &p) {
             return writeRepeated(p, flacHead, QByteArray::fromHex("01000000"), bytes);
         }},
        {"matroska, 20,000 tracks and tags",
         [&](const QString &p) { return writeRepeated(p, tracksAndTags(20000), QByteArray(), 0); }},
        {"matroska, 250,000 tracks and tags",
         [&](const QString &p) {
             return writeRepeated(p, tracksAndTags(250000), QByteArray(), 0);
         }},
        {"mp4, a movie box of sixteen 16 MB tracks",
         [&](const QString &p) {
             const qint64 mb = 1 << 20;
             QList<QPair<qint64, QByteArray>> pieces{
                 {0, be32(16) + "ftypisom" + be32(0)},
                 {16, be32(quint32(8 + 16 * 16 * mb)) + "moov"}};
             for (int i = 0; i < 16; ++i)
                 pieces.append({24 + i * 16 * mb, be32(quint32(16 * mb)) + "trak"});
             return writeSparse(p, 24 + 16 * 16 * mb, pieces);
         }},
        {"mp4, 16 MB movie boxes",
         [&](const QString &p) {
             const qint64 mb = 1 << 20, boxes = qMax<qint64>(1, bytes / (16 * mb));
             QList<QPair<qint64, QByteArray>> pieces{{0, be32(16) + "ftypisom" + be32(0)}};
             for (qint64 i = 0; i < boxes; ++i)
                 pieces.append({16 + i * 16 * mb, be32(quint32(16 * mb)) + "moov"});
             return writeSparse(p, 16 + boxes * 16 * mb, pieces);
         }},
        {"matroska, 16 Info of Void elements",
         [&](const QString &p) {
             // Sixteen segment infos just under 16 MB, each of minimal Void elements.
             QByteArray info =
                 ebml("\x15\x49\xA9\x66", QByteArray("\xEC\x80", 2).repeated((16 << 20) / 2 - 16));
             return writeRepeated(p, ebmlHead, QByteArray(), 0,
                                  ebml("\x18\x53\x80\x67", info.repeated(16)));
         }},
        {"matroska, 256 MB of track lists",
         [&](const QString &p) {
             // Sixteen track lists just under 16 MB, each of minimal entries.
             QByteArray list = ebml("\x16\x54\xAE\x6B", QByteArray("\xAE\x80", 2).repeated((16 << 20) / 2 - 16));
             return writeRepeated(p, ebmlHead, QByteArray(), 0,
                                  ebml("\x18\x53\x80\x67", list.repeated(16)));
         }},
    };
    for (const auto &c : crafted) {
        const QString path = dir.filePath("crafted");
        if (!c.make(path)) {
            std::printf("%-34s could not be made\n", c.name);
            continue;
        }
        measure(c.name, path);
    }
    return 0;
}
