/*
 * Runs the prober with INI output once for each wanted part (format, streams, chapters), keeps
 * only the section headers and key=value lines of what it printed, and parses each part into
 * ordered pair lists held by TFFFormat, TFFStreams and TFFChapters. TFFProbe::ReadFile drives the
 * runs after clearing every part. The AsText methods turn the lists back into indented text with
 * CR LF line ends. Stream and chapter ParseIniString append to Items without clearing, so they
 * rely on ReadFile's ClearAll to start empty.
 */
#include "engine/analysis/FFprobe.h"

#include <QFileInfo>

namespace kelvara
{

namespace
{

const QString CRLF = QStringLiteral("\r\n");
// Section numbers 0 to 200 are looked up, so at most 201 streams or chapters are read and any
// beyond that are dropped.
constexpr int MaxProbeItems = 201;

// A missing section gives an empty list, which appendPairs and ProbeTree then treat as absent.
TFFPairList readSection(const TProbeIni &ini, const QString &name)
{
    const TProbeIniSection *sec = ini.Section(name);
    return sec ? sec->Pairs : TFFPairList();
}

// An empty list writes nothing, not even its title. With indent "  ", title "FORMAT INFO" and the
// pair (duration, 10) the output is "  FORMAT INFO\r\n    duration=10\r\n": the title gets one
// indent and the pairs get two.
void appendPairs(QString &out, const QString &indent, const QString &title,
                 const TFFPairList &pairs)
{
    if (pairs.isEmpty())
        return;
    out += indent + title + CRLF;
    for (const auto &p : pairs)
        out += indent + indent + p.first + QLatin1Char('=') + p.second + CRLF;
}

// The comparison ignores case, so "Audio" gives ffstAudio, and any other type such as "data" gives
// ffstUnknown.
TFFStreamType streamTypeOf(const QString &codecType)
{
    const QString t = codecType.toLower();
    if (t == QLatin1String("audio"))
        return ffstAudio;
    if (t == QLatin1String("video"))
        return ffstVideo;
    if (t == QLatin1String("subtitle"))
        return ffstSubtitle;
    return ffstUnknown;
}

} // namespace

QString UnescapeProbeText(const QString &s)
{
    return UnescapeFFprobeText(s);
}

// The checks run in order. A "[" line survives only when it also ends with "]", so a header such
// as "[format]" is kept while a bracketed log prefix followed by text is dropped. Every other
// surviving line must contain "=".
QStringList CleanProbeOutput(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(' ')) ||
            line.startsWith(QLatin1String("Input #"), Qt::CaseInsensitive))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                continue;
        } else if (!line.contains(QLatin1Char('='))) {
            continue;
        }
        out.append(line);
    }
    return out;
}

// --- TFFFormat -------------------------------------------------------------------------------

void TFFFormat::ParseIniString(const QString &s)
{
    // Clearing first means text without these sections leaves both lists empty rather than holding
    // an earlier file's pairs.
    ClearAll();
    TProbeIni ini;
    ini.Parse(s);
    FormatInfo = readSection(ini, QStringLiteral("format"));
    FormatTags = readSection(ini, QStringLiteral("format.tags"));
}

QString TFFFormat::AsText(const QString &Sep) const
{
    // The "FORMAT" heading is written even when both lists are empty.
    QString out = QStringLiteral("FORMAT") + CRLF;
    appendPairs(out, Sep, QStringLiteral("FORMAT INFO"), FormatInfo);
    appendPairs(out, Sep, QStringLiteral("FORMAT TAGS"), FormatTags);
    return out;
}

void TFFFormat::ClearAll()
{
    FormatInfo.clear();
    FormatTags.clear();
}

// --- Streams ---------------------------------------------------------------------------------

QString TFFStream::AsText(const QString &Sep) const
{
    QString out;
    appendPairs(out, Sep, QStringLiteral("STREAM INFO"), StreamInfo);
    appendPairs(out, Sep, QStringLiteral("STREAM DISPOSITION"), StreamDisposition);
    appendPairs(out, Sep, QStringLiteral("STREAM TAGS"), StreamTags);
    return out;
}

