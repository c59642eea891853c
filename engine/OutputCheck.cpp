#include "engine/OutputCheck.h"

#include "engine/AppStrings.h"
#include "engine/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/EarlyEnd.h"
#include "engine/Framing.h"
#include "engine/MediaInfoAhead.h"

#include <QFileInfo>
#include <QLatin1String>
#include <algorithm>
#include <iterator>
#include <memory>

namespace kelvara
{

namespace
{

// The outputs (by extension, which picks the encoder's writer) whose writer puts the length
// into the header once the data is written, in a file it can seek in: a whole one of these
// declares its length exactly. (ADTS, MP2, AC-3 and the like declare none; FLAC's writer
// fills its sample count in only when it encodes, a copy keeps the input's, 0 from a pipe.)
const QLatin1String LengthWritten[] = {QLatin1String("wav"), QLatin1String("m4a"),
                                       QLatin1String("mp4"), QLatin1String("mka"),
                                       QLatin1String("mp3"), QLatin1String("ogg")};

QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

} // namespace

QString OutputNotWholeText(const QString &file, const QString &shownName,
                           const TInputReport &report, TOutputStage stage)
{
    const TMainModuleStrings &s = AppStrings.Main;
    // On a worker with the short-call limit: the output's share may stop answering too. A stop
    // needs no word here: nothing is published after it.
    auto read = std::make_shared<TFraming>();
    switch (RunAside([read, file] { *read = ReadFraming(file); }, ShortRunLimitMs)) {
    case TAsideRead::Read:
        break;
    case TAsideRead::TimedOut:
        return ConsoleText(s.OutputNotWhole,
                           {shownName, ConsoleText(s.OutputNotReadBack,
                                                   {QString::number(ShortRunLimitMs / 1000.0)})});
    default:
        return {};
    }
    const TFraming f = *read;
    const QString ext = QFileInfo(shownName).suffix().toLower();
    const bool written = std::any_of(std::begin(LengthWritten), std::end(LengthWritten),
                                     [&ext](QLatin1String e) { return ext == e; });
    // The output holds one stream.
    const double length = f.StreamSeconds.value(0) > 0 ? f.StreamSeconds.value(0) : f.FileSeconds;
    const std::int64_t size = QFileInfo(file).size();
    QString why;
    if (f.OverBudget) {
        why = s.OutputNotJudged; // what the program wrote is never taken on trust
    } else if (f.Verdict == TFramingVerdict::Cut) {
        why = FramingCutText(f.Cut);
    } else if (length <= 0 && written && f.Verdict == TFramingVerdict::Whole) {
        // (Bytes in which no unit is found cannot tell: they convert, as such an input does.)
        why = s.OutputNoLength;
    } else if (stage == TOutputStage::Encoded && report.WrittenKiB > 0 &&
               size < (report.WrittenKiB - 1) * 1024) {
        // The encoder prints its size in whole kB: a file short of that lost bytes. (Its time
        // is where the track ends, and a track that starts late lasts less: no length to
        // hold the file to.)
        why = ConsoleText(s.OutputSmaller,
                          {QString::number(size / 1024), QString::number(report.WrittenKiB)});
    } else if (length > report.ConvertedSeconds + FrameSlackSeconds(report.SampleRate)) {
        why = ConsoleText(s.OutputLength,
                          {secondsText(length), secondsText(report.ConvertedSeconds)});
    }
    if (why.isEmpty())
        return {};
    return ConsoleText(s.OutputNotWhole, {shownName, why});
}

} // namespace kelvara
