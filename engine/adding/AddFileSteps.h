#pragma once
// The plain steps of adding files to the file grid, which run no worker and wait for nothing:
// judging a name given for the grid, reading a file list (.lst), and building a file's row and
// its chapter rows from what its analysis found. The loops that run them are in AddFiles.h.
#include "engine/FileRows.h"
#include "engine/Types.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace kelvara
{

// What became of a name given for the grid.
enum class TAddResult {
    Added,
    Duplicate,       // already a row: it is converted once
    Missing,         // nothing of that name
    Folder,          // a folder, where a file was meant
    NotRegular,      // a FIFO, device or socket
    TypeNotAccepted, // a media type the settings leave out (AcceptAllMediaFiles)
    NoMediaType,     // a type no setting accepts
    TemporaryOutput, // a hidden file a conversion writes before it publishes its output
    Closing,         // the window began to close, or a stopping signal came
};

// Why name did not become a row, for standard error; empty when that needs no word (it was
// added, it is a row already, the window is closing).
QString AddResultText(TAddResult why, const QString &name);

// With acceptAllMediaFiles any of the media extensions, else only the default input ones.
bool IsAcceptedInputFile(const QString &fName, bool acceptAllMediaFiles);
// dir and name with exactly one "/" between them; an empty dir gives name.
QString JoinPath(const QString &dir, const QString &name);
// The absolute, cleaned path of fName (relative to the current folder); blanks are kept.
QString ExpandFileName(const QString &fName);
// A list file larger than this is refused: it cannot be a list a person made.
constexpr qint64 MaxListFileBytes = 64 * 1024 * 1024;
// What became of reading a list file.
enum class TListRead {
    Read,
    Missing,
    NotRegular, // a FIFO or device would block the program; a folder is no list
    TooBig,     // larger than MaxListFileBytes, or grew past it while it was read
    Unreadable,
};
// Hands the lines of lstFile (byte-order mark, else UTF-8, else Windows-1252; the line ends of
// SplitLines) to onLine one at a time, until it returns false. A list that is not a regular
// file or is larger than MaxListFileBytes is not read at all.
TListRead ReadListFile(const QString &lstFile,
                       const std::function<bool(const QString &line)> &onLine);
// Why lstFile was not read: for standard error (console) or for a message box.
QString ListReadText(TListRead why, const QString &lstFile, bool console);
// The path a line of a file list names: its folder part without one trailing "/." and "/",
// joined with its name part. A relative line is taken from the current folder; where nothing
// is there but something is in listDir (the list's own folder), from there, so a list kept
// with its files goes on working. An empty listDir leaves it relative.
QString ListLineToPath(const QString &line, const QString &listDir = QString());

// The descriptions shown in the video and audio columns.
QString VideoDescription(const TVideoStreamInfo &video);
// The audio codec as the grid shows it ("MP3" for MPEG-1 Layer 3).
QString AudioCodecText(const TAudioStreamInfo &audio);
QString AudioDescription(const TAudioStreamInfo &audio, const QString &codecText);
// A chapter's share of the file size; 0 when the durations do not allow an estimate.
std::int64_t ChapterSizeEstimate(std::int64_t fileSize, double fileDurationMs,
                                 std::int32_t chapterDurationMs);

// The rows of one file: its file row and, when info holds more than one chapter, one checked
// row per chapter (the file row is then unchecked). analysed: info and tags were read.
QVector<TFileRow> BuildFileRows(const QString &path, bool checked, std::int64_t fileSize,
                                bool analysed, const TVideoFileInfo &info, const TTagRec &tags,
                                int fileIcon, int chapterIcon);

// Whether fName may become a row, short of being one already: the cleaned path it names goes
// into path. Added when it may; a hidden part of an output is noted as refused.
TAddResult JudgeInputName(const QString &fName, QString &path);
// Whether the settings read a file's record and tags when it is added (Quick or Full).
bool IsAnalysed(TFileAnalysis analysis);
// The media library left the length or the first video stream's rates open.
bool NeedsEncoderReport(const TVideoFileInfo &info);

} // namespace kelvara
