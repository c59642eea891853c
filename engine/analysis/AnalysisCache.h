#pragma once
// The encoder's report of each file analysed, kept so that a file analysed when it was added
// is not analysed again by the batch. Each start of the encoder costs about as much as
// converting a short clip, and the batch analyses every row right before converting it. The
// report is reused only while the file is the same one, unchanged (path, device, inode, size,
// modification and change times) and the same encoder is asked; anything else runs the
// encoder again. What is kept is the encoder's own output, a few kilobytes per file, and the
// record is parsed from it as from a fresh run, so the analysis gives the same record either
// way.
#include "engine/analysis/Analysis.h"
#include "engine/Types.h"
#include "platform/FileSystem.h"

#include <QString>
#include <optional>

namespace kelvara
{

// AnalyzeWithFFmpeg, with the encoder's report taken from the last analysis of the same,
// unchanged file with the same encoder when there is one. run: the runner of a fresh
// analysis (empty: AnalysisRunner()). library: the media library's part (empty: a reading on
// this thread, AnalyzeWithMediaInfo).
void AnalyzeWithFFmpegReused(const QString &fileName, const QString &ffmpegExe,
                             TVideoFileInfo &info, const TToolRunner &run = {},
                             const TMediaInfoStep &library = {});

// The batch's analysis of a row's input right before it is converted: AnalyzeWithFFmpegReused
// with the library's reading done on a worker that a stop leaves behind, within the short-run
// limit (ReadMediaInfoAside, MediaInfoAhead.h). A reading not done in time is said on standard
// error and the file is converted by the encoder's report.
void AnalyzeForConversion(const QString &fileName, const QString &ffmpegExe, TVideoFileInfo &info);

class TToolRuns;

// An encoder's report started ahead of its analysis, so that several run side by side.
struct TReportAhead {
    QString File, Encoder;
    std::optional<platform::FileFacts> Before; // the file when its report was started
    int Ticket = -1;
};

// Starts in runs the report that AnalyzeWithFFmpegReused(fileName, ffmpegExe) would run.
// False, starting nothing, when that analysis would run no encoder (a kept report serves it,
// the file or the encoder is missing) or a test's runner is set (it runs every report itself).
bool StartReportAhead(const QString &fileName, const QString &ffmpegExe, TToolRuns &runs,
                      TReportAhead &ahead);
// AnalyzeWithFFmpegReused with the report started ahead: waits for it, keeps it as a fresh
// run's is kept, and gives the record the one-at-a-time analysis gives.
// mediaInfo: as for AnalyzeWithFFmpeg.
void AnalyzeWithReportAhead(TToolRuns &runs, const TReportAhead &ahead, TVideoFileInfo &info,
                            const TMediaInfoAnswers *mediaInfo = nullptr);

// The runner of the analyses that are given none: RunToolDefault unless a test set another.
// Returns the previous one; an empty runner restores RunToolDefault.
TToolRunner SetAnalysisRunner(TToolRunner run);

// Forgets every kept report.
void ClearAnalysisReuse();
// How many reports are kept.
int AnalysisReuseCount();

} // namespace kelvara
