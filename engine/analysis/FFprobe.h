#pragma once
// The prober's view of one media file (format, streams, chapters) for the file information
// window: up to three runs of ffprobe with its INI output, kept as ordered key/value lists.
#include "engine/analysis/Analysis.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace kelvara
{

// Key/value pairs in the order the prober printed them; a key may occur twice.
using TFFPairList = QList<QPair<QString, QString>>;

enum TFFStreamType { ffstUnknown, ffstAudio, ffstVideo, ffstSubtitle };

class TFFFormat
{
  public:
    TFFPairList FormatInfo; // section "format"
    TFFPairList FormatTags; // section "format.tags"

    // s is the prober's INI text as printed (escapes are undone per key and value).
    void ParseIniString(const QString &s);
    QString AsText(const QString &Sep) const;
    void ClearAll();
};

class TFFStream
{
  public:
    TFFPairList StreamInfo;
    TFFPairList StreamDisposition;
    TFFPairList StreamTags;
    TFFStreamType StreamType = ffstUnknown;

    QString AsText(const QString &Sep) const;
};

class TFFStreams
{
  public:
    std::vector<TFFStream> Items;

    void ParseIniString(const QString &s); // at most 201 streams
    QString AsText(const QString &Sep) const;
    void ClearAll() { Items.clear(); }
};

class TFFChapter
{
  public:
    TFFPairList ChapterInfo;
    TFFPairList ChapterTags;

    QString AsText(const QString &Sep) const;
};

class TFFChapters
{
  public:
    std::vector<TFFChapter> Items;

    void ParseIniString(const QString &s); // at most 201 chapters
    QString AsText(const QString &Sep) const;
    void ClearAll() { Items.clear(); }
};

class TFFProbe
{
  public:
    bool ReadFormatInfo = true;
    bool ReadStreamsInfo = true;
    bool ReadChapters = true;
    TFFStreams Streams;
    TFFFormat Format;
    TFFChapters Chapters;

    void ClearAll();
    // Runs the prober once per part whose flag is set. False (and empty parts) when the media
    // file or the prober does not exist; a prober that fails gives true and empty parts.
    // run defaults to the console runner.
    bool ReadFile(const QString &FFProbeExe, const QString &FileName, const TToolRunner &run = {});
    // Format, streams and (when there are any) chapters; Sep is the indent unit, CR LF ends
    // every line.
    QString AsText(const QString &Sep) const;
    QString FileName() const { return FFileName; }

  private:
    QString FFileName;
};

// Drops what is not the prober's INI output from its captured lines: empty lines, lines that
// begin with a blank or "Input #", "[" lines that do not end with "]" (its log lines) and
// other lines without "=".
QStringList CleanProbeOutput(const QStringList &lines);

// The twin of UnescapeFFprobeText.
QString UnescapeProbeText(const QString &s);

} // namespace kelvara
