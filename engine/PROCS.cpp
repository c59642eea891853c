/*
 * Gathers the shared helpers declared in PROCS.h. Error-log entries are built as line lists and
 * handed to whichever TErrorLogView is registered, falling back to a process-wide list. File names
 * are made unique by numbering and trimmed to the folder entry's byte limit. File times are
 * converted between QDateTime and the platform's second/nanosecond stamps. Output-directory lists
 * are read from and written to a small INI text in which every folder is one numbered section with
 * Active and Value keys.
 */
#include "engine/PROCS.h"

#include "engine/AppStrings.h"
#include "engine/MediaTables.h"
#include "foundation/Strings.h"
#include "platform/FileSystem.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringConverter>
#include <cmath>

namespace kelvara
{

namespace
{

// --- Error log ---

class TListErrorLog final : public TErrorLogView
{
  public:
    void AppendLines(const QStringList &lines) override { Lines += lines; }
    void Clear() override { Lines.clear(); }
    // Read by ErrorLogLines, which returns this list even while another view is registered.
    QStringList Lines;
};

TListErrorLog &BuiltInLog()
{
    // A function-local static is built on first use, so the fallback log exists whatever order
    // other globals are set up in.
    static TListErrorLog log;
    return log;
}

TErrorLogView *CurrentLogView = nullptr;

TErrorLogView &LogView()
{
    // Every append and clear goes through here, so a view set by SetErrorLogView takes all entries
    // until nullptr is set again.
    return CurrentLogView ? *CurrentLogView : BuiltInLog();
}

// Lines of a text as a memo takes them: a final line break adds no empty line.
QStringList SplitLines(const QString &text)
{
    // An empty text still yields one empty line, as an empty memo has one.
    if (text.isEmpty())
        return {QString()};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last is dropped; "\n" gives two empty
    // strings and keeps one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The locale's long time format without the time-zone field, which the log never carried.
QString LongTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Quote characters toggle a literal run and are copied as well, so a 't' inside quotes stays;
    // "HH:mm:ss t" becomes "HH:mm:ss " and is trimmed to "HH:mm:ss".
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

// --- Paths ---

QDateTime FromStamp(const platform::FileStamp &t)
{
    // Nanoseconds are cut to whole milliseconds: {12, 345678901} gives 12345 ms.
    return QDateTime::fromMSecsSinceEpoch(t.seconds * 1000 + t.nanoseconds / 1'000'000,
                                          Qt::LocalTime);
}

// An invalid time keeps the file's current one.
platform::FileStamp ToStamp(const QDateTime &t, const platform::FileStamp &current)
{
    if (!t.isValid())
        return current;
    const std::int64_t ms = t.toMSecsSinceEpoch();
    std::int64_t sec = ms / 1000;
    std::int64_t rest = ms % 1000;
    // Division truncates toward zero, so a negative time needs a borrow. For -1500 ms the division
    // first gives -1 s and -500 ms, then -2 s and 500 ms, so the nanoseconds stay within
    // 0..999999999.
    if (rest < 0) {
        --sec;
        rest += 1000;
    }
    return {sec, std::int32_t(rest * 1'000'000)};
}

// --- Output-directory list parsing, as the INI store reads it ---

struct TDirListSection {
    QString Name;
    QStringList Keys;   // trimmed key names
    QStringList Values; // trimmed values
    // Returns the value of the first key that matches case-insensitively; found tells a missing
    // key apart from an empty value.
    QString Value(QLatin1StringView key, bool *found) const
    {
        for (qsizetype i = 0; i < Keys.size(); ++i)
            if (Keys[i].compare(key, Qt::CaseInsensitive) == 0) {
                *found = true;
                return Values[i];
            }
        *found = false;
        return {};
    }
};

QVector<TDirListSection> ParseIni(const QString &text, bool *wellFormed)
{
    *wellFormed = true;
    QVector<TDirListSection> sections;
    // Splitting on '\n' and trimming each line drops any '\r', so CR LF and LF files read alike.
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // The name is trimmed inside the brackets, so "[ Item_01 ]" names "Item_01"; a repeated
        // section name becomes a further entry.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A key line before any section, or a line without '=', marks the text malformed, but
        // parsing goes on, so the caller still gets the sections that did parse.
        if (sections.isEmpty() || eq < 0) {
            *wellFormed = false;
            continue;
        }
        sections.last().Keys.append(line.left(eq).trimmed());
        sections.last().Values.append(line.mid(eq + 1).trimmed());
    }
    return sections;
}

} // namespace

// --- Error log ------------------------------------------------------------------------------

void SetErrorLogView(TErrorLogView *view)
{
    // The pointer is stored as given and is not owned.
    CurrentLogView = view;
}

const QStringList &ErrorLogLines()
{
    return BuiltInLog().Lines;
}

QStringList ErrorLogEntryLines(const QString &entry, const QString &inFile, const QString &outFile,
                               const QString &params, std::int32_t number, const QDateTime &now,
                               const QLocale &locale)
{
    QStringList lines;
    // A positive number puts a separator line and an "Error # n" heading before the entry; zero or
    // a negative number leaves both out.
    if (number > 0) {
        lines << QStringLiteral("//") + QString(60, u'-') << QString()
              << QStringLiteral("Error # ") + QString::number(number) << QString();
    }
    lines << QStringLiteral("Date & Time: ") + locale.toString(now.date(), QLocale::ShortFormat) +
                 QStringLiteral(" / ") +
                 locale.toString(now.time(), LongTimeFormatWithoutZone(locale));
    lines << QStringLiteral("Input file: \"") + inFile + u'"';
    lines << QStringLiteral("Output file: \"") + outFile + u'"';
    if (!params.isEmpty())
        lines << QStringLiteral("Parameters: ") + params;
    lines << QString();
    lines << SplitLines(entry);
    return lines;
}

void AddErrorLogEntry(const QString &entry, const QString &inFile, const QString &outFile,
                      const QString &params, std::int32_t number)
{
    // Stamped with the current local time and formatted in the system locale, the default of
    // ErrorLogEntryLines.
    LogView().AppendLines(
        ErrorLogEntryLines(entry, inFile, outFile, params, number, QDateTime::currentDateTime()));
}

void ClearErrorLog()
{
    Batch.ErrorCount = 0;
    LogView().Clear();
}

// --- Files ----------------------------------------------------------------------------------

QString FitFileName(const QString &stem, const QString &suffix)
{
    // With no '/', slash is -1, so folder is empty and name is the whole stem.
    const qsizetype slash = stem.lastIndexOf(u'/');
    const QString folder = stem.left(slash + 1);
    QString name = stem.mid(slash + 1);
    // Lengths are counted in bytes of the file-name encoding rather than in characters, because
    // the limit is in bytes.
    const qsizetype suffixBytes = QFile::encodeName(suffix).size();
    // If even an empty name cannot fit beside the suffix, the loop stops at empty and folder +
    // suffix is returned as it is.
    while (!name.isEmpty() && QFile::encodeName(name).size() + suffixBytes > MaxFileNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1); // never half a character
    }
    return folder + name + suffix;
}

