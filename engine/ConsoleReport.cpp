#include "engine/ConsoleReport.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace kelvara
{

namespace
{
TReportSink &Sink()
{
    static TReportSink sink;
    return sink;
}
} // namespace

QString ConsoleText(const QString &text, std::initializer_list<QString> args)
{
    QString r;
    auto arg = args.begin();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0 || arg == args.end())
            break;
        r += QStringView(text).mid(from, at - from);
        r += *arg++;
        from = at + 2;
    }
    r += QStringView(text).mid(from);
    return r;
}

QString ConsoleLine(const QString &text)
{
    return QStringLiteral("Kelvara: ") + text;
}

void ReportLine(const QString &text)
{
    const QString line = ConsoleLine(text);
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

TReportSink SetReportSink(TReportSink sink)
{
    TReportSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

QStringList LastMessageLines(const QStringList &output, int max)
{
    QStringList lines;
    // The encoder indents what it reports about streams and tags, and heads its reports with
    // "Input #" and "Output #"; its messages start at the margin.
    static const QLatin1String heads[] = {QLatin1String("Input #"), QLatin1String("Output #"),
                                          QLatin1String("Stream mapping:"),
                                          QLatin1String("Press [q]")};
    for (qsizetype i = output.size() - 1; i >= 0 && lines.size() < max; --i) {
        const QString &raw = output[i];
        const QString line = raw.trimmed();
        if (line.isEmpty() || raw.front().isSpace() ||
            (line.contains(QLatin1String("time=")) && line.contains(QLatin1String("size="))) ||
            std::any_of(std::begin(heads), std::end(heads),
                        [&](QLatin1String h) { return line.startsWith(h); }))
            continue;
        lines.prepend(line);
    }
    return lines;
}

} // namespace kelvara
