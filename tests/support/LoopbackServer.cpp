/*
 * Accepts loopback connections on a free port and buffers each connection's bytes until the header
 * block ends. It then parses the request line and headers and records the request. After that it
 * either answers with the handler's reply and closes, or parks the socket for AnswerSilent.
 * Sockets are children of the server, so they are deleted with it.
 */
#include "tests/support/LoopbackServer.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTcpSocket>

namespace kelvara::test
{

TLoopbackServer::TLoopbackServer(THandler Handler, QObject *Parent)
    : QObject(Parent), FServer(std::make_unique<QTcpServer>()), FHandler(std::move(Handler))
{
    Start();
}

TLoopbackServer::TLoopbackServer(THandler Handler, const QSslConfiguration &Config, QObject *Parent)
    : QObject(Parent), FHandler(std::move(Handler)), FTls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(Config);
    // A client that stalls its handshake is given up on after 5000 ms.
    server->setHandshakeTimeout(5000);
    FServer = std::move(server);
    Start();
}

void TLoopbackServer::Start()
{
    // A TLS connection is pending once its handshake is done.
    connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            // Bytes that arrived before readyRead was connected raise no new signal, so they are
            // served at once.
            if (socket->bytesAvailable() > 0)
                Serve(socket);
        }
    });
    // Port 0 lets the system pick a free port, which Port() then reports.
    FServer->listen(QHostAddress::LocalHost, 0);
}

QByteArray TLoopbackServer::Address(const QByteArray &Path) const
{
    return (FTls ? "https" : "http") + QByteArray("://127.0.0.1:") + QByteArray::number(Port()) +
           Path;
}

void TLoopbackServer::Serve(QTcpSocket *Socket)
{
    QByteArray buffer = Socket->property("request").toByteArray() + Socket->readAll();
    Socket->setProperty("request", buffer);
    // Each readyRead adds to the bytes kept on the socket, so a request split over several reads
    // is served once the blank line after the headers has come.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0 || Socket->property("served").toBool())
        return;
    // Marked so later bytes, a body or a second request, are never answered again.
    Socket->setProperty("served", true);

    TServedRequest request;
    // Lines are split on \n and trimmed, which drops the \r; a repeated header keeps its last
    // value. The body is not read.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.Headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    FRequests << request;

    const TServedReply reply = FHandler(request);
    if (reply.Silent)
        FSilent << Socket;
    else
        Answer(Socket, reply);
}

void TLoopbackServer::AnswerSilent(const TServedReply &Reply)
{
    // Exchanging first empties the list, so each parked socket is answered at most once; a
    // QPointer reads null once its socket is gone.
    for (const QPointer<QTcpSocket> &socket : std::exchange(FSilent, {}))
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            Answer(socket, Reply);
}

void TLoopbackServer::Answer(QTcpSocket *Socket, const TServedReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + " Test\r\n";
    out += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto &[name, value] : reply.Headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.Body;
    Socket->write(out);
    Socket->disconnectFromHost(); // after the buffered bytes are written
}

} // namespace kelvara::test
