/*
 * Tests the update check window against a local TLoopbackServer whose replies each test chooses.
 * Most checks go through runCheck. It sets VersionFileUrl and the transfer limit, triggers Check
 * now, and waits for checkFinished. The tests cover the memo text, its colours, the latest-version
 * label and the download action for each server behaviour. They also cover unreachable servers and
 * a proxy, one check at a time, wording by language, trust in TLS certificates, and the memo's
 * frame. Opening the download page goes to a recording opener, so its address can be compared.
 */
#include "ui/CheckUpdate.h"

#include "components/Canvas.h"
#include "engine/AppStrings.h"
#include "platform/Shell.h"
#include "tests/support/Openers.h"
#include "tests/support/LoopbackServer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string_view>

using namespace kelvara;
using kelvara::test::TLoopbackServer;
using kelvara::test::TServedReply;
using kelvara::test::TServedRequest;

namespace
{

TServedReply reply(int Status, const QByteArray &Body)
{
    TServedReply r;
    r.Status = Status;
    r.Body = Body;
    return r;
}

// A reply with Silent set. The server answers nothing, unless AnswerSilent later sends an answer.
TServedReply silentReply()
{
    TServedReply r;
    r.Silent = true;
    return r;
}

TServedReply redirect(const QByteArray &Location)
{
    TServedReply r;
    r.Status = 302;
    r.Headers << qMakePair(QByteArray("Location"), Location);
    return r;
}

// Language strings are formatted and their "\r\n" turned into "\n", so they can be compared with
// the memo's plain text.
QString lang(const QString &Text)
{
    return FormatLangStr(Text, QString()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Runs one check against Url and waits for its answer.
bool runCheck(TFormCheckUpdate &Form, const QByteArray &Url, int TimeoutMs = 300)
{
    // TimeoutMs is the form's own transfer limit. The 10 s wait is only how long the test waits
    // for checkFinished, and a finish that already fired during trigger counts too.
    Form.VersionFileUrl = QUrl(QString::fromLatin1(Url));
    Form.TransferTimeoutMs = TimeoutMs;
    QSignalSpy finished(&Form, &TFormCheckUpdate::checkFinished);
    Form.actCheckNow->trigger();
    return !finished.isEmpty() || finished.wait(10000);
}

class CheckUpdate : public ::testing::Test
{
  protected:
    void SetUp() override { AppStrings.SetEN(); }
};

} // namespace

TEST_F(CheckUpdate, EachServerBehaviourGivesItsAnswer)
{
    const TCheckUpdateModuleStrings &s = AppStrings.CheckUpdate;
    const QByteArray ini = "[VersionInfo]\r\nLastVersion=%1\r\nReleaseDate=2021-03-01\r\n";
    const auto version = [&](const char *v) { return QByteArray(ini).replace("%1", v); };
    // big is a valid INI followed by 1 MiB of filler and must still read as 2.0. late pushes the
    // section past byte 1024 with 1100 spaces, so the check answers CannotCheck.
    QByteArray big = version("2.0") + QByteArray(1 << 20, 'x');
    QByteArray late = QByteArray(1100, ' ') + version("2.0");
    const QString update = lang(s.UpdatesAvailable) +
                           QStringLiteral("\n\nLatest version: %1\nRelease date: 2021-03-01");
    // The running version is 1.5. Versions compare part by part as numbers, so "1.10" is newer (10
    // > 5), while "1.5" and "1.4" give NoUpdates. A 404 carrying a valid INI is still CannotCheck.
    // An empty 200 gives ConnectionFailed, but an empty 500 gives CannotCheck.
    enum TColors { Failed, None, Available };
    const struct {
        const char *Name;
        std::function<TServedReply(const TServedRequest &)> Serve;
        QString Memo, Latest;
        TColors Colors;
        bool Download = false;
        const char *Path = "/version.ini";
    } rows[] = {
        {"2.0", [&](auto &) { return reply(200, version("2.0")); }, update.arg("2.0"), "2.0",
         Available, true},
        {"1.10", [&](auto &) { return reply(200, version("1.10")); }, update.arg("1.10"), "1.10",
         Available, true},
        {"1.5", [&](auto &) { return reply(200, version("1.5")); }, lang(s.NoUpdates), "1.5", None},
        {"1.4 (older)", [&](auto &) { return reply(200, version("1.4")); }, lang(s.NoUpdates),
         "1.4", None},
        {"BOM", [&](auto &) { return reply(200, "\xEF\xBB\xBF" + version("2.0")); },
         update.arg("2.0"), "2.0", Available, true},
        {"zero byte", [&](auto &) { return reply(200, version("1.5") + QByteArray("\0[x]", 4)); },
         lang(s.NoUpdates), "1.5", None},
        {"HTML 200", [&](auto &) { return reply(200, "<html>Sorry</html>"); }, lang(s.CannotCheck),
         "", Failed},
        {"HTML 404", [&](auto &) { return reply(404, "<html>Not found</html>"); },
         lang(s.CannotCheck), "", Failed},
        {"404 with an INI", [&](auto &) { return reply(404, version("9.0")); }, lang(s.CannotCheck),
         "", Failed},
        {"500 empty", [&](auto &) { return reply(500, {}); }, lang(s.CannotCheck), "", Failed},
        {"200 empty", [&](auto &) { return reply(200, {}); }, lang(s.ConnectionFailed), "", Failed},
        {"1 MiB, INI first", [&](auto &) { return reply(200, big); }, update.arg("2.0"), "2.0",
         Available, true},
        {"section past 1024", [&](auto &) { return reply(200, late); }, lang(s.CannotCheck), "",
         Failed},
        {"silent", [&](auto &) { return silentReply(); }, lang(s.ConnectionFailed), "", Failed},
        {"302 to loopback",
         [&](const TServedRequest &r) {
             // The redirect is followed on the same server. The first request is still for
             // "/version.ini", as checked below.
             if (r.Path == "/moved.ini")
                 return reply(200, version("2.0"));
             return redirect("/moved.ini");
         },
         update.arg("2.0"), "2.0", Available, true},
        {"302 to plain http elsewhere",
         [&](auto &) { return redirect("http://kelvara.example/version.ini"); },
         lang(s.ConnectionFailed), "", Failed},
    };
    QList<QUrl> opened;
    auto previous = platform::SetOpener(std::make_unique<test::TUrlRecorder>(opened));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TLoopbackServer server(row.Serve);
        ASSERT_TRUE(server.Listening());
        TFormCheckUpdate form;
        // Only the silent server is meant to run into the limit; the others get time to
        // answer on a loaded machine.
        const bool silent = std::string_view(row.Name) == "silent";
        // Only the silent row gets 300 ms, so it runs into the limit quickly.
        ASSERT_TRUE(runCheck(form, server.Address(row.Path), silent ? 300 : 5000));
        EXPECT_EQ(form.me->toPlainText(), row.Memo);
        const TStatusColors &c = row.Colors == Failed ? form.StatusFailed
                                 : row.Colors == None ? form.StatusNoUpdates
                                                      : form.StatusUpdateAvailable;
        EXPECT_EQ(form.me->palette().color(QPalette::Base), ToQColor(c.Background));
        EXPECT_EQ(form.me->palette().color(QPalette::Text), ToQColor(c.Font));
        EXPECT_EQ(form.lblLatestVersion->text(), row.Latest);
        EXPECT_EQ(form.actGoToDownloadPage->isVisible(), row.Download);
        // After every kind of answer, Check now is enabled again.
        EXPECT_TRUE(form.actCheckNow->isEnabled());
        ASSERT_FALSE(server.Requests().isEmpty());
        // Only the first request is checked, so for the redirect row this is the request made
        // before the move. Method, path and the three headers are fixed for every row.
        const TServedRequest &request = server.Requests().first();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Path, "/version.ini");
        EXPECT_EQ(request.Headers.value("accept"), "*/*");
        EXPECT_EQ(request.Headers.value("cache-control"), "no-cache");
        EXPECT_EQ(request.Headers.value("user-agent"),
                  "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");
        if (const QByteArray out = qgetenv("KELVARA_SHOT_DIR"); !out.isEmpty() && row.Download) {
            form.show();
            form.grab().save(QString::fromLocal8Bit(out) +
                             QStringLiteral("/update-%1.png").arg(QLatin1String(row.Name)));
        }
        // The download page is one fixed https address, whatever version was read.
        if (row.Download) {
            opened.clear();
            form.actGoToDownloadPage->trigger();
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), QUrl("https://kelvara.example/download/"));
        }
    }
    platform::SetOpener(std::move(previous));
}

