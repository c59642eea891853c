// Checksums of a 300 MiB file in the page cache (the file-information report's limit), in
// MiB/s, beside sha1sum and zlib's crc32 over the same bytes in memory; and the time to build
// the tools report on this machine's tools, split into the version runs, the media library's
// answer and the hashing.
#include "engine/analysis/Analysis.h"
#include "engine/analysis/MediaInfoLib.h"
#include "engine/tools/ToolPaths.h"
#include "engine/analysis/ToolsReport.h"
#include "engine/Types.h"
#include "foundation/HashCRC32.h"
#include "foundation/HashSHA1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <zlib.h>

using namespace kelvara;

namespace
{

constexpr qint64 FileSize = 300LL * 1024 * 1024;

double Ms(QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}
double MiBs(double ms)
{
    return (FileSize / 1048576.0) / (ms / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/big.bin";
    QByteArray data(FileSize, '\0');
    for (qint64 i = 0; i < FileSize; ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    // Read once so every run below finds the file in the page cache.
    GetFileCrc32(path);

    QElapsedTimer t;
    t.start();
    const auto crc = GetFileCrc32(path);
    const double crcMs = Ms(t);
    t.start();
    const uLong memCrc = crc32(0L, reinterpret_cast<const Bytef *>(data.constData()),
                               static_cast<uInt>(data.size()));
    const double memCrcMs = Ms(t);
    THashResultRec sha;
    t.start();
    FileSha1(path, sha);
    const double shaMs = Ms(t);
    QProcess p;
    t.start();
    p.start("sha1sum", {path});
    p.waitForFinished(-1);
    const double sumMs = Ms(t);
    std::printf(
        "CRC-32  %8.1f ms %8.1f MiB/s   in-memory crc32 %8.1f ms  ratio %.2f (target < 1.2)%s\n",
        crcMs, MiBs(crcMs), memCrcMs, crcMs / memCrcMs, crc && *crc == memCrc ? "" : "  MISMATCH");
    std::printf(
        "SHA-1   %8.1f ms %8.1f MiB/s   sha1sum         %8.1f ms  ratio %.2f (target < 1.25)%s\n",
        shaMs, MiBs(shaMs), sumMs, shaMs / sumMs,
        QString::fromLatin1(p.readAllStandardOutput()).startsWith(sha.StrValueLower)
            ? ""
            : "  MISMATCH");

    InitAppParams(AppParams);
    GetFFmpegExe(AppParams);
    double runsMs = 0;
    const TToolRunner timed = [&](const QString &exe, const QStringList &args) {
        QElapsedTimer r;
        r.start();
        TToolOutput out = RunToolDefault(exe, args);
        runsMs += Ms(r);
        return out;
    };
    GetMediaInfoDll(AppParams);
    t.start();
    MediaInfoLibraryVersion(AppParams.MediaInfoDll);
    const double libMs = Ms(t); // the first call loads the library
    t.start();
    const QString report = ToolsInfoText(18, timed);
    const double reportMs = Ms(t);
    std::printf("Tools report %.1f ms: version runs %.1f ms, library load and answer %.1f ms, "
                "hashing and the rest %.1f ms\n",
                reportMs, runsMs, libMs, reportMs - runsMs);
    std::printf("%s\n", qPrintable(QString(report).replace("\r\n", "\n")));
    return 0;
}
