/*
 * Sends every open request through one process-wide Opener, made lazily as a DesktopOpener unless
 * another was installed, and hands addresses it could not open to an optional notice. The address
 * functions check the text before anything is opened. ShowItem asks the FileManager1 service over
 * D-Bus and falls back to opening the file's folder.
 */
#include "platform/Shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace kelvara::platform
{

namespace
{

std::unique_ptr<Opener> &InstalledOpener()
{
    // A function-local static exists from its first use, whatever the order in which static
    // objects start.
    static std::unique_ptr<Opener> opener;
    return opener;
}

AddressNotOpenedNotice &Notice()
{
    static AddressNotOpenedNotice notice;
    return notice;
}

bool OpenOrTell(const QString &text, const QUrl &url)
{
    // The notice is only told of a failed open, and only when one is set (an empty std::function
    // tests false).
    if (CurrentOpener().OpenUrl(url))
        return true;
    if (Notice())
        Notice()(text);
    return false;
}

} // namespace

bool DesktopOpener::OpenUrl(const QUrl &url)
{
    // An invalid URL never reaches QDesktopServices.
    return url.isValid() && QDesktopServices::openUrl(url);
}

QDBusConnection DesktopOpener::Bus() const
{
    return QDBusConnection::sessionBus();
}

bool ShowItemOnBus(const QDBusConnection &bus, const QString &fileName)
{
    // Without a bus, false, so ShowItem falls back to the folder.
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString uri =
        QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // ShowItems takes a list of URIs and a startup id, sent empty.
    call << QStringList{uri} << QString();
    // Waits at most 5000 ms; an error reply or a timeout both count as no answer.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool DesktopOpener::ShowItem(const QString &fileName)
{
    if (ShowItemOnBus(Bus(), fileName))
        return true;
    // For "/tmp/a b.txt" this opens "/tmp"; a relative name is resolved against the working
    // directory.
    return OpenUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()));
}

Opener &CurrentOpener()
{
    auto &opener = InstalledOpener();
    // After SetOpener(nullptr) the next call makes a fresh DesktopOpener.
    if (!opener)
        opener = std::make_unique<DesktopOpener>();
    return *opener;
}

std::unique_ptr<Opener> SetOpener(std::unique_ptr<Opener> opener)
{
    // The previous opener is null if CurrentOpener was never called.
    auto previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

AddressNotOpenedNotice SetAddressNotOpenedNotice(AddressNotOpenedNotice notice)
{
    auto previous = std::move(Notice());
    Notice() = std::move(notice);
    return previous;
}

bool OpenPath(const QString &path)
{
    return !path.isEmpty() &&
           CurrentOpener().OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenAddress(const QString &text)
{
    // StrictMode makes malformed text invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    // Only addresses with a scheme: a bare word must not be taken for a local file by accident.
    return !text.isEmpty() && url.isValid() && !url.scheme().isEmpty() && OpenOrTell(text, url);
}

bool OpenWebAddress(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                     !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    return (web || mail) && OpenOrTell(text, url);
}

bool ShowInFolder(const QString &fileName)
{
    return !fileName.isEmpty() && CurrentOpener().ShowItem(fileName);
}

} // namespace kelvara::platform