TEST_F(CheckUpdate, NoServerOrADeadProxyInTheEnvironment)
{
    // Listening on port 0 gets a free port. Closing the probe at the end of its scope leaves that
    // port closed.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    TFormCheckUpdate form;
    ASSERT_TRUE(
        runCheck(form, "http://127.0.0.1:" + QByteArray::number(closedPort) + "/version.ini"));
    EXPECT_EQ(form.me->toPlainText(), lang(AppStrings.CheckUpdate.ConnectionFailed));

    // Loopback never goes through the proxy, so a dead one changes nothing.
    TLoopbackServer server([](auto &) { return reply(200, "[VersionInfo]\nLastVersion=1.5\n"); });
    // http_proxy is put back before the ASSERT, so a failure does not leave the dead proxy set for
    // later tests.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(closedPort));
    const bool done = runCheck(form, server.Address("/version.ini"));
    if (saved.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    ASSERT_TRUE(done);
    EXPECT_EQ(form.me->toPlainText(), lang(AppStrings.CheckUpdate.NoUpdates));

    // An address outside the rule is not even tried.
    ASSERT_TRUE(runCheck(form, "http://kelvara.example/version.ini"));
    EXPECT_EQ(form.me->toPlainText(), lang(AppStrings.CheckUpdate.ConnectionFailed));
    // The server saw only the request from the proxy run.
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(CheckUpdate, OneCheckAtATimeAndOnlyTheLatestAnswers)
{
    // The silent server keeps the request open, so the check stays in progress.
    TLoopbackServer server([](auto &) { return silentReply(); });
    TFormCheckUpdate form;
    form.VersionFileUrl = QUrl(QString::fromLatin1(server.Address("/version.ini")));
    form.show();
    QSignalSpy finished(&form, &TFormCheckUpdate::checkFinished);
    form.actCheckNow->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 5000));
    // While the check runs, Check now is disabled and Checking() is true.
    EXPECT_FALSE(form.actCheckNow->isEnabled());
    EXPECT_TRUE(form.Checking());
    EXPECT_EQ(form.me->toPlainText(), lang(AppStrings.CheckUpdate.CheckingUpdates));

    // Closed during the check: a late answer changes nothing.
    form.close();
    EXPECT_FALSE(form.Checking());
    // A late answer after close: no checkFinished is sent, the memo still shows the checking text,
    // and Check now is enabled again.
    server.AnswerSilent(reply(200, "[VersionInfo]\nLastVersion=2.0\n"));
    QTest::qWait(200);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(form.me->toPlainText(), lang(AppStrings.CheckUpdate.CheckingUpdates));
    EXPECT_TRUE(form.actCheckNow->isEnabled());

    // ClearStatus ends a check as well.
    form.show();
    form.actCheckNow->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 2; }, 5000));
    // ClearStatus ends the check, empties the memo and hides the download action.
    form.ClearStatus();
    EXPECT_FALSE(form.Checking());
    EXPECT_TRUE(form.me->toPlainText().isEmpty());
    EXPECT_FALSE(form.actGoToDownloadPage->isVisible());
}

