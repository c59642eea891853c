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

QString EscapeControls(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7f && !(u >= 0x80 && u <= 0x9f)) {
            r += c;
            continue;
        }
        switch (u) {
        case u'\n':
            r += QLatin1String("\\n");
            break;
        case u'\r':
            r += QLatin1String("\\r");
            break;
        case u'\t':
            r += QLatin1String("\\t");
            break;
        default:
            // C1 controls are characters of their own in UTF-8; terminals may obey them.
            r += u < 0x80 ? QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'))
                          : QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
            break;
        }
    }
    return r;
}

void ReportLine(const QString &text)
{
    WriteConsoleLine(ConsoleLine(text));
}

void WriteConsoleLine(const QString &raw)
{
    const QString line = EscapeControls(raw);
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

namespace
{
// Whether text at from begins with piece; a control character of the piece matches any one
// character (a tool may print it as "?").
bool PieceAt(const QString &text, qsizetype from, const QString &piece)
{
    if (from < 0 || text.size() - from < piece.size())
        return false;
    for (qsizetype i = 0; i < piece.size(); ++i)
        if (piece[i] != text[from + i] && piece[i].unicode() >= 0x20 && piece[i].unicode() != 0x7f)
            return false;
    return true;
}
} // namespace

QStringList JoinSplitNames(const QStringList &output, const QStringList &names)
{
    QStringList lines = output;
    for (const QString &name : names) {
        const QStringList pieces = name.split(u'\n');
        const qsizetype n = pieces.size();
        if (n < 2)
            continue;
        for (qsizetype i = 0; i + n - 1 < lines.size(); ++i) {
            // The name's first piece ends line i, the middle ones are whole lines, and the
            // last one begins line i + n - 1.
            bool whole = PieceAt(lines[i], lines[i].size() - pieces[0].size(), pieces[0]);
            for (qsizetype k = 1; whole && k < n; ++k) {
                const QString &line = lines[i + k];
                whole =
                    PieceAt(line, 0, pieces[k]) && (k == n - 1 || line.size() == pieces[k].size());
            }
            if (!whole)
                continue;
            QString joined = lines[i];
            for (qsizetype k = 1; k < n; ++k)
                joined += u'\n' + lines[i + k];
            lines[i] = joined; // printed with the line feed escaped
            lines.remove(i + 1, n - 1);
        }
    }
    return lines;
}

QStringList LastMessageLines(const QStringList &output, int max)
{
    QStringList lines;
    // The encoder indents what it reports about streams and tags, and heads its reports with
    // "Input #" and "Output #"; its messages start at the margin.
    static const QLatin1String heads[] = {QLatin1String("Input #"), QLatin1String("Output #"),
                                          QLatin1String("Stream mapping:"),
                                          QLatin1String("Press [q]")};
    // The encoder asks its users to send it samples and to update; that is no word on the
    // file for this program's user.
    static const QLatin1String advert("If you want to help, upload a sample");
    static const QLatin1String update(" Update your FFmpeg version to the newest one from Git");
    for (qsizetype i = output.size() - 1; i >= 0 && lines.size() < max; --i) {
        const QString &raw = output[i];
        QString line = raw.trimmed();
        if (const qsizetype at = line.indexOf(update); at > 0)
            line.truncate(at);
        if (line.isEmpty() || raw.front().isSpace() || line.contains(advert) ||
            (line.contains(QLatin1String("time=")) && line.contains(QLatin1String("size="))) ||
            std::any_of(std::begin(heads), std::end(heads),
                        [&](QLatin1String h) { return line.startsWith(h); }))
            continue;
        lines.prepend(line);
    }
    return lines;
}

} // namespace kelvara
