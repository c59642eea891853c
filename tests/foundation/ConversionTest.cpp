/*
 * Checks the text conversion helpers: strict 32- and 64-bit integer parsing with '$' and '0x' hex,
 * byte readers, shape checks for number strings, locale-aware float parsing, and formatting of
 * durations and timestamps. Each table row runs every related entry point, so the Try, Def, Can
 * and throwing variants must agree on the same input. LocaleGuard switches the default QLocale for
 * one scope, so the float tests can run both under the C locale and under German, where the comma
 * is the decimal mark.
 */
#include <gtest/gtest.h>

#include "foundation/Conversion.h"

#include <QLocale>

#include <limits>
#include <optional>

using namespace kelvara;

namespace
{

// The member `saved` is initialised from the current default locale before the constructor body
// replaces it; that order is what lets the destructor put the earlier locale back.
struct LocaleGuard {
    QLocale saved;
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

const QLocale German(QLocale::German, QLocale::Germany);

} // namespace

// Each text is tried at both widths. Decimal values must fit the signed range, while hex may fill
// every bit, so "$FFFFFFFF" is -1 at 32 bits and 4294967295 at 64. A sign and leading blanks may
// come before the '$' or '0x' prefix, never after it.
TEST(Conversion, IntegerConversionTable)
{
    struct Case {
        const char *text;
        std::optional<qint64> as32, as64; // nullopt: the text is refused
    };
    const std::optional<qint64> no;
    const Case cases[] = {
        {"0", 0, 0},
        {"123", 123, 123},
        {"  42", 42, 42},
        {"+7", 7, 7},
        {"-7", -7, -7},
        {"  -$1f", -31, -31},
        {"$FF", 255, 255},
        {"$ff", 255, 255},
        {"0x10", 16, 16},
        {"0X10", 16, 16},
        {"-0x10", -16, -16},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648LL, -2147483648LL},
        {"2147483648", no, 2147483648LL},
        {"-2147483649", no, -2147483649LL},
        {"$7FFFFFFF", 2147483647, 2147483647},
        {"$FFFFFFFF", -1, 4294967295LL}, // hexadecimal may use every bit of the width
        {"$100000000", no, 4294967296LL},
        {"9223372036854775807", no, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", no, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", no, no},
        {"$FFFFFFFFFFFFFFFF", no, -1},
        {"$10000000000000000", no, no},
        {"", no, no},
        {"   ", no, no},
        {"-", no, no},
        {"+", no, no},
        {"$", no, no},
        {"0x", no, no},
        {"12 ", no, no}, // nothing may follow the digits
        {"1 2", no, no},
        {"\t12", no, no}, // only blanks lead
        {"12a", no, no},
        {"+-1", no, no},
        {"- 1", no, no},
        {"$-1", no, no},
        {"$0x1", no, no},
        {"1.0", no, no},
        {"1e3", no, no},
        {"0x1G", no, no},
        {"\xd9\xa3", no, no}, // an Arabic-Indic digit is no digit
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // 99 is a sentinel: a failed parse must leave it in place, and the same value serves as
        // the default for StrToIntDef.
        qint32 v32 = 99;
        const bool ok32 = TryStrToInt(text, v32);
        EXPECT_EQ(ok32, c.as32.has_value()) << c.text;
        EXPECT_EQ(v32, ok32 ? *c.as32 : 99) << c.text; // untouched on failure
        EXPECT_EQ(StrToIntDef(text, 99), ok32 ? *c.as32 : 99) << c.text;
        EXPECT_EQ(CanStrToInt(text), ok32) << c.text;

        qint64 v64 = 99;
        const bool ok64 = TryStrToInt64(text, v64);
        EXPECT_EQ(ok64, c.as64.has_value()) << c.text;
        EXPECT_EQ(v64, ok64 ? *c.as64 : 99) << c.text;
        EXPECT_EQ(StrToInt64Def(text, 99), ok64 ? *c.as64 : 99) << c.text;
    }
}