// Sections are looked up as streams.stream.0, .1, … and the first missing number ends the loop.
// With sections 0, 1 and 3, only two streams are read.
void TFFStreams::ParseIniString(const QString &s)
{
    TProbeIni ini;
    ini.Parse(s);
    for (int i = 0; i < MaxProbeItems; ++i) {
        const QString name = QStringLiteral("streams.stream.") + QString::number(i);
        const TProbeIniSection *sec = ini.Section(name);
        if (!sec)
            break;
        TFFStream st;
        st.StreamInfo = sec->Pairs;
        // When codec_type occurs more than once the last one wins. Without it the type stays
        // ffstUnknown.
        for (const auto &p : st.StreamInfo)
            if (p.first.compare(QLatin1String("codec_type"), Qt::CaseInsensitive) == 0)
                st.StreamType = streamTypeOf(p.second);
        st.StreamDisposition = readSection(ini, name + QStringLiteral(".disposition"));
        st.StreamTags = readSection(ini, name + QStringLiteral(".tags"));
        Items.push_back(std::move(st));
    }
}

QString TFFStreams::AsText(const QString &Sep) const
{
    // The count heading ends with a blank before CR LF. Each stream is numbered from 1, and its
    // blocks are indented by two Seps so that their titles sit one level under "STREAM k".
    QString out =
        QStringLiteral("STREAMS (") + QString::number(Items.size()) + QStringLiteral(") ") + CRLF;
    int k = 0;
    for (const auto &st : Items) {
        out += Sep + QStringLiteral("STREAM ") + QString::number(++k) + CRLF;
        out += st.AsText(Sep + Sep);
        out += CRLF;
    }
    return out;
}

// --- Chapters --------------------------------------------------------------------------------

QString TFFChapter::AsText(const QString &Sep) const
{
    QString out;
    appendPairs(out, Sep, QStringLiteral("CHAPTER INFO"), ChapterInfo);
    appendPairs(out, Sep, QStringLiteral("CHAPTER TAGS"), ChapterTags);
    return out;
}

void TFFChapters::ParseIniString(const QString &s)
{
    TProbeIni ini;
    ini.Parse(s);
    for (int i = 0; i < MaxProbeItems; ++i) {
        const QString name = QStringLiteral("chapters.chapter.") + QString::number(i);
        const TProbeIniSection *sec = ini.Section(name);
        if (!sec)
            break;
        TFFChapter ch;
        ch.ChapterInfo = sec->Pairs;
        ch.ChapterTags = readSection(ini, name + QStringLiteral(".tags"));
        Items.push_back(std::move(ch));
    }
}

QString TFFChapters::AsText(const QString &Sep) const
{
    QString out =
        QStringLiteral("CHAPTERS (") + QString::number(Items.size()) + QStringLiteral(") ") + CRLF;
    int k = 0;
    for (const auto &ch : Items) {
        out += Sep + QStringLiteral("CHAPTER ") + QString::number(++k) + CRLF;
        out += ch.AsText(Sep + Sep);
        out += CRLF;
    }
    return out;
}

// --- TFFProbe --------------------------------------------------------------------------------

void TFFProbe::ClearAll()
{
    Format.ClearAll();
    Streams.ClearAll();
    Chapters.ClearAll();
    FFileName.clear();
}

bool TFFProbe::ReadFile(const QString &FFProbeExe, const QString &FileName, const TToolRunner &run)
{
    // The parts are cleared and the name is stored before the existence checks, so a false return
    // still leaves FileName() set and every part empty.
    ClearAll();
    FFileName = FileName;
    if (!QFileInfo(FileName).isFile() || !QFileInfo(FFProbeExe).isFile())
        return false;

    const auto probe = [&](const char *show) {
        const QStringList args{QStringLiteral("-pretty"),
                               QStringLiteral("-hide_banner"),
                               QLatin1String(show),
                               QStringLiteral("-print_format"),
                               QStringLiteral("ini"),
                               QStringLiteral("-i"),
                               FileName};
        // A test's runner replaces the console runner. A run that prints nothing usable yields
        // empty text, so its part stays empty and the result is still true.
        const TToolOutput out = run ? run(FFProbeExe, args) : RunToolDefault(FFProbeExe, args);
        return CleanProbeOutput(out.Lines).join(QLatin1Char('\n'));
    };
    if (ReadFormatInfo)
        Format.ParseIniString(probe("-show_format"));
    if (ReadStreamsInfo)
        Streams.ParseIniString(probe("-show_streams"));
    if (ReadChapters)
        Chapters.ParseIniString(probe("-show_chapters"));
    return true;
}

QString TFFProbe::AsText(const QString &Sep) const
{
    // The chapters block is added only when there are chapters, while the format and streams
    // blocks are always written.
    QString out = Format.AsText(Sep) + CRLF + Streams.AsText(Sep);
    if (!Chapters.Items.empty())
        out += CRLF + Chapters.AsText(Sep);
    return out;
}

} // namespace kelvara
