/*
 * String helpers in a style of 1-based positions: trimming, splitting, padding, replacing, digit
 * grouping, file sizes as text, and tidying file names and paths. The anonymous-namespace helpers
 * back the public ones. caseOf turns an IgnoreCase flag into a Qt case mode for RemoveAll,
 * ReplaceAll and ReplaceFirst. groupedNumber, with groupDigits, backs IntToStrSep and
 * Int64ToStrSep. The functions that report a position give it 1-based, with 0 for none.
 */
#include "foundation/Strings.h"

#include <QLocale>
#include <QRandomGenerator>

#include <cmath>

namespace kelvara
{

namespace
{

Qt::CaseSensitivity caseOf(bool IgnoreCase)
{
    return IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Groups the decimal digits of a magnitude; the sign is the caller's.
QString groupDigits(quint64 Magnitude, QChar Separator)
{
    QString digits = QString::number(Magnitude);
    const qsizetype n = digits.size();
    // From the right end towards the left, so earlier insertions move nothing still to come.
    // None goes in front of the first digit.
    for (qsizetype k = 1; k <= n / 3; ++k) {
        // For "1234567" (n = 7): k = 1 puts a separator at 4, giving "1234,567", and k = 2 puts
        // one at 1, giving "1,234,567". For n = 6, k = 2 gives at = 0, which is skipped.
        const qsizetype at = n - 3 * k;
        if (at > 0)
            digits.insert(at, Separator);
    }
    return digits;
}

QString groupedNumber(qint64 Value, QChar Separator)
{
    const bool negative = Value < 0;
    // Unsigned negation keeps the lowest 64-bit value exact.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(Value) : quint64(Value);
    QString text = groupDigits(magnitude, Separator);
    if (negative)
        text.prepend(u'-');
    return text;
}

} // namespace

QChar DecimalSeparatorChar()
{
    // The locale's decimal point is a string; only its first character is used, and '.' is used
    // when it is empty.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

QString RandomHexStr(int Count, const QString &Separator, bool LowerCase)
{
    QString result;
    for (int i = 0; i < Count; ++i) {
        if (i > 0)
            result += Separator;
        const quint32 byte = QRandomGenerator::global()->bounded(256u);
        // Each byte becomes two hex digits, zero-padded. With LowerCase the whole result is
        // lowered at the end, so letters in Separator are lowered too.
        result += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
    }
    return LowerCase ? result.toLower() : result;
}

QString SurroundStr(const QString &S, QChar LeftChar, QChar RightChar)
{
    return LeftChar + S + RightChar;
}

QString StripBounds(const QString &S, const QString &Prefix, const QString &Suffix)
{
    QString result = S;
    // Prefix and Suffix are each removed at most once. Removing the prefix first means one short
    // string is not stripped twice.
    if (!Prefix.isEmpty() && result.startsWith(Prefix))
        result.remove(0, Prefix.size());
    if (!Suffix.isEmpty() && result.endsWith(Suffix))
        result.chop(Suffix.size());
    return result;
}

void SplitStrToArray(const QString &S, QStringList &Parts, const QString &Separator)
{
    // An empty S gives no parts, and an empty Separator gives S as one part. A leading or doubled
    // separator yields empty parts, but a trailing one does not: ",a,,b," gives "", "a", "", "b".
    Parts.clear();
    if (S.isEmpty())
        return;
    qsizetype from = 0;
    if (!Separator.isEmpty()) {
        qsizetype at;
        while ((at = S.indexOf(Separator, from)) >= 0) {
            Parts.append(S.mid(from, at - from));
            from = at + Separator.size();
        }
    }
    if (from < S.size())
        Parts.append(S.mid(from));
}

QString TrimLow(const QString &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    // Every character at or below the space code is trimmed, control characters included; other
    // Unicode whitespace stays.
    while (first < last && S.at(first).unicode() <= u' ')
        ++first;
    while (last > first && S.at(last - 1).unicode() <= u' ')
        --last;
    return S.mid(first, last - first);
}

QString UpperTrim(const QString &S)
{
    // Uppercasing happens before trimming, so the result is trimmed by the same rule as TrimLow.
    return TrimLow(S.toUpper());
}

QString FileSizeToStr(qint64 Size, const QString &UnitText)
{
    const double x = std::fabs(static_cast<double>(Size));
    QString text;
    if (x < 1024.0) {
        // Below 1024 the count is padded to two columns and followed by UnitText; for example, 5
        // gives " 5" plus UnitText.
        text = PadLeft(QString::number(static_cast<qint64>(x)), 2, u' ') + UnitText;
    } else {
        double value;
        const char *unit;
        if (x < 1048576.0) {
            value = x / 1024.0;
            unit = " KB";
        } else if (x < 1073741824.0) {
            value = x / 1024.0 / 1024.0;
            unit = " MB";
        } else {
            value = x / 1024.0 / 1024.0 / 1024.0;
            unit = " GB";
        }
        // Whole hundredths, ties to even; written by hand so no locale can touch the point.
        const qint64 hundredths = static_cast<qint64>(std::nearbyint(value * 100.0));
        text = QString::number(hundredths / 100) + u'.' +
               PadLeft(QString::number(hundredths % 100), 2, u'0') + QLatin1String(unit);
    }
    if (Size < 0)
        text.prepend(u'-');
    return text;
}

QString RemoveAll(const QString &S, const QString &SubStr, bool IgnoreCase)
{
    if (SubStr.isEmpty())
        return S;
    QString result = S;
    return result.remove(SubStr, caseOf(IgnoreCase));
}

QString ReplaceAll(const QString &S, const QString &OldPattern, const QString &NewPattern,
                   bool IgnoreCase)
{
    // QString::replace would put NewPattern between every character for an empty pattern.
    if (OldPattern.isEmpty())
        return S;
    QString result = S;
    return result.replace(OldPattern, NewPattern, caseOf(IgnoreCase));
}

QString ReplaceFirst(const QString &S, const QString &OldPattern, const QString &NewPattern,
                     bool IgnoreCase)
{
    if (OldPattern.isEmpty())
        return S;
    const qsizetype at = S.indexOf(OldPattern, 0, caseOf(IgnoreCase));
    if (at < 0)
        return S;
    QString result = S;
    return result.replace(at, OldPattern.size(), NewPattern);
}

QString RemoveSpaces(const QString &S)
{
    QString result = S;
    return result.remove(u' ');
}

int FirstNonDigitPos(const QString &S)
{
    // An empty S or an all-digit S gives 0. Otherwise the result is the 1-based position of the
    // first non-digit.
    for (qsizetype i = 0; i < S.size(); ++i)
        if (!CharIsDigit(S.at(i)))
            return static_cast<int>(i + 1);
    return 0;
}

bool CharIsDigit(QChar Ch)
{
    return Ch.unicode() >= u'0' && Ch.unicode() <= u'9';
}

int CharCount(QChar Ch, const QString &S)
{
    return static_cast<int>(S.count(Ch));
}

int LastCharPos(const QString &S, QChar Ch)
{
    // lastIndexOf gives -1 when Ch is absent, so the result is 0.
    return static_cast<int>(S.lastIndexOf(Ch) + 1);
}

QString GetFileExtension(const QString &FileName, bool WithoutDot)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // A dot before the last path delimiter belongs to a directory name, so "dir.x/file" has no
    // extension.
    if (dot < 0 || dot < FileName.lastIndexOf(PathDelim))
        return QString();
    return FileName.mid(WithoutDot ? dot + 1 : dot);
}

QString RemoveTrailingChar(const QString &S, QChar Ch)
{
    if (!S.isEmpty() && S.back() == Ch)
        return S.left(S.size() - 1);
    return S;
}

QString PadLeft(const QString &S, int Length, QChar PadChar)
{
    // Truncation is off, so a string longer than Length comes back whole.
    return S.rightJustified(Length, PadChar, false);
}

QString PadRight(const QString &S, int Length, QChar PadChar)
{
    return S.leftJustified(Length, PadChar, false);
}

QString SanitizeFileName(const QString &FileName, const QString &ReplaceWith,
                         bool ReplaceDoubleQuotes)
{
    QString result = FileName;
    if (ReplaceDoubleQuotes)
        result.replace(u'"', u'\'');
    // Each listed character becomes ReplaceWith, which may be empty or longer than one character.
    for (const QChar ch : {u'?', u'*', u':', u'/', u'\\', u'<', u'>', u'|'})
        result.replace(ch, ReplaceWith);
    // Control characters (line breaks, tabs, ESC, DEL) have no place in a name either.
    QString clean;
    clean.reserve(result.size());
    for (const QChar ch : result) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            clean += ReplaceWith;
        else
            clean += ch;
    }
    return clean;
}

QString IncludeTrailingPathDelimiter(const QString &Path)
{
    if (Path.isEmpty() || Path.endsWith(PathDelim))
        return Path;
    return Path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString &Path)
{
    // The size check keeps a path that is only the delimiter unchanged.
    if (Path.size() > 1 && Path.endsWith(PathDelim))
        return Path.left(Path.size() - 1);
    return Path;
}

QString ExcludeTrailingDotAndDelimiter(const QString &Path)
{
    QString result = Path;
    // "a/." first loses the dot, then the delimiter, giving "a".
    if (result.endsWith(QLatin1String("/.")))
        result.chop(1);
    return ExcludeTrailingPathDelimiter(result);
}

QString IntToStrSep(qint32 Value, QChar Separator)
{
    // The 32-bit value widens to qint64 without change.
    return groupedNumber(Value, Separator);
}

QString Int64ToStrSep(qint64 Value, QChar Separator)
{
    return groupedNumber(Value, Separator);
}

} // namespace kelvara
