#pragma once

// Number texts and time texts. Numbers written for the tools never depend on the locale;
// numbers a person types are read with the user's locale (the default QLocale) and never
// with digit grouping, so under German "1.234" is not 1234. Only TextToInt and StrToInt raise.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace kelvara
{

// The conversion error of TextToInt and StrToInt.
class EConvertError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// ---- The integer conversion of the program ------------------------------------------------
// Every "integer text" the program reads goes through these (settings, colours, bytes):
//   optional leading blanks (spaces), an optional "+" or "-", then either decimal digits or
//   hexadecimal digits (either case) behind "$", "0x" or "0X"; nothing may follow the digits,
//   not even a blank. Decimal values must fit the type. Hexadecimal values may use every bit
//   of the type's width, so "$FFFFFFFF" is -1 as 32-bit (colour values with a system-colour
//   byte need that); more bits fail. Value is left unchanged when the result is false.
bool TryStrToInt(const QString &S, qint32 &Value);
bool TryStrToInt64(const QString &S, qint64 &Value);
qint32 StrToIntDef(const QString &S, qint32 Default);
qint64 StrToInt64Def(const QString &S, qint64 Default);
// The same conversion, raising EConvertError for a bad text.
qint32 StrToInt(const QString &S);

// ---- Locale-read floating-point numbers ---------------------------------------------------
// A number as a person types it: the user's locale, no group separators, blanks around it
// allowed, exponent allowed. Infinity and NaN are not numbers here.
bool TryStrToFloat(const QString &S, double &Value);

// ---- Parsing and validation ---------------------------------------------------------------
// Hexadecimal digits with an optional leading "$" ("0x10" fails); false for an empty text.
bool TryHexToInt64(const QString &S, qint64 &Value);
bool TryHexToByte(const QString &S, quint8 &Value);
// TryStrToInt, then only 0..255.
bool TryStrToByte(const QString &S, quint8 &Value);

// Shape checks of number texts (no conversion): at most one "-", and only first; a leading
// "+" allowed; an empty text passes. Blanks are removed first when IgnoreSpaces is set.
bool IsValidIntStr(const QString &S, bool IgnoreSpaces);
// As IsValidIntStr, plus at most one "E" (either case) and one decimal mark, "." or ",".
bool IsValidFloatStr(const QString &S, bool IgnoreSpaces);

bool CanStrToInt(const QString &S);
bool CanStrToFloat(const QString &S);
// Both "," and "." count as the decimal mark (numbers printed by the tools); Default when the
// text is no number.
double StrToFloatDefAnySep(const QString &S, double Default);
// StrToInt: raises EConvertError for a bad text.
qint32 TextToInt(const QString &S);
QString IntToText(qint32 Value);
QString Int64ToText(qint64 Value);
QString BoolToText(bool Flag, const QString &TrueText, const QString &FalseText);
QString BoolToStr01(bool Flag);

// ---- Durations and date-times -------------------------------------------------------------
// Seconds * 1000, wrapping in 32 bits as the callers expect (no overflow check).
qint32 SecToMs(qint32 Seconds);
// Whole seconds zero-padded to SecondsWidth, ".", milliseconds zero-padded to
// MillisecondsWidth (0 = no padding): 65007, 4, 3 gives "0065.007". A negative count gets
// its "-" in front of the padded seconds.
QString MsToSecStr(qint32 Ms, int SecondsWidth, int MillisecondsWidth);
// "hh:mm:ss" (short: rounded to the nearest second, 500 ms up) or "hh:mm:ss.zzz" (long);
// more hour digits when needed; "00:00:00"/"00:00:00.000" for 0 or less.
QString MsToTimeStr(qint64 Ms, bool ShortFormat);
// Kind 0 "hh:mm"; 1 "hh:mm:ss"; 2 "hh:mm:ss.t" (tenths); 3 and above "hh:mm:ss.zzz"; kinds
// below 0 are written as kind 0. No rounding. For kinds 1 and above OmitZeroHours leaves out
// zero hours and their ":".
QString MsToTimeStrFmt(quint32 Ms, int Kind, bool OmitZeroHours);
// "hh:mm:ss" of Seconds (MsToTimeStrFmt kind 1, hours always shown).
QString SecToTimeStr(qint32 Seconds);
// year, month, day, hour, minute, second (all but the year zero-padded to two digits), then
// MsSeparator and three digits of milliseconds when IncludeMs is set:
// "2024-03-07_09;05;01.042" for "-", ";", "_", ".".
QString DateTimeToStrEx(bool IncludeMs, const QString &DateSeparator, const QString &TimeSeparator,
                        const QDateTime &DateTime, const QString &DateTimeSeparator,
                        const QString &MsSeparator);
QString DateTimeToStrSep(const QString &DateSeparator, const QString &TimeSeparator,
                         const QString &DateTimeSeparator, const QDateTime &DateTime,
                         const QString &MsSeparator, bool IncludeMs);

} // namespace kelvara
