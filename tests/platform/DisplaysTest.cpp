// A display named in the environment answers only when something takes the connection: an X
// server's local socket (abstract or in /tmp/.X11-unix), one by path, or TCP; a compositor's
// socket in the runtime folder. A name with nothing behind it, or a socket file left by a
// server that has gone, does not answer.
#include "platform/Displays.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kelvara::platform;

namespace
{

// A listening socket for as long as it lives; name starting with a zero byte: abstract.
class Listener
{
  public:
    explicit Listener(const QByteArray &name)
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, name.constData(), size_t(name.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a),
                    socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()))) == 0 &&
             ::listen(fd, 4) == 0;
    }
    // A TCP listener on the loopback port.
    explicit Listener(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
    }
    ~Listener() { ::close(fd); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;
    int fd = -1;
    bool ok = false;
};

} // namespace

TEST(Displays, OnlyADisplayThatTakesTheConnectionAnswers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A display number nobody here uses: its abstract socket is free to take.
    int number = 6100 + int(::getpid() % 800);
    const auto abstract = [](int n) {
        return '\0' + QByteArray("/tmp/.X11-unix/X") + QByteArray::number(n);
    };
    while (X11DisplayAnswers(":" + QString::number(number)))
        ++number;
    const QString free = ":" + QString::number(number);
    EXPECT_FALSE(X11DisplayAnswers(free));
    EXPECT_FALSE(X11DisplayAnswers(free + ".0"));
    EXPECT_FALSE(X11DisplayAnswers("unix" + free));
    {
        const Listener x(abstract(number));
        ASSERT_TRUE(x.ok);
        EXPECT_TRUE(X11DisplayAnswers(free));
        EXPECT_TRUE(X11DisplayAnswers(free + ".0"));
        EXPECT_TRUE(X11DisplayAnswers("unix" + free));
    }
    EXPECT_FALSE(X11DisplayAnswers(free)) << "a server that has gone";

    // A socket by path, and one whose server has gone (its file stays).
    const QString path = dir.filePath("x0");
    {
        const Listener x(QFile::encodeName(path));
        ASSERT_TRUE(x.ok);
        EXPECT_TRUE(X11DisplayAnswers(path + ":0"));
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(X11DisplayAnswers(path + ":0"));

    // TCP for a host name: display n is port 6000 + n.
    int tcp = 50 + int(::getpid() % 500);
    std::unique_ptr<Listener> server;
    for (; tcp < 3000; ++tcp) {
        server = std::make_unique<Listener>(6000 + tcp);
        if (server->ok)
            break;
    }
    ASSERT_TRUE(server && server->ok);
    EXPECT_TRUE(X11DisplayAnswers("127.0.0.1:" + QString::number(tcp) + ".0"));
    server.reset();
    EXPECT_FALSE(X11DisplayAnswers("127.0.0.1:" + QString::number(tcp)));

    for (const char *bad : {"", ":", "nonsense", ":x", ":-1"})
        EXPECT_FALSE(X11DisplayAnswers(bad)) << bad;
}

TEST(Displays, AWaylandDisplayAnswersInTheRuntimeFolderOrByItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    {
        const Listener w(QFile::encodeName(runtime + "/wayland-7"));
        ASSERT_TRUE(w.ok);
        EXPECT_TRUE(WaylandDisplayAnswers("wayland-7", runtime));
        EXPECT_TRUE(WaylandDisplayAnswers(runtime + "/wayland-7", QString()));
        EXPECT_FALSE(WaylandDisplayAnswers("wayland-7", QString())) << "no runtime folder";
        EXPECT_FALSE(WaylandDisplayAnswers("wayland-8", runtime));
    }
    EXPECT_FALSE(WaylandDisplayAnswers("wayland-7", runtime)) << "a compositor that has gone";
}
