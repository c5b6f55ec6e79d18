#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "message_framer.h"
#include "recipe_service.h"

class QTcpServer;
class QTcpSocket;

namespace kormilus::server {

// The socket side of the sample recipe server: one QTcpServer on the thread's
// event loop, any number of clients, each with its own framer. Every request
// is answered in the order it arrived on its connection.
class DemoServer : public QObject {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString& line)>;

    // A client whose unsent replies pile up past this is not reading them.
    static constexpr qint64 kMaxPendingReplies = 256 * 1024 * 1024;

    DemoServer(const RecipeService& service, LogSink log, QObject* parent = nullptr);
    ~DemoServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    QAbstractSocket::SocketError error() const;
    QHostAddress serverAddress() const;
    quint16 serverPort() const;

    // Clients connected now.
    int clientCount() const { return m_clients; }

    void setFramingLimit(qsizetype limit) { m_framingLimit = limit; }

private:
    void acceptClients();
    void serve(QTcpSocket* socket, int id, MessageFramer& framer);

    const RecipeService& m_service;
    LogSink m_log;
    QTcpServer* m_server;
    int m_nextId = 1;
    int m_clients = 0;
    qsizetype m_framingLimit = MessageFramer::kDefaultLimit;
};

}  // namespace kormilus::server
