#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kelvara;

namespace
{

// A file manager on the private bus that remembers what it was asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    QStringList Received() const
    {
        QMutexLocker lock(&FMutex);
        return FUris;
    }

  public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker lock(&FMutex);
        FUris = uris;
    }

  private:
    mutable QMutex FMutex;
    QStringList FUris;
};

// The real opener, asking a private bus and recording the folder it would open instead.
class BusOpener : public platform::DesktopOpener
{
  public:
    explicit BusOpener(const QDBusConnection &bus) : FBus(bus) {}
    bool OpenUrl(const QUrl &url) override
    {
        Opened << url;
        return true;
    }
    QList<QUrl> Opened;

  protected:
    QDBusConnection Bus() const override { return FBus; }

  private:
    QDBusConnection FBus;
};

// An opener that starts nothing, as on a desktop without a browser.
class FailingOpener : public platform::Opener
{
  public:
    explicit FailingOpener(QStringList &asked) : FAsked(asked) {}
    bool OpenUrl(const QUrl &url) override
    {
        FAsked << url.toString();
        return false;
    }
    bool ShowItem(const QString &) override { return false; }

  private:
    QStringList &FAsked;
};

// The notice hears of an address the opener failed on, never of one refused before it.
TEST(PlatformShell, AnAddressNoProgramOpensIsToldOnce)
{
    QStringList asked, told;
    auto previous = platform::SetOpener(std::make_unique<FailingOpener>(asked));
    platform::SetAddressNotOpenedNotice([&told](const QString &a) { told << a; });
    const struct {
        bool (*Open)(const QString &);
        const char *Text;
        bool Told;
    } cases[] = {
        {platform::OpenWebAddress, "https://kelvara.example/guide", true},
        {platform::OpenWebAddress, "mailto:someone@kelvara.example", true},
        {platform::OpenWebAddress, "file:///etc/passwd", false}, // refused, not failed
        {platform::OpenWebAddress, "", false},
        {platform::OpenAddress, "https://kelvara.example/donate/", true},
        {platform::OpenAddress, "plain words", false},
        {platform::OpenPath, "/tmp", false}, // a folder is the file manager's to report
    };
    for (const auto &c : cases) {
        told.clear();
        EXPECT_FALSE(c.Open(QString::fromUtf8(c.Text))) << c.Text;
        EXPECT_EQ(told, c.Told ? QStringList{c.Text} : QStringList{}) << c.Text;
    }
    platform::SetAddressNotOpenedNotice({});
    told.clear();
    EXPECT_FALSE(platform::OpenWebAddress("https://kelvara.example/"));
    EXPECT_TRUE(told.isEmpty());
    platform::SetOpener(std::move(previous));
}

TEST(PlatformShell, ShowItemSendsTheWholeNameAndFallsBackToTheFolder)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b#c%d é.webm"));
    QFile(file).open(QIODevice::WriteOnly);
    {
        QDBusConnection client = QDBusConnection::connectToBus(address, "shell-test-client");
        ASSERT_TRUE(client.isConnected());
        BusOpener opener(client);

        // No file manager answers: the folder opens.
        EXPECT_TRUE(opener.ShowItem(file));
        ASSERT_EQ(opener.Opened.size(), 1);
        EXPECT_EQ(opener.Opened[0].toLocalFile(), dir.path());

        // A file manager in a thread of its own, so the blocking call is answered.
        QThread worker;
        worker.start();
        FakeFileManager manager;
        manager.moveToThread(&worker);
        bool registered = false;
        QMetaObject::invokeMethod(
            &manager,
            [&] {
                QDBusConnection service =
                    QDBusConnection::connectToBus(address, "shell-test-service");
                registered = service.registerService("org.freedesktop.FileManager1") &&
                             service.registerObject("/org/freedesktop/FileManager1", &manager,
                                                    QDBusConnection::ExportAllSlots);
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
        opener.Opened.clear();
        EXPECT_TRUE(opener.ShowItem(file));
        EXPECT_TRUE(opener.Opened.isEmpty());
        const QStringList uris = manager.Received();
        ASSERT_EQ(uris.size(), 1);
        // Fully encoded: a strict parser on the other side reads the same name.
        EXPECT_TRUE(uris[0].contains("%20") && uris[0].contains("%23") && uris[0].contains("%25") &&
                    uris[0].contains("%C3%A9"))
            << uris[0].toStdString();
        EXPECT_EQ(QUrl(uris[0]).toLocalFile(), file);
        QMetaObject::invokeMethod(
            &manager,
            [&] {
                QDBusConnection::disconnectFromBus("shell-test-service");
                manager.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    }
    QDBusConnection::disconnectFromBus("shell-test-client");
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace

#include "ShellTest.moc"
