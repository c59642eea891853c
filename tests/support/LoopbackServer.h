#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests that must not leave the machine. It is served by
// the test's own event loop: each request is answered by the handler, then the connection
// closes. It records every request it saw.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

class QSslConfiguration;

namespace kelvara::test
{

struct TServedRequest {
    QByteArray Method, Path;
    QMap<QByteArray, QByteArray> Headers; // names lower case
};

struct TServedReply {
    int Status = 200;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool Silent = false; // read the request, answer nothing, keep the connection open
};

class TLoopbackServer : public QObject
{
    Q_OBJECT
  public:
    using THandler = std::function<TServedReply(const TServedRequest &)>;
    explicit TLoopbackServer(THandler Handler, QObject *Parent = nullptr);
    // Serves over TLS with Config's certificate and key.
    TLoopbackServer(THandler Handler, const QSslConfiguration &Config, QObject *Parent = nullptr);

    bool Listening() const { return FServer->isListening(); }
    quint16 Port() const { return FServer->serverPort(); }
    // "http://127.0.0.1:<port>" + Path, or https when it serves over TLS.
    QByteArray Address(const QByteArray &Path) const;
    const QList<TServedRequest> &Requests() const { return FRequests; }
    // Answers the connections a silent reply left open (those still open).
    void AnswerSilent(const TServedReply &Reply);

  private:
    void Serve(QTcpSocket *Socket);
    static void Answer(QTcpSocket *Socket, const TServedReply &Reply);
    void Start();
    std::unique_ptr<QTcpServer> FServer;
    THandler FHandler;
    bool FTls = false;
    QList<TServedRequest> FRequests;
    QList<QPointer<QTcpSocket>> FSilent;
};

} // namespace kelvara::test
