#include "engine/batch/EarlyEnd.h"

#include "engine/AppStrings.h"
#include "engine/ConsoleReport.h"
#include "engine/tools/Progress.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace kelvara
{

namespace
{

// What the demuxers say when the data stops before the length their header gives.
const QLatin1String EndMarks[] = {QLatin1String("File ended prematurely"),
                                  QLatin1String(": partial file")};

// A line the encoder's libraries print in their own name ("[matroska,webm @ 0x55d0c0] ...")
// or one of its own error lines; the input's report (its name, tags, chapters) is neither.
bool EncoderSays(const QString &line)
{
    static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]+ @ 0x[0-9A-Fa-f]+\\] "));
    return line.startsWith(QLatin1String("Error ")) || prefix.match(line).hasMatch();
}

// Longer than any real file: printed whole, a declared length of this size is noise.
constexpr double AbsurdHours = 1000;

bool Absurd(double seconds)
{
    return !(seconds <= AbsurdHours * 3600);
}

// The words for a cut inside the last unit of the kind a container frames its data in.
const QString &CutInsideLastText(TFramingUnit unit)
{
    const TMainModuleStrings &s = AppStrings.Main;
    switch (unit) {
    case TFramingUnit::Box:
        return s.CutInsideLastBox;
    case TFramingUnit::Element:
        return s.CutInsideLastElement;
    case TFramingUnit::Chunk:
        return s.CutInsideLastChunk;
    case TFramingUnit::Tag:
        return s.CutInsideLastTag;
    case TFramingUnit::Page:
        return s.CutInsideLastPage;
    case TFramingUnit::Packet:
        return s.CutInsideLastPacket;
    case TFramingUnit::Frame:
        break;
    }
    return s.CutInsideLastUnit;
}

} // namespace

