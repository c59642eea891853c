#pragma once

// Text helpers used all over the program. Positions are 1-based (0 means "none"), as the
// callers count them. "Blank" is the space character; trimming removes every leading and
// trailing character at or below the space character. No function raises for any text.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kelvara
{

// The one path delimiter of the system.
inline constexpr QChar PathDelim = u'/';

// The decimal separator of the user's locale settings (the default QLocale).
QChar DecimalSeparatorChar();

// Count random bytes as upper-case hexadecimal pairs, Separator between neighbours; the whole
// text lower-cased when LowerCase is set; empty when Count <= 0.
QString RandomHexStr(int Count, const QString &Separator, bool LowerCase);

QString SurroundStr(const QString &S, QChar LeftChar, QChar RightChar);

// S without a leading Prefix, then without a trailing Suffix; each at most once.
QString StripBounds(const QString &S, const QString &Prefix, const QString &Suffix);

// Parts is emptied, then gets every piece before each Separator (empty inner pieces kept,
// nothing trimmed) and the rest when it is not empty. An empty Separator cuts nothing.
void SplitStrToArray(const QString &S, QStringList &Parts, const QString &Separator);

// Trims every character at or below the blank, as every trim of the program does.
QString TrimLow(const QString &S);
QString UpperTrim(const QString &S);

// Size text: " 5 bytes" (UnitText behind the whole number, at least two characters wide),
// "1.50 KB", "1.00 MB", "2.25 GB". Always "." as decimal point; the unit is chosen before
// rounding (1048575 gives "1024.00 KB"); two-decimal ties round half to even, like every
// rounding of the program (1152 bytes = 1.125 KB gives "1.12 KB"). Negative sizes get "-" in
// front of the whole text.
QString FileSizeToStr(qint64 Size, const QString &UnitText);

// Occurrences are found left to right and never overlap; an empty pattern matches nothing.
QString RemoveAll(const QString &S, const QString &SubStr, bool IgnoreCase);
QString ReplaceAll(const QString &S, const QString &OldPattern, const QString &NewPattern,
                   bool IgnoreCase);
QString ReplaceFirst(const QString &S, const QString &OldPattern, const QString &NewPattern,
                     bool IgnoreCase);

// S without any blank (only the space character).
QString RemoveSpaces(const QString &S);

// Position of the first character outside "0".."9"; 0 when S is empty or all digits.
int FirstNonDigitPos(const QString &S);
bool CharIsDigit(QChar Ch);
int CharCount(QChar Ch, const QString &S);
// Position of the last Ch in S; 0 when absent.
int LastCharPos(const QString &S, QChar Ch);

// Extension of the name part (from its last "."), empty when it has none; without the dot
// when WithoutDot is set. "a/b.tar.gz" gives ".gz"; "dir.d/name" gives "".
QString GetFileExtension(const QString &FileName, bool WithoutDot);

// S without its last character when that is Ch (once).
QString RemoveTrailingChar(const QString &S, QChar Ch);

// Pad to Length characters; a longer S comes back unchanged, never cut.
QString PadLeft(const QString &S, int Length, QChar PadChar);
QString PadRight(const QString &S, int Length, QChar PadChar);

// With ReplaceDoubleQuotes every '"' becomes "'" first; then each of ? * : / \ < > | is
// replaced by ReplaceWith, and so is every control character (U+0000 to U+001F, U+007F).
QString SanitizeFileName(const QString &FileName, const QString &ReplaceWith,
                         bool ReplaceDoubleQuotes);

// Path helpers. A root "/" always keeps its delimiter, and "." is only dropped as a "/."
// component, since Linux names may end in ".".
//
// Path with one "/" behind it, unless it already ends in one. An empty path stays empty: it
// means "no folder", and a bare "/" would silently turn it into the root.
QString IncludeTrailingPathDelimiter(const QString &Path);
// Path without one trailing "/"; "/" itself stays "/".
QString ExcludeTrailingPathDelimiter(const QString &Path);
// "/a/b/." and "/a/b/" give "/a/b"; "/." gives "/"; "name." and "a/.." are kept as they are.
QString ExcludeTrailingDotAndDelimiter(const QString &Path);

// Decimal text with the digits grouped in threes from the right: 1234567 with a blank gives
// "1 234 567". Negative values group their digits and keep the sign in front ("-1 234").
QString IntToStrSep(qint32 Value, QChar Separator);
QString Int64ToStrSep(qint64 Value, QChar Separator);

} // namespace kelvara
