#include "platform/Displays.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvara::platform
{

namespace
{

// A remote display that drops packets must not hold the start for long.
constexpr int ConnectLimitMs = 3000;

// Connects fd to address within the limit.
bool connects(int fd, const sockaddr *address, socklen_t length)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc;
    do
        rc = ::connect(fd, address, length);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{fd, POLLOUT, 0};
    do
        rc = ::poll(&p, 1, ConnectLimitMs);
    while (rc < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    return rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// A local stream socket by this name; abstract when the name starts with a zero byte.
bool localAnswers(const QByteArray &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connects(fd, reinterpret_cast<const sockaddr *>(&address),
                             socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size())));
    ::close(fd);
    return ok;
}

bool tcpAnswers(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo *a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        ok = connects(fd, a->ai_addr, a->ai_addrlen);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace

bool X11DisplayAnswers(const QString &display)
{
    // [host]:number[.screen], host "unix" or empty for the local socket, a path for a socket of
    // its own.
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0)
        return false;
    const QString host = display.left(colon);
    if (host.startsWith(u'/'))
        return localAnswers(QFile::encodeName(host));
    bool isNumber = false;
    const int number = display.mid(colon + 1).section(u'.', 0, 0).toInt(&isNumber);
    if (!isNumber || number < 0)
        return false;
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return localAnswers('\0' + path) || localAnswers(path);
    }
    // "host/unix" names the host's own socket, which is the local one here.
    if (host.endsWith(QLatin1String("/unix")))
        return localAnswers("/tmp/.X11-unix/X" + QByteArray::number(number));
    return tcpAnswers(host.toLocal8Bit(), 6000 + number);
}

bool WaylandDisplayAnswers(const QString &display, const QString &runtimeDir)
{
    if (display.startsWith(u'/'))
        return localAnswers(QFile::encodeName(display));
    if (runtimeDir.isEmpty())
        return false;
    return localAnswers(QFile::encodeName(runtimeDir + u'/' + display));
}

} // namespace kelvara::platform
