#pragma once
// Reading the version file of the update check and comparing versions. The reply comes from
// the network, so every part of it is treated as untrusted data: it is only ever parsed and
// shown as plain text.
#include "engine/AppTitle.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>
#include <optional>

namespace kelvara
{

// Reading stops after this many bytes of the reply.
inline constexpr int kVersionReplyLimit = 1024;

// Dot-separated integers, each 1 to 18 digits ("1.10", "01.05"); nullopt for anything else
// ("", "1..5", "v1.6", "1.6-beta").
std::optional<QVector<qint64>> ParseVersion(const QString &Text);
// -1, 0 or 1; missing parts count 0, so "1.5.0" equals "1.5".
int CompareVersions(const QVector<qint64> &A, const QVector<qint64> &B);

// The reply's text: the bytes up to the first zero byte, decoded by the byte-order mark or as
// UTF-8 when valid, else Windows-1252. CutAtLimit: reading stopped at the limit, so a UTF-8
// sequence cut there is dropped rather than decoded as a broken character.
QString DecodeVersionReply(const QByteArray &Bytes, bool CutAtLimit);

enum class TUpdateVerdict { ConnectionFailed, CannotCheck, NoUpdates, UpdateAvailable };

struct TVersionCheckResult {
    TUpdateVerdict Verdict = TUpdateVerdict::ConnectionFailed;
    QString LastVersion; // as the reply wrote it (trimmed); empty when it named none
    QString ReleaseDate;
};

// What one transfer gives: Reached is false when no HTTP answer arrived (refused, timed out,
// TLS failure); Status is the HTTP status code of the answer.
struct TVersionReply {
    bool Reached = false;
    int Status = 0;
    QByteArray Body;
    bool CutAtLimit = false;
};

// The verdict on a reply against OwnVersion: no answer or an empty 2xx body cannot connect; a
// status other than 2xx, a body without "[VersionInfo]", an empty or malformed "LastVersion"
// cannot check; else the comparison, where an older published version is no update.
TVersionCheckResult
EvaluateVersionReply(const TVersionReply &Reply,
                     const QString &OwnVersion = QLatin1String(kProgramVersion));

// An address the update check may fetch, also as a redirect target: https with a host, or
// http to a literal loopback address (127.0.0.0/8 or ::1), which only tests serve.
bool IsAllowedVersionAddress(const QUrl &Url);
// A literal loopback address: 127.0.0.0/8 in dotted decimal, or ::1. Names such as
// "localhost" do not count: they are resolved and could point anywhere.
bool IsLoopbackHost(const QString &Host);

} // namespace kelvara
