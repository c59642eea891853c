/*
 * Checks names given for the file list, reads list files line by line, and turns one media file's
 * analysis into grid rows: one row for the file and, when it has more than one chapter, one more
 * row per chapter. JudgeInputName expands a name and checks, in turn, that it exists, is a regular
 * file, is no temporary conversion output and has an accepted type. BuildFileRows fills the file
 * row's video and audio columns through VideoDescription, AudioCodecText and AudioDescription, and
 * estimates each chapter's size with ChapterSizeEstimate. The text functions map the list and add
 * results to console or window messages.
 */
#include "engine/adding/AddFileSteps.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/batch/OutputPublish.h"
#include "engine/PROCS.h"
#include "foundation/Files.h"
#include "foundation/Math.h"
#include "foundation/Strings.h"
#include "foundation/TextFile.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelvara
{

bool IsAcceptedInputFile(const QString &fName, bool acceptAllMediaFiles)
{
    if (acceptAllMediaFiles)
        return IsSupportedMediaFile(fName);
    // Without the all-media switch, only the default extensions are accepted, compared in upper
    // case.
    return IsDefaultInputExt(GetFileExtension(fName, true).toUpper());
}

QString JoinPath(const QString &dir, const QString &name)
{
    // With no folder, the name comes back as it is, so a list line without a folder stays
    // relative.
    if (dir.isEmpty())
        return name;
    return IncludeTrailingPathDelimiter(dir) + name;
}

QString ExpandFileName(const QString &fName)
{
    // An empty name stays empty instead of becoming the current folder; JudgeInputName then
    // reports it as missing.
    if (fName.isEmpty())
        return QString();
    // cleanPath drops "." and ".." parts: "a/../b.mp4" run from /home/u gives "/home/u/b.mp4".
    return QDir::cleanPath(QDir::current().absoluteFilePath(fName));
}

TListRead ReadListFile(const QString &lstFile,
                       const std::function<bool(const QString &line)> &onLine)
{
    QFile file;
    int error = 0;
    if (!platform::OpenRegularFileForRead(file, lstFile, &error)) {
        if (error == platform::NotRegularError())
            return TListRead::NotRegular;
        // When the file could not be opened for another reason, an entry that exists counts as
        // unreadable and anything else as missing.
        return platform::EntryExists(lstFile) ? TListRead::Unreadable : TListRead::Missing;
    }
    // The size is checked before any line is read; the reader's own limit also catches a file that
    // grows while it is read.
    if (file.size() > MaxListFileBytes)
        return TListRead::TooBig;
    TTextLineReader reader(file, MaxListFileBytes);
    QString line;
    while (reader.ReadLine(line))
        if (!onLine(line))
            return TListRead::Read;
    // A line or file over the limit is reported as too big, even when the reader also failed.
    return reader.TooLong()  ? TListRead::TooBig
           : reader.Failed() ? TListRead::Unreadable
                             : TListRead::Read;
}

QString ListReadText(TListRead why, const QString &lstFile, bool console)
{
    const TMainModuleStrings &m = AppStrings.Main;
    const TConsoleModuleStrings &c = AppStrings.Console;
    switch (why) {
    case TListRead::Read:
        return QString();
    case TListRead::NotRegular:
        return console ? ConsoleText(c.NotRegularFile, {lstFile})
                       : FormatLangStr(m.NotARegularFile, lstFile);
    case TListRead::TooBig:
        return console ? ConsoleText(c.ListTooBig, {lstFile})
                       : FormatLangStr(m.ListFileTooBig, lstFile);
    case TListRead::Missing:
    // Missing and unreadable lists share the cannot-read text below.
    case TListRead::Unreadable:
        break;
    }
    return console ? ConsoleText(c.CannotReadList, {lstFile})
                   : FormatLangStr(m.CannotReadFile, lstFile);
}

QString ListLineToPath(const QString &line, const QString &listDir)
{
    // With no slash, lastIndexOf gives -1, so the folder part is empty and the whole line is the
    // name; for "clips/a.mp4" the folder part is "clips/" and the name "a.mp4".
    const int slash = line.lastIndexOf(PathDelim);
    const QString dir = ExcludeTrailingDotAndDelimiter(line.left(slash + 1));
    const QString path = JoinPath(dir, line.mid(slash + 1));
    // Absolute lines, and lines from a list with no folder of its own, stay as they are.
    if (listDir.isEmpty() || path.startsWith(u'/'))
        return path;
    // A list made by find or ls in the folder it is used from names files from there; one kept
    // with its files names them from beside itself, which is where to look when nothing is here.
    const QString here = ExpandFileName(path);
    const QString beside = ExpandFileName(JoinPath(listDir, path));
    // Example: a list in /m/lists with the line "a.mp4", used from /home, gives /home/a.mp4 unless
    // only /m/lists/a.mp4 exists.
    if (here == beside || QFileInfo::exists(here) || !QFileInfo::exists(beside))
        return here;
    return beside;
}

QString AddResultText(TAddResult why, const QString &name)
{
    const TConsoleModuleStrings &s = AppStrings.Console;
    const QString *text = nullptr;
    switch (why) {
    case TAddResult::Missing:
        text = &s.NoSuchFile;
        break;
    case TAddResult::Folder:
        text = &s.IsFolder;
        break;
    case TAddResult::NotRegular:
        text = &s.NotRegularFile;
        break;
    case TAddResult::TypeNotAccepted:
        text = &s.TypeNotAccepted;
        break;
    case TAddResult::NoMediaType:
        text = &s.NoMediaFile;
        break;
    case TAddResult::TemporaryOutput:
        text = &s.TemporaryOutput;
        break;
    case TAddResult::Added:
    case TAddResult::Duplicate:
    case TAddResult::Closing:
        // Results that need no message give an empty text; every other case sets text before it is
        // used below.
        return QString();
    }
    // A refused type names where the key that accepts it goes.
    return ConsoleText(*text, {name, AppParams.IniName});
}

QString VideoDescription(const TVideoStreamInfo &video)
{
    QString s = video.Codec;
    // Only a positive bit rate is appended; zero and negative values are left out.
    const QString bitrate = IntToStrSep(std::max(video.Bitrate, 0), u' ');
    if (bitrate != QLatin1String("0"))
        s += QStringLiteral(", ") + bitrate + QStringLiteral(" kbit/s");
    if (video.Width != 0 && video.Height != 0)
        s += QStringLiteral(", ") + IntToStrSep(video.Width, u' ') + QStringLiteral(" x ") +
             IntToStrSep(video.Height, u' ');
    return s;
}

QString AudioCodecText(const TAudioStreamInfo &audio)
{
    QString c = ReplaceFirst(audio.Codec, QStringLiteral("(Windows Media Audio)"), QString(), false)
                    .trimmed();
    // MPEG Audio Version 1 with the profile "Layer 3", or any codec name containing "(MP3)", is
    // shown simply as MP3.
    if ((c.contains(QLatin1String("MPEG Audio - Version 1")) &&
         audio.Profile == QLatin1String("Layer 3")) ||
        c.contains(QLatin1String("(MP3)")))
        c = QStringLiteral("MP3");
    return c;
}

QString AudioDescription(const TAudioStreamInfo &audio, const QString &codecText)
{
    QString s = codecText;
    const QString bitrate = IntToStrSep(audio.Bitrate, u' ');
    if (bitrate != QLatin1String("0")) {
        s += QStringLiteral(", ") + bitrate + QStringLiteral(" kbit/s");
        if (!audio.BitrateMode.isEmpty())
            s += QLatin1Char(' ') + audio.BitrateMode;
    }
    if (audio.Channels != 0)
        s += QStringLiteral(", ") + AppStrings.FileInfo.lblChannels + QLatin1Char(' ') +
             QString::number(audio.Channels);
    // When the codec text is empty, the first part would start with ", ", which is removed here.
    if (s.startsWith(QLatin1String(", ")))
        s.remove(0, 2);
    if (s.endsWith(QLatin1String(", ")))
        s.chop(2);
    return s;
}

std::int64_t ChapterSizeEstimate(std::int64_t fileSize, double fileDurationMs,
                                 std::int32_t chapterDurationMs)
{
    // Returns 0 when either length is unknown, when the chapter lasts as long as the file or
    // longer, or when there is no size.
    if (!(fileDurationMs > 0) || chapterDurationMs <= 0 || chapterDurationMs >= fileDurationMs ||
        fileSize <= 0)
        return 0;
    // Example: 100000000 bytes, a file of 600000 ms and a chapter of 60000 ms give 10 percent,
    // that is 10000000 bytes.
    const double percent = double(chapterDurationMs) * 100.0 / fileDurationMs;
    return RoundHalfEven(double(fileSize) * percent / 100.0);
}

QVector<TFileRow> BuildFileRows(const QString &path, bool checked, std::int64_t fileSize,
                                bool analysed, const TVideoFileInfo &info, const TTagRec &tags,
                                int fileIcon, int chapterIcon)
{
    QVector<TFileRow> rows;
    const QFileInfo fi(path);
    TFileRow row;
    row.FileType = 0;
    row.Active = checked;
    row.FullFileName = path;
    row.FileName = fi.fileName();
    row.Directory = fi.path();
    row.Size = fileSize;
    row.Status = AppStrings.Main.Ready;
    row.Icon = fileIcon;

    if (analysed) {
        row.DurationMs = RoundHalfEven(info.Duration);
        row.TagTitle = tags.Title;
        row.TagArtist = tags.Artist;
        row.TagAlbum = tags.Album;
        row.TagYear = tags.Year;
        row.TagGenre = tags.Genre;
        row.TagTrackNo = tags.TrackNo;
        // The track count is appended only together with a track number, e.g. "3 / 12".
        if (!tags.TrackNo.isEmpty() && !tags.TrackCount.isEmpty())
            row.TagTrackNo += QStringLiteral(" / ") + tags.TrackCount;
        if (info.NumberOfVideoStreams > 0 && !info.VideoStreams.empty())
            row.Video = VideoDescription(info.VideoStreams[0]);
        if (info.NumberOfAudioStreams > 0 && !info.AudioStreams.empty()) {
            const TAudioStreamInfo &audio = info.AudioStreams[0];
            const QString c = AudioCodecText(audio);
            row.AudioCodecID = audio.CodecID;
            row.AudioProfile = audio.Profile;
            if (!c.isEmpty())
                row.AudioCodec = c;
            row.Audio = AudioDescription(audio, c);
            row.AudioBitrate = audio.Bitrate;
            row.AudioChannels = audio.Channels;
            row.AudioSampling = audio.SamplingRate;
            row.AudioStreamSize = audio.StreamSize;
        }
    }

    // The loop bound never goes past the array, whatever ChapterCount says.
    const int chapterCount = std::min<int>(info.ChapterCount, int(info.Chapters.size()));
    // A file with several chapters gets the menu mark and is unchecked, while each of its chapter
    // rows is checked.
    if (info.ChapterCount > 1) {
        row.Menu = 1;
        row.Active = false;
        row.ChapterCount = info.ChapterCount;
    }
    rows.append(row);
    // A file with zero chapters or one chapter gets only its own row.
    if (info.ChapterCount <= 1)
        return rows;

    for (int i = 0; i < chapterCount && i < MaxChapters; ++i) {
        const TMediaChapter &ch = info.Chapters[std::size_t(i)];
        // The first chapter that does not exist ends the list.
        if (!ch.Exists)
            break;
        TFileRow c;
        c.FileType = 1;
        c.Active = true;
        c.FileName = row.FileName;
        c.FullFileName = path;
        c.Directory = row.Directory;
        c.ChapterTitle = ch.Title;
        // Chapter numbers start at 1.
        c.ChapterNo = i + 1;
        c.DurationMs = ch.DurationMs;
        c.ChapterStart = ch.StartTimeMs;
        c.ChapterEnd = ch.EndTimeMs;
        c.Icon = chapterIcon;
        c.Status = AppStrings.Main.Ready;
        c.Size = ChapterSizeEstimate(fileSize, info.Duration, ch.DurationMs);
        rows.append(c);
    }
    return rows;
}
TAddResult JudgeInputName(const QString &fName, QString &path)
{
    // path is set before any check, so the caller has the expanded name even for a refused input.
    path = ExpandFileName(fName);
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return TAddResult::Missing;
    if (fi.isDir())
        return TAddResult::Folder;
    if (!fi.isFile())
        return TAddResult::NotRegular;
    // A part of a conversion still going, or left by one that was killed, is no input; named
    // by the user, no sweep removes it either.
    if (IsTemporaryOutputName(fi.fileName())) {
        NoteRefusedInput(path);
        return TAddResult::TemporaryOutput;
    }
    // A refused type is told apart: a supported media file outside the default extensions is not
    // accepted, anything else is no media file at all.
    if (!IsAcceptedInputFile(fName, AppParams.AcceptAllMediaFiles))
        return IsSupportedMediaFile(fName) ? TAddResult::TypeNotAccepted : TAddResult::NoMediaType;
    return TAddResult::Added;
}

bool IsAnalysed(TFileAnalysis analysis)
{
    // faNone means no analysis, so the row gets no media columns.
    return analysis == faQuick || analysis == faFull;
}

// The media library left the length or the first video stream's rates open.
bool NeedsEncoderReport(const TVideoFileInfo &info)
{
    // A bit rate of 0 or less, or an FPS that is not positive, leaves the first video stream's
    // rates open.
    const bool videoGaps =
        info.NumberOfVideoStreams > 0 && !info.VideoStreams.empty() &&
        (info.VideoStreams[0].Bitrate <= 0 || !(info.VideoStreams[0].FPS > 0));
    // A length of exactly 0 counts as unknown.
    return info.Duration == 0 || videoGaps;
}

} // namespace kelvara