QString UniqueFileName(const QString &fileName, const QString &separator, std::int32_t width,
                       const std::function<bool(const QString &)> &alsoTaken)
{
    // Any entry of that name, a dangling symbolic link included: writing to the name would
    // otherwise go through the link.
    auto taken = [&alsoTaken](const QString &name) {
        // An empty alsoTaken is skipped, so only the file system decides.
        return platform::EntryExists(name) || (alsoTaken && alsoTaken(name));
    };
    if (!taken(fileName))
        return fileName;
    const QString ext = GetFileExtension(fileName, false);
    const QString stem = fileName.left(fileName.size() - ext.size());
    // The width is clamped to 0..32 digits; padding never cuts digits, so counter 1000 at width 3
    // stays "1000".
    const int digits = std::max(0, int(std::min<std::int32_t>(width, 32)));
    for (int i = 1; i <= 100000; ++i) {
        // The counter goes between stem and extension: with separator "_" and width 3 the first
        // try is the stem, "_001" and the extension. FitFileName shortens the stem when that name
        // grows too long.
        const QString candidate = FitFileName(
            stem, separator + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')) + ext);
        if (!taken(candidate))
            return candidate;
    }
    // Empty means all 100000 candidates were taken.
    return {};
}

QString GetBatPreviewFileName()
{
    // The temporary path loses any trailing dot or delimiter and gets exactly one delimiter, so
    // the script name joins cleanly.
    return IncludeTrailingPathDelimiter(ExcludeTrailingDotAndDelimiter(QDir::tempPath())) +
           QStringLiteral("kelvara_preview.sh");
}

QString ToolCannotStartText(const QString &Tool, const QString &Reason)
{
    return FormatLangStr(AppStrings.Main.ToolCannotStart, Tool, Reason);
}

bool IsSupportedMediaFile(const QString &fileName)
{
    // The extension is uppercased and then compared exactly with each table entry.
    const QString ext = GetFileExtension(fileName, true).toUpper();
    if (ext.isEmpty())
        return false;
    for (std::string_view e : MediaFileExts)
        if (ext == QLatin1StringView(e.data(), qsizetype(e.size())))
            return true;
    return false;
}

bool IsDefaultInputExt(const QString &ext)
{
    // ".MP4 " and "mp4" both become "MP4"; a lone "." becomes empty and is rejected.
    QString e = ext.toUpper().trimmed();
    if (e.startsWith(u'.'))
        e.remove(0, 1);
    if (e.isEmpty())
        return false;
    // The table is one comma-separated text; contains compares it case-sensitively with the
    // uppercased extension.
    return TableStr(DefaultInputExts).split(u',').contains(e);
}

bool GetFileTimes(const QString &fileName, TFileTimes &times)
{
    const auto t = platform::ReadFileTimes(fileName);
    if (!t)
        return false;
    // The platform read may carry no creation time, which is stored as an invalid QDateTime.
    times.CreationTime = t->creation ? FromStamp(*t->creation) : QDateTime();
    times.LastAccessTime = FromStamp(t->lastAccess);
    times.LastWriteTime = FromStamp(t->lastWrite);
    return true;
}

bool SetFileTimes(const QString &fileName, const TFileTimes &times)
{
    // The current times are read first so that an invalid time in times keeps the file's own
    // value. A file whose times cannot be read fails before anything is written.
    const auto current = platform::ReadFileTimes(fileName);
    if (!current)
        return false;
    return platform::SetFileTimes(fileName, ToStamp(times.LastAccessTime, current->lastAccess),
                                  ToStamp(times.LastWriteTime, current->lastWrite));
}

// --- Texts and numbers ----------------------------------------------------------------------

double TimeStrToSeconds(const QString &timeStr)
{
    QString s = timeStr;
    // "01:02:03,5" becomes "01:02:03.5"; 1 h, 2 min and 3.5 s give 3723.5.
    s.replace(u',', u'.');
    s.remove(u' ');
    const qsizetype first = s.indexOf(u':');
    if (first < 0)
        return 0;
    bool ok = false;
    int h = s.left(first).toInt(&ok);
    if (!ok)
        h = 0;
    const QString rest = s.mid(first + 1);
    const qsizetype second = rest.indexOf(u':');
    int m = 0;
    double sec = 0;
    // Minutes and seconds are read only when a second colon follows the first.
    if (second >= 0) {
        m = rest.left(second).toInt(&ok);
        if (!ok)
            m = 0;
        // The C locale parses '.' whatever the system locale is; infinite or NaN seconds count as
        // 0.
        sec = QLocale::c().toDouble(rest.mid(second + 1), &ok);
        if (!ok || !std::isfinite(sec))
            sec = 0;
    }
    return double(h) * 3600 + double(m) * 60 + sec;
}

QString VolumeToFactorStr(std::int32_t volume)
{
    // Widened to 64 bits so that negating the lowest int32 cannot overflow. For -5, a is 5, the
    // text is "0.05" and the result "-0.05".
    const std::int64_t v = volume;
    const std::int64_t a = v < 0 ? -v : v;
    const QString text = QString::number(a / 100) + u'.' +
                         QStringLiteral("%1").arg(int(a % 100), 2, 10, QLatin1Char('0'));
    return v < 0 ? u'-' + text : text;
}

QString GetFirstWord(const QString &text)
{
    QString s = text.trimmed();
    // Only the first occurrence of each mark becomes a blank: "aac, 48000 Hz" turns into "aac
    // 48000 Hz" and gives "aac".
    for (QChar c : {u',', u'.', u':'}) {
        const qsizetype i = s.indexOf(c);
        if (i >= 0)
            s[i] = u' ';
    }
    const qsizetype blank = s.indexOf(u' ');
    return blank < 0 ? s : s.left(blank);
}

QByteArray StrToOem(const QString &text)
{
    QByteArray result;
    result.reserve(text.size());
    // Iterates UTF-16 units, so a character outside the Basic Multilingual Plane gives two '?'.
    for (QChar c : text)
        result.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return result;
}

bool StartsWithDigits(const QString &text)
{
    const QString s = text.trimmed();
    return !s.isEmpty() && s[0] >= u'0' && s[0] <= u'9';
}

QChar GetDecimalSeparator()
{
    const QString sep = QLocale::system().decimalPoint();
    // The decimal point comes as a string: an empty one falls back to '.', and a longer one keeps
    // only its first unit.
    return sep.isEmpty() ? QChar(u'.') : sep[0];
}

// --- Grid -----------------------------------------------------------------------------------

bool IsValidGridRow(const QAbstractItemModel *grid, int row)
{
    // A null model counts as having no rows.
    return grid && row >= 0 && row < grid->rowCount();
}

void ClearGridInfo(TGridInfo &info)
{
    // Resets every field to the struct's default initialisers.
    info = TGridInfo{};
}

// --- Output-directory lists -----------------------------------------------------------------

// From foundation/TextFile.h, whose SplitLines would clash with this unit's own.
QString DecodeText(QByteArrayView bytes);

bool ReadDirListFile(const QString &fileName, QVector<TListFileRec> &list,
                     bool excludeTrailingDelimiter)
{
    // A file that does not exist succeeds with nothing added, unlike one that exists but cannot be
    // opened or read.
    if (!platform::EntryExists(fileName))
        return true;
    QFile file;
    if (!platform::OpenRegularFileForRead(file, fileName))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    bool wellFormed = true;
    // Records are appended after whatever list already holds; the list is not cleared.
    for (const TDirListSection &section : ParseIni(DecodeText(bytes), &wellFormed)) {
        if (section.Name.isEmpty())
            continue;
        bool found = false;
        QString value = section.Value(QLatin1StringView("Value"), &found);
        // One bracket is taken off each end, so "Value=[/media/out]" gives "/media/out".
        if (value.startsWith(u'['))
            value.remove(0, 1);
        if (value.endsWith(u']'))
            value.chop(1);
        if (excludeTrailingDelimiter)
            value = ExcludeTrailingDotAndDelimiter(value);
        // Empty values are skipped, as are sections without a name.
        if (value.isEmpty())
            continue;
        const QString activeText = section.Value(QLatin1StringView("Active"), &found);
        bool ok = false;
        const int active = activeText.toInt(&ok);
        // A missing or non-numeric Active counts as active; only a number equal to 0 makes an item
        // inactive.
        list.append({!ok || active != 0, value});
    }
    // Sections from a malformed file are still appended; the false return tells the caller not to
    // write that list back over the file.
    return wellFormed;
}

bool WriteDirListFile(const QString &fileName, const QVector<TListFileRec> &list,
                      bool writeEncodingLine, bool excludeTrailingDelimiter, const QString &comment)
{
    QStringList lines;
    if (writeEncodingLine)
        lines << QStringLiteral(";Encoding: UTF-8");
    // Only the comment's first line gets ';' here. DirListHistoryComment supplies the others
    // itself: ";" + "\r\n;List of directories\r\n;" splits into ";", ";List of directories" and
    // ";".
    if (!comment.isEmpty())
        lines << SplitLines(u';' + comment);
    for (qsizetype k = 0; k < list.size(); ++k) {
        const TListFileRec &item = list[k];
        const QString dir = excludeTrailingDelimiter
                                ? ExcludeTrailingDotAndDelimiter(item.ItemValue)
                                : item.ItemValue;
        // Sections are numbered from 1 with two-digit padding: Item_01 to Item_99, then Item_100.
        lines << QStringLiteral("[Item_%1]").arg(k + 1, 2, 10, QLatin1Char('0'))
              << (item.Active ? QStringLiteral("Active=1") : QStringLiteral("Active=0"))
              << QStringLiteral("Value=[") + dir + u']' << QString();
    }
    // A UTF-8 byte-order mark comes before the first line, and every line, the last included, ends
    // in CR LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed save
    // leaves the previous list in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // A short write discards the temporary file instead of committing part of a list.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int AddListFileRec(bool active, const QString &itemValue, QVector<TListFileRec> &list)
{
    list.append({active, itemValue});
    // The list has just grown by one, so the new item's index is size - 1.
    return int(list.size() - 1);
}

void ClearListFileRecs(QVector<TListFileRec> &list)
{
    list.clear();
}

void RemoveDuplicateDirs(QVector<TListFileRec> &list)
{
    // Empty lists and lists of more than 1000 items are left unchanged.
    if (list.isEmpty() || list.size() > 1000)
        return;
    auto key = [](const TListFileRec &r) {
        // Trimmed and given a trailing delimiter, so a folder written with and without its
        // delimiter compares equal.
        return IncludeTrailingPathDelimiter(r.ItemValue.trimmed());
    };
    // Walking from the last item, a folder already seen later is a duplicate.
    QSet<QString> seen;
    QVector<bool> keep(list.size(), false);
    // For the list /a, /b, /a/ the kept items are /b and /a/, in that order.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString k = key(list[i]);
        if (!seen.contains(k)) {
            seen.insert(k);
            keep[i] = true;
        }
    }
    QVector<TListFileRec> result;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (keep[i])
            result.append(list[i]);
    list = std::move(result);
}

} // namespace kelvara
