#include "engine/OutputCheck.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/EarlyEnd.h"
#include "engine/Framing.h"

#include <QFileInfo>
#include <QLatin1String>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace kelvara
{

namespace
{

// The outputs (by extension, which picks the encoder's writer) whose writer puts the length
// into the header once the data is written, in a file it can seek in: a whole one of these
// declares its length exactly. (ADTS, MP2, AC-3 and the like declare none.)
const QLatin1String LengthWritten[] = {QLatin1String("wav"), QLatin1String("m4a"),
                                       QLatin1String("mp4"), QLatin1String("mka"),
                                       QLatin1String("flac"), QLatin1String("mp3"),
                                       QLatin1String("ogg")};

QString oneDecimal(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

} // namespace

QString OutputNotWholeText(const QString &file, const QString &shownName,
                           const QStringList &encoderOutput)
{
    const TInputReport report = ReadInputReport(encoderOutput);
    const double convertedSeconds = report.ConvertedSeconds;
    const TFraming f = ReadFraming(file);
    const TMainModuleStrings &s = AppStrings.Main;
    QString why;
    if (f.Verdict == TFramingVerdict::Cut) {
        why = FramingCutText(f.Cut);
    } else {
        // The output holds one stream.
        const double length = f.StreamSeconds.value(0) > 0 ? f.StreamSeconds.value(0)
                                                          : f.FileSeconds;
        const QString ext = QFileInfo(shownName).suffix().toLower();
        const bool written = std::any_of(std::begin(LengthWritten), std::end(LengthWritten),
                                         [&ext](QLatin1String e) { return ext == e; });
        if (length <= 0 && written)
            why = s.OutputNoLength;
        else if (length > 0 &&
                 std::abs(length - convertedSeconds) > FrameSlackSeconds(report.SampleRate))
            why = ConsoleText(s.OutputLength, {oneDecimal(length), oneDecimal(convertedSeconds)});
    }
    if (why.isEmpty())
        return {};
    return ConsoleText(s.OutputNotWhole, {shownName, why});
}

} // namespace kelvara