TEST_F(CheckUpdate, TheTimerAndCheckNowTogetherGiveOneAnswer)
{
    TLoopbackServer server([](auto &) { return reply(200, "[VersionInfo]\nLastVersion=1.5\n"); });
    TFormCheckUpdate form;
    form.VersionFileUrl = QUrl(QString::fromLatin1(server.Address("/version.ini")));
    form.ClearStatus();
    // The timer fires every 50 ms while a manual check is also started. Waiting past its interval
    // still yields one checkFinished and one request.
    form.tmCheckUpdate->setInterval(50);
    form.tmCheckUpdate->start();
    form.show();
    QSignalSpy finished(&form, &TFormCheckUpdate::checkFinished);
    form.actCheckNow->trigger();
    ASSERT_TRUE(finished.wait(10000));
    QTest::qWait(200); // past the timer's interval
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(CheckUpdate, TheLanguageWordsTheDescriptionsNotTheVersion)
{
    TFormCheckUpdate form;
    EXPECT_EQ(form.lblUserVersion->text(), "1.5");
    EXPECT_EQ(form.lblUserVersionDesc->text(), "Your version:");
    EXPECT_EQ(form.lblLatestVersionDesc->text(), "The latest version:");
    // A language string with markup changes only the description label, which shows it as plain
    // text. The version label keeps "1.5".
    AppStrings.CheckUpdate.lblUserVersion = QStringLiteral("<b>Ihre Version:</b>");
    form.SetLang();
    EXPECT_EQ(form.lblUserVersion->text(), "1.5");
    EXPECT_EQ(form.lblUserVersionDesc->textFormat(), Qt::PlainText);
    EXPECT_FALSE(form.actGoToDownloadPage->isVisible());
    EXPECT_EQ(form.windowTitle(), "Check for updates");
}

// A certificate for 127.0.0.1 made by the openssl tool, trusted only through a test CA list.
TEST_F(CheckUpdate, TlsIsVerifiedAgainstTheTrustedAuthorities)
{
    // The test is skipped without a TLS backend or the openssl tool.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl tool to make the test certificate";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess make;
    make.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                         dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir.filePath("cert.pem"));
    ASSERT_EQ(certs.size(), 1);
    QFile keyFile(dir.filePath("key.pem"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QSslKey key(&keyFile, QSsl::Ec);
    ASSERT_FALSE(key.isNull());

    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(certs.first());
    serverConfig.setPrivateKey(key);
    // Given a TLS configuration, the server gives an https address, which the ASSERT checks.
    TLoopbackServer server([](auto &) { return reply(200, "[VersionInfo]\nLastVersion=2.0\n"); },
                           serverConfig);
    ASSERT_TRUE(server.Listening());
    const QByteArray url = server.Address("/version.ini");
    ASSERT_TRUE(url.startsWith("https://"));

    TFormCheckUpdate untrusting;
    // The default trusted list does not hold the self-signed certificate, so the check fails to
    // connect.
    ASSERT_TRUE(runCheck(untrusting, url, 5000));
    EXPECT_EQ(untrusting.me->toPlainText(), lang(AppStrings.CheckUpdate.ConnectionFailed));

    TFormCheckUpdate trusting;
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // With the certificate in the CA list, the same server is accepted and its 2.0 is read.
    trusted.setCaCertificates(certs);
    trusting.SetSslConfiguration(trusted);
    ASSERT_TRUE(runCheck(trusting, url, 5000));
    EXPECT_EQ(trusting.lblLatestVersion->text(), "2.0");
    EXPECT_TRUE(trusting.actGoToDownloadPage->isVisible());
}

TEST_F(CheckUpdate, OnlyTheWindowsStyleDrawsTheMemoFlat)
{
    TFormCheckUpdate form;
    // The memo has no frame by default and with the "Windows" style, and a box frame with any
    // other style name, such as "Carbon".
    EXPECT_EQ(form.me->frameShape(), QFrame::NoFrame);
    form.SetStyleColors(QStringLiteral("Carbon"));
    EXPECT_EQ(form.me->frameShape(), QFrame::Box);
    form.SetStyleColors(QStringLiteral("Windows"));
    EXPECT_EQ(form.me->frameShape(), QFrame::NoFrame);
}
