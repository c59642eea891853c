/*
 * Turns bytes of unknown encoding into text. A byte-order mark picks UTF-8 or UTF-16; otherwise a
 * strict UTF-8 check chooses between UTF-8 and a table-driven Windows-1252 decode. ReadTextFile
 * and SplitLines work on whole files. TTextLineReader does the same work block by block: it peeks
 * for a mark, pre-scans an unmarked device for UTF-8 validity, seeks back, then decodes blocks
 * into FPending, from which ReadLine cuts lines. ReadBlock enforces the byte limit for both the
 * pre-scan and Fill.
 */
#include "foundation/TextFile.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>

namespace kelvara
{

namespace
{

// 0x80..0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless keeps no state between calls, which fits these one-shot decodes of complete
    // inputs.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    // Bytes are read as unsigned, so the comparisons with 0x80 and above hold whatever the
    // signedness of char.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // Each lead range fixes how many continuation bytes follow and keeps only the lead's
        // payload bits.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false; // continuation byte first, C0/C1 overlong lead, or F5..FF
        }
        // The sequence needs extra bytes after i; with a three-byte lead as the second-to-last
        // byte, n - i is 2, which equals extra, so it runs past the end.
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six payload bits: E2 82 AC gives 0x02, then 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (t & 0x3F);
        }
        // Two-byte forms need no floor here because their leads start at C2. Three- and four-byte
        // values are checked for overlong forms, four-byte values for the U+10FFFF ceiling, and
        // all values for surrogates.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text;
    // The output has one character per input byte, so it is sized once and filled in place.
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Only 0x80..0x9F goes through the 32-entry table, indexed by b - 0x80; every other byte
        // maps to the code point of equal value.
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

QString DecodeText(QByteArrayView bytes)
{
    // Marks are tested before validity and sliced off, so they never reach the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, bytes.sliced(2));
    // One invalid sequence anywhere sends the whole input to Windows-1252; pure ASCII decodes the
    // same either way.
    if (IsValidUtf8(bytes))
        return decodeWith(QStringConverter::Utf8, bytes);
    return DecodeWindows1252(bytes);
}

QString DecodeUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return decodeWith(QStringConverter::Utf8, bytes);
}

bool ReadTextFile(const QString &path, QString &text, QString *error)
{
    // Cleared first, so every false return leaves text empty.
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure in its result, so the device error is checked before
    // decoding.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    text = DecodeText(bytes);
    return true;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // The line runs from start up to the break: "a\r\nb\n" gives "a" then "b", and the CR LF
        // pair counts as one break.
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only a non-empty tail is added, so a final break makes no empty last line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace
{

constexpr qint64 kBlockBytes = 64 * 1024;

// The length of a UTF-8 sequence its lead byte announces; 1 for anything else.
int utf8SequenceLength(unsigned char lead)
{
    // Continuation bytes 80..BF give 1, so only leads from C0 up can count as unfinished.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

TTextLineReader::TTextLineReader(QIODevice &device, qint64 maxBytes)
    : FDevice(device), FMaxBytes(maxBytes)
{
    // peek leaves the device position unchanged, so a mark is skipped explicitly below.
    const QByteArray head = FDevice.peek(3);
    qint64 skip = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        FEncoding = TEncoding::Utf16LE;
        skip = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        FEncoding = TEncoding::Utf16BE;
        skip = 2;
    } else {
        // UTF-8 only when all of it is: a block at a time, an unfinished sequence at a block's
        // end carried over to the next.
        QByteArray carry;
        QByteArray block;
        bool valid = true;
        while (valid && ReadBlock(block)) {
            carry += block;
            qsizetype cut = carry.size();
            // Only the last three bytes can start a sequence that overruns the buffer. With carry
            // ending in E2 82, the E2 needs 3 bytes but only 2 remain, so the cut moves back to it
            // and both bytes wait for the next block.
            for (qsizetype i = std::max<qsizetype>(0, cut - 3); i < carry.size(); ++i) {
                const auto c = static_cast<unsigned char>(carry[i]);
                if (c >= 0xC0 && i + utf8SequenceLength(c) > carry.size())
                    cut = i;
            }
            valid = IsValidUtf8(QByteArrayView(carry).first(cut));
            carry.remove(0, cut);
        }
        // A read error or exceeding the limit during the pre-scan ends reading before any line is
        // returned.
        if (FFailed || FTooLong) {
            FEnd = true;
            return;
        }
        // A leftover tail means the input stopped mid-sequence, which is not valid UTF-8 either.
        if (!valid || !carry.isEmpty())
            FEncoding = TEncoding::Windows1252;
        // The byte count restarts because the device is read again from its start.
        FBytesRead = 0;
        if (!FDevice.seek(0)) {
            FFailed = FEnd = true;
            return;
        }
    }
    if (skip > 0) {
        // The mark counts toward maxBytes, since FBytesRead includes it.
        FDevice.skip(skip);
        FBytesRead = skip;
    }
    switch (FEncoding) {
    case TEncoding::Utf8:
        // This decoder keeps state between calls, so a sequence split across two blocks is joined
        // in Fill.
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
        break;
    case TEncoding::Utf16LE:
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16LE);
        break;
    case TEncoding::Utf16BE:
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16BE);
        break;
    case TEncoding::Windows1252:
        break;
    }
}