QString SecondsText(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

QString DeclaredConvertedText(double declared, double converted)
{
    const TMainModuleStrings &s = AppStrings.Main;
    if (Absurd(declared))
        return DeclaredText(declared) + QStringLiteral(", ") +
               FormatLangStr(s.EndedConverted, SecondsText(converted));
    return FormatLangStr(s.EndedDeclared, SecondsText(declared), SecondsText(converted));
}

QString DeclaredText(double declared)
{
    const TMainModuleStrings &s = AppStrings.Main;
    if (Absurd(declared))
        return FormatLangStr(s.DeclaredMoreThan, QString::number(AbsurdHours, 'f', 0));
    return FormatLangStr(s.EndedDeclaredOnly, SecondsText(declared));
}

QString FramingCutText(const TFraming &framing)
{
    const TMainModuleStrings &s = AppStrings.Main;
    if (framing.Cut == TFramingCut::ZeroTail)
        return FormatLangStr(
            s.CutZeroTail,
            QString::number((std::max<std::int64_t>(framing.ZeroTailBytes, 0) + 1023) / 1024));
    if (framing.Cut == TFramingCut::EndsInsideLastUnit)
        return CutInsideLastText(framing.Unit);
    return FramingCutText(framing.Cut);
}

TInputReport ReadInputReport(const QStringList &output)
{
    static const QRegularExpression mapping(QStringLiteral("^  Stream #0:(\\d+)\\S* -> #"));
    static const QRegularExpression stream(QStringLiteral("^  Stream #0:(\\d+)"));
    static const QRegularExpression rate(QStringLiteral(", (\\d+) Hz"));
    // "... muxing overhead: 27.03%" ("unknown" when no packet was written).
    static const QRegularExpression overhead(QStringLiteral(" audio:.* muxing overhead: \\d"));
    static const QRegularExpression signal(
        QStringLiteral("^Exiting normally, received signal (\\d{1,2})\\.$"));
    // Where a line stands: a report is its header line ("Input #0, flv, from 'name':",
    // "Output #0, mp3, to 'name':", the name maybe over several lines) and the indented lines
    // after it.
    enum class TPart { Log, Name, Input, Output, Mapping };
    TInputReport r;
    TPart part = TPart::Log, afterName = TPart::Log;
    bool inputSeen = false;
    QList<int> rates; // by input stream
    for (const QString &line : output) {
        if (part == TPart::Name) {
            if (line.endsWith(QLatin1String("':")))
                part = afterName;
            continue;
        }
        if (line.startsWith(u' ')) {
            if (part == TPart::Input) {
                const QRegularExpressionMatch m = stream.match(line);
                if (m.hasMatch()) {
                    ++r.StreamCount;
                    const int index = m.captured(1).toInt();
                    if (index >= 0 && index < 4096) {
                        if (rates.size() <= index)
                            rates.resize(index + 1);
                        rates[index] = rate.match(line).captured(1).toInt();
                    }
                }
            } else if (part == TPart::Mapping && r.MappedStream < 0) {
                const QRegularExpressionMatch m = mapping.match(line);
                if (m.hasMatch())
                    r.MappedStream = m.captured(1).toInt();
            }
            continue;
        }
        part = TPart::Log;
        const bool input = line.startsWith(QLatin1String("Input #"));
        if (input || line.startsWith(QLatin1String("Output #"))) {
            // Only the first input's report is the converted file's.
            afterName = input && !inputSeen ? TPart::Input : TPart::Output;
            inputSeen = inputSeen || input;
            part = line.endsWith(QLatin1String("':")) ? afterName : TPart::Name;
        } else if (line == QLatin1String("Stream mapping:")) {
            part = TPart::Mapping;
        } else if (IsProgressLine(line)) {
            const TProgressInfo p = ParseProgressLine(line);
            r.ConvertedSeconds = std::max(r.ConvertedSeconds, p.Seconds);
            r.WrittenKiB = p.SizeKiB;
        } else if (overhead.match(line).hasMatch()) {
            r.PacketsWritten = true;
        } else if (const QRegularExpressionMatch m = signal.match(line); m.hasMatch()) {
            r.EndSignal = m.captured(1).toInt();
        } else if (EncoderSays(line)) {
            if (std::any_of(std::begin(EndMarks), std::end(EndMarks),
                            [&line](QLatin1String m) { return line.contains(m); }))
                r.EndedPrematurely = true;
        }
    }
    if (r.MappedStream >= 0 && r.MappedStream < rates.size())
        r.SampleRate = rates[r.MappedStream];
    return r;
}

double FrameSlackSeconds(int sampleRate)
{
    return 2 * 4608.0 / (sampleRate > 0 ? sampleRate : 44100);
}

double DeclaredSeconds(const TFraming &framing, const TInputReport &report)
{
    const int m = report.MappedStream;
    if (m >= 0 && m < framing.StreamSeconds.size() && framing.StreamSeconds[m] > 0)
        return framing.StreamSeconds[m];
    // The file's length is the stream's only where the stream is all the file holds: video,
    // subtitles or another track may run longer.
    if (framing.FileSeconds > 0 && report.StreamCount == 1)
        return framing.FileSeconds;
    return 0;
}

QString FramingCutText(TFramingCut cut)
{
    const TMainModuleStrings &s = AppStrings.Main;
    switch (cut) {
    case TFramingCut::EndsInsideLastUnit:
        return s.CutInsideLastUnit;
    case TFramingCut::DeclaredPastEnd:
        return s.CutDeclaredPastEnd;
    case TFramingCut::EndsBeforeDeclared:
        return s.CutBeforeDeclared;
    case TFramingCut::NoEndOfStream:
        return s.CutNoEndOfStream;
    case TFramingCut::MissingPart:
        return s.CutMissingPart;
    case TFramingCut::ZeroTail:
        return FormatLangStr(s.CutZeroTail, QString::number(ZeroPaddingBytes / 1024));
    case TFramingCut::Damaged:
    case TFramingCut::None:
        break;
    }
    return s.CutDamaged;
}

QString InputEndedEarlyText(const QStringList &output, const TFraming &framing,
                            const TConvertedRange &range)
{
    return InputEndedEarlyText(ReadInputReport(output), framing, range);
}

QString InputEndedEarlyText(const TInputReport &r, const TFraming &framing,
                            const TConvertedRange &range)
{
    const TMainModuleStrings &s = AppStrings.Main;
    const double slack = FrameSlackSeconds(r.SampleRate);
    const double declared = DeclaredSeconds(framing, r);
    // What shows the file cut, whatever the conversion reached.
    QStringList why;
    if (framing.Verdict == TFramingVerdict::Cut)
        why << FramingCutText(framing);
    else if (r.EndedPrematurely)
        why << s.CutEncoderSays;
    const bool toTheEnd = !range.Chapter && (!range.TimeRange || range.EndSeconds < 0);
    const double start = range.TimeRange ? range.StartSeconds : 0;
    if (toTheEnd) {
        const double reached = start + r.ConvertedSeconds;
        const bool short_ = declared > 0 && reached < declared - slack;
        if (why.isEmpty() && !short_)
            return {};
        why << (declared > 0 ? DeclaredConvertedText(declared, reached)
                             : FormatLangStr(s.EndedConverted, SecondsText(reached)));
        return FormatLangStr(s.InputEndedEarly, why.join(QStringLiteral(", ")));
    }
    // A time range in a whole file that declares no length may reach past its end: nothing
    // tells what it should hold.
    if (range.TimeRange && declared <= 0 && why.isEmpty())
        return {};
    // A chapter fails only where it runs into the missing part: one wholly before the cut
    // converts its whole range. The chapter table says where it ends, so it is held to that
    // also where the file declares nothing (a file written to a pipe, cut at a unit's edge).
    const double end = declared > 0 ? std::min(range.EndSeconds, declared) : range.EndSeconds;
    const double reached = range.StartSeconds + r.ConvertedSeconds;
    if (reached >= end - slack)
        return {};
    if (declared > 0)
        why << DeclaredText(declared);
    why << ConsoleText(
        range.Chapter ? s.EndedChapter : s.EndedRange,
        {SecondsText(range.StartSeconds), SecondsText(range.EndSeconds), SecondsText(reached)});
    return FormatLangStr(s.InputEndedEarly, why.join(QStringLiteral(", ")));
}

TAskedLength AskedLength(const TFraming &input, const TInputReport &report,
                         const TConvertedRange &range)
{
    TAskedLength a;
    a.Declared = DeclaredSeconds(input, report);
    // A length the encoder's time need not reach spans the stream's packets: the decoder may
    // keep back a frame of up to 2048 samples that primes it (WMA's).
    double primed = 0;
    if (!(a.Declared > 0) && report.MappedStream >= 0) {
        a.Declared = input.HeldSeconds.value(report.MappedStream);
        primed = 2048.0 / (report.SampleRate > 0 ? report.SampleRate : 44100);
    }
    if (!(a.Declared > 0) || Absurd(a.Declared))
        return {};
    // A track's length that says where it ends, not how long it lasts (a Matroska duration
    // tag): beside other tracks it may start late, so it holds the output to nothing.
    if (input.TrackLengthsAreEnds && report.StreamCount > 1)
        return {};
    a.Part = range.Chapter || range.TimeRange;
    a.StartSeconds = a.Part ? std::max(range.StartSeconds, 0.0) : 0;
    a.EndSeconds =
        a.Part && range.EndSeconds >= 0 ? std::min(range.EndSeconds, a.Declared) : a.Declared;
    a.Seconds = std::max(a.EndSeconds - a.StartSeconds - primed, 0.0);
    return a;
}

double OutputShortfallAllowed(int sampleRate)
{
    // The longest frames common codecs write hold 2048 samples (AAC's long frame with its
    // overlap, Vorbis' long block).
    return std::max(0.05, 2048.0 / (sampleRate > 0 ? sampleRate : 44100));
}

QString OutputHoldsTooLittleText(double holds, const TAskedLength &asked, int sampleRate)
{
    if (!(asked.Seconds > 0) || !(holds > 0) ||
        holds >= asked.Seconds - OutputShortfallAllowed(sampleRate))
        return {};
    const TMainModuleStrings &s = AppStrings.Main;
    const QString said =
        asked.Part ? ConsoleText(s.OutputHoldsOfRange,
                                 {SecondsText(holds), SecondsText(asked.Seconds),
                                  SecondsText(asked.StartSeconds), SecondsText(asked.EndSeconds)})
                   : ConsoleText(s.OutputHoldsOfDeclared,
                                 {SecondsText(holds), SecondsText(asked.Seconds)});
    return FormatLangStr(s.InputEndedEarly, said);
}

QString OutputPacketsTooFewText(std::int64_t holds, const TAskedLength &asked)
{
    if (asked.PacketBytes <= 0 || holds < 0 ||
        holds >= asked.PacketBytes - std::max<std::int64_t>(asked.PacketBytes / 8, 16 * 1024))
        return {};
    const TMainModuleStrings &s = AppStrings.Main;
    return FormatLangStr(
        s.InputEndedEarly,
        ConsoleText(s.OutputHoldsOfPackets,
                    {QString::number(holds / 1024), QString::number(asked.PacketBytes / 1024)}));
}

} // namespace kelvara