// The throwing variants accept exactly what TryStrToInt accepts and raise EConvertError on empty,
// malformed or out-of-range text.
TEST(Conversion, TextToIntRaisesTheConversionError)
{
    EXPECT_EQ(TextToInt(" -12"), -12);
    EXPECT_EQ(StrToInt("$10"), 16);
    EXPECT_THROW(TextToInt("abc"), EConvertError);
    EXPECT_THROW(TextToInt(""), EConvertError);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
}

// TryHexToByte reads bare or '$'-prefixed hex up to 255 and refuses '0x' and decimal readings such
// as "100". TryStrToByte follows the 32-bit integer rules, leading blank included, and then
// requires 0..255.
TEST(Conversion, HexAndByteReaders)
{
    struct Case {
        const char *text;
        std::optional<int> hexByte, strByte;
    };
    const std::optional<int> no;
    const Case cases[] = {
        {"FF", 255, no},       {"$ff", 255, 255}, {"100", no, 100}, {"$100", no, no},
        {"0x10", no, 16},      {"0", 0, 0},       {"255", no, 255}, {"256", no, no},
        {"", no, no},          {"-1", no, no},    {"$", no, no},    {" 12", no, 12},
        {"$FFFFFFFF", no, no}, // -1 as a 32-bit integer: no byte
        {"12 ", no, no},
    };
    for (const auto &c : cases) {
        quint8 b = 7;
        EXPECT_EQ(TryHexToByte(c.text, b), c.hexByte.has_value()) << c.text;
        if (c.hexByte) {
            EXPECT_EQ(b, *c.hexByte) << c.text;
        }
        b = 7;
        EXPECT_EQ(TryStrToByte(c.text, b), c.strByte.has_value()) << c.text;
        if (c.strByte) {
            EXPECT_EQ(b, *c.strByte) << c.text;
        }
    }
    qint64 v = 0;
    // Bare hex digits with the sign bit clear reach qint64 max.
    EXPECT_TRUE(TryHexToInt64("7fffffffffffffff", v));
    EXPECT_EQ(v, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(TryHexToInt64("0x10", v)); // "$0x10"
    EXPECT_FALSE(TryHexToInt64("", v));
}

// Only the shape is checked, so empty text and a lone sign pass, as a number still being typed
// would. With the second argument true, blanks anywhere are ignored. Floats allow one decimal
// mark, either '.' or ',', and one exponent.
TEST(Conversion, NumberShapeChecks)
{
    struct Case {
        const char *text;
        bool intStrict, intNoSpaces, floatStrict, floatNoSpaces;
    };
    const Case cases[] = {
        {"+12", true, true, true, true},
        {"-12", true, true, true, true},
        {"1-2", false, false, false, false},
        {"--1", false, false, false, false},
        {"1 2", false, true, false, true},
        {"", true, true, true, true},
        {"-", true, true, true, true},
        {"+", true, true, true, true},
        {"++1", false, false, false, false},
        {"12a", false, false, false, false},
        {"1.5E3", false, false, true, true},
        {"1.5e3", false, false, true, true},
        {"1,5", false, false, true, true},
        {"1,5.0", false, false, false, false}, // both decimal marks
        {"1..5", false, false, false, false},
        {"1E5E", false, false, false, false},
        {"- 1.5", false, false, false, true},
        {"1.5 ", false, false, false, true},
        {"- 15", false, true, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsValidIntStr(c.text, false), c.intStrict) << c.text;
        EXPECT_EQ(IsValidIntStr(c.text, true), c.intNoSpaces) << c.text;
        EXPECT_EQ(IsValidFloatStr(c.text, false), c.floatStrict) << c.text;
        EXPECT_EQ(IsValidFloatStr(c.text, true), c.floatNoSpaces) << c.text;
    }
}

// The default locale's decimal mark is the only one accepted, and its group separator is refused,
// so "1.234" is 1.234 in C but fails in German. Surrounding blanks pass in C; inf and nan never
// do.
TEST(Conversion, LocaleFloatsRejectGroupSeparators)
{
    struct Case {
        const char *text;
        std::optional<double> c, german;
    };
    const std::optional<double> no;
    const Case cases[] = {
        {"1.5", 1.5, no},    {"1,5", no, 1.5},    {"1.234", 1.234, no}, {"1,234", no, 1.234},
        {"1.234,5", no, no}, {"1,234.5", no, no}, {" 2.5 ", 2.5, no},   {"-3", -3, -3},
        {"1e3", 1000, 1000}, {"", no, no},        {"abc", no, no},      {"inf", no, no},
        {"nan", no, no},     {"1.5x", no, no},
    };
    for (const auto &c : cases) {
        {
            LocaleGuard english(QLocale::c());
            double v = 0;
            EXPECT_EQ(TryStrToFloat(c.text, v), c.c.has_value()) << "C " << c.text;
            if (c.c) {
                EXPECT_DOUBLE_EQ(v, *c.c) << c.text;
            }
            EXPECT_EQ(CanStrToFloat(c.text), c.c.has_value()) << "C " << c.text;
        }
        LocaleGuard german(German);
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.german.has_value()) << "de " << c.text;
        if (c.german) {
            EXPECT_DOUBLE_EQ(v, *c.german) << c.text;
        }
        EXPECT_EQ(CanStrToFloat(c.text), c.german.has_value()) << "de " << c.text;
    }
}

