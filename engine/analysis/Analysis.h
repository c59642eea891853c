#pragma once
// Media analysis: the encoder's "-i" report and the prober's chapters, each as a pure parser
// (tool output -> record) and a run of the tool that feeds it.
#include "engine/tools/ShortRuns.h"
#include "engine/Types.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace kelvara
{

// --- The prober's INI output ----------------------------------------------------------------

// One section of the prober's INI output: its name and its key/value pairs in printed order,
// each key and value already unescaped.
struct TProbeIniSection {
    QString Name;
    QList<QPair<QString, QString>> Pairs;

    // The first value of key (letter case ignored); def when the key is missing.
    QString Value(const QString &key, const QString &def = QString()) const;
};

// The prober's INI output split into sections. Lines are split into sections and key=value
// pairs first and only then unescaped, so an escaped line break or "=" inside a tag's text can
// never make a key or a section of its own. Section names compare ignoring letter case; a
// section printed twice is merged.
class TProbeIni
{
  public:
    void Parse(const QStringList &lines);
    void Parse(const QString &text) { Parse(text.split(QLatin1Char('\n'))); }
    // nullptr when there is no such section.
    const TProbeIniSection *Section(const QString &name) const;
    const QList<TProbeIniSection> &Sections() const { return FSections; }

  private:
    QList<TProbeIniSection> FSections;
};

// Undoes the escapes of the prober's INI writer in one left-to-right pass: \\ \n \r \t \b \f
// \= \# \: \' \" \? and the control characters it writes as \x00HH (\xHH is read too). An
// unknown escape keeps its character; a lone backslash at the end stays.
QString UnescapeFFprobeText(const QString &s);

// --- The encoder's report -------------------------------------------------------------------

// Reads the lines that "ffmpeg -i <file>" prints into info: the duration line (length, start,
// overall bit rate) and the stream lines with their video and audio records. Only these fields
// are written; call it on a cleared record.
void ParseFFmpegReport(const QStringList &lines, TVideoFileInfo &info);

struct TMediaInfoAnswers;

// The whole analysis of one file: the encoder's report, then MediaInfo (from
// AppParams.MediaInfoDll), then the derived sizes and rates. Overwrites info. A missing media
// file or encoder leaves only FileName and FileSize set. run defaults to the console runner.
// An encoder that did not answer in time leaves its message in info.ToolTimedOut. mediaInfo:
// the library's answers recorded for the file just before, used when they still serve.
// The library is not asked about a file whose report did not come in time.
void AnalyzeWithFFmpeg(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info,
                       const TToolRunner &run = {}, const TMediaInfoAnswers *mediaInfo = nullptr);

// The media library's part of an analysis: fills info about fileName from the library, or
// leaves it as it is.
using TMediaInfoStep = std::function<void(const QString &fileName, TVideoFileInfo &info)>;
// AnalyzeWithFFmpeg with the library's part done by library (empty: none) instead of a reading
// on this thread.
void AnalyzeWithFFmpegUsing(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info,
                            const TToolRunner &run, const TMediaInfoStep &library);

// --- Chapters through the prober -------------------------------------------------------------

// Reads the chapter sections of the prober's INI output (-show_chapters) into info's chapter
// table from slot 0 on; ChapterCount grows by each chapter read.
void ParseFFprobeChapters(const QStringList &lines, TVideoFileInfo &info);

// Runs the prober on the file and reads its chapters. Does nothing unless both files exist.
// A prober that did not answer in time leaves its message in info.ToolTimedOut.
void ReadChaptersFFprobe(const QString &fileName, const QString &ffprobeExe, TVideoFileInfo &info,
                         const TToolRunner &run = {});

// --- Reading the tools' numbers -------------------------------------------------------------
// Shared by the analysis units. Numbers printed by the tools never depend on the locale: "."
// and "," both count as the decimal point.
namespace analysis_detail
{

// The whole text, blanks around it allowed, as a 32-bit or 64-bit integer (TryStrToInt).
bool toInt32(const QString &s, std::int32_t &out);
bool toInt64(const QString &s, std::int64_t &out);
// The whole text, blanks around it allowed, as a finite number ("." or "," as the mark).
bool toNumber(const QString &s, double &out);

// v rounded half to even and held within T's range (0 for NaN).
template <typename T> T roundTo(double v)
{
    using L = std::numeric_limits<T>;
    if (std::isnan(v))
        return T(0);
    v = std::nearbyint(v);
    if (v <= double(L::min()))
        return L::min();
    if (v >= double(L::max()))
        return L::max();
    return T(v);
}

// An integer held within T's range, so a count of 300 streams does not wrap.
template <typename T, typename I> T clampTo(I v)
{
    using L = std::numeric_limits<T>;
    if (v < I(0) && L::min() == 0)
        return T(0);
    if (std::int64_t(v) > std::int64_t(L::max()))
        return L::max();
    if (std::int64_t(v) < std::int64_t(L::min()))
        return L::min();
    return T(v);
}

} // namespace analysis_detail

} // namespace kelvara
