/*
 * Parses and compares dotted version numbers and turns a fetched reply into an update verdict.
 * DecodeVersionReply cuts the body at the limit and decodes it. EvaluateVersionReply reads the
 * body's [VersionInfo] section as INI text and compares LastVersion with the own version through
 * ParseVersion and CompareVersions. IsLoopbackHost and IsAllowedVersionAddress decide which
 * addresses the check may fetch.
 */
#include "engine/tools/VersionCheck.h"

#include "foundation/MemIniFile.h"
#include "foundation/TextFile.h"

#include <QStringList>

namespace kelvara
{

std::optional<QVector<qint64>> ParseVersion(const QString &Text)
{
    if (Text.isEmpty())
        return std::nullopt;
    QVector<qint64> parts;
    // Each dot-separated part must be 1 to 18 decimal digits; one empty part ("1..5", or a
    // trailing dot) rejects the whole text.
    for (const QString &part : Text.split(u'.')) {
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        qint64 value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0'); // 18 digits stay below 2^63
        }
        parts << value;
    }
    return parts;
}

int CompareVersions(const QVector<qint64> &A, const QVector<qint64> &B)
{
    // Walks the longer length and pads the shorter with zeros: "1.10" against "1.9" first differs
    // at index 1, where 10 > 9, so the result is 1.
    const qsizetype n = std::max(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 a = i < A.size() ? A[i] : 0;
        const qint64 b = i < B.size() ? B[i] : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

namespace
{

// The length of Bytes without a UTF-8 sequence that the end cuts short.
qsizetype withoutCutSequence(const QByteArray &Bytes)
{
    const qsizetype n = Bytes.size();
    // A sequence is at most 4 bytes: look back for its lead byte among the last 3.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(Bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        // Example: bytes ending E2 82 skip 82 at back 1 and find the lead E2 at back 2, which
        // announces 3 bytes, so 2 bytes are dropped. Ending E2 82 AC, the lead is at back 3 and
        // nothing is dropped.
        const int length = (b & 0xE0) == 0xC0   ? 2
                           : (b & 0xF0) == 0xE0 ? 3
                           : (b & 0xF8) == 0xF0 ? 4
                                                : 1;
        return length > back ? n - back : n;
    }
    return n;
}

} // namespace

QString DecodeVersionReply(const QByteArray &Bytes, bool CutAtLimit)
{
    QByteArray b = Bytes.left(kVersionReplyLimit);
    // A zero byte ends the text before any cut check, so a sequence cut at the limit lies beyond
    // it and is dropped with the rest.
    if (const qsizetype zero = b.indexOf('\0'); zero >= 0)
        b.truncate(zero);
    else if (CutAtLimit)
        b.truncate(withoutCutSequence(b));
    return DecodeText(b);
}

TVersionCheckResult EvaluateVersionReply(const TVersionReply &Reply, const QString &OwnVersion)
{
    TVersionCheckResult r;
    // No answer, like an empty decoded body below, keeps the default verdict ConnectionFailed.
    if (!Reply.Reached)
        return r;
    if (Reply.Status < 200 || Reply.Status > 299) {
        r.Verdict = TUpdateVerdict::CannotCheck; // an error page is never version information
        return r;
    }
    const QString text = DecodeVersionReply(Reply.Body, Reply.CutAtLimit);
    if (text.isEmpty())
        return r;
    // From here every early return reports CannotCheck, together with the names read so far.
    r.Verdict = TUpdateVerdict::CannotCheck;
    TIniDocument ini;
    ini.SetText(text.trimmed());
    if (!ini.SectionExists(QStringLiteral("VersionInfo")))
        return r;
    r.LastVersion =
        ini.ReadString(QStringLiteral("VersionInfo"), QStringLiteral("LastVersion"), QString())
            .trimmed();
    r.ReleaseDate =
        ini.ReadString(QStringLiteral("VersionInfo"), QStringLiteral("ReleaseDate"), QString())
            .trimmed();
    const auto latest = ParseVersion(r.LastVersion);
    const auto own = ParseVersion(OwnVersion);
    if (!latest || !own)
        return r;
    // Equal versions, such as "2.0" against "2.0.0", also give NoUpdates.
    r.Verdict = CompareVersions(*latest, *own) > 0 ? TUpdateVerdict::UpdateAvailable
                                                   : TUpdateVerdict::NoUpdates;
    return r;
}

bool IsLoopbackHost(const QString &Host)
{
    if (Host == u"::1")
        return true;
    const QStringList parts = Host.split(u'.');
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar c : p)
            if (c < u'0' || c > u'9')
                return false;
        values[i] = p.toInt();
        if (values[i] > 255)
            return false;
    }
    return values[0] == 127;
}

bool IsAllowedVersionAddress(const QUrl &Url)
{
    // Credentials in the address are refused outright. The scheme is compared without case, so
    // "HTTPS" counts.
    if (!Url.isValid() || Url.host().isEmpty() || !Url.userInfo().isEmpty())
        return false;
    const QString scheme = Url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return scheme == u"http" && IsLoopbackHost(Url.host());
}

} // namespace kelvara