TTextLineReader::~TTextLineReader() = default;

bool TTextLineReader::ReadBlock(QByteArray &block)
{
    block.clear();
    if (FTooLong)
        return false;
    qint64 want = kBlockBytes;
    if (FMaxBytes > 0)
        want = std::min(want, FMaxBytes + 1 - FBytesRead); // one byte more tells "too long"
    block.resize(want);
    const qint64 got = FDevice.read(block.data(), want);
    if (got < 0) {
        FFailed = true;
        block.clear();
        return false;
    }
    block.resize(got);
    FBytesRead += got;
    if (FMaxBytes > 0 && FBytesRead > FMaxBytes) {
        // The lines that end before the limit still count; the one it cuts does not.
        FTooLong = true;
        // Chopping the excess keeps 5 of those 6 bytes, while FBytesRead stays at 101.
        block.chop(FBytesRead - FMaxBytes);
    }
    // An empty read marks the end of the device; both it and a failure return false, and FFailed
    // tells them apart.
    return !block.isEmpty();
}

bool TTextLineReader::Fill()
{
    QByteArray block;
    if (!ReadBlock(block)) {
        FEnd = true;
        return false;
    }
    // What earlier lines used goes before the buffer grows.
    FPending.remove(0, FPos);
    // FScan shifts with the removed prefix, because both indices are relative to the buffer.
    FScan -= FPos;
    FPos = 0;
    FPending += FDecoder ? FDecoder->decode(block) : DecodeWindows1252(block);
    return true;
}

bool TTextLineReader::ReadLine(QString &line)
{
    line.clear();
    for (;;) {
        const qsizetype n = FPending.size();
        // Scanning resumes at FScan, so text already searched is not searched again.
        qsizetype i = FScan;
        while (i < n && FPending[i] != u'\r' && FPending[i] != u'\n')
            ++i;
        // A CR at the end of the buffer may be the first half of a CR LF.
        if (i < n && !(FPending[i] == u'\r' && i + 1 == n && !FEnd)) {
            line = FPending.mid(FPos, i - FPos);
            if (FPending[i] == u'\r' && i + 1 < n && FPending[i + 1] == u'\n')
                ++i;
            FPos = FScan = i + 1;
            return true;
        }
        FScan = i;
        // FEnd short-circuits, so a finished device is not read again; Fill sets FEnd itself when
        // nothing more comes.
        if (FEnd || !Fill()) {
            if (FTooLong || FFailed)
                return false;
            if (FScan < FPending.size()) { // a lone CR held back, now known to end a line
                // On this pass FEnd is set, so the exception for a final CR no longer applies.
                continue;
            }
            // Text after the last break, with no break of its own, is returned as the final line.
            if (FPos < FPending.size()) {
                line = FPending.mid(FPos);
                FPos = FScan = FPending.size();
                return true;
            }
            return false;
        }
    }
}

} // namespace kelvara
