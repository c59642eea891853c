/*
 * Builds the plain-text tools report. FFmpeg, FFplay, FFprobe and the MediaInfo library each get a
 * title, a block of file facts with optional version lines, and a separator. Then come the shared
 * libraries in the encoder's folder. Executables report their version through a TToolRunner call
 * with -version, whose first output line is parsed. The library reports through its own version
 * answer, and its file version is taken from the ".so." suffix of its resolved name. All lines are
 * joined with CR LF and labels are padded to a shared width.
 */
#include "engine/analysis/ToolsReport.h"

#include "engine/analysis/MediaInfoLib.h"
#include "engine/tools/ToolPaths.h"
#include "engine/Types.h"
#include "foundation/BinaryElf.h"
#include "foundation/BinaryPe.h"
#include "foundation/FileSearch.h"
#include "foundation/HashCRC32.h"
#include "foundation/HashSHA1.h"
#include "foundation/Strings.h"

#include <QCollator>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace kelvara
{

namespace
{

const QString CrLf = QStringLiteral("\r\n");

// Starts with a line break, so it can follow a block's last line directly.
QString Separator()
{
    return CrLf + QString(83, QLatin1Char('-'));
}

QString Line(const QString &Label, int Width, const QString &Value)
{
    return PadLeft(Label, Width, QLatin1Char(' ')) + QLatin1Char(' ') + Value;
}

// The libraries of the encoder's folder, mask by mask, each mask's files in name order
// without regard to case. Links are skipped, so a library and its versioned names give one
// block.
QStringList EncoderLibraries(const QString &Folder)
{
    QStringList all;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Without numeric mode, digits compare one character at a time, so "10" sorts before "9".
    collator.setNumericMode(false);
    for (const char *mask : {"libav*.so*", "libsw*.so*", "libpostproc*.so*"}) {
        QStringList found;
        SearchFiles(QLatin1String(mask), Folder, found, 0, false, false);
        // Only file names are compared, so the folder part of each path has no effect on the
        // order.
        std::sort(found.begin(), found.end(), [&](const QString &a, const QString &b) {
            return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
        });
        all += found;
    }
    return all;
}

} // namespace

std::optional<TToolVersion> ToolVersionFromOutput(const TToolOutput &Output)
{
    // A failed run or no output gives no version, and the file block then carries no version
    // lines.
    if (Output.ExitCode != 0 || Output.Lines.isEmpty())
        return std::nullopt;
    const QString first = Output.Lines.first().trimmed();
    const QString key = QStringLiteral(" version ");
    const qsizetype at = first.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const QString rest = first.mid(at + key.size());
    TToolVersion v;
    // For a first line "name version A.B extra", the text after the first " version " up to the
    // next space gives "A.B", used as both product and file version.
    v.ProductVersion = rest.section(QLatin1Char(' '), 0, 0);
    v.FileVersion = v.ProductVersion;
    v.FileDescription = first;
    return v;
}

std::optional<TToolVersion> MediaInfoVersionFromAnswer(const QString &Answer)
{
    const QString text = Answer.trimmed();
    // An empty answer, which MediaInfoLibraryVersion gives when the library cannot load or is
    // another file, means no version.
    if (text.isEmpty())
        return std::nullopt;
    TToolVersion v;
    // The last " - v" is used, so "Lib - vA.B" gives "A.B"; without it, only the description is
    // set.
    const qsizetype at = text.lastIndexOf(QStringLiteral(" - v"));
    if (at >= 0)
        v.ProductVersion = text.mid(at + 4);
    v.FileDescription = text;
    return v;
}

QString SharedLibraryFileVersion(const QString &FileName)
{
    // Links are resolved first, so "libx.so" pointing at "libx.so.A.B" gives "A.B"; a path that
    // cannot be resolved keeps its own name, and a name without ".so." gives empty text.
    const QString real = QFileInfo(FileName).canonicalFilePath();
    const QString name = QFileInfo(real.isEmpty() ? FileName : real).fileName();
    const qsizetype at = name.indexOf(QStringLiteral(".so."));
    return at < 0 ? QString() : name.mid(at + 4);
}

QString ToolFileInfoText(const QString &FileName, int Width, const TVersionSource &Versions)
{
    const QFileInfo info(FileName);
    // A missing path gives empty text, leaving that tool's block as just its title and separator.
    if (FileName.isEmpty() || !info.isFile())
        return QString();
    QStringList lines;
    lines << Line(QStringLiteral("File name:"), Width, FileName);
    const qint64 size = info.size();
    lines << Line(QStringLiteral("File size:"), Width,
                  Int64ToStrSep(size, QLatin1Char(' ')) + QStringLiteral(" bytes (") +
                      FileSizeToStr(size, QStringLiteral(" bytes")) + QLatin1Char(')'));
    // A file that cannot be read keeps the lines that need no reading.
    if (const auto crc = GetFileCrc32(FileName))
        lines << Line(QStringLiteral("File CRC32:"), Width,
                      QLatin1Char('$') +
                          QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')).toUpper());
    // SHA-1 is shown in lower case, while CRC32 is shown in upper-case hex with a "$" prefix.
    THashResultRec sha;
    if (FileSha1(FileName, sha))
        lines << Line(QStringLiteral("File SHA-1:"), Width, sha.StrValueLower);

    // ELF first; a Windows build placed in the tools folder is still described.
    TElfFile elf;
    elf.FileName = FileName;
    if (elf.ReadFileInfo() && elf.IsValidElfFile) {
        lines << Line(QStringLiteral("Binary type:"), Width,
                      QString::number(elf.Bits) + QStringLiteral("-bit ") + elf.InfoStr);
    } else {
        TPeFile pe;
        pe.FileName = FileName;
        if (pe.ReadFileInfo() && pe.IsValidPeFile)
            lines << Line(QStringLiteral("Binary type:"), Width,
                          QString::number(pe.Bits) + QStringLiteral("-bit ") + pe.InfoStr);
    }
    // An empty source, as for the folder's libraries, adds no version lines; each line is also
    // left out when its text is empty.
    if (Versions) {
        if (const auto v = Versions(FileName)) {
            if (!v->ProductVersion.isEmpty())
                lines << Line(QStringLiteral("Product version:"), Width, v->ProductVersion);
            if (!v->FileVersion.isEmpty())
                lines << Line(QStringLiteral("File version:"), Width, v->FileVersion);
            if (!v->FileDescription.isEmpty())
                lines << Line(QStringLiteral("File description:"), Width, v->FileDescription);
        }
    }
    return lines.join(CrLf);
}

QString ToolsInfoText(int Width, const TToolRunner &run)
{
    GetFFmpegExe(AppParams);
    GetFFplayExe(AppParams);
    GetFFprobeExe(AppParams);
    GetMediaInfoDll(AppParams);

    // An empty runner falls back to RunToolDefault.
    const TToolRunner runner = run ? run : TToolRunner(RunToolDefault);
    // Captures runner by reference; it is called only within this function, while runner still
    // lives.
    const TVersionSource toolVersion = [&](const QString &exe) {
        return ToolVersionFromOutput(runner(exe, {QStringLiteral("-version")}));
    };
    const TVersionSource libraryVersion = [](const QString &lib) {
        auto v = MediaInfoVersionFromAnswer(MediaInfoLibraryVersion(lib));
        // The library's product version comes from its answer and its file version from its file
        // name.
        if (v)
            v->FileVersion = SharedLibraryFileVersion(lib);
        return v;
    };
    const struct {
        const char *Title;
        QString Path;
        // A reference to one of the two sources above, valid only while this function runs.
        const TVersionSource &Versions;
    } tools[] = {
        {"FFmpeg", AppParams.ffmpeg, toolVersion},
        {"FFplay", AppParams.ffplay, toolVersion},
        {"FFprobe", AppParams.ffprobe, toolVersion},
        {"MediaInfo", AppParams.MediaInfoDll, libraryVersion},
    };
    QString text;
    bool first = true;
    for (const auto &tool : tools) {
        // Puts a line break between blocks but none before the first.
        if (!first)
            text += CrLf;
        first = false;
        text += QLatin1String(tool.Title) + CrLf +
                ToolFileInfoText(tool.Path, Width, tool.Versions) + Separator();
    }
    // An empty encoder path has no folder: the current folder's libraries must never appear.
    const QString folder =
        AppParams.ffmpeg.isEmpty() ? QString() : QFileInfo(AppParams.ffmpeg).absolutePath();
    // The folder must also exist on disk before its libraries are listed.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        text += CrLf + QStringLiteral("FFMPEG LIBRARIES") + CrLf;
        for (const QString &lib : EncoderLibraries(folder))
            text += CrLf + ToolFileInfoText(lib, Width) + Separator();
    }
    return text;
}

} // namespace kelvara
