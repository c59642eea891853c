/*
 * Tests the update check's pure parts. These are parsing and comparing versions, judging a fetched
 * reply (reached, HTTP status, body, cut flag) into a verdict, decoding a reply cut at
 * kVersionReplyLimit bytes, and deciding which addresses may be fetched. The program's own version
 * is taken as 1.5 throughout.
 */
#include "engine/tools/VersionCheck.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace kelvara;

TEST(VersionCheck, VersionsCompareAsDotSeparatedIntegers)
{
    // Against the program's "1.5": -1 older, 0 same, 1 newer.
    const struct {
        const char *Other;
        int Expected;
    } rows[] = {{"1.5", 0},   {"1.10", 1},  {"12.0", 1},    {"1.5.1", 1},
                {"1.5.0", 0}, {"01.05", 0}, {"1.4.99", -1}, {"2", 1}};
    // Fields compare as integers, left to right. "1.10" beats "1.5" because 10 > 5, and "01.05"
    // equals "1.5". A missing field acts as 0, so "1.5.0" is the same version and "1.5.1" is
    // newer.
    const auto own = ParseVersion(QStringLiteral("1.5"));
    ASSERT_TRUE(own);
    for (const auto &row : rows) {
        const auto other = ParseVersion(QString::fromLatin1(row.Other));
        ASSERT_TRUE(other) << row.Other;
        EXPECT_EQ(CompareVersions(*other, *own), row.Expected) << row.Other;
    }
    // Rejected are empty fields, letters, suffixes, leading or trailing dots and spaces. Fields of
    // 19 or 20 digits are rejected too, while 18 digits still parse.
    for (const char *bad : {"", "1..5", "v1.6", "1.6-beta", "1.5.", ".1", "1. 5",
                            "1.12345678901234567890", "1.1234567890123456789"})
        EXPECT_FALSE(ParseVersion(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(ParseVersion(QStringLiteral("1.123456789012345678"))); // 18 digits
}

TEST(VersionCheck, RepliesGiveTheirVerdicts)
{
    using V = TUpdateVerdict;
    const auto verdict = [](bool reached, int status, const QByteArray &body, bool cut = false) {
        // The braces fill the reply in the order reached, status, body, cut.
        return EvaluateVersionReply({reached, status, body, cut}).Verdict;
    };
    const QByteArray ini = "[VersionInfo]\r\nLastVersion=2.0\r\nReleaseDate=2021-03-01\r\n";
    // An unreached server, an empty body, or a body whose first byte is zero (so the text is
    // empty) counts as a failed connection.
    EXPECT_EQ(verdict(false, 0, {}), V::ConnectionFailed);
    EXPECT_EQ(verdict(true, 200, {}), V::ConnectionFailed);
    EXPECT_EQ(verdict(true, 200, QByteArray("\0[VersionInfo]", 14)), V::ConnectionFailed);
    // Any status outside success is judged CannotCheck, even when the body is a valid version
    // file. The same verdict holds for a success whose text has no usable LastVersion.
    EXPECT_EQ(verdict(true, 404, ini), V::CannotCheck); // an error page is no version file
    EXPECT_EQ(verdict(true, 500, {}), V::CannotCheck);
    EXPECT_EQ(verdict(true, 200, "<html><body>Not here</body></html>"), V::CannotCheck);
    EXPECT_EQ(verdict(true, 200, "[VersionInfo]\r\nLastVersion=\r\n"), V::CannotCheck);
    EXPECT_EQ(verdict(true, 200, "[VersionInfo]\r\nLastVersion=v1.6\r\n"), V::CannotCheck);
    // LF-only line ends are accepted. 1.4 and 1.5 are not newer than 1.5, and status 204 still
    // counts as success.
    EXPECT_EQ(verdict(true, 200, "[VersionInfo]\nLastVersion=1.4\n"), V::NoUpdates);
    EXPECT_EQ(verdict(true, 200, "[VersionInfo]\nLastVersion=1.5\n"), V::NoUpdates);
    EXPECT_EQ(verdict(true, 204, "[VersionInfo]\nLastVersion=1.10\n"), V::UpdateAvailable);
    // A byte-order mark, and a zero byte that ends the text.
    EXPECT_EQ(verdict(true, 200, "\xEF\xBB\xBF" + ini), V::UpdateAvailable);
    // The zero byte ends the text, so only LastVersion=2.0 before it is read.
    EXPECT_EQ(verdict(true, 200, ini + QByteArray("\0LastVersion=9", 14)), V::UpdateAvailable);

    const TVersionCheckResult r = EvaluateVersionReply({true, 200, ini, false});
    EXPECT_EQ(r.LastVersion, "2.0");
    EXPECT_EQ(r.ReleaseDate, "2021-03-01");
}

TEST(VersionCheck, OnlyTheFirstKibibyteIsReadAndACutCharacterIsDropped)
{
    QByteArray body = "[VersionInfo]\nLastVersion=2.0\nReleaseDate=";
    // The header plus the filler make limit−1 bytes, so the two-byte "é" starts at the last byte
    // inside the limit. left() keeps only that first byte, and decoding with the cut flag drops
    // it, leaving limit−1 ASCII characters.
    body += QByteArray(kVersionReplyLimit - body.size() - 1, 'x');
    body += "\xC3\xA9tail"; // "é" cut after its first byte at the limit
    const QString text = DecodeVersionReply(body.left(kVersionReplyLimit), true);
    EXPECT_EQ(text.size(), kVersionReplyLimit - 1);
    EXPECT_TRUE(text.endsWith(u'x'));
    // A character that ends exactly at the limit is whole and stays.
    QByteArray whole = body.left(kVersionReplyLimit - 2) + "\xC3\xA9";
    EXPECT_TRUE(DecodeVersionReply(whole, true).endsWith(QChar(0xE9)));

    // The section begins past the limit, so the kept bytes are all spaces and hold no version.
    QByteArray late(kVersionReplyLimit, ' ');
    late += "[VersionInfo]\nLastVersion=2.0\n";
    EXPECT_EQ(EvaluateVersionReply({true, 200, late.left(kVersionReplyLimit), true}).Verdict,
              TUpdateVerdict::CannotCheck);
}

// Allowed are https to any named host, or http to a literal loopback address (any 127.x.x.x, or
// [::1]). The scheme is matched without case. Host names such as localhost are rejected, as are
// user info, other schemes, and https with no host.
TEST(VersionCheck, OnlyHttpsOrLoopbackHttpMayBeFetched)
{
    const struct {
        const char *Url;
        bool Allowed;
    } rows[] = {
        {"https://kelvara.example/version.ini", true},
        {"HTTPS://kelvara.example/version.ini", true},
        {"http://127.0.0.1:8080/version.ini", true},
        {"http://127.255.1.2/v", true},
        {"http://[::1]:81/v", true},
        {"http://kelvara.example/version.ini", false},
        {"http://localhost/version.ini", false}, // a name, resolved elsewhere
        {"http://128.0.0.1/v", false},
        {"http://127.0.0.1.evil.example/v", false},
        {"http://user@127.0.0.1/v", false},
        {"https://user:pw@kelvara.example/v", false},
        {"ftp://127.0.0.1/v", false},
        {"file:///etc/passwd", false},
        {"https:///nohost", false},
        {"javascript:alert(1)", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(IsAllowedVersionAddress(QUrl(QString::fromLatin1(row.Url))), row.Allowed)
            << row.Url;
}