// Either mark works as the decimal point in every locale, but text holding both falls back to the
// default.
TEST(Conversion, StrToFloatDefAnySepTakesBothMarks)
{
    for (const QLocale &locale : {QLocale::c(), German}) {
        LocaleGuard guard(locale);
        const std::string name = locale.name().toStdString();
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("12.345", -1), 12.345) << name;
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("12,345", -1), 12.345) << name;
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("0.000000", -1), 0) << name;
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("1.234,5", -1), -1) << name;
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("N/A", -1), -1) << name;
        EXPECT_DOUBLE_EQ(StrToFloatDefAnySep("", -1), -1) << name;
    }
}

// Integer text is plain digits with an optional '-', and qint64 min is printed in full.
TEST(Conversion, SmallTextHelpers)
{
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(Int64ToText(std::numeric_limits<qint64>::min()), "-9223372036854775808");
    EXPECT_EQ(BoolToText(true, "yes", "no"), "yes");
    EXPECT_EQ(BoolToText(false, "yes", "no"), "no");
    EXPECT_EQ(BoolToStr01(true), "1");
    EXPECT_EQ(BoolToStr01(false), "0");
    LocaleGuard german(German);
    EXPECT_EQ(IntToText(1234567), "1234567"); // never grouped, never localised
}

// The short form rounds to whole seconds, half up (59500 ms becomes one minute), and negative
// input prints as zero. Hours are not limited to two digits, so qint64 max still prints.
TEST(Conversion, MsToTimeStrForms)
{
    struct Case {
        qint64 ms;
        bool shortForm;
        const char *text;
    };
    const Case cases[] = {
        {59500, true, "00:01:00"},
        {59499, true, "00:00:59"},
        {3599499, true, "00:59:59"},
        {3599500, true, "01:00:00"},
        {0, true, "00:00:00"},
        {-5, true, "00:00:00"},
        {3723004, false, "01:02:03.004"},
        {-5, false, "00:00:00.000"},
        {0, false, "00:00:00.000"},
        {999, false, "00:00:00.999"},
        {360000000, true, "100:00:00"},
        {360000000 + 61001, false, "100:01:01.001"},
        {std::numeric_limits<qint64>::max(), true, "2562047788015:12:56"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsToTimeStr(c.ms, c.shortForm), c.text) << c.ms;
}

// secWidth is a minimum zero-padded width for the seconds and never truncates (123456 stays
// whole). msWidth pads the millisecond remainder, so 5 ms at width 0 prints as "0.5" and does not
// mean half a second.
TEST(Conversion, MsToSecStrForTheToolArguments)
{
    struct Case {
        qint32 ms;
        int secWidth, msWidth;
        const char *text;
    };
    const Case cases[] = {
        {1234, 0, 3, "1.234"},     {65007, 4, 3, "0065.007"},
        {40000, 0, 3, "40.000"},   {12345, 0, 3, "12.345"},
        {12345, 4, 3, "0012.345"}, {5, 0, 0, "0.5"},
        {0, 0, 3, "0.000"},        {123456789, 2, 3, "123456.789"},
        {-1234, 0, 3, "-1.234"}, // sign in front, not inside the milliseconds
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsToSecStr(c.ms, c.secWidth, c.msWidth), c.text) << c.ms;
    LocaleGuard german(German);
    // The decimal point stays '.' under German as well.
    EXPECT_EQ(MsToSecStr(1234, 0, 3), "1.234"); // tools never see the locale
}

// Kind 0 gives hours and minutes, 1 adds seconds, 2 adds tenths (truncated, so .999 shows 9), and
// 3 or above adds milliseconds; a negative kind acts like 0. omitZeroHours drops the hour field
// only while the hours are zero, and hours grow past two digits (quint32 max is 1193 h).
TEST(Conversion, MsToTimeStrFmtKinds)
{
    struct Case {
        quint32 ms;
        int kind;
        bool omitZeroHours;
        const char *text;
    };
    const Case cases[] = {
        {3723004, 0, false, "01:02"},
        {3723004, 1, false, "01:02:03"},
        {3723004, 2, false, "01:02:03.0"},
        {3723999, 2, false, "01:02:03.9"},
        {3723004, 3, false, "01:02:03.004"},
        {3723004, 4, false, "01:02:03.004"},
        {3723004, 9, false, "01:02:03.004"},
        {3723004, 1, true, "01:02:03"},
        {83000, 1, true, "01:23"},
        {83000, 0, true, "00:01"},
        {83456, 4, true, "01:23.456"},
        {83000, 1, false, "00:01:23"},
        {0, 2, true, "00:00.0"},
        {3723004, -1, false, "01:02"},
        {4294967295u, 4, false, "1193:02:47.295"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MsToTimeStrFmt(c.ms, c.kind, c.omitZeroHours), c.text) << c.ms << " " << c.kind;
    // 366100 s is 101 h 41 min 40 s; the hours are not capped at 99.
    EXPECT_EQ(SecToTimeStr(0), "00:00:00");
    EXPECT_EQ(SecToTimeStr(83), "00:01:23");
    EXPECT_EQ(SecToTimeStr(366100), "101:41:40");
}

// 2147484*1000 exceeds qint32 max, and the result must equal the unsigned product cast to qint32.
TEST(Conversion, SecToMsWrapsWithoutUndefinedOverflow)
{
    EXPECT_EQ(SecToMs(12), 12000);
    EXPECT_EQ(SecToMs(-3), -3000);
    EXPECT_EQ(SecToMs(2147484), static_cast<qint32>(2147484000u)); // wraps like 32-bit code
}

// The arguments are: with milliseconds, date separator, time separator, time, separator between
// date and time, and milliseconds separator. Fields are zero-padded to two digits (milliseconds to
// three), but the year is not padded, so 987 stays three digits. DateTimeToStrSep takes a
// different argument order.
TEST(Conversion, DateTimeTextForOutputNames)
{
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 1, 42));
    EXPECT_EQ(DateTimeToStrEx(true, "-", ";", t, "_", "."), "2024-03-07_09;05;01.042");
    EXPECT_EQ(DateTimeToStrEx(false, "-", ";", t, "_", "."), "2024-03-07_09;05;01");
    EXPECT_EQ(DateTimeToStrSep("/", ":", " ", t, ",", true), "2024/03/07 09:05:01,042");
    const QDateTime early(QDate(987, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(DateTimeToStrEx(true, "-", ";", early, "_", "."), "987-12-31_23;59;59.999");
}
