/*
 * Turns number texts into integers and doubles, and numbers and times into texts. Every integer
 * reader goes through the one parseInteger template. It works on the unsigned twin of the target
 * type, so the overflow checks and the final sign need no signed overflow. The hexadecimal, byte
 * and default-returning readers only wrap or range-check its result. Floating-point input is read
 * with a locale that rejects group separators. The time formatters split a millisecond count with
 * integer division and zero-pad each field.
 */
#include "foundation/Conversion.h"

#include "foundation/Strings.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <type_traits>

namespace kelvara
{

namespace
{

// Value of one hexadecimal digit of either case; -1 for anything else, which parseInteger takes as
// a bad text.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The one integer reader behind TryStrToInt and TryStrToInt64 (rules in the header).
template <typename T> bool parseInteger(const QString &S, T &Value)
{
    using U = std::make_unsigned_t<T>;
    const qsizetype n = S.size();
    qsizetype i = 0;
    // Only U+0020 blanks are skipped, and only in front; a trailing blank later fails the digit
    // test.
    while (i < n && S.at(i) == u' ')
        ++i;
    bool negative = false;
    // The sign comes before any "$" or "0x", so "-$10" reads as -16 while "$-10" fails.
    if (i < n && (S.at(i) == u'+' || S.at(i) == u'-')) {
        negative = S.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && S.at(i) == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && S.at(i) == u'0' && (S.at(i + 1) == u'x' || S.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left after the blanks, sign and prefix: "", "-", "$" and "0x" all fail here.
    if (i == n)
        return false;

    U magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(S.at(i).unicode());
            // A further digit is refused once the top four bits hold anything, so no set bit is
            // shifted out: "$FFFFFFFF" as qint32 gives magnitude 0xFFFFFFFF, stored as -1, while a
            // ninth significant digit fails.
            if (d < 0 || magnitude > (std::numeric_limits<U>::max() >> 4))
                return false;
            magnitude = static_cast<U>((magnitude << 4) | static_cast<U>(d));
        }
    } else {
        // A negative decimal may reach one past the type's maximum, the magnitude of its minimum:
        // 2147483648 for qint32.
        const U limit = negative ? static_cast<U>(std::numeric_limits<T>::max()) + 1u
                                 : static_cast<U>(std::numeric_limits<T>::max());
        for (; i < n; ++i) {
            const char16_t c = S.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            const U d = static_cast<U>(c - u'0');
            // The overflow test runs before multiplying. For "2147483648" as qint32 the last step
            // has magnitude 214748364, d 8 and bound (2147483647 - 8) / 10 = 214748363, so it
            // fails. With a "-" the bound is 214748364, and the text reads as the minimum.
            if (magnitude > (limit - d) / 10u)
                return false;
            magnitude = static_cast<U>(magnitude * 10u + d);
        }
    }
    // Unsigned arithmetic, then the modular conversion of C++20: exact for every bit pattern.
    Value = static_cast<T>(negative ? static_cast<U>(0u - magnitude) : magnitude);
    return true;
}

// The default locale with group separators rejected, built anew on each call so it follows
// whatever the default locale is at that moment.
QLocale inputLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

QString pad2(qint64 Value)
{
    return PadLeft(QString::number(Value), 2, u'0');
}

QString pad3(qint64 Value)
{
    return PadLeft(QString::number(Value), 3, u'0');
}

QString hms(qint64 Hours, qint64 Minutes, qint64 Seconds)
{
    return pad2(Hours) + u':' + pad2(Minutes) + u':' + pad2(Seconds);
}

} // namespace

bool TryStrToInt(const QString &S, qint32 &Value)
{
    return parseInteger(S, Value);
}

bool TryStrToInt64(const QString &S, qint64 &Value)
{
    return parseInteger(S, Value);
}

qint32 StrToIntDef(const QString &S, qint32 Default)
{
    qint32 value = Default;
    // Value starts as Default, but the result is picked from the return value, so a failed read
    // always gives Default.
    return TryStrToInt(S, value) ? value : Default;
}

qint64 StrToInt64Def(const QString &S, qint64 Default)
{
    qint64 value = Default;
    return TryStrToInt64(S, value) ? value : Default;
}

qint32 StrToInt(const QString &S)
{
    qint32 value = 0;
    if (!TryStrToInt(S, value))
        throw EConvertError("'" + S.toStdString() + "' is not a valid integer value");
    return value;
}

bool TryStrToFloat(const QString &S, double &Value)
{
    // Blanks around the number are allowed, other white space is not.
    qsizetype first = 0;
    qsizetype last = S.size();
    // Only spaces are trimmed here, from both ends, before the text goes to the locale.
    while (first < last && S.at(first) == u' ')
        ++first;
    while (last > first && S.at(last - 1) == u' ')
        --last;
    bool ok = false;
    const double value = inputLocale().toDouble(QStringView(S).mid(first, last - first), &ok);
    // A result that is not finite is refused like a bad text, and Value stays unchanged.
    if (!ok || !std::isfinite(value))
        return false;
    Value = value;
    return true;
}

bool TryHexToInt64(const QString &S, qint64 &Value)
{
    if (S.isEmpty())
        return false;
    // A "$" is put in front unless present, so the integer reader sees only hexadecimal. "0x10"
    // becomes "$0x10" and fails at "x". "-10" becomes "$-10" and fails, since "-" is no hex digit.
    return TryStrToInt64(S.startsWith(u'$') ? S : u'$' + S, Value);
}

bool TryHexToByte(const QString &S, quint8 &Value)
{
    qint64 value = 0;
    // The 64-bit read accepts "FFFFFFFFFFFFFFFF" as -1; the range check refuses it, so only values
    // 0 to FF pass.
    if (!TryHexToInt64(S, value) || value < 0 || value > 255)
        return false;
    Value = static_cast<quint8>(value);
    return true;
}

bool TryStrToByte(const QString &S, quint8 &Value)
{
    qint32 value = 0;
    if (!TryStrToInt(S, value) || value < 0 || value > 255)
        return false;
    Value = static_cast<quint8>(value);
    return true;
}

namespace
{

// The sign rules shared by both shape checks; returns the text left for the character test.
bool signShapeOk(QString &S, bool IgnoreSpaces)
{
    // Every blank is removed, also those between digits, so "1 2" checks as "12".
    if (IgnoreSpaces)
        S.remove(u' ');
    const qsizetype minus = S.count(u'-');
    // More than one "-", or a "-" anywhere but first, fails: "--1" and "1-" are refused.
    if (minus > 1 || (minus == 1 && !S.startsWith(u'-')))
        return false;
    // One leading "+" is dropped so the caller's character test need not allow it; a second "+"
    // stays and fails there.
    if (S.startsWith(u'+'))
        S.remove(0, 1);
    return true;
}

} // namespace

bool IsValidIntStr(const QString &S, bool IgnoreSpaces)
{
    QString text = S;
    if (!signShapeOk(text, IgnoreSpaces))
        return false;
    // The "-" allowed here can only be the leading one, since signShapeOk refused any other.
    for (const QChar ch : text)
        if (!CharIsDigit(ch) && ch != u'-')
            return false;
    return true;
}

bool IsValidFloatStr(const QString &S, bool IgnoreSpaces)
{
    QString text = S;
    if (!signShapeOk(text, IgnoreSpaces))
        return false;
    // Upper case lets one count cover both "e" and "E".
    text = text.toUpper();
    if (text.count(u'E') > 1)
        return false;
    const qsizetype points = text.count(u'.');
    const qsizetype commas = text.count(u',');
    // One "." and one "," together also fail, as only one decimal mark may appear: "1.2" and "1,2"
    // pass, "1.000,5" does not.
    if (points > 1 || commas > 1 || points + commas == 2)
        return false;
    for (const QChar ch : text)
        if (!CharIsDigit(ch) && ch != u'-' && ch != u'E' && ch != u'.' && ch != u',')
            return false;
    return true;
}

bool CanStrToInt(const QString &S)
{
    qint32 value = 0;
    return TryStrToInt(S, value);
}

bool CanStrToFloat(const QString &S)
{
    double value = 0;
    return TryStrToFloat(S, value);
}

double StrToFloatDefAnySep(const QString &S, double Default)
{
    // Both marks become the character DecimalSeparatorChar gives, so "1,5" and "1.5" read alike. A
    // text with both, such as "1.234,5", then holds two separators and yields Default.
    const QChar separator = DecimalSeparatorChar();
    QString text = S;
    text.replace(u',', separator).replace(u'.', separator);
    double value = Default;
    return TryStrToFloat(text, value) ? value : Default;
}

qint32 TextToInt(const QString &S)
{
    return StrToInt(S);
}

QString IntToText(qint32 Value)
{
    return QString::number(Value);
}

QString Int64ToText(qint64 Value)
{
    return QString::number(Value);
}

QString BoolToText(bool Flag, const QString &TrueText, const QString &FalseText)
{
    return Flag ? TrueText : FalseText;
}

QString BoolToStr01(bool Flag)
{
    return Flag ? QStringLiteral("1") : QStringLiteral("0");
}

// For 3000000 seconds, the product 3000000000 fits in 64 bits, stays 3000000000 as quint32 and
// becomes -1294967296 as qint32.
qint32 SecToMs(qint32 Seconds)
{
    // Wraps like the 32-bit multiplication it stands for, without signed overflow.
    return static_cast<qint32>(static_cast<quint32>(static_cast<qint64>(Seconds) * 1000));
}

QString MsToSecStr(qint32 Ms, int SecondsWidth, int MillisecondsWidth)
{
    // Split the magnitude so a negative count reads "-1.234", not "-1.-234".
    const qint64 magnitude = Ms < 0 ? -static_cast<qint64>(Ms) : Ms;
    // For -1234 with widths 1 and 3, magnitude 1234 splits into "1" and "234", giving "-1.234".
    // Widening to qint64 keeps the magnitude of the smallest qint32 exact.
    QString text = PadLeft(QString::number(magnitude / 1000), SecondsWidth, u'0') + u'.' +
                   PadLeft(QString::number(magnitude % 1000), MillisecondsWidth, u'0');
    if (Ms < 0)
        text.prepend(u'-');
    return text;
}

QString MsToTimeStr(qint64 Ms, bool ShortFormat)
{
    // Zero and negative counts give all zeros in the chosen format.
    if (Ms <= 0)
        return ShortFormat ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00.000");
    if (ShortFormat) {
        // Round to whole seconds without adding to Ms, which could overflow.
        const qint64 seconds = Ms / 1000 + (Ms % 1000 >= 500 ? 1 : 0);
        // 1500 rounds to 2 s, "00:00:02"; 3599500 rounds to 3600 s, "01:00:00". pad2 only adds
        // zeros, so 100 hours and more print three or more digits.
        return hms(seconds / 3600, seconds % 3600 / 60, seconds % 60);
    }
    // 3723004 splits into 1 h, 2 min, 3 s and 4 ms: "01:02:03.004".
    return hms(Ms / 3600000, Ms % 3600000 / 60000, Ms % 60000 / 1000) + u'.' + pad3(Ms % 1000);
}

QString MsToTimeStrFmt(quint32 Ms, int Kind, bool OmitZeroHours)
{
    const quint32 hours = Ms / 3600000;
    const quint32 minutes = Ms % 3600000 / 60000;
    const quint32 rest = Ms % 60000;
    const quint32 seconds = rest / 1000;
    const quint32 millis = rest % 1000;
    // Kinds 0 and below drop the seconds and ignore OmitZeroHours.
    if (Kind < 1)
        return pad2(hours) + u':' + pad2(minutes);
    QString text = pad2(minutes) + u':' + pad2(seconds);
    if (!(OmitZeroHours && hours == 0))
        text = pad2(hours) + u':' + text;
    // Tenths are truncated: 65999 ms with hours shown gives "00:01:05.9".
    if (Kind == 2)
        text += u'.' + QString::number(millis / 100);
    else if (Kind > 2)
        text += u'.' + pad3(millis);
    return text;
}

QString SecToTimeStr(qint32 Seconds)
{
    // Seconds times 1000 is taken in 64 bits, then reduced modulo 2^32 into the unsigned count.
    return MsToTimeStrFmt(static_cast<quint32>(static_cast<qint64>(Seconds) * 1000), 1, false);
}

QString DateTimeToStrEx(bool IncludeMs, const QString &DateSeparator, const QString &TimeSeparator,
                        const QDateTime &DateTime, const QString &DateTimeSeparator,
                        const QString &MsSeparator)
{
    // Only reorders the arguments for DateTimeToStrSep.
    return DateTimeToStrSep(DateSeparator, TimeSeparator, DateTimeSeparator, DateTime, MsSeparator,
                            IncludeMs);
}

QString DateTimeToStrSep(const QString &DateSeparator, const QString &TimeSeparator,
                         const QString &DateTimeSeparator, const QDateTime &DateTime,
                         const QString &MsSeparator, bool IncludeMs)
{
    const QDate date = DateTime.date();
    const QTime time = DateTime.time();
    // The year is not padded, so a year below 1000 prints fewer than four digits.
    QString text = QString::number(date.year()) + DateSeparator + pad2(date.month()) +
                   DateSeparator + pad2(date.day()) + DateTimeSeparator + pad2(time.hour()) +
                   TimeSeparator + pad2(time.minute()) + TimeSeparator + pad2(time.second());
    if (IncludeMs)
        text += MsSeparator + pad3(time.msec());
    return text;
}

} // namespace kelvara
