#include "engine/batch/OutputCheck.h"

#include "engine/AppStrings.h"
#include "engine/tools/ConRun.h"
#include "engine/ConsoleReport.h"
#include "engine/batch/EarlyEnd.h"
#include "engine/framing/Framing.h"
#include "engine/framing/Rules.h"
#include "engine/RunAside.h"

#include <QFileInfo>
#include <memory>

namespace kelvara
{

QString OutputNotWholeText(const QString &file, const QString &shownName,
                           const TInputReport &report, TOutputStage stage, TOutputMade made,
                           const TAskedLength &asked)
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
    TFraming f = *read;
    if (made == TOutputMade::PartCopied) {
        // The whole input's count, copied into a part of it, declares nothing of the part.
        f.StreamSeconds.clear();
        f.FileSeconds = 0;
        if (f.Verdict == TFramingVerdict::Cut && f.Cut == TFramingCut::EndsBeforeDeclared)
            f.Verdict = TFramingVerdict::Whole;
    }
    const QString ext = QFileInfo(shownName).suffix().toLower();
    // The rule of the type the program wrote, by the extension that picks the encoder's writer.
    // (Where the bytes match a rule, the file is held to it whatever its name.)
    const TFramingRule *rule = WrittenFramingRule(ext);
    const bool written = rule && rule->LengthWritten.contains(ext);
    const bool known = !f.Container.isEmpty() || rule;
    // The output holds one stream.
    const double length = f.StreamSeconds.value(0) > 0 ? f.StreamSeconds.value(0) : f.FileSeconds;
    const std::int64_t size = QFileInfo(file).size();
    QString why;
    if (f.OverBudget) {
        why = s.OutputNotJudged; // what the program wrote is never taken on trust
    } else if (f.Verdict == TFramingVerdict::Cut) {
        why = FramingCutText(f);
    } else if (known && f.Verdict != TFramingVerdict::Whole) {
        // What cannot be told whole is no pass for the program's own file: zeros where its
        // head belongs, or bytes a share put there instead of the encoder's.
        why = s.OutputNoUnit;
    } else if (f.ZeroTailBytes > asked.ZerosKept) {
        // Whole up to the zeros, but an encoder writes no zeros after its last unit (a copy
        // keeps no more than its input ends in): the end of the file was lost.
        TFraming zeros = f;
        zeros.Cut = TFramingCut::ZeroTail;
        why = FramingCutText(zeros);
    } else if (length <= 0 && written && f.Verdict == TFramingVerdict::Whole &&
               made == TOutputMade::Whole && !f.CountInexact) {
        why = s.OutputNoLength;
    } else if (stage == TOutputStage::Encoded && report.WrittenKiB > 0 &&
               size < (report.WrittenKiB - 1) * 1024) {
        // The encoder prints its size in whole kB: a file short of that lost bytes. (Its time
        // is where the track ends, and a track that starts late lasts less: no length to
        // hold the file to.)
        why = ConsoleText(s.OutputSmaller,
                          {QString::number(size / 1024), QString::number(report.WrittenKiB)});
    } else if (length > report.ConvertedSeconds + FrameSlackSeconds(report.SampleRate)) {
        why = length > 3600.0 * 1000
                  ? DeclaredConvertedText(length, report.ConvertedSeconds)
                  : ConsoleText(s.OutputLength, {SecondsText(length),
                                                 SecondsText(report.ConvertedSeconds)});
    }
    if (!why.isEmpty())
        return ConsoleText(s.OutputNotWhole, {shownName, why});
    // A copy whose type declares its packets' bytes (ASF's) counts the packets it wrote, and its
    // times run on over a hole its demuxer skipped: only the bytes it holds show what is missing.
    if (f.Verdict == TFramingVerdict::Whole && f.PacketBytes >= 0) {
        const QString few = OutputPacketsTooFewText(f.PacketBytes, asked);
        if (!few.isEmpty())
            return few;
    }
    // Whole as written, but what it holds answers the row: the encoder's time counts
    // timestamps, and a hole of zeros in the input's data leaves them running.
    if (f.Verdict == TFramingVerdict::Whole && !f.CountInexact)
        return OutputHoldsTooLittleText(length > 0 ? length : f.HeldSeconds.value(0), asked,
                                        report.SampleRate);
    return {};
}

} // namespace kelvara
